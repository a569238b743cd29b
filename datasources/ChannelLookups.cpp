/*
 * Finds connections and channels by number or name, choosing the table to search from
 * DataSourceMode and the connection number. Entries count from 1 and 0 means not found, so the
 * loops start at 1 and are held to both the stored count and the real table size. Names are
 * compared in normalised form on both sides.
 */
#include "datasources/ChannelLookups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigurationSnapshot.h"

namespace qor {

std::atomic<bool> UseRealtimeClock{false};

namespace {

// Channels 1..ChannelCount of a connection, never past its channel array.
size_t lastChannel(const TConnection& connection) {
    // Returning early for an empty array also keeps size() - 1 from wrapping round to a huge
    // number.
    if (connection.Channels.empty() || connection.ChannelCount <= 0) return 0;
    // A ChannelCount of 8 with an array of 6 entries gives 5, the last valid index.
    return std::min<size_t>(connection.ChannelCount, connection.Channels.size() - 1);
}

// Connections 1..count of a table, never past the table.
size_t lastConnection(const std::vector<TConnection>& table, int32_t count) {
    if (table.empty() || count <= 0) return 0;
    return std::min<size_t>(count, table.size() - 1);
}

bool isPrefixMatch(const std::string& channelName, const std::string& wanted) {
    // For "speed", "speed_1" matches but "speed1" does not; the longer-than test also makes it
    // valid to read the character after the prefix.
    return channelName.size() > wanted.size() && channelName.compare(0, wanted.size(), wanted) == 0 &&
           channelName[wanted.size()] == '_';
}

// Expects wanted to be normalised already; only the names in the list are normalised here.
int16_t findLogicalByName(const std::string& wanted) {
    // A negative count is raised to 0 first, as it would become a huge number when converted to
    // size_t.
    const size_t count = LogicalSignals.empty()
                             ? 0
                             : std::min<size_t>(std::max(LogicalSignalCount, 0), LogicalSignals.size() - 1);
    for (size_t k = 1; k <= count; ++k)
        if (NormalizeSignalName(LogicalSignals[k].Name) == wanted) return static_cast<int16_t>(k);
    return 0;
}

}  // namespace

int16_t GetConnectionByNumber(int row, int32_t number, TConnection** connection) {
    if (DataSourceMode == kDataSourceSideBySide) {
        const int16_t index = FindFileConnectionIndex(row, number);
        if (index > 0 && connection != nullptr) *connection = &OpenedDataFiles[row].FileConnections[index];
        return index;
    }
    const int16_t index = FindConnectionIndex(number);
    if (index <= 0 || static_cast<size_t>(index) >= Connections.size()) return 0;
    // The pointer leads into the table itself, so it holds only until the table is resized or
    // replaced.
    if (connection != nullptr) *connection = &Connections[index];
    return index;
}

bool IsConnectionTypeEnabled(int connectionIndex) {
    // The live drawing asks on its own thread: the configuration is the round's.
    const TConfigurationRound configuration;
    const std::vector<TConnection>& connections = configuration->Connections;
    if (connectionIndex < 0 || static_cast<size_t>(connectionIndex) >= connections.size()) return false;
    if (OpenedDataFileCount <= 0 || !UseRealtimeClock) return false;
    const uint16_t kind = connections[connectionIndex].Kind;
    // A kind beyond the table counts as disabled.
    return kind < ConnectionTypeEnabled.size() && ConnectionTypeEnabled[kind];
}

int16_t FindChannelByName(int row, int32_t number, std::string_view name) {
    if (name.empty() || number < -1) return 0;
    const std::string wanted = NormalizeSignalName(name);
    if (wanted.empty()) return 0;  // a blank name would match every spare channel
    if (number == -1) return findLogicalByName(wanted);

    const bool sideBySide = DataSourceMode == kDataSourceSideBySide;
    const std::vector<TConnection>* table = &Connections;
    int32_t count = ConnectionCount;
    if (sideBySide) {
        if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
            return 0;
        table = &OpenedDataFiles[row].FileConnections;
        count = OpenedDataFiles[row].FileConnectionCount;
    }
    // Only remembered, because an equal name may still follow in a later channel or connection:
    // with "speed_1" before "speed", looking for "speed" gives channel 2.
    int16_t prefixMatch = 0;
    for (size_t k = 1; k <= lastConnection(*table, count); ++k) {
        const TConnection& connection = (*table)[k];
        // Several connections may share the number; the search goes on through them, and the
        // result does not tell which one held the channel.
        if (connection.Number != number) continue;
        for (size_t ch = 1; ch <= lastChannel(connection); ++ch) {
            const std::string channelName = NormalizeSignalName(connection.Channels[ch].Name);
            if (channelName == wanted) return static_cast<int16_t>(ch);
            if (sideBySide && prefixMatch == 0 && isPrefixMatch(channelName, wanted))
                prefixMatch = static_cast<int16_t>(ch);
        }
    }
    return prefixMatch;
}

}  // namespace qor
