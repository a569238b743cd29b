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
// A column: the value before the first (slot 0), the values of the frames (from slot 1), and room for the
// transposed frames beyond the counted ones and for the reads of the last wide step.
constexpr int32_t kColumnSlots = 1 + kNumberGroupMaxFrames + 2 * kNumberGroupSignals;

// The values of eight frames of the group, one register per signal.
__attribute__((target("avx2"))) void TransposeEightFrames(const uint8_t* first, size_t stride,
                                                          uint32_t (*columns)[kColumnSlots], int32_t slot) {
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
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(columns[j] + slot),
                            _mm256_permute2x128_si256(quads[j], quads[j + 4], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(columns[j + 4] + slot),
                            _mm256_permute2x128_si256(quads[j], quads[j + 4], 0x31));
    }
}

// Entries of count 1 for `count` values: six entries (30 bytes) a step, each 128-bit half making three.
// The stores reach 32 bytes beyond the last entry, the loads eight values beyond the last value.
__attribute__((target("avx2"))) void PutChangedValues(uint8_t* entries, const uint32_t* values,
                                                      int32_t count) {
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0);
    const __m256i spread = _mm256_setr_epi8(-1, 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1,  //
                                            0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, -1);
    const __m256i ones = _mm256_setr_epi8(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                          0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0);
    for (int32_t i = 0; i < count; i += 6) {
        const __m256i loaded = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values + i));
        const __m256i placed = _mm256_shuffle_epi8(_mm256_permutevar8x32_epi32(loaded, halves), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + static_cast<size_t>(i) * kEntryBytes),
                            _mm256_or_si256(placed, ones));
    }
}

// One bit for each of the `count` values that equals the one before it.
__attribute__((target("avx2"))) uint64_t EqualNeighbours(const uint32_t* column, int32_t count) {
    uint64_t equal = 0;
    for (int32_t i = 0; i < count; i += 8) {
        const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i));
        const __m256i values = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i + 1));
        const int bits = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(values, before)));
        equal |= static_cast<uint64_t>(static_cast<uint32_t>(bits)) << i;
    }
    return count == 64 ? equal : equal & ((uint64_t{1} << count) - 1);
}

// The values of one signal, column[1..count]; column[0] is overwritten with the value before them.
__attribute__((target("avx2"))) void CountColumn(TRun& run, uint32_t* column, int32_t count) {
    // An empty block has no value before: one that differs from the first value stands in for it.
    column[0] = run.Last == kNoValue ? ~column[1] : static_cast<uint32_t>(run.Last);
    const uint64_t equal = EqualNeighbours(column, count);
    const uint64_t all = count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    if (equal == 0) {
        PutEntry(run.Entry, run.Count, run.Last);
        PutChangedValues(run.Entry + kEntryBytes, column + 1, count - 1);
        run.Entry += static_cast<ptrdiff_t>(count) * kEntryBytes;
        run.Last = column[count];
        run.Count = 1;
    } else if (equal == all && run.Count + count < kMaxRunLength) {
        run.Count = static_cast<uint8_t>(run.Count + count);
    } else {
        CountValues<kEntryBytes>(run, reinterpret_cast<const uint8_t*>(column + 1), sizeof(uint32_t), count,
                                 [](const uint8_t* value) { return getLE<uint32_t>(value, 0); });
    }
}

__attribute__((target("avx2"))) void CountNumberGroupAvx2(TRun* runs, const int32_t* signals,
                                                          const uint8_t* frames, size_t stride,
                                                          int32_t count) {
    alignas(32) uint32_t columns[kNumberGroupSignals][kColumnSlots];
    const uint8_t* first = frames + runs[signals[0]].FrameOffset;
    int32_t f = 0;
    for (; f < count; f += 8)
        TransposeEightFrames(first + static_cast<size_t>(f) * stride, stride, columns, 1 + f);
    // The wide steps read up to seven values beyond the last transposed ones.
    for (auto& column : columns)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + 1 + f), _mm256_setzero_si256());
    for (int32_t j = 0; j < kNumberGroupSignals; ++j) CountColumn(runs[signals[j]], columns[j], count);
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
