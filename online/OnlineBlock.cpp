/*
 * Finds, indexes and writes the packed sample items of an online data block. A lookup takes one of
 * two routes: a byte scan for the key's packed form, or an index built by one walk over the block,
 * which falls back to that scan when its own answer is not conclusive. Both routes check the
 * sample count against the bytes left before they hand out offsets. The index keeps only a pointer
 * to the block, so the bytes must stay in place and unchanged from Build until the last Find.
 */
#include "online/OnlineBlock.h"

#include <cstring>

#include "model/SafeParse.h"
#include "online/OnlineData.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

constexpr size_t kTimeBytes = 8;

// Fields are placed at fixed offsets without padding, so Channel starts at the odd offset 7.
// GetKey must use the same offsets.
void PutKey(uint8_t* head, const TOnlineItemKey& key) {
    putLE<int32_t>(head, 0, key.ConnectionNumber);
    putLE<int16_t>(head, 4, key.ConnectionIndex);
    head[6] = key.Kind;
    putLE<int16_t>(head, 7, key.Channel);
}

TOnlineItemKey GetKey(const uint8_t* head) {
    return {getLE<int32_t>(head, 0), getLE<int16_t>(head, 4), head[6], getLE<int16_t>(head, 7)};
}

// The item at offset when its count is above 0 and its samples fit before length.
std::optional<TOnlineItem> ItemAt(const uint8_t* block, size_t length, size_t offset, size_t valueWidth) {
    if (offset > length || length - offset < kOnlineItemHeadBytes) return std::nullopt;
    const int32_t count = getLE<int32_t>(block, offset + kOnlineItemKeyBytes);
    if (count <= 0) return std::nullopt;
    // Computed in 64 bits so that a large count cannot wrap. For example, 3 samples of 4-byte
    // values need 3 * (4 + 8) = 36 bytes after the head.
    const uint64_t sampleBytes = static_cast<uint64_t>(count) * (valueWidth + kTimeBytes);
    if (sampleBytes > length - offset - kOnlineItemHeadBytes) return std::nullopt;
    TOnlineItem item;
    item.Offset = offset;
    item.Count = count;
    item.ValuesOffset = offset + kOnlineItemHeadBytes;
    item.TimesOffset = item.ValuesOffset + static_cast<size_t>(count) * valueWidth;
    return item;
}

}  // namespace

size_t OnlineValueWidth(uint8_t kind, size_t textLength) {
    return kind == kValueKindText ? textLength : 4;
}

std::optional<TOnlineItem> FindOnlineItem(const uint8_t* block, size_t length, const TOnlineItemKey& key,
                                          size_t valueWidth) {
    if (block == nullptr || length < kOnlineItemHeadBytes) return std::nullopt;
    uint8_t wanted[kOnlineItemKeyBytes];
    PutKey(wanted, key);
    // Cannot wrap below zero, because length was found to be at least a whole head.
    const size_t lastStart = length - kOnlineItemKeyBytes;
    size_t from = 0;
    while (from <= lastStart) {
        const void* hit = memmem(block + from, length - from, wanted, kOnlineItemKeyBytes);
        if (hit == nullptr) return std::nullopt;
        const size_t position = static_cast<size_t>(static_cast<const uint8_t*>(hit) - block);
        if (auto item = ItemAt(block, length, position, valueWidth)) return item;
        // Moves on by one byte, not by the key's length, since the next match may overlap the one
        // passed over.
        from = position + 1;
    }
    return std::nullopt;
}

// The unsigned casts keep negative fields from spreading their sign bits over the 64-bit value;
// the final shift folds high bits into the low ones.
size_t TOnlineBlockIndex::KeyHash::operator()(const TOnlineItemKey& key) const {
    uint64_t value = static_cast<uint32_t>(key.ConnectionNumber);
    value = value * 0x9E3779B97F4A7C15ull ^ static_cast<uint16_t>(key.ConnectionIndex);
    value = value * 0x9E3779B97F4A7C15ull ^ key.Kind;
    value = value * 0x9E3779B97F4A7C15ull ^ static_cast<uint16_t>(key.Channel);
    return static_cast<size_t>(value ^ (value >> 29));
}

// Each early return leaves complete_ false but keeps the items gathered so far, so Find can still
// use them.
void TOnlineBlockIndex::Build(const uint8_t* block, size_t length, TextLength textLength) {
    block_ = block;
    length_ = block == nullptr ? 0 : length;
    items_.clear();
    complete_ = false;
    size_t offset = 0;
    while (offset < length_) {
        if (length_ - offset < kOnlineItemHeadBytes) return;
        const TOnlineItemKey key = GetKey(block_ + offset);
        size_t width = 4;
        if (key.Kind == kValueKindText) {
            const std::optional<size_t> text = textLength ? textLength(key) : std::nullopt;
            if (!text) return;
            width = *text;
        }
        const int32_t count = getLE<int32_t>(block_, offset + kOnlineItemKeyBytes);
        // A count of 0 does not stop the walk; it steps over the 13-byte head alone.
        if (count < 0) return;
        const uint64_t sampleBytes = static_cast<uint64_t>(count) * (width + kTimeBytes);
        if (sampleBytes > length_ - offset - kOnlineItemHeadBytes) return;
        // The first item of a key wins, as in the byte scan; an empty item (a head alone) is not served.
        if (count > 0)
            items_.try_emplace(key, TOnlineItem{offset, count, offset + kOnlineItemHeadBytes,
                                                offset + kOnlineItemHeadBytes + count * width});
        offset += kOnlineItemHeadBytes + static_cast<size_t>(sampleBytes);
    }
    complete_ = true;
}

std::optional<TOnlineItem> TOnlineBlockIndex::Find(const TOnlineItemKey& key, size_t valueWidth) const {
    const auto found = items_.find(key);
    // The width is not stored, so it is checked through the offsets: with 3 samples of width 4 the
    // times must start 12 bytes after the values. Another width goes to the byte scan, even after
    // a complete walk.
    if (found != items_.end() &&
        found->second.ValuesOffset + found->second.Count * valueWidth == found->second.TimesOffset)
        return found->second;
    if (complete_ && found == items_.end()) return std::nullopt;
    return FindOnlineItem(block_, length_, key, valueWidth);
}

// The values and times must not point into block itself, as the resize may move its storage.
void AppendOnlineItem(std::vector<uint8_t>& block, const TOnlineItemKey& key, int32_t count,
                      const uint8_t* values, size_t valueBytes, const uint8_t* times, size_t timeBytes) {
    const size_t start = block.size();
    block.resize(start + kOnlineItemHeadBytes + valueBytes + timeBytes);
    uint8_t* head = block.data() + start;
    PutKey(head, key);
    putLE<int32_t>(head, kOnlineItemKeyBytes, count);
    if (valueBytes > 0) std::memcpy(head + kOnlineItemHeadBytes, values, valueBytes);
    if (timeBytes > 0) std::memcpy(head + kOnlineItemHeadBytes + valueBytes, times, timeBytes);
}

}  // namespace qor
