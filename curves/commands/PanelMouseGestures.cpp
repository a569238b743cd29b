/*
 * Turns presses, moves, releases and wheel notches on the curve panel into changes of the view
 * window, the area heights, the curve offsets and the curve places. A press hit-tests the point
 * and records in the variables below which gesture has begun; each move advances it, and the
 * release completes it and clears most of that record. A gesture therefore works only in the order
 * press, move, release, with the coordinates of one panel throughout. The small calculations
 * (heights, offsets, windows, time base) are separate functions, and most of them only return a
 * result for the handlers to store. Calls to the window go through the hooks in PanelPointer, each
 * tested before use because it may be unset.
 */
#include "curves/commands/PanelMouseGestures.h"

#include <algorithm>
#include <cmath>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelExtensions.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/CurveMoves.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/commands/PanelZones.h"
#include "curves/commands/ViewCommands.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/PickedHighlight.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/ValueReadouts.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/ViewRange.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

// The area whose plot was pressed, 0 for none. Moves do not update it, so at the release it still
// names the area where the gesture began.
int32_t AreaUnderMouse = 0;
// Area and slot of the legend handle pressed, with either the left or the right button. Both are 0
// when no handle is held, and the release code tests both before it moves or removes a curve.
int32_t LegendHitArea = 0;
int32_t LegendHitSlot = 0;
int32_t StatGridArea = 0;
int32_t StatGridRow = 0;
// Written only when a press gets as far as the rubber-band test, whereas MouseDownY is written at
// every left or right press. Only the rubber band may rely on it.
int32_t MouseDownX = 0;
int16_t MouseDownY = 0;
int16_t ResizeArea = 0;
int32_t ResizeStartHeight = 0;
bool ResizingArea = false;
QPoint RubberBandStart;
QRect RubberBandRect;
// -1 while the time strip is dragged, 0 otherwise; it is tested only for being nonzero.
int32_t TimeDragActive = 0;
int32_t TimeDragLastX = 0;
int32_t TimeDragPlotWidth = 0;
// The window at the press. Moves use only its width, so the span stays the same through the whole
// drag while the window itself shifts.
double TimeDragViewBegin = 0;
double TimeDragViewEnd = 0;
uint8_t YScaleHit = 0;
int16_t YScaleDragArea = 0;
int16_t YScaleDragCurve = 0;
int32_t YScaleDragLastY = 0;
bool InsertionMarkShown = false;
int32_t InsertionMarkArea = 0;
// The rectangle that pointer positions are held in during a rubber band. A null rectangle means no
// limit.
QRect PointerClip;
TPanelPointerHooks PanelPointer;

