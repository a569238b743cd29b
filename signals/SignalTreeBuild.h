#pragma once
// Building, refreshing and lazily expanding the signal trees. Every tree shows a root, one node per
// connection (or group pseudo-connection), and per connection at first only its channel 1 with its comment
// line; the other channels and the property lines of a channel come when the user clicks the node. One
// call, RefreshRegisteredTrees, refreshes every registered tree; a rebuild happens only when the connection
// table changed since the last rebuild of the main tree (always while data files are side by side).
#include <array>
#include <cstdint>
#include <string>

#include "model/Systems.h"
#include "signals/SignalTreeNode.h"

namespace qor {

// State image indexes of the node kinds.
inline constexpr int kStateFileRoot = 1;  // a root while data files are open
inline constexpr int kStateConnection = 2;
inline constexpr int kStateNumberChannel = 3;
inline constexpr int kStateBitChannel = 4;
inline constexpr int kStatePropertyLine = 5;  // comment and property lines, Info lines
inline constexpr int kStateInfo = 6;
inline constexpr int kStateStartTime = 7;
inline constexpr int kStateTextChannel = 9;
inline constexpr int kStateHierarchy = 10;   // plant-position levels of the kind-13 and kind-15 trees
inline constexpr int kStateConfigRoot = 15;  // a root while no data file is open

// The twelve registry slots.
inline constexpr int kTreeSlotCount = 12;
inline constexpr int kMainTreeSlot = 0;
inline constexpr int kMimicTreeSlot = 1;
inline constexpr int kLogicalTreeSlot = 2;
inline constexpr int kFirstGroupTreeSlot = 3;  // kinds 0..6 in slots 3..9
inline constexpr int kGroup13TreeSlot = 10;
inline constexpr int kGroup15TreeSlot = 11;
extern std::array<TSignalTree*, kTreeSlotCount> SignalTreeViews;

// Unnamed channels 2 and up are listed while set (the main window's "Hide / show spare variable").
extern bool ShowSpareVariables;
// The spare-variable switch: ShowSpareVariables inverted and the tree's connection nodes filled anew
// (with data files side by side, each file's root once).
void ToggleSpareVariables(TSignalTree* tree);

void RefreshRegisteredTrees();
bool RefreshConfigTree(TSignalTree* tree);
void RefreshSignalTreeView(TSignalTree* tree, bool changed, bool group, int kind);
void RefreshGroup15TreeView(TSignalTree* tree, bool changed, bool group, int kind);
void RefreshGroup13TreeView(TSignalTree* tree, bool changed, bool group, int kind);

void ClearSignalTree(TSignalTree* tree, bool withChildren);
void FillConnectionNodes(TSignalTree* tree, bool group, int kind);
void FillGroup15Nodes(TSignalTree* tree, bool group, int kind);
void FillGroup13Nodes(TSignalTree* tree, bool group, int kind);
void AddChannelNode(TSignalTree* tree, TTreeNode* node, int n, const TConnection* connection);
void ExpandConnectionNode(TSignalTree* tree, TTreeNode* node, bool group, int kind);
void ExpandChannelNode(TSignalTree* tree, TTreeNode* node, bool group, int kind);
// Rewrites a channel node from its record: its text, its state image and all of its lines (the
// "Adr/note:" line, and the property lines when the node was opened), so that after an edit or a paste
// no line of the old record is left and none is shifted.
void RebuildChannelNode(TSignalTree* tree, TTreeNode* node, int n, const TChannelRecord& channel);
void AddFileInfoNodes(TSignalTree* tree);
void DeleteInfoNode(TSignalTree* tree);
// The caption of a file information node in the language of the moment: the tree shows it from the table
// whenever it draws the node, never its bytes of the language it was made in read in another code page.
std::string InfoNodeCaption();
// A line of the Info node as written in any language ("StartTime:...", "開始時間：..."), in the language of
// the moment: its word from the table, its value as it stands.
std::string InfoLineShown(const std::string& text);
void CollapseToConnectionNode(TSignalTree* tree);

// "%d:%s" of a connection's number and note; empty without a connection.
std::string ConnectionNodeText(const TConnection* connection);
// The text of a channel node: n ":" name, followed by "," and the Adr/note when that is not blank.
std::string ChannelNodeText(int n, const TChannelRecord& channel);
int ChannelStateIndex(const TChannelRecord& channel);

// The first ":"-field of a node's text as a number (0 when it is not one).
int NodeNumber(const TTreeNode* node);

// Value kinds (5 number, 7 text, 9 bit) of a type code, a channel of Connections and a type name.
int TypeCodeToImageIndex(int typeCode);
int ChannelImageIndex(int connectionIndex, int channel);
int TypeNameToImageIndex(const std::string& typeName);

}  // namespace qor
