// The panel's mouse driven through Qt's test events: border drag, rubber-band zoom, Y-scale drag, the
// wheel on a time strip and on a plot, the middle button, a legend handle dragged off the areas and the
// highlight of a picked curve; playback ticks and the cursor buttons, which draw. Pictures of the panel
// before and after are kept as test artifacts.
#include <QApplication>
#include <QRubberBand>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <functional>

#include "curves/PanelCommandFixture.h"
#include "curves/PanelExtensions.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "curves/drawing/TransformDrawing.h"
#include "curves/panel/PanelA.h"
#include "curves/panel/PanelGestureBridge.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/ValueReadouts.h"
#include "curves/transforms/AreaTransforms.h"
#include "main/TestSupport.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::ramp;

// The samples swing between 0.1 and 0.9 with about 126 samples to a period, so 600 of them give
// nearly five waves. They stay inside 0..1, and the changing shape makes a shifted or zoomed view
// look different.
std::vector<float> wave(int count) {
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = 0.5f + 0.4f * std::sin(i * 0.05f);
    return values;
}

// Each test gets a new panel of three areas with one 600-sample curve in each, already shown and
// refreshed. The gestures work on global panel state, so the tests read that state directly after
// each event.
class PanelGesture : public qortest::PanelCommandTest {
protected:
    // The order matters: the command table is emptied before the panel is created and InitDrawing
    // runs. Emptying it later would drop whatever they put there, and the wheel notch test calls
    // PanelCommands.AllRefresh, which must not be empty.
    void SetUp() override {
        PanelCommandTest::SetUp();
        PanelCommands = {};
        PanelCommands.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
        panel = new TPanelA;
        panel->SetFrameSize({900, 500, 500});
        panel->InitDrawing();
        // Areas count from 1. The names curve1 to curve3 let a test tell which curve ended up in a
        // slot after a removal or a reorder.
        for (int area = 1; area <= 3; ++area)
            addTestCurve(area, numberCurve(wave(600)).named("curve" + std::to_string(area)));
        panel->show();
        panel->AllRefresh();
    }
    // Drawing is released while the panel still exists. The extensions are global and would carry
    // one test's navigator functions into the next if they were not reset.
    void TearDown() override {
        panel->FreeDrawing();
        delete panel;
        PanelExtensions = TPanelExtensions{};
        PanelCommandTest::TearDown();
    }
    // Saves the composed back buffer as it stands at the call. No expectation rests on the file;
    // it is there to be looked at.
    void keepPicture(const std::string& name) {
        PanelBackBuffer.save(QString::fromStdString((qortest::artifactDir() / (name + ".png")).string()));
    }
    // Sends one vertical wheel event at a panel position. A delta of 120 is one notch away from
    // the user and -120 one notch towards them. sendEvent delivers it before returning, so results
    // can be checked on the next line.
    void wheel(QPoint at, int delta) {
        QWheelEvent event(at, panel->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &event);
    }
    // Reads the plot rectangle at the time of the call, so the point follows a layout changed by
    // an earlier gesture.
    QPoint plotMiddle(int area) const {
        return {(AreaPlotRects[area].Left + AreaPlotRects[area].Right) / 2,
                (AreaPlotRects[area].Top + AreaPlotRects[area].Bottom) / 2};
    }
    // Times are held in days; this gives the start of the view in milliseconds from the start of
    // the data.
    double viewBeginMs() const { return (ViewBeginTime - DataBeginTime) * kMsPerDay; }

    TPanelA* panel = nullptr;
};

TEST_F(PanelGesture, BorderDragResizesTheArea) {
    // Kept because the height comes from the layout: the drag is checked as a difference, not as a
    // fixed value.
    const int before = AreaSettings[1].AreaHeight;
    const QPoint press(AreaColumnLefts[1] + 5,
                       AreaBottoms[1] + 3);  // full width: the strip left of the plot too
    QTest::mousePress(panel, Qt::LeftButton, {}, press);
    QTest::mouseMove(panel, press + QPoint(0, 50));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, press + QPoint(0, 100));
    // The release point decides: the last move was at 50 pixels, the release at 100, and the
    // height grows by the full 100.
    EXPECT_EQ(AreaSettings[1].AreaHeight, before + 100);
    EXPECT_EQ(AreaSettings[1].FixedHeight, 1);
    keepPicture("gesture_border_drag");

    // The border has moved with the first drag, so the press point is worked out again from the
    // new AreaBottoms.
    const QPoint again(AreaColumnLefts[1] + 5, AreaBottoms[1] + 2);
    QTest::mousePress(panel, Qt::LeftButton, {}, again);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, again - QPoint(0, 400));
    // Going up 400 pixels would leave less than the smallest height, so the area stops at 60.
    EXPECT_EQ(AreaSettings[1].AreaHeight, 60);
}

