/*
 * Keeps one channel selection as marks on tree nodes plus the two ends of the range that holds
 * them, and turns it into the drag-tip rows and SelectedSignals. The marking functions go through
 * enter, which drops node references once the tree's Generation has moved on and clears a
 * selection held by another tree. Marking does not refresh the list: a caller marks first and then
 * calls RebuildDragTipList.
 */
#include "signals/TreeSelection.h"

#include "datasources/ChannelLookups.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "signals/ConnectionEdits.h"
#include "signals/PickedSignals.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

TTreeNode* SelectionAnchorNode = nullptr;
TTreeNode* SelectionFirstNode = nullptr;
TTreeNode* SelectionLastNode = nullptr;
int32_t SelectionAnchorKey = 0;
int32_t SelectionFirstKey = 0;
int32_t SelectionLastKey = 0;
std::vector<TDragTipRow> DragTipRows;
std::function<void()> DragTipRowsChanged;

namespace {

TSignalTree* selectionTree = nullptr;
uint64_t selectionGeneration = 0;

void notifyRows() {
    if (DragTipRowsChanged) DragTipRowsChanged();
}

void setMark(TSignalTree* tree, TTreeNode* node, bool marked) {
    const int overlay = marked ? kMarkedOverlay : 0;
    if (node->OverlayIndex == overlay) return;
    node->OverlayIndex = overlay;
    tree->NodeChanged(node);
}

// Calls f for every node from `from` to `to` in tree order, both included; stops at the end of the tree.
template <typename F>
void walk(TSignalTree* tree, TTreeNode* from, TTreeNode* to, F f) {
    // Next is asked after f has run, so f must leave the node in the tree. With `to` before `from`
    // the walk runs on to the last node.
    for (TTreeNode* node = from; node != nullptr; node = tree->Next(node)) {
        f(node);
        if (node == to) break;
    }
}

// Reads the range ends, so it has to run before they are replaced or forgotten, and after
// dropStaleSelection.
void unmarkRange() {
    if (selectionTree == nullptr || SelectionFirstNode == nullptr || SelectionLastNode == nullptr) return;
    walk(selectionTree, SelectionFirstNode, SelectionLastNode,
         [](TTreeNode* node) { setMark(selectionTree, node, false); });
}

void forgetReferences() {
    SelectionAnchorNode = nullptr;
    SelectionFirstNode = nullptr;
    SelectionLastNode = nullptr;
}

// A tree that deleted nodes since the selection was taken may hold none of them any more: its
// references are dropped unwalked, and the marks left on the nodes that remain are cleared by a walk of
// the live tree.
void dropStaleSelection() {
    if (selectionTree == nullptr || selectionTree->Generation == selectionGeneration) return;
    forgetReferences();
    TSignalTree* tree = selectionTree;
    tree->ForEach([tree](TTreeNode* node) { setMark(tree, node, false); });
    selectionGeneration = tree->Generation;
    if (!DragTipRows.empty()) {
        DragTipRows.clear();
        notifyRows();
    }
}

// Prepares an operation on `tree`: stale references are dropped, a selection in another tree is cleared.
void enter(TSignalTree* tree) {
    dropStaleSelection();
    if (selectionTree != tree) {
        // The clearing walks the old tree's range and reports to selectionTree, so the switch to
        // the new tree comes after it.
        if (selectionTree != nullptr) ClearTreeSelection();
        selectionTree = tree;
        selectionGeneration = tree->Generation;
    }
}

// Finds the group's own channel record behind a node, or null. Positions count from 1 and index
// Channels directly: node number 3 reads Channels[3], which needs at least 4 entries. The node
// must have a parent, which DragTipCaption checks.
TChannelRecord* groupCopyOf(const TSignalTree& tree, const TTreeNode* node) {
    const TTreeNode* top = node;
    while (top->Parent != nullptr) top = top->Parent;
    TConnection* group = GroupConnectionAt(tree.GroupKind, NodeNumber(node->Parent), top->ImageIndex);
    const int position = NodeNumber(node);
    if (group == nullptr || position < 1 || position > group->ChannelCount ||
        static_cast<size_t>(position) >= group->Channels.size())
        return nullptr;
    return &group->Channels[position];
}

}  // namespace

TSignalTree* SelectionTree() {
    return selectionTree;
}

