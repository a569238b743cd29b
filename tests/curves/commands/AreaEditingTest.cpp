// Areas and slots of the panel: removal with the shift of the later areas, removal of curves, a new
// analysis; the arithmetic of the mouse gestures; moving curves and areas by drag.
#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "curves/commands/CurveMoves.h"
#include "curves/commands/PanelZones.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelSurfaces.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::ramp;
using qortest::rowNames;

// Areas named "a<area>c<curve>" so that their curves can be followed through the moves.
class AreaEditing : public qortest::PanelCommandTest {
protected:
    void fill(std::initializer_list<int> curvesPerArea) {
        int area = 0;
        for (int count : curvesPerArea) {
            ++area;
            for (int c = 1; c <= count; ++c)
                addTestCurve(
                    area, numberCurve(ramp(10)).named("a" + std::to_string(area) + "c" + std::to_string(c)));
        }
        layout();
    }
    QPoint plotPoint(int area) const {
        return {(AreaPlotRects[area].Left + AreaPlotRects[area].Right) / 2, AreaPlotRects[area].Bottom - 5};
    }
    QPoint stripPoint(int area) const { return {plotPoint(area).x(), AreaPlotRects[area].Bottom + 9}; }
    QPoint legendPoint(int area, int row, bool upper) const {
        const TLegendRowRect& r = LegendRowRects[area][row];
        return upper ? QPoint(r[0] + 5, r[1] + 1) : QPoint(r[4] + 5, r[5] + 2);
    }
};

TEST_F(AreaEditing, CurveColoursRepeatEvery32) {
    EXPECT_EQ(CurveColors[116], CurveColors[20]);
    EXPECT_EQ(CurveColors[33], CurveColors[1]);
    EXPECT_EQ(CurveColors[1], 0xFF0000);  // (0,0,255) as 0x00BBGGRR
}

TEST_F(AreaEditing, RemovingAnAreaShiftsTheLaterOnesWithTheirSettings) {
    fill({1, 1, 1, 1, 1});
    AreaSettings[4].FftAmplitude = 1;
    AreaSettings[4].FixedHeight = 1;
    AreaSettings[4].AreaHeight = 123;
    AreaYFactors[5] = 0.5f;
    AreaSettings[5].EnergyChart = 1;
    const QImage picture4 = AreaImages[4] = QImage(10, 10, QImage::Format_RGB32);
    const int buffer3 = CurveSlots[3][1].BufferIndex;
    RemoveArea(3);
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a4c1"});
    EXPECT_EQ(rowNames(4), std::vector<std::string>{"a5c1"});
    EXPECT_TRUE(rowNames(5).empty());
    EXPECT_EQ(AreaSettings[3].FftAmplitude, 1);
    EXPECT_EQ(AreaSettings[3].AreaHeight, 123);
    EXPECT_EQ(AreaYFactors[4], 0.5f);
    EXPECT_EQ(AreaImages[3].cacheKey(), picture4.cacheKey());
    EXPECT_EQ(AreaSettings[5].TimeView, 1);     // the freed area is reset
    EXPECT_EQ(AreaSettings[5].EnergyChart, 1);  // which keeps the energy chart
    EXPECT_EQ(AreaYFactors[5], 0.96f);
    EXPECT_EQ(CurveBufferInfos[buffer3].SampleCount, 0);  // recorded samples of the removed curve dropped
    EXPECT_EQ(AreaCount, 4);
    EXPECT_EQ(StatGridDirty, 1);

    RealtimeDataMode = true;  // time-stamped buffers keep their samples
    const int buffer1 = CurveSlots[1][1].BufferIndex;
    RemoveArea(1);
    EXPECT_EQ(CurveBufferInfos[buffer1].SampleCount, 10);
    RealtimeDataMode = false;
}

TEST_F(AreaEditing, RemovingAnAreaThatHoldsNothingLeavesTheOthersAlone) {
    fill({1, 2});
    RemoveArea(5);  // beyond the areas in use: no area is emptied in its place
    EXPECT_EQ(rowNames(2), (std::vector<std::string>{"a2c1", "a2c2"}));
    RemoveArea(0);
    RemoveArea(33);
    EXPECT_EQ(AreaCount, 2);
    RemoveArea(2);
    RemoveArea(1);
    EXPECT_EQ(AreaCount, 0);
}

