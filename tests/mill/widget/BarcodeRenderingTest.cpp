#include "mill/BarcodeRendering.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "main/TestSupport.h"

using namespace qor;

namespace {

// The code drawn black on white with a quiet zone around it, module 3 so that the scanner has room.
QImage renderCode(int type, const std::string& text, TCheckSum cs = csNone, double angle = 0) {
    const int module = 3;
    const int width = BarcodeElementsWidth(type, text, module, 2.0, cs);
    const int barHeight = 120;
    const int side = std::max(width, barHeight);
    QImage image(side + 80, side + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TBarcodeFont font;
    DrawBarcodeImage(p, type, text, module, 2.0, cs, 40, 40, barHeight, font, tsNone, tpBottomCenter,
                     Qt::black, Qt::white, Qt::white, angle);
    return image;
}

std::string scan(const QImage& image, const std::string& name) {
    const std::string file = (qortest::artifactDir() / ("barcode-" + name + ".png")).string();
    image.save(QString::fromStdString(file));
    int code = 0;
    std::string out = qortest::runCommand("zbarimg --quiet '" + file + "' 2>/dev/null", &code);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

TEST(BarcodeRenderingTest, ScannerReadsRenderedCodes) {
    if (!qortest::haveProgram("zbarimg")) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    struct TCase {
        int Type;
        std::string Text;
        TCheckSum Cs;
        std::string Expected;
    } cases[] = {
        {bcCodeEAN13, "590123412345", csModulo10, "EAN-13:5901234123457"},
        {bcCodeEAN8, "9638507", csModulo10, "EAN-8:96385074"},
        // The scanner reports UPC-A in its EAN-13 form, with the leading zero.
        {bcCodeUPC_A, "03600029145", csModulo10, "EAN-13:0036000291452"},
        {bcCode128B, "Mill 7-a", csNone, "CODE-128:Mill 7-a"},
        {bcCode128C, "12345", csNone, "CODE-128:012345"},
        {bcCode128A, "STRIP-42", csNone, "CODE-128:STRIP-42"},
        {bcCode39, "COIL-2031", csNone, "CODE-39:COIL-2031"},
        {bcCode93, "TEST93", csNone, "CODE-93:TEST93"},
        {bcCode_2_5_interleaved, "12345670", csNone, "I2/5:12345670"},
        {bcCodeCodabar, "0123456789-$", csNone, "Codabar:A0123456789-$B"},
    };
    for (const TCase& c : cases) {
        const std::string name = BarTypeName(c.Type) + "-" + std::to_string(&c - cases);
        EXPECT_EQ(scan(renderCode(c.Type, c.Text, c.Cs), name), c.Expected) << name;
    }
    // Turned by a quarter, the code still reads.
    EXPECT_EQ(scan(renderCode(bcCode128B, "Turned", csNone, 90), "turned-90"), "CODE-128:Turned");
}

TEST(BarcodeRenderingTest, RotatedBoxOffsets) {
    const double quarter = 3.14159265358979323846 / 2;
    const QPoint origin(10, 20);
    const QSize box(100, 30);
    EXPECT_EQ(RotatedBoxOffset(origin, box, 0), QPoint(10, 20));
    EXPECT_EQ(RotatedBoxOffset(origin, box, quarter), QPoint(10, 120));  // upwards from top + W
    EXPECT_EQ(RotatedBoxOffset(origin, box, 2 * quarter),
              QPoint(110, 50));  // leftwards from left + W, top + H
    EXPECT_EQ(RotatedBoxOffset(origin, box, 3 * quarter), QPoint(40, 20));  // downwards from left + H
    EXPECT_EQ(RotatePoint(QPoint(3, 1), quarter), QPoint(1, -3));
}

TEST(BarcodeRenderingTest, BarsSpacesAndShortBars) {
    SetElementWidths(2, 2.0);  // widths 2, 4, 6, 8
    QImage image(40, 80, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    DrawBarcodeElements("5A1", p, Qt::black, Qt::white, 0, 0, 8, 70, 0);
    p.end();
    // Bar over columns 0..1 rows 0..70, short bar columns 2..3 rows 42..70, space columns 4..7.
    EXPECT_EQ(image.pixelColor(1, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(1, 70), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(2, 41), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(3, 42), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(3, 70), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(5, 10), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(8, 10), QColor(Qt::gray));
    EXPECT_EQ(image.pixelColor(1, 71), QColor(Qt::gray));
    EXPECT_THROW(ElementWidth('4'), BarcodeError);
}

TEST(BarcodeRenderingTest, TextPlacement) {
    QFont font;
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(QStringLiteral("123"));
    // Right position at angle 0: the left edge at left + W - text width (one pixel correction included).
    EXPECT_EQ(BarcodeTextCorner("123", font, 10, 5, 200, 50, 0, tpTopRight), QPoint(10 + 200 - tw, 5));
    EXPECT_EQ(BarcodeTextCorner("123", font, 10, 5, 200, 50, 0, tpBottomLeft),
              QPoint(10, 5 + 50 - metrics.height() + 1));

    // tsBoth shows the symbology name, a blank and the text; an encoding failure paints nothing.
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    const QImage before = image.copy();
    TBarcodeFont f;
    f.Font = font;
    EXPECT_THROW(DrawBarcodeImage(p, bcCodeEAN13, "12345678901234", 1, 2, csNone, 0, 0, 60, f, tsBoth,
                                  tpBottomCenter, Qt::black, Qt::white, Qt::yellow, 0),
                 BarcodeError);
    EXPECT_EQ(image, before);
    DrawBarcodeImage(p, bcCodeEAN13, "123", 1, 2, csNone, 0, 0, 60, f, tsBoth, tpBottomCenter, Qt::black,
                     Qt::white, Qt::yellow, 0);
    p.end();
    // The text box (yellow background) covers the lower end of the bars, centred under them.
    const int shownWidth = metrics.horizontalAdvance(QStringLiteral("EAN13 123"));
    const int x0 = (95 - shownWidth) / 2;
    EXPECT_EQ(image.pixelColor(x0, 60), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(x0 + shownWidth - 1, 60), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(0, 60), QColor(Qt::black));  // the guard bar left of the text
}

}  // namespace
