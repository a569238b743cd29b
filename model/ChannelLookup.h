#pragma once
// Lookups in the acquisition configuration by the texts that name connections and channels.
#include <cstdint>
#include <string_view>

namespace qor {

// Index in Connections of the connection that a reference "[" number ":" channel "]" names; 0 when no
// connection in use has that number.
int16_t GetRefConnectionIndex(std::string_view reference);

// Number of the first channel of connection connectionIndex whose name equals the given one, compared with
// A..Z lower-cased; 0 for an empty name, an index outside the table or no match.
int16_t FindChannelInConnection(int16_t connectionIndex, std::string_view channelName);

}  // namespace qor
