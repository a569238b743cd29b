#pragma once
// Statistics of the samples between the two cursors, as plain arithmetic: largest, smallest, sum, count,
// mean, population variance and standard deviation, skewness and kurtosis (biased, non-excess), the values
// at the quarter positions of the included range and the counts of the four limit bands.
//
// The samples are read once. They are taken in blocks small enough to stay in the first-level cache; each
// block's central moments are summed about the block's own mean and merged into the running result with the
// pairwise update, so a large offset or a long range costs no precision (power sums about zero would
// cancel). All sums are doubles. Floating-point exceptions are never trapped: a non-finite sample makes the
// moments not-a-number, and a constant range leaves skewness and kurtosis not-a-number (0 / 0).
#include <cstddef>
#include <cstdint>

#include "model/CurveModel.h"

namespace qor {

// The four limits of a curve: HH, HI, LO and LL.
struct TBandLimits {
    double HH = 0;
    double HI = 0;
    double LO = 0;
    double LL = 0;
};
TBandLimits BandLimitsOf(const TCurveSlot& slot);

// What one computation leaves; the field names follow the slot's statistics fields.
struct TCursorStats {
    double Max = 0;
    double Min = 0;
    double Sum = 0;
    double Mean = 0;
    double Variance = 0;
    double StdDev = 0;
    double Skewness = 0;
    double Kurtosis = 0;
    double Q1 = 0;
    double Median = 0;
    double Q3 = 0;
    int32_t Count = 0;
    int32_t AboveHH = 0;
    int32_t HHtoHI = 0;
    int32_t BelowLL = 0;
    int32_t LOtoLL = 0;
};

// Puts a result into the slot's statistics fields (nothing else of the slot changes).
void StoreStats(TCurveSlot& slot, const TCursorStats& stats);
// The statistics fields of the slot reset: StatMax -3.4E38, StatMin 3.4E38, everything else 0.
void ResetSlotStats(TCurveSlot& slot);

class TStatAccumulator {
public:
    static constexpr int kBlock = 2048;

    explicit TStatAccumulator(const TBandLimits& limits) : limits_(limits) {}

    // One included value at its position in the series. Positions are expected in increasing order; the
    // first and the last are kept for the quarter values.
    void Add(double value, int64_t position) {
        if (count_ == 0 && pending_ == 0) first_ = position;
        last_ = position;
        block_[pending_++] = value;
        if (pending_ == kBlock) flush();
    }
    // The values at positions first..last (inclusive) of a series, all included.
    void AddRange(const float* series, int64_t first, int64_t last);

    int64_t Count() const { return count_ + pending_; }
    int64_t FirstPosition() const { return first_; }
    int64_t LastPosition() const { return last_; }

    // The result. valueAt(position) gives the series value for the quarter positions; seriesLength says
    // whether the last position exists in the series (the quarter values stay 0 otherwise).
    template <typename ValueAt>
    TCursorStats Finish(ValueAt valueAt, int64_t seriesLength) {
        TCursorStats stats = finishMoments();
        if (stats.Count > 0 && last_ < seriesLength) {
            const int64_t d = last_ - first_;
            stats.Q1 = valueAt(first_ + d / 4);
            stats.Median = valueAt(first_ + d / 2);
            stats.Q3 = valueAt(first_ + 3 * d / 4);
        }
        return stats;
    }

private:
    template <typename T>
    void mergeBlock(const T* values, int n);
    void flush();
    TCursorStats finishMoments();

    TBandLimits limits_;
    double block_[kBlock];
    int pending_ = 0;
    int64_t count_ = 0;
    int64_t first_ = 0;
    int64_t last_ = 0;
    double max_ = kNoDataMax;
    double min_ = kNoDataMin;
    double sum_ = 0;
    double mean_ = 0;
    double m2_ = 0;  // sums of the 2nd, 3rd and 4th powers of the deviations from mean_
    double m3_ = 0;
    double m4_ = 0;
    int64_t aboveHH_ = 0, hhToHi_ = 0, belowLL_ = 0, loToLL_ = 0;
};

// Statistics of a contiguous range first..last of a series (every value included); an empty range when
// last < first.
TCursorStats RangeStatistics(const float* series, int64_t seriesLength, int64_t first, int64_t last,
                             const TBandLimits& limits);

}  // namespace qor
