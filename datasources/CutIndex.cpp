#include "datasources/CutIndex.h"

#include <algorithm>
#include <array>

#include "datasources/DataFileIo.h"
#include "model/Descramble.h"

namespace qor {

namespace {

// The trailer behind the index: when it is cut, the bytes of it that are left follow the last entry.
constexpr size_t kCutTrailerBytes = 4;

// The bytes from `start` on, descrambled as an index that begins there.
uint8_t IndexByteAt(const std::vector<uint8_t>& tail, size_t start, size_t at) {
    return tail[start + at] ^ DescrambleKeyTable[at % DescrambleKeyTable.size()];
}

// Where the whole entries of an index beginning at `start` end, or 0 when the bytes from there do not run
// entry after entry to the end (a last entry may be cut).
size_t WholeEntriesEnd(const std::vector<uint8_t>& tail, size_t start, TIndexEntryLength entryLength) {
    const size_t length = tail.size() - start;
    std::array<uint8_t, kCutIndexHeadBytes> head{};
    size_t at = 0;
    while (at < length) {
        const size_t available = std::min(length - at, head.size());
        if (available < kCutTrailerBytes) return at;  // what is left of the trailer, or of a last entry
        for (size_t k = 0; k < available; ++k) head[k] = IndexByteAt(tail, start, at + k);
        const size_t entry = entryLength(head.data(), available);
        if (entry == 0) return 0;
        if (at + entry > length) return at;  // the last entry, cut
        at += entry;
    }
    return at;
}

}  // namespace

TCutIndex FindCutIndex(int32_t handle, uint32_t maxIndexBytes, TIndexEntryLength entryLength) {
    TCutIndex found;
    const int64_t size = DataFileSize(handle);
    const int64_t from = std::max<int64_t>(size - static_cast<int64_t>(maxIndexBytes), 0);
    std::vector<uint8_t> tail;
    if (size <= from || !ReadDataFileBytes(handle, from, static_cast<size_t>(size - from), tail))
        return found;
    for (size_t start = 0; start + 2 <= tail.size(); ++start) {
        if (IndexByteAt(tail, start, 1) != kCutIndexEntryTag) continue;
        const size_t end = WholeEntriesEnd(tail, start, entryLength);
        if (end == 0) continue;
        found.Found = true;
        found.Start = from + static_cast<int64_t>(start);
        found.Bytes.assign(tail.begin() + static_cast<std::ptrdiff_t>(start),
                           tail.begin() + static_cast<std::ptrdiff_t>(start + end));
        XorDescramble(found.Bytes.data(), static_cast<int32_t>(found.Bytes.size()));
        return found;
    }
    return found;
}

}  // namespace qor
