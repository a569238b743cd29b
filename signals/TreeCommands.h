#pragma once
// The channel commands of the signal tree window that add curves or copy a channel's identity: bit,
// negated and integral logical signals of the selected channel in a new area, the pressed channel of every
// opened data file side by side (multi-coil comparison), the refresh that follows, and the three
// clipboard texts.
#include <optional>
#include <string>
#include <vector>

#include "datasources/MessageBoxHook.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeNode.h"
#include "signals/TreeCommandHooks.h"

namespace qor {

class TPanelA;

// The node as the logical-signal creators see it; a group tree's node names its source channel.
TNodeLogicalRequest NodeLogicalRequestOf(const TSignalTree& tree, const TTreeNode* node);

// The logical signals of the node's channel (one per bit of `bits` for the bit form, else one) into
// `area`. Returns how many were created or found.
int AddNodeLogicals(TOwnerWindow owner, const TSignalTree& tree, const TTreeNode* node, TNodeLogicalForm form,
                    const std::vector<int>& bits, int32_t area);

// Multi-coil comparisons: one new area per file, one new area for all, or one area with a y-axis per file.
enum class TMultiCoilLayout : uint8_t { AreaPerFile, OneArea, OneAreaAxisPerFile };
// The pressed signal of every opened data file; returns how many curves were added. Does nothing while a
// curve load holds CurveLoadBusy.
int AddMultiCoilComparison(TOwnerWindow owner, const TVarSelect& pressed, TMultiCoilLayout layout);

// Statistics, highlight, monitor request file and a full redraw after curves were added.
void RefreshAfterAddedCurves(TPanelA* panel);

// The clipboard texts of a channel node at level 2 (nullopt when the node is no such node or its channel
// is not found): "conn,channel-text" with the channel's first ":" as ",", "conn,name", "conn,ch,name".
std::optional<std::string> ChannelCopyText(const TTreeNode* node);
std::optional<std::string> ChannelPortNameText(const TTreeNode* node, bool withChannelNumber);

}  // namespace qor