TEST_F(PanelGesture, RubberBandZoomsTimeAndValues) {
    keepPicture("gesture_rubber_band_before");
    const int left = AreaPlotRects[2].Left;
    const QPoint from(left + 150, AreaPlotRects[2].Top + 80);
    const QPoint to(left + 450, AreaPlotRects[2].Bottom - 10);
    QTest::mousePress(panel, Qt::LeftButton, {}, from);
    // The band counts as active from the press, before any movement.
    EXPECT_TRUE(RubberBandActive);
    QTest::mouseMove(panel, to);
    const auto bands = panel->findChildren<QRubberBand*>();
    // Asserted, not expected, because the following lines index bands[0].
    ASSERT_EQ(bands.size(), 1);
    EXPECT_TRUE(bands[0]->isVisible());
    EXPECT_EQ(bands[0]->geometry(), QRect(from, to).normalized());
    // The pointer is held inside the selected plot: a release far outside counts at the plot's edge.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(to.x(), to.y() + 300));
    EXPECT_FALSE(bands[0]->isVisible());
    EXPECT_FALSE(RubberBandActive);
    // The history starts with one entry, the whole view, and the zoom adds the second.
    EXPECT_EQ(ZoomHistoryCount, 2);
    const double span = 60000.0;
    // Pixel offsets in the plot map linearly onto the 60000 ms of data. With a plot 750 pixels
    // wide, offsets 150 and 450 would give a view from 12000 to 36000 ms.
    EXPECT_NEAR(viewBeginMs(), span * 150 / PlotWidth, 1);
    EXPECT_NEAR((ViewEndTime - DataBeginTime) * kMsPerDay, span * 450 / PlotWidth, 1);
    EXPECT_LT(qortest::bufferOf(2, 1).DisplayMax, 1.0);  // the pressed area's values zoomed too
    // Areas share the time range but not the value range, so area 1 keeps its full scale.
    EXPECT_EQ(qortest::bufferOf(1, 1).DisplayMax, 1.0);
    keepPicture("gesture_rubber_band_after");

    Zoom(kZoomBack);
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
}

TEST_F(PanelGesture, YScaleDragShiftsTheCurve) {
    const int h = AreaSettings[1].AreaHeight;
    // The press lies past the left strip, in the Y scale of area 1 and at half its height.
    const QPoint press(AreaColumnLefts[1] + LeftStripWidth + 20, AreaTops[1] + h / 2);
    QTest::mousePress(panel, Qt::LeftButton, {}, press);
    QTest::mouseMove(panel, press - QPoint(0, 10));
    QTest::mouseRelease(panel, Qt::LeftButton, {}, press - QPoint(0, 10));
    // The offset is counted in ten-thousandths of the area height, with integer division. Ten
    // pixels up in an area 150 high would give 100000 / 150 = 666.
    EXPECT_EQ(CurveSlots[1][1].VerticalOffset, 10 * 10000 / h);
    keepPicture("gesture_y_scale_drag");
    // The double click goes to area 3, yet the offset of area 1 is cleared: the reset is not
    // confined to the area under the mouse.
    QTest::mouseDClick(panel, Qt::LeftButton, {}, plotMiddle(3));
    EXPECT_EQ(CurveSlots[1][1].VerticalOffset, 0);
}

