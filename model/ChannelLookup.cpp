/*
 * Finds connections and channels by their texts in the global Connections table. Both lookups use
 * 0 for "not found", so entry 0 never counts as a match.
 */
#include "model/ChannelLookup.h"

#include <algorithm>
#include <limits>
#include <string>

#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"

namespace qor {

int16_t GetRefConnectionIndex(std::string_view reference) {
    return FindConnectionIndex(GetRefConnectionNumber(reference));
}

int16_t FindChannelInConnection(int16_t connectionIndex, std::string_view channelName) {
    if (connectionIndex < 1 || static_cast<size_t>(connectionIndex) >= Connections.size()) return 0;
    if (channelName.empty()) return 0;
    const TConnection& connection = Connections[connectionIndex];
    const std::string wanted = LowerAscii(channelName);
    // Channel numbers are 16-bit; the search stays inside the channel table whatever ChannelCount says.
    const int64_t last = std::min<int64_t>({connection.ChannelCount, int64_t(connection.Channels.size()) - 1,
                                            std::numeric_limits<int16_t>::max()});
    // An empty channel table makes last -1, so the loop does not run.
    for (int64_t n = 1; n <= last; ++n) {
        // With duplicate names the lowest number wins. The cast loses nothing, because last is at
        // most 32767.
        if (LowerAscii(connection.Channels[n].Name) == wanted) return static_cast<int16_t>(n);
    }
    return 0;
}

}  // namespace qor
