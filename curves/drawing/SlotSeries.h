#pragma once
// The samples of one number curve as the profile views read them: the values, how many of them there
// are, and for time-stamped data their times, with the index window of a view over those times.
#include <cstdint>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

struct TSlotSeries {
    TCurveSlot* Slot = nullptr;
    TCurveBufferInfo* Buffer = nullptr;
    const float* Values = nullptr;
    int64_t Count = 0;
    const double* Times = nullptr;  // time-stamped data only
    const std::vector<double>* TimeArray = nullptr;
};

// The slot when it is a used number curve with a sample period and samples. With `stamped` the samples
// carry times (the shared time axis of the slot's connection when it has one, else the buffer's own) and
// every sample of the value array counts, as online data grow while they are shown; without, the buffer's
// sample count bounds them.
bool SlotSeriesOf(int area, int slot, bool stamped, TSlotSeries& out);

// Inclusive index window; Last below First when it holds no sample.
struct TSeriesWindow {
    int64_t First = 0;
    int64_t Last = -1;
};
// The samples of a time-stamped series from the first at or after begin to the last at or before end
// (times that rise, as online data have them).
TSeriesWindow StampedWindow(const TSlotSeries& s, double begin, double end);

}  // namespace qor
