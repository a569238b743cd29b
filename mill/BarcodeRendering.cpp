/*
 * Turns the string made by EncodeBarcode into pixels: ElementWidth maps a character to a width and
 * a kind, DrawBarcodeElements walks the string from left to right painting polygons, and
 * DrawBarcodeText adds the caption. Layout is worked out in the unrotated box, then RotatePoint
 * and RotatedBoxOffset carry it to the canvas. Widths come from the shared ElementWidths table,
 * which the latest encoding set, so measuring and painting must follow the encoding they belong
 * to.
 */
#include "mill/BarcodeRendering.h"

#include <QFontMetrics>
#include <QPolygon>

#include <cfenv>
#include <cmath>

namespace qor {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Rounds ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. nearbyint obeys the current
// floating-point mode, hence the switch to FE_TONEAREST and the restore for the caller.
int roundEven(double v) {
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return static_cast<int>(r);
}

double radiansOf(double degrees) {
    return degrees / 180.0 * kPi;
}

bool isBottom(TTextPosition p) {
    return p == tpBottomLeft || p == tpBottomRight || p == tpBottomCenter;
}
bool isRight(TTextPosition p) {
    return p == tpTopRight || p == tpBottomRight;
}

}  // namespace

// The character's range gives the kind, and its place in that range the index into ElementWidths:
// '6' is a bar of width ElementWidths[1]. '4' and '9' lie between the ranges and throw.
TElement ElementWidth(char element) {
    if (element >= '0' && element <= '3') return {ElementWidths[static_cast<size_t>(element - '0')], 0};
    if (element >= '5' && element <= '8') return {ElementWidths[static_cast<size_t>(element - '5')], 1};
    if (element >= 'A' && element <= 'D') return {ElementWidths[static_cast<size_t>(element - 'A')], 2};
    throw BarcodeError("Internal Error.");
}

int32_t BarcodeElementsWidth(int barType, const std::string& text, int32_t module, double ratio,
                             TCheckSum checkSum) {
    std::string display = text;
    std::string elements;
    // Called for its side effect too: it sets ElementWidths, which the loop below reads. The
    // clamped ratio stays in the local copy.
    EncodeBarcode(barType, text, module, ratio, checkSum, display, elements);
    int32_t width = 0;
    for (char c : elements) width += ElementWidth(c).Width;
    return width;
}

// With y growing downwards, a positive angle turns counter-clockwise: (10, 0) at 90 degrees
// becomes (0, -10).
QPoint RotatePoint(QPoint p, double a) {
    return QPoint(roundEven(p.x() * std::cos(a) + p.y() * std::sin(a)),
                  roundEven(-p.x() * std::sin(a) + p.y() * std::cos(a)));
}

QPoint AddPoints(QPoint a, QPoint b) {
    return QPoint(a.x() + b.x(), a.y() + b.y());
}

QPoint RotatedBoxOffset(QPoint origin, QSize size, double a) {
    const double s = std::sin(a);
    const double c = std::cos(a);
    const double w = size.width();
    const double h = size.height();
    QPoint offset;
    // The signs of sine and cosine tell which corners of the turned box stick out furthest left
    // and up, and the offset cancels that. At 90 degrees the right end of the box lands at y = -w,
    // so the offset is (0, w).
    if (s >= 0 && c >= 0)
        offset = QPoint(0, roundEven(w * s));
    else if (s >= 0)
        offset = QPoint(-roundEven(w * c), roundEven(w * s - h * c));
    else if (c >= 0)
        offset = QPoint(-roundEven(h * s), 0);
    else
        offset = QPoint(-roundEven(w * c) - roundEven(h * s), -roundEven(h * c));
    return AddPoints(origin, offset);
}

