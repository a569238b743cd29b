/*
 * Moves curve samples along their buffers in place while the time axis stays put. A command takes
 * the curve data lock, checks the area's view, works out a whole number of places per used slot,
 * shifts the samples and flags the area for a rescale. That number comes from the sample period
 * for fixed-period curves and from the time array for time-stamped ones. The shift itself expects
 * the lock to be held already, so a new caller has to take it first.
 */
#include "curves/commands/AreaTimeShift.h"

#include <algorithm>
#include <cmath>

#include "curves/PanelState.h"
#include "curves/commands/AreaDataExport.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/statistics/Cursors.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OnlineState.h"
#include "model/CurveDataHeld.h"
#include "model/CurveSummaries.h"

namespace qor {

namespace {

constexpr double kShiftMsPerDay = 86400000.0;
constexpr float kShiftedAreaYFactor = 0.96f;

// Clamps count to the buffer and k to count, so oversized arguments clear the range instead of
// running past it. With samples 1 2 3 4 5 and k = 2, Earlier gives 3 4 5 0 0 and Later gives 0 0 1
// 2 3.
template <typename T>
void ShiftArray(std::vector<T>& samples, size_t count, size_t k, TShiftDirection direction,
                const T& cleared) {
    count = std::min(count, samples.size());
    k = std::min(k, count);
    const auto begin = samples.begin();
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    const auto by = static_cast<std::ptrdiff_t>(k);
    if (direction == TShiftDirection::Earlier) {
        std::move(begin + by, end, begin);
        std::fill(end - by, end, cleared);
    } else {
        std::move_backward(begin, end - by, end);
        std::fill(begin, begin + by, cleared);
    }
}

bool ShowsPlainTimeView(int area) {
    return IsValidArea(area) && AreaSettings[static_cast<size_t>(area)].StandardTimeView != 0;
}

}  // namespace

void ShiftCurveSamples(const TCurveSlot& slot, size_t k, TShiftDirection direction) {
    const size_t count = AreaCurveSampleCount(slot);
    if (count == 0 || k == 0) return;
    ExpectCurveDataHeld("a curve's samples moved along in place");
    const size_t buffer = static_cast<size_t>(slot.BufferIndex);
    if (slot.ValueKind == kSignalKindText && buffer < CurveStrings.size()) {
        // Vacated text samples become blanks of the slot's text length, held within
        // 0..kMaxCurveTextLength, so a negative length gives an empty text.
        const size_t blanks = static_cast<size_t>(std::clamp<int>(slot.TextLength, 0, kMaxCurveTextLength));
        ShiftArray(CurveStrings[buffer], count, k, direction, std::string(blanks, ' '));
    } else {
        ShiftArray(CurveValues[buffer], count, k, direction, 0.0f);
        MarkCurveSamplesRewritten(CurveValues[buffer]);
    }
}

int64_t AreaSampleIndexAt(const TCurveSlot& slot, double time, bool realtimeData) {
    const int64_t count = static_cast<int64_t>(AreaCurveSampleCount(slot));
    if (realtimeData) {
        const std::vector<double>& times = SlotTimeArray(slot);
        if (times.size() < 2) return -1;
        const int32_t last = static_cast<int32_t>(std::min<size_t>(times.size(), INT32_MAX) - 1);
        return ValueToPixel(0, last, times[static_cast<size_t>(last)], times.front(), time);
    }
    const TCurveBufferInfo* info = CurveBufferOf(slot);
    if (info == nullptr || !(slot.SamplePeriodMs > 0)) return -1;
    // Times are in days, so the difference is turned into milliseconds first: 1.05 s after the
    // start with a period of 100 ms gives 10.5, cut to index 10.
    const double index = std::trunc((time - info->StartTime) * kShiftMsPerDay / slot.SamplePeriodMs);
    return index >= 0 && index < static_cast<double>(count) ? static_cast<int64_t>(index) : -1;
}

double CursorColumnTime(double viewBegin, double viewEnd, int32_t column, int32_t plotWidth) {
    // Columns count from 1; a plot narrower than two columns is treated as two, so the index range
    // does not shrink to a single point.
    return InterpolateByIndex(column, 1, std::max(plotWidth, 2), viewBegin, viewEnd);
}

bool CutAreaBeforeX1(int area, bool realtimeData) {
    // The read cycle appends to the live curves meanwhile, and the drawing reads them.
    const TCurveDataLock lock = LockCurveData();
    if (!ShowsPlainTimeView(area) || ShowX1X2 == 0) return false;
    const TAreaSettings& settings = AreaSettings[static_cast<size_t>(area)];
    CursorX1Time = CursorColumnTime(settings.AreaViewBegin, settings.AreaViewEnd, CursorX1PlotX, PlotWidth);
    CursorX2Time = CursorColumnTime(settings.AreaViewBegin, settings.AreaViewEnd, CursorX2PlotX, PlotWidth);
    for (int s = 1; s <= CountedSlots(area); ++s) {
        const TCurveSlot& slot = CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(s)];
        if (!IsCurveSlotUsed(slot)) continue;
        const int64_t i1 = AreaSampleIndexAt(slot, CursorX1Time, realtimeData);
        const int64_t i2 = AreaSampleIndexAt(slot, CursorX2Time, realtimeData);
        if (i1 < 0 || i2 < 0) continue;  // a cursor outside the curve's samples leaves it as it is
        // With i1 = 100 and i2 = 250 the samples move 150 places earlier: sample 250 lands at 100
        // and the last 150 are cleared. With x2 left of x1 the move goes the other way, and equal
        // indexes leave the curve alone.
        if (i1 < i2) ShiftCurveSamples(slot, static_cast<size_t>(i2 - i1), TShiftDirection::Earlier);
        if (i1 > i2) ShiftCurveSamples(slot, static_cast<size_t>(i1 - i2), TShiftDirection::Later);
    }
    RescaleShiftedArea(area);
    return true;
}

