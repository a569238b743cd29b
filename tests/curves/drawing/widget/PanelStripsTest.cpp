// What the panel writes beside its plots stays inside the strips the layout gives it: the fonts are sized
// by their line height, the level labels end where the plot begins and above the time strip, and each bar
// of the bar column keeps to its own five pixels.
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "curves/PanelState.h"
#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/PanelSurfaces.h"

namespace qor {
namespace {

TEST(PanelTextFit, FontsTakeNoMoreThanTheirLineHeight) {
    for (const int cell : {12, 14, 20}) {
        EXPECT_LE(QFontMetrics(CellHeightFont(QStringLiteral("Arial"), cell)).height(), cell) << cell;
        // The largest such font: one pixel more would pass the height.
        QFont larger = CellHeightFont(QStringLiteral("Arial"), cell);
        larger.setPixelSize(larger.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(larger).height(), cell) << cell;
    }
    FreePanelFonts();
    for (const uint8_t charset : {uint8_t{1}, uint8_t{134}}) {
        UiCharset = charset;
        CreatePanelFonts();
        const int cell = charset == 134 ? 12 : 14;
        const TPanelFonts& fonts = PanelFonts();
        for (const QFont* font : {&fonts.Scale, &fonts.Label, &fonts.ReadoutPlain})
            EXPECT_LE(QFontMetrics(*font).height(), cell);
        EXPECT_LE(QFontMetrics(fonts.Caption).height(), 14);
        EXPECT_LE(QFontMetrics(fonts.Vertical).height(), 12);
        FreePanelFonts();
    }
    UiCharset = 1;
}

// Wide labels (a range of tens of thousands, three decimals) in an area whose lowest level line carries
// a label: nothing of them may fall into the plot or below the area.
TEST(PanelTextFit, LevelLabelsStayInTheirStrip) {
    qortest::resetPanelModel();
    qortest::addTestCurve(1, qortest::numberCurve({0, 1}).ranged(99999, -99999));
    AreaYScaleModes[1] = 1;
    ShowYCoordinate = 1;
    YScaleWidth = 60;
    AreaSettings[1].GridHidden = 1;
    constexpr int kLeft = 16;
    constexpr int kHeight = 210;  // 21 level lines: the last one, at the bottom, is labelled
    constexpr int kPlotWidth = 200;
    ASSERT_FALSE(LevelLabels(1, kLeft, kHeight).empty());

    QImage picture(kLeft + YScaleWidth + kPlotWidth, kHeight + 13, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter dc(&picture);
        DrawCurveLevelLabels(1, dc, kLeft, kHeight, kPlotWidth);
    }
    int written = 0;
    int lowest = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) == qRgb(255, 255, 255)) continue;
            ++written;
            lowest = std::max(lowest, y);
            EXPECT_LT(x, kLeft + YScaleWidth) << "label pixel in the plot at " << x << "," << y;
            EXPECT_LT(y, kHeight) << "label pixel in the time strip at " << x << "," << y;
            if (x >= kLeft + YScaleWidth || y >= kHeight) return;  // one report is enough
        }
    EXPECT_GT(written, 0);
    EXPECT_GT(lowest, kHeight - 14) << "the lowest label is written, just above the strip";
    FreePanelFonts();
}

TEST(PanelStrips, FramedBarsKeepToTheirColumns) {
    qortest::resetPanelModel();
    qortest::addTestCurve(1, qortest::numberCurve({0, 1}).coloured(0x0000FF));
    qortest::bufferOf(1, 1).LineWidth = 8;  // a wide curve pen must not widen the frame
    BarGraphOn = 1;
    YScaleWidth = 60;
    constexpr int kLeft = 16, kHeight = 100, kPlotWidth = 50, kTop = 10;
    const int x0 = kLeft + YScaleWidth + kPlotWidth + 1;
    for (const int style : {2, 4}) {
        SCOPED_TRACE(style);
        BarGraphStyle = static_cast<int16_t>(style);
        QImage picture(x0 + 20, kHeight + 13, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter dc(&picture);
            DrawCurveBar(50, 1, kHeight, kPlotWidth, kLeft, dc, kTop, 1);
        }
        for (int y = 0; y < picture.height(); ++y) {
            EXPECT_EQ(picture.pixel(x0 - 1, y), qRgb(255, 255, 255)) << "left of the bar, row " << y;
            EXPECT_EQ(picture.pixel(x0 + 5, y), qRgb(255, 255, 255)) << "the gap to the next bar, row " << y;
        }
        // The frame: its top row across the column, its sides down to the bottom margin.
        for (int x = x0; x < x0 + 5; ++x) EXPECT_EQ(picture.pixel(x, kTop - 1), qRgb(255, 0, 0)) << x;
        EXPECT_EQ(picture.pixel(x0, kHeight - kTop), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(x0 + 4, kHeight - kTop), qRgb(255, 0, 0));
        EXPECT_EQ(picture.pixel(x0 + 2, kTop + 2), SchemeBackgroundColor(ColorScheme).rgb()) << "inside";
    }
    BarGraphOn = 0;
}

// A curve without samples has no last value: no bar, whatever y its slot was drawn at before.
TEST(PanelStrips, ACurveWithoutSamplesHasNoBar) {
    qortest::resetPanelModel();
    qortest::addTestCurve(1, qortest::numberCurve({}).coloured(0x0000FF));
    BarGraphOn = 1;
    BarGraphStyle = 3;
    YScaleWidth = 60;
    QImage picture(160, 113, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter dc(&picture);
        DrawCurveBar(50, 1, 100, 50, 16, dc, 10, 1);
    }
    QImage white(picture.size(), QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(picture, white);
    BarGraphOn = 0;
}

}  // namespace
}  // namespace qor
