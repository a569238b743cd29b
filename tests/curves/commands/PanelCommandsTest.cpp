// The view commands of the curve panel: Y compression, time base, zoom history, cursor grab tests, view
// toggles and playback.
#include <gtest/gtest.h>

#include "curves/PanelCommandFixture.h"
#include "datasources/MessageBoxHook.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;
using qortest::ramp;

class ScaleCommands : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
    }
};

TEST_F(ScaleCommands, YCompressAndExpandSteps) {
    struct Case {
        float before;
        int code;
        float after;
    };
    const Case cases[] = {
        {0.3f, kScaleYCompress, 0.2f}, {0.25f, kScaleYCompress, 0.25f}, {0.96f, kScaleYCompress, 0.86f},
        {0.95f, kScaleYExpand, 1.0f},  {0.995f, kScaleYExpand, 0.995f}, {0.5f, kScaleYExpand, 0.6f},
    };
    for (const Case& c : cases) {
        AreaYFactors.fill(c.before);
        ScaleCommand(kAllAreas, c.code);
        for (int area = 1; area <= kAreaCount; ++area)
            EXPECT_NEAR(AreaYFactors[area], c.after, 1e-6) << c.before;
    }
    AreaYFactors.fill(0.5f);
    ScaleCommand(4, kScaleYCompress);
    EXPECT_NEAR(AreaYFactors[4], 0.4f, 1e-6);
    EXPECT_EQ(AreaYFactors[3], 0.5f);
    ScaleCommand(34, kScaleYCompress);  // no such area
    EXPECT_NEAR(AreaYFactors[4], 0.4f, 1e-6);

    CurveLoadBusy = true;  // compress leaves the data alone while it is loaded
    ScaleCommand(kAllAreas, kScaleYCompress);
    CurveLoadBusy = false;
    EXPECT_EQ(AreaYFactors[1], 0.5f);
}

TEST_F(ScaleCommands, TimeBaseStepsStayWithinTheirLimits) {
    PlotWidth = 600;  // the data minute on 600 pixels: all data at 100 ms per pixel
    TimeBase = 20;
    ScaleCommand(1, kScaleTimeBaseUp);
    EXPECT_DOUBLE_EQ(TimeBase, 22);
    TimeBase = 95;  // x 1.1 would pass the whole data: nothing at all, not even a clamp
    ScaleCommand(1, kScaleTimeBaseUp);
    EXPECT_DOUBLE_EQ(TimeBase, 95);
    ScaleCommand(1, kScaleTimeBaseMax);
    EXPECT_NEAR(TimeBase, 100, 1e-5);

    TimeBase = 0.033;  // 0.0297 would fall below the minimum 0.03
    ScaleCommand(1, kScaleTimeBaseDown);
    EXPECT_DOUBLE_EQ(TimeBase, 0.033);
    TimeBase = 20;
    ScaleCommand(1, kScaleTimeBaseDown);
    EXPECT_DOUBLE_EQ(TimeBase, 18);
    ScaleCommand(1, kScaleTimeBaseMin);  // the minimum, raised to the finest window the view is built with
    EXPECT_DOUBLE_EQ(TimeBase, 0.1);

    DataEndTime = DataBeginTime;  // no data: up multiplies without limit, max is a day per pixel
    TimeBase = 1e6;
    ScaleCommand(1, kScaleTimeBaseUp);
    EXPECT_DOUBLE_EQ(TimeBase, 1.1e6);
    ScaleCommand(1, kScaleTimeBaseMax);
    EXPECT_DOUBLE_EQ(TimeBase, kMsPerDay);
}

