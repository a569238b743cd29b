/*
 * Changes what the panel shows and moves the visible time window through the loaded data.
 * ToggleViewOption flips or advances one setting per code and requests the matching redraw.
 * PlayCommand sets speed and direction and starts the play timer; each PlayTimerTick then runs
 * PlayTick, which shifts the window by PlayStep, draws it and stops the timer at either end of the
 * data. Jumps and single steps pause the view instead. The window moves take their length from
 * PlotWidth times ViewMsPerPixel, so TimeBase has to be copied to ViewMsPerPixel before the span
 * is computed.
 */
#include "curves/commands/PanelPlayback.h"

#include <algorithm>
#include <cmath>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/ViewRange.h"
#include "model/DateTime.h"
#include "model/Systems.h"

namespace qor {

double PlayStep = 150.0;
double PlayStepBase = 25.0;
uint8_t PlayBackward = 0;
double PlayBasePeriodSeen = 0;

namespace {

bool dataBusy() {
    return CurveLoadBusy || CurveDrawBusy;
}

// Keeps the division in ApplyPlayTimeBaseRule defined while the plot has no width.
int plotWidthAtLeastOne() {
    return std::max(PlotWidth, 1);
}

int playbackUsedAreas() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

// Uses the scale the view is built with, not TimeBase: 1000 pixels at 10 ms per pixel give 10,000
// ms, returned as a fraction of a day.
double viewSpanDays() {
    return PlotWidth * ViewMsPerPixel / kMsPerDay;
}

// The comparison is exact, which suits a window set from DataBeginTime and DataEndTime themselves.
bool viewIsWholeData() {
    return ViewEndTime == DataEndTime && ViewBeginTime == DataBeginTime;
}

bool backwardAllowed() {
    return ViewBeginTime > DataBeginTime || viewIsWholeData();
}

// A view ending within 1 ms of the data end counts as being at the end. The whole-data view is let
// through all the same, since ApplyPlayTimeBaseRule can give it a shorter window that has room to
// move.
bool forwardAllowed() {
    return ViewEndTime + 1.0 / kMsPerDay < DataEndTime || viewIsWholeData();
}

// Clears ViewPaused before the timer runs, because PlayTick draws the areas only when the view was
// not paused on entry.
void startPlaying(bool backward) {
    PlayBackward = backward ? 1 : 0;
    ViewPaused = false;
    SetPlayTimerEnabled(true);
}

void redrawAfterMove() {
    ComputeTransformsUpTo(kAreaCount);
    RequestAllRefresh();
}

// The phase of the time grid stays within one grid step so that the grid moves with the data.
void advanceGridPhase(double by) {
    // With a grid step of 1000 ms, a phase of 900 moved by 150 becomes 1050 and wraps to 50.
    // Without a grid step there is nothing to wrap at.
    GridPhaseMs += by;
    if (GridStepMs > 0 && GridPhaseMs > GridStepMs) GridPhaseMs -= GridStepMs;
}

void drawAllCaptions() {
    for (int area = 1; area <= playbackUsedAreas(); ++area) DrawAreaCaption(area);
}

// A slot without a buffer is skipped here, but ApplyColorScheme has already counted it, so the
// curves after it keep their colours.
void recolourBuffer(int area, int slot, int colorIndex) {
    TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
    if (info != nullptr) info->Color = CurveColors[colorIndex];
}

}  // namespace

// Growth ends at 100 times the base: with a base of 25, 2475 becomes 2500 and 2500 stays.
double AcceleratedPlayStep(double step, double base) {
    return base * 100 > step ? step + base : step;
}

// The base is the floor for a step that is a multiple of it, as the defaults are: 50 becomes 25,
// and 25 stays.
double DeceleratedPlayStep(double step, double base) {
    return step > base ? step - base : base;
}

// Rounds up, so that a partly filled last column still fits: 7 areas in 3 columns need 3 rows. A
// column count below 1 is treated as one column.
int RowsForColumns(int areaCount, int columns) {
    if (columns < 1) return areaCount;
    return areaCount / columns + (areaCount % columns != 0 ? 1 : 0);
}

void ApplyColorScheme() {
    const bool restartPerArea = ColorScheme == 2 || ColorScheme == 4;
    int running = 0;
    CountAreaCurves();
    for (int area = 1; area <= kAreaCount; ++area) {
        if (AreaCurveCounts[area] <= 0) continue;
        if (restartPerArea) running = 0;
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            // The index runs from 1 to kSlotsPerArea and starts again at 1, so it is never 0.
            // Areas without curves do not advance it.
            running = running % kSlotsPerArea + 1;
            recolourBuffer(area, slot, running);
        }
        AreaDirty[area] = 1;
    }
}