TEST_F(AreaEditing, RemovingTheLastCurveClosesItsArea) {
    fill({2, 1, 1});
    AreaSettings[3].XYView = 1;
    RemoveCurveSlot(1, 1, 1);
    EXPECT_EQ(rowNames(1), std::vector<std::string>{"a1c2"});
    EXPECT_EQ(AreaCacheInvalid[1], 1);
    RemoveCurveSlot(2, 2, 1);
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"a3c1"});
    EXPECT_EQ(AreaSettings[2].XYView, 1);
    EXPECT_TRUE(rowNames(3).empty());
    EXPECT_EQ(AreaSettings[3].XYView, 1);  // the freed area keeps its settings until something resets them
    RemoveCurveSlot(0, 1, 1);
    EXPECT_EQ(rowNames(1).size(), 1u);

    PopupCurveArea = PopupArea = 1;
    PopupCurveSlot = 1;
    RemoveSelectedCurve();
    EXPECT_EQ(rowNames(1), std::vector<std::string>{"a3c1"});
    EXPECT_EQ(PopupCurveArea, 0);
    RemoveSelectedCurve();  // nothing picked: nothing removed
    EXPECT_EQ(rowNames(1).size(), 1u);
}

TEST_F(AreaEditing, ColourOfThePickedCurveAndNewAnalysis) {
    fill({2});
    SetCurveColor(0x123456);  // no curve picked
    EXPECT_NE(qortest::bufferOf(1, 2).Color, 0x123456);
    PopupCurveArea = PopupArea = 1;
    PopupCurveSlot = 2;
    SetCurveColor(0x123456);
    EXPECT_EQ(qortest::bufferOf(1, 2).Color, 0x123456);
    EXPECT_EQ(SelectedArea, 1);

    std::string prefix;
    bool closed = false;
    PanelCommands.SetAnalysisCaptionPrefix = [&](const std::string& p) { prefix = p; };
    PanelCommands.CloseAnalysisFile = [&] { closed = true; };
    const int buffer = CurveSlots[1][1].BufferIndex;
    AreaSettings[1].FftPhase = 1;
    NewAnalysis();
    EXPECT_EQ(prefix, "Untitled.qor - ");
    EXPECT_TRUE(closed);
    EXPECT_TRUE(rowNames(1).empty());
    EXPECT_EQ(AreaSettings[1].FftPhase, 0);
    EXPECT_EQ(CurveBufferInfos[buffer].SampleCount, 10);  // the samples stay
}

TEST_F(AreaEditing, GestureArithmetic) {
    EXPECT_EQ(ResizedAreaHeight(80, 350, 250), 180);
    EXPECT_EQ(ResizedAreaHeight(80, 150, 250), 60);
    EXPECT_EQ(YScaleOffsetStep(110, 100, 200), 500);  // 10 px up in 200 px
    EXPECT_EQ(YScaleOffsetStep(100, 103, 200), -150);
    EXPECT_EQ(YScaleOffsetStep(100, 103, 0), 0);

    const double ms = 1 / kMsPerDay;
    // Pan by 100 of 600 pixels of a 12 s window: 2 s; beyond the end it stops with the width kept.
    TViewWindow w =
        PannedWindow({DataBeginTime + 10000 * ms, DataBeginTime + 22000 * ms}, 12000 * ms, 300, 200, 600);
    EXPECT_NEAR((w.Begin - DataBeginTime) / ms, 12000, 1e-3);
    w = PannedWindow({DataEndTime - 1000 * ms - 12000 * ms, DataEndTime - 1000 * ms}, 12000 * ms, 300, 100,
                     600);
    EXPECT_DOUBLE_EQ(w.End, DataEndTime);
    EXPECT_NEAR((w.End - w.Begin) / ms, 12000, 1e-3);
    w = PannedWindow({DataBeginTime + 1000 * ms, DataBeginTime + 13000 * ms}, 12000 * ms, 100, 300, 600);
    EXPECT_DOUBLE_EQ(w.Begin, DataBeginTime);

    PlotWidth = 600;  // all data: 100 ms per pixel
    struct Case {
        double before;
        int delta;
        double after;
    };
    const Case cases[] = {{20, 120, 18},     {20, -120, 22},  {95, -120, 95},
                          {0.033, 120, 0.1}, {200, 120, 100}, {20, 0, 20}};
    for (const Case& c : cases) EXPECT_NEAR(WheelTimeBase(c.before, c.delta), c.after, 1e-5) << c.before;

    EXPECT_NEAR(WheelYFactor(1, 120), 1.05f, 1e-6);
    EXPECT_NEAR(WheelYFactor(1, -120), 0.95f, 1e-6);
    EXPECT_EQ(WheelYFactor(99.9f, 120), 100.0f);
    EXPECT_EQ(WheelYFactor(0.0101f, -120), 0.01f);
    EXPECT_EQ(WheelYFactor(2, 0), 2.0f);
}

