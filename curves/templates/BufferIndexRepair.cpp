/*
 * Gives used slots that share a curve buffer separate buffers and clamps the bit-curve sizes to
 * their limits. The repair takes the largest index of all slots first, then walks the slots in
 * order, so the earliest holder keeps its buffer and later duplicates move.
 */
#include "curves/templates/BufferIndexRepair.h"

#include <algorithm>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

namespace {

// The lowest index 1..3713 that no slot holds; with 3712 slots one is always left.
int firstIndexNoSlotHolds() {
    // Unused slots count as holders too, so a fresh index never meets one that an unused slot
    // still stores. Index 0 is never handed out.
    std::vector<bool> held(kCurveBufferCount, false);
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot)
            if (IsValidBufferIndex(CurveSlots[area][slot].BufferIndex))
                held[static_cast<size_t>(CurveSlots[area][slot].BufferIndex)] = true;
    for (int index = 1; index <= kMaxCurveBufferIndex; ++index)
        if (!held[static_cast<size_t>(index)]) return index;
    return 0;
}

}  // namespace

int RepairDuplicateBufferIndexes() {
    // Counting on from the maximum makes an index new without a search: with 5, 5 and 7 the second
    // slot gets 8, and a further 5 would get 9.
    int largest = 0;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot)
            largest = std::max<int>(largest, CurveSlots[area][slot].BufferIndex);

    std::vector<bool> taken(kCurveBufferCount, false);
    int repaired = 0;
    for (int area = 1; area <= kAreaCount; ++area) {
        for (int s = 1; s <= kSlotsPerArea; ++s) {
            TCurveSlot& slot = CurveSlots[area][s];
            if (!IsCurveSlotUsed(slot) || !IsValidBufferIndex(slot.BufferIndex)) continue;
            if (taken[static_cast<size_t>(slot.BufferIndex)]) {
                // Past the last buffer the counting scheme has no room left: a free index serves instead.
                const int fresh = largest < kMaxCurveBufferIndex ? ++largest : firstIndexNoSlotHolds();
                if (fresh <= 0) continue;
                slot.BufferIndex = static_cast<int16_t>(fresh);
                ++repaired;
            }
            // Done after any change, so the final index is the one marked and given sample arrays.
            taken[static_cast<size_t>(slot.BufferIndex)] = true;
            EnsureCurveBufferIndex(slot.BufferIndex);
        }
    }
    return repaired;
}

uint8_t ClampedBitCurveHeight(int height) {
    return static_cast<uint8_t>(std::clamp(height, kMinBitCurveHeight, kMaxBitCurveHeight));
}

uint8_t ClampedBitCurveInterval(int interval) {
    return static_cast<uint8_t>(std::clamp(interval, kMinBitCurveInterval, kMaxBitCurveInterval));
}

}  // namespace qor