void DrawBarcodeElements(const std::string& elements, QPainter& canvas, QColor barColor, QColor spaceColor,
                         int left, int top, int width, int barHeight, double angle) {
    const double a = radiansOf(angle);
    const QPoint o = RotatedBoxOffset(QPoint(left, top), QSize(width, barHeight), a);
    const bool antialiased = canvas.testRenderHint(QPainter::Antialiasing);
    // Smoothing would blend neighbouring elements at their edges, so it is off while they are
    // drawn; the previous hint is put back after the loop.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    int x = 0;
    for (char c : elements) {
        const TElement e = ElementWidth(c);
        const QColor color = e.Kind == 0 ? spaceColor : barColor;
        canvas.setPen(QPen(color, 1));
        canvas.setBrush(color);
        // A short bar starts three fifths down: with barHeight 50 it runs from row 30 to the
        // bottom.
        const int t = e.Kind == 2 ? (barHeight * 3) / 5 : 0;
        // Without this test an element of width 0 would still leave a pen outline.
        if (e.Width > 0) {
            // Corners inclusive: a bar of width w covers columns x .. x + w - 1 and rows t .. barHeight.
            const QPoint corners[4] = {QPoint(x, t), QPoint(x, barHeight), QPoint(x + e.Width - 1, barHeight),
                                       QPoint(x + e.Width - 1, t)};
            QPolygon polygon;
            for (const QPoint& p : corners) polygon << AddPoints(RotatePoint(p, a), o);
            canvas.drawPolygon(polygon);
        }
        x += e.Width;
    }
    canvas.setRenderHint(QPainter::Antialiasing, antialiased);
}

QPoint BarcodeTextCorner(const std::string& text, const QFont& font, int left, int top, int width,
                         int barHeight, double angle, TTextPosition position) {
    const QFontMetrics metrics(font);
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const int textWidth = metrics.horizontalAdvance(shown);
    const int textHeight = metrics.height();
    const double a = radiansOf(angle);
    const QPoint o = RotatedBoxOffset(QPoint(left, top), QSize(width, barHeight), a);
    // Centred is the default, and the two tests after it override it. A text wider than the bars
    // gets a negative x0: width 30 and text 41 give -5.5, truncated to -5.
    int x0 = static_cast<int>(std::trunc((width - textWidth) / 2.0));
    if (position == tpTopLeft || position == tpBottomLeft) x0 = 0;
    if (isRight(position)) x0 = width - textWidth - 1;
    const int y0 = isBottom(position) ? barHeight - textHeight : 0;
    QPoint p = AddPoints(RotatePoint(QPoint(x0, y0), a), o);
    const int deg = static_cast<int>(std::lround(angle)) % 360;
    if (deg <= 45 || deg > 315) {
        if (isBottom(position)) p.ry() += 1;
        if (isRight(position)) p.rx() += 1;
    }
    if (deg > 135 && deg <= 225 && !isBottom(position)) p.ry() += 1;
    if (deg > 225 && deg <= 315) p.rx() += 1;
    return p;
}

void DrawBarcodeText(const std::string& text, QPainter& canvas, QColor textColor, const TBarcodeFont& font,
                     int left, int top, int width, int barHeight, double angle, TTextPosition position) {
    // Set before save(), so the restore() below does not undo the font; DrawBarcodeImage does that
    // with its own save and restore.
    canvas.setFont(font.Font);
    const QPoint p = BarcodeTextCorner(text, font.Font, left, top, width, barHeight, angle, position);
    const QString shown = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetrics metrics(font.Font);
    const QRect box(0, 0, metrics.horizontalAdvance(shown), metrics.height());
    canvas.save();
    canvas.translate(p);
    // Rotated by tenths of a degree, counter-clockwise on the screen like the bars.
    canvas.rotate(-std::round(angle * 10) / 10.0);
    canvas.fillRect(box, textColor);
    canvas.setPen(font.Color);
    canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop, shown);
    canvas.restore();
}

void DrawBarcodeImage(QPainter& canvas, int barType, const std::string& text, int32_t module, double ratio,
                      TCheckSum checkSum, int left, int top, int barHeight, const TBarcodeFont& font,
                      TTextShow textShow, TTextPosition textPosition, QColor barColor, QColor spaceColor,
                      QColor textColor, double angle) {
    std::string display = text;
    std::string elements;
    double clamped = ratio;
    EncodeBarcode(barType, text, module, clamped, checkSum, display, elements);
    // This encodes a second time with the ratio already clamped, so ElementWidths ends up with the
    // same values as after the first call.
    const int32_t width = BarcodeElementsWidth(barType, text, module, clamped, checkSum);
    canvas.save();
    DrawBarcodeElements(elements, canvas, barColor, spaceColor, left, top, width, barHeight, angle);
    std::string shown;
    switch (textShow) {
        case tsBarCode:
            shown = display;
            break;
        case tsBarType:
            shown = BarTypeName(barType);
            break;
        case tsBoth:
            shown = BarTypeName(barType) + " " + display;
            break;
        default:
            break;
    }
    if (textShow != tsNone)
        DrawBarcodeText(shown, canvas, textColor, font, left, top, width, barHeight, angle, textPosition);
    canvas.restore();
}

}  // namespace qor
