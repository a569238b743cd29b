#pragma once
// A panel that shows one barcode and can draw the same code onto any other painter. Every property
// change repaints at once and then reports OnChange; the text of a numeric-only symbology is checked when
// it is set, and an OnInvalidChar handler may offer a corrected text.
#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

#include "mill/BarcodeRendering.h"

namespace qor {

enum class TBevel { None, Lowered, Raised };

class TBarCode : public QWidget {
public:
    using TNotifyEvent = std::function<void(TBarCode*)>;
    using TInvalidChar = std::function<void(TBarCode*, std::string&)>;

    explicit TBarCode(QWidget* owner = nullptr);

    // Copies the code's look and text and OnChange from another control, without repainting; AutoWidth and
    // OnInvalidChar stay. Anything that is not a TBarCode is ignored.
    void Assign(const QObject* source);

    int BarType() const { return barType_; }
    void SetBarType(int value);
    const std::string& BarCode() const { return barCode_; }
    void SetBarCode(const std::string& value);
    int32_t BarHeight() const { return barHeight_; }
    void SetBarHeight(int32_t value);
    int32_t Modul() const { return modul_; }
    void SetModul(int32_t value);
    double Ratio() const { return ratio_; }
    void SetRatio(double value);
    TCheckSum CheckSum() const { return checkSum_; }
    void SetCheckSum(TCheckSum value);
    QColor ColorSpc() const { return colorSpc_; }
    void SetColorSpc(QColor value);
    QColor ColorBar() const { return colorBar_; }
    void SetColorBar(QColor value);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation value);
    TTextShow TextShow() const { return textShow_; }
    void SetTextShow(TTextShow value);
    TTextPosition TextPosition() const { return textPosition_; }
    void SetTextPosition(TTextPosition value);
    QColor TextColor() const { return textColor_; }
    void SetTextColor(QColor value);
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool value);
    int32_t HMargin() const { return hMargin_; }
    void SetHMargin(int32_t value);
    std::string About() const { return std::string(); }
    void SetAbout(const std::string&) {}

    TNotifyEvent OnChange;
    TInvalidChar OnInvalidChar;

    // The frame of the panel.
    Qt::Alignment Alignment = Qt::AlignHCenter;  // AlignLeft, AlignRight or AlignHCenter
    int32_t BorderWidth = 0;
    TBevel BevelInner = TBevel::None;
    TBevel BevelOuter = TBevel::Raised;
    int32_t BevelWidth = 1;
    bool BorderSingle = false;  // a border line around the panel
    bool Ctl3D = true;
    TBarcodeFont CodeFont;

    // Repaints the control's own picture at once (throws what the encoding throws), then OnChange.
    void Changed();
    // Paints the panel and the code into the control's picture; throws on an encoding failure.
    void Paint();
    // Draws the code with the control's properties onto another painter.
    void DrawBarcode(QPainter& canvas, int x, int y, int barHeight, double angle) const;
    int32_t BarCodeWidth() const;
    int32_t AdjustAutoWidth(int32_t margin);

    // The picture Paint produced (what the window shows).
    const QImage& Picture() const { return picture_; }

    int32_t FrameInset() const;   // b: border and bevels
    int32_t BorderInset() const;  // s: the border line

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool vertical() const { return orientation_ == toTopBottom || orientation_ == toBottomTop; }
    void drawWith(QPainter& canvas, int x, int y, int barHeight, double angle) const;
    void paintFrame(QPainter& p) const;
    template <typename T>
    void store(T& field, const T& value) {
        if (field == value) return;
        field = value;
        Changed();
    }

    int barType_ = bcCode39;
    std::string barCode_;
    int32_t barHeight_ = 0;
    int32_t modul_ = 1;
    double ratio_ = 2.0;
    TCheckSum checkSum_ = csNone;
    QColor colorSpc_ = Qt::white;
    QColor colorBar_ = Qt::black;
    TOrientation orientation_ = toLeftRight;
    TTextShow textShow_ = tsNone;
    TTextPosition textPosition_ = tpBottomCenter;
    QColor textColor_ = Qt::white;
    bool autoWidth_ = false;
    int32_t hMargin_ = 0;
    QImage picture_;
};

}  // namespace qor