namespace {

constexpr float kMinYFactor = 0.01f;
constexpr float kMaxYFactor = 100.0f;
constexpr int kXCursorHoverHalfWidth = 5;
constexpr int kCursorMarkerBand = 12;

// AreaCount held to 0..kAreaCount, so loops from 1 to this value stay within the areas even if the
// count is out of range.
int usedAreas() {
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

// True for any spectrum or filter flag. It decides whether an area's horizontal axis is treated as
// time and which value range a vertical zoom changes.
bool areaShowsTransform(int area) {
    const TAreaSettings& s = AreaSettings[area];
    return s.FftAmplitude || s.FftPhase || s.FftDb || s.FftLowPass || s.FftHighPass || s.FftBandPass ||
           s.FftBandStop;
}

void setCursor(int index) {
    if (PanelPointer.SetPanelCursor) PanelPointer.SetPanelCursor(index);
}

void takeFocus() {
    if (PanelPointer.TakeFocus) PanelPointer.TakeFocus();
}

// Kinds 11, 21 and 31 are the ones startCurveDrag sets for numeric, bit and text curves; 0 is what
// endRelease leaves behind and is accepted as well.
bool isPanelCurveDrag() {
    return SelectedSignalKind == 0 || SelectedSignalKind == 11 || SelectedSignalKind == 21 ||
           SelectedSignalKind == 31;
}

void clearLegendHit() {
    LegendHitArea = 0;
    LegendHitSlot = 0;
}

// The cursor list's index for a place: the first for colour schemes 2 and 3, the second otherwise.
int schemeCursor(int light, int dark) {
    return (ColorScheme == 2 || ColorScheme == 3) ? light : dark;
}

int legendCursor(int area, int slot) {
    switch (CurveSlots[area][slot].ValueKind) {
        case kValueKindBit:
            return schemeCursor(2, 6);
        case kValueKindText:
            return schemeCursor(9, 10);
        default:
            return schemeCursor(1, 5);
    }
}

// The bands lie at both ends of the cursor line, edges included. With a line from y = 100 to y =
// 300 they cover 100..112 and 288..300; between them an X cursor gives no hover shape.
bool inMarkerBands(int area, int y) {
    const int top = FrameBorder + CursorLineTops[area];
    const int bottom = FrameBorder + CursorLineBottoms[area];
    return (y >= top && y <= top + kCursorMarkerBand) || (y >= bottom - kCursorMarkerBand && y <= bottom);
}

void drawCaptions() {
    for (int area = 1; area <= usedAreas(); ++area) DrawAreaCaption(area);
}

// The drag label and drag-tip item of a legend handle pressed with the left button.
void startCurveDrag(int area, int row) {
    // Connection 1, channel 5, name "Speed" gives the label "[1:5]Speed", or "[1.5]Speed" for a
    // bit. The tip item is "1:5:Speed", or "1:5:Speed(rpm)" with the comment "rpm".
    const TCurveSlot& slot = CurveSlots[area][row];
    const std::string name = slot.Name.str();
    const std::string port = std::to_string(slot.ConnectionNumber);
    const std::string number = std::to_string(slot.ChannelNumber);
    if (slot.ValueKind == kValueKindBit) {
        DraggedSignalLabel = "[" + port + "." + number + "]" + name;
        SelectedSignalKind = 21;
    } else {
        DraggedSignalLabel = "[" + port + ":" + number + "]" + name;
        SelectedSignalKind = slot.ValueKind == kValueKindText ? 31 : 11;
    }
    if (DraggedSignalLabel.size() > 250) DraggedSignalLabel.resize(250);
    std::string comment = slot.Comment.str();
    // An empty comment counts as blank too. Only then is the name trimmed; a name of nothing but
    // spaces becomes empty, since substr must not be called with npos as its start.
    const bool blank = comment.find_first_not_of(' ') == std::string::npos;
    std::string item = port + ":" + number + ":";
    if (blank) {
        const size_t first = name.find_first_not_of(' ');
        const size_t last = name.find_last_not_of(' ');
        item += first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    } else {
        item += name + "(" + comment + ")";
    }
    if (PanelPointer.AddDragTipItem) PanelPointer.AddDragTipItem(item);
    // SelectedArea equals the area passed in, because the press handler sets it before it calls
    // this function.
    StatGridArea = SelectedArea;
    StatGridRow = row;
    if (PanelPointer.RepaintStatGrid) PanelPointer.RepaintStatGrid();
}

// The selected area's plot, where the pointer is held while a rubber band is drawn.
QRect selectedPlotRect() {
    const int area = SelectedArea;
    const int left = AreaColumnLefts[area] + LeftStripWidth + YScaleWidth;
    // Built from two corner points, so right() and bottom() return exactly the second corner. The
    // clamp below can thus reach the full plot width and area height.
    return QRect(QPoint(left, AreaTops[area]),
                 QPoint(left + PlotWidth, AreaTops[area] + AreaSettings[area].AreaHeight));
}

QPoint clampToPointerClip(int x, int y) {
    if (PointerClip.isNull()) return {x, y};
    return {std::clamp(x, PointerClip.left(), PointerClip.right()),
            std::clamp(y, PointerClip.top(), PointerClip.bottom())};
}

// The grab is given back only if a clip was set, so a release without a rubber band does not call
// the hook. The clip is cleared afterwards because the test depends on it.
void releasePointer() {
    if (!PointerClip.isNull() && PanelPointer.GrabPointer) PanelPointer.GrabPointer(false);
    PointerClip = QRect();
}

// Converts the band's two x positions to fractions of the plot and applies them to the window.
// With a plot 1000 wide and a view of 10 s, a band from 200 to 400 becomes 2 s to 4 s after the
// view's start. Dragging to the left gives the same result, since the ends are sorted first.
void finishRubberBand(int x, int y) {
    const int plotWidth = std::max(PlotWidth, 1);
    const int a = PanelXToPlotX(MouseDownX);
    const int b = PanelXToPlotX(x);
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    const TViewWindow view = ViewRangeNow();
    const double span = view.End - view.Begin;
    const double tLo = view.Begin + span * lo / plotWidth;
    const double tHi = view.Begin + span * hi / plotWidth;
    // Over time the spectra keep their whole frequency range (which follows the sample periods alone, not
    // the window); over frequency the band chosen is the new range.
    double xLow = 0;
    double xHigh = MaxSpectrumFrequency;
    if (!TimeAxisActive) {
        xLow = XRangeLow + (XRangeHigh - XRangeLow) * lo / plotWidth;
        xHigh = XRangeLow + (XRangeHigh - XRangeLow) * hi / plotWidth;
    }
    // Times are in days, so the width is compared in milliseconds. A click without horizontal
    // movement has width 0 and does not zoom, but still recomputes the transforms and refreshes.
    const bool zooms = (tHi - tLo) * kMsPerDay > 2e-8 * MinTimeBase;
    if (zooms) PushZoomStep(tLo, tHi, xLow, xHigh);
    // The spectra and filters of the window now shown (computed before the window changes they would
    // show the window left behind).
    ComputeTransformsUpTo(usedAreas());
    if (zooms) {
        XRangeLow = xLow;
        XRangeHigh = xHigh;
        const int area = AreaUnderMouse;
        // An area with a rescale request keeps its vertical ranges here. Only the area pressed is
        // zoomed vertically; the time window applies to the whole view.
        if (IsValidArea(area) && AreaRescaleRequests[area] == 0) {
            for (int slot = 1; slot <= CountedSlots(area); ++slot) {
                TCurveSlot& s = CurveSlots[area][slot];
                TCurveBufferInfo* info = CurveBufferOf(s);
                if (!IsCurveSlotUsed(s) || info == nullptr) continue;
                // Spectra have a value range of their own, so the zoom changes the pair that
                // belongs to the view shown. Both values are passed by reference and overwritten
                // in the buffer's info.
                if (areaShowsTransform(area))
                    VerticalZoomRange(area, y, MouseDownY, info->SpectrumMax, info->SpectrumMin,
                                      s.VerticalOffset);
                else
                    VerticalZoomRange(area, y, MouseDownY, info->DisplayMax, info->DisplayMin,
                                      s.VerticalOffset);
            }
        }
    }
    RequestAllRefresh();
}

// Removes a curve whose legend handle was dragged off every area.
bool removeCurveDraggedOff(TMouseButton button, int x, int y) {
    // A removal needs a left drag from a legend handle that ends outside every plot, every time
    // strip and the space below the last area. Any other release returns false with nothing
    // changed, and PanelMouseUpA goes on.
    if (!(LegendHitArea > 0 && LegendHitSlot > 0 && AreaUnderMouse > 0)) return false;
    if (button != TMouseButton::Left || !isPanelCurveDrag()) return false;
    if (AreaWithPlotAt(x, y) != 0 || AreaWithTimeStripAt(x, y) != 0 || BelowLastArea(x, y)) return false;
    RemoveCurveSlot(LegendHitArea, LegendHitArea, LegendHitSlot);
    clearLegendHit();
    AreaUnderMouse = 0;
    SelectedArea = 0;
    RequestHighlightSelectedArea();
    ClearSignalDragState();
    StatGridDirty = 1;
    RequestAllRefresh();
    if (PanelCommands.PlaceAreaControls) PanelCommands.PlaceAreaControls(AreaCount);
    return true;
}

// The cleanup that each exit of PanelMouseUpA runs. It has to come last, because it clears the
// band flag, the legend hit and the drag kind that the steps before it read.
void endRelease() {
    SelectedSignalKind = 0;
    DraggedSignalLabel.clear();
    RubberBandActive = false;
    RubberBandRect = QRect();
    if (PanelPointer.ShowRubberBand) PanelPointer.ShowRubberBand(QRect());
    setCursor(kCursorDefault);
    X1Grabbed = X2Grabbed = 0;
    Y1Grabbed = Y2Grabbed = 0;
    clearLegendHit();
    releasePointer();
}

void wheelOnTimeStrip(int area, int x, int delta) {
    takeFocus();
    // The new time base is stored before the window is worked out, since WheelZoomWindow reads
    // TimeBase.
    TimeBase = WheelTimeBase(TimeBase, delta);
    if (!WaitDataIdle()) return;
    ShowTimeBase();
    // The pointer is passed relative to the plot's left edge, so that the time under it can stay
    // in place.
    const TViewWindow window = WheelZoomWindow(x - AreaPlotRects[area].Left);
    SetViewRange(window.Begin, window.End);
    TimeAxisActive = true;
    if (!MonitoringOn) ComputeTransformsUpTo(usedAreas());
    RequestAllRefresh();
}

void wheelOnYScale(int area, int delta) {
    takeFocus();
    AreaYFactors[area] = WheelYFactor(AreaYFactors[area], delta);
    const float f = AreaYFactors[area];
    if (f > kMinYFactor && f < kMaxYFactor) {
        if (!WaitDataIdle()) return;
        RequestAllRefresh();
    }
}

// Transforms of time-stamped curves take the windows that the areas' last drawing set.
bool transformsReadDrawnWindows() {
    if (!RealtimeDataMode) return false;
    for (int area = 1; area <= usedAreas(); ++area)
        if (AreaHasSpectrumView(area) || AreaHasFilterView(area)) return true;
    return false;
}

void wheelOnPlot(int delta) {
    // Scrolling by hand stops playback first, otherwise the timer could move the view on again.
    ViewPaused = true;
    SetPlayTimerEnabled(false);
    takeFocus();
    // Read before the step and the assignments below, as it decides how many areas are computed.
    const bool axisWasActive = TimeAxisActive;
    // A notch up steps back in time, a notch down steps forward. A delta of 0 makes no step,
    // because the && stops before the call.
    const bool moved = delta != 0 && MoveViewOneStep(delta > 0 ? kPlayStepBack : kPlayStepForward);
    if (moved && !transformsReadDrawnWindows()) {
        // One refresh for the notch. Nothing the transforms read changes with a drawing here, so they are
        // computed once for the moved view: for every area where the time axis was active already (as the
        // step computes them), for the used ones otherwise.
        TimeAxisActive = true;
        ComputeTransformsUpTo(axisWasActive ? kAreaCount : usedAreas());
        RequestAllRefresh();
        return;
    }
    if (moved) {
        // The moved view is drawn first, so that the transforms below take its windows.
        ComputeTransformsUpTo(kAreaCount);
        RequestAllRefresh();
    }
    if (!WaitDataIdle()) return;
    TimeAxisActive = true;
    ComputeTransformsUpTo(usedAreas());
    RequestAllRefresh();
}

}  // namespace

// The height follows the distance from the press, not from the last move. Start height 200,
// pressed at 500 and released at 530 gives 230; dragging up stops at kMinAreaHeight.
int ResizedAreaHeight(int startHeight, int y, int downY) {
    return std::max(startHeight + y - downY, kMinAreaHeight);
}

// Offsets are in ten-thousandths of the area height, so they keep their proportion when the area
// is resized. In an area 200 high, 10 pixels upwards give 10 * 10000 / 200 = 500. The 64-bit
// product avoids overflow, and a height of 0 or less gives no step.
int32_t YScaleOffsetStep(int lastY, int y, int height) {
    if (height <= 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(lastY - y) * 10000 / height);
}

// Returns a window of width span. Rearranged, both inner comparisons ask whether the view is no
// wider than the data. If so, it is held at the end it ran past: with data 0..100, a view of
// -5..15 becomes 0..20 and 90..110 becomes 80..100. A wider view is aligned with the opposite end
// instead.
TViewWindow HeldInsideData(TViewWindow view, double span) {
    if (view.Begin < DataBeginTime) {
        if (DataBeginTime - view.Begin <= DataEndTime - view.End)
            return {DataBeginTime, DataBeginTime + span};
        return {DataEndTime - span, DataEndTime};
    }
    if (view.End > DataEndTime) {
        if (view.End - DataEndTime <= view.Begin - DataBeginTime) return {DataEndTime - span, DataEndTime};
        return {DataBeginTime, DataBeginTime + span};
    }
    return view;
}

// Dragging to the right shows earlier times, so the curves follow the pointer. With a span of 20
// and a plot 1000 wide, 50 pixels to the right shift the window by -1. The shift is added to the
// current view, so lastX must be the position of the previous move, not of the press.
TViewWindow PannedWindow(TViewWindow view, double spanAtPress, int lastX, int x, int plotWidth) {
    if (plotWidth <= 0) return view;
    const double shift = spanAtPress * (lastX - x) / plotWidth;
    return HeldInsideData({view.Begin + shift, view.End + shift}, spanAtPress);
}

// The time base is in milliseconds per pixel. One call makes at most one step of 10 percent,
// whatever the size of delta. The floor of 0.1 is applied last and so wins over the other limits.
double WheelTimeBase(double timeBase, int delta) {
    if (delta >= 1 && timeBase * 0.9 > MinTimeBase) timeBase *= 0.9;
    const int plotWidth = std::max(PlotWidth, 1);
    if (DataEndTime > DataBeginTime) {
        // The time base at which all data just fills the plot. For 100 s over 1000 pixels it is
        // 100; a base of 95 is not enlarged, since 104.5 would pass it. Without data there is no
        // upper limit.
        const double whole = (DataEndTime - DataBeginTime) * kMsPerDay / plotWidth;
        if (delta <= -1 && timeBase * 1.1 < whole) timeBase *= 1.1;
        timeBase = std::min(timeBase, whole);
    } else if (delta <= -1) {
        timeBase *= 1.1;
    }
    return std::max(timeBase, 0.1);
}

// Keeps the time under the pointer at the same pixel. View 0..100 s, plot 1000 wide, m = 250: the
// time there is 25 s, and a base of 90 ms gives 25 - 22.5 = 2.5 s to 25 + 67.5 = 92.5 s. Each edge
// is limited to the data separately, so near an end the window can be narrower than the base
// implies. Call it after TimeBase changes and before the view range does.
TViewWindow WheelZoomWindow(int m) {
    const int plotWidth = std::max(PlotWidth, 1);
    const TViewWindow view = ViewRangeNow();
    const double t = view.Begin + (view.End - view.Begin) * m / plotWidth;
    return {std::max(t - m * TimeBase / kMsPerDay, DataBeginTime),
            std::min(t + (plotWidth - m) * TimeBase / kMsPerDay, DataEndTime)};
}

// A step up and a step down do not cancel out: 1 becomes 1.05 and then 0.9975. The result is held
// to 0.01..100.
float WheelYFactor(float factor, int delta) {
    if (delta > 0 && !(factor > kMaxYFactor)) factor *= 1.05f;
    if (delta < 0 && !(factor < kMinYFactor)) factor *= 0.95f;
    return std::clamp(factor, kMinYFactor, kMaxYFactor);
}

// Replaces max and min by the values at the band's upper and lower edge. For height 200, factor
// 0.8, no offset and a range of 0..160, the margin is 20 and one pixel is worth 1. Edges 60 and
// 100 pixels above the bottom then give 40 and 80.
void VerticalZoomRange(int area, int y, int downY, double& max, double& min, int32_t verticalOffset) {
    if (!IsValidArea(area)) return;
    const double h = AreaSettings[area].AreaHeight;
    const double f = AreaYFactors[area];
    // Both are divisors below; the range is left as it is if either cannot be used.
    if (h <= 0 || f == 0) return;
    const int bottom = AreaBottoms[area];
    // Screen y grows downwards, so the larger y is the lower edge of the band.
    const double dLow = bottom - std::max(y, downY);
    const double dHigh = bottom - std::min(y, downY);
    // The curve's own offset in whole pixels, from the same ten-thousandths that YScaleOffsetStep
    // produces: 500 in an area 200 high is 10.
    const double off = static_cast<int64_t>(verticalOffset) * AreaSettings[area].AreaHeight / 10000;
    const double range = max - min;
    const double margin = (1 - f) / 2 * h;
    // The old minimum is kept because min is overwritten before max is calculated from it.
    const double oldMin = min;
    min = range / h / f * (dLow - margin - off) + oldMin;
    max = range / h / f * (dHigh - margin - off) + oldMin;
}

// Later tests override earlier ones, so the move band wins over the resize band, then the Y
// handles, the X cursors and the legend. The press handler also uses the result: anything but the
// default shape prevents a rubber band.
int HoverCursorAt(int x, int y) {
    int cursor = kCursorDefault;
    const int plotArea = AreaWithPlotAt(x, y);
    if (plotArea > 0) {
        const int row = LegendHandleAt(plotArea, x, y, false);
        if (row > 0) cursor = legendCursor(plotArea, row);
    }
    for (int area = 1; area <= usedAreas(); ++area) {
        if (ShowX1X2 == 0 || !inMarkerBands(area, y)) continue;
        if (std::abs(x - CursorX1Pos) <= kXCursorHoverHalfWidth) cursor = schemeCursor(3, 7);
        if (std::abs(x - CursorX2Pos) <= kXCursorHoverHalfWidth) cursor = schemeCursor(4, 8);
    }
    if (const int handle = YCursorHandleAt(x, y); handle != 0)
        cursor = handle == 1 ? schemeCursor(12, 14) : schemeCursor(13, 15);
    if (AreaWithResizeBandAt(x, y) > 0) cursor = kCursorHeight;
    if (AreaWithMoveBandAt(x, y) > 0) cursor = kCursorMove;
    return cursor;
}

// The first rectangles of all rows are tested before any second one, so a hit on a first rectangle
// wins where two rows overlap. Points on an edge do not count.
TInsertionPlace InsertionPlaceAt(int area, int x, int y) {
    if (!IsValidArea(area)) return {};
    for (int row = 1; row <= CountedSlots(area); ++row) {
        const TLegendRowRect& r = LegendRowRects[area][row];
        if (r[0] < x && x < r[2] && r[1] < y && y < r[3]) return {row, true};
    }
    for (int row = 1; row <= CountedSlots(area); ++row) {
        const TLegendRowRect& r = LegendRowRects[area][row];
        if (r[4] < x && x < r[6] && r[5] < y && y < r[7]) return {row, false};
    }
    return {};
}

std::vector<std::pair<std::string, bool>> AreaMenuChecks(int area) {
    if (!IsValidArea(area)) return {};
    const TAreaSettings& s = AreaSettings[area];
    const bool amplitude = s.FftAmplitude != 0;
    // The plain amplitude view and the six evaluations share one flag, and SpectrumMode tells them
    // apart. With mode 3 only "Fundamental amplitude" is ticked; without the flag none of the
    // seven is.
    auto spectrum = [&](int mode) { return amplitude && s.SpectrumMode == mode; };
    return {
        {"Fixed graph height", s.FixedHeight != 0},
        {"Standard time view", s.StandardTimeView != 0},
        {"Align based on time ...", s.TimeAlign != 0},
        {"Align based on length and so on ...", s.LengthAlign != 0},
        {"X - Y", s.XYView != 0},
        {"Amplitude", spectrum(0)},
        {"Phase", s.FftPhase != 0},
        {"db", s.FftDb != 0},
        {"Power spectral density(PSD)", spectrum(1)},
        {"Average fluctuation frequencies", spectrum(2)},
        {"Fundamental amplitude", spectrum(3)},
        {"Fundamental phase difference(Area curve number>=2)", spectrum(4)},
        {"Fundamental frequency", spectrum(5)},
        {"half of Peak to Peak", spectrum(6)},
        {"Crown...", s.MapView == 2},
        {"Crown X/Y...", s.XYMapView == 2},
        {"Flatness ...", s.MapView == 1},
        {"Flatness X-Y ...", s.XYMapView == 1},
        {"Smoothing ...", s.SmoothingView != 0},
        {"Derivation ...", s.DerivationView != 0},
        {"Smoothing and derivation ...", s.SmoothingDerivationView != 0},
        {"Multi position width adjust", s.MultiPositionWidth != 0},
        {"Acceleration", s.Acceleration != 0},
        {"Energy chart", s.EnergyChart != 0},
        {"Integral the first curve...", s.IntegralFirstCurve != 0},
        {"Set high lower limit...", s.LimitLinesOn != 0},
        {"Show or hide area grid", s.GridHidden == 0},
    };
}

// The order of the tests sets the priority: a legend handle or a right click on a plot returns
// early, so neither starts a rubber band. Resizing and the scale and cursor hits are recorded
// before that.
void PanelMouseDown(TMouseButton button, int x, int y) {
    ClearSignalDragState();
    if (PanelCommands.ClearTreeSelection) PanelCommands.ClearTreeSelection();
    if (button == TMouseButton::Middle) {
        Zoom(kZoomAll);
        return;
    }
    // Limited to 16 bits to fit the variable; the resize and the vertical zoom measure from it at
    // the release.
    MouseDownY = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    if (button == TMouseButton::Left) {
        DragButtonDown = true;
        if (PanelPointer.ClearDragTipList) PanelPointer.ClearDragTipList();
    }
    if (!WaitDataIdle()) return;
    // Counted again before the hit tests, because the loops over the used areas depend on
    // AreaCount.
    AreaCount = CountUsedAreas();
    CountAreaCurves();

    ResizeArea = 0;
    if (const int area = AreaWithResizeBandAt(x, y); area > 0) {
        ResizeArea = static_cast<int16_t>(area);
        // The press alone marks the height as fixed, even if the mouse is not moved afterwards.
        AreaSettings[area].FixedHeight = 1;
        ResizeStartHeight = AreaSettings[area].AreaHeight;
        ResizingArea = true;
    }

    YScaleDragLastY = y;
    YScaleDragArea = YScaleDragCurve = 0;
    YScaleHit = 0;
    if (ShowYCoordinate != 0 && button == TMouseButton::Left) {
        const TYScaleHit hit = YScaleAt(x, y);
        if (hit.Area > 0) {
            YScaleDragArea = static_cast<int16_t>(hit.Area);
            YScaleDragCurve = static_cast<int16_t>(hit.CurveNumber);
            YScaleHit = 1;
        }
    }

    // Pausing comes before the rubber-band test below, which requires a paused view.
    if (AreaWithPlotOrStripAt(x, y) > 0) {
        ViewPaused = true;
        SetPlayTimerEnabled(false);
    }
    HitTestXCursors(x, y);
    HitTestYCursors(x, y);

    clearLegendHit();
    AreaUnderMouse = AreaWithPlotAt(x, y);
    SelectedArea = AreaUnderMouse;
    if (AreaUnderMouse > 0) {
        if (AreaUnderMouse != StatGridArea) {
            StatGridArea = AreaUnderMouse;
            StatGridRow = 1;
        }
        // Chosen from the area pressed. finishRubberBand reads it to decide whether the band also
        // selects a frequency range.
        TimeAxisActive = !areaShowsTransform(AreaUnderMouse);
        RequestHighlightSelectedArea();

        // Comes after SelectedArea and the grid row are set, since startCurveDrag reads the one
        // and replaces the other. The highlight made by PickCurve is taken back at the release.
        if (const int row = LegendHandleAt(AreaUnderMouse, x, y, true); row > 0) {
            if (button == TMouseButton::Left) startCurveDrag(AreaUnderMouse, row);
            LegendHitArea = AreaUnderMouse;
            LegendHitSlot = row;
            if (button == TMouseButton::Left) PickCurve(AreaUnderMouse, row);
            if (button == TMouseButton::Right) {
                PopupCurveArea = AreaUnderMouse;
                PopupCurveSlot = row;
                PopupArea = AreaUnderMouse;
                if (PanelPointer.PopupCurveMenu) PanelPointer.PopupCurveMenu(AreaUnderMouse, row);
            }
            return;
        }
        if (button == TMouseButton::Right) {
            if (PanelPointer.PopupAreaMenu)
                PanelPointer.PopupAreaMenu(SelectedArea, AreaMenuChecks(SelectedArea));
            return;
        }
    }

    // Y handles, the resize band and the move band are excluded through the hover shape, the
    // grabbed X cursors by their own flags.
    if (X1Grabbed == 0 && X2Grabbed == 0 && HoverCursorAt(x, y) == kCursorDefault &&
        (!RealtimeDataMode || ViewPaused)) {
        MouseDownX = x;
        if (button == TMouseButton::Left && SelectedArea > 0 && ViewPaused) {
            PointerClip = selectedPlotRect();
            if (PanelPointer.GrabPointer) PanelPointer.GrabPointer(true);
            RubberBandStart = QPoint(x, y);
            RubberBandRect = QRect(RubberBandStart, RubberBandStart);
            RubberBandActive = true;
            if (PanelPointer.ShowRubberBand) PanelPointer.ShowRubberBand(RubberBandRect);
        }
    }

    if (button == TMouseButton::Left && AreaWithTimeStripAt(x, y) > 0) {
        TimeDragLastX = x;
        // The width is kept from the press so that one pixel is worth the same time during the
        // whole drag.
        TimeDragPlotWidth = PlotWidth;
        const TViewWindow view = ViewRangeNow();
        TimeDragViewBegin = view.Begin;
        TimeDragViewEnd = view.End;
        TimeDragActive = -1;
    }
}

// Moves are dropped while curves load or are drawn. A dragged Y cursor comes first, then an X
// cursor, and either one ends the handling; the steps after them can run together in one move.
void PanelMouseMove(int rawX, int rawY) {
    if (CurveLoadBusy || CurveDrawBusy) return;
    const QPoint p = clampToPointerClip(rawX, rawY);
    const int x = p.x();
    const int y = p.y();
    // The value display and the Y mark follow the mouse wherever it goes, also while a cursor is dragged.
    ReadoutMousePos = p;
    if (AreaMovePending > 0) MoveAreaByDrag(AreaMovePending, x, y);
    if (YMarkOn && PanelCommands.RecomposeIfIdle) PanelCommands.RecomposeIfIdle();

    if (ShowY1Y2 && (Y1Grabbed || Y2Grabbed)) {
        (Y1Grabbed ? Y1CursorPoint : Y2CursorPoint) = p;
        RequestComposeView(true);
        return;
    }
    if (X1Grabbed || X2Grabbed) {
        if (X1Grabbed)
            CursorX1Pos = x;
        else
            CursorX2Pos = x;
        if (PanelExtensions.CursorStatistics) PanelExtensions.CursorStatistics();
        if (PanelExtensions.FillStatGrid) PanelExtensions.FillStatGrid();
        drawCaptions();
        RequestComposeView(false);
        return;
    }

    setCursor(HoverCursorAt(x, y));
    // The mark needs a held left button over an area with curves and visible names. Its area is
    // remembered so that the release can clear it there, wherever the pointer is by then.
    if (const int area = AreaWithPlotAt(x, y);
        DragButtonDown && area > 0 && AreaCurveCounts[area] > 0 && !ResizingArea && ShowVariableName != 0) {
        InsertionMarkArea = area;
        const TInsertionPlace place = InsertionPlaceAt(area, x, y);
        if (PanelPointer.ShowInsertionMark) PanelPointer.ShowInsertionMark(area, place.Row, place.Before);
        InsertionMarkShown = true;
    }

    if (RubberBandActive && ViewPaused) {
        // Normalized because dragging up or to the left would give a negative width or height.
        RubberBandRect = QRect(RubberBandStart, p).normalized();
        if (PanelPointer.ShowRubberBand) PanelPointer.ShowRubberBand(RubberBandRect);
    }
    if (ValueDisplayOn && ViewPaused) RequestComposeView(true);

    if (TimeDragActive && !ResizingArea && x != TimeDragLastX) {
        const TViewWindow window =
            PannedWindow(ViewRangeNow(), TimeDragViewEnd - TimeDragViewBegin, TimeDragLastX, x,
                         TimeDragPlotWidth);
        // Updated at once, as the next move adds only its own distance to the view.
        TimeDragLastX = x;
        SetViewRange(window.Begin, window.End);
        TimeAxisActive = true;
        ComputeTransformsUpTo(kAreaCount);
        RequestAllRefresh();
    }

    if (YScaleDragArea > 0 && y != YScaleDragLastY && IsValidArea(YScaleDragArea)) {
        const int area = YScaleDragArea;
        const int32_t step = YScaleOffsetStep(YScaleDragLastY, y, AreaSettings[area].AreaHeight);
        // Goes through all slots, not just the counted ones, and shifts each with the dragged
        // curve number, so slots that share the number move together.
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            TCurveSlot& s = CurveSlots[area][slot];
            if (s.CurveNumber == YScaleDragCurve) s.VerticalOffset += step;
        }
        YScaleDragLastY = y;
        AreaDirty[area] = 1;
        RequestAllRefresh();
    }
}

