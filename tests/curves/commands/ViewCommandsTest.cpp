// The main window's view commands over the panel and the curve model: stop, the Y mark / value read-out
// pair, bar graph, auto scale, area range, area heights, curve edits, found-time recentring, line widths,
// bit-curve size; and the repair of duplicate buffer indexes taken from a template.
#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "curves/commands/ViewCommands.h"
#include "curves/templates/BufferIndexRepair.h"
#include "datasources/CoordinationFlags.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;
using qortest::ramp;
using qortest::textCurve;

// Each test sets the panel's globals, calls one or more commands and then checks the same globals,
// with the refreshes counter showing whether a command redrew the panel. Because this state is
// global, a test has to set what it depends on before the call, and anything switched on for
// longer than one test has to be undone in TearDown. Curve edits also need popupOn first, since
// they take no argument and act on the curve the pop-up globals name.
class ViewCommands : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        // These follow the base SetUp, so they hold whatever values it leaves behind.
        layoutOnRefresh = false;
        PlotWidth = 400;
    }
    void TearDown() override {
        // Cleared here and not at the end of a test, because TearDown also runs after a failed
        // ASSERT has left the test body early.
        MonitoringOn = false;
        PanelCommandTest::TearDown();
    }
    // The curve pop-up opened on the curve.
    static void popupOn(int area, int slot) {
        PopupCurveArea = area;
        PopupCurveSlot = slot;
        PopupArea = area;
    }
};

TEST_F(ViewCommands, StopWhileMonitoringOnlyFlipsThePause) {
    addTestCurve(1, numberCurve(ramp(50)));
    MonitoringOn = true;
    ViewPaused = false;
    timerOn = true;
    StopPlayCommand();
    EXPECT_TRUE(ViewPaused);
    EXPECT_TRUE(timerOn);  // play code 4 would have stopped the timer
    // A second call undoes the first, so while monitoring the command is a toggle and not a
    // one-way stop.
    StopPlayCommand();
    EXPECT_FALSE(ViewPaused);

    MonitoringOn = false;
    // timerOn is still true from the monitoring part, so its change to false comes from this call
    // alone.
    StopPlayCommand();
    EXPECT_FALSE(timerOn);  // the play stop code
}

// Each toggle returns its own new state. The order is value on, mark on, value on, value off:
// switching one on clears the other, while switching one off does not bring the other back.
TEST_F(ViewCommands, YMarkAndValueReadoutAreNeverOnTogether) {
    EXPECT_TRUE(ToggleValueDisplayCommand());
    EXPECT_TRUE(ToggleYMark());
    EXPECT_EQ(ValueDisplayOn, 0);
    EXPECT_TRUE(ToggleValueDisplayCommand());
    EXPECT_EQ(YMarkOn, 0);
    EXPECT_FALSE(ToggleValueDisplayCommand());
    EXPECT_EQ(YMarkOn, 0);  // both off together
}

TEST_F(ViewCommands, SelectBarGraphSwitchesItOnAndAdvancesTheStyle) {
    BarGraphOn = 0;
    BarGraphStyle = 3;
    // Starting from off with style 3, one call both switches on and steps to 4. The second call
    // steps to 5 and stays on, so this is no on/off toggle. The on state is compared with zero
    // because the bar graph toggle stores -1 for on.
    SelectBarGraph();
    EXPECT_NE(BarGraphOn, 0);
    EXPECT_EQ(BarGraphStyle, 4);
    SelectBarGraph();
    EXPECT_NE(BarGraphOn, 0);
    EXPECT_EQ(BarGraphStyle, 5);
    // Stepping from scheme 4 would wrap to 1, so ending at 2 shows that the scheme is set
    // directly.
    ColorScheme = 4;
    SelectColorScheme2();
    EXPECT_EQ(ColorScheme, 2);
}