bool IsMarked(const TTreeNode* node) {
    return node != nullptr && node->OverlayIndex == kMarkedOverlay;
}

// Builds a number that orders channel nodes of one tree, so range ends can be compared without a
// walk. Row 1, parent 2 and channel 3 give 16777216 + 131072 + 3 = 16908291. A null or top-level
// node gives 0.
int32_t SelectionKey(const TSignalTree& tree, const TTreeNode* node) {
    if (node == nullptr || node->Parent == nullptr) return 0;
    const TTreeNode* top = node;
    while (top->Parent != nullptr) top = top->Parent;
    const int64_t row = top->ImageIndex;
    int64_t middle = 0;
    int64_t low = 0;
    if (tree.GroupFlag) {
        middle = static_cast<int16_t>(NodeNumber(node->Parent));
        low = static_cast<int16_t>(NodeNumber(node));
    } else {
        middle = static_cast<uint16_t>(ConnectionIndexOfNode(node->Parent));
        low = static_cast<uint16_t>(NodeNumber(node));
    }
    return static_cast<int32_t>(static_cast<uint32_t>(row * 16777216 + middle * 65536 + low));
}

// Starts a range of one node without marking it. Marks of the earlier range are left alone, so a
// caller that replaces a range unmarks it first.
void FirstNodeTreeVarInit(TSignalTree* tree, TTreeNode* node) {
    if (tree == nullptr || !IsChannelNode(node)) return;
    enter(tree);
    const int32_t key = SelectionKey(*tree, node);
    SelectionAnchorNode = SelectionFirstNode = SelectionLastNode = node;
    SelectionAnchorKey = SelectionFirstKey = SelectionLastKey = key;
}

// Needs a range to widen, because it compares with the keys FirstNodeTreeVarInit has set. With
// both ends at 16908291, adding 16908295 moves the last end; adding 16908293 after that marks the
// node and moves neither.
void TreeVarNodeAdd(TSignalTree* tree, TTreeNode* node) {
    if (tree == nullptr || !IsChannelNode(node)) return;
    enter(tree);
    setMark(tree, node, true);
    const int32_t key = SelectionKey(*tree, node);
    if (key > SelectionLastKey) {
        SelectionLastKey = key;
        SelectionLastNode = node;
    }
    if (key < SelectionFirstKey) {
        SelectionFirstKey = key;
        SelectionFirstNode = node;
    }
}

void MaskTreeVarSelected(TSignalTree* tree, TTreeNode* node, TMarkMode mode) {
    if (tree == nullptr || !IsChannelNode(node)) return;
    enter(tree);
    switch (mode) {
        case kMarkSingle:
            // A press on a channel already marked keeps the whole selection, including the other
            // marked nodes.
            if (IsMarked(node)) return;
            unmarkRange();
            setMark(tree, node, true);
            FirstNodeTreeVarInit(tree, node);
            return;
        case kMarkToggle:
            // Unmarking leaves the ends as they are, so the range may contain unmarked nodes, even
            // at its ends.
            if (IsMarked(node)) {
                setMark(tree, node, false);
                return;
            }
            if (SelectionAnchorNode == nullptr) FirstNodeTreeVarInit(tree, node);
            TreeVarNodeAdd(tree, node);
            return;
        case kMarkRange: {
            if (SelectionAnchorNode == nullptr) FirstNodeTreeVarInit(tree, node);
            const int32_t key = SelectionKey(*tree, node);
            unmarkRange();
            TTreeNode* anchor = SelectionAnchorNode;
            // With the anchor at 5, a range to 8 runs 5..8 and a later one to 3 runs 3..5; the
            // anchor itself stays.
            const bool forward = key > SelectionAnchorKey;
            walk(tree, forward ? anchor : node, forward ? node : anchor, [tree](TTreeNode* n) {
                const int level = n->Level();
                // Nodes directly under a collapsed parent are passed over, so channels hidden
                // there stay unmarked.
                if ((level == 2 || level == 4 || level == 5) && n->Parent != nullptr && n->Parent->Expanded)
                    setMark(tree, n, true);
            });
            setMark(tree, node, true);
            if (forward) {
                SelectionFirstNode = anchor;
                SelectionFirstKey = SelectionAnchorKey;
                SelectionLastNode = node;
                SelectionLastKey = key;
            } else {
                SelectionFirstNode = node;
                SelectionFirstKey = key;
                SelectionLastNode = anchor;
                SelectionLastKey = SelectionAnchorKey;
            }
            return;
        }
    }
}

