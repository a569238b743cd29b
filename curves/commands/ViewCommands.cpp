/*
 * Carries out the view commands by changing shared panel and curve state and asking for a refresh,
 * without drawing anything itself. Commands that change what an area shows mark it in AreaDirty
 * before RequestAllRefresh; the height commands ask for the refresh without marking. Sample edits
 * and typed ranges are written under LockCurveData, because live reading and auto scaling use the
 * same data. The pop-up commands work on the curve named by PopupCurveArea and PopupCurveSlot,
 * which must be set beforehand.
 */
#include "curves/commands/ViewCommands.h"

#include <algorithm>
#include <vector>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ViewRange.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"

namespace qor {

namespace {

constexpr float kAutoScaleYFactor = 0.96f;
constexpr int kLastLineWidthBuffer = kCurveBufferCount - 2;  // the button walks buffers 1..3712
constexpr uint8_t kSmallBitHeight = 6;
constexpr uint8_t kSmallBitInterval = 3;
constexpr uint8_t kLargeBitSize = 16;
constexpr int kFindSpanPeriods = 5;

// Recounts the areas and stores the result in AreaCount on each call, so a command also brings the
// shared count up to date. The clamp concerns the returned value, which callers use as an array
// bound.
int areasInUse() {
    AreaCount = CountUsedAreas();
    return std::clamp<int>(AreaCount, 0, kAreaCount);
}

void markAreasInUseDirty() {
    for (int area = 1; area <= areasInUse(); ++area) AreaDirty[area] = 1;
}

std::string formatRange(double value) {
    return SingleFixedText(value, 3);
}

// The buffer of the pop-up curve when the pop-up addresses one and it may be edited.
std::vector<float>* popupCurveSamples() {
    if (PopupCurveArea <= 0 || PopupCurveSlot <= 0 || PopupArea <= 0) return nullptr;
    const TCurveSlot* slot = CurveSlotAt(PopupCurveArea, PopupCurveSlot);
    if (slot == nullptr || slot->ValueKind == kValueKindText) return nullptr;
    if (slot->BufferIndex < 0 || static_cast<size_t>(slot->BufferIndex) >= CurveValues.size()) return nullptr;
    std::vector<float>& samples = CurveValues[static_cast<size_t>(slot->BufferIndex)];
    return samples.empty() ? nullptr : &samples;
}

void redrawPopupArea() {
    if (IsValidArea(PopupArea)) AreaDirty[PopupArea] = 1;
    RequestAllRefresh();
}

// Any non-zero value counts as on and becomes 0. The result is the new state, not the old one.
bool flip(uint8_t& flag) {
    flag = flag ? 0 : 1;
    return flag != 0;
}

}  // namespace

void StopPlayCommand() {
    // While monitoring, the play code is not reached at all; a second call resumes the view.
    if (MonitoringOn) {
        ViewPaused = !ViewPaused;
        return;
    }
    PlayCommand(kPlayStop);
}

bool ToggleYMark() {
    YMarkOn = YMarkOn ? 0 : 1;
    // Switching the mark on clears the read-out; switching it off leaves the read-out alone, so
    // both can be off.
    if (YMarkOn) ValueDisplayOn = 0;
    return YMarkOn != 0;
}

bool ToggleValueDisplayCommand() {
    ToggleViewOption(kToggleValueDisplay);
    if (ValueDisplayOn) YMarkOn = 0;
    return ValueDisplayOn != 0;
}

void SelectBarGraph() {
    if (BarGraphOn == 0) ToggleViewOption(kToggleBarGraph);
    ToggleViewOption(kNextBarStyle);
}

void SelectColorScheme2() {
    ColorScheme = 1;
    ToggleViewOption(kNextColorScheme);
}

// Sets the request and the area's own RescaleOnce together, as AutoScaleOff clears them together.
// Slot offsets go back to 0 and the Y factor to its start value, so earlier shifts do not carry
// over into the rescaled picture. Callers that use this directly have to ask for the refresh
// themselves.
void MarkAreaForAutoScale(int area) {
    if (!IsValidArea(area)) return;
    AreaRescaleRequests[area] = 1;
    AreaSettings[area].RescaleOnce = 1;
    for (int slot = 1; slot <= kSlotsPerArea; ++slot) CurveSlots[area][slot].VerticalOffset = 0;
    AreaYFactors[area] = kAutoScaleYFactor;
    AreaDirty[area] = 1;
}

void AutoScaleArea(int area) {
    if (!IsValidArea(area)) return;
    MarkAreaForAutoScale(area);
    RequestAllRefresh();
}

void AutoScaleAll() {
    const int count = areasInUse();
    for (int area = 1; area <= count; ++area) MarkAreaForAutoScale(area);
    RequestAllRefresh();
}

// Withdraws the rescale marks and nothing more: offsets and Y factors that MarkAreaForAutoScale
// has reset stay reset.
void AutoScaleOff() {
    for (int area = 1; area <= areasInUse(); ++area) {
        AreaRescaleRequests[area] = 0;
        AreaSettings[area].RescaleOnce = 0;
        AreaDirty[area] = 1;
    }
    RequestAllRefresh();
}

namespace {

// The data of every used slot of the area that shows on its Y axis: in the views whose first curve is the
// X axis (X-Y, length-aligned, X-Y map), its range maps the horizontal axis and is no Y range to set.
std::vector<TCurveBufferInfo*> areaRangeBuffers(int area) {
    std::vector<TCurveBufferInfo*> buffers;
    if (!IsValidArea(area)) return buffers;
    for (int s = AreaXFromFirstCurve(area) ? 2 : 1; s <= kSlotsPerArea; ++s) {
        const TCurveSlot& slot = CurveSlots[area][s];
        if (!IsCurveSlotUsed(slot)) continue;
        // Used slots without a buffer are left out, so callers can dereference every entry.
        if (TCurveBufferInfo* buffer = CurveBufferOf(slot)) buffers.push_back(buffer);
    }
    return buffers;
}

}  // namespace

TAreaRangeTexts AreaRangeTexts(int area) {
    // The range of the area's first curve on the Y axis: what OK sets for them all.
    const std::vector<TCurveBufferInfo*> buffers = areaRangeBuffers(area);
    if (buffers.empty()) return {formatRange(0), formatRange(0)};
    return {formatRange(buffers.front()->DisplayMax), formatRange(buffers.front()->DisplayMin)};
}

void ApplyAreaRange(int area, const std::string& maxText, const std::string& minText) {
    if (!IsValidArea(area)) return;
    // The cast rounds to single precision: a typed 0.1 goes on as about 0.1000000015.
    const double max = static_cast<float>(TypedNumber(maxText, SingleRule()));
    const double min = static_cast<float>(TypedNumber(minText, SingleRule()));
    {
        // The range is set with the curve data held: the live drawing reads it each round, and its auto scale
        // sets it on its own thread.
        const TCurveDataLock lock = LockCurveData();
        // A pending auto scale request is dropped under the same lock that sets the range, so it
        // cannot replace the typed values afterwards.
        AreaRescaleRequests[area] = 0;
        for (TCurveBufferInfo* buffer : areaRangeBuffers(area)) {
            buffer->DisplayMax = max;
            buffer->DisplayMin = min;
        }
        AreaDirty[area] = 1;
    }
    RequestAllRefresh();
}

int AreaRangeCurveCount(int area) {
    return static_cast<int>(areaRangeBuffers(area).size());
}

void ToggleAreaGrid(int area) {
    if (!IsValidArea(area)) return;
    flip(AreaSettings[area].GridHidden);
    AreaDirty[area] = 1;
    RequestAllRefresh();
}

void ToggleFixedAreaHeight(int area) {
    if (!IsValidArea(area)) return;
    if (!flip(AreaSettings[area].FixedHeight)) RequestAllRefresh();
}

int EqualAreaHeight(int frameClientHeight, int areaCount, int columnCount) {
    const int columns = std::max(columnCount, 1);
    // Division rounded up: 5 areas in 2 columns give (5 + 2 - 1) / 2 = 3 rows. The outer max keeps
    // the count at 1 when there are no areas, so the next line never divides by 0.
    const int rows = std::max((std::max(areaCount, 0) + columns - 1) / columns, 1);
    const int height = (frameClientHeight - 2 * FrameBorder - kTimeStripHeight * rows) / rows;
    // The minimum wins over the fit, so many areas in a low frame can together be higher than the
    // frame.
    return std::max(height, kMinAreaHeight);
}

void SpaceGraphsEqually(int frameClientHeight) {
    const int areas = areasInUse();
    const int columns = std::max<int>(ColumnCount, 1);
    // Must round the same way as EqualAreaHeight, or the heights would be worked out for a
    // different number of rows than the layout gets.
    RowsPerColumn = static_cast<int16_t>(std::max((areas + columns - 1) / columns, 1));
    const int height = EqualAreaHeight(frameClientHeight, areas, columns);
    for (int area = 1; area <= areas; ++area) {
        // AreaHeight holds 16 bits; the cap keeps a very large height from wrapping to a negative
        // one.
        AreaSettings[area].AreaHeight = static_cast<int16_t>(std::min(height, 32767));
        AreaSettings[area].FixedHeight = 0;
    }
    RequestAllRefresh();
}

void FixAllGraphsToHeightOf(int area) {
    if (!IsValidArea(area)) return;
    // Read before the loop, which writes to the source area as well when it is in use.
    const int16_t height = AreaSettings[area].AreaHeight;
    for (int a = 1; a <= areasInUse(); ++a) {
        AreaSettings[a].AreaHeight = height;
        AreaSettings[a].FixedHeight = 1;
    }
    RequestAllRefresh();
}

bool NegatePopupCurve() {
    // A live curve is appended to by the read cycle meanwhile.
    const TCurveDataLock lock = LockCurveData();
    // Looked up after the lock is taken, since an append could move the samples between the lookup
    // and the loop.
    std::vector<float>* samples = popupCurveSamples();
    if (samples == nullptr) return false;
    for (float& v : *samples) v = -v;
    // The samples were changed in place, with buffer and length unchanged, so the rewrite is
    // announced explicitly.
    MarkCurveSamplesRewritten(*samples);
    redrawPopupArea();
    return true;
}

bool ReversePopupCurve() {
    const TCurveDataLock lock = LockCurveData();
    std::vector<float>* samples = popupCurveSamples();
    if (samples == nullptr) return false;
    // The values alone change places; a second call restores the order if no sample was added in
    // between.
    std::reverse(samples->begin(), samples->end());
    MarkCurveSamplesRewritten(*samples);
    redrawPopupArea();
    return true;
}

double PopupCurvePeriodMs() {
    const TCurveSlot* slot = CurveSlotAt(PopupCurveArea, PopupCurveSlot);
    return slot ? slot->SamplePeriodMs : 0.0;
}

bool ApplyFoundTime(double t, double samplePeriodMs) {
    if (t == 0 || t == ViewRangeNow().Begin) return false;
    // Times are in days, so milliseconds are divided by a day's length. A period of 100 ms gives
    // 500 ms on either side, a window of one second.
    const double half = kFindSpanPeriods * samplePeriodMs / kMsPerDay;
    double begin = t - half;
    double end = t + half;
    // Each end is held on its own and the window is not shifted: with a 100 ms period, a time 200
    // ms after the data begin gives a window from the data begin to 700 ms after it.
    if (begin < DataBeginTime) begin = DataBeginTime;
    if (end > DataEndTime) end = DataEndTime;
    if (end < begin) end = DataEndTime;
    SetViewRange(begin, end);
    if (ShowX1X2 == 0) ToggleXCursorsFromButton();
    RequestAllRefresh();
    return true;
}

uint8_t NextLineWidth(uint8_t widest) {
    // Widths above 3 restart at 1 too, and a width of 0 is treated like 1 and gives 2.
    if (widest >= 3) return 1;
    return widest == 2 ? 3 : 2;
}

void CycleLineWidths() {
    // Starts at 1, so buffers that all hold 0 count as width 1. Since one width is then written to
    // every buffer in the range, a mix of 1 and 2 becomes 3 throughout after one click.
    uint8_t widest = 1;
    for (int b = 1; b <= kLastLineWidthBuffer; ++b) widest = std::max(widest, CurveBufferInfos[b].LineWidth);
    const uint8_t width = NextLineWidth(widest);
    for (int b = 1; b <= kLastLineWidthBuffer; ++b) CurveBufferInfos[b].LineWidth = width;
    // The drawing makes its pens from the buffer's colour and width; only used areas need a new picture.
    markAreasInUseDirty();
    RequestAllRefresh();
}

void SwitchBitCurveSize() {
    // Both values must match to count as small. Any other pair, such as 10 and 4 set elsewhere,
    // counts as large and goes to 6 and 3 first.
    const bool small = BitCurveHeight == kSmallBitHeight && BitCurveInterval == kSmallBitInterval;
    BitCurveHeight = small ? kLargeBitSize : kSmallBitHeight;
    BitCurveInterval = small ? kLargeBitSize : kSmallBitInterval;
    markAreasInUseDirty();
    RequestAllRefresh();
}

bool ToggleRealtimeClock(std::uintptr_t owner) {
    UseRealtimeClock = !UseRealtimeClock;
    // Without open files the flag alone changes; there is nothing to reload or redraw.
    if (OpenedDataFileCount > 0) {
        LoadAllCurveData(owner);
        markAreasInUseDirty();
        RequestAllRefresh();
    }
    return UseRealtimeClock;
}

bool ToggleOnlineRefreshPausing() {
    OnlineRefreshPausing = !OnlineRefreshPausing;
    return OnlineRefreshPausing;
}

bool ToggleDynamicStat() {
    return flip(DynamicStatEnabled);
}

bool ToggleDynamicStatGridRefresh() {
    return flip(DynamicStatGridRefresh);
}

bool ToggleEnableUpa() {
    flip(EnableUPA);
    RequestAllRefresh();
    return EnableUPA != 0;
}

bool ToggleShowMicroseconds() {
    flip(ShowMicroseconds);
    if (ShowX1X2) {
        // The statistics are worked out again before the grid is filled, so the order of the two
        // calls matters.
        CursorStatistics();
        FillStatGrid();
    }
    return ShowMicroseconds != 0;
}

}  // namespace qor
