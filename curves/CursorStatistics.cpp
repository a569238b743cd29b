/*
 * Gathers count, sum, extremes, band counts and central moments over sample ranges and turns them
 * into the statistics a curve slot holds. Values pass through mergeBlock in blocks, straight from
 * a series in AddRange or from the pending buffer that flush empties. finishMoments then divides
 * the running sums, and StoreStats copies such a result into a slot. The moments are kept about
 * the running mean, so further ranges can be added without reading the earlier samples again.
 */
#include "curves/CursorStatistics.h"

#include <algorithm>
#include <cmath>

namespace qor {

TBandLimits BandLimitsOf(const TCurveSlot& slot) {
    return {slot.LimitLine1, slot.LimitLine2, slot.LimitLine3, slot.LimitLine4};
}

void StoreStats(TCurveSlot& slot, const TCursorStats& s) {
    slot.StatMax = s.Max;
    slot.StatMin = s.Min;
    slot.StatSum = s.Sum;
    slot.StatMean = s.Mean;
    slot.StatVariance = s.Variance;
    slot.StatStdDev = s.StdDev;
    slot.StatKurtosis = s.Kurtosis;
    slot.StatSkewness = s.Skewness;
    slot.StatQ1 = s.Q1;
    slot.StatMedian = s.Median;
    slot.StatQ3 = s.Q3;
    slot.StatCount = s.Count;
    slot.StatAboveHH = s.AboveHH;
    slot.StatHHtoHI = s.HHtoHI;
    slot.StatBelowLL = s.BelowLL;
    slot.StatLOtoLL = s.LOtoLL;
}

// The extremes take the no-data marks here, whereas finishMoments leaves them at 0 when it has no
// value.
void ResetSlotStats(TCurveSlot& slot) {
    TCursorStats reset;
    reset.Max = kNoDataMax;
    reset.Min = kNoDataMin;
    StoreStats(slot, reset);
}

// One block: its sum, extremes and bands in a first sweep, its central power sums about its own mean in a
// second sweep while the block is still in cache, then the pairwise merge into the running moments. Four
// interleaved sums per sweep keep the additions from waiting on each other.
template <typename T>
void TStatAccumulator::mergeBlock(const T* values, int n) {
    if (n <= 0) return;
    const double hh = limits_.HH, hi = limits_.HI, lo = limits_.LO, ll = limits_.LL;
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    // Starting from the extremes so far lets the block's result be stored back without another
    // comparison.
    double mx = max_, mn = min_;
    int64_t aboveHH = 0, hhToHi = 0, belowLL = 0, loToLL = 0;
    auto band = [&](double v) {
        // The first band that holds the value: >= HH, <= LL, >= HI, <= LO. Not-a-number is in none.
        const bool isHH = v >= hh;
        const bool isLL = !isHH && v <= ll;
        const bool isHI = !isHH && !isLL && v >= hi;
        const bool isLO = !isHH && !isLL && !isHI && v <= lo;
        aboveHH += isHH;
        belowLL += isLL;
        hhToHi += isHI;
        loToLL += isLO;
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const double a = values[i], b = values[i + 1], c = values[i + 2], d = values[i + 3];
        s0 += a;
        s1 += b;
        s2 += c;
        s3 += d;
        // Ties keep the earlier value; not-a-number never replaces a value.
        mx = a > mx ? a : mx;
        mx = b > mx ? b : mx;
        mx = c > mx ? c : mx;
        mx = d > mx ? d : mx;
        mn = a < mn ? a : mn;
        mn = b < mn ? b : mn;
        mn = c < mn ? c : mn;
        mn = d < mn ? d : mn;
        band(a);
        band(b);
        band(c);
        band(d);
    }
    for (; i < n; ++i) {
        const double a = values[i];
        s0 += a;
        mx = a > mx ? a : mx;
        mn = a < mn ? a : mn;
        band(a);
    }
    const double blockSum = (s0 + s1) + (s2 + s3);
    // The deviations need the finished block mean, hence the second sweep. For 1, 2, 3, 6 the mean
    // is 3 and the power sums become 14, 18 and 98.
    const double blockMean = blockSum / n;

    double q2a = 0, q2b = 0, q3a = 0, q3b = 0, q4a = 0, q4b = 0;
    i = 0;
    for (; i + 2 <= n; i += 2) {
        const double da = values[i] - blockMean, db = values[i + 1] - blockMean;
        const double da2 = da * da, db2 = db * db;
        q2a += da2;
        q2b += db2;
        q3a += da2 * da;
        q3b += db2 * db;
        q4a += da2 * da2;
        q4b += db2 * db2;
    }
    if (i < n) {
        const double da = values[i] - blockMean, da2 = da * da;
        q2a += da2;
        q3a += da2 * da;
        q4a += da2 * da2;
    }
    const double bM2 = q2a + q2b, bM3 = q3a + q3b, bM4 = q4a + q4b;

    // Pairwise merge of (count_, mean_, m2_..m4_) with the block.
    const double na = static_cast<double>(count_), nb = n, nn = na + nb;
    if (count_ == 0) {
        mean_ = blockMean;
        m2_ = bM2;
        m3_ = bM3;
        m4_ = bM4;
    } else {
        const double delta = blockMean - mean_;
        const double d2 = delta * delta;
        const double nanb = na * nb;
        // The fourth moment reads the old m2_ and m3_, and the third the old m2_, so both are
        // computed before any member is overwritten. Merging {1, 2} with {3, 6}: delta is 3, the
        // second moment 0.5 + 4.5 + 9 * 4 / 4 = 14 and the mean 1.5 + 3 * 2 / 4 = 3, as in one
        // sweep over all four.
        const double m4 = m4_ + bM4 + d2 * d2 * nanb * (na * na - nanb + nb * nb) / (nn * nn * nn) +
                          6.0 * d2 * (na * na * bM2 + nb * nb * m2_) / (nn * nn) +
                          4.0 * delta * (na * bM3 - nb * m3_) / nn;
        const double m3 =
            m3_ + bM3 + d2 * delta * nanb * (na - nb) / (nn * nn) + 3.0 * delta * (na * bM2 - nb * m2_) / nn;
        m2_ = m2_ + bM2 + d2 * nanb / nn;
        m3_ = m3;
        m4_ = m4;
        mean_ = mean_ + delta * nb / nn;
    }
    // Grows only after the merge, which needs the count from before this block.
    count_ += n;
    sum_ += blockSum;
    max_ = mx;
    min_ = mn;
    aboveHH_ += aboveHH;
    hhToHi_ += hhToHi;
    belowLL_ += belowLL;
    loToLL_ += loToLL;
}

// With nothing pending mergeBlock returns at once, so a repeated flush changes nothing.
void TStatAccumulator::flush() {
    mergeBlock(block_, pending_);
    pending_ = 0;
}

// Both ends are inclusive, and the caller must keep them inside the series: only the order of the
// ends and a null series are checked here.
void TStatAccumulator::AddRange(const float* series, int64_t first, int64_t last) {
    if (series == nullptr || last < first) return;
    // Pending values go in first, so that count_ shows whether any value came before this range;
    // first_ is set only if none did.
    flush();
    if (count_ == 0) first_ = first;
    last_ = last;
    for (int64_t at = first; at <= last; at += kBlock) {
        const int n = static_cast<int>(std::min<int64_t>(kBlock, last - at + 1));
        mergeBlock(series + at, n);
    }
}

TCursorStats TStatAccumulator::finishMoments() {
    flush();
    TCursorStats s;
    s.Count = static_cast<int32_t>(std::min<int64_t>(count_, INT32_MAX));
    s.AboveHH = static_cast<int32_t>(aboveHH_);
    s.HHtoHI = static_cast<int32_t>(hhToHi_);
    s.BelowLL = static_cast<int32_t>(belowLL_);
    s.LOtoLL = static_cast<int32_t>(loToLL_);
    if (count_ <= 0) return s;  // no value: extremes, mean and moments all 0
    const double n = static_cast<double>(count_);
    s.Max = max_;
    s.Min = min_;
    s.Sum = sum_;
    s.Mean = sum_ / n;
    // Divides by n, not n - 1: the values 1, 2, 3, 6 give 14 / 4 = 3.5. Their kurtosis is 24.5 /
    // 12.25 = 2, with no 3 subtracted.
    const double v = m2_ / n;
    s.Variance = v;
    s.StdDev = std::sqrt(v);
    // A variance of 0 gives 0 / 0: not-a-number, shown as an empty cell.
    s.Skewness = (m3_ / n) / std::pow(v, 1.5);
    s.Kurtosis = (m4_ / n) / (v * v);
    return s;
}

TCursorStats RangeStatistics(const float* series, int64_t seriesLength, int64_t first, int64_t last,
                             const TBandLimits& limits) {
    TStatAccumulator acc(limits);
    // A range wholly outside the series, or an empty series, ends up with last below first, and
    // AddRange then takes nothing.
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, seriesLength - 1);
    acc.AddRange(series, first, last);
    return acc.Finish([series](int64_t p) { return static_cast<double>(series[p]); }, seriesLength);
}

}  // namespace qor
