#include "signals/ConnectionSnapshot.h"

#include <algorithm>

#include "datasources/OpenedDataFiles.h"

namespace qor {

std::vector<TSnapshotConnection> ConnectionSnapshot(1);

namespace {

void copyTable(const std::vector<TConnection>& table, int count) {
    count = std::clamp(count, 0, static_cast<int>(table.size()) - 1);
    ConnectionSnapshot.assign(static_cast<size_t>(count) + 1, TSnapshotConnection{});
    for (int k = 1; k <= count; ++k) {
        const TConnection& from = table[k];
        TSnapshotConnection& to = ConnectionSnapshot[k];
        const int channels =
            std::clamp<int>(from.ChannelCount, 0, static_cast<int>(from.Channels.size()) - 1);
        to.Number = from.Number;
        to.ChannelCount = from.ChannelCount;
        to.PeriodMs = from.PeriodMs;
        to.Kind = from.Kind;
        to.PlcAddress = from.PlcAddress;
        to.Note = from.Note;
        to.ServerAddress = from.ServerAddress;
        to.Channels.resize(static_cast<size_t>(std::max(channels, 0)) + 1);
        for (int ch = 1; ch <= channels; ++ch) {
            const TChannelRecord& c = from.Channels[ch];
            to.Channels[ch] = {c.Name, c.AdrNote, c.Type, c.Group};
        }
    }
}

bool sameChannel(const TChannelRecord& a, const TSnapshotChannel& b) {
    return a.Name == b.Name && a.AdrNote == b.AdrNote && a.Type == b.Type && a.Group == b.Group;
}

}  // namespace

void SnapshotConnections() {
    if (DataSourceMode == kDataSourceSideBySide) {
        if (OpenedDataFileCount > 0 && !OpenedDataFiles.empty())
            copyTable(OpenedDataFiles[0].FileConnections, OpenedDataFiles[0].FileConnectionCount);
        else
            ConnectionSnapshot.assign(1, TSnapshotConnection{});
        return;
    }
    copyTable(Connections, ConnectionCount);
}

bool ConnectionsUnchanged() {
    const int count = std::clamp(ConnectionCount, 0, static_cast<int>(Connections.size()) - 1);
    if (static_cast<int>(ConnectionSnapshot.size()) - 1 != count) return false;
    for (int k = 1; k <= count; ++k) {
        const TConnection& now = Connections[k];
        const TSnapshotConnection& then = ConnectionSnapshot[k];
        if (now.Number != then.Number || now.ChannelCount != then.ChannelCount ||
            now.PeriodMs != then.PeriodMs || now.Kind != then.Kind || now.PlcAddress != then.PlcAddress ||
            now.Note != then.Note || now.ServerAddress != then.ServerAddress)
            return false;
        const int channels = static_cast<int>(then.Channels.size()) - 1;
        // A table whose channel array is shorter than its count differs: its channels cannot be compared.
        if (static_cast<int>(now.Channels.size()) - 1 < channels) return false;
        for (int ch = 1; ch <= channels; ++ch)
            if (!sameChannel(now.Channels[ch], then.Channels[ch])) return false;
    }
    return true;
}

}  // namespace qor
