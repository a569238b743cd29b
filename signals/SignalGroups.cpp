/*
 * Sorts the channels of Connections into groups by device or plant position and keeps each group
 * as a TConnection whose channels are copies. BuildGroupList empties the list of one kind, marks
 * the qualifying channels in GFlag and adds a copy of each marked one to the group that
 * FindOrAddGroup finds or creates by key. Each copy notes its source in jPort and jCH, so a reader
 * can get back to the original. Groups and members count from 1, with entry 0 unused.
 */
#include "signals/SignalGroups.h"

#include <algorithm>

#include "datasources/ConfigurationSource.h"
#include "model/SafeParse.h"

namespace qor {

std::array<std::vector<TConnection>, kSignalGroupKindCount> GroupConnections;
std::array<int16_t, kSignalGroupKindCount> GroupConnectionCounts{};
std::array<std::vector<std::string>, kSignalGroupKindCount> GroupKeys;
std::string GroupTreeRootCaption;

namespace {

// A group holds at most as many members as a connection may have channels.
constexpr size_t kMaxGroupMembers = 30000;

bool isBlank(const std::string& text) {
    return TrimText(text).empty();
}

// Plant-position texts longer than their fields are not taken into groups.
bool plantPositionFits(const TChannelRecord& c) {
    // The limits count bytes, and a text of exactly the limit still fits.
    return c.CodeA.size() <= 15 && c.NameA.size() <= 50 && c.CodeB.size() <= 15 && c.NameB.size() <= 50 &&
           c.CodeC.size() <= 15 && c.NameC.size() <= 80;
}

// Joins all six texts, so channels with the same NameC but another CodeA fall into different
// groups, even though their captions may be equal.
std::string plantKey(const TChannelRecord& c) {
    return c.CodeA + ":" + c.NameA + ":" + c.CodeB + ":" + c.NameB + ":" + c.CodeC + ":" + c.NameC;
}

}  // namespace

bool FindOrAddGroup(const std::string& key, const std::string& caption, int& index, int kind) {
    if (kind < 0 || kind >= kSignalGroupKindCount || caption.empty()) return false;
    int16_t& count = GroupConnectionCounts[kind];
    std::vector<std::string>& keys = GroupKeys[kind];
    // Only entries up to the count are compared; keys left from an earlier build lie beyond it and
    // cannot match.
    for (int g = 1; g <= count && static_cast<size_t>(g) < keys.size(); ++g) {
        if (keys[g] == key) {
            index = g;
            return true;
        }
    }
    // The count is 16 bits wide, so the list stops at 32767 groups; `index` is left as it was.
    if (count == INT16_MAX) return false;
    ++count;
    // May move the groups, so pointers and references into this list do not outlive the call.
    GroupConnections[kind].resize(static_cast<size_t>(count) + 1);
    keys.resize(static_cast<size_t>(count) + 1);
    TConnection& group = GroupConnections[kind][count];
    // After a rebuild the slot can still hold an old group; its members must go before new ones
    // are counted.
    group = TConnection{};
    group.Number = count;
    group.OpcServer = caption.substr(0, kGroupCaptionLength);
    group.Channels.resize(1);
    keys[count] = key;
    index = count;
    return true;
}

void ResetGroupLists() {
    for (int kind = 0; kind < kSignalGroupKindCount; ++kind) {
        GroupConnectionCounts[kind] = 0;
        // Storage and keys stay, but with both counts at 0 no group or member is in range any
        // more.
        for (TConnection& group : GroupConnections[kind]) group.ChannelCount = 0;
    }
}

void BuildGroupList(int kind) {
    if (kind < 0 || kind >= kSignalGroupKindCount) return;
    GroupTreeRootCaption = OnlineConfigFileName;
    GroupConnectionCounts[kind] = 0;
    const uint16_t mask = GroupKindMask(kind);
    const size_t lastConnection =
        std::min<size_t>(std::max(ConnectionCount, 0), Connections.empty() ? 0 : Connections.size() - 1);
    for (size_t k = 1; k <= lastConnection; ++k) {
        TConnection& connection = Connections[k];
        const size_t lastChannel = connection.Channels.empty()
                                       ? 0
                                       : std::min<size_t>(std::max<int16_t>(connection.ChannelCount, 0),
                                                          connection.Channels.size() - 1);
        for (size_t ch = 1; ch <= lastChannel; ++ch) {
            TChannelRecord& channel = connection.Channels[ch];
            const bool fits = plantPositionFits(channel);
            // Plant sections pass here and are tested again below, so a channel with overlong
            // texts still gets its section mark but joins no group.
            if (kind != kGroupKindPlantSection && !fits) continue;
            if (kind == kGroupKindPlantUnit) {
                if (!isBlank(channel.NameC)) channel.GFlag |= mask;
            } else if (kind == kGroupKindPlantSection) {
                if (!isBlank(channel.CodeC) || !isBlank(channel.NameC)) channel.GFlag |= mask;
            } else if (!isBlank(channel.Group)) {
                channel.GFlag |= GroupKindMask(kGroupKindDevice);
            }
            // Marks are only added above, never removed, so a channel that already carried the
            // mark qualifies even when its texts are blank.
            if ((channel.GFlag & mask) == 0) continue;
            if (kind == kGroupKindPlantSection && !fits) continue;
            std::string caption = channel.Group;
            std::string key = channel.Group;
            if (kind == kGroupKindPlantUnit) {
                caption = channel.NameC;
                key = plantKey(channel);
            } else if (kind == kGroupKindPlantSection) {
                // CodeC "12" and NameC "Pump" give "12:Pump". The colon keeps this caption from
                // ever being empty.
                caption = channel.CodeC + ":" + channel.NameC;
                key = plantKey(channel);
            }
            int index = 0;
            // An empty caption ends here, so a marked channel without a group text or NameC joins
            // no group.
            if (!FindOrAddGroup(key, caption, index, kind)) continue;
            TConnection& group = GroupConnections[kind][index];
            // Channels beyond the limit are left out of the group; no second group is opened for
            // them.
            if (static_cast<size_t>(group.ChannelCount) >= kMaxGroupMembers) continue;
            ++group.ChannelCount;
            if (group.Channels.size() < static_cast<size_t>(group.ChannelCount) + 1)
                group.Channels.resize(static_cast<size_t>(group.ChannelCount) + 1);
            TChannelRecord& member = group.Channels[group.ChannelCount];
            member = channel;
            // Only the copy is changed; the channel in Connections keeps its own jPort and jCH.
            member.jPort = static_cast<uint32_t>(connection.Number);
            member.jCH = static_cast<int16_t>(ch);
        }
    }
}

// `row` matters only in side-by-side mode, where the groups come from the opened file of that row
// and not from the list BuildGroupList fills. The pointer refers into the list and is valid only
// until that list is resized.
TConnection* GroupConnectionAt(int kind, int index, int row) {
    if (kind < 0 || kind >= kSignalGroupKindCount || index < 1) return nullptr;
    if (DataSourceMode == kDataSourceSideBySide) {
        if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
            return nullptr;
        TOpenedDataFile& file = OpenedDataFiles[row];
        if (index > file.GroupCounts[kind] || static_cast<size_t>(index) >= file.FileGroups[kind].size())
            return nullptr;
        return &file.FileGroups[kind][index];
    }
    if (index > GroupConnectionCounts[kind] || static_cast<size_t>(index) >= GroupConnections[kind].size())
        return nullptr;
    return &GroupConnections[kind][index];
}

}  // namespace qor
