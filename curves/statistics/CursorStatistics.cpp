#include "curves/statistics/CursorStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void ResetSlotStats(TCurveSlot& slot) {
    TCursorStats reset;
    reset.Max = kNoDataMax;
    reset.Min = kNoDataMin;
    StoreStats(slot, reset);
}

namespace {

// What one block contributes: its count, sum, extremes, bands and central power sums about its mean.
struct TBlockSummary {
    double Sum = 0, Mean = 0, M2 = 0, M3 = 0, M4 = 0;
    double Max = 0, Min = 0;
    int64_t AboveHH = 0, HHtoHI = 0, BelowLL = 0, LOtoLL = 0;
};

// The first band that holds the value: >= HH, <= LL, >= HI, <= LO. Not-a-number is in none.
inline void countBand(double v, const TBandLimits& l, TBlockSummary& s) {
    const bool isHH = v >= l.HH;
    const bool isLL = !isHH && v <= l.LL;
    const bool isHI = !isHH && !isLL && v >= l.HI;
    const bool isLO = !isHH && !isLL && !isHI && v <= l.LO;
    s.AboveHH += isHH;
    s.BelowLL += isLL;
    s.HHtoHI += isHI;
    s.LOtoLL += isLO;
}

// Scalar sweeps over values [from, n): the extremes, sum and bands, then the central sums about `mean`
// (called twice: once without a mean to find it, once with it).
template <typename T>
void scalarFirstSweep(const T* values, int from, int n, const TBandLimits& l, TBlockSummary& s) {
    for (int i = from; i < n; ++i) {
        const double v = values[i];
        s.Sum += v;
        // Ties keep the earlier value; not-a-number never replaces a value.
        s.Max = v > s.Max ? v : s.Max;
        s.Min = v < s.Min ? v : s.Min;
        countBand(v, l, s);
    }
}
template <typename T>
void scalarSecondSweep(const T* values, int from, int n, TBlockSummary& s) {
    for (int i = from; i < n; ++i) {
        const double d = values[i] - s.Mean, d2 = d * d;
        s.M2 += d2;
        s.M3 += d2 * d;
        s.M4 += d2 * d2;
    }
}

template <typename T>
void summarize(const T* values, int n, const TBandLimits& l, TBlockSummary& s) {
    scalarFirstSweep(values, 0, n, l, s);
    s.Mean = s.Sum / n;
    scalarSecondSweep(values, 0, n, s);
}

#if defined(__SSE2__)
// The float series of the time views, four samples per step: extremes and limit bands in single precision
// (exact: the values are floats and the limits are taken only when they are floats too), sums in double.
// The same arithmetic as the scalar sweeps, summed in another order.
bool isFloat(double v) {
    return static_cast<double>(static_cast<float>(v)) == v || v != v;
}

template <>
void summarize<float>(const float* values, int n, const TBandLimits& l, TBlockSummary& s) {
    if (!isFloat(l.HH) || !isFloat(l.HI) || !isFloat(l.LO) || !isFloat(l.LL)) {
        scalarFirstSweep(values, 0, n, l, s);
        s.Mean = s.Sum / n;
        scalarSecondSweep(values, 0, n, s);
        return;
    }
    const int vectorEnd = n & ~3;
    const __m128 hh = _mm_set1_ps(static_cast<float>(l.HH)), hi = _mm_set1_ps(static_cast<float>(l.HI));
    const __m128 lo = _mm_set1_ps(static_cast<float>(l.LO)), ll = _mm_set1_ps(static_cast<float>(l.LL));
    __m128 high = _mm_set1_ps(-INFINITY), low = _mm_set1_ps(INFINITY);
    __m128d sumA = _mm_setzero_pd(), sumB = _mm_setzero_pd();
    __m128i cHH = _mm_setzero_si128(), cHI = cHH, cLO = cHH, cLL = cHH;  // a true lane is -1
    // With LL <= LO < HI <= HH the bands are differences of plain threshold counts.
    const bool ordered = l.LL <= l.LO && l.LO < l.HI && l.HI <= l.HH;
    for (int i = 0; i < vectorEnd; i += 4) {
        const __m128 v = _mm_loadu_ps(values + i);
        // max(v, m) keeps m when v is not a number.
        high = _mm_max_ps(v, high);
        low = _mm_min_ps(v, low);
        sumA = _mm_add_pd(sumA, _mm_cvtps_pd(v));
        sumB = _mm_add_pd(sumB, _mm_cvtps_pd(_mm_movehl_ps(v, v)));
        const __m128 geHH = _mm_cmpge_ps(v, hh), leLL = _mm_cmple_ps(v, ll);
        const __m128 geHI = _mm_cmpge_ps(v, hi), leLO = _mm_cmple_ps(v, lo);
        if (ordered) {
            cHH = _mm_sub_epi32(cHH, _mm_castps_si128(geHH));
            cHI = _mm_sub_epi32(cHI, _mm_castps_si128(geHI));
            cLO = _mm_sub_epi32(cLO, _mm_castps_si128(leLO));
            cLL = _mm_sub_epi32(cLL, _mm_castps_si128(leLL));
        } else {
            const __m128 isLL = _mm_andnot_ps(geHH, leLL);
            const __m128 taken = _mm_or_ps(geHH, isLL);
            const __m128 isHI = _mm_andnot_ps(taken, geHI);
            const __m128 isLO = _mm_andnot_ps(_mm_or_ps(taken, isHI), leLO);
            cHH = _mm_sub_epi32(cHH, _mm_castps_si128(geHH));
            cHI = _mm_sub_epi32(cHI, _mm_castps_si128(isHI));
            cLO = _mm_sub_epi32(cLO, _mm_castps_si128(isLO));
            cLL = _mm_sub_epi32(cLL, _mm_castps_si128(isLL));
        }
    }
    alignas(16) float highs[4], lows[4];
    alignas(16) int32_t counts[4][4];
    alignas(16) double sums[2];
    _mm_store_ps(highs, high);
    _mm_store_ps(lows, low);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts[0]), cHH);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts[1]), cHI);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts[2]), cLO);
    _mm_store_si128(reinterpret_cast<__m128i*>(counts[3]), cLL);
    _mm_store_pd(sums, _mm_add_pd(sumA, sumB));
    s.Sum = sums[0] + sums[1];
    int64_t above = 0, fromHI = 0, fromLO = 0, below = 0;
    for (int k = 0; k < 4; ++k) {
        s.Max = highs[k] > s.Max ? highs[k] : s.Max;
        s.Min = lows[k] < s.Min ? lows[k] : s.Min;
        above += counts[0][k];
        fromHI += counts[1][k];
        fromLO += counts[2][k];
        below += counts[3][k];
    }
    s.AboveHH += above;
    s.HHtoHI += ordered ? fromHI - above : fromHI;
    s.LOtoLL += ordered ? fromLO - below : fromLO;
    s.BelowLL += below;
    scalarFirstSweep(values, vectorEnd, n, l, s);
    s.Mean = s.Sum / n;

    const __m128d mean = _mm_set1_pd(s.Mean);
    __m128d q2A = _mm_setzero_pd(), q2B = q2A, q3A = q2A, q3B = q2A, q4A = q2A, q4B = q2A;
    for (int i = 0; i < vectorEnd; i += 4) {
        const __m128 v = _mm_loadu_ps(values + i);
        const __m128d da = _mm_sub_pd(_mm_cvtps_pd(v), mean);
        const __m128d db = _mm_sub_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), mean);
        const __m128d da2 = _mm_mul_pd(da, da), db2 = _mm_mul_pd(db, db);
        q2A = _mm_add_pd(q2A, da2);
        q2B = _mm_add_pd(q2B, db2);
        q3A = _mm_add_pd(q3A, _mm_mul_pd(da2, da));
        q3B = _mm_add_pd(q3B, _mm_mul_pd(db2, db));
        q4A = _mm_add_pd(q4A, _mm_mul_pd(da2, da2));
        q4B = _mm_add_pd(q4B, _mm_mul_pd(db2, db2));
    }
    alignas(16) double q[3][2];
    _mm_store_pd(q[0], _mm_add_pd(q2A, q2B));
    _mm_store_pd(q[1], _mm_add_pd(q3A, q3B));
    _mm_store_pd(q[2], _mm_add_pd(q4A, q4B));
    s.M2 = q[0][0] + q[0][1];
    s.M3 = q[1][0] + q[1][1];
    s.M4 = q[2][0] + q[2][1];
    scalarSecondSweep(values, vectorEnd, n, s);
}
#endif

}  // namespace

