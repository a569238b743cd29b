#pragma once
// Consistency repairs applied to a curve arrangement taken from an analysis template: no two used slots
// may share a curve buffer, and the bit-curve row size stays within the range its dialog allows.
#include <cstdint>

namespace qor {

inline constexpr int kMinBitCurveHeight = 6;
inline constexpr int kMaxBitCurveHeight = 50;
inline constexpr int kMinBitCurveInterval = 3;
inline constexpr int kMaxBitCurveInterval = 30;

// Visits areas 1..32 and their slots 1..116 in order; a used slot whose buffer index (0..3713) an earlier
// slot already took gets a fresh index one above the largest index of all slots (an index no slot holds
// when that would pass 3713). CurveValues and CurveStrings are lengthened to hold every used slot's
// index. Returns how many slots got a new index.
int RepairDuplicateBufferIndexes();

uint8_t ClampedBitCurveHeight(int height);
uint8_t ClampedBitCurveInterval(int interval);

}  // namespace qor
