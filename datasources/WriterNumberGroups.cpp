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
// Entries of count 1 for eight values, the first at `entries`, scrambled with `key`: 30 bytes from the
// low three values of each 128-bit half, then 10 from the last two. The stores reach 6 bytes beyond the
// eighth entry.
__attribute__((target("avx2"))) void PutEightChanged(uint8_t* entries, const uint8_t* key, __m256i values) {
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i spread = _mm256_setr_epi8(-1, 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1,  //
                                            0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, -1);
    const __m256i ones = _mm256_setr_epi8(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                          0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    const __m128i lastTwo = _mm_setr_epi8(-1, 8, 9, 10, 11, -1, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1);
    const __m128i lastOnes = _mm_setr_epi8(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    constexpr size_t kSixBytes = 6 * kEntryBytes;
    const __m256i six =
        _mm256_or_si256(_mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(values, halves), spread), ones);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries),
                        _mm256_xor_si256(six, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key))));
    const __m128i two =
        _mm_or_si128(_mm_shuffle_epi8(_mm256_extracti128_si256(values, 1), lastTwo), lastOnes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + kSixBytes),
                     _mm_xor_si128(two, _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + kSixBytes))));
}

// The values of eight frames of the group, one register per signal.
__attribute__((target("avx2"))) void TransposeEightFrames(const uint8_t* first, size_t stride,
                                                          __m256i* signals) {
    __m256i rows[8];
    for (int i = 0; i < 8; ++i)
        rows[i] =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + static_cast<size_t>(i) * stride));
    // Pairs of frames, then quadruples: each 128-bit half then holds four frames of one signal.
    __m256i pairs[8];
    for (int i = 0; i < 8; i += 2) {
        pairs[i] = _mm256_unpacklo_epi32(rows[i], rows[i + 1]);
        pairs[i + 1] = _mm256_unpackhi_epi32(rows[i], rows[i + 1]);
    }
    __m256i quads[8];
    for (int i = 0; i < 8; i += 4) {
        quads[i] = _mm256_unpacklo_epi64(pairs[i], pairs[i + 2]);
        quads[i + 1] = _mm256_unpackhi_epi64(pairs[i], pairs[i + 2]);
        quads[i + 2] = _mm256_unpacklo_epi64(pairs[i + 1], pairs[i + 3]);
        quads[i + 3] = _mm256_unpackhi_epi64(pairs[i + 1], pairs[i + 3]);
    }
    // quads[0..3] hold frames 0..3 of signals 0..3 (low half) and 4..7 (high half); quads[4..7] frames 4..7.
    for (int j = 0; j < 4; ++j) {
        signals[j] = _mm256_permute2x128_si256(quads[j], quads[j + 4], 0x20);
        signals[j + 4] = _mm256_permute2x128_si256(quads[j], quads[j + 4], 0x31);
    }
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
    changing = ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(anyEqual))) & 0xFF;
    steady = static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(allEqual)));
}

// The signals of `changing`: the open entry closes, every value but the last becomes an entry of count
// 1, and the last one opens the next entry. The entries go in eight frames at a time, the last step's
// beyond the values of the frames counted (the open entry is written again when it closes).
__attribute__((target("avx2"))) void PutChangingSignals(TRun* runs, const int32_t* signals,
                                                        const uint8_t* first, size_t stride, int32_t count,
                                                        uint32_t changing) {
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
        if ((changing >> j & 1) == 0) continue;
        TRun& run = runs[signals[j]];
        PutEntry(run.Entry, run.Key, run.Count, run.Last);
    }
    for (int32_t f = 0; f < count; f += 8) {
        __m256i values[kNumberGroupSignals];
        TransposeEightFrames(first + static_cast<size_t>(f) * stride, stride, values);
        for (int32_t j = 0; j < kNumberGroupSignals; ++j) {
            if ((changing >> j & 1) == 0) continue;
            const TRun& run = runs[signals[j]];
            const ptrdiff_t at = static_cast<ptrdiff_t>(1 + f) * kEntryBytes;
            PutEightChanged(run.Entry + at, run.Key + at, values[j]);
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