// One block: summarised while it sits in cache (its extremes, sum and bands, then its central power sums
// about its own mean), then merged into the running moments with the pairwise update.
template <typename T>
void TStatAccumulator::mergeBlock(const T* values, int n) {
    if (n <= 0) return;
    TBlockSummary b;
    b.Max = max_;
    b.Min = min_;
    summarize(values, n, limits_, b);

    const double na = static_cast<double>(count_), nb = n, nn = na + nb;
    if (count_ == 0) {
        mean_ = b.Mean;
        m2_ = b.M2;
        m3_ = b.M3;
        m4_ = b.M4;
    } else {
        const double delta = b.Mean - mean_;
        const double d2 = delta * delta;
        const double nanb = na * nb;
        const double m4 = m4_ + b.M4 + d2 * d2 * nanb * (na * na - nanb + nb * nb) / (nn * nn * nn) +
                          6.0 * d2 * (na * na * b.M2 + nb * nb * m2_) / (nn * nn) +
                          4.0 * delta * (na * b.M3 - nb * m3_) / nn;
        const double m3 = m3_ + b.M3 + d2 * delta * nanb * (na - nb) / (nn * nn) +
                          3.0 * delta * (na * b.M2 - nb * m2_) / nn;
        m2_ = m2_ + b.M2 + d2 * nanb / nn;
        m3_ = m3;
        m4_ = m4;
        mean_ = mean_ + delta * nb / nn;
    }
    count_ += n;
    sum_ += b.Sum;
    max_ = b.Max;
    min_ = b.Min;
    aboveHH_ += b.AboveHH;
    hhToHi_ += b.HHtoHI;
    belowLL_ += b.BelowLL;
    loToLL_ += b.LOtoLL;
}

void TStatAccumulator::flush() {
    mergeBlock(block_, pending_);
    pending_ = 0;
}

void TStatAccumulator::AddRange(const float* series, int64_t first, int64_t last) {
    if (series == nullptr || last < first) return;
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
    first = std::max<int64_t>(first, 0);
    last = std::min<int64_t>(last, seriesLength - 1);
    acc.AddRange(series, first, last);
    return acc.Finish([series](int64_t p) { return static_cast<double>(series[p]); }, seriesLength);
}

}  // namespace qor
