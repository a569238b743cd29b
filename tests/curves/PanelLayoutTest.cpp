/*
 * Checks how the layout turns the global area settings and a frame size into pixel positions. The
 * layout tests fill areas with small curves, set heights, columns or view flags, call LayoutAreas
 * and compare the globals it leaves, such as AreaTops, PlotWidth and PanelHeight. Settings must be
 * in place before that call, which also writes some of them back, such as a corrected height or
 * column. The grid row test at the end reads the curve slots without any layout.
 */
#include "curves/PanelLayout.h"

#include <gtest/gtest.h>

#include "PanelTestModel.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::textCurve;

class PanelLayoutTest : public ::testing::Test {
protected:
    // The model lives in globals that outlast a test, so each test has to start from a reset.
    void SetUp() override { qortest::resetPanelModel(); }

    // n areas with one number curve each (curve number 1).
    void fillAreas(int n) {
        // Curves are added, not replaced: a second call without a reset puts another curve into
        // the same areas.
        for (int area = 1; area <= n; ++area) addTestCurve(area, numberCurve({0, 1}));
    }
    // The flag matters as much as the height: an area without it gets its height from the layout,
    // which overwrites the one set here.
    void fixHeight(int area, int height) {
        AreaSettings[area].AreaHeight = static_cast<int16_t>(height);
        AreaSettings[area].FixedHeight = 1;
    }
};

TEST_F(PanelLayoutTest, AllFixedHeightsMakeTheirSumPlusStripsAndBorder) {
    fillAreas(3);
    fixHeight(1, 100);
    fixHeight(2, 150);
    fixHeight(3, 80);
    LayoutAreas({1000, 2000, 2000});
    EXPECT_EQ(PanelHeight, 100 + 150 + 80 + 13 * 3 + 2 * FrameBorder);
    EXPECT_EQ(AreaSettings[2].AreaHeight, 150);
    EXPECT_EQ(PanelWidth, 1000);  // fits: no scroll bar
    EXPECT_EQ(AreaTops[1], FrameBorder);
    EXPECT_EQ(AreaTops[2], FrameBorder + 100 + 13);
    // A bottom leaves out the area's own 13 pixel strip, so only the two strips above area 3
    // count: 1 + 330 + 26 = 357.
    EXPECT_EQ(AreaBottoms[3], FrameBorder + 100 + 150 + 80 + 2 * 13);

    // The areas need 330 + 39 + 2 = 371 pixels.
    LayoutAreas({1000, 300, 300});  // taller than the frame: room for the scroll bar
    EXPECT_EQ(PanelWidth, 1000 - VScrollBarWidth);
}

TEST_F(PanelLayoutTest, FlexibleAreasShareTheFrameButGetAtLeastSixtyPixels) {
    fillAreas(2);
    fixHeight(1, 200);
    LayoutAreas({800, 600, 600});
    // (600 - 2 - 200 - 13) div 1 - 13
    EXPECT_EQ(AreaSettings[2].AreaHeight, 600 - 2 - 200 - 13 - 13);
    EXPECT_EQ(PanelHeight, 600);
    EXPECT_EQ(PanelWidth, 800);

    // Area 1 is still fixed at 200 and both areas hold a curve, so the second half needs a new
    // model.
    qortest::resetPanelModel();
    fillAreas(20);
    LayoutAreas({800, 600, 600});
    // An equal share would be 598 div 20 - 13 = 16 pixels, so the minimum wins and the panel grows
    // to 1462, taller than the frame.
    for (int area = 1; area <= 20; ++area) EXPECT_EQ(AreaSettings[area].AreaHeight, kMinAreaHeight) << area;
    EXPECT_EQ(PanelHeight, 20 * (60 + 13) + 2 * FrameBorder);
    EXPECT_EQ(PanelWidth, 800 - VScrollBarWidth);
}

