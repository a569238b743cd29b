#include "datasources/FloatRecords.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace qor {

namespace {

float Take(uint32_t bits, const TFloatScaling& scaling, bool& nan) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    const bool isNan = value != value;
    nan |= isNan;
    value = isNan ? 0.0f : value;  // a NaN is stored as 0
    return scaling.Scaled ? (value - scaling.Offset) * scaling.Gain : value;
}

uint32_t DecodeSingleFloatsScalar(const uint8_t* scrambled, const uint8_t* key, uint32_t from, uint32_t count,
                                  const TFloatScaling& scaling, float* out, TSampleRange& range,
                                  bool& nanSeen) {
    bool nan = false;
    TSampleRange local = range;
    uint32_t r = from;
    for (; r < count; ++r) {
        const size_t at = r * kFloatRecordBytes;
        if ((scrambled[at] ^ key[at]) != 1) break;
        uint32_t bits;
        uint32_t mask;
        std::memcpy(&bits, scrambled + at + 1, sizeof bits);
        std::memcpy(&mask, key + at + 1, sizeof mask);
        const float value = Take(bits ^ mask, scaling, nan);
        out[r] = value;
        local.widen(value);
    }
    range = local;
    nanSeen |= nan;
    return r;
}

#if defined(__x86_64__)
// Six records (30 bytes) a step: two 16-byte loads, each lane holding three whole records.
__attribute__((target("avx2"))) uint32_t DecodeSingleFloatsAvx2(const uint8_t* scrambled, const uint8_t* key,
                                                                uint32_t count, const TFloatScaling& scaling,
                                                                float* out, TSampleRange& range,
                                                                bool& nanSeen) {
    const __m256i valueBytes = _mm256_setr_epi8(1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, -1, -1, -1, -1,  //
                                                1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14, -1, -1, -1, -1);
    const __m256i countBytes =
        _mm256_setr_epi8(0, 5, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                         0, 5, 10, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i ones = _mm256_setr_epi8(1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                          1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // Values 0, 1, 2 of the low lane and 0, 1, 2 of the high one; the last two places repeat the first value,
    // so that they change neither the range nor the NaN check.
    const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 0, 0);
    const __m256 offset = _mm256_set1_ps(scaling.Offset);
    const __m256 gain = _mm256_set1_ps(scaling.Gain);
    __m256 high = _mm256_set1_ps(range.High);
    __m256 low = _mm256_set1_ps(range.Low);
    __m256 nans = _mm256_setzero_ps();
    uint32_t r = 0;
    // The loads reach one byte past six records, the stores two values past them.
    for (; r + 8 <= count; r += 6) {
        const size_t at = r * kFloatRecordBytes;
        const __m256i bytes =
            _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(scrambled + at + 15)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(scrambled + at)));
        const __m256i mask =
            _mm256_set_m128i(_mm_loadu_si128(reinterpret_cast<const __m128i*>(key + at + 15)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + at)));
        const __m256i plain = _mm256_xor_si256(bytes, mask);
        const __m256i counts = _mm256_shuffle_epi8(plain, countBytes);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(counts, ones)) != -1) break;
        __m256 values =
            _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(plain, valueBytes), pack));
        const __m256 nan = _mm256_cmp_ps(values, values, _CMP_UNORD_Q);
        nans = _mm256_or_ps(nans, nan);
        values = _mm256_andnot_ps(nan, values);
        if (scaling.Scaled) values = _mm256_mul_ps(_mm256_sub_ps(values, offset), gain);
        _mm256_storeu_ps(out + r, values);
        high = _mm256_max_ps(values, high);
        low = _mm256_min_ps(values, low);
    }
    alignas(32) float lanes[2][8];
    _mm256_store_ps(lanes[0], high);
    _mm256_store_ps(lanes[1], low);
    for (int k = 0; k < 8; ++k) {
        range.High = std::max(range.High, lanes[0][k]);
        range.Low = std::min(range.Low, lanes[1][k]);
    }
    nanSeen |= _mm256_movemask_ps(nans) != 0;
    return DecodeSingleFloatsScalar(scrambled, key, r, count, scaling, out, range, nanSeen);
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

uint32_t DecodeSingleFloats(const uint8_t* scrambled, const uint8_t* key, uint32_t count,
                            const TFloatScaling& scaling, float* out, TSampleRange& range, bool& nanSeen) {
#if defined(__x86_64__)
    if (HasAvx2()) return DecodeSingleFloatsAvx2(scrambled, key, count, scaling, out, range, nanSeen);
#endif
    return DecodeSingleFloatsScalar(scrambled, key, 0, count, scaling, out, range, nanSeen);
}

const uint8_t* PlainRecordsKey() {
    static const std::array<uint8_t, kPlainKeyRecords * kFloatRecordBytes + 32> zeros{};
    return zeros.data();
}

}  // namespace qor
