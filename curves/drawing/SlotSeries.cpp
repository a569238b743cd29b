/*
 * Finds the sample arrays behind a number slot and cuts a time window out of them by binary
 * search. The series only points into the global arrays, so it must be taken anew once these are
 * resized.
 */
#include "curves/drawing/SlotSeries.h"

#include <algorithm>
#include <vector>

#include "datasources/ChannelLookups.h"

namespace qor {

bool SlotSeriesOf(int area, int slot, bool stamped, TSlotSeries& out) {
    out = TSlotSeries{};
    TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr || !IsCurveSlotUsed(*curve) || !IsNumericCurveSlot(area, slot)) return false;
    // Written as a negation so that a NaN period is turned away too.
    if (!(curve->SamplePeriodMs > 0)) return false;
    TCurveBufferInfo* buffer = CurveBufferOf(*curve);
    if (buffer == nullptr || curve->BufferIndex < 1) return false;
    const size_t index = static_cast<size_t>(curve->BufferIndex);
    if (index >= CurveValues.size()) return false;
    const std::vector<float>& values = CurveValues[index];
    int64_t count = static_cast<int64_t>(values.size());
    if (stamped) {
        const std::vector<double>& times =
            IsConnectionTypeEnabled(curve->ConnectionIndex) ? CommonTimeStamps[0] : CurveTimes[index];
        // The shorter array decides, so each index below the count has both a value and a time.
        count = std::min<int64_t>(count, static_cast<int64_t>(times.size()));
        out.Times = times.data();
        out.TimeArray = &times;
    } else {
        count = std::min<int64_t>(count, buffer->SampleCount);
    }
    if (count <= 0) return false;
    out.Slot = curve;
    out.Buffer = buffer;
    out.Values = values.data();
    out.Count = count;
    return true;
}

TSeriesWindow StampedWindow(const TSlotSeries& s, double begin, double end) {
    if (s.Times == nullptr || s.Count <= 0) return {};
    const double* first = std::lower_bound(s.Times, s.Times + s.Count, begin);
    const double* last = std::upper_bound(first, s.Times + s.Count, end);
    // Times 10, 20, 30, 40 with the view 15 to 30 give 1 to 2; the view 21 to 29 gives 2 to 1,
    // which is empty.
    return {first - s.Times, (last - s.Times) - 1};
}

}  // namespace qor
