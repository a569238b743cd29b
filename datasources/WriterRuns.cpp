/*
 * Supplies the key bytes for entry stores in and around a block from one padded copy, built on the
 * first call and shared by all later ones.
 */
#include "datasources/WriterRuns.h"

#include <array>
#include <cstring>

#include "datasources/DataFileWriter.h"
#include "model/Descramble.h"

namespace qor {

namespace {

constexpr size_t kPaddedKeyBytes = kEntryKeyRoom + kSampleBlockBytes + kEntryKeyRoom;
// Keeps the copy in PaddedKey within one descramble block of key bytes.
static_assert(kSampleBlockBytes + kEntryKeyRoom <= DescrambleBlockSize);

// The key of a block's bytes with kEntryKeyRoom zeros before it.
const std::array<uint8_t, kPaddedKeyBytes>& PaddedKey() {
    static const std::array<uint8_t, kPaddedKeyBytes> key = [] {
        std::array<uint8_t, kPaddedKeyBytes> padded{};
        std::memcpy(padded.data() + kEntryKeyRoom, DescrambleKeyTable.data(),
                    kPaddedKeyBytes - kEntryKeyRoom);
        return padded;
    }();
    return key;
}

}  // namespace

const uint8_t* BlockKeyAt(ptrdiff_t offset) {
    // Offset -64 gives the first padding zero, offset 0 the key's first byte.
    return PaddedKey().data() + kEntryKeyRoom + offset;
}

}  // namespace qor
