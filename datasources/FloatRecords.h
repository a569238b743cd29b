#pragma once
// The fast road through the float blocks of the binary data files: records of c (u8) and a Single, scrambled
// with the descramble key from the first record byte on. Most records of a block stand for one sample
// each (c = 1); these are descrambled and decoded in one pass, several records at a time where the processor
// allows it.
#include <cstddef>
#include <cstdint>

#include "datasources/SampleRange.h"

namespace qor {

inline constexpr size_t kFloatRecordBytes = 5;

// What the decoding of one block does to each value: a NaN becomes 0 (and is reported), then the value is
// scaled as (raw - Offset) x Gain when Scaled.
struct TFloatScaling {
    bool Scaled = false;
    float Offset = 0;
    float Gain = 1;
};

// Decodes the leading records of `count` float records whose count byte is 1, up to the first that is not:
// record r is the bytes scrambled[5r ..] XORed with key[5r ..]. Writes the values to out[0 ..], widens the
// range by each, sets nanSeen when a NaN was met; returns the records decoded. The key must hold 5 x count
// + 32 bytes, the records 5 x count bytes; out room for count values.
uint32_t DecodeSingleFloats(const uint8_t* scrambled, const uint8_t* key, uint32_t count,
                            const TFloatScaling& scaling, float* out, TSampleRange& range, bool& nanSeen);

// The instruction sets the records can be decoded with: 16 records a step (AVX-512 with byte permutes),
// 6 (AVX2) or one. DecodeSingleFloats takes the widest the processor has; all give the same results.
enum class TFloatDecodeWidth : uint8_t { Avx512, Avx2, Scalar };
bool CanDecodeFloatsWith(TFloatDecodeWidth width);
// DecodeSingleFloats with the given width, which the processor must have.
uint32_t DecodeSingleFloatsWith(TFloatDecodeWidth width, const uint8_t* scrambled, const uint8_t* key,
                                uint32_t count, const TFloatScaling& scaling, float* out, TSampleRange& range,
                                bool& nanSeen);

// A key of zero bytes, for records that were descrambled before (5 x 3000 + 32 bytes, a full float block).
const uint8_t* PlainRecordsKey();
inline constexpr uint32_t kPlainKeyRecords = 3000;

}  // namespace qor