TEST_F(ScaleCommands, ApplyTimeBaseRecentresAndClipsToTheData) {
    PlotWidth = 100;
    TimeBase = 100;  // 10 s window
    ViewBeginTime = DataBeginTime + 20000 / kMsPerDay;
    ViewEndTime = DataBeginTime + 40000 / kMsPerDay;
    ApplyTimeBase();
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) * kMsPerDay, 25000, 1e-3);
    EXPECT_NEAR((ViewEndTime - DataBeginTime) * kMsPerDay, 35000, 1e-3);
    EXPECT_EQ(refreshes, 1);

    // At the data end the end is clipped and the begin kept: the window is shorter than the plot.
    ViewBeginTime = DataBeginTime + 55000 / kMsPerDay;
    ViewEndTime = DataEndTime;
    ApplyTimeBase();
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) * kMsPerDay, 52500, 1e-3);
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);

    // A live window ahead of the newest sample (curves the server does not deliver, stepped on) keeps its
    // length: cut at the data end it would end before it begins.
    ViewBeginTime = DataEndTime + 4000 / kMsPerDay;
    ViewEndTime = ViewBeginTime + 20000 / kMsPerDay;
    ApplyTimeBase();
    EXPECT_NEAR((ViewBeginTime - DataEndTime) * kMsPerDay, 9000, 1e-3);
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) * kMsPerDay, 10000, 1e-3);
}

TEST_F(ScaleCommands, HintsEndWithTheIncreaseText) {
    PlotWidth = 600;
    TimeBase = 20;
    const auto hints = TimeBaseHints();
    const std::string tail = "\r" + MessageBoxText(LangSection::ShowTip, 36);
    for (const std::string& hint : hints) EXPECT_EQ(hint.substr(hint.size() - tail.size()), tail);
    EXPECT_NE(hints[0].find("(20.000ms)"), std::string::npos);
    EXPECT_NE(hints[2].find("0.030ms(20.000ms)"), std::string::npos);
    EXPECT_NE(hints[3].find("100.000ms(20.000ms)"), std::string::npos);
}

TEST_F(ScaleCommands, ZoomHistoryBackForwardAndAll) {
    PlotWidth = 600;
    const double second = 1000 / kMsPerDay;
    Zoom(kZoomBack);  // count 1: nothing
    EXPECT_EQ(refreshes, 0);

    PushZoomStep(DataBeginTime + 10 * second, DataBeginTime + 20 * second, 0, 0);
    PushZoomStep(DataBeginTime + 12 * second, DataBeginTime + 14 * second, 0, 0);
    EXPECT_EQ(ZoomHistoryCount, 3);
    EXPECT_NEAR(TimeBase, 2000.0 / 600, 1e-6);

    Zoom(kZoomBack);
    EXPECT_EQ(ZoomHistoryCount, 2);
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) / second, 10, 1e-6);
    EXPECT_NEAR(TimeBase, 10000.0 / 600, 1e-6);
    Zoom(kZoomBack);
    EXPECT_EQ(ZoomHistoryCount, 1);
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
    Zoom(kZoomForward);
    Zoom(kZoomForward);
    EXPECT_EQ(ZoomHistoryCount, 3);
    EXPECT_NEAR((ViewBeginTime - DataBeginTime) / second, 12, 1e-6);
    Zoom(kZoomForward);  // nothing beyond
    EXPECT_EQ(ZoomHistoryCount, 3);

    // All: the whole range, the history emptied, the time base kept, playback stopped.
    ViewPaused = false;
    timerOn = true;
    const double timeBase = TimeBase;
    Zoom(kZoomAll);
    EXPECT_EQ(ZoomHistoryCount, 1);
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    EXPECT_EQ(TimeBase, timeBase);
    EXPECT_TRUE(ViewPaused);
    EXPECT_FALSE(timerOn);
    Zoom(kZoomBack);
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);

    // A full history overwrites its last entry.
    for (int i = 0; i < 25; ++i)
        PushZoomStep(DataBeginTime + i * second, DataBeginTime + (i + 1) * second, 0, 0);
    EXPECT_EQ(ZoomHistoryCount, kZoomHistorySize);
    EXPECT_NEAR((ZoomHistory[20].ViewBegin - DataBeginTime) / second, 24, 1e-6);
    Zoom(kZoomForward);  // at 20: nothing
    EXPECT_EQ(ZoomHistoryCount, kZoomHistorySize);
}

TEST_F(ScaleCommands, ZoomAllResetsDisplayRangesOnlyForLongSpans) {
    addTestCurve(1, numberCurve(ramp(10)).ranged(1, 0));
    TCurveBufferInfo& info = qortest::bufferOf(1, 1);
    info.DataMax = 5;
    info.DataMin = -5;
    Zoom(kZoomAll);  // one minute is below the 600 s limit
    EXPECT_EQ(info.DisplayMax, 1);
    AutoScaleTimeLimit = 1000;
    Zoom(kZoomAll);
    EXPECT_EQ(info.DisplayMax, 5);
    EXPECT_EQ(info.DisplayMin, -5);
}