void ToggleViewOption(int code) {
    switch (code) {
        case kToggleYCoordinate:
            ShowYCoordinate = ShowYCoordinate ? 0 : 1;
            RequestAllRefresh();
            return;
        case kToggleVariableName:
            ShowVariableName = ShowVariableName ? 0 : 1;
            RequestAllRefresh();
            return;
        case kToggleValueDisplay:
            if (!WaitDataIdle()) return;
            ValueDisplayOn = ValueDisplayOn ? 0 : 1;
            RequestComposeView(true);
            return;
        case kToggleX1X2: {
            if (!WaitDataIdle()) return;
            // The captions go into the area pictures, which the online refresh draws on its own thread under
            // the curve data lock, area by area: drawn under it as well, they wait for the area being drawn
            // (a picture takes one painter at a time), and the statistics read samples no round appends to.
            const TCurveDataLock lock = LockCurveData();
            // One pixel off the present position, so that the remembered position cannot equal the
            // current one.
            CursorX1Previous = CursorX1Pos - 1;
            CursorX2Previous = CursorX2Pos - 1;
            CursorX1PlotX = PanelXToPlotX(CursorX1Pos);
            CursorX2PlotX = PanelXToPlotX(CursorX2Pos);
            ShowX1X2 = ShowX1X2 ? 0 : 1;
            if (ShowX1X2 && PanelCommands.ShowStatGridFirstPage) PanelCommands.ShowStatGridFirstPage();
            // The grid follows the cursors now shown: switched off, their columns empty at once.
            if (!ShowX1X2) StatGridDirty = 1;
            // Switching the cursors on in a view that is not paused skips the statistics here;
            // PlayTick, for one, recomputes them on each tick.
            if (ViewPaused || !ShowX1X2) RefreshCursorStatistics();
            drawAllCaptions();
            RequestComposeView(true);
            return;
        }
        case kToggleGrid: {
            // One area with a visible grid is enough to hide the grid everywhere; only when it is
            // hidden in every area does the toggle show it. Areas in mixed states are thus brought
            // to one state.
            bool anyShown = false;
            for (int area = 1; area <= kAreaCount; ++area) anyShown |= AreaSettings[area].GridHidden == 0;
            for (int area = 1; area <= kAreaCount; ++area) AreaSettings[area].GridHidden = anyShown ? 1 : 0;
            RequestAllRefresh();
            return;
        }
        case kToggleBarGraph:
            BarGraphOn = BarGraphOn == 0 ? -1 : 0;
            RequestAllRefresh();
            return;
        case kNextBarStyle:
            BarGraphStyle = BarGraphStyle > 4 ? 1 : static_cast<int16_t>(BarGraphStyle + 1);
            RequestAllRefresh();
            return;
        case kNextColorScheme:
            ColorScheme = ColorScheme > 3 ? 1 : ColorScheme + 1;
            ApplyColorScheme();
            RequestHighlightSelectedArea();
            RequestAllRefresh();
            return;
        case kNextColumnCount: {
            if (!WaitDataIdle()) return;
            // Raised only after the wait has succeeded and lowered at the end of this case; a
            // return added in between would leave it set.
            ColumnSwitchBusy = true;
            ColumnCount = ColumnCount > 3 ? 1 : static_cast<int16_t>(ColumnCount + 1);
            AreaCount = CountUsedAreas();
            RowsPerColumn = static_cast<int16_t>(RowsForColumns(AreaCount, ColumnCount));
            const int clientHeight =
                PanelCommands.FrameClientHeight ? PanelCommands.FrameClientHeight() : PanelHeight;
            const int rows = std::max<int>(RowsPerColumn, 1);
            // Each row carries its own time strip, so the strips are taken off once per row and
            // the borders once in all. If they use 100 of 1000 pixels together, three rows get 300
            // each.
            const int height = (clientHeight - 2 * FrameBorder - kTimeStripHeight * rows) / rows;
            for (int i = 0; i < playbackUsedAreas(); ++i) {
                TAreaSettings& settings = AreaSettings[i + 1];
                // Areas fill a column from top to bottom before the next one starts: 7 areas with
                // 3 rows put areas 1 to 3 in column 1, 4 to 6 in column 2 and 7 in column 3.
                settings.AreaColumn = static_cast<uint8_t>(i / rows + 1);
                settings.FixedHeight = 0;
                settings.AreaHeight = static_cast<int16_t>(std::clamp(height, 0, 32767));
            }
            RequestAllRefresh();
            // The area heights have just changed, so the y cursors are put back inside area 1: at
            // a height of 400 they stand 100 and 300 pixels below its top.
            if (ShowY1Y2) {
                const int plotBegin = FrameBorder + LeftStripWidth + YScaleWidth;
                Y1CursorPoint = QPoint(plotBegin, FrameBorder + AreaSettings[1].AreaHeight / 4);
                Y2CursorPoint = QPoint(plotBegin, FrameBorder + AreaSettings[1].AreaHeight * 3 / 4);
                RequestComposeView(true);
            }
            ColumnSwitchBusy = false;
            return;
        }
        case kToggleY1Y2:
            if (!WaitDataIdle()) return;
            Y1CursorPoint.setX(FrameBorder + LeftStripWidth + YScaleWidth);
            Y2CursorPoint.setX(Y1CursorPoint.x());
            ShowY1Y2 = ShowY1Y2 ? 0 : 1;
            RequestComposeView(true);
            return;
        default:
            return;
    }
}

