#pragma once
// Marking channels in a signal tree: plain click, Ctrl toggle, Shift range and rubber band, the list of
// the drag-tip window built from the marks, and SelectedSignals filled in the same order. One selection
// exists for the whole program: the anchor node where it started and the first and last node of the
// marked range in tree order; every marked node lies inside that range. A rebuild of the tree that holds
// the selection makes it forget the selection (its node references are never walked again).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "signals/SignalTreeNode.h"

namespace qor {

extern TTreeNode* SelectionAnchorNode;
extern TTreeNode* SelectionFirstNode;
extern TTreeNode* SelectionLastNode;
extern int32_t SelectionAnchorKey;
extern int32_t SelectionFirstKey;
extern int32_t SelectionLastKey;

// One row of the drag-tip window's list.
struct TDragTipRow {
    std::string Caption;
    int StateImage = 0;  // 1 number, 2 bit, 0 other
};
extern std::vector<TDragTipRow> DragTipRows;
// Called whenever DragTipRows changed (the drag-tip window shows them).
extern std::function<void()> DragTipRowsChanged;

enum TMarkMode { kMarkSingle = 0, kMarkToggle = 1, kMarkRange = 2 };

// Selection key of a channel node: row x 2^24 + middle x 2^16 + low (see the implementation).
int32_t SelectionKey(const TSignalTree& tree, const TTreeNode* node);

// Each of these first forgets a selection that a rebuild has made stale, and clears a selection held by
// another tree.
void FirstNodeTreeVarInit(TSignalTree* tree, TTreeNode* node);
void TreeVarNodeAdd(TSignalTree* tree, TTreeNode* node);
void MaskTreeVarSelected(TSignalTree* tree, TTreeNode* node, TMarkMode mode);
// Marks every node from SelectionFirstNode to SelectionLastNode (the rubber band widens the range).
void MarkSelectionRange(TSignalTree* tree);
// Rebuilds DragTipRows and SelectedSignals from the marked channel nodes of the range, in tree order.
void RebuildDragTipList(TSignalTree* tree);

// Unmarks the range, forgets anchor and range, empties the list, SelectedSignals and the pressed signal's
// label, SelectedSignalKind := 0.
void ClearTreeSelection();
// Forgets the anchor and range without walking or unmarking, and empties the list (after a load).
void ForgetTreeSelection();

// A tree that goes away takes its part of the selection with it.
void TreeDestroyed(TSignalTree* tree);

bool IsMarked(const TTreeNode* node);
// The tree that holds the selection; nullptr when none.
TSignalTree* SelectionTree();

// Drag-tip caption of a marked channel node (main, search or group form by the tree's kind); empty when a
// group node's copy cannot be found.
std::string DragTipCaption(const TSignalTree& tree, const TTreeNode* node);

}  // namespace qor
