/*
 * Holds the properties of a barcode and paints the code with its frame into an off-screen image,
 * which the window then just copies. A setter stores its value first and then goes through
 * Changed, which paints and, if nothing was thrown, reports OnChange. A code that cannot be
 * encoded surfaces from Paint as a BarcodeError. The setters pass it on or put it to
 * OnInvalidChar, while the Qt event handlers absorb it.
 */
#include "mill/BarcodeControl.h"

#include <QPainter>

namespace qor {

namespace {

// An empty text passes, so clearing a numeric code is not refused here.
bool allDigits(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The text without leading and trailing blanks and control characters.
std::string trimmed(const std::string& text) {
    // The casts matter where char is signed: bytes from 0x80 up would be negative there and be
    // trimmed as if they were blanks.
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return text.substr(begin, end - begin);
}

BarcodeError notNumeric(const std::string& value) {
    return BarcodeError(value + ": Barcode must be numeric.");
}

}  // namespace

TBarCode::TBarCode(QWidget* owner) : QWidget(owner) {
    CodeFont.Font = font();
    // paintEvent covers the whole widget with the picture, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBarCode::Assign(const QObject* source) {
    // A null source also ends up as null here and is ignored. The frame settings and CodeFont are
    // not copied.
    const auto* other = dynamic_cast<const TBarCode*>(source);
    if (other == nullptr) return;
    orientation_ = other->orientation_;
    modul_ = other->modul_;
    ratio_ = other->ratio_;
    colorSpc_ = other->colorSpc_;
    colorBar_ = other->colorBar_;
    barType_ = other->barType_;
    barCode_ = other->barCode_;
    barHeight_ = other->barHeight_;
    checkSum_ = other->checkSum_;
    textColor_ = other->textColor_;
    textShow_ = other->textShow_;
    textPosition_ = other->textPosition_;
    hMargin_ = other->hMargin_;
    OnChange = other->OnChange;
}

// The new type is stored before painting and stays even if the present text does not suit it.
// Without a handler the error goes to the caller; with one, the handler receives the stored text
// itself and can edit it in place.
void TBarCode::SetBarType(int value) {
    if (value == barType_) return;
    barType_ = value;
    try {
        Changed();
    } catch (const BarcodeError&) {
        if (!OnInvalidChar) throw;
        OnInvalidChar(this, barCode_);
    }
}

void TBarCode::SetBarCode(const std::string& value) {
    if (value == barCode_) return;
    std::string candidate = value;
    // The range test comes first because it guards the table index.
    const bool numeric = barType_ >= 0 && barType_ < kBarTypeCount &&
                         SymbologyTable[static_cast<size_t>(barType_)].NumericOnly;
    if (numeric) {
        // Just the trimmed copy is tested, and the text is stored with its blanks: " 123 " is
        // accepted as it stands, while "12 34" is refused.
        while (!allDigits(trimmed(candidate))) {
            const std::string refused = candidate;
            if (OnInvalidChar) OnInvalidChar(this, candidate);
            // A handler that leaves the text as it was has nothing better to offer: refuse rather than ask
            // the same question forever.
            if (candidate == refused) throw notNumeric(value);
        }
        barCode_ = candidate;
        Changed();
        return;
    }
    // For other symbologies the encoding itself is the test, so each candidate is stored and
    // painted. The loop ends when one succeeds, or with an exception when there is no handler or
    // it leaves the text unchanged. After such an exception barCode_ holds the last candidate
    // tried.
    for (;;) {
        barCode_ = candidate;
        try {
            Changed();
            return;
        } catch (const BarcodeError&) {
            if (!OnInvalidChar) throw;
            const std::string refused = candidate;
            OnInvalidChar(this, candidate);
            if (candidate == refused) throw notNumeric(value);
        }
    }
}

void TBarCode::SetBarHeight(int32_t value) {
    // An unsuitable height becomes 0, which Paint reads as the full height available. On a panel
    // 100 pixels high with a frame inset of 1 and no border line the limit is 97, so 98 is stored
    // as 0. The limit depends on the present size, orientation and frame, so these should be set
    // first.
    const int32_t limit = (vertical() ? width() : height()) - 2 * FrameInset() - BorderInset() - 1;
    if (value < 0 || value > limit) value = 0;
    store(barHeight_, value);
}

void TBarCode::SetModul(int32_t value) {
    // Values outside 1 to 49 are ignored and the old one stays, without a repaint or OnChange.
    if (value < 1 || value > 49) return;
    store(modul_, value);
}

void TBarCode::SetRatio(double value) {
    store(ratio_, value);
}
void TBarCode::SetCheckSum(TCheckSum value) {
    store(checkSum_, value);
}
void TBarCode::SetColorSpc(QColor value) {
    store(colorSpc_, value);
}
void TBarCode::SetColorBar(QColor value) {
    store(colorBar_, value);
}
void TBarCode::SetOrientation(TOrientation value) {
    store(orientation_, value);
}
void TBarCode::SetTextShow(TTextShow value) {
    store(textShow_, value);
}
void TBarCode::SetTextPosition(TTextPosition value) {
    store(textPosition_, value);
}
void TBarCode::SetTextColor(QColor value) {
    store(textColor_, value);
}
void TBarCode::SetAutoWidth(bool value) {
    store(autoWidth_, value);
}

void TBarCode::SetHMargin(int32_t value) {
    // The margin enters just the automatic width, so without that it is stored without a repaint
    // or OnChange.
    if (value == hMargin_) return;
    hMargin_ = value;
    if (autoWidth_) Changed();
}

void TBarCode::Changed() {
    // Paint comes first: if it throws, OnChange is not called.
    Paint();
    if (OnChange) OnChange(this);
}

// The inset of one side: the default frame, no border and an outer bevel of 1, gives 1.
int32_t TBarCode::FrameInset() const {
    int32_t b = BorderWidth;
    if (BevelInner != TBevel::None) b += BevelWidth;
    if (BevelOuter != TBevel::None) b += BevelWidth;
    return b;
}

int32_t TBarCode::BorderInset() const {
    return BorderSingle ? (Ctl3D ? 4 : 2) : 0;
}

int32_t TBarCode::BarCodeWidth() const {
    return BarcodeElementsWidth(barType_, barCode_, modul_, ratio_, checkSum_);
}

// Sizes the panel along the code, so a vertical code changes the height. A code 200 wide with
// margin 10, frame inset 1 and no border line gives 200 + 2 * 11 = 222.
int32_t TBarCode::AdjustAutoWidth(int32_t margin) {
    const int32_t value = BarCodeWidth() + 2 * (margin + FrameInset() + BorderInset());
    if (vertical())
        resize(width(), value);
    else
        resize(value, height());
    return value;
}

void TBarCode::drawWith(QPainter& canvas, int x, int y, int barHeight, double angle) const {
    DrawBarcodeImage(canvas, barType_, barCode_, modul_, ratio_, checkSum_, x, y, barHeight, CodeFont,
                     textShow_, textPosition_, colorBar_, colorSpc_, textColor_, angle);
}

void TBarCode::DrawBarcode(QPainter& canvas, int x, int y, int barHeight, double angle) const {
    drawWith(canvas, x, y, barHeight, angle);
}

void TBarCode::paintFrame(QPainter& p) const {
    p.fillRect(picture_.rect(), palette().color(QPalette::Window));
    // drawRect with a thin pen reaches one pixel past the right and bottom of its rectangle, so
    // this one is made smaller to keep the border in the picture.
    QRect r = picture_.rect().adjusted(0, 0, -1, -1);
    if (BorderSingle) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawRect(r);
        r.adjust(BorderInset() / 2, BorderInset() / 2, -BorderInset() / 2, -BorderInset() / 2);
    }
    const auto bevel = [&](TBevel kind) {
        if (kind == TBevel::None) return;
        const QColor light = palette().color(QPalette::Light);
        const QColor dark = palette().color(QPalette::Dark);
        // Each round draws a ring one pixel wide and shrinks r, which is shared with the code
        // below, so the inner bevel starts where the outer one and the border width end.
        for (int i = 0; i < BevelWidth; ++i) {
            p.setPen(kind == TBevel::Raised ? light : dark);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(kind == TBevel::Raised ? dark : light);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    };
    bevel(BevelOuter);
    r.adjust(BorderWidth, BorderWidth, -BorderWidth, -BorderWidth);
    bevel(BevelInner);
}

void TBarCode::Paint() {
    // Resizing can run resizeEvent and so a nested Paint that replaces picture_, which is why it
    // must happen before a painter is opened on it. The nested run arrives at the same size, so it
    // does not resize again.
    if (autoWidth_) AdjustAutoWidth(hMargin_);
    // A widget of size zero still gets a picture of 1 x 1, since a painter needs a valid image.
    if (picture_.size() != size()) picture_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    QPainter p(&picture_);
    paintFrame(p);
    const int32_t cw = BarCodeWidth();
    const int32_t b = FrameInset();
    const int32_t s = BorderInset();
    const int W = width();
    const int H = height();
    int32_t h = barHeight_;
    if (h == 0) h = (vertical() ? W : H) - 2 * b - s - 1;
    // Gives the start of the code along its reading direction. For an extent of 300, a code of
    // 200, inset 1 and no border line, left gives 1, right 99 and centred 50. The shift acts on
    // left and right alignment, not on centred.
    const auto along = [&](int extent, int shift) {
        if (Alignment.testFlag(Qt::AlignLeft)) return b + shift;
        if (Alignment.testFlag(Qt::AlignRight)) return extent - b - s - cw + shift;
        return (extent - s - cw) / 2;
    };
    int x = 0, y = 0;
    double angle = 0;
    switch (orientation_) {
        case toLeftRight:
            x = along(W, 0), y = (H - h - s) / 2, angle = 0;
            break;
        case toRightLeft:
            x = along(W, -1), y = (H - h - s) / 2, angle = 180;
            break;
        // For the vertical directions the axes swap: the alignment sets y, and the bar height is
        // centred across the width.
        case toTopBottom:
            y = along(H, 0), x = (W - h - s) / 2, angle = 270;
            break;
        case toBottomTop:
            y = along(H, -1), x = (W - h - s) / 2, angle = 90;
            break;
    }
    drawWith(p, x, y, h, angle);
    p.end();
    // This just schedules a paintEvent, which copies the finished picture.
    update();
}

void TBarCode::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The picture does not match the size before the first successful Paint, so it is brought up
    // to date before it is copied.
    if (picture_.size() != size()) {
        try {
            Paint();
        } catch (const BarcodeError&) {
            // A text the symbology refuses leaves the panel without a code; the setter already said why.
        }
    }
    p.drawImage(0, 0, picture_);
}

void TBarCode::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt does not support exceptions leaving an event handler, so an encoding error has to end
    // here. Paint is called directly, so a resize does not report OnChange.
    try {
        Paint();
    } catch (const BarcodeError&) {
    }
}

}  // namespace qor