TEST_F(ViewCommands, AutoScaleOfOneAreaAndOffForAll) {
    addTestCurve(1, numberCurve(ramp(50)));
    addTestCurve(2, numberCurve(ramp(50)));
    // The offset and the Y factor start away from their reset values, so that the 0 and 0.96
    // expected below can only come from the command.
    CurveSlots[2][1].VerticalOffset = 500;
    AreaYFactors[2] = 0.5f;
    AutoScaleArea(2);
    EXPECT_EQ(AreaRescaleRequests[2], 1);
    EXPECT_EQ(AreaSettings[2].RescaleOnce, 1);
    EXPECT_EQ(CurveSlots[2][1].VerticalOffset, 0);
    EXPECT_FLOAT_EQ(AreaYFactors[2], 0.96f);
    EXPECT_EQ(AreaDirty[2], 1);
    EXPECT_EQ(refreshes, 1);

    AutoScaleOff();
    for (int area : {1, 2}) {
        EXPECT_EQ(AreaRescaleRequests[area], 0);
        EXPECT_EQ(AreaSettings[area].RescaleOnce, 0);
    }
}

TEST_F(ViewCommands, AreaRangeStartsFromSlotOneAndReadsTolerantly) {
    addTestCurve(1, numberCurve(ramp(50)).ranged(12.5, -3));
    addTestCurve(1, numberCurve(ramp(50)).ranged(1, 0));
    // ranged takes the maximum first. The two curves differ, so 12.5 and -3 show that slot 1
    // supplies the texts and not a range merged over the area.
    const TAreaRangeTexts texts = AreaRangeTexts(1);
    EXPECT_EQ(texts.Max, "12.500");
    EXPECT_EQ(texts.Min, "-3.000");
    // A pending rescale has to be dropped when a range is typed, as it would ask for a new scale
    // in place of the one just set.
    AreaRescaleRequests[1] = 1;
    // Text that is no number reads as 0 instead of refusing the input, so both slots end with the
    // range 0 to 100.
    ApplyAreaRange(1, "100", "no number");
    EXPECT_EQ(AreaRescaleRequests[1], 0);
    for (int slot : {1, 2}) {
        EXPECT_DOUBLE_EQ(bufferOf(1, slot).DisplayMax, 100.0);
        EXPECT_DOUBLE_EQ(bufferOf(1, slot).DisplayMin, 0.0);
    }
}

// Where the first curve is the X axis (X-Y, length-aligned, X-Y map), the range the dialog shows and sets is
// that of the curves on the Y axis: the X axis keeps the range its horizontal scale is drawn with, and an
// area holding only the X axis has no Y range to set.
TEST_F(ViewCommands, AreaRangeOfAViewWithAnXAxisIsThatOfItsYCurves) {
    uint8_t TAreaSettings::*const xViews[] = {&TAreaSettings::XYView, &TAreaSettings::LengthAlign,
                                               &TAreaSettings::XYMapView};
    for (uint8_t TAreaSettings::*const view : xViews) {
        // Emptying the model on each pass makes the added curves start at slot 1 again and drops
        // the view flag set by the previous pass.
        qortest::resetPanelModel();
        addTestCurve(1, numberCurve(ramp(50)).ranged(500, -500));  // the X axis
        addTestCurve(1, numberCurve(ramp(50)).ranged(12.5, -3));
        addTestCurve(1, numberCurve(ramp(50)).ranged(1, 0));
        addTestCurve(2, numberCurve(ramp(50)).ranged(500, -500));  // the X axis alone
        AreaSettings[1].*view = 1;
        AreaSettings[2].*view = 1;
        // The X axis is left out of the count: three curves give 2, and the area with a single
        // curve gives 0.
        EXPECT_EQ(AreaRangeCurveCount(1), 2);
        EXPECT_EQ(AreaRangeCurveCount(2), 0);
        const TAreaRangeTexts texts = AreaRangeTexts(1);
        EXPECT_EQ(texts.Max, "12.500");
        EXPECT_EQ(texts.Min, "-3.000");
        // Values of nine and ten digits must come back in full with three decimals, not in
        // exponent form or rounded.
        ApplyAreaRange(1, "2000000000", "560000000");
        EXPECT_DOUBLE_EQ(bufferOf(1, 1).DisplayMax, 500.0);
        EXPECT_DOUBLE_EQ(bufferOf(1, 1).DisplayMin, -500.0);
        for (int slot : {2, 3}) {
            EXPECT_DOUBLE_EQ(bufferOf(1, slot).DisplayMax, 2e9);
            EXPECT_DOUBLE_EQ(bufferOf(1, slot).DisplayMin, 5.6e8);
        }
        EXPECT_EQ(AreaRangeTexts(1).Max, "2000000000.000");
        EXPECT_EQ(AreaRangeTexts(1).Min, "560000000.000");
    }
}

