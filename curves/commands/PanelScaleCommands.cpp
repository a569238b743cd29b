/*
 * Changes the visible time window and the vertical factors of the areas, and tells which cursor a
 * point grabs. ScaleCommand alters Y factors or TimeBase; a new TimeBase goes to ShowTimeBase for
 * the button hints and to ApplyTimeBase, which rebuilds the window around its middle. Zoom and
 * PushZoomStep share ZoomHistory, whose entries count from 1 with ZoomHistoryCount as the current
 * one. A history step and PushZoomStep work the other way round from ApplyTimeBase: they set the
 * window first and derive TimeBase from it.
 */
#include "curves/commands/PanelScaleCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/statistics/ValueReadouts.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/ViewRange.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"

namespace qor {

double MinTimeBase = 0.03;
uint8_t Y1Grabbed = 0;
uint8_t Y2Grabbed = 0;

namespace {

constexpr float kYFactorStep = 0.1f;
constexpr int kXCursorGrabHalfWidth = 10;
constexpr int kScaleCursorMarkerBand = 12;
// Distance to either side of the line: a cursor at y 200 is grabbed from 197 to 203.
constexpr int kYCursorGrabDistance = 3;

bool scaleDataBusy() {
    return CurveLoadBusy || CurveDrawBusy;
}

int scalePlotWidthAtLeastOne() {
    return std::max(PlotWidth, 1);
}

bool haveData() {
    return DataEndTime > DataBeginTime;
}

// The areas a Y code acts on: one area 1..32, or all 32 for kAllAreas; none for anything else.
template <typename F>
void forAreas(int area, F f) {
    if (area == kAllAreas) {
        for (int a = 1; a <= kAreaCount; ++a) f(a);
    } else if (IsValidArea(area)) {
        f(area);
    }
}

void timeBaseChanged() {
    ShowTimeBase();
    ApplyTimeBase();
}

// The span of the view range (days).
double viewRangeSpanDays() {
    const TViewWindow view = ViewRangeNow();
    return view.End - view.Begin;
}

// The entry must have passed historyEntryHoldsView. TimeBase is not stored but derived, so the
// window has to be set before its span is read; a plot resized since then gets a fitting value.
void applyHistoryEntry(int entry) {
    ZoomHistoryCount = entry;
    const TZoomStep& step = ZoomHistory[entry];
    SetViewRange(step.ViewBegin, step.ViewEnd);
    XRangeLow = step.XRangeLow;
    XRangeHigh = step.XRangeHigh;
    TimeBase = viewRangeSpanDays() * kMsPerDay / scalePlotWidthAtLeastOne();
    ComputeTransformsUpTo(kAreaCount);
    RequestAllRefresh();
}

// Besides the index range this refuses entries without a positive length, which would give a time
// base of 0 or less.
bool historyEntryHoldsView(int entry) {
    return entry >= 1 && entry <= kZoomHistorySize &&
           ZoomHistory[entry].ViewEnd > ZoomHistory[entry].ViewBegin;
}

// A format with a single number ignores b. The text is an argument and not the format, so a
// percent sign in it is printed as it stands; a result over 511 characters is cut.
std::string hint(const char* format, const std::string& text, double a, double b = 0) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, text.c_str(), a, b);
    return buffer;
}

void resetDisplayRangesToData() {
    CountAreaCurves();
    const int areas = CountUsedAreas();
    for (int area = 1; area <= areas; ++area) {
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
            if (info == nullptr) continue;
            info->DisplayMax = info->DataMax;
            info->DisplayMin = info->DataMin;
        }
    }
}

// A cursor line can be taken only near its two ends. A line from panel y 100 to 300, border
// included, is open to a grab at 100 to 112 and at 288 to 300.
bool inMarkerBand(int y, int top, int bottom) {
    const int bandTop = FrameBorder + top;
    const int bandBottom = FrameBorder + bottom;
    return (y >= bandTop && y <= bandTop + kScaleCursorMarkerBand) ||
           (y >= bandBottom - kScaleCursorMarkerBand && y <= bandBottom);
}

// The handles lie at the left and right edges of the plot: with a left edge of 60 and a width of
// 800, x must be 60 to 72 or 848 to 860. An invalid area counts from x 0.
bool yCursorGrabbed(int x, int y, int area, int lineY) {
    if (std::abs(y - lineY) > kYCursorGrabDistance) return false;
    const int left = IsValidArea(area) ? AreaPlotLefts[area] : 0;
    return (x >= left && x <= left + kScaleCursorMarkerBand) ||
           (x >= left + PlotWidth - kScaleCursorMarkerBand && x <= left + PlotWidth);
}

}  // namespace