TEST_F(PanelGesture, WheelZoomsOnATimeStripAndStepsOnAPlot) {
    TimeBase = 40;  // a window inside the data minute
    ViewBeginTime = DataBeginTime + 20000 / kMsPerDay;
    // TimeBase is milliseconds per pixel, so the end must be PlotWidth * TimeBase after the begin
    // for the three values to agree.
    ViewEndTime = ViewBeginTime + PlotWidth * TimeBase / kMsPerDay;
    panel->AllRefresh();
    const int m = PlotWidth / 2;
    // The time under the pointer, taken before the zoom; it must stay under the same pixel
    // afterwards.
    const double timeAtMouse = ViewBeginTime + (ViewEndTime - ViewBeginTime) * m / PlotWidth;
    wheel(QPoint(AreaPlotRects[3].Left + m, AreaPlotRects[3].Bottom + 6), 120);
    // One notch up multiplies the time base by 0.9: 40 becomes 36 ms per pixel, so the window
    // narrows. The tolerance below is in days; 1e-9 of a day is less than 0.1 ms.
    EXPECT_DOUBLE_EQ(TimeBase, 36);
    EXPECT_NEAR(ViewBeginTime + (ViewEndTime - ViewBeginTime) * m / PlotWidth, timeAtMouse, 1e-9);
    keepPicture("gesture_wheel_zoom");

    const double begin = viewBeginMs();
    wheel(plotMiddle(2), -120);  // towards the user: one step forward
    EXPECT_NEAR(viewBeginMs(), begin + PlayStep, 1e-3);
    // Over the Y scale the same wheel changes the values instead of the time: one notch up takes
    // the area's factor from 0.96 to 0.96 * 1.05 = 1.008.
    wheel(QPoint(AreaColumnLefts[2] + LeftStripWidth + 10, plotMiddle(2).y()), 120);
    EXPECT_NEAR(AreaYFactors[2], 0.96f * 1.05f, 1e-6);
}

// What a wheel notch on a plot leaves for the eye and for the other windows.
struct TNotchOutcome {
    QImage Picture;
    QImage Navigator;
    double Begin = 0, End = 0, GridPhase = 0, MsPerPixel = 0, GridStep = 0;
    bool AxisActive = false;
    std::string X1, X2;
    int32_t NavigatorLeft = 0, NavigatorRight = 0;
};

// Takes deep copies of both pictures, because the comparison run draws into the same global
// images. The values are listed in the member order of TNotchOutcome, which the aggregate
// initialisation relies on. The cursor texts are those of area 2, where the wheel is turned.
TNotchOutcome notchOutcome() {
    return {PanelBackBuffer.copy(),
            NavigatorBackground.copy(),
            ViewBeginTime,
            ViewEndTime,
            GridPhaseMs,
            ViewMsPerPixel,
            GridStepMs,
            TimeAxisActive,
            CursorX1Texts[2],
            CursorX2Texts[2],
            NavigatorX1,
            NavigatorX2};
}