TEST_F(ViewCommands, FixedHeightRedrawsOnlyWhenUnfixing) {
    addTestCurve(1, numberCurve(ramp(50)));
    ToggleFixedAreaHeight(1);
    EXPECT_EQ(AreaSettings[1].FixedHeight, 1);
    EXPECT_EQ(refreshes, 0);
    ToggleFixedAreaHeight(1);
    // The counter runs over the whole test. It was 0 after fixing, so this 1 belongs to the
    // unfixing call.
    EXPECT_EQ(refreshes, 1);
}

TEST_F(ViewCommands, EqualAreaHeights) {
    FrameBorder = 1;
    struct Case {
        int client, areas, columns, height;
    } cases[] = {
        {600, 0, 1, 600 - 2 - 13},        // no area in use: one row
        {600, 3, 1, (600 - 2 - 39) / 3},  // three rows
        {600, 3, 2, (600 - 2 - 26) / 2},  // two columns: two rows
        {200, 8, 1, 60},                  // too small a frame: the least height
    };
    // The height is the client height less both borders and 13 pixels for each row, divided by the
    // rows in whole numbers. Rows are the areas divided by the columns, rounded up and at least
    // one: 3 areas in 2 columns make 2 rows, (600 - 2 - 26) / 2 = 286. For 8 areas in 200 pixels
    // the result would be (200 - 2 - 104) / 8 = 11, so the minimum of 60 applies.
    for (const Case& c : cases)
        EXPECT_EQ(EqualAreaHeight(c.client, c.areas, c.columns), c.height) << c.client << " " << c.areas;

    addTestCurve(1, numberCurve(ramp(50)));
    addTestCurve(2, numberCurve(ramp(50)));
    // A fixed height does not exempt an area: it gets the common height like the others and loses
    // its fixed mark.
    AreaSettings[2].FixedHeight = 1;
    SpaceGraphsEqually(600);
    EXPECT_EQ(AreaSettings[1].AreaHeight, (600 - 2 - 26) / 2);
    EXPECT_EQ(AreaSettings[2].AreaHeight, (600 - 2 - 26) / 2);
    EXPECT_EQ(AreaSettings[2].FixedHeight, 0);

    // 123 differs from the 286 set above, so area 1 can only have it by copying area 2. The copied
    // height is then fixed as well.
    AreaSettings[2].AreaHeight = 123;
    FixAllGraphsToHeightOf(2);
    EXPECT_EQ(AreaSettings[1].AreaHeight, 123);
    EXPECT_EQ(AreaSettings[1].FixedHeight, 1);
}

TEST_F(ViewCommands, NegateTwiceRestoresAndReverseKeepsTheMiddle) {
    // The values are exact in binary, so negating twice can be compared for equality. With five
    // samples, reversing leaves the 3 at its place in the middle.
    const std::vector<float> samples{1.5f, -2, 3, 4, 5};
    addTestCurve(1, numberCurve(samples));
    popupOn(1, 1);
    // Samples are stored by buffer index, not by area and slot, so the index has to be taken from
    // the slot first.
    const int buffer = CurveSlots[1][1].BufferIndex;
    ASSERT_TRUE(NegatePopupCurve());
    EXPECT_EQ(CurveValues[buffer], (std::vector<float>{-1.5f, 2, -3, -4, -5}));
    ASSERT_TRUE(NegatePopupCurve());
    EXPECT_EQ(CurveValues[buffer], samples);
    EXPECT_EQ(AreaDirty[1], 1);
    EXPECT_EQ(refreshes, 2);

    ASSERT_TRUE(ReversePopupCurve());
    EXPECT_EQ(CurveValues[buffer], (std::vector<float>{5, 4, 3, -2, 1.5f}));
}