TEST_F(AreaEditing, WheelZoomKeepsTheTimeUnderTheMouse) {
    PlotWidth = 600;
    TimeBase = 20;
    const double ms = 1 / kMsPerDay;
    ViewBeginTime = DataBeginTime + 20000 * ms;
    ViewEndTime = ViewBeginTime + 12000 * ms;
    TimeBase = 10;
    const TViewWindow w = WheelZoomWindow(300);  // the middle stays at 26 s
    EXPECT_NEAR((w.Begin - DataBeginTime) / ms, 23000, 1e-3);
    EXPECT_NEAR((w.End - DataBeginTime) / ms, 29000, 1e-3);
    TimeBase = 100;  // 60 s around 26 s: the begin stops at the data begin, the end stays
    const TViewWindow clipped = WheelZoomWindow(300);
    EXPECT_DOUBLE_EQ(clipped.Begin, DataBeginTime);
    EXPECT_NEAR((clipped.End - DataBeginTime) / ms, 56000, 1e-3);
}

TEST_F(AreaEditing, VerticalZoomOfARubberBand) {
    fill({1});
    const int h = AreaSettings[1].AreaHeight;
    AreaYFactors[1] = 1;
    double max = 10, min = 0;
    // From the bottom to the middle of the area: the lower half of the range.
    VerticalZoomRange(1, AreaBottoms[1], AreaBottoms[1] - h / 2, max, min, 0);
    EXPECT_NEAR(min, 0, 1e-9);
    EXPECT_NEAR(max, 10.0 * (h / 2) / h, 1e-9);
}

TEST_F(AreaEditing, ZonesOfTheLayout) {
    fill({1, 1});
    const TPixelRect& r = AreaPlotRects[1];
    EXPECT_EQ(AreaWithPlotAt(r.Left + 1, r.Top + 1), 1);
    EXPECT_EQ(AreaWithPlotAt(r.Left, r.Top + 1), 0);  // strict bounds
    EXPECT_EQ(AreaWithTimeStripAt(r.Left + 1, r.Bottom + 1), 1);
    EXPECT_EQ(AreaWithResizeBandAt(AreaColumnLefts[1] + 1, r.Bottom + 5), 1);
    EXPECT_EQ(AreaWithResizeBandAt(AreaColumnLefts[1] + 1, r.Bottom + 6), 0);
    EXPECT_EQ(AreaWithMoveBandAt(r.Left + 1, r.Bottom + 7), 1);
    EXPECT_EQ(HoverCursorAt(r.Left + 1, r.Bottom + 3), kCursorHeight);
    EXPECT_EQ(HoverCursorAt(r.Left + 1, r.Bottom + 8), kCursorMove);
    EXPECT_EQ(HoverCursorAt(r.Left + 100, r.Bottom - 5), kCursorDefault);

    // Y scale columns pick the curve numbers in slot order.
    addTestCurve(1, numberCurve(ramp(10)).numbered(4));
    addTestCurve(1, bitCurve({0, 1}));
    addTestCurve(1, numberCurve(ramp(10)).numbered(2));
    EXPECT_EQ(NthCurveNumber(1, 1), 1);
    EXPECT_EQ(NthCurveNumber(1, 2), 4);
    EXPECT_EQ(NthCurveNumber(1, 3), 2);
    EXPECT_EQ(NthCurveNumber(1, 4), 0);
    layout();
    ASSERT_NE(AreaYScaleModes[1], 1);
    const TYScaleHit hit = YScaleAt(AreaPlotRects[1].Left - 22 - 10, AreaPlotRects[1].Top + 10);
    EXPECT_EQ(hit.Area, 1);
    EXPECT_EQ(hit.CurveNumber, 4);
}