bool SpanAreaCurves(int area, double spanMs, TShiftDirection direction, bool realtimeData) {
    const TCurveDataLock lock = LockCurveData();
    if (!ShowsPlainTimeView(area)) return false;
    for (int s = 1; s <= CountedSlots(area); ++s) {
        const TCurveSlot& slot = CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(s)];
        if (!IsCurveSlotUsed(slot)) continue;
        const size_t count = AreaCurveSampleCount(slot);
        if (count == 0) continue;
        size_t k = 0;
        if (realtimeData) {
            const std::vector<double>& times = SlotTimeArray(slot);
            if (times.size() < 2) continue;
            const int32_t last = static_cast<int32_t>(std::min<size_t>(times.size(), INT32_MAX) - 1);
            // The first time maps to index 0, so the index of "first time plus span" is itself the
            // number of places. The lower bound of 0 keeps a negative result from turning into a
            // huge size_t.
            k = static_cast<size_t>(
                std::max(0, ValueToPixel(0, last, times[static_cast<size_t>(last)], times.front(),
                                         times.front() + spanMs / kShiftMsPerDay)));
        } else {
            const double period = slot.SamplePeriodMs;
            if (!(period > 0)) continue;
            if (static_cast<double>(count) * period <= spanMs) {
                k = count;  // the whole curve lies within the span: every sample is cleared
            } else {
                // 1000 samples at 10 ms with a span of 2500 ms move 250 places. The quotient
                // counts by its size, so the direction argument alone decides which way, and the
                // cap keeps at least one sample.
                k = static_cast<size_t>(std::min(std::fabs(spanMs / period), static_cast<double>(count - 1)));
            }
        }
        ShiftCurveSamples(slot, k, direction);
    }
    RescaleShiftedArea(area);
    return true;
}

// Takes no lock itself; both shift commands call it under theirs, even when no curve moved.
void RescaleShiftedArea(int area) {
    if (!IsValidArea(area)) return;
    const size_t a = static_cast<size_t>(area);
    AreaCacheInvalid[a] = 1;
    AreaRescaleRequests[a] = 1;
    for (int s = 1; s <= kSlotsPerArea; ++s) CurveSlots[a][static_cast<size_t>(s)].VerticalOffset = 0;
    AreaYFactors[a] = kShiftedAreaYFactor;
    AreaDirty[a] = 1;
}

}  // namespace qor