TEST_F(ViewCommands, CurveEditsLeaveTextAndEmptyCurvesAndMissingPopups) {
    addTestCurve(1, textCurve({"a", "b"}));
    addTestCurve(1, numberCurve({}));
    popupOn(1, 1);
    EXPECT_FALSE(NegatePopupCurve());
    popupOn(1, 2);
    EXPECT_FALSE(ReversePopupCurve());
    popupOn(1, 2);
    PopupArea = 0;
    EXPECT_FALSE(NegatePopupCurve());
    // Refused edits must not redraw. The counter covers all three attempts.
    EXPECT_EQ(refreshes, 0);
}

TEST_F(ViewCommands, FoundTimeRecentresInsideTheData) {
    addTestCurve(1, numberCurve(ramp(600)));
    const double begin = ViewBeginTime;
    const double end = ViewEndTime;
    // A time of 0 and the time the view already begins at are both refused, and a refusal leaves
    // the view's begin and end as they were.
    EXPECT_FALSE(ApplyFoundTime(0, 100));
    EXPECT_FALSE(ApplyFoundTime(ViewBeginTime, 100));
    EXPECT_DOUBLE_EQ(ViewBeginTime, begin);
    EXPECT_DOUBLE_EQ(ViewEndTime, end);

    // Times are counted in days, so milliseconds are divided by kMsPerDay before they are added.
    const double t = DataBeginTime + 30000.0 / kMsPerDay;
    ASSERT_TRUE(ApplyFoundTime(t, 100));
    EXPECT_NEAR((ViewBeginTime - t) * kMsPerDay, -500, 1e-3);
    EXPECT_NEAR((ViewEndTime - t) * kMsPerDay, 500, 1e-3);
    EXPECT_EQ(ShowX1X2, 1);  // the cursors were off: placed and shown

    // Centred on a time 100 ms before the data end, the window of 1000 ms would run 400 ms past
    // it, so its end is held at DataEndTime.
    ASSERT_TRUE(ApplyFoundTime(DataEndTime - 100.0 / kMsPerDay, 100));
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    EXPECT_EQ(ShowX1X2, 1);
}

TEST_F(ViewCommands, LineWidthsCycleOneTwoThreeOne) {
    addTestCurve(1, numberCurve(ramp(50)));
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        CycleLineWidths();
        seen.push_back(CurveBufferInfos[1].LineWidth);
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));
    // The step covers buffers without a curve too: only one curve was added, yet buffer 3712 has
    // moved along with it.
    EXPECT_EQ(CurveBufferInfos[3712].LineWidth, 2);
    EXPECT_EQ(CurveBufferInfos[3713].LineWidth, 0);  // beyond the buffers the button walks

    // The other buffers stand at 2 here and would go to 3 on a normal step. One width outside the
    // cycle sends them to 1 instead.
    CurveBufferInfos[500].LineWidth = 5;  // one wide buffer makes all thin
    CycleLineWidths();
    EXPECT_EQ(CurveBufferInfos[11].LineWidth, 1);
    EXPECT_EQ(CurveBufferInfos[500].LineWidth, 1);
}

TEST_F(ViewCommands, BitCurveSizeSwitchesBetweenSmallAndLarge) {
    addTestCurve(1, numberCurve(ramp(50)));
    BitCurveHeight = 6;
    BitCurveInterval = 3;
    SwitchBitCurveSize();
    EXPECT_EQ(BitCurveHeight, 16);
    EXPECT_EQ(BitCurveInterval, 16);
    EXPECT_EQ(AreaDirty[1], 1);
    SwitchBitCurveSize();
    EXPECT_EQ(BitCurveHeight, 6);
    EXPECT_EQ(BitCurveInterval, 3);
    // The height is already small, but the pair is not 6 and 3, so the switch goes to small. Large
    // is reached only from exactly the small pair.
    BitCurveHeight = 6;
    BitCurveInterval = 10;  // any other pair goes back to the small size
    SwitchBitCurveSize();
    EXPECT_EQ(BitCurveInterval, 3);
}