void ToggleXCursorsFromButton() {
    if (ShowX1X2 == 0) {
        // The positions must be set before the toggle, which converts them to plot coordinates and
        // may compute statistics from them. A plot 800 pixels wide puts them 200 and 600 pixels
        // from its left edge.
        const int plotBegin = FrameBorder + LeftStripWidth + YScaleWidth;
        CursorX1Pos = plotBegin + PlotWidth / 4;
        CursorX2Pos = plotBegin + 3 * PlotWidth / 4;
    }
    ToggleViewOption(kToggleX1X2);
}

void ToggleYCursorsFromButton(int frameScrollY) {
    // Only the heights are set here, on switching off as well as on; the toggle itself supplies
    // the x position of both cursors.
    Y1CursorPoint.setY(frameScrollY + 100);
    Y2CursorPoint.setY(frameScrollY + 300);
    ToggleViewOption(kToggleY1Y2);
}

void PlayCommand(int code) {
    if (code < kPlayToBegin || code > kPlayStepForward) return;
    // Stop is the one command accepted while curves are loading or being drawn, so playback can be
    // halted at any moment.
    if (code != kPlayStop && dataBusy()) return;
    switch (code) {
        case kPlayToBegin:
            SetPlayTimerEnabled(false);
            ViewPaused = true;
            // Must come before viewSpanDays, which reads ViewMsPerPixel; otherwise the new window
            // would have the length of the old scale.
            ViewMsPerPixel = TimeBase;
            SetViewRange(DataBeginTime, DataBeginTime + viewSpanDays());
            redrawAfterMove();
            return;
        case kPlayBackwardFaster:
        case kPlayBackwardSlower:
            if (!backwardAllowed()) return;
            PlayStep = code == kPlayBackwardFaster ? AcceleratedPlayStep(PlayStep, PlayStepBase)
                                                   : DeceleratedPlayStep(PlayStep, PlayStepBase);
            ApplyPlayTimeBaseRule();
            startPlaying(true);
            return;
        case kPlayStop:
            SetPlayTimerEnabled(false);
            ViewPaused = false;
            return;
        case kPlayForwardSlower:
        case kPlayForwardFaster:
            // Forward play has no test for room ahead: when the window already reaches the data
            // end, the first PlayTick sets it exactly there and stops the timer.
            PlayStep = code == kPlayForwardFaster ? AcceleratedPlayStep(PlayStep, PlayStepBase)
                                                  : DeceleratedPlayStep(PlayStep, PlayStepBase);
            ApplyPlayTimeBaseRule();
            startPlaying(false);
            return;
        case kPlayToEnd:
            ViewPaused = true;
            SetPlayTimerEnabled(false);
            ViewMsPerPixel = TimeBase;
            SetViewRange(DataEndTime - viewSpanDays(), DataEndTime);
            redrawAfterMove();
            return;
        case kPlayStepBack:
        case kPlayStepForward:
            if (MoveViewOneStep(code)) redrawAfterMove();
            return;
        default:
            return;
    }
}

bool MoveViewOneStep(int code) {
    if (dataBusy()) return false;
    if (code == kPlayStepBack) {
        if (!backwardAllowed()) return false;
        SetPlayTimerEnabled(false);
        ViewPaused = true;
        ApplyPlayTimeBaseRule();
        ViewMsPerPixel = TimeBase;
        // A view closer than one step to the data begin stays where it is.
        if ((ViewBeginTime - DataBeginTime) * kMsPerDay > PlayStep) {
            // The end follows from the time base just applied and not from the old end, so a step
            // out of the whole-data view can also shorten the window.
            const double begin = ViewBeginTime - PlayStep / kMsPerDay;
            SetViewRange(begin, begin + viewSpanDays());
            advanceGridPhase(PlayStep);
        }
        return true;
    }
    if (code != kPlayStepForward || !forwardAllowed()) return false;
    SetPlayTimerEnabled(false);
    ApplyPlayTimeBaseRule();
    ViewMsPerPixel = TimeBase;
    ViewPaused = true;
    const double begin = ViewBeginTime + PlayStep / kMsPerDay;
    SetViewRange(begin, begin + viewSpanDays());
    GridPhaseMs -= PlayStep;
    if (GridStepMs > 0 && GridPhaseMs > GridStepMs) GridPhaseMs -= GridStepMs;
    return true;
}

