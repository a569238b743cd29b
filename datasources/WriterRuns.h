#pragma once
// The run that the data-file writer counts for one signal in one buffer set, and the run-length coding of
// numbers and bits value after value. Entries of numbers and bits are scrambled as they are stored, so
// that their blocks go to the file as they are.
#include <cstddef>
#include <cstdint>

#include "platform/ByteLayout.h"

namespace qor {

// The newest value of a signal whose block holds no entry yet: no 32-bit value equals it.
inline constexpr uint64_t kNoValue = uint64_t{1} << 32;
// A run closes at this many equal values; the next entry opens with none counted yet.
inline constexpr int32_t kMaxRunLength = 255;
// Entries are stored (and have a key) from this many bytes before a block's first byte to this many
// beyond its last: the closing of "no value" before the first entry, and the wide stores.
inline constexpr int32_t kEntryKeyRoom = 64;

// The scrambling key of the block byte at `offset` (-kEntryKeyRoom .. kSampleBlockBytes + kEntryKeyRoom - 1);
// 0 before the block, as nothing stored there goes to the file.
const uint8_t* BlockKeyAt(ptrdiff_t offset);

// The open entry (the newest value and its repeat count) is kept here and goes into the block only when
// the entry closes, so that an unchanged value touches nothing but this record, and a changed number or
// bit is one store.
struct TRun {
    uint64_t Last = kNoValue;      // the newest value of a number or bit; kNoValue while the block is empty
    uint8_t* Entry = nullptr;      // the open entry; one before the first while the block is empty
    const uint8_t* Key = nullptr;  // the key of the open entry's bytes (not used for texts)
    uint8_t* LastEntry = nullptr;  // the block's last entry: once it is open, the block is due
    int32_t FrameOffset = 0;
    uint8_t BitMask = 0;
    uint8_t Count = 0;  // of the open entry
    bool Due = false;   // the block is full and waits for the signal's next value to be written
};

// A number's or bit's entry, count and value, scrambled with `key` in one store; the bytes it writes beyond
// the entry belong to entries not yet closed (or to the room around the block).
inline void PutEntry(uint8_t* entry, const uint8_t* key, uint8_t count, uint64_t value) {
    putLE<uint64_t>(entry, 0, (count | value << 8) ^ getLE<uint64_t>(key, 0));
}

// Run-length coding of `count` values `stride` bytes apart, the first at `value`: a value equal to the
// newest one adds to its run (a run of 255 closes, and the next entry opens with none counted yet),
// another value closes the entry and opens the next.
template <int32_t EntryBytes, typename Load>
inline void CountValues(TRun& run, const uint8_t* value, size_t stride, int32_t count, Load load) {
    uint64_t last = run.Last;
    uint32_t repeats = run.Count;
    uint8_t* entry = run.Entry;
    const uint8_t* key = run.Key;
    for (int32_t f = 0; f < count; ++f, value += stride) {
        const uint32_t current = load(value);
        if (current == last) {
            if (++repeats < kMaxRunLength) continue;
            PutEntry(entry, key, kMaxRunLength, last);
            repeats = 0;
        } else {
            PutEntry(entry, key, static_cast<uint8_t>(repeats), last);
            repeats = 1;
            last = current;
        }
        entry += EntryBytes;
        key += EntryBytes;
    }
    run.Last = last;
    run.Count = static_cast<uint8_t>(repeats);
    run.Entry = entry;
    run.Key = key;
}

// The numbers (5-byte entries) of `count` frames `stride` bytes apart.
inline void CountNumbers(TRun& run, const uint8_t* frames, size_t stride, int32_t count) {
    CountValues<5>(run, frames + run.FrameOffset, stride, count,
                   [](const uint8_t* value) { return getLE<uint32_t>(value, 0); });
}

// The bits (2-byte entries: the count and the bit's mask or 0) of `count` frames `stride` bytes apart.
inline void CountBits(TRun& run, const uint8_t* frames, size_t stride, int32_t count) {
    const uint8_t mask = run.BitMask;
    CountValues<2>(run, frames + run.FrameOffset, stride, count,
                   [mask](const uint8_t* value) { return static_cast<uint32_t>(*value & mask); });
}

}  // namespace qor