// Runs each case twice from the same start, once with a real wheel event and once with the step
// command followed by a second refresh. Both must end in the same state and pictures, while the
// wheel may use no more refreshes than the case allows.
TEST_F(PanelGesture, AWheelNotchOnAPlotRefreshesOnceAndEndsAsTheStepWithASecondRefresh) {
    PanelCommands.ComputeAreaTransforms = ComputeAreaTransforms;
    InstallTransformDrawers();
    // A size of its own: the navigator keeps its overview from one test to the next within the program.
    PanelExtensions.NavigatorPanelSize = [] { return QSize(360, 90); };
    PanelExtensions.NavigatorPageShown = [] { return true; };
    PanelExtensions.DrawNavigatorTimeBase = DrawNavigatorTimeBase;
    int panelRefreshes = 0;
    // The original command is copied before it is replaced. The counting wrapper calls this copy;
    // calling PanelCommands.AllRefresh there would call the wrapper itself without end.
    const std::function<void()> refresh = PanelCommands.AllRefresh;
    PanelCommands.AllRefresh = [&] {
        ++panelRefreshes;
        refresh();
    };
    // Gives the first curve of each area its own time stamps, in CurveTimes entries 11, 21 and 31.
    // There are 600 stamps, one per sample, 100 ms apart, so the last lies at 59900 ms, inside the
    // data minute.
    const auto timeStamped = [] {
        RealtimeDataMode = true;
        for (int area = 1; area <= 3; ++area) {
            std::vector<double>& times = CurveTimes[static_cast<size_t>(area * 10 + 1)];
            times.resize(600);
            for (size_t i = 0; i < times.size(); ++i) times[i] = DataBeginTime + 100.0 * i / kMsPerDay;
        }
    };
    // The spectrum goes to area 3 so that area 2, under the mouse, remains a time view.
    const auto spectrumInArea3 = [] { AreaSettings[3].FftAmplitude = 1; };
    struct Case {
        const char* name;
        int delta;
        double beginMs;
        // Runs before both halves of a case, so it must set fixed values and give the same result
        // when repeated.
        std::function<void()> prepare;
        int refreshes;  // 1; 2 where the transforms take the windows of the drawn view
    };
    // The case at the data end begins at 60000 - 600 * 40 = 36000 ms: from there 600 pixels reach
    // the end of the data exactly, and a wider plot reaches beyond it.
    const Case cases[] = {
        {"forward", -120, 20000, [] {}, 1},
        {"back with the x cursors shown", 120, 20000, [] { ShowX1X2 = 1; }, 1},
        {"back at the data begin: the view stays", 120, 0, [] {}, 1},
        {"back from within one step of the data begin", 120, 100, [] {}, 1},
        {"forward at the data end: the view stays", -120, 60000 - 600 * 40, [] {}, 1},
        {"forward, a spectrum, the time axis active", -120, 20000, spectrumInArea3, 1},
        {"forward, a spectrum, the time axis not active", -120, 20000,
         [&] {
             spectrumInArea3();
             // Must be set again at each start, because the comparison run switches the time axis
             // on.
             TimeAxisActive = false;
         },
         1},
        {"forward, time-stamped", -120, 20000, timeStamped, 1},
        {"back, time-stamped with a spectrum", 120, 20000,
         [&] {
             timeStamped();
             spectrumInArea3();
         },
         2},
    };
    for (const Case& c : cases) {
        // Puts back everything a step moves, the grid phase included. Without it the second run
        // would begin where the first one stopped and the comparison would mean nothing.
        const auto start = [&] {
            TimeBase = 40;
            ViewBeginTime = DataBeginTime + c.beginMs / kMsPerDay;
            ViewEndTime = ViewBeginTime + PlotWidth * TimeBase / kMsPerDay;
            GridPhaseMs = 0;
            c.prepare();
            panel->AllRefresh();
        };
        start();
        // Cleared after start(), whose own refresh must not count towards the notch.
        panelRefreshes = 0;
        // The draw counts keep adding up, so the notch is measured as the difference from this
        // copy.
        const TAreaDrawCounts before = AreaDrawCounts;
        wheel(plotMiddle(2), c.delta);
        // Taken before the second run overwrites the view and the pictures.
        const TNotchOutcome notch = notchOutcome();
        EXPECT_EQ(panelRefreshes, c.refreshes) << c.name;
        // Every time view once per refresh; a spectrum has its own drawer, and the time-stamped drawing keeps
        // no such counts.
        const int64_t areasDone = AreaDrawCounts.Drawn + AreaDrawCounts.Restored + AreaDrawCounts.Reused -
                                  before.Drawn - before.Restored - before.Reused;
        // With a spectrum in area 3 two of the three areas are time views, so one refresh must
        // account for 2 areas, whether drawn, restored or reused.
        const int timeViews = AreaCount - (AreaHasSpectrumView(3) ? 1 : 0);
        if (!RealtimeDataMode) {
            EXPECT_EQ(areasDone, c.refreshes * timeViews) << c.name;
        }

        // The step command with its own refresh, then a second refresh with the time axis active.
        start();
        // The wheel's direction translated to a command: a positive delta steps back, a negative
        // one forward.
        PlayCommand(c.delta > 0 ? kPlayStepBack : kPlayStepForward);
        TimeAxisActive = true;
        // The transforms are computed after the step and before the refresh, so that the refresh
        // draws spectra belonging to the moved view.
        ComputeTransformsUpTo(AreaCount);
        panel->AllRefresh();
        const TNotchOutcome stepped = notchOutcome();

        EXPECT_TRUE(notch.Picture == stepped.Picture) << c.name;
        EXPECT_TRUE(notch.Navigator == stepped.Navigator) << c.name;
        // Times are compared exactly, without a tolerance: both ways must arrive at identical
        // values.
        EXPECT_EQ(notch.Begin, stepped.Begin) << c.name;
        EXPECT_EQ(notch.End, stepped.End) << c.name;
        EXPECT_EQ(notch.GridPhase, stepped.GridPhase) << c.name;
        EXPECT_EQ(notch.MsPerPixel, stepped.MsPerPixel) << c.name;
        EXPECT_EQ(notch.GridStep, stepped.GridStep) << c.name;
        EXPECT_EQ(notch.AxisActive, stepped.AxisActive) << c.name;
        EXPECT_EQ(notch.X1, stepped.X1) << c.name;
        EXPECT_EQ(notch.X2, stepped.X2) << c.name;
        EXPECT_EQ(notch.NavigatorLeft, stepped.NavigatorLeft) << c.name;
        EXPECT_EQ(notch.NavigatorRight, stepped.NavigatorRight) << c.name;
        // Undoes what prepare may have switched on. A spectrum or time-stamped mode left over
        // would change the next case's pictures and its expected counts.
        ShowX1X2 = 0;
        RealtimeDataMode = false;
        AreaSettings[3].FftAmplitude = 0;
    }
    keepPicture("gesture_wheel_step");
}

