#pragma once
// Logical signals made from the channel under a signal-tree node: one bit of its value, the value
// negated, or its running integral. Each finds the logical signal of that form for that channel and data
// file, or writes a new one to Logicals.ini (a new section at the end) and appends it to LogicalSignals
// as signal LogicalSignalCount + 1, and then adds it to a curve area as a new curve. The signal tree's menu commands call these with what they know of the node.
#include <cstdint>
#include <string>

#include "datasources/MessageBoxHook.h"

namespace qor {

// What the tree knows of the node.
struct TTreeNodeInfo {
    int Level = 0;               // 2, 4 or 5 for a channel node
    int StateIndex = 0;          // 4 bit channel, 9 text channel (both refused)
    std::string Text;            // the node's text: channel number ":" name ...
    std::string ParentText;      // the parent's text: connection number ":" note
    int16_t RootImageIndex = 0;  // image index of the level-0 ancestor: the data-file row
    // In a group tree the tree resolves the member's source channel from its group table.
    bool FromGroup = false;
    int32_t GroupSourceConnection = 0;
    int32_t GroupSourceChannel = 0;
};

enum class TNodeLogicalKind : uint8_t { Bit, Negated, Integral };

// The logical signal's number in LogicalSignals, or 0 when the node was refused (not a numeric channel
// node, a bit above 31, a connection or channel that does not exist). The curve is added to the area
// unless the area cannot take it.
int32_t CreateNodeLogical(TOwnerWindow owner, TNodeLogicalKind kind, const TTreeNodeInfo& node, int bit,
                          int32_t area);
inline int32_t CreateBitLogical(TOwnerWindow owner, const TTreeNodeInfo& node, int bit, int32_t area) {
    return CreateNodeLogical(owner, TNodeLogicalKind::Bit, node, bit, area);
}
inline int32_t CreateNegatedLogical(TOwnerWindow owner, const TTreeNodeInfo& node, int32_t area) {
    return CreateNodeLogical(owner, TNodeLogicalKind::Negated, node, 0, area);
}
inline int32_t CreateIntegralLogical(TOwnerWindow owner, const TTreeNodeInfo& node, int32_t area) {
    return CreateNodeLogical(owner, TNodeLogicalKind::Integral, node, 0, area);
}

}  // namespace qor
