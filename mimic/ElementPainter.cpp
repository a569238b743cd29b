/*
 * Draws the elements of a mimic screen from their model fields and shown values, without changing
 * them. PaintElement moves the painter's origin to the element's corner and draws by kind in local
 * coordinates, while PaintTrackingElement draws a body and then its owned labels in the painter's
 * own coordinates. RadioItemAt and TrackingBounds work out the same geometry as the painting, for
 * presses and for the area covered, so a change to one side has to be made on the other too.
 */
#include "mimic/ElementPainter.h"

#include <QPainter>
#include <algorithm>

#include "mimic/ElementRefresh.h"
#include "mimic/MimicConverters.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {

// Red sits in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. The top byte is
// ignored.
QColor ColourFromBgr(uint32_t bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Limits the border to half the shorter side, so that opposite borders cannot overlap: a border of
// 10 on a 12 by 8 shape is drawn at most 4 wide. Zero or less means no border, while a border on a
// tiny or empty shape keeps a width of 1, provided the general limit allows it.
int DrawnBorderWidth(int borderWidth, const QRect& shape) {
    if (borderWidth <= 0) return 0;
    const int half = std::max(std::min(shape.width(), shape.height()) / 2, 1);
    return std::min({borderWidth, kMimicBorderWidthLimit, half});
}

namespace {

// The bytes are decoded at each paint with the language current at that moment, so no decoded text
// has to be renewed when the language changes.
QString PaintText(const std::string& bytes) {
    return toQString(bytes, CurrentLang);
}

Qt::Alignment AlignmentOf(uint8_t alignment) {
    // 0 is left, 1 is right and every other value is centred.
    const Qt::Alignment horizontal = alignment == 0   ? Qt::AlignLeft
                                     : alignment == 1 ? Qt::AlignRight
                                                      : Qt::AlignHCenter;
    return horizontal | Qt::AlignVCenter;
}

// A bevel of the given shape (0 box .. 5 right line, 6 none) and style (0 lowered, 1 raised).
void PaintBevel(QPainter& p, const QRect& r, uint8_t shape, uint8_t style) {
    if (shape > 5) return;
    const QColor dark(128, 128, 128), light(255, 255, 255);
    // Light on the top and left edges makes the box look raised; swapping the two colours makes it
    // look sunken. Only shape 0 uses the style.
    const QColor topLeft = style == 1 ? light : dark, bottomRight = style == 1 ? dark : light;
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    switch (shape) {
        case 0:
            p.setPen(topLeft);
            p.drawLine(l, t, rr, t);
            p.drawLine(l, t, l, b);
            p.setPen(bottomRight);
            p.drawLine(l, b, rr, b);
            p.drawLine(rr, t, rr, b);
            break;
        // A dark frame and a light one shifted a pixel right and down look like an engraved
        // groove. The light one is drawn last and wins where they cross.
        case 1:
            p.setPen(dark);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(light);
            p.drawRect(r.adjusted(1, 1, 0, 0));
            break;
        case 2:
            p.setPen(dark);
            p.drawLine(l, t, rr, t);
            break;
        case 3:
            p.setPen(dark);
            p.drawLine(l, b, rr, b);
            break;
        case 4:
            p.setPen(dark);
            p.drawLine(l, t, l, b);
            break;
        default:
            p.setPen(dark);
            p.drawLine(rr, t, rr, b);
            break;
    }
}

// Shared by the painting and RadioItemAt, so that a press lands on the row that is drawn there.
constexpr int kRadioCaptionHeight = 16;

// The figures of a line element; any other style draws nothing.
void PaintLineFigure(QPainter& p, uint8_t style, int w, int h) {
    switch (style) {
        case 0:
            p.drawLine(0, 0, w, h);
            break;
        case 1:
            p.drawLine(w, 0, 0, h);
            break;
        // The first point is repeated at the end because a polyline does not close itself. The
        // triangle points down here and up in the next style.
        case 2: {
            const QPoint down[4] = {{0, 0}, {w, 0}, {w / 2, h}, {0, 0}};
            p.drawPolyline(down, 4);
            break;
        }
        case 3: {
            const QPoint up[4] = {{0, h}, {w / 2, 0}, {w, h}, {0, h}};
            p.drawPolyline(up, 4);
            break;
        }
        // Two bent lines narrow from the full height at the left to the middle third. With w and h
        // both 30 the upper one runs (0,0), (10,10), (30,10) and the lower one (0,30), (10,20),
        // (30,20). Style 5 is the mirror image, narrowing from the right.
        case 4: {
            const QPoint upper[3] = {{0, 0}, {w / 3, h / 3}, {w, h / 3}};
            const QPoint lower[3] = {{0, h}, {w / 3, 2 * h / 3}, {w, 2 * h / 3}};
            p.drawPolyline(upper, 3);
            p.drawPolyline(lower, 3);
            break;
        }
        case 5: {
            const QPoint upper[3] = {{w, 0}, {2 * w / 3, h / 3}, {0, h / 3}};
            const QPoint lower[3] = {{w, h}, {2 * w / 3, 2 * h / 3}, {0, 2 * h / 3}};
            p.drawPolyline(upper, 3);
            p.drawPolyline(lower, 3);
            break;
        }
        default:
            break;
    }
}

// A shape of the given type (rectangle, square, rounded, ellipse, circle) inside the rectangle; the
// painter's pen and brush are set by the caller.
void PaintShapeType(QPainter& p, const QRect& r, uint8_t shapeType, int borderWidth) {
    // The square and circle types use the largest centred square: a 40 by 20 rectangle gives a
    // side of 20, starting 10 pixels in from the left.
    const int side = std::min(r.width(), r.height());
    const QRect square(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2, side, side);
    // A pen is drawn half to each side of the outline, so the outline moves in by half the border.
    // The further 1 taken off right and bottom is there because Qt draws an outline one pixel past
    // the rectangle's size. With a border of 4 on a width of 40 the outline runs from 2 to 37 and
    // the pen covers 0 to 39.
    const int inset = borderWidth / 2;
    switch (shapeType) {
        case 1:
            p.drawRect(square.adjusted(inset, inset, -inset - 1, -inset - 1));
            break;
        case 2:
            // With RelativeSize the 25s are percentages of half the width and half the height, not
            // pixels, so the corners grow with the shape.
            p.drawRoundedRect(r.adjusted(inset, inset, -inset - 1, -inset - 1), 25, 25, Qt::RelativeSize);
            break;
        case 3:
            p.drawRoundedRect(square.adjusted(inset, inset, -inset - 1, -inset - 1), 25, 25,
                              Qt::RelativeSize);
            break;
        case 4:
            p.drawEllipse(r.adjusted(inset, inset, -inset - 1, -inset - 1));
            break;
        case 5:
            p.drawEllipse(square.adjusted(inset, inset, -inset - 1, -inset - 1));
            break;
        default:
            p.drawRect(r.adjusted(inset, inset, -inset - 1, -inset - 1));
            break;
    }
}

QPen BorderPen(int drawnWidth, uint32_t colour) {
    // Without a border the pen must be NoPen, as Qt draws a pen of width 0 as a one pixel line.
    return drawnWidth > 0 ? QPen(ColourFromBgr(colour), drawnWidth) : QPen(Qt::NoPen);
}

// Room a plain text of the owned labels takes when the label has no size of its own.
QRect LabelRect(const TOwnedLabel& label) {
    // The width is estimated at 8 pixels for each byte plus 8, so a text of 5 bytes gets 48. Bytes
    // are counted, not characters, so text with several bytes to a character gets more room. Width
    // and height fall back separately.
    const int width = label.Width > 0 ? label.Width : 8 * static_cast<int>(label.Text.size()) + 8;
    const int height = label.Height > 0 ? label.Height : 16;
    return QRect(label.Left, label.Top, width, height);
}

}  // namespace

QFont FontOfSpec(const TFontSpec& spec) {
    // An empty name falls back to Courier New and a size of zero or less to 11 points, since Qt
    // accepts only point sizes above zero.
    QFont font(spec.Name.empty() ? QString("Courier New") : PaintText(spec.Name));
    font.setPointSize(spec.Size > 0 ? spec.Size : 11);
    font.setBold(spec.Style & fsBold);
    font.setItalic(spec.Style & fsItalic);
    font.setUnderline(spec.Style & fsUnderline);
    font.setStrikeOut(spec.Style & fsStrikeOut);
    return font;
}

bool HasOwnControl(uint8_t code) {
    const auto kind = static_cast<MimicKind>(code);
    return kind == MimicKind::ButtonA || kind == MimicKind::CheckBoxA || kind == MimicKind::RadioButtonA ||
           kind == MimicKind::LabeledEditA;
}

// Finds the item from the height of the point alone; its x does not matter. With a height of 80
// and 3 items a row is (80 - 16 - 4) / 3 = 20 high, so y = 50 gives row 1 and y = 78 gives row 3,
// which is past the last item and returns -1. The minimum of 1 prevents a division by zero in a
// group too low for its items.
int RadioItemAt(const TMimicElement& element, const QSize& size, const QPoint& point) {
    const int count = static_cast<int>(element.Items.size());
    if (count == 0 || point.y() < kRadioCaptionHeight) return -1;
    const int rowHeight = std::max(1, (size.height() - kRadioCaptionHeight - 4) / count);
    const int row = (point.y() - kRadioCaptionHeight) / rowHeight;
    return row < count ? row : -1;
}

// Expects the origin at the element's corner and the element's font already set. It may leave
// antialiasing on and a brush set, which PaintElement undoes. Kinds not listed draw nothing.
static void PaintElementAtOrigin(QPainter& p, const TMimicElement& e, const QRect& r, const QFont& font) {
    switch (static_cast<MimicKind>(e.Bound.ElementKind)) {
        case MimicKind::LabelA:
        case MimicKind::EditA:
        case MimicKind::RectangleA:
        case MimicKind::RectangleB:
        case MimicKind::RectangleC: {
            if (!e.Transparent) p.fillRect(r, ColourFromBgr(e.ShownColor));
            PaintBevel(p, r, e.BevelShape, e.BevelStyle);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.adjusted(2, 0, -2, 0), AlignmentOf(e.Alignment), PaintText(e.ShownText));
            break;
        }
        case MimicKind::BevelA:
            PaintBevel(p, r, e.BevelShape, e.BevelStyle);
            break;
        case MimicKind::ShapeA:
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(ColourFromBgr(e.ShownColor));
            // The same limited width goes to the pen and to the shape's inset, which must agree
            // for the border to stay inside the element.
            p.setPen(BorderPen(DrawnBorderWidth(e.BorderWidth, r), e.BorderColor));
            PaintShapeType(p, r, e.ShapeType, DrawnBorderWidth(e.BorderWidth, r));
            break;
        case MimicKind::ButtonA:
            p.fillRect(r, ColourFromBgr(e.ShownColor));
            // A pressed button gets the sunken bevel, and its caption moves one pixel right and
            // down.
            PaintBevel(p, r, 0, e.Pressed ? 0 : 1);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.translated(e.Pressed ? 1 : 0, e.Pressed ? 1 : 0), Qt::AlignCenter,
                       PaintText(e.Caption));
            break;
        case MimicKind::CheckBoxA: {
            p.fillRect(r, ColourFromBgr(e.Color));
            // The box is 13 pixels, or less in a lower element, and centred in the height: a
            // height of 21 puts its top at 4. The tick then runs from (4,10) through (7,13) to
            // (11,7).
            const int box = std::min(13, r.height());
            const QRect square(1, (r.height() - box) / 2, box, box);
            p.fillRect(square, Qt::white);
            p.setPen(Qt::darkGray);
            p.drawRect(square.adjusted(0, 0, -1, -1));
            if (e.Checked) {
                p.setPen(QPen(Qt::black, 2));
                p.drawLine(square.left() + 3, square.center().y(), square.center().x(), square.bottom() - 3);
                p.drawLine(square.center().x(), square.bottom() - 3, square.right() - 2, square.top() + 3);
            }
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(r.adjusted(box + 5, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, PaintText(e.Caption));
            break;
        }
        case MimicKind::RadioButtonA: {
            p.fillRect(r, ColourFromBgr(e.Color));
            p.setPen(Qt::darkGray);
            p.drawRect(r.adjusted(0, kRadioCaptionHeight / 2, -1, -1));
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(QRect(8, 0, r.width() - 16, kRadioCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       PaintText(e.Caption));
            const int count = static_cast<int>(e.Items.size());
            if (count == 0) break;
            // This must stay the same formula as in RadioItemAt, or presses would pick a different
            // item from the one drawn under the mouse.
            const int rowHeight = std::max(1, (r.height() - kRadioCaptionHeight - 4) / count);
            p.setRenderHint(QPainter::Antialiasing);
            for (int i = 0; i < count; ++i) {
                const int top = kRadioCaptionHeight + i * rowHeight;
                const QRect dot(6, top + (rowHeight - 11) / 2, 11, 11);
                p.setPen(Qt::darkGray);
                p.setBrush(Qt::white);
                p.drawEllipse(dot);
                // An ItemIndex outside the list, such as -1, leaves every circle empty.
                if (i == e.ItemIndex) {
                    p.setBrush(Qt::black);
                    p.drawEllipse(dot.adjusted(3, 3, -3, -3));
                }
                p.setPen(ColourFromBgr(e.Font.Color));
                p.drawText(QRect(22, top, r.width() - 26, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           PaintText(e.Items[i]));
            }
            break;
        }
        case MimicKind::LabeledEditA: {
            QFont labelFont("Arial");
            labelFont.setPointSize(10);
            p.setFont(labelFont);
            p.setPen(Qt::black);
            // The caption strip takes 16 pixels but never more than half the height, so a field 20
            // high is split into 10 and 10.
            const int labelHeight = std::min(16, r.height() / 2);
            p.drawText(QRect(0, 0, r.width(), labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       PaintText(e.Caption));
            const QRect edit(0, labelHeight, r.width(), r.height() - labelHeight);
            p.fillRect(edit, Qt::black);
            PaintBevel(p, edit, 0, 0);
            // The caption was drawn in its own fixed font, so the element's font has to be set
            // again for the value.
            p.setFont(font);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(edit.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, PaintText(e.ShownText));
            break;
        }
        case MimicKind::LineA: {
            // The pen is made from the line's colours at every paint, so a loaded or edited colour shows at
            // once.
            p.setPen(QPen(ColourFromBgr(e.LineValue ? e.TrueColor : e.FalseColor),
                          std::max<int>(e.LineWidth, 1), Qt::DashLine));
            PaintLineFigure(p, e.LineStyle, r.width(), r.height());
            break;
        }
        default:
            break;
    }
}

// Antialiasing, brush and origin are put back afterwards, so that they do not carry over to the
// next thing drawn with the same painter. The pen and font stay as last set.
void PaintElement(QPainter& p, const TMimicElement& e, const QRect& bounds, const QFont& font) {
    p.translate(bounds.topLeft());
    const QRect r(0, 0, bounds.width(), bounds.height());
    p.setFont(font);
    PaintElementAtOrigin(p, e, r, font);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(Qt::NoBrush);
    p.translate(-bounds.topLeft());
}

// The trace shapes and circles take their horizontal place and width from ShownLeft and
// ShownWidth, the label from its plain Left and Width. Other kinds, LabelTraceIdB among them, have
// no body and get a null rectangle.
QRect TrackingBody(const TMimicElement& e) {
    switch (static_cast<MimicKind>(e.Bound.ElementKind)) {
        case MimicKind::LabelTraceIdA:
            return QRect(e.Left, e.Top, std::max(e.Width, 0), std::max(e.Height, 0));
        case MimicKind::RMTraceShapeA:
        case MimicKind::FMTraceShapeA:
        case MimicKind::DCTraceShapeA:
        case MimicKind::CircleA:
        case MimicKind::CircleB:
            return QRect(e.ShownLeft, e.Top, std::max(e.ShownWidth, 0), std::max(e.Height, 0));
        default:
            return QRect();
    }
}

QRect TrackingBounds(const TMimicElement& e) {
    QRect bounds = TrackingBody(e);
    // Uniting with a null rectangle returns the other one, so an element without a body is not
    // stretched to the screen's origin.
    for (const TOwnedLabel& label : e.Labels) bounds = bounds.united(LabelRect(label));
    // The margin is the drawn border plus one pixel, and at least 2 on each side, which leaves
    // room for the outline and its smoothed edge.
    const int pen = std::max(DrawnBorderWidth(e.BorderWidth, TrackingBody(e)), 1);
    return bounds.adjusted(-pen - 1, -pen - 1, pen + 1, pen + 1);
}

void PaintTrackingElement(QPainter& p, const TMimicElement& e, const QFont& labelFont,
                          const QFont& elementFont) {
    const auto kind = static_cast<MimicKind>(e.Bound.ElementKind);
    const QRect body = TrackingBody(e);
    switch (kind) {
        case MimicKind::RMTraceShapeA:
            p.setBrush(ColourFromBgr(e.ShownColor));
            p.setPen(BorderPen(DrawnBorderWidth(e.BorderWidth, body), e.BorderColor));
            PaintShapeType(p, body, e.ShapeType, DrawnBorderWidth(e.BorderWidth, body));
            break;
        case MimicKind::CircleA:
            p.setRenderHint(QPainter::Antialiasing);
            p.setBrush(Qt::NoBrush);
            // This circle is an outline only, drawn in the shown colour rather than BorderColor;
            // with a border width of 0 nothing appears.
            p.setPen(BorderPen(DrawnBorderWidth(e.BorderWidth, body), e.ShownColor));
            PaintShapeType(p, body, e.ShapeType, DrawnBorderWidth(e.BorderWidth, body));
            p.setRenderHint(QPainter::Antialiasing, false);
            break;
        case MimicKind::CircleB:
            p.setPen(QPen(ColourFromBgr(e.ShownColor), 1));
            // The right and bottom are computed as left plus width and top plus height, because
            // QRect's right() and bottom() are one less: left 10 and width 20 give 30, not 29.
            EllipseA(p, body.left(), body.top(), body.left() + body.width(), body.top() + body.height());
            break;
        case MimicKind::FMTraceShapeA:
        case MimicKind::DCTraceShapeA:
            p.fillRect(body, ColourFromBgr(kLightGrey));
            PaintBevel(p, body, 0, 0);
            p.setFont(labelFont);
            p.setPen(Qt::black);
            p.drawText(body, Qt::AlignCenter, PaintText(e.Caption));
            break;
        case MimicKind::LabelTraceIdA:
            if (!e.Transparent) p.fillRect(body, ColourFromBgr(kLightGrey));
            p.setFont(elementFont);
            p.setPen(ColourFromBgr(e.Font.Color));
            p.drawText(body, AlignmentOf(e.Alignment), PaintText(e.ShownText));
            break;
        default:
            break;
    }
    // The fill of a shape must not carry over to the labels or to the next element.
    p.setBrush(Qt::NoBrush);
    const bool ownFont = kind == MimicKind::LabelTraceIdA || kind == MimicKind::LabelTraceIdB;
    // Labels are drawn after the body and so lie over it. The two LabelTraceId kinds use the
    // element's own font for them, the others the common label font.
    p.setFont(ownFont ? elementFont : labelFont);
    for (const TOwnedLabel& label : e.Labels) {
        const QRect r = LabelRect(label);
        switch (label.Look) {
            case TOwnedLabel::Bar:
                p.fillRect(r, ColourFromBgr(label.Color));
                break;
            case TOwnedLabel::Panel:
                // A panel uses the label's stored size, not the estimate of LabelRect.
                DrawPanel(p, label.Left, label.Top, label.Left + label.Width, label.Top + label.Height);
                p.setPen(Qt::black);
                // The text starts 4 pixels in, and its width stays at least 1 when the panel is
                // narrower than that.
                p.drawText(QRect(label.Left + 4, label.Top + 1, std::max(label.Width - 4, 1), label.Height),
                           Qt::AlignLeft | Qt::AlignTop, PaintText(label.Text));
                break;
            default:
                p.setPen(ColourFromBgr(label.Color));
                p.drawText(r, (label.Look == TOwnedLabel::Centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop,
                           PaintText(label.Text));
                break;
        }
    }
}

}  // namespace qor