// A drop from the tree is offered first, and PanelMouseUpA runs only if the hook is unset or
// declines. The position is still held to the clip here, since endRelease clears it later.
void PanelMouseUp(TMouseButton button, int x, int y) {
    ResizingArea = false;
    const QPoint p = clampToPointerClip(x, y);
    if (!(PanelPointer.DropFromTree && PanelPointer.DropFromTree(button, p.x(), p.y())))
        PanelMouseUpA(button, p.x(), p.y(), true);
    if (PanelPointer.ClearDragTipList) PanelPointer.ClearDragTipList();
}

// At most one action is completed per release, tried in this order: removing a curve, resizing,
// moving a curve, zooming to the band. In a series of calls, isLast limits the update of the
// monitor request file to the final one.
void PanelMouseUpA(TMouseButton button, int x, int y, bool isLast) {
    if (InsertionMarkShown && PanelPointer.ShowInsertionMark)
        PanelPointer.ShowInsertionMark(InsertionMarkArea, 0, false);
    InsertionMarkShown = false;
    RestorePickedHighlight();
    if (removeCurveDraggedOff(button, x, y)) {
        endRelease();
        return;
    }
    DragButtonDown = false;
    TimeDragActive = 0;
    YScaleDragArea = 0;
    // If the data does not become idle the gesture is given up, but the cleanup still runs.
    if (!WaitDataIdle()) {
        endRelease();
        return;
    }

    // Only here is the height applied; moves do not change it. It is capped at 32767 because the
    // field has 16 bits.
    if (ResizeArea >= 1 && IsValidArea(ResizeArea)) {
        AreaSettings[ResizeArea].AreaHeight =
            static_cast<int16_t>(std::min(ResizedAreaHeight(ResizeStartHeight, y, MouseDownY), 32767));
        AreaDirty[ResizeArea] = 1;
        ResizeArea = 0;
        RequestAllRefresh();
        endRelease();
        return;
    }
    ResizeArea = 0;

    AreaCount = CountUsedAreas();
    CountAreaCurves();
    if (LegendHitArea > 0 && LegendHitSlot > 0 && button == TMouseButton::Left && isPanelCurveDrag()) {
        // AreaUnderMouse is still the area of the press, while x and y say where the curve was
        // dropped.
        MoveCurveByDrag(LegendHitArea, LegendHitSlot, AreaUnderMouse, x, y);
        if (PanelCommands.UpdateMonitorRequestFile && isLast) PanelCommands.UpdateMonitorRequestFile();
    } else {
        clearLegendHit();
        if (X1Grabbed == 0 && X2Grabbed == 0 && RubberBandActive && AreaCount > 0 && !CurveLoadBusy &&
            ViewPaused)
            finishRubberBand(x, y);
    }
    endRelease();
}