TEST_F(PanelGesture, PanOnATimeStripFollowsTheMouseInsideTheData) {
    TimeBase = 40;
    ViewBeginTime = DataBeginTime + 10000 / kMsPerDay;
    ViewEndTime = ViewBeginTime + PlotWidth * TimeBase / kMsPerDay;
    panel->AllRefresh();
    const QPoint press(AreaPlotRects[3].Left + 700, AreaPlotRects[3].Bottom + 9);
    QTest::mousePress(panel, Qt::LeftButton, {}, press);
    QTest::mouseMove(panel, press - QPoint(100, 0));  // dragging left shows later data
    // 100 pixels at 40 ms per pixel are 4000 ms, so the view begins at 14000 ms.
    EXPECT_NEAR(viewBeginMs(), 10000 + 100 * TimeBase, 1e-3);
    // 690 pixels would ask for 27600 ms, a begin at 37600 ms. The view is instead stopped with its
    // end on the data end, and its begin follows from the unchanged width.
    QTest::mouseMove(panel, press - QPoint(690, 0));  // beyond the end: held there, width kept
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    EXPECT_NEAR((ViewEndTime - ViewBeginTime) * kMsPerDay, PlotWidth * TimeBase, 1e-3);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, press - QPoint(690, 0));
    EXPECT_EQ(TimeDragActive, 0);
    keepPicture("gesture_pan");
}

TEST_F(PanelGesture, MiddleButtonShowsEverything) {
    // Zooms in first, to the second from 1000 to 2000 ms; otherwise the view would already show
    // everything and the click would prove nothing.
    PushZoomStep(DataBeginTime + 1000 / kMsPerDay, DataBeginTime + 2000 / kMsPerDay, 0, 0);
    QTest::mouseClick(panel, Qt::MiddleButton, {}, plotMiddle(1));
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    // The history falls back to its single first entry as well as the view being reset.
    EXPECT_EQ(ZoomHistoryCount, 1);
}

TEST_F(PanelGesture, LegendHandleDraggedOffTheAreasRemovesTheCurve) {
    const TLegendRowRect& r = LegendRowRects[2][1];
    const QPoint handle(r[0] + 3, r[1] + 2);
    const QImage picture = AreaImages[2].copy();
    QTest::mousePress(panel, Qt::LeftButton, {}, handle);
    EXPECT_EQ(LegendHitArea, 2);
    EXPECT_EQ(SelectedSignalKind, 11);
    EXPECT_EQ(HighlightArea, 2);
    EXPECT_NE(AreaImages[2], picture);  // the picked curve is drawn over the area
    keepPicture("gesture_pick_highlight");
    // The release is just right of the plot, outside the areas. Area 2 loses its one curve and
    // goes out of use, so area 3 moves up and curve3 is then found in slot [2][1].
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(AreaPlotRects[2].Right + 2, AreaTops[2] + 20));
    EXPECT_EQ(HighlightArea, 0);
    EXPECT_EQ(AreaCount, 2);
    EXPECT_EQ(CurveSlots[2][1].Name.str(), "curve3");
}