TEST_F(ViewCommands, SetupTogglesReturnTheirNewState) {
    // The starting state is read and not assumed, and the toggles are called a second time to put
    // the globals back for later tests.
    const bool pausing = OnlineRefreshPausing;
    EXPECT_EQ(ToggleOnlineRefreshPausing(), !pausing);
    ToggleOnlineRefreshPausing();
    EXPECT_TRUE(ToggleDynamicStat());
    EXPECT_FALSE(ToggleDynamicStat());
    EXPECT_TRUE(ToggleDynamicStatGridRefresh());
    ToggleDynamicStatGridRefresh();
    EXPECT_TRUE(ToggleEnableUpa());
    EXPECT_EQ(refreshes, 1);
    ToggleEnableUpa();
    EXPECT_TRUE(ToggleShowMicroseconds());
    ToggleShowMicroseconds();
}

// ---- Template repairs ----

class TemplateRepairs : public qortest::PanelCommandTest {};

TEST_F(TemplateRepairs, ALaterDuplicateBufferIndexGetsOneAboveTheLargest) {
    addTestCurve(1, numberCurve(ramp(5)));
    addTestCurve(2, numberCurve(ramp(5)));
    addTestCurve(3, numberCurve(ramp(5)));
    // The indexes are overwritten by hand to make slots of areas 1 and 3 share 7. The first holder
    // keeps it, the later one gets 20 + 1 = 21, and the return value counts the slots changed.
    CurveSlots[1][1].BufferIndex = 7;
    CurveSlots[2][1].BufferIndex = 20;
    CurveSlots[3][1].BufferIndex = 7;
    EXPECT_EQ(RepairDuplicateBufferIndexes(), 1);
    EXPECT_EQ(CurveSlots[1][1].BufferIndex, 7);
    EXPECT_EQ(CurveSlots[2][1].BufferIndex, 20);
    EXPECT_EQ(CurveSlots[3][1].BufferIndex, 21);
    // Index 21 needs at least 22 elements, so the repair also has to grow both stores or the new
    // index would point past their end.
    EXPECT_GE(CurveValues.size(), 22u);
    EXPECT_GE(CurveStrings.size(), 22u);
}

TEST_F(TemplateRepairs, NoIndexBeyondTheLastBuffer) {
    addTestCurve(1, numberCurve(ramp(5)));
    addTestCurve(1, numberCurve(ramp(5)));
    addTestCurve(2, numberCurve(ramp(5)));
    // With the last index in use, one above the largest would be out of range, so the repair
    // searches from the bottom: 1 is held, 2 is free.
    CurveSlots[1][1].BufferIndex = kMaxCurveBufferIndex;
    CurveSlots[1][2].BufferIndex = 1;
    CurveSlots[2][1].BufferIndex = 1;
    EXPECT_EQ(RepairDuplicateBufferIndexes(), 1);
    EXPECT_EQ(CurveSlots[1][2].BufferIndex, 1);
    EXPECT_EQ(CurveSlots[2][1].BufferIndex, 2);  // the first index no slot holds
}

// Heights are held to 6..50 and intervals to 3..30, and a value inside its range, such as 16,
// passes unchanged. The functions depend on their argument here, so no panel fixture is needed.
TEST(BitCurveRows, StoredSizesAreClampedToTheDialogRanges) {
    EXPECT_EQ(ClampedBitCurveHeight(60), 50);
    EXPECT_EQ(ClampedBitCurveHeight(2), 6);
    EXPECT_EQ(ClampedBitCurveHeight(16), 16);
    EXPECT_EQ(ClampedBitCurveInterval(1), 3);
    EXPECT_EQ(ClampedBitCurveInterval(255), 30);
}

}  // namespace
}  // namespace qor