void PanelDblClick() {
    AutoScaleAll();
}

// The three places are tested independently. A notch up zooms in on the time strip, enlarges on
// the Y scale and steps back on a plot.
void PanelMouseWheel(int x, int y, int delta) {
    if (const int area = AreaWithTimeStripAt(x, y); area > 0) wheelOnTimeStrip(area, x, delta);
    if (const int area = AreaWithYScaleStripAt(x, y); area > 0) wheelOnYScale(area, delta);
    if (AreaWithPlotAt(x, y) > 0) wheelOnPlot(delta);
}

// Clears only variables and calls no hook, so a pointer grab or a mark on screen is not ended by
// it.
void ResetMouseGestureState() {
    AreaUnderMouse = LegendHitArea = LegendHitSlot = 0;
    StatGridArea = StatGridRow = 0;
    MouseDownX = 0;
    MouseDownY = 0;
    ResizeArea = 0;
    ResizeStartHeight = 0;
    ResizingArea = false;
    RubberBandStart = QPoint();
    RubberBandRect = QRect();
    TimeDragActive = TimeDragLastX = TimeDragPlotWidth = 0;
    TimeDragViewBegin = TimeDragViewEnd = 0;
    YScaleHit = 0;
    YScaleDragArea = YScaleDragCurve = 0;
    YScaleDragLastY = 0;
    AreaMovePending = 0;
    InsertionMarkShown = false;
    PointerClip = QRect();
}

}  // namespace qor