// Signals dropped on an empty panel must land on it: it fills the frame's client height.
TEST_F(PanelLayoutTest, EmptyPanelFillsTheFrame) {
    // The last two numbers differ on purpose: the empty panel takes the third, 590, while a panel
    // with an area takes the second, 600.
    LayoutAreas({800, 600, 590});
    EXPECT_EQ(PanelHeight, 590);
    EXPECT_EQ(PanelWidth, 800);
    fillAreas(1);
    LayoutAreas({800, 600, 590});
    EXPECT_EQ(PanelHeight, 600);
}

TEST_F(PanelLayoutTest, AreaBelowMinimumHeightIsRaisedAndLosesItsFixedFlag) {
    fillAreas(2);
    fixHeight(1, 30);
    fixHeight(2, 100);
    LayoutAreas({800, 2000, 2000});
    EXPECT_EQ(AreaSettings[1].FixedHeight, 0);
    // Having lost its flag, area 1 may be given a share of the frame, so only the lower limit is
    // checked.
    EXPECT_GE(AreaSettings[1].AreaHeight, kMinAreaHeight);
    EXPECT_EQ(AreaSettings[2].AreaHeight, 100);
}

TEST_F(PanelLayoutTest, ValueScaleWidthFollowsTheCurveNumbers) {
    struct Case {
        std::vector<int> curveNumbers;
        bool showY;
        int width;
    };
    const Case cases[] = {
        {{1}, true, 60},          {{1, 1, 1}, true, 60},  // one curve number, three curves
        {{1, 2, 3}, true, 66},                            // three scales of 22
        {{1, 2, 3, 4}, true, 88}, {{1}, false, 0},       {{1, 2, 3}, false, 0},
    };
    for (const Case& c : cases) {
        // Without this reset the curves of the earlier cases would stay in area 1 and add their
        // numbers to the scale.
        qortest::resetPanelModel();
        for (int number : c.curveNumbers) addTestCurve(1, numberCurve({0, 1}).numbered(number));
        ShowYCoordinate = c.showY ? 1 : 0;
        LayoutAreas({1000, 500, 500});
        EXPECT_EQ(YScaleWidth, c.width) << c.curveNumbers.size() << " curves, Y " << c.showY;
        EXPECT_EQ(PlotWidth, PanelDrawWidth - LeftStripWidth - YScaleWidth);
    }
}

TEST_F(PanelLayoutTest, PlotWidthNeverDropsBelowTwoAndStaysInsideTheAreaPicture) {
    fillAreas(1);
    // Borders, left strip and value scale take 2 + 16 + 60 = 78 pixels, so 78 and 79 leave 0 and 1
    // for the plot, just under the limit of 2.
    for (int width : {0, 10, 70, 78, 79}) {
        LayoutAreas({width, 400, 400});
        EXPECT_GE(PlotWidth, 2) << width;
        EXPECT_EQ(AreaColumnWidth, LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth) << width;
    }
    ColumnCount = 4;
    AreaSettings[1].AreaColumn = 1;
    LayoutAreas({30, 400, 400});
    EXPECT_GE(PlotWidth, 2);
}

TEST_F(PanelLayoutTest, BarGraphStripIsSixPixelsPerCurveOfTheFullestArea) {
    addTestCurve(1, numberCurve({0}));
    addTestCurve(1, numberCurve({0}));
    addTestCurve(2, numberCurve({0}));
    // All three curves have number 1, so the scale stays at 60. Area 1 is the fullest with two
    // curves, which makes the strip 2 x 6 = 12 and the plot 910 wide.
    BarGraphOn = -1;
    LayoutAreas({1000, 500, 500});
    EXPECT_EQ(RightStripWidth, 12);
    EXPECT_EQ(PlotWidth, 1000 - 2 - 16 - 60 - 12);
}

