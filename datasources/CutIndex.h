#pragma once
// The index of a data file whose end is cut off: the trailer that says where the index begins is gone, but
// the index's first entries may still be there, right behind the samples. The index is scrambled from its
// first byte on, and its entries follow each other without a gap, each telling its own length; so the index
// begins at the one position from which the descrambled bytes run entry after entry up to the file's end.
// Only the entries the file holds whole are kept: a cut entry is left, as is what is left of the trailer.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qor {

// The length of the entry whose first descrambled bytes are `head` (`available` of them, at least 4), or 0
// when they begin no entry. Called with as many bytes as the index has left, at most kCutIndexHeadBytes;
// when they are too few to tell the length, any length beyond them (the entry is cut).
using TIndexEntryLength = size_t (*)(const uint8_t* head, size_t available);
inline constexpr size_t kCutIndexHeadBytes = 32;

// Both index kinds begin every entry with a marker and this tag.
inline constexpr uint8_t kCutIndexEntryTag = 253;

struct TCutIndex {
    bool Found = false;
    int64_t Start = 0;           // file offset of the index
    std::vector<uint8_t> Bytes;  // its whole entries, descrambled
};

// Looks for the index among the last `maxIndexBytes` bytes of the file.
TCutIndex FindCutIndex(int32_t handle, uint32_t maxIndexBytes, TIndexEntryLength entryLength);

}  // namespace qor
