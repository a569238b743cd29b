#pragma once
// The stored forms of the curve model's three record arrays, as analysis templates keep them: every record
// field by field at its byte offset, little-endian. Bytes the program does not interpret travel as raw
// bytes, so an image read and written again is identical byte for byte.
//
//   CurveSlots        32 areas x 116 slots x 714 bytes, area after area   2,650,368 bytes
//   AreaSettings      32 records x 695 bytes                                  22,240 bytes
//   CurveBufferInfos  3714 records x 121 bytes, buffers 0..3713              449,394 bytes
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

inline constexpr size_t kCurveSlotBytes = 714;
inline constexpr size_t kAreaSettingsBytes = 695;
inline constexpr size_t kCurveBufferInfoBytes = 121;
inline constexpr size_t kAreaSlotBlockBytes = kCurveSlotBytes * kSlotsPerArea;                    // 82,824
inline constexpr size_t kCurveSlotsImageBytes = kAreaSlotBlockBytes * kAreaCount;                 // 2,650,368
inline constexpr size_t kAreaSettingsImageBytes = kAreaSettingsBytes * kAreaCount;                // 22,240
inline constexpr size_t kCurveBufferInfosImageBytes = kCurveBufferInfoBytes * kCurveBufferCount;  // 449,394

// One record to or from its stored bytes; the span must hold at least the record's size (a shorter span
// is refused: false and nothing read or written).
bool WriteCurveSlot(const TCurveSlot& slot, std::span<uint8_t> out);
bool ReadCurveSlot(std::span<const uint8_t> in, TCurveSlot& slot);
bool WriteAreaSettings(const TAreaSettings& settings, std::span<uint8_t> out);
bool ReadAreaSettings(std::span<const uint8_t> in, TAreaSettings& settings);
bool WriteCurveBufferInfo(const TCurveBufferInfo& info, std::span<uint8_t> out);
bool ReadCurveBufferInfo(std::span<const uint8_t> in, TCurveBufferInfo& info);

// Images of the whole global arrays. A read takes an image of exactly the image's size; any other size is
// refused (false) and the store is left unchanged.
std::vector<uint8_t> CurveSlotsImage();
bool ReadCurveSlotsImage(std::span<const uint8_t> image);
std::vector<uint8_t> AreaSettingsImage();
bool ReadAreaSettingsImage(std::span<const uint8_t> image);
std::vector<uint8_t> CurveBufferInfosImage();
bool ReadCurveBufferInfosImage(std::span<const uint8_t> image);

}  // namespace qor
