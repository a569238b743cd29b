#include "datasources/FileSignalGroups.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/SafeParse.h"
#include "platform/CharBoundary.h"

namespace qor {

namespace {

// A group holds at most as many channels as a connection may, and a kind at most as many groups as its
// 16-bit count can tell.
constexpr size_t kMaxGroupMembers = 30000;
constexpr int16_t kMaxGroups = INT16_MAX;

// A group's note (and key) holds at most this many characters of its group text.
constexpr size_t kNoteLength = 63;

// The group of that group text in the kind's list (1-based), created at the end when it is not there yet;
// null for an empty text and when the list is full. The text is compared as the note keeps it, so that
// every channel of a long group text finds the one group.
TConnection* findOrCreateGroup(std::vector<TConnection>& groups, int16_t& groupCount,
                               const std::string& text) {
    if (text.empty()) return nullptr;
    const std::string name = CutAtCharBoundary(text, kNoteLength);
    for (int16_t g = 1; g <= groupCount; ++g)
        if (groups[g].Note == name) return &groups[g];
    if (groupCount == kMaxGroups) return nullptr;
    ++groupCount;
    groups.resize(static_cast<size_t>(groupCount) + 1);
    TConnection& group = groups[groupCount];
    group = TConnection{};
    group.Number = groupCount;
    group.Note = name;
    group.Channels.resize(1);
    return &group;
}

}  // namespace

void BuildFileSignalGroups(int row, int kind) {
    if (row < 0 || static_cast<size_t>(row) >= OpenedDataFiles.size()) return;
    if (kind < 0 || kind >= kSignalGroupKindCount || kind == kCodeNameTreeKind3 || kind == kCodeNameTreeKind2)
        return;
    TOpenedDataFile& file = OpenedDataFiles[row];
    if (file.FileConnectionCount <= 0 || file.FileConnections.size() < 2) return;

    std::vector<TConnection>& groups = file.FileGroups[kind];
    int16_t& groupCount = file.GroupCounts[kind];
    groups.assign(1, TConnection{});
    groupCount = 0;

    const uint16_t kindBit = static_cast<uint16_t>(1u << kind);
    const size_t lastConnection = std::min<size_t>(file.FileConnectionCount, file.FileConnections.size() - 1);
    for (size_t k = 1; k <= lastConnection; ++k) {
        TConnection& connection = file.FileConnections[k];
        const size_t lastChannel = connection.Channels.empty()
                                       ? 0
                                       : std::min<size_t>(std::max<int16_t>(connection.ChannelCount, 0),
                                                          connection.Channels.size() - 1);
        for (size_t ch = 1; ch <= lastChannel; ++ch) {
            TChannelRecord& channel = connection.Channels[ch];
            if (!TrimText(channel.Group).empty()) channel.GFlag |= 1u;
            if ((channel.GFlag & kindBit) == 0) continue;
            TConnection* group = findOrCreateGroup(groups, groupCount, channel.Group);
            if (group == nullptr || group->Channels.size() > kMaxGroupMembers) continue;
            TChannelRecord member = channel;
            member.jPort = static_cast<uint32_t>(connection.Number);
            member.jCH = static_cast<int16_t>(ch);
            group->Channels.push_back(std::move(member));
            group->ChannelCount = static_cast<int16_t>(group->Channels.size() - 1);
        }
    }
}

}  // namespace qor
