// The value display box and the height readout over one area: where the box goes, how many rows it
// shows, and the value read at a height.
#include <QPainter>

#include <gtest/gtest.h>

#include "curves/PanelTestModel.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/statistics/ValueReadouts.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

class ValueReadoutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        ResetReadoutState();
        InitPanelDrawing();
        PanelBackBuffer = QImage(900, 500, QImage::Format_RGB32);
        PanelDrawHeight = 498;
        PlotWidth = 600;
        YScaleWidth = 60;
        LeftStripWidth = 16;
        AreaColumnWidth = 16 + 60 + 600;
    }
    void TearDown() override {
        FreePanelDrawing();
        PanelBackBuffer = QImage();
    }

    // One area from y 20 to 400 with `curves` flat curves.
    void oneArea(int curves) {
        for (int i = 0; i < curves; ++i)
            addTestCurve(1, numberCurve(std::vector<float>(10, 1.0f)).ranged(100, 0));
        AreaPlotLefts[1] = 1 + 16 + 60;
        AreaBottoms[1] = 400;
        AreaSettings[1].AreaHeight = 380;
        AreaYFactors[1] = 1.0f;
    }
};

TEST_F(ValueReadoutsTest, ValueDisplayBoxFollowsTheMouseAndShowsAtMost32Rows) {
    oneArea(40);
    ASSERT_TRUE(DrawValueDisplay(QPoint(500, 100)));
    EXPECT_EQ(ValueDisplayArea, 1);
    EXPECT_EQ(ValueDisplayBox.X, 7);  // 500 - 493
    EXPECT_EQ(ValueDisplayBox.Height, 13 * 32 + 30);
    EXPECT_EQ(ValueDisplayBox.Y, 100 - ValueDisplayBox.Height);  // it would pass the bottom below the mouse
    EXPECT_FALSE(DrawValueDisplay(QPoint(10, 100)));             // left of every plot
    EXPECT_EQ(ValueDisplayArea, 0);
}

TEST_F(ValueReadoutsTest, BoxBelowTheMouseWhenItFits) {
    oneArea(2);
    ASSERT_TRUE(DrawValueDisplay(QPoint(300, 50)));
    EXPECT_EQ(ValueDisplayBox.X, 300);
    EXPECT_EQ(ValueDisplayBox.Y, 50);
    EXPECT_EQ(ValueDisplayBox.Height, 13 * 2 + 30);
}

TEST_F(ValueReadoutsTest, HeightReadoutShowsOneLinePerScale) {
    oneArea(3);
    CurveSlots[1][2].CurveNumber = 1;  // shares the first curve's scale
    CurveSlots[1][3].CurveNumber = 2;
    TReadoutBox box;
    int16_t area = 0;
    // 95 pixels above the bottom of a 380-pixel area over 0..100: a quarter of the range.
    ASSERT_TRUE(DrawHeightReadout(QPoint(300, 305), box, area));
    EXPECT_EQ(area, 1);
    EXPECT_EQ(box.Height, 2 * 13);
    EXPECT_EQ(box.Y, 305 - 26);
    EXPECT_EQ(ReadoutTextWidth, 6 * 2);  // "25"
}

TEST_F(ValueReadoutsTest, MapReadoutFindsTheMapRowAtTheMouseHeight) {
    // Three map rows, then the row origin 0 and the row step 10: row k covers the coordinates up to 10 k.
    for (float v : {1.0f, 2.0f, 3.0f, 0.0f, 10.0f}) {
        const int slot = addTestCurve(1, numberCurve(std::vector<float>(10, v)).ranged(30, 0));
        TCurveBufferInfo& b = qortest::bufferOf(1, slot);
        b.FirstDrawnIndex = 0;
        b.LastDrawnIndex = 9;
        b.DrawnMsPerPixel = 1;
    }
    AreaPlotLefts[1] = 1 + 16 + 60;
    AreaBottoms[1] = 400;
    AreaSettings[1].AreaHeight = 380;
    AreaYFactors[1] = 1.0f;
    AreaSettings[1].MapView = 1;
    const struct {
        double Y;
        int Row;
    } cases[] = {{5, 1}, {10, 1}, {15, 2}, {25, 3}, {35, 0}};
    for (const auto& c : cases) EXPECT_EQ(MapRowAt(1, c.Y, kAtMouse, 0, 1, 3), c.Row) << c.Y;
    ShowX1X2 = 1;
    ASSERT_TRUE(DrawValueDisplay(QPoint(300, 200)));
    // "Y=", the header, the rows at the mouse, x1 and x2, the X line and the time line.
    EXPECT_EQ(ValueDisplayBox.Height, 7 * 13);
    ShowX1X2 = 0;
}

TEST_F(ValueReadoutsTest, LegendArrowIsDrawnUntilItsCoordinatesAreCleared) {
    QImage picture(60, 60, QImage::Format_RGB32);
    auto paint = [&] {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        RedrawLegendArrow(painter);
    };
    DrawLegendArrow({10, 10, 30, 20, 10, 30, 30, 20, 50, 20, 50, 40});
    paint();
    EXPECT_EQ(picture.pixel(15, 20), qRgb(255, 0, 0));  // inside the triangle
    EXPECT_EQ(picture.pixel(50, 30), qRgb(255, 0, 0));  // on the stem
    DrawLegendArrow({});
    paint();
    EXPECT_EQ(picture.pixel(15, 20), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace qor