TEST_F(PanelGesture, LegendDragShowsTheInsertionMarkAndReorders) {
    addTestCurve(1, numberCurve(wave(600)).named("second").numbered(2));
    panel->AllRefresh();
    // Copies, not references: the release reorders the legend, and these are the positions as they
    // were before it.
    const TLegendRowRect first = LegendRowRects[1][1];
    const TLegendRowRect second = LegendRowRects[1][2];
    QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(first[0] + 3, first[1] + 2));
    const QPoint afterSecond(second[4] + 3, second[5] + 3);
    QTest::mouseMove(panel, afterSecond);
    EXPECT_TRUE(InsertionMarkShown);
    EXPECT_EQ(InsertionMarkArea, 1);
    // The mark is the panel's legend arrow, painted over the composed picture.
    EXPECT_EQ(LegendArrow, InsertionMarkArrow(1, 2, false));
    // The mark is not in the back buffer that keepPicture saves, so the widget itself is grabbed.
    const QImage shown = panel->grab().toImage();
    shown.save(QString::fromStdString((qortest::artifactDir() / "gesture_insertion_mark.png").string()));
    // Setting the alpha bits on the pixel leaves only the colour to compare.
    EXPECT_EQ(shown.pixel(second[0] - 2, second[7]) | 0xFF000000u, qRgb(255, 0, 0));  // the arrow's tip
    QTest::mouseRelease(panel, Qt::LeftButton, {}, afterSecond);
    EXPECT_FALSE(InsertionMarkShown);
    EXPECT_EQ(LegendArrow, TLegendArrow{});
    EXPECT_EQ(CurveSlots[1][1].Name.str(), "second");
    EXPECT_EQ(CurveSlots[1][2].Name.str(), "curve1");
    EXPECT_EQ(CurveSlots[1][2].CurveNumber, 2);  // joins the row above it
}

TEST_F(PanelGesture, PickedHighlightFollowsTheAreaMode) {
    // Ten samples of 6000 ms fill the data minute, so each takes a tenth of the plot.
    addTestCurve(1, bitCurve({0, 0, 1, 1, 1, 0, 0, 1, 1, 0}).period(6000));
    panel->AllRefresh();
    const QImage plain = AreaImages[1].copy();
    AreaSettings[1].StandardTimeView = 0;  // no curve mode on: nothing drawn, nothing saved
    AreaSettings[1].FftAmplitude = 1;
    PickCurve(1, 1);
    EXPECT_EQ(HighlightArea, 0);
    EXPECT_EQ(AreaImages[1], plain);
    // The time view is put back before the next pick, which must find a curve mode to draw in.
    AreaSettings[1].FftAmplitude = 0;
    AreaSettings[1].StandardTimeView = 1;

    PickCurve(1, 1);
    ASSERT_EQ(HighlightArea, 1);
    EXPECT_NE(AreaImages[1], plain);
    RestorePickedHighlight();
    // Taking the highlight away must give back the area picture pixel for pixel, not merely a
    // similar one.
    EXPECT_EQ(AreaImages[1], plain);

    // A bit curve: filled where the bit is 1 (samples 2..4, from 2/10 to 5/10 of the plot).
    PickCurve(1, 2);
    const int y = BitCurveBaseY(1, 2, 0, AreaSettings[1].AreaHeight) + 10 - 2;
    const QRgb colour = ColorFromColorRef(qortest::bufferOf(1, 2).Color).rgb();
    // The area picture starts with the left strip and the Y scale, so their widths are added. 3/10
    // of the plot is where sample 3 begins, inside the filled run.
    EXPECT_EQ(AreaImages[1].pixel(LeftStripWidth + YScaleWidth + PlotWidth * 3 / 10, y) | 0xFF000000u,
              colour);
    RestorePickedHighlight();
    EXPECT_EQ(HighlightArea, 0);
}

TEST_F(PanelGesture, PlayTicksSnapToTheDataEndAndDrawTheLastWindow) {
    BasePeriodMs = 1;
    TimeBase = 20;
    ViewBeginTime = DataBeginTime + 10000 / kMsPerDay;
    ViewEndTime = ViewBeginTime + PlotWidth * TimeBase / kMsPerDay;
    PlayCommand(kPlayForwardSlower);  // 125 ms per tick
    const double span = PlotWidth * TimeBase;
    // Leaves 100 ms beyond one window. The first tick moves 125 ms, so the rest is 25 ms short of
    // a window, and playback still runs; the shortage is acted on at the second tick.
    ViewBeginTime = DataEndTime - (span + 100) / kMsPerDay;
    PlayTick();
    EXPECT_NEAR((DataEndTime - ViewBeginTime) * kMsPerDay, span - 25, 1e-3);
    EXPECT_FALSE(ViewPaused);
    PlayTick();  // less than a window left: snaps and pauses
    EXPECT_DOUBLE_EQ(ViewEndTime, DataEndTime);
    EXPECT_TRUE(ViewPaused);
    // The tick that stopped still drew that window, so the picture shows where the view stands.
    EXPECT_DOUBLE_EQ(AreaSettings[1].AreaViewBegin, ViewBeginTime);
    keepPicture("gesture_play_end");

    PlayCommand(kPlayBackwardFaster);
    // Closer to the data begin than a tick goes, so the backward tick stops at the begin and
    // pauses, like the forward one at the end.
    ViewBeginTime = DataBeginTime + 100 / kMsPerDay;
    PlayTick();
    EXPECT_DOUBLE_EQ(ViewBeginTime, DataBeginTime);
    EXPECT_TRUE(ViewPaused);

    BasePeriodMs = 2;  // a changed base period resets the playback defaults before the tick
    // The remembered period 1 differs from the current 2, and that difference triggers the reset.
    // TimeBase, set to 20 above, returns to 10.
    PlayBasePeriodSeen = 1;
    PlayTimerTick();
    EXPECT_DOUBLE_EQ(PlayStep, 150);
    EXPECT_DOUBLE_EQ(PlayStepBase, 25);
    EXPECT_DOUBLE_EQ(TimeBase, 10);
}

