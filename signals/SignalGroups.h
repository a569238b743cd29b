#pragma once
// Signal groups of the configuration: per group kind 0..15, one group pseudo-connection per group, holding
// copies of the member channels of Connections, so that the group trees are built, expanded and picked from
// with the code of the plain trees. A member copy keeps its source in jPort (connection number) and jCH
// (channel number). The groups of data files opened side by side are built by the data layer
// (datasources/FileSignalGroups.h) into the opened-file records.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/Systems.h"

namespace qor {

inline constexpr int kGroupKindDevice = 0;         // the kind of the Group text
inline constexpr int kGroupKindPlantUnit = 13;     // plant position, three levels above the group
inline constexpr int kGroupKindPlantSection = 15;  // plant position, two levels above the group
inline constexpr size_t kGroupCaptionLength = 80;

// Lists 1-based (entry 0 empty); counts per kind.
extern std::array<std::vector<TConnection>, kSignalGroupKindCount> GroupConnections;
extern std::array<int16_t, kSignalGroupKindCount> GroupConnectionCounts;
extern std::array<std::vector<std::string>, kSignalGroupKindCount> GroupKeys;
// Root text of the group trees; every build sets it to OnlineConfigFileName.
extern std::string GroupTreeRootCaption;

inline uint16_t GroupKindMask(int kind) {
    return static_cast<uint16_t>(1u << kind);
}

// Rebuilds the configuration's group list of one kind from Connections. Kinds outside 0..15 do nothing.
void BuildGroupList(int kind);
// Every count of the configuration's group lists to 0 (groups and their channel counts).
void ResetGroupLists();
// The group of that key in the kind's list, added at the end when missing; false for an empty caption (or
// a full list).
bool FindOrAddGroup(const std::string& key, const std::string& caption, int& index, int kind);

// The group pseudo-connection `index` of a kind: of the opened file `row` while files are side by side,
// else of the configuration's list. nullptr for a kind, row or index outside its list.
TConnection* GroupConnectionAt(int kind, int index, int row);

}  // namespace qor