void PlayTick() {
    if (CurveLoadBusy) return;
    // The tick draws the areas and their captions: under the curve data lock, as every drawing of the area
    // pictures is, so that no other thread draws a picture meanwhile.
    const TCurveDataLock lock = LockCurveData();
    // Read before the move, because stopAtEnd sets ViewPaused and the last window would then not
    // be drawn.
    const bool wasPlaying = !ViewPaused;
    ViewMsPerPixel = TimeBase;
    const double span = viewSpanDays();
    // Whole grid steps leave the grid looking the same, so only the rest shifts its phase: a play
    // step of 150 ms on a 100 ms grid moves it by 50.
    const double remainder = GridStepMs > 0 ? PlayStep - std::trunc(PlayStep / GridStepMs) * GridStepMs : 0;
    auto stopAtEnd = [] {
        SetPlayTimerEnabled(false);
        ViewPaused = true;
    };
    double begin = ViewBeginTime;
    if (PlayBackward) {
        // With 100 ms left and a step of 150 the window is set exactly to the data begin and
        // playback stops, so it never starts before the data.
        if ((begin - DataBeginTime) * kMsPerDay > PlayStep) {
            begin -= PlayStep / kMsPerDay;
        } else {
            begin = DataBeginTime;
            stopAtEnd();
        }
        GridPhaseMs += remainder;
        if (GridPhaseMs >= GridStepMs) GridPhaseMs -= GridStepMs;
    } else {
        if (DataEndTime - span > begin) {
            begin += PlayStep / kMsPerDay;
        } else {
            begin = DataEndTime - span;
            stopAtEnd();
        }
        GridPhaseMs -= remainder;
        // The phase runs negative in forward play and is kept above minus one grid step: on a 100
        // ms grid, -80 less 50 is -130 and becomes -30. One correction is enough because the
        // remainder is smaller than a grid step.
        if (-GridStepMs >= GridPhaseMs) GridPhaseMs += GridStepMs;
    }
    SetViewRange(begin, begin + span);
    ComputeTransformsUpTo(kAreaCount);
    // The tick that reaches an end has just paused the view; it still draws that last window, so that the
    // picture shows where the view stopped.
    if (wasPlaying) {
        // Realtime data is drawn through the hook, and only while MonitoringOn is off; otherwise
        // the tick moves the window and leaves the areas undrawn.
        if (RealtimeDataMode) {
            if (!MonitoringOn && PanelExtensions.DrawAreasRealtime) PanelExtensions.DrawAreasRealtime();
        } else {
            DrawAreasTimeBase();
        }
    }
    RefreshCursorStatistics();
    drawAllCaptions();
    RequestComposeView(true);
    // The next refresh need not redraw the areas for this move alone.
    ViewStateSnapshot.ViewBeginTime = ViewBeginTime;
    ViewStateSnapshot.ViewEndTime = ViewEndTime;
    if (PanelExtensions.BroadcastCursorTime) PanelExtensions.BroadcastCursorTime();
}

void ApplyPlayTimeBaseRule() {
    // The 0.001 absorbs rounding when TimeBase was itself derived from the whole range. 60,000 ms
    // on 1000 pixels are 60 ms per pixel; a time base of 60 then drops to 10 with a base period of
    // 2 ms.
    if (TimeBase + 0.001 >= (DataEndTime - DataBeginTime) * kMsPerDay / plotWidthAtLeastOne())
        TimeBase = 5 * BasePeriodMs;
}

void PlayTimerTick() {
    // A speed chosen through PlayCommand lasts until the base period changes. A period of 2 ms
    // gives the initial values again, a step of 150 and a base of 25, with a time base of 10.
    if (BasePeriodMs != PlayBasePeriodSeen) {
        PlayBasePeriodSeen = BasePeriodMs;
        PlayStep = 75 * BasePeriodMs;
        PlayStepBase = 12.5 * BasePeriodMs;
        TimeBase = 5 * BasePeriodMs;
        GridPhaseMs = 0;
    }
    PlayTick();
}

void ResetPlaybackState() {
    PlayStep = 150.0;
    PlayStepBase = 25.0;
    PlayBackward = 0;
    // Zero makes the next timer tick take its defaults from any nonzero base period.
    PlayBasePeriodSeen = 0;
    SetPlayTimerEnabled(false);
}

}  // namespace qor