TEST_F(ScaleCommands, CursorGrabTests) {
    addTestCurve(1, numberCurve(ramp(10)));
    addTestCurve(2, numberCurve(ramp(10)));
    layout();
    CursorLineTops[1] = AreaPlotRects[1].Top;
    CursorLineBottoms[1] = AreaPlotRects[1].Bottom;
    CursorX1Pos = 300;
    CursorX2Pos = 500;
    const int top = FrameBorder + CursorLineTops[1];
    const int middle = (AreaTops[1] + AreaBottoms[1]) / 2;
    HitTestXCursors(305, top + 5);
    EXPECT_EQ(X1Grabbed, 0);  // hidden cursors are never grabbed
    ShowX1X2 = 1;
    struct Case {
        int x, y, x1, x2;
    };
    const Case cases[] = {
        {310, top + 12, -1, 0}, {311, top, 0, 0},      {290, top, -1, 0},
        {300, middle, 0, 0},    {495, top + 3, 0, -1},
    };
    for (const Case& c : cases) {
        HitTestXCursors(c.x, c.y);
        EXPECT_EQ(X1Grabbed, c.x1) << c.x << "," << c.y;
        EXPECT_EQ(X2Grabbed, c.x2) << c.x << "," << c.y;
    }

    // Hovering shows the x cursor's handle only within 5 pixels (scheme 4: cursor 7, "CXA").
    EXPECT_EQ(HoverCursorAt(305, top + 5), 7);
    EXPECT_EQ(HoverCursorAt(307, top + 5), kCursorDefault);

    ShowY1Y2 = 1;
    Y1ReadoutArea = 1;
    Y1CursorPoint.setY(100);
    const int left = AreaPlotLefts[1];
    EXPECT_EQ(YCursorHandleAt(left + 12, 103), 1);
    EXPECT_EQ(HoverCursorAt(left + 12, 103), 14);  // "CYA"
    EXPECT_EQ(Y1Grabbed, 0);                       // hovering grabs nothing
    HitTestYCursors(left + 12, 103);
    EXPECT_EQ(Y1Grabbed, 1);
    HitTestYCursors(left + 13, 100);  // between the end markers
    EXPECT_EQ(Y1Grabbed, 0);
    HitTestYCursors(left + PlotWidth, 97);
    EXPECT_EQ(Y1Grabbed, 1);
    HitTestYCursors(left, 104);
    EXPECT_EQ(Y1Grabbed, 0);
}

class Playback : public qortest::PanelCommandTest {
protected:
    void SetUp() override {
        PanelCommandTest::SetUp();
        layoutOnRefresh = false;
        PlotWidth = 600;
        TimeBase = 20;  // 12 s of the data minute on the plot
        ViewBeginTime = DataBeginTime + 10000 / kMsPerDay;
        ViewEndTime = ViewBeginTime + 12000 / kMsPerDay;
        BasePeriodMs = 1;
    }
    double beginMs() const { return (ViewBeginTime - DataBeginTime) * kMsPerDay; }
};

TEST_F(Playback, AccelerateAndDecelerateSteps) {
    struct Case {
        double step, base, faster, slower;
    };
    const Case cases[] = {{150, 25, 175, 125}, {2500, 25, 2500, 2475}, {2490, 25, 2515, 2465},
                          {30, 25, 55, 5},     {25, 25, 50, 25},       {10, 25, 35, 25}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(AcceleratedPlayStep(c.step, c.base), c.faster) << c.step;
        EXPECT_DOUBLE_EQ(DeceleratedPlayStep(c.step, c.base), c.slower) << c.step;
    }
    PlayCommand(kPlayForwardFaster);
    EXPECT_DOUBLE_EQ(PlayStep, 175);
    EXPECT_TRUE(timerOn);
    EXPECT_FALSE(ViewPaused);
    EXPECT_EQ(PlayBackward, 0);
    PlayCommand(kPlayBackwardSlower);
    EXPECT_DOUBLE_EQ(PlayStep, 150);
    EXPECT_EQ(PlayBackward, 1);
    PlayCommand(kPlayStop);
    EXPECT_FALSE(timerOn);
    EXPECT_FALSE(ViewPaused);  // stop leaves the view to the player
}

