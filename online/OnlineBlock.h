#pragma once
// Items of an online data block, the payload of a monitor data file and the block the shared-memory copy
// packs. An item is a 13-byte head (connection number i32, connection index i16, value kind u8, channel
// number i16, sample count N i32), N values (4-byte singles, or Len raw characters for text channels) and
// N time stamps (8-byte date-times), packed without gaps, little-endian.
//
// A block comes from another program and is checked before use: an item is only ever handed out when its
// N samples lie wholly inside the block's valid length.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qor {

inline constexpr size_t kOnlineItemKeyBytes = 9;  // the head without the sample count

struct TOnlineItemKey {
    int32_t ConnectionNumber = 0;
    int16_t ConnectionIndex = 0;
    uint8_t Kind = 0;
    int16_t Channel = 0;
    bool operator==(const TOnlineItemKey&) const = default;
};

// Where one item's samples lie in a block.
struct TOnlineItem {
    size_t Offset = 0;  // of the head
    int32_t Count = 0;  // N, above 0
    size_t ValuesOffset = 0;
    size_t TimesOffset = 0;
};

// The bytes of one value of the kind: the channel's Len for text (kind 7), else 4.
size_t OnlineValueWidth(uint8_t kind, size_t textLength);

// The first position where the key's 9 bytes stand, scanning byte by byte as peers expect, whose item has
// N > 0 samples of the given width lying wholly inside length. Matches whose samples do not fit are passed
// over.
std::optional<TOnlineItem> FindOnlineItem(const uint8_t* block, size_t length, const TOnlineItemKey& key,
                                          size_t valueWidth);

// The items of one block, found by walking it from item to item once, so that a cycle that takes many
// channels does not scan the whole block for each. The walk needs each item's value width: textLength
// gives the Len of a text item's channel (from the configuration), or nothing when the channel is unknown.
// Where the walk stops (an unknown width, an item that does not fit), lookups of keys it did not reach
// fall back to the byte scan. On a block that walks to its end, a key is found only at an item head, never
// among another item's values.
class TOnlineBlockIndex {
public:
    using TextLength = std::optional<size_t> (*)(const TOnlineItemKey& key);
    void Build(const uint8_t* block, size_t length, TextLength textLength);
    std::optional<TOnlineItem> Find(const TOnlineItemKey& key, size_t valueWidth) const;
    // The walk went from item to item to the block's end.
    bool Complete() const { return complete_; }

private:
    struct KeyHash {
        size_t operator()(const TOnlineItemKey& key) const;
    };
    const uint8_t* block_ = nullptr;
    size_t length_ = 0;
    bool complete_ = false;  // the walk reached the end of the block
    std::unordered_map<TOnlineItemKey, TOnlineItem, KeyHash> items_;
};

// Appends one item: head with count samples, then the values (count x width bytes) and the times (count x 8).
void AppendOnlineItem(std::vector<uint8_t>& block, const TOnlineItemKey& key, int32_t count,
                      const uint8_t* values, size_t valueBytes, const uint8_t* times, size_t timeBytes);

}  // namespace qor
