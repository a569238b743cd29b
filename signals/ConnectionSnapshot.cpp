/*
 * Keeps a flattened copy of a connection table and later compares it with Connections, so that a
 * caller can tell whether the table still looks the same. SnapshotConnections picks the table by
 * data-source mode, and copyTable replaces the whole snapshot, packing the channel texts of each
 * connection into one string. ConnectionsUnchanged walks that string with a moving pointer and
 * stops at the first difference, so writer and reader must go through the texts in the same order.
 */
#include "signals/ConnectionSnapshot.h"

#include <algorithm>
#include <cstring>

#include "datasources/OpenedDataFiles.h"

namespace qor {

// Starts with the unused entry 0 alone, which matches a table without connections; size minus 1 is
// the connection count.
std::vector<TSnapshotConnection> ConnectionSnapshot(1);

namespace {

// The length in front keeps neighbouring texts apart: "AB", "C" and "A", "BC" have the same bytes
// but different lengths. "AB" takes 6 bytes, 4 for the length and 2 for the text.
void appendText(std::string& buffer, const std::string& text) {
    const auto length = static_cast<uint32_t>(text.size());
    buffer.append(reinterpret_cast<const char*>(&length), sizeof length);
    buffer.append(text);
}

// Compares a text with the next one of the buffer and moves past it; false on the first difference.
bool sameText(const std::string& text, const char*& at, const char* end) {
    uint32_t length = 0;
    // A buffer that ends early counts as a difference and is not read past its end.
    if (static_cast<size_t>(end - at) < sizeof length) return false;
    // Copied out with memcpy because a length can start at any offset, such as 6 after the text
    // "AB".
    std::memcpy(&length, at, sizeof length);
    at += sizeof length;
    if (length != text.size() || static_cast<size_t>(end - at) < length) return false;
    if (length != 0 && std::memcmp(at, text.data(), length) != 0) return false;
    at += length;
    return true;
}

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
        to.SnapshotChannels = std::max(channels, 0);
        size_t bytes = 0;
        for (int ch = 1; ch <= channels; ++ch) {
            const TChannelRecord& c = from.Channels[ch];
            // Four lengths and four texts: "T1", "", "REAL", "" need 16 + 6 = 22 bytes. Summing
            // first lets the second pass append without growing the buffer.
            bytes += 4 * sizeof(uint32_t) + c.Name.size() + c.AdrNote.size() + c.Type.size() + c.Group.size();
        }
        to.ChannelTexts.clear();
        to.ChannelTexts.reserve(bytes);
        for (int ch = 1; ch <= channels; ++ch) {
            const TChannelRecord& c = from.Channels[ch];
            for (const std::string* text : {&c.Name, &c.AdrNote, &c.Type, &c.Group})
                appendText(to.ChannelTexts, *text);
        }
    }
}

bool sameChannel(const TChannelRecord& c, const char*& at, const char* end) {
    return sameText(c.Name, at, end) && sameText(c.AdrNote, at, end) && sameText(c.Type, at, end) &&
           sameText(c.Group, at, end);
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
    // Connections are compared index by index, so one that only changed its place counts as a
    // change too.
    if (static_cast<int>(ConnectionSnapshot.size()) - 1 != count) return false;
    for (int k = 1; k <= count; ++k) {
        const TConnection& now = Connections[k];
        const TSnapshotConnection& then = ConnectionSnapshot[k];
        if (now.Number != then.Number || now.ChannelCount != then.ChannelCount ||
            now.PeriodMs != then.PeriodMs || now.Kind != then.Kind || now.PlcAddress != then.PlcAddress ||
            now.Note != then.Note || now.ServerAddress != then.ServerAddress)
            return false;
        const int channels = then.SnapshotChannels;
        // A table whose channel array is shorter than its count differs: its channels cannot be compared.
        if (static_cast<int>(now.Channels.size()) - 1 < channels) return false;
        const char* at = then.ChannelTexts.data();
        const char* end = at + then.ChannelTexts.size();
        for (int ch = 1; ch <= channels; ++ch)
            if (!sameChannel(now.Channels[ch], at, end)) return false;
    }
    return true;
}

}  // namespace qor