TEST_F(PanelGesture, CursorButtonsPlaceTheCursorsAndTheyAreDragged) {
    ToggleXCursorsFromButton();
    EXPECT_EQ(ShowX1X2, 1);
    // Cursor positions are in panel coordinates, CursorX1PlotX in plot coordinates; this is the
    // distance between the two.
    const int plotBegin = FrameBorder + LeftStripWidth + YScaleWidth;
    EXPECT_EQ(CursorX1Pos, plotBegin + PlotWidth / 4);
    EXPECT_EQ(CursorX1PlotX, PlotWidth / 4);
    panel->AllRefresh();
    // Three pixels beside the line: a press near the cursor is enough to take hold of it.
    const QPoint grab(CursorX1Pos + 3, FrameBorder + CursorLineTops[1] + 5);
    QTest::mousePress(panel, Qt::LeftButton, {}, grab);
    EXPECT_EQ(X1Grabbed, -1);
    const std::string x1Before = StatGrid.Cell(2, 1);
    // An empty cell here would make the later check for a changed text pass without a real value
    // before the drag.
    ASSERT_FALSE(x1Before.empty());
    QTest::mouseMove(panel, grab + QPoint(40, 0));
    // The cursor jumps to the mouse and does not keep the 3 pixels between them, so it has moved
    // 43 pixels in all.
    EXPECT_EQ(CursorX1Pos, grab.x() + 40);
    // The drag ran the cursor statistics and the grid fill the panel installed.
    EXPECT_EQ(CursorX1PlotX, PanelXToPlotX(CursorX1Pos));
    EXPECT_EQ(StatGrid.Cell(2, 1), CursorX1Texts[1]);
    EXPECT_NE(StatGrid.Cell(2, 1), x1Before);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, grab + QPoint(40, 0));
    EXPECT_EQ(X1Grabbed, 0);
    EXPECT_EQ(ZoomHistoryCount, 1);  // a cursor drag is no rubber band
    keepPicture("gesture_cursor_drag");

    ToggleYCursorsFromButton(40);
    EXPECT_EQ(ShowY1Y2, 1);
    EXPECT_EQ(Y1CursorPoint, QPoint(plotBegin, 140));
    // The composition drew the y1 readout at that point; its handle at the plot's left end is dragged.
    ASSERT_EQ(Y1ReadoutArea, 1);
    const int boxY = Y1ReadoutBox.Y;
    const QPoint y1Grab(AreaPlotLefts[1] + 5, 141);
    QTest::mousePress(panel, Qt::LeftButton, {}, y1Grab);
    EXPECT_EQ(Y1Grabbed, 1);
    QTest::mouseMove(panel, y1Grab + QPoint(30, 20));
    EXPECT_EQ(Y1CursorPoint, y1Grab + QPoint(30, 20));
    EXPECT_EQ(ReadoutMousePos, y1Grab + QPoint(30, 20));
    // The press was at 141, one pixel below the cursor at 140. The cursor takes the mouse position
    // 161, so the box moves 21 pixels for a drag of 20.
    EXPECT_EQ(Y1ReadoutBox.Y, boxY + 21);  // the readout followed the cursor
    QTest::mouseRelease(panel, Qt::LeftButton, {}, y1Grab + QPoint(30, 20));
    EXPECT_EQ(Y1Grabbed, 0);
    keepPicture("gesture_y_cursor_drag");
}

}  // namespace
}  // namespace qor
