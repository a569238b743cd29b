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

// Folds the largest and smallest values of each lane of a vector loop into the range.
void FoldLanes(const float* highs, const float* lows, int lanes, TSampleRange& range) {
    for (int k = 0; k < lanes; ++k) {
        range.High = std::max(range.High, highs[k]);
        range.Low = std::min(range.Low, lows[k]);
    }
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
    const bool scaled = scaling.Scaled;  // held in a register: the stores could alias `scaling`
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
        if (scaled) values = _mm256_mul_ps(_mm256_sub_ps(values, offset), gain);
        _mm256_storeu_ps(out + r, values);
        high = _mm256_max_ps(values, high);
        low = _mm256_min_ps(values, low);
    }
    alignas(32) float lanes[2][8];
    _mm256_store_ps(lanes[0], high);
    _mm256_store_ps(lanes[1], low);
    FoldLanes(lanes[0], lanes[1], 8, range);
    nanSeen |= _mm256_movemask_ps(nans) != 0;
    return DecodeSingleFloatsScalar(scrambled, key, r, count, scaling, out, range, nanSeen);
}

// Byte 4k + j of sixteen values is byte 5k + 1 + j of sixteen records (80 bytes held in two registers, the
// second one's bytes counted from 64 on).
constexpr std::array<uint8_t, 64> ValueBytesOfSixteenRecords() {
    std::array<uint8_t, 64> positions{};
    for (size_t k = 0; k < 16; ++k)
        for (size_t j = 0; j < 4; ++j) positions[4 * k + j] = static_cast<uint8_t>(5 * k + 1 + j);
    return positions;
}

// The count bytes of sixteen records: records 0 .. 12 in the first 64 bytes, 13 .. 15 in the next 16.
constexpr uint64_t kHeadCountBytes = 0x1084210842108421ull;  // bits 0, 5, .., 60
constexpr uint64_t kTailCountBytes = (1u << 1) | (1u << 6) | (1u << 11);
constexpr uint64_t kTailBytes = 0xFFFF;
constexpr __mmask16 kEveryLane = 0xFFFF;

// Sixteen records (80 bytes) a step: a 64-byte and a 16-byte load, descrambled, the count bytes checked
// with two masked compares and the values gathered from both registers with one byte permute.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) uint32_t DecodeSingleFloatsAvx512(
    const uint8_t* scrambled, const uint8_t* key, uint32_t count, const TFloatScaling& scaling, float* out,
    TSampleRange& range, bool& nanSeen) {
    alignas(64) static constexpr std::array<uint8_t, 64> kValueBytes = ValueBytesOfSixteenRecords();
    const __m512i valueBytes = _mm512_load_si512(kValueBytes.data());
    const __m512i ones = _mm512_set1_epi8(1);
    const __m512 offset = _mm512_set1_ps(scaling.Offset);
    const __m512 gain = _mm512_set1_ps(scaling.Gain);
    const bool scaled = scaling.Scaled;  // held in a register: the stores could alias `scaling`
    __m512 high = _mm512_set1_ps(range.High);
    __m512 low = _mm512_set1_ps(range.Low);
    __mmask16 nans = 0;
    uint32_t r = 0;
    for (; r + 16 <= count; r += 16) {
        const size_t at = r * kFloatRecordBytes;
        const __m512i head =
            _mm512_xor_si512(_mm512_loadu_si512(scrambled + at), _mm512_loadu_si512(key + at));
        const __m512i tail = _mm512_xor_si512(_mm512_maskz_loadu_epi8(kTailBytes, scrambled + at + 64),
                                              _mm512_maskz_loadu_epi8(kTailBytes, key + at + 64));
        if ((_mm512_mask_cmpneq_epi8_mask(kHeadCountBytes, head, ones) |
             _mm512_mask_cmpneq_epi8_mask(kTailCountBytes, tail, ones)) != 0)
            break;
        __m512 values = _mm512_castsi512_ps(_mm512_permutex2var_epi8(head, valueBytes, tail));
        const __mmask16 nan = _mm512_cmp_ps_mask(values, values, _CMP_UNORD_Q);
        nans |= nan;
        values = _mm512_maskz_mov_ps(static_cast<__mmask16>(~nan), values);
        if (scaled) values = _mm512_mul_ps(_mm512_sub_ps(values, offset), gain);
        _mm512_storeu_ps(out + r, values);
        // The masked forms over every lane: GCC 12 warns about the undefined vector the plain ones pass.
        high = _mm512_maskz_max_ps(kEveryLane, values, high);
        low = _mm512_maskz_min_ps(kEveryLane, values, low);
    }
    alignas(64) float lanes[2][16];
    _mm512_store_ps(lanes[0], high);
    _mm512_store_ps(lanes[1], low);
    FoldLanes(lanes[0], lanes[1], 16, range);
    nanSeen |= nans != 0;
    return DecodeSingleFloatsScalar(scrambled, key, r, count, scaling, out, range, nanSeen);
}
#endif

}  // namespace

bool CanDecodeFloatsWith(TFloatDecodeWidth width) {
#if defined(__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    static const bool hasAvx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    if (width == TFloatDecodeWidth::Avx512) return hasAvx512;
    if (width == TFloatDecodeWidth::Avx2) return hasAvx2;
#endif
    return width == TFloatDecodeWidth::Scalar;
}

uint32_t DecodeSingleFloatsWith(TFloatDecodeWidth width, const uint8_t* scrambled, const uint8_t* key,
                                uint32_t count, const TFloatScaling& scaling, float* out, TSampleRange& range,
                                bool& nanSeen) {
#if defined(__x86_64__)
    if (width == TFloatDecodeWidth::Avx512)
        return DecodeSingleFloatsAvx512(scrambled, key, count, scaling, out, range, nanSeen);
    if (width == TFloatDecodeWidth::Avx2)
        return DecodeSingleFloatsAvx2(scrambled, key, count, scaling, out, range, nanSeen);
#endif
    return DecodeSingleFloatsScalar(scrambled, key, 0, count, scaling, out, range, nanSeen);
}

uint32_t DecodeSingleFloats(const uint8_t* scrambled, const uint8_t* key, uint32_t count,
                            const TFloatScaling& scaling, float* out, TSampleRange& range, bool& nanSeen) {
    static const TFloatDecodeWidth widest =
        CanDecodeFloatsWith(TFloatDecodeWidth::Avx512) ? TFloatDecodeWidth::Avx512
        : CanDecodeFloatsWith(TFloatDecodeWidth::Avx2) ? TFloatDecodeWidth::Avx2
                                                       : TFloatDecodeWidth::Scalar;
    return DecodeSingleFloatsWith(widest, scrambled, key, count, scaling, out, range, nanSeen);
}

const uint8_t* PlainRecordsKey() {
    static const std::array<uint8_t, kPlainKeyRecords * kFloatRecordBytes + 32> zeros{};
    return zeros.data();
}

}  // namespace qor