// Steps down by 0.1 as long as the factor is at least 0.3: 0.35 becomes 0.25, which then stays.
float CompressedYFactor(float factor) {
    return factor >= 0.3f ? factor - kYFactorStep : factor;
}

// The step ends at 1.0, so 0.95 becomes 1.0 and not 1.05. A factor already above 1 is returned as
// it is and not pulled back.
float ExpandedYFactor(float factor) {
    if (factor > 0.99f) return factor;
    return std::min(factor + kYFactorStep, 1.0f);
}

double WholeDataTimeBase() {
    if (!haveData()) return kMsPerDay;
    return (DataEndTime - DataBeginTime) * kMsPerDay / scalePlotWidthAtLeastOne();
}

void ScaleCommand(int area, int code) {
    switch (code) {
        case kScaleYCompress:
            if (scaleDataBusy()) return;
            forAreas(area, [](int a) { AreaYFactors[a] = CompressedYFactor(AreaYFactors[a]); });
            RequestAllRefresh();
            return;
        case kScaleYExpand:
            // Expand waits for loading and drawing to finish, whereas compress gives up at once
            // while they run.
            if (!WaitDataIdle()) return;
            forAreas(area, [](int a) { AreaYFactors[a] = ExpandedYFactor(AreaYFactors[a]); });
            RequestAllRefresh();
            return;
        case kScaleTimeBaseUp: {
            if (haveData()) {
                // With 60 ms per pixel for all data, 50 becomes 55, and 55 stays because 60.5
                // would pass the limit. Without data there is no limit.
                const double whole = WholeDataTimeBase();
                if (!(TimeBase * 1.1 < whole)) return;  // already (nearly) all data: no step, no clamp
                TimeBase = std::min(TimeBase * 1.1, whole);
            } else {
                TimeBase *= 1.1;
            }
            timeBaseChanged();
            return;
        }
        case kScaleTimeBaseMin:
            TimeBase = MinTimeBase;
            timeBaseChanged();
            return;
        case kScaleTimeBaseDown:
            // Tests the result before taking the step: 0.04 may go to 0.036, but 0.033 stays
            // because 0.0297 lies below the minimum of 0.03.
            if (!(TimeBase - 0.1 * TimeBase > MinTimeBase)) return;
            TimeBase *= 0.9;
            timeBaseChanged();
            return;
        case kScaleTimeBaseMax:
            TimeBase = WholeDataTimeBase();
            timeBaseChanged();
            return;
        default:
            return;
    }
}

void ApplyTimeBase() {
    // Written back to TimeBase itself, so that a smaller value such as 0.03 becomes 0.1 and agrees
    // with the window built below.
    if (TimeBase < kLowestTimeBase) TimeBase = kLowestTimeBase;
    const double span = PlotWidth * TimeBase / kMsPerDay;
    const TViewWindow view = ViewRangeNow();
    const double middle = (view.Begin + view.End) / 2;
    // A window that would start before the data is moved right, not shortened. With a middle 5 s
    // after the data begin and a span of 20 s, it runs from 0 to 20 s; data of only 15 s then cuts
    // the end to 15.
    const double begin = std::max(middle - span / 2, DataBeginTime);
    // The end is cut at the data end only where the data end lies inside the window: a live window that
    // runs ahead of the newest sample keeps its length instead of ending before it begins.
    const double end = begin + span > DataEndTime && DataEndTime > begin ? DataEndTime : begin + span;
    SetViewRange(begin, end);
    ComputeTransformsUpTo(kAreaCount);
    RequestAllRefresh();
}

std::array<std::string, 4> TimeBaseHints() {
    // In the chosen language, as every tool tip of the tool bar.
    const std::string& increase = LangText(LangSection::ShowTip, 36);
    // A value follows "Set time interval to" after one blank, whether or not the text ends in one.
    const std::string setTo = TrimText(LangText(LangSection::ShowTip, 37)) + " ";
    const std::string& decrease = LangText(LangSection::ShowTip, 38);
    const std::string toMax = TrimText(LangText(LangSection::ShowTip, 50)) + " ";
    // Every hint ends with the increase text, the decrease button's too: the buttons show it that way.
    const std::string tail = "\r" + increase;
    // The number in brackets is the current time base, the one before it the value the button
    // would set: the minimum hint ends in 0.030ms(10.000ms) before its tail when TimeBase is 10.
    return {hint("%s(%.3fms)", increase, TimeBase) + tail, hint("%s(%.3fms)", decrease, TimeBase) + tail,
            hint("%s%.3fms(%.3fms)", setTo, MinTimeBase, TimeBase) + tail,
            hint("%s%.3fms(%.3fms)", toMax, WholeDataTimeBase(), TimeBase) + tail};
}