// Marks without the level and expansion tests of kMarkRange, so nodes other than channels can get
// the overlay too; RebuildDragTipList passes those over.
void MarkSelectionRange(TSignalTree* tree) {
    if (tree == nullptr) return;
    enter(tree);
    if (SelectionFirstNode == nullptr || SelectionLastNode == nullptr) return;
    walk(tree, SelectionFirstNode, SelectionLastNode, [tree](TTreeNode* n) { setMark(tree, n, true); });
}

// The form depends on TreeKind. Kind 1 turns the node text 3:Speed under parent 2 into [2:3]Speed;
// the others give port:channel:name, such as 2:3:Speed(Pump) when the next node supplies the
// comment Pump.
std::string DragTipCaption(const TSignalTree& tree, const TTreeNode* node) {
    if (node == nullptr || node->Parent == nullptr) return {};
    if (tree.TreeKind == 1) {
        std::string text = node->Text;
        const size_t colon = text.find(':');
        if (colon != std::string::npos) text[colon] = ']';
        return "[" + std::to_string(NodeNumber(node->Parent)) + ":" + text;
    }
    int port = 0;
    int channel = 0;
    if (tree.TreeKind == 2) {
        port = NodeNumber(node->Parent);
        channel = NodeNumber(node);
    } else {
        const TChannelRecord* copy = groupCopyOf(tree, node);
        if (copy == nullptr) return {};
        port = static_cast<int32_t>(copy->jPort);
        channel = copy->jCH;
    }
    const TTreeNode* next = tree.Next(node);
    const std::string comment = next != nullptr ? GetDelimitedField(next->Text, 2, ":") : std::string();
    const std::string name = GetDelimitedField(node->Text, 2, ":");
    std::string caption = std::to_string(port) + ":" + std::to_string(channel) + ":" + name;
    if (!comment.empty()) caption += "(" + comment + ")";
    return caption;
}

void RebuildDragTipList(TSignalTree* tree) {
    if (tree == nullptr) return;
    enter(tree);
    DragTipRows.clear();
    if (SelectionFirstNode != nullptr && SelectionLastNode != nullptr) {
        walk(tree, SelectionFirstNode, SelectionLastNode, [tree](TTreeNode* node) {
            if (!IsChannelNode(node) || !IsMarked(node)) return;
            std::string caption = DragTipCaption(*tree, node);
            if (caption.empty()) return;  // a group copy that is gone: no row and no signal
            const int image = node->StateIndex == kStateNumberChannel ? 1
                              : node->StateIndex == kStateBitChannel  ? 2
                                                                      : 0;
            DragTipRows.push_back({std::move(caption), image});
            // The vector grows but does not shrink here, so it may be longer than DragTipRows; row
            // i belongs to entry i.
            if (SelectedSignals.size() < DragTipRows.size()) SelectedSignals.resize(DragTipRows.size());
            // A fresh record: a lookup that fails must not leave an earlier signal in this row.
            TVarSelect& entry = SelectedSignals[DragTipRows.size() - 1];
            entry = TVarSelect{};
            NodeToVarSelect(node, &entry, false, tree->GroupKind, tree->GroupFlag);
        });
    }
    notifyRows();
}

void ClearTreeSelection() {
    dropStaleSelection();
    SelectionAnchorNode = nullptr;
    unmarkRange();
    SelectionFirstNode = nullptr;
    SelectionLastNode = nullptr;
    DragTipRows.clear();
    SelectedSignals.clear();
    DraggedSignalLabel.clear();
    SelectedSignalKind = 0;
    notifyRows();
}

// Unlike ClearTreeSelection, this leaves SelectedSignals, DraggedSignalLabel and
// SelectedSignalKind as they are.
void ForgetTreeSelection() {
    dropStaleSelection();
    // References that are still valid are walked once more, so that no mark outlives its range.
    unmarkRange();
    forgetReferences();
    DragTipRows.clear();
    notifyRows();
}

void TreeDestroyed(TSignalTree* tree) {
    if (tree == nullptr || tree != selectionTree) return;
    // The nodes are not walked, and with selectionTree null the next enter does not read the
    // Generation of a tree that is gone.
    forgetReferences();
    selectionTree = nullptr;
    DragTipRows.clear();
}

}  // namespace qor