TEST_F(PanelLayoutTest, SeveralColumnsPlaceAreasSideBySide) {
    fillAreas(3);
    ColumnCount = 2;
    AreaSettings[1].AreaColumn = 1;
    AreaSettings[2].AreaColumn = 2;
    AreaSettings[3].AreaColumn = 9;  // beyond the last column: clamped to 4, counted nowhere
    LayoutAreas({1002, 502, 502});
    // Each column loses 16 + 60 = 76 pixels to strip and scale, which leaves (1000 - 152) / 2 =
    // 424 for a plot. A column is then 500 wide, and the second one starts at 501.
    EXPECT_EQ(PlotWidth, (1000 - 76 * 2) / 2);
    EXPECT_EQ(AreaColumnLefts[1], FrameBorder);
    EXPECT_EQ(AreaColumnLefts[2], FrameBorder + AreaColumnWidth);
    EXPECT_EQ(AreaPlotLefts[2], 2 * 76 + FrameBorder + PlotWidth);
    EXPECT_EQ(AreaSettings[3].AreaColumn, 4);
    EXPECT_EQ(AreaTops[1], FrameBorder);
    EXPECT_EQ(AreaTops[2], FrameBorder);  // first of its column
    EXPECT_EQ(AreaSettings[1].AreaHeight, 502 - 2 - 13);

    EXPECT_EQ(ColumnAtX(AreaPlotLefts[2] + 5), 2);
    EXPECT_EQ(ColumnAtX(AreaPlotLefts[1] + 5), 1);
    // Zero means that the point lies in no column; here it falls on the border.
    EXPECT_EQ(ColumnAtX(0), 0);
}

TEST_F(PanelLayoutTest, ColumnsFallBackToOneWhenAreaOneWasNeverPlaced) {
    fillAreas(2);
    ColumnCount = 3;
    // No area was given a column, so the three columns asked for are dropped and the areas stand
    // below each other. ColumnAtX then answers 0 even in the middle of the panel.
    LayoutAreas({1000, 500, 500});
    EXPECT_EQ(ColumnCount, 1);
    EXPECT_EQ(AreaColumnLefts[2], FrameBorder);
    EXPECT_EQ(ColumnAtX(500), 0);
}

TEST_F(PanelLayoutTest, OnlyTheLowestTimeAreaOfAColumnShowsItsStrip) {
    fillAreas(3);
    for (int area = 1; area <= 3; ++area) AreaSettings[area].StandardTimeView = 1;
    AreaSettings[2].StandardTimeView = 0;
    AreaSettings[2].XYView = 1;
    LayoutAreas({1000, 600, 600});
    // Area 3 is the lowest area with a time axis and shows the strip for area 1 too. Area 2
    // between them has another axis and does not take part.
    EXPECT_FALSE(AreaShowsOwnTimeStrip(1));
    EXPECT_FALSE(AreaStripIsComposed(1));
    EXPECT_TRUE(AreaStripIsComposed(2));  // a non-time X axis always shows its own labels
    EXPECT_TRUE(AreaShowsOwnTimeStrip(3));
}

TEST_F(PanelLayoutTest, ControlsOfAnAreaSitInItsLeftStrip) {
    fillAreas(2);
    LayoutAreas({1000, 600, 600});
    const TAreaControlPlacement placement = AreaControlPlacement(2);
    EXPECT_EQ(placement.CloseButton.Left, AreaColumnLefts[2] + 4);
    EXPECT_EQ(placement.CloseButton.Top, AreaTops[2] + 2);
    EXPECT_EQ(placement.MoveBar2.Left, AreaColumnLefts[2] + 11);
    EXPECT_EQ(placement.MoveBar1.Bottom - placement.MoveBar1.Top, AreaSettings[2].AreaHeight - 16 - 6);
}

TEST_F(PanelLayoutTest, StatGridRowOfTheSelectedArea) {
    addTestCurve(1, numberCurve({0}));
    addTestCurve(1, numberCurve({0}));
    addTestCurve(2, numberCurve({0}));
    // Rows count the curves of all areas in order: two in area 1 come first, so the only curve of
    // area 2 is the third.
    EXPECT_EQ(StatGridRowForArea(2, 10), 3);  // its last curve
    EXPECT_EQ(StatGridRowForArea(2, 3), 2);   // the grid is too short: its first
    EXPECT_EQ(StatGridRowForArea(2, 2), -1);
    EXPECT_EQ(StatGridRowForArea(0, 10), -1);
}

}  // namespace
}  // namespace qor