TEST_F(Playback, StartingOnTheWholeDataNarrowsTheWindowFirst) {
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    TimeBase = 100;
    PlayCommand(kPlayForwardSlower);
    EXPECT_DOUBLE_EQ(TimeBase, 5 * BasePeriodMs);
    // Backward play from the data begin, when that is not the whole data, does nothing.
    ViewEndTime = DataBeginTime + 1000 / kMsPerDay;
    timerOn = false;
    PlayCommand(kPlayBackwardFaster);
    EXPECT_FALSE(timerOn);
}

TEST_F(Playback, StepsMoveByOneStepAndStopShortOfTheBegin) {
    PlayCommand(kPlayStepForward);
    EXPECT_NEAR(beginMs(), 10150, 1e-3);
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) * kMsPerDay, 12000, 1e-3);
    EXPECT_TRUE(ViewPaused);
    PlayCommand(kPlayStepBack);
    EXPECT_NEAR(beginMs(), 10000, 1e-3);
    ViewBeginTime = DataBeginTime + 100 / kMsPerDay;  // less than one step to the begin: stays
    PlayCommand(kPlayStepBack);
    EXPECT_NEAR(beginMs(), 100, 1e-3);
    PlayCommand(kPlayToEnd);
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    EXPECT_NEAR(beginMs(), 48000, 1e-3);
    PlayCommand(kPlayToBegin);
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);

    CurveDrawBusy = true;  // busy: nothing moves
    PlayCommand(kPlayStepForward);
    CurveDrawBusy = false;
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
}

TEST_F(Playback, ViewToggles) {
    for (int area = 1; area <= 5; ++area) addTestCurve(area, numberCurve(ramp(10)));
    PanelCommands.FrameClientHeight = [] { return 600; };
    ColumnCount = 1;
    ToggleViewOption(kNextColumnCount);
    EXPECT_EQ(ColumnCount, 2);
    EXPECT_EQ(RowsPerColumn, 3);
    const int expectedHeight = (600 - 2 * FrameBorder - 13 * 3) / 3;
    for (int area = 1; area <= 5; ++area) {
        EXPECT_EQ(AreaSettings[area].AreaColumn, area <= 3 ? 1 : 2) << area;
        EXPECT_EQ(AreaSettings[area].AreaHeight, expectedHeight) << area;
    }
    ColumnCount = 4;
    ToggleViewOption(kNextColumnCount);
    EXPECT_EQ(ColumnCount, 1);

    AreaSettings[2].GridHidden = 1;  // mixed: all hidden, then all shown
    ToggleViewOption(kToggleGrid);
    for (int area = 1; area <= kAreaCount; ++area) EXPECT_EQ(AreaSettings[area].GridHidden, 1);
    ToggleViewOption(kToggleGrid);
    for (int area = 1; area <= kAreaCount; ++area) EXPECT_EQ(AreaSettings[area].GridHidden, 0);

    ColorScheme = 4;  // wraps to 1: one running colour index over all curves
    addTestCurve(1, numberCurve(ramp(10)));
    ToggleViewOption(kNextColorScheme);
    EXPECT_EQ(ColorScheme, 1);
    EXPECT_EQ(qortest::bufferOf(1, 2).Color, CurveColors[2]);
    EXPECT_EQ(qortest::bufferOf(2, 1).Color, CurveColors[3]);
    ColorScheme = 3;  // to 4: every area starts at the first colour
    ToggleViewOption(kNextColorScheme);
    for (int area = 1; area <= 5; ++area) EXPECT_EQ(qortest::bufferOf(area, 1).Color, 0xFF0000) << area;

    BarGraphStyle = 5;
    ToggleViewOption(kNextBarStyle);
    EXPECT_EQ(BarGraphStyle, 1);
    ToggleViewOption(kToggleBarGraph);
    EXPECT_EQ(BarGraphOn, -1);
    const int before = refreshes;
    ToggleViewOption(12);  // not a code
    EXPECT_EQ(refreshes, before);
}

}  // namespace
}  // namespace qor
