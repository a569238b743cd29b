#include "datasources/WriterNumberGroups.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qor {

namespace {

constexpr int32_t kEntryBytes = 5;

void CountNumberGroupScalar(TRun* runs, const int32_t* signals, const uint8_t* frames, size_t stride,
                            int32_t count) {
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) CountNumbers(runs[signals[j]], frames, stride, count);
}

#if defined(__x86_64__)
// Changing signals are put six frames at a time: three values in each 128-bit half make 15 bytes of it.
constexpr int32_t kFramesPerStep = 6;
static_assert(kNumberGroupFramesBeyond >= kFramesPerStep - 1);
static_assert(kNumberGroupBytesBeyond >= static_cast<int32_t>(sizeof(__m256i)));
constexpr uint32_t kWholeGroup = (1u << kNumberGroupSignals) - 1;

// Entries of count 1 for six values, three in each 128-bit half, the first at `entries`, scrambled with
// `key`: 30 bytes. The store reaches 2 bytes beyond the sixth entry.
__attribute__((target("avx2"))) void PutSixChanged(uint8_t* entries, const uint8_t* key, __m256i values) {
    const __m256i spread = _mm256_setr_epi8(-1, 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1,  //
                                            0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, -1);
    const __m256i ones = _mm256_setr_epi8(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                          0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    const __m256i six = _mm256_or_si256(_mm256_shuffle_epi8(values, spread), ones);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries),
                        _mm256_xor_si256(six, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key))));
}

// Frames 0..2 of four signals in the low halves of `frames[0..2]` and frames 3..5 in the high halves,
// turned into one register per signal: its frames 0..2 in the low half, 3..5 in the high one.
__attribute__((target("avx2"))) void TransposeFourSignals(const __m256i* frames, __m256i* signals) {
    const __m256i low01 = _mm256_unpacklo_epi32(frames[0], frames[1]);
    const __m256i high01 = _mm256_unpackhi_epi32(frames[0], frames[1]);
    const __m256i low2 = _mm256_unpacklo_epi32(frames[2], frames[2]);
    const __m256i high2 = _mm256_unpackhi_epi32(frames[2], frames[2]);
    signals[0] = _mm256_unpacklo_epi64(low01, low2);
    signals[1] = _mm256_unpackhi_epi64(low01, low2);
    signals[2] = _mm256_unpacklo_epi64(high01, high2);
    signals[3] = _mm256_unpackhi_epi64(high01, high2);
}

// The values of six frames of the group, one register per signal: frames 0..2 in the low half, 3..5 in the
// high one, as PutSixChanged takes them.
__attribute__((target("avx2"))) void TransposeSixFrames(const uint8_t* first, size_t stride,
                                                        __m256i* signals) {
    constexpr size_t kHalfBytes = sizeof(__m128i);
    __m256i low[3];
    __m256i high[3];
    for (int i = 0; i < 3; ++i) {
        const uint8_t* frame = first + static_cast<size_t>(i) * stride;
        const uint8_t* later = frame + kFramesPerStep / 2 * stride;
        low[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(later),
                                     reinterpret_cast<const __m128i*>(frame));
        high[i] = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(later + kHalfBytes),
                                      reinterpret_cast<const __m128i*>(frame + kHalfBytes));
    }
    TransposeFourSignals(low, signals);
    TransposeFourSignals(high, signals + 4);
}

// The signals (bit j for signals[j]) whose values all differ from the one before, and those whose values
// all equal the one before, the first compared with the run's newest value. An empty block has no value
// before: one that differs from the first value stands in for it.
__attribute__((target("avx2"))) void CompareNeighbours(const TRun* runs, const int32_t* signals,
                                                       const uint8_t* first, size_t stride, int32_t count,
                                                       uint32_t& changing, uint32_t& steady) {
    alignas(32) uint32_t newest[kNumberGroupSignals];
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
        const uint64_t last = runs[signals[j]].Last;
        newest[j] =
            last == kNoValue ? ~getLE<uint32_t>(first, j * kNumberValueBytes) : static_cast<uint32_t>(last);
    }
    __m256i before = _mm256_load_si256(reinterpret_cast<const __m256i*>(newest));
    __m256i anyEqual = _mm256_setzero_si256();
    __m256i allEqual = _mm256_set1_epi32(-1);
    for (int32_t f = 0; f < count; ++f) {
        const __m256i values =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + static_cast<size_t>(f) * stride));
        const __m256i equal = _mm256_cmpeq_epi32(values, before);
        anyEqual = _mm256_or_si256(anyEqual, equal);
        allEqual = _mm256_and_si256(allEqual, equal);
        before = values;
    }
    changing = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(anyEqual))) & kWholeGroup;
    steady = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(allEqual)));
}

// The signals of `changing`: the open entry closes, every value but the last becomes an entry of count
// 1, and the last one opens the next entry. The entries go in six frames at a time, the last step's
// beyond the values of the frames counted (the open entry is written again when it closes).
__attribute__((target("avx2"))) void PutChangingSignals(TRun* runs, const int32_t* signals,
                                                        const uint8_t* first, size_t stride, int32_t count,
                                                        uint32_t changing) {
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
        if ((changing >> j & 1) == 0) continue;
        TRun& run = runs[signals[j]];
        PutEntry(run.Entry, run.Key, run.Count, run.Last);
    }
    for (int32_t f = 0; f < count; f += kFramesPerStep) {
        __m256i values[kNumberGroupSignals];
        TransposeSixFrames(first + static_cast<size_t>(f) * stride, stride, values);
        for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
            if ((changing >> j & 1) == 0) continue;
            const TRun& run = runs[signals[j]];
            const ptrdiff_t at = static_cast<ptrdiff_t>(1 + f) * kEntryBytes;
            PutSixChanged(run.Entry + at, run.Key + at, values[j]);
        }
    }
    const uint8_t* last = first + static_cast<size_t>(count - 1) * stride;
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
        if ((changing >> j & 1) == 0) continue;
        TRun& run = runs[signals[j]];
        run.Entry += static_cast<ptrdiff_t>(count) * kEntryBytes;
        run.Key += static_cast<ptrdiff_t>(count) * kEntryBytes;
        run.Last = getLE<uint32_t>(last, j * kNumberValueBytes);
        run.Count = 1;
    }
}

__attribute__((target("avx2"))) void CountNumberGroupAvx2(TRun* runs, const int32_t* signals,
                                                          const uint8_t* frames, size_t stride,
                                                          int32_t count) {
    const uint8_t* first = frames + runs[signals[0]].FrameOffset;
    uint32_t changing = 0;
    uint32_t steady = 0;
    CompareNeighbours(runs, signals, first, stride, count, changing, steady);
    if (changing != 0) PutChangingSignals(runs, signals, first, stride, count, changing);
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
        if ((changing >> j & 1) != 0) continue;
        TRun& run = runs[signals[j]];
        if ((steady >> j & 1) != 0 && run.Count + count < kMaxRunLength) {
            run.Count = static_cast<uint8_t>(run.Count + count);
        } else {
            CountNumbers(run, frames, stride, count);
        }
    }
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

void CountNumberGroup(TRun* runs, const int32_t* signals, const uint8_t* frames, size_t stride,
                      int32_t count) {
#if defined(__x86_64__)
    if (HasAvx2()) return CountNumberGroupAvx2(runs, signals, frames, stride, count);
#endif
    CountNumberGroupScalar(runs, signals, frames, stride, count);
}

}  // namespace qor