TEST_F(AreaEditing, DoubleClickResetsOffsetsAndFactors) {
    fill({2, 1});
    CurveSlots[1][2].VerticalOffset = 700;
    AreaYFactors[2] = 3;
    PanelDblClick();
    EXPECT_EQ(CurveSlots[1][2].VerticalOffset, 0);
    EXPECT_EQ(AreaYFactors[2], 0.96f);
    EXPECT_EQ(AreaRescaleRequests[1], 1);
    EXPECT_EQ(AreaDirty[2], 1);
}

TEST_F(AreaEditing, RowsMoveWithinTheirArea) {
    fill({4});
    CurveSlots[1][2].CurveNumber = 2;
    CurveSlots[1][3].ValueKind = kValueKindBit;
    CurveSlots[1][3].CurveNumber = 0;
    // Before the first row: the second curve becomes row 1 and joins the former row 1's scale.
    const QPoint before1 = legendPoint(1, 1, true);
    MoveCurveByDrag(1, 2, 1, before1.x(), before1.y());
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"a1c2", "a1c1", "a1c3", "a1c4"}));
    EXPECT_EQ(CurveSlots[1][1].CurveNumber, 1);

    layout();
    const QPoint after3 = legendPoint(1, 3, false);  // after the bit curve: a scale of its own
    MoveCurveByDrag(1, 1, 1, after3.x(), after3.y());
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"a1c1", "a1c3", "a1c2", "a1c4"}));
    EXPECT_EQ(CurveSlots[1][3].CurveNumber, 2);

    layout();
    const QPoint empty = plotPoint(1);  // the empty part of its own plot: the last row, a scale of its own
    MoveCurveByDrag(1, 1, 1, empty.x(), empty.y());
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"a1c3", "a1c2", "a1c4", "a1c1"}));
    EXPECT_EQ(CurveSlots[1][4].CurveNumber, 3);  // 1 and 2 are taken

    layout();
    const QPoint own = legendPoint(1, 2, true);  // its own row: nothing moves
    MoveCurveByDrag(1, 2, 1, own.x(), own.y());
    EXPECT_EQ(rowNames(1), (std::vector<std::string>{"a1c3", "a1c2", "a1c4", "a1c1"}));
}

TEST_F(AreaEditing, TheOnlyCurveOfAnAreaJoinsAnother) {
    fill({1, 1, 2, 1});
    AreaSettings[3].FftDb = 1;
    const QPoint target = plotPoint(3);
    MoveCurveByDrag(2, 1, 2, target.x(), target.y());
    EXPECT_EQ(AreaCount, 3);
    EXPECT_EQ(rowNames(2), (std::vector<std::string>{"a3c1", "a3c2", "a2c1"}));
    EXPECT_EQ(SelectedArea, 2);
    EXPECT_EQ(AreaSettings[2].FftDb, 0);  // graph modes reset
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a4c1"});
}

