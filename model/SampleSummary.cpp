#include "model/SampleSummary.h"

#include <immintrin.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace qor {

namespace {

// Samples ahead of the pass that it asks the memory for: the processor's own prefetch stops at every small
// page, and the live view's windows are mostly not in the nearer caches.
constexpr int64_t kPrefetchAhead = 512;
// This pass over every visible sample is the bulk of a refresh. The samples are taken in vectors, in two
// independent pairs of accumulators; a column's last samples that do not fill a pair of vectors are taken
// again as the pair that ends the column (the smallest and the largest do not change when samples are seen
// twice), so that only columns shorter than a pair go sample by sample. With kCount, the numbers (samples
// that are not NaN) are counted on the way, each sample once.
template <typename TVector, int kLanes, bool kCount>
inline __attribute__((always_inline)) void columnExtentsOf(const float* values, const int64_t* starts,
                                                           size_t count, int64_t end, TSampleExtent* extents,
                                                           int64_t* numbers) {
    using TMask = decltype(TVector{} < TVector{});
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr int64_t kPair = 2 * kLanes;
    int64_t counted = 0;
    for (size_t k = 0; k < count; ++k) {
        const int64_t from = starts[k];
        const int64_t to = k + 1 < count ? std::min(starts[k + 1], end) : end;
        TSampleExtent extent{kInf, -kInf};
        int64_t i = from;
        if (to - from >= kPair) {
            TVector low0;
            TVector high0;
            for (int lane = 0; lane < kLanes; ++lane) {
                low0[lane] = kInf;
                high0[lane] = -kInf;
            }
            TVector low1 = low0;
            TVector high1 = high0;
            TMask numbers0{};  // lanes count down by one for each number (a true comparison is -1)
            const auto take = [&](int64_t at, bool counting) {
                TVector a;
                TVector b;
                std::memcpy(&a, values + at, sizeof a);
                std::memcpy(&b, values + at + kLanes, sizeof b);
                low0 = a < low0 ? a : low0;
                high0 = a > high0 ? a : high0;
                low1 = b < low1 ? b : low1;
                high1 = b > high1 ? b : high1;
                if (kCount && counting) numbers0 += (a == a) + (b == b);
            };
            for (; i + kPair <= to; i += kPair) {
                __builtin_prefetch(values + std::min(i + kPrefetchAhead, end - 1));
                take(i, true);
            }
            if (kCount) {
                for (int lane = 0; lane < kLanes; ++lane) counted -= numbers0[lane];
                for (int64_t j = i; j < to; ++j) counted += values[j] == values[j];
            }
            if (i < to) take(to - kPair, false);
            i = to;
            low0 = low1 < low0 ? low1 : low0;
            high0 = high1 > high0 ? high1 : high0;
            for (int lane = 0; lane < kLanes; ++lane) {
                extent.Low = low0[lane] < extent.Low ? low0[lane] : extent.Low;
                extent.High = high0[lane] > extent.High ? high0[lane] : extent.High;
            }
        }
        for (; i < to; ++i) {
            const float v = values[i];
            extent.Low = v < extent.Low ? v : extent.Low;
            extent.High = v > extent.High ? v : extent.High;
            if (kCount) counted += v == v;
        }
        extents[k] = extent;
    }
    if (kCount) *numbers = counted;
}

using TExtentFloat4 = float __attribute__((vector_size(16)));
using TExtentFloat8 = float __attribute__((vector_size(32)));

__attribute__((target("avx2"))) void columnExtentsAvx2(const float* values, const int64_t* starts,
                                                       size_t count, int64_t end, TSampleExtent* extents,
                                                       int64_t* numbers) {
    if (numbers != nullptr)
        columnExtentsOf<TExtentFloat8, 8, true>(values, starts, count, end, extents, numbers);
    else
        columnExtentsOf<TExtentFloat8, 8, false>(values, starts, count, end, extents, numbers);
}

void columnExtentsSse(const float* values, const int64_t* starts, size_t count, int64_t end,
                      TSampleExtent* extents, int64_t* numbers) {
    if (numbers != nullptr)
        columnExtentsOf<TExtentFloat4, 4, true>(values, starts, count, end, extents, numbers);
    else
        columnExtentsOf<TExtentFloat4, 4, false>(values, starts, count, end, extents, numbers);
}

// Folds the lanes of four accumulators to one lane each (lane j of the result from accumulator j), with
// `pick` (the smaller or the larger of two). The accumulators hold no NaN (it never wins), so the order of
// the folding does not matter.
template <typename TVector, int kLanes, typename TPick>
inline __attribute__((always_inline)) TExtentFloat4 foldLanes(const TVector* accumulators, TPick pick) {
    TExtentFloat4 q[4];
    for (int j = 0; j < 4; ++j) {
        if constexpr (kLanes == 8)
            q[j] = pick(__builtin_shufflevector(accumulators[j], accumulators[j], 0, 1, 2, 3),
                        __builtin_shufflevector(accumulators[j], accumulators[j], 4, 5, 6, 7));
        else
            q[j] = accumulators[j];
    }
    const TExtentFloat4 t0 = __builtin_shufflevector(q[0], q[1], 0, 4, 1, 5);
    const TExtentFloat4 t1 = __builtin_shufflevector(q[0], q[1], 2, 6, 3, 7);
    const TExtentFloat4 t2 = __builtin_shufflevector(q[2], q[3], 0, 4, 1, 5);
    const TExtentFloat4 t3 = __builtin_shufflevector(q[2], q[3], 2, 6, 3, 7);
    return pick(
        pick(__builtin_shufflevector(t0, t2, 0, 1, 4, 5), __builtin_shufflevector(t0, t2, 2, 3, 6, 7)),
        pick(__builtin_shufflevector(t1, t3, 0, 1, 4, 5), __builtin_shufflevector(t1, t3, 2, 3, 6, 7)));
}

// Whether any or all of the four lanes of a comparison are true (one mask move, no lane by lane).
using TLaneMask4 = decltype(TExtentFloat4{} < TExtentFloat4{});
inline __attribute__((always_inline)) int laneBits(TLaneMask4 mask) {
    return __builtin_ia32_movmskps(std::bit_cast<TExtentFloat4>(mask));
}
inline __attribute__((always_inline)) bool anyLane(TLaneMask4 mask) {
    return laneBits(mask) != 0;
}
inline __attribute__((always_inline)) bool allLanes(TLaneMask4 mask) {
    return laneBits(mask) == 0xF;
}

// The steps of a quarter (QuarterBound, SampleSummary.h): a byte per quarter, the low step in its low
// four bits.
constexpr uint32_t kEmptyQuarter = 0x0F;  // low step 15, high step 0
constexpr uint32_t kWholeQuarter = 0xF0;  // low step 0, high step 15: the block's own extent

// The steps of the four quarters of a block, a byte each, one quarter at a time.
__attribute__((noinline)) uint32_t blockQuarterStepsOneByOne(TSampleExtent block, TExtentFloat4 lows,
                                                             TExtentFloat4 highs) {
    const float width = block.High - block.Low;
    const bool even =
        std::isfinite(block.Low) && std::isfinite(block.High) && std::isfinite(width) && width > 0;
    const float stepsPerValue = even ? kQuarterSteps / width : 0;
    uint32_t steps = 0;
    for (int j = 0; j < kSummaryQuarters; ++j) {
        const TSampleExtent quarter{lows[j], highs[j]};
        uint32_t both = kWholeQuarter;
        if (quarter.empty()) {
            both = kEmptyQuarter;
        } else if (even) {
            // An estimate, then settled on the exact bounds.
            // (Taken within the steps before it is made whole: steps per value may be infinite for a
            // block of tiny numbers.)
            const auto estimate = [&](float value) {
                const float step = (value - block.Low) * stepsPerValue;
                return step >= 0 ? static_cast<int>(std::min(step, static_cast<float>(kQuarterSteps))) : 0;
            };
            int low = estimate(quarter.Low);
            while (low > 0 && QuarterBound(block, low) > quarter.Low) --low;
            int high = estimate(quarter.High);
            while (high < kQuarterSteps && QuarterBound(block, high) < quarter.High) ++high;
            both = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 4;
        }
        steps |= both << (8 * j);
    }
    return steps;
}

// The same for the four quarters at once (a summary is built along with every load), their low and high
// bounds side by side in one vector: a low step is the estimate rounded down, a high step rounded up, and
// both are checked on the exact bounds; where one is not settled so, or where the block has no even steps
// or a quarter no number, one quarter at a time. (Taken in line into the pass over the samples, so that its
// work overlaps the reads of the next blocks.)
inline __attribute__((always_inline)) uint32_t blockQuarterSteps(TSampleExtent block, TExtentFloat4 lows,
                                                                 TExtentFloat4 highs) {
    using TBounds = float __attribute__((vector_size(32)));  // lanes 0-3 the quarters' lows, 4-7 their highs
    using TSteps = int32_t __attribute__((vector_size(32)));
    const float width = block.High - block.Low;
    const auto numbers = lows <= highs;  // quarters with a number
    if (!std::isfinite(block.Low) || !std::isfinite(block.High) || !std::isfinite(width) || !(width > 0) ||
        !allLanes(numbers))
        return blockQuarterStepsOneByOne(block, lows, highs);
    const TBounds values = __builtin_shufflevector(lows, highs, 0, 1, 2, 3, 4, 5, 6, 7);
    const TSteps isHigh = {0, 0, 0, 0, -1, -1, -1, -1};
    const TBounds none = TBounds{} + 0.0f;
    const TBounds all = TBounds{} + static_cast<float>(kQuarterSteps);
    TBounds exact = (values - block.Low) * (kQuarterSteps / width);
    exact = exact >= none ? exact : none;  // also NaN (no step at all)
    exact = exact <= all ? exact : all;
    TSteps step = __builtin_convertvector(exact, TSteps);
    step -= isHigh & (__builtin_convertvector(step, TBounds) < exact);  // a true comparison is -1
    // QuarterBound of every lane, as the one-by-one road computes it: the fractions from its table (a
    // permutation of two vectors, which spares a division on the way).
    static_assert(kQuarterSteps + 1 == 16);
#if defined(__clang__)
    // Clang has no permutation by a variable vector: the table lane by lane (the steps lie in 0..15).
    TBounds fraction;
    for (int lane = 0; lane < 8; ++lane) fraction[lane] = kQuarterStepFractions[step[lane] & 15];
#else
    constexpr TBounds kFirstFractions = {kQuarterStepFractions[0], kQuarterStepFractions[1],
                                         kQuarterStepFractions[2], kQuarterStepFractions[3],
                                         kQuarterStepFractions[4], kQuarterStepFractions[5],
                                         kQuarterStepFractions[6], kQuarterStepFractions[7]};
    constexpr TBounds kLastFractions = {kQuarterStepFractions[8],  kQuarterStepFractions[9],
                                        kQuarterStepFractions[10], kQuarterStepFractions[11],
                                        kQuarterStepFractions[12], kQuarterStepFractions[13],
                                        kQuarterStepFractions[14], kQuarterStepFractions[15]};
    const TBounds fraction = __builtin_shuffle(kFirstFractions, kLastFractions, step);
#endif
    const TBounds inside = block.Low + (block.High - block.Low) * fraction;
    const TBounds bound = step <= 0               ? TBounds{} + block.Low
                          : step >= kQuarterSteps ? TBounds{} + block.High
                                                  : inside;
    const TSteps settled =
        isHigh ? (bound >= values || step >= kQuarterSteps) : (bound <= values || step <= 0);
    if (!allLanes(__builtin_shufflevector(settled, settled, 0, 1, 2, 3) &
                  __builtin_shufflevector(settled, settled, 4, 5, 6, 7)))
        return blockQuarterStepsOneByOne(block, lows, highs);
    // Byte j: the low step of quarter j, its high step above it (packed by the processor's saturating
    // packs, the lanes being bytes already).
    const TLaneMask4 both = __builtin_shufflevector(step, step, 0, 1, 2, 3) |
                            __builtin_shufflevector(step, step, 4, 5, 6, 7) << 4;
    const __m128i words = _mm_packs_epi32(std::bit_cast<__m128i>(both), std::bit_cast<__m128i>(both));
    const auto steps = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    return steps;
}

// The summary of blocks [first, last) in one pass over their samples (a summary is built along with every
// load): each block's extent, the steps of its quarters and whether a sample of it is NaN.
template <typename TVector, int kLanes>
inline __attribute__((always_inline)) void summarizeBlocksOf(const float* values, int64_t first, int64_t last,
                                                             TSampleExtent* extents, uint32_t* steps,
                                                             bool* nans) {
    static_assert(kSummaryQuarters == 4 && kQuarterSamples % kLanes == 0);
    using TMask = decltype(TVector{} < TVector{});
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const auto smaller = [](auto a, auto b) { return a < b ? a : b; };
    const auto larger = [](auto a, auto b) { return a > b ? a : b; };
    for (int64_t b = first; b < last; ++b) {
        const float* block = values + b * kSummaryBlock;
        for (int64_t line = 0; line < kSummaryBlock; line += 16)
            __builtin_prefetch(block + kPrefetchAhead + line);
        TVector low[4];
        TVector high[4];
        TMask nan{};
        for (int j = 0; j < 4; ++j) {
            low[j] = TVector{} + kInf;
            high[j] = TVector{} - kInf;
            for (int64_t i = j * kQuarterSamples; i < (j + 1) * kQuarterSamples; i += kLanes) {
                TVector a;
                std::memcpy(&a, block + i, sizeof a);
                low[j] = a < low[j] ? a : low[j];  // NaN never wins
                high[j] = a > high[j] ? a : high[j];
                nan |= a != a;
            }
        }
        // Lane j: quarter j. The block's extent is theirs (a quarter of NaN alone is +inf, -inf).
        const TExtentFloat4 lows = foldLanes<TVector, kLanes>(low, smaller);
        const TExtentFloat4 highs = foldLanes<TVector, kLanes>(high, larger);
        const TExtentFloat4 lows2 = smaller(lows, __builtin_shufflevector(lows, lows, 2, 3, 0, 1));
        const TExtentFloat4 highs2 = larger(highs, __builtin_shufflevector(highs, highs, 2, 3, 0, 1));
        const TSampleExtent extent{smaller(lows2[0], lows2[1]), larger(highs2[0], highs2[1])};
        extents[b - first] = extent;
        steps[b - first] = blockQuarterSteps(extent, lows, highs);
        if constexpr (kLanes == 8)
            nans[b - first] = anyLane(__builtin_shufflevector(nan, nan, 0, 1, 2, 3) |
                                      __builtin_shufflevector(nan, nan, 4, 5, 6, 7));
        else
            nans[b - first] = anyLane(nan);
    }
}

__attribute__((target("avx2"))) void summarizeBlocksAvx2(const float* values, int64_t first, int64_t last,
                                                         TSampleExtent* extents, uint32_t* steps,
                                                         bool* nans) {
    summarizeBlocksOf<TExtentFloat8, 8>(values, first, last, extents, steps, nans);
}

void summarizeBlocksSse(const float* values, int64_t first, int64_t last, TSampleExtent* extents,
                        uint32_t* steps, bool* nans) {
    summarizeBlocksOf<TExtentFloat4, 4>(values, first, last, extents, steps, nans);
}

// Sixteen samples a vector and two blocks at a time where the processor has AVX-512: the steps of both
// blocks' quarters are taken in one vector of sixteen bounds, lane 4j + 2k + h holding the low (h = 0) or
// high (h = 1) bound of quarter j of the pair's block k. The arithmetic is the one of blockQuarterSteps lane
// for lane (the same operations in the same order, no fused multiply-add), so the steps are the same; a
// block whose steps are not settled so goes one quarter at a time as there.
constexpr int kPairLanes = 16;
constexpr uint16_t kHighLanes = 0xAAAA;  // the lanes of the high bounds

// The masked forms over every lane: GCC 12 warns about the undefined vector the plain ones pass.
constexpr __mmask16 kAllLanes = 0xFFFF;
__attribute__((target("avx512f"), always_inline)) inline __m512 minLanes(__m512 a, __m512 b) {
    return _mm512_maskz_min_ps(kAllLanes, a, b);
}
__attribute__((target("avx512f"), always_inline)) inline __m512 maxLanes(__m512 a, __m512 b) {
    return _mm512_maskz_max_ps(kAllLanes, a, b);
}
template <int kChunks>
__attribute__((target("avx512f"), always_inline)) inline __m512 shuffleChunks(__m512 a, __m512 b) {
    return _mm512_maskz_shuffle_f32x4(kAllLanes, a, b, kChunks);
}
template <int kLanes>
__attribute__((target("avx512f"), always_inline)) inline __m512 permuteLanes(__m512 a) {
    return _mm512_maskz_permute_ps(kAllLanes, a, kLanes);
}

// The smaller (the lanes of kLargerLanes clear) or larger (set) of two vectors, lane by lane; NaN never wins
// over `known`.
template <uint16_t kLargerLanes>
__attribute__((target("avx512f"), always_inline)) inline __m512 pickLanes(__m512 known, __m512 more) {
    return _mm512_mask_blend_ps(kLargerLanes, minLanes(more, known), maxLanes(more, known));
}

// Folds eight accumulators to one value each (NaN-free, so the order does not matter): lane 4j + 2k of the
// result holds accumulator 4k + j. Each step meets one half of its lanes with the other half of its
// neighbour's by a blend and a single shuffle, since the shuffles all wait for one port of the processor.
template <uint16_t kLargerLanes>
__attribute__((target("avx512f"), always_inline)) inline __m512 foldPairLanes(const __m512* in) {
    __m512 halves[4];  // the lower chunks from accumulator a, the upper from a + 2 (a = 0, 1, 4, 5)
    for (int p = 0; p < 4; ++p) {
        const __m512 a = in[p / 2 * 4 + p % 2];
        const __m512 b = in[p / 2 * 4 + p % 2 + 2];
        halves[p] = pickLanes<kLargerLanes>(_mm512_mask_blend_ps(0xFF00, a, b), shuffleChunks<0x4E>(a, b));
    }
    const __m512i otherChunks = _mm512_setr_epi32(4, 5, 6, 7, 16, 17, 18, 19, 12, 13, 14, 15, 24, 25, 26, 27);
    __m512 chunks[2];  // chunk j: four lanes of accumulator j (of 4k + j)
    for (int p = 0; p < 2; ++p) {
        const __m512 a = halves[2 * p];
        const __m512 b = halves[2 * p + 1];
        chunks[p] = pickLanes<kLargerLanes>(_mm512_mask_blend_ps(0xF0F0, a, b),
                                            _mm512_permutex2var_ps(a, otherChunks, b));
    }
    const __m512 pairs =
        pickLanes<kLargerLanes>(_mm512_mask_blend_ps(0xCCCC, chunks[0], chunks[1]),
                                _mm512_maskz_shuffle_ps(kAllLanes, chunks[0], chunks[1], 0x4E));
    return pickLanes<kLargerLanes>(pairs, permuteLanes<0xB1>(pairs));
}

// What one pass over the samples of two blocks gives: lane 4j + 2k + h holds the low or high bound of quarter
// j of block k; a NaN mark for each block.
struct TPairBounds {
    __m512 Bounds;
    __mmask16 NaNs[2];
};

__attribute__((target("avx512f"), always_inline)) inline TPairBounds boundsOfPair(const float* pair) {
    const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    for (int64_t line = 0; line < 2 * kSummaryBlock; line += 16)
        __builtin_prefetch(pair + kPrefetchAhead + line);
    __m512 low[8];  // 4k + j: quarter j of block k
    __m512 high[8];
    TPairBounds bounds{{}, {0, 0}};
    __m512 first[8];
    __m512 second[8];
    for (int q = 0; q < 8; ++q) {
        first[q] = _mm512_loadu_ps(pair + q * kQuarterSamples);
        second[q] = _mm512_loadu_ps(pair + q * kQuarterSamples + kPairLanes);
        bounds.NaNs[q / 4] |= _mm512_cmp_ps_mask(first[q], second[q], _CMP_UNORD_Q);  // either of them NaN
    }
    if ((bounds.NaNs[0] | bounds.NaNs[1]) == 0) {
        // No NaN (the usual case): the two vectors of a quarter meet at once.
        for (int q = 0; q < 8; ++q) {
            low[q] = minLanes(first[q], second[q]);
            high[q] = maxLanes(first[q], second[q]);
        }
    } else {
        for (int q = 0; q < 8; ++q) {
            low[q] = minLanes(second[q], minLanes(first[q], infinity));  // NaN never wins
            high[q] = maxLanes(second[q], maxLanes(first[q], -infinity));
        }
    }
    bounds.Bounds = _mm512_mask_blend_ps(kHighLanes, foldPairLanes<0>(low), foldPairLanes<0xFFFF>(high));
    return bounds;
}

// The extents, steps and NaN marks of the two blocks whose bounds are given.
__attribute__((target("avx512f"), always_inline)) inline void takePair(const TPairBounds& pair,
                                                                       TSampleExtent* extents,
                                                                       uint32_t* steps, bool* nans) {
    const __m512 infinity = _mm512_set1_ps(std::numeric_limits<float>::infinity());
    const __m512 none = _mm512_setzero_ps();
    const __m512 all = _mm512_set1_ps(static_cast<float>(kQuarterSteps));
    const __m512 bounds = pair.Bounds;
    // Every chunk of four lanes: the extents of both blocks (the low, high of block 0, then of block 1).
    __m512 both = pickLanes<kHighLanes>(bounds, shuffleChunks<0xB1>(bounds, bounds));
    both = pickLanes<kHighLanes>(both, shuffleChunks<0x4E>(both, both));
    _mm512_mask_storeu_ps(&extents[0].Low, 0x000F, both);
    nans[0] = pair.NaNs[0] != 0;
    nans[1] = pair.NaNs[1] != 0;

    const __m512 blockLow = permuteLanes<0xA0>(both);
    const __m512 blockHigh = permuteLanes<0xF5>(both);
    const __m512 width = _mm512_sub_ps(blockHigh, blockLow);
    // Lanes of a block without even steps (an end or the width not finite, no width) or with a quarter of
    // NaN alone.
    const __mmask16 uneven =
        _mm512_cmp_ps_mask(_mm512_abs_ps(blockLow), infinity, _CMP_NLT_UQ) |
        _mm512_cmp_ps_mask(_mm512_abs_ps(blockHigh), infinity, _CMP_NLT_UQ) |
        _mm512_cmp_ps_mask(width, infinity, _CMP_NLT_UQ) | _mm512_cmp_ps_mask(width, none, _CMP_NGT_UQ) |
        (~kHighLanes & _mm512_cmp_ps_mask(bounds, permuteLanes<0xB1>(bounds), _CMP_NLE_UQ));
    // Steps per value: a division of the four lanes of one chunk (the two blocks' widths, each twice), which
    // costs a fraction of one over all sixteen lanes.
    const __m512 stepsPerValue =
        _mm512_maskz_broadcast_f32x4(kAllLanes, _mm_div_ps(_mm_set1_ps(static_cast<float>(kQuarterSteps)),
                                                           _mm512_maskz_extractf32x4_ps(0x0F, width, 0)));
    __m512 exact = _mm512_mul_ps(_mm512_sub_ps(bounds, blockLow), stepsPerValue);
    // Within 0 .. 15, NaN taken as 0 (the processor's max and min give the second operand for a NaN; -0,
    // which the comparisons of the narrower roads keep, is truncated to the same step as 0).
    exact = minLanes(maxLanes(exact, none), all);
    __m512i step = _mm512_maskz_cvttps_epi32(kAllLanes, exact);
    const __mmask16 roundUp =
        kHighLanes & _mm512_cmp_ps_mask(_mm512_maskz_cvtepi32_ps(kAllLanes, step), exact, _CMP_LT_OQ);
    step = _mm512_mask_add_epi32(step, roundUp, step, _mm512_set1_epi32(1));
    __m512 stepWidth = _mm512_mul_ps(
        width, _mm512_maskz_permutexvar_ps(kAllLanes, step, _mm512_loadu_ps(kQuarterStepFractions.data())));
    // Rounded before it is added, as QuarterBound rounds it: a fused multiply-add (which AVX-512 brings
    // along) would give other bounds than those the reads of the summary take.
    asm("" : "+v"(stepWidth));
    const __m512 inside = _mm512_add_ps(blockLow, stepWidth);
    const __mmask16 atLow = _mm512_cmple_epi32_mask(step, _mm512_setzero_si512());
    const __mmask16 atHigh = _mm512_cmpge_epi32_mask(step, _mm512_set1_epi32(kQuarterSteps));
    const __m512 bound =
        _mm512_mask_blend_ps(atHigh, _mm512_mask_blend_ps(atLow, inside, blockLow), blockHigh);
    const __mmask16 settled = (kHighLanes & (_mm512_cmp_ps_mask(bound, bounds, _CMP_GE_OQ) | atHigh)) |
                              (~kHighLanes & (_mm512_cmp_ps_mask(bound, bounds, _CMP_LE_OQ) | atLow));
    // Byte j of a block's word: the low step of quarter j, its high step above it.
    const __m512i lowLanes = _mm512_setr_epi32(0, 4, 8, 12, 2, 6, 10, 14, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i highLanes = _mm512_setr_epi32(1, 5, 9, 13, 3, 7, 11, 15, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m512i packed = _mm512_or_si512(
        _mm512_maskz_permutexvar_epi32(kAllLanes, lowLanes, step),
        _mm512_maskz_slli_epi32(kAllLanes, _mm512_maskz_permutexvar_epi32(kAllLanes, highLanes, step), 4));
    const auto words =
        static_cast<uint64_t>(_mm_cvtsi128_si64(_mm512_maskz_cvtepi32_epi8(kAllLanes, packed)));
    const __mmask16 unsettled = static_cast<__mmask16>(uneven | ~settled);
    for (int k = 0; k < 2; ++k) {
        if ((unsettled & (0x3333 << (2 * k))) == 0) {
            steps[k] = static_cast<uint32_t>(words >> (32 * k));
            continue;
        }
        alignas(64) float lanes[kPairLanes];
        _mm512_store_ps(lanes, bounds);
        const TExtentFloat4 lows = {lanes[2 * k], lanes[4 + 2 * k], lanes[8 + 2 * k], lanes[12 + 2 * k]};
        const TExtentFloat4 highs = {lanes[2 * k + 1], lanes[5 + 2 * k], lanes[9 + 2 * k], lanes[13 + 2 * k]};
        steps[k] = blockQuarterStepsOneByOne(extents[k], lows, highs);
    }
}

// Two pairs a step, so that the steps of one overlap those of the other.
__attribute__((target("avx512f"))) void summarizePairsAvx512(const float* values, int64_t first, int64_t last,
                                                             TSampleExtent* extents, uint32_t* steps,
                                                             bool* nans) {
    static_assert(kSummaryQuarters == 4 && kQuarterSamples == 2 * kPairLanes && kQuarterSteps == 15);
    int64_t b = first;
    for (; b + 4 <= last; b += 4) {
        const TPairBounds one = boundsOfPair(values + b * kSummaryBlock);
        const TPairBounds two = boundsOfPair(values + (b + 2) * kSummaryBlock);
        takePair(one, extents + (b - first), steps + (b - first), nans + (b - first));
        takePair(two, extents + (b + 2 - first), steps + (b + 2 - first), nans + (b + 2 - first));
    }
    for (; b + 2 <= last; b += 2)
        takePair(boundsOfPair(values + b * kSummaryBlock), extents + (b - first), steps + (b - first),
                 nans + (b - first));
    if (b < last)
        summarizeBlocksOf<TExtentFloat8, 8>(values, b, last, extents + (b - first), steps + (b - first),
                                            nans + (b - first));
}

TSummaryWidth widestSummaryWidth() {
    static const TSummaryWidth widest = CanSummarizeWith(TSummaryWidth::Avx512) ? TSummaryWidth::Avx512
                                        : CanSummarizeWith(TSummaryWidth::Avx2) ? TSummaryWidth::Avx2
                                                                                : TSummaryWidth::Sse;
    return widest;
}

// The bytes of quarters [first, end) of a block in the word of its steps.
inline uint32_t quarterBytes(int64_t first, int64_t end) {
    return static_cast<uint32_t>((uint64_t{1} << (8 * end)) - (uint64_t{1} << (8 * first)));
}

// The four bytes of a word compared side by side, each below 0x80: the top bit of byte q of the result
// tells whether byte q of `bytes` is at least byte q of `than`.
constexpr uint32_t kByteOnes = 0x01010101;
constexpr uint32_t kByteTops = 0x80808080;
inline uint32_t bytesAtLeast(uint32_t bytes, uint32_t than) {
    return ((bytes | kByteTops) - than) & kByteTops;
}

// Steps from a block's ends within which a quarter counts as spanning the block: on noisy data every
// quarter does, and its bounds would seldom spare its reading.
constexpr uint32_t kNearlyWholeSteps = 2;

// The quarters of a block whose bounds could widen `known` in value (the top bit of byte q for quarter
// q), for all four at once and without a branch. The sixteen steps' bounds are taken as QuarterBound gives
// them, in four vectors: those below the known extent are the first ones (the bounds never fall from one
// step to the next, and where a block has no even steps only its two ends are used), those above it the
// last ones. A quarter must be read when its low step is among the first or its high step among the last;
// one of NaN alone (low step above high step) never widens an extent.
uint32_t quartersBeyond(TSampleExtent block, uint32_t steps, TSampleExtent known) {
    static_assert(kQuarterSteps + 1 == 16 && kSummaryQuarters == 4);
    const float width = block.High - block.Low;
    uint32_t below = 0;
    uint32_t above = 0;
    for (size_t v = 0; v < 4; ++v) {
        const TExtentFloat4 fraction = {kQuarterStepFractions[4 * v], kQuarterStepFractions[4 * v + 1],
                                        kQuarterStepFractions[4 * v + 2], kQuarterStepFractions[4 * v + 3]};
        TExtentFloat4 bound = block.Low + width * fraction;
        if (v == 0) bound[0] = block.Low;
        if (v == 3) bound[3] = block.High;
        below |= static_cast<uint32_t>(laneBits(bound < known.Low)) << (4 * v);
        above |= static_cast<uint32_t>(laneBits(bound > known.High)) << (4 * v);
    }
    const auto stepsBelow = static_cast<uint32_t>(std::countr_one(below));
    const auto firstAbove = static_cast<uint32_t>(16 - std::countl_one(above << 16));
    const uint32_t lows = steps & 0x0F0F0F0F;
    const uint32_t highs = steps >> 4 & 0x0F0F0F0F;
    const uint32_t lowBeyond = ~bytesAtLeast(lows, stepsBelow * kByteOnes) & kByteTops;
    const uint32_t highBeyond = bytesAtLeast(highs, firstAbove * kByteOnes);
    return (lowBeyond | highBeyond) & bytesAtLeast(highs, lows);
}

// The samples of part [first, last) of a block that must be read for its values: from the first quarter
// whose bounds could widen the extent known before reading to the last such quarter, those between read
// along (one pass costs less than the bookkeeping of a gap). `start` is the block's first sample, `whole`
// its extent (known not to be covered), `steps` the steps of its quarters. Empty (first == last) when no
// quarter must be read.
std::pair<int64_t, int64_t> samplesToRead(TSampleExtent whole, uint32_t steps, int64_t start, int64_t first,
                                          int64_t last, TSampleExtent known) {
    const int64_t firstQuarter = (first - start) / kQuarterSamples;
    const int64_t endQuarter = (last - start + kQuarterSamples - 1) / kQuarterSamples;
    const uint32_t partTops = quarterBytes(firstQuarter, endQuarter) & kByteTops;
    // Where every quarter of the part (nearly) spans the block, as on noisy data, the part is read whole
    // without a look at the bounds: they would spare little, and a quarter that spans the block must be read
    // as the block must.
    const uint32_t lows = steps & 0x0F0F0F0F;
    const uint32_t highs = steps >> 4 & 0x0F0F0F0F;
    const uint32_t nearlyWhole = bytesAtLeast(kNearlyWholeSteps * kByteOnes, lows) &
                                 bytesAtLeast(highs, (kQuarterSteps - kNearlyWholeSteps) * kByteOnes);
    if ((nearlyWhole & partTops) == partTops) return {first, last};
    // The top bit of byte q for quarter q.
    const uint32_t wanted = quartersBeyond(whole, steps, known) & partTops;
    if (wanted == 0) return {first, first};
    return {std::max(first, start + std::countr_zero(wanted) / 8 * kQuarterSamples),
            std::min(last, start + std::bit_width(wanted) / 8 * kQuarterSamples)};
}

// The extent of `count` extents: four at a time in two accumulators (lanes low, high, low, high), so that
// the comparisons do not wait for each other. An empty extent holds no NaN (it is +inf, -inf), so the order
// does not matter.
TSampleExtent extentOfExtents(const TSampleExtent* extents, int64_t count) {
    static_assert(sizeof(TSampleExtent) == 2 * sizeof(float));
    const auto widen = [](TExtentFloat4 known, TExtentFloat4 more) {
        const TExtentFloat4 low = more < known ? more : known;
        const TExtentFloat4 high = more > known ? more : known;
        return __builtin_shufflevector(low, high, 0, 5, 2, 7);
    };
    constexpr float kInf = std::numeric_limits<float>::infinity();
    TExtentFloat4 first = {kInf, -kInf, kInf, -kInf};
    TExtentFloat4 second = first;
    int64_t k = 0;
    for (; k + 4 <= count; k += 4) {
        TExtentFloat4 a;
        TExtentFloat4 b;
        std::memcpy(&a, extents + k, sizeof a);
        std::memcpy(&b, extents + k + 2, sizeof b);
        first = widen(first, a);
        second = widen(second, b);
    }
    first = widen(first, second);
    TSampleExtent extent{first[0], first[1]};
    Widen(extent, TSampleExtent{first[2], first[3]});
    for (; k < count; ++k) Widen(extent, extents[k]);
    return extent;
}

// Room for `count` entries, growing by a quarter at least: a summary that grows round by round (online)
// moves seldom, and one built whole holds little more than it needs.
template <typename T>
void reserveFor(std::vector<T>& entries, int64_t count) {
    const size_t wanted = static_cast<size_t>(count);
    if (wanted > entries.capacity())
        entries.reserve(std::max(wanted, entries.capacity() + entries.capacity() / 4));
}

}  // namespace

// Eight samples at a time where the processor has AVX2 (asked once), four otherwise.
void ColumnExtents(const float* values, const int64_t* starts, size_t count, int64_t end,
                   TSampleExtent* extents, int64_t* numbers) {
    using TPass = void (*)(const float*, const int64_t*, size_t, int64_t, TSampleExtent*, int64_t*);
    static const TPass pass = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? TPass(columnExtentsAvx2) : TPass(columnExtentsSse);
    }();
    pass(values, starts, count, end, extents, numbers);
}

TSampleExtent ScanSampleExtent(const float* values, int64_t from, int64_t to, int64_t* numbers) {
    TSampleExtent extent;
    int64_t counted = 0;
    ColumnExtents(values, &from, 1, to, &extent, numbers != nullptr ? &counted : nullptr);
    if (numbers != nullptr) *numbers += counted;
    return extent;
}

bool CanSummarizeWith(TSummaryWidth width) {
    __builtin_cpu_init();
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    static const bool hasAvx512 = __builtin_cpu_supports("avx512f");
    if (width == TSummaryWidth::Avx512) return hasAvx512;
    if (width == TSummaryWidth::Avx2) return hasAvx2;
    return true;
}

void SummarizeBlocksWith(TSummaryWidth width, const float* values, int64_t blocks, TSampleExtent* extents,
                         uint32_t* steps, bool* nans) {
    if (width == TSummaryWidth::Avx512)
        summarizePairsAvx512(values, 0, blocks, extents, steps, nans);
    else if (width == TSummaryWidth::Avx2)
        summarizeBlocksAvx2(values, 0, blocks, extents, steps, nans);
    else
        summarizeBlocksSse(values, 0, blocks, extents, steps, nans);
}

void TSampleSummary::clear() {
    for (TLevel& level : levels_) {
        level.Extents.clear();
        level.HasNaN.clear();
        level.Quarters.clear();
    }
}

void TSampleSummary::forgetFrom(int64_t from) {
    int64_t kept = std::max<int64_t>(from, 0) / kSummaryBlock;
    for (size_t level = 0; level < levels_.size(); ++level, kept /= kSummaryFanOut) {
        TLevel& blocks = levels_[level];
        const auto count = static_cast<size_t>(kept);
        if (blocks.Extents.size() > count) blocks.Extents.resize(count);
        if (blocks.HasNaN.size() > count) blocks.HasNaN.resize(count);
        if (blocks.Quarters.size() > count) blocks.Quarters.resize(count);
    }
}

void TSampleSummary::release() {
    std::vector<TLevel>().swap(levels_);
}

int64_t TSampleSummary::blockSamples(size_t level) const {
    int64_t samples = kSummaryBlock;
    for (size_t n = 0; n < level; ++n) samples *= kSummaryFanOut;
    return samples;
}

void TSampleSummary::reserve(int64_t samples) {
    int64_t blocks = samples / kSummaryBlock;
    for (size_t level = 0; blocks > 0; ++level, blocks /= kSummaryFanOut) {
        if (levels_.size() <= level) levels_.emplace_back();
        reserveFor(levels_[level].Extents, blocks);
        reserveFor(levels_[level].HasNaN, blocks);
        if (level == 0) reserveFor(levels_[level].Quarters, blocks);
    }
}

void TSampleSummary::extend(const float* values, int64_t count) {
    const int64_t blocks = count / kSummaryBlock;
    if (levels_.empty()) levels_.emplace_back();
    TLevel& finest = levels_[0];
    int64_t done = static_cast<int64_t>(finest.Extents.size());
    if (blocks <= done) return;
    reserveFor(finest.Extents, blocks);
    reserveFor(finest.HasNaN, blocks);
    reserveFor(finest.Quarters, blocks);
    finest.Extents.resize(static_cast<size_t>(blocks));
    finest.Quarters.resize(static_cast<size_t>(blocks));
    constexpr int64_t kChunk = 256;
    bool nans[kChunk];
    while (done < blocks) {
        const int64_t chunk = std::min(kChunk, blocks - done);
        SummarizeBlocksWith(widestSummaryWidth(), values + done * kSummaryBlock, chunk,
                            finest.Extents.data() + done, finest.Quarters.data() + done, nans);
        finest.HasNaN.insert(finest.HasNaN.end(), nans, nans + chunk);
        done += chunk;
    }
    // Every coarser level takes the whole groups of the level below that it does not hold yet.
    for (size_t level = 1;; ++level) {
        const int64_t below = static_cast<int64_t>(levels_[level - 1].Extents.size());
        const int64_t groups = below / kSummaryFanOut;
        if (groups == 0) break;
        if (levels_.size() <= level) levels_.emplace_back();
        TLevel& coarse = levels_[level];
        const TLevel& fine = levels_[level - 1];
        for (int64_t g = static_cast<int64_t>(coarse.Extents.size()); g < groups; ++g) {
            TSampleExtent extent = EmptySampleExtent();
            bool nan = false;
            for (int64_t k = g * kSummaryFanOut; k < (g + 1) * kSummaryFanOut; ++k) {
                Widen(extent, fine.Extents[static_cast<size_t>(k)]);
                nan = nan || fine.HasNaN[static_cast<size_t>(k)];
            }
            coarse.Extents.push_back(extent);
            coarse.HasNaN.push_back(nan);
        }
    }
}

int64_t TSampleSummary::numbersIn(size_t level, int64_t block, const float* values) const {
    // A block without NaN is all numbers; one with a NaN counts them in the level below (the samples at
    // the finest).
    if (!levels_[level].HasNaN[static_cast<size_t>(block)]) return blockSamples(level);
    int64_t numbers = 0;
    if (level == 0) {
        ScanSampleExtent(values, block * kSummaryBlock, (block + 1) * kSummaryBlock, &numbers);
        return numbers;
    }
    for (int64_t k = block * kSummaryFanOut; k < (block + 1) * kSummaryFanOut; ++k)
        numbers += numbersIn(level - 1, k, values);
    return numbers;
}

TSampleExtent TSampleSummary::blocks(size_t level, int64_t from, int64_t to, int64_t* numbers,
                                     const float* values) const {
    TSampleExtent extent = EmptySampleExtent();
    const TLevel& here = levels_[level];
    const auto take = [&](int64_t first, int64_t last) {
        if (numbers == nullptr) {
            if (first < last) Widen(extent, extentOfExtents(here.Extents.data() + first, last - first));
            return;
        }
        for (int64_t k = first; k < last; ++k) {
            Widen(extent, here.Extents[static_cast<size_t>(k)]);
            *numbers += numbersIn(level, k, values);
        }
    };
    const bool coarser = level + 1 < levels_.size();
    const int64_t groupFrom = (from + kSummaryFanOut - 1) / kSummaryFanOut;
    const int64_t groupTo = to / kSummaryFanOut;
    if (!coarser || groupTo <= groupFrom) {
        take(from, to);
        return extent;
    }
    take(from, groupFrom * kSummaryFanOut);
    Widen(extent, blocks(level + 1, groupFrom, groupTo, numbers, values));
    take(groupTo * kSummaryFanOut, to);
    return extent;
}

void TSampleSummary::takePartInValue(TSampleExtent& extent, const float* values, int64_t first, int64_t last,
                                     int64_t block) const {
    const TLevel& finest = levels_[0];
    const auto [readFrom, readTo] =
        samplesToRead(finest.Extents[static_cast<size_t>(block)], finest.Quarters[static_cast<size_t>(block)],
                      block * kSummaryBlock, first, last, extent);
    if (readFrom < readTo) Widen(extent, ScanSampleExtent(values, readFrom, readTo));
}

TSampleExtent TSampleSummary::extent(const float* values, int64_t from, int64_t to, int64_t* numbers) const {
    TValueCover cover;
    return extentWith(values, from, to, numbers, cover);
}

size_t TSampleSummary::memoryBytes() const {
    size_t bytes = 0;
    for (const TLevel& level : levels_)
        bytes += level.Extents.capacity() * sizeof(TSampleExtent) + level.HasNaN.capacity() / 8 +
                 level.Quarters.capacity() * sizeof(uint32_t);
    return bytes;
}

}  // namespace qor
