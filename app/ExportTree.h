#pragma once
// The tick tree of the export window: a root, one node per connection of Connections, one per channel.
// Each node carries the state the window shows it with (what it is and whether it is ticked):
//
//   root 5 / 11, connection 1 / 7, number channel 2 / 8, bit channel 3 / 9, text channel 4 / 10
//
// A tick on a connection or the root ticks everything below it; afterwards a connection is ticked exactly
// when one of its channels is, and the root when any channel is.
#include <QTreeWidgetItem>

#include <cstdint>
#include <vector>

#include "datasources/DataExport.h"

namespace qor {

enum TExportNodeState : int {
    kExportConnection = 1,
    kExportNumber = 2,
    kExportBit = 3,
    kExportText = 4,
    kExportRoot = 5,
    kExportTicked = 6,  // added to a state when the node is ticked
};

inline constexpr int kExportStateRole = Qt::UserRole + 1;
inline constexpr int kExportIndexRole = Qt::UserRole + 2;  // connection row, or channel number

int ExportNodeState(const QTreeWidgetItem* node);
bool IsExportNodeTicked(const QTreeWidgetItem* node);

// The root's children anew from Connections (connections folded).
void BuildExportTree(QTreeWidgetItem* root);
// Ticks or unticks the node (and what lies below it), then brings the connections and the root in line.
void ToggleTreeViewCheckBoxes(QTreeWidgetItem* node);
// The ticked channels in tree order, taken from Connections.
std::vector<TExportChannel> TickedExportChannels(const QTreeWidgetItem* root);

// The connection headers the tree was built from; the tree is kept (ticks and all) while they stay.
struct TExportTreeSnapshot {
    std::vector<TConnection> Headers;  // Number, ChannelCount, PeriodMs, Kind, PlcAddress and Note count
    bool matches() const;
    void take();
};

}  // namespace qor