void ShowTimeBase() {
    if (!PanelCommands.ShowTimeBaseHints) return;
    const auto hints = TimeBaseHints();
    PanelCommands.ShowTimeBaseHints(hints[0], hints[1], hints[2], hints[3]);
}

void Zoom(int code) {
    if (scaleDataBusy()) return;
    switch (code) {
        case kZoomBack:
            // Entry 1 is the oldest, so there is nothing to go back to from it.
            if (ZoomHistoryCount > 1 && historyEntryHoldsView(ZoomHistoryCount - 1))
                applyHistoryEntry(ZoomHistoryCount - 1);
            return;
        case kZoomForward:
            if (ZoomHistoryCount > kZoomHistorySize - 1) return;
            if (historyEntryHoldsView(ZoomHistoryCount + 1)) applyHistoryEntry(ZoomHistoryCount + 1);
            return;
        case kZoomAll: {
            if (PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(true);
            ViewPaused = true;
            SetPlayTimerEnabled(false);
            SetViewRange(DataBeginTime, DataEndTime);
            XRangeLow = 0;
            XRangeHigh = MaxSpectrumFrequency;
            // Tested after the window has been set, so the span compared is that of the whole data
            // and not of the view just left. A shorter recording keeps the display ranges it has.
            if (viewRangeSpanDays() * kMsPerDay > AutoScaleTimeLimit) resetDisplayRangesToData();
            ResetZoomHistory();
            TimeAxisActive = true;
            ComputeTransformsUpTo(kAreaCount);
            RequestAllRefresh();
            if (PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(false);
            return;
        }
        default:
            return;
    }
}

// Does not redraw: unlike applyHistoryEntry it leaves the transforms and the refresh to the
// caller.
void PushZoomStep(double begin, double end, double xLow, double xHigh) {
    const int current = std::clamp<int>(ZoomHistoryCount, 1, kZoomHistorySize);
    const TViewWindow before = ViewRangeNow();
    // The entry is overwritten with the view as it is now, so moves made since it was entered are
    // what Zoom back returns to.
    ZoomHistory[current] = {before.Begin, before.End, XRangeLow, XRangeHigh};
    // A window of no length would make the entry unusable for back and forward.
    if (end == begin) end = begin + 1.0 / kMsPerDay;
    SetViewRange(begin, end);
    TimeBase = (end - begin) * kMsPerDay / scalePlotWidthAtLeastOne();
    XRangeLow = xLow;
    XRangeHigh = xHigh;
    // In a full history the count stays at kZoomHistorySize, and the new view replaces the entry
    // stored a moment ago.
    ZoomHistoryCount = std::min(current + 1, kZoomHistorySize);
    ZoomHistory[ZoomHistoryCount] = {begin, end, XRangeLow, XRangeHigh};
}

void HitTestXCursors(int x, int y) {
    X1Grabbed = 0;
    X2Grabbed = 0;
    if (ShowX1X2 == 0) return;
    const int areas = std::clamp<int>(AreaCount, 0, kAreaCount);
    for (int area = 1; area <= areas; ++area) {
        if (!inMarkerBand(y, CursorLineTops[area], CursorLineBottoms[area])) continue;
        // Both flags can be set by one press: with the cursors at 100 and 115, a press at 108 is
        // within 10 pixels of each.
        if (std::abs(x - CursorX1Pos) <= kXCursorGrabHalfWidth) X1Grabbed = -1;
        if (std::abs(x - CursorX2Pos) <= kXCursorGrabHalfWidth) X2Grabbed = -1;
    }
}

void HitTestYCursors(int x, int y) {
    Y1Grabbed = 0;
    Y2Grabbed = 0;
    if (ShowY1Y2 == 0) return;
    if (yCursorGrabbed(x, y, Y1ReadoutArea, Y1CursorPoint.y())) Y1Grabbed = 1;
    if (yCursorGrabbed(x, y, Y2ReadoutArea, Y2CursorPoint.y())) Y2Grabbed = 1;
}

// When both handles cover the point the answer is 2, while HitTestYCursors would flag both.
int YCursorHandleAt(int x, int y) {
    if (ShowY1Y2 == 0) return 0;
    if (yCursorGrabbed(x, y, Y2ReadoutArea, Y2CursorPoint.y())) return 2;
    if (yCursorGrabbed(x, y, Y1ReadoutArea, Y1CursorPoint.y())) return 1;
    return 0;
}

// MaxSpectrumFrequency and TimeAxisActive come from the transforms header, so this also resets
// state used outside these commands. TimeBase, the window and the zoom history are left as they
// are.
void ResetScaleCommandState() {
    MinTimeBase = 0.03;
    MaxSpectrumFrequency = 0;
    Y1Grabbed = Y2Grabbed = 0;
    TimeAxisActive = true;
}

}  // namespace qor
