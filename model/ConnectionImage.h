#pragma once
// The stored forms of connections and channels, as online.cfg and the data files hold them: the first 358
// bytes of a connection record and the 1321 bytes of a channel record (or the channel's first 565 bytes, as
// older data files keep them). Every field is read and written at its fixed position.
//
// Reading and writing again gives the same bytes, with one exception: the unused characters behind a short
// text (the part beyond its length byte) have no meaning and are written as zeros.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/Systems.h"

namespace qor {

constexpr size_t kConnectionImageBytes = 358;
constexpr size_t kChannelImageBytes = 1321;
constexpr size_t kChannelHeadImageBytes = 565;  // channel fields up to the statistic decimals

// Each read fills the fields of the stored form and leaves the rest of the record (the channel table, what
// is never stored) as it was. Reads and writes check the buffer: one shorter than the stored form is
// refused with false and nothing is read or written.
bool ReadConnectionImage(std::span<const uint8_t> image, TConnection& connection);
bool WriteConnectionImage(const TConnection& connection, std::span<uint8_t> image);
std::vector<uint8_t> ConnectionImage(const TConnection& connection);

bool ReadChannelImage(std::span<const uint8_t> image, TChannelRecord& channel);
bool WriteChannelImage(const TChannelRecord& channel, std::span<uint8_t> image);
std::vector<uint8_t> ChannelImage(const TChannelRecord& channel);

// The first 565 bytes only: the fields from the expression text on are left untouched by the read.
bool ReadChannelHeadImage(std::span<const uint8_t> image, TChannelRecord& channel);
bool WriteChannelHeadImage(const TChannelRecord& channel, std::span<uint8_t> image);
std::vector<uint8_t> ChannelHeadImage(const TChannelRecord& channel);

}  // namespace qor
