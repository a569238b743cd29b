#include "mill/BarcodeControl.h"

#include <QFont>

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct TControl {
    TBarCode Code;
    int Changes = 0;
    TControl() {
        Code.resize(200, 60);
        Code.OnChange = [this](TBarCode*) { ++Changes; };
    }
};

std::string failure(const std::function<void()>& action) {
    try {
        action();
    } catch (const BarcodeError& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(BarcodeControlTest, DefaultsAndIgnoredValues) {
    TControl c;
    EXPECT_EQ(c.Code.BarType(), bcCode39);
    EXPECT_EQ(c.Code.Modul(), 1);
    EXPECT_EQ(c.Code.Ratio(), 2.0);
    EXPECT_EQ(c.Code.TextPosition(), tpBottomCenter);
    EXPECT_EQ(c.Code.TextColor(), QColor(Qt::white));
    c.Code.SetAbout("x");
    EXPECT_EQ(c.Code.About(), "");

    for (int bad : {0, 50}) c.Code.SetModul(bad);
    c.Code.SetBarCode("");  // the current text
    c.Code.SetModul(1);     // the current value
    EXPECT_EQ(c.Code.Modul(), 1);
    EXPECT_EQ(c.Changes, 0);
    c.Code.SetModul(2);
    EXPECT_EQ(c.Changes, 1);
    c.Code.SetHMargin(5);  // repaints only with AutoWidth
    EXPECT_EQ(c.Changes, 1);
}

TEST(BarcodeControlTest, BarHeightOutsideTheInnerHeightMeansAutomatic) {
    TControl c;
    // Inner height: 60 - 2 * 1 (raised bevel) - 0 - 1 = 57.
    c.Code.SetBarHeight(57);
    EXPECT_EQ(c.Code.BarHeight(), 57);
    c.Code.SetBarHeight(58);
    EXPECT_EQ(c.Code.BarHeight(), 0);
    c.Code.SetBarHeight(30);
    c.Code.SetBarHeight(-1);
    EXPECT_EQ(c.Code.BarHeight(), 0);
}

TEST(BarcodeControlTest, NumericCheckOfTheText) {
    TControl c;
    c.Code.SetBarType(bcCodeEAN13);
    c.Code.SetBarCode("590123412345");
    const int changes = c.Changes;
    // Refused with the control's own wording; the previous text stays.
    EXPECT_EQ(failure([&] { c.Code.SetBarCode("12a4"); }), "12a4: Barcode must be numeric.");
    EXPECT_EQ(c.Code.BarCode(), "590123412345");
    EXPECT_EQ(c.Changes, changes);

    // Blanks pass the check and are stored; painting then fails with the encoder's message.
    EXPECT_EQ(failure([&] { c.Code.SetBarCode(" 123 "); }), " 123  : Barcode must be numeric.");
    EXPECT_EQ(c.Code.BarCode(), " 123 ");

    // A handler that turns letters into digits makes the control store the corrected text.
    c.Code.OnInvalidChar = [](TBarCode*, std::string& text) {
        for (char& ch : text)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>('0' + (ch - 'a') % 10);
    };
    EXPECT_EQ(failure([&] { c.Code.SetBarCode("12b4"); }), "(no failure)");
    EXPECT_EQ(c.Code.BarCode(), "1214");
    // A handler that gives up (leaves a still refused text as it is) ends in the refusal, not a hang.
    c.Code.OnInvalidChar = [](TBarCode*, std::string& text) { text = "1x"; };
    EXPECT_EQ(failure([&] { c.Code.SetBarCode("12c"); }), "12c: Barcode must be numeric.");
    EXPECT_EQ(c.Code.BarCode(), "1214");
}

TEST(BarcodeControlTest, AutoWidthSizesToTheCode) {
    TControl c;
    c.Code.SetBarType(bcCodeEAN13);
    c.Code.SetBarCode("590123412345");
    c.Code.SetAutoWidth(true);
    EXPECT_EQ(c.Code.width(), 95 + 2);
    c.Code.SetHMargin(4);
    EXPECT_EQ(c.Code.width(), 95 + 2 + 8);
    c.Code.SetOrientation(toTopBottom);
    EXPECT_EQ(c.Code.height(), 95 + 2 + 8);
}

TEST(BarcodeControlTest, PaintsTheCodeCentred) {
    TControl c;
    c.Code.SetColorBar(Qt::blue);
    c.Code.SetBarCode("AB");
    const QImage& picture = c.Code.Picture();
    ASSERT_EQ(picture.size(), QSize(200, 60));
    const int cw = c.Code.BarCodeWidth();
    const int x = (200 - cw) / 2;
    EXPECT_EQ(picture.pixelColor(x, 30), QColor(Qt::blue));           // start bar
    EXPECT_NE(picture.pixelColor(x - 1, 30), QColor(Qt::blue));       // panel left of it
    EXPECT_EQ(picture.pixelColor(x + cw - 1, 30), QColor(Qt::blue));  // stop bar

    // Drawing onto another painter leaves the control alone.
    QImage other(300, 100, QImage::Format_RGB32);
    other.fill(Qt::gray);
    QPainter p(&other);
    const int changes = c.Changes;
    c.Code.DrawBarcode(p, 10, 10, 40, 0);
    p.end();
    EXPECT_EQ(other.pixelColor(10, 20), QColor(Qt::blue));
    EXPECT_EQ(c.Changes, changes);
}

TEST(BarcodeControlTest, AssignCopiesWithoutRepainting) {
    TControl a;
    a.Code.SetBarType(bcCode128B);
    a.Code.SetBarCode("abc");
    a.Code.SetAutoWidth(true);
    TControl b;
    b.Code.Assign(&a.Code);
    EXPECT_EQ(b.Code.BarCode(), "abc");
    EXPECT_EQ(b.Code.BarType(), bcCode128B);
    EXPECT_FALSE(b.Code.AutoWidth());
    EXPECT_EQ(b.Changes, 0);
    QObject notACode;
    b.Code.Assign(&notACode);
    EXPECT_EQ(b.Code.BarCode(), "abc");
}

}  // namespace