TEST_F(AreaEditing, ACurveBecomesANewAreaBelowAnother) {
    fill({1, 1, 3});
    const QPoint strip = stripPoint(1);
    MoveCurveByDrag(3, 2, 3, strip.x(), strip.y());
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"a3c2"});
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a2c1"});
    EXPECT_EQ(rowNames(4), (std::vector<std::string>{"a3c1", "a3c3"}));

    // With 32 areas in use a curve of a crowded area gets the limit message and nothing moves.
    ResetCurveModel();
    for (int area = 1; area <= 32; ++area)
        addTestCurve(area, numberCurve(ramp(10)).named("x" + std::to_string(area)));
    addTestCurve(3, numberCurve(ramp(10)).named("extra"));
    layout();
    const QPoint crowded = stripPoint(1);
    MoveCurveByDrag(3, 2, 3, crowded.x(), crowded.y());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The max of area is 32 !");
    EXPECT_EQ(rowNames(3).size(), 2u);
    // A curve alone in its area can still move that way.
    MoveCurveByDrag(5, 1, 5, crowded.x(), crowded.y());
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"x5"});
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"x2"});
}

TEST_F(AreaEditing, ACurveDroppedBelowTheLastAreaBecomesTheLastArea) {
    fill({2, 1});
    AreaSettings[1].FftPhase = 1;
    const int x = plotPoint(2).x();
    MoveCurveByDrag(1, 2, 1, x, PanelDrawHeight + 20);
    EXPECT_EQ(rowNames(1), std::vector<std::string>{"a1c1"});
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a1c2"});
    EXPECT_EQ(AreaSettings[3].FftPhase, 1);  // a copy of its former area's settings
    EXPECT_EQ(SelectedArea, 1);

    layout();  // the only curve of its area: the area itself goes to the end
    MoveCurveByDrag(2, 1, 2, x, PanelDrawHeight + 20);
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"a1c2"});
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a2c1"});
}

TEST_F(AreaEditing, MergingAreasRespectsTheCurveLimit) {
    fill({2, 1, 1});
    for (int c = 3; c <= 115; ++c) addTestCurve(1, numberCurve(ramp(2)));
    addTestCurve(2, numberCurve(ramp(2)));  // 115 + 2 = 117
    layout();
    QPoint target = plotPoint(1);
    MoveAreaByDrag(2, target.x(), target.y());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "The combined curves will be too much,the number is larger than 116 !");
    EXPECT_EQ(rowNames(1).size(), 115u);
    EXPECT_EQ(AreaMovePending, 0);

    RemoveCurveSlot(2, 2, 2);  // 115 + 1 = 116 fits
    AreaSettings[3].FftPhase = 1;
    CurveSlots[2][1].VerticalOffset = 300;
    layout();
    target = plotPoint(1);
    MoveAreaByDrag(2, target.x(), target.y());
    EXPECT_EQ(rowNames(1).size(), 116u);
    EXPECT_EQ(rowNames(1).back(), "a2c1");
    EXPECT_EQ(CurveSlots[1][116].VerticalOffset, 0);
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"a3c1"});
    EXPECT_EQ(AreaSettings[2].FftPhase, 1);  // the settings travel with their curves
    EXPECT_EQ(SelectedArea, 1);
}

TEST_F(AreaEditing, AreasMoveBelowAnother) {
    fill({1, 1, 1, 1});
    AreaSettings[1].FftDb = 1;
    QPoint strip = stripPoint(3);
    MoveAreaByDrag(1, strip.x(), strip.y());
    EXPECT_EQ(rowNames(3), std::vector<std::string>{"a1c1"});
    EXPECT_EQ(AreaSettings[3].FftDb, 1);
    EXPECT_EQ(rowNames(1), std::vector<std::string>{"a2c1"});
    layout();
    strip = stripPoint(1);
    MoveAreaByDrag(4, strip.x(), strip.y());
    EXPECT_EQ(rowNames(2), std::vector<std::string>{"a4c1"});
    EXPECT_EQ(rowNames(4), std::vector<std::string>{"a1c1"});
    // Over its own area, or over nothing: nothing changes.
    layout();
    const auto before = rowNames(2);
    strip = stripPoint(2);
    MoveAreaByDrag(2, strip.x(), strip.y());
    MoveAreaByDrag(2, 0, 0);
    EXPECT_EQ(rowNames(2), before);
}

}  // namespace
}  // namespace qor
