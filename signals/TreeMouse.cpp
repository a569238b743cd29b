/*
 * Carries out the mouse actions on a signal tree, apart from the widget that receives them. A
 * press selects a node, loads its signal and sets the marks, and its result tells the caller
 * whether to open a menu or start a rubber band. The rubber band then extends the marks node by
 * node, and a release clears the drag state. A click expands nodes; a double-click adds signals to
 * the panel and clears the marks.
 */
#include "signals/TreeMouse.h"

#include <chrono>
#include <thread>

#include "curves/PanelState.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeSelection.h"

namespace qor {

namespace {

constexpr auto kRealtimePause = std::chrono::milliseconds(100);

}  // namespace

// Both tests are needed: a channel node at another depth than the tree's ChannelLevel takes no
// part in marking.
bool AtChannelLevel(const TSignalTree& tree, const TTreeNode* node) {
    return IsChannelNode(node) && node->Level() == tree.ChannelLevel;
}

// Copies field by field, so a field added to both types must be added here too, or a
// double-clicked signal arrives with its default.
TDropSignal ToDropSignal(const TVarSelect& s) {
    TDropSignal d;
    d.ConnectionNumber = s.ConnectionNumber;
    d.ConnectionIndex = s.ConnectionIndex;
    d.ChannelCount = s.ChannelCount;
    d.PeriodMs = s.PeriodMs;
    d.ConnectionKind = s.ConnectionKind;
    d.ChannelNumber = s.ChannelNumber;
    d.Name = s.Name;
    d.Comment = s.Comment;
    d.Unit = s.Unit;
    d.Len = s.Len;
    d.Offset = s.Offset;
    d.Gain = s.Gain;
    d.ValueKind = static_cast<uint8_t>(s.ValueKind);
    d.Alarm = s.Alarm;
    d.HH = s.HH;
    d.HI = s.HI;
    d.LO = s.LO;
    d.LL = s.LL;
    d.FileRow = s.FileRow;
    d.Decimals = s.Decimals;
    d.GroupFlags = s.GroupFlags;
    d.Max = s.Max;
    d.Min = s.Min;
    d.TypeCode = s.TypeCode;
    return d;
}

TTreePressResult PressTree(TSignalTree* tree, const TTreePress& press, bool toggling) {
    if (tree == nullptr || CurveLoadBusy || press.Node == nullptr) return TTreePressResult::Ignored;
    // A left press beside the text deselects, which leads to the rubber band below; a right press
    // there still selects the node, so the menu has one to act on.
    if (press.Left && !press.InsideText) {
        tree->Select(nullptr);
    } else {
        tree->Select(press.Node);
        const int state = press.Node->StateIndex;
        if (state == kStateNumberChannel || state == kStateBitChannel || state == kStateTextChannel) {
            SelectedSignalKind = 1;
            TVarSelect pressed;
            NodeToVarSelect(press.Node, &pressed, false, tree->GroupKind, tree->GroupFlag);
            LoadPressedSignal(pressed);
        }
    }
    // Returns before the marking, so opening the menu leaves the marked channels as they were.
    if (press.Right) return TTreePressResult::ShowMenu;
    if (toggling) return TTreePressResult::Handled;
    TTreeNode* selected = tree->Selected();
    if (selected == nullptr) {
        ClearTreeSelection();
        return TTreePressResult::StartRubberBand;
    }
    if (!AtChannelLevel(*tree, selected)) return TTreePressResult::Handled;
    // The shift state is compared as a whole: any other combination changes no mark.
    if (press.Left && !press.OtherButton && !press.Alt) {
        if (!press.Ctrl && !press.Shift)
            MaskTreeVarSelected(tree, selected, kMarkSingle);
        else if (press.Ctrl && !press.Shift)
            MaskTreeVarSelected(tree, selected, kMarkToggle);
        else if (press.Shift && !press.Ctrl)
            MaskTreeVarSelected(tree, selected, kMarkRange);
    }
    // Runs even when no mark changed, for instance with Ctrl and Shift both held.
    RebuildDragTipList(tree);
    return TTreePressResult::Handled;
}

void ClickTree(TSignalTree* tree, TTreeNode* node) {
    if (tree == nullptr || node == nullptr || node->Parent == nullptr) return;
    // Trees of kind 2 skip the connection step and expand only at the channel.
    if (tree->TreeKind != 2) ExpandConnectionNode(tree, node, tree->GroupFlag, tree->GroupKind);
    ExpandChannelNode(tree, node, tree->GroupFlag, tree->GroupKind);
}

void RubberBandOver(TSignalTree* tree, TTreeNode* node) {
    if (tree == nullptr || node == nullptr) return;
    if (AtChannelLevel(*tree, node)) {
        // The first channel reached becomes the anchor; an anchor left in another tree is
        // replaced, so a range never spans two trees.
        if (SelectionAnchorNode == nullptr || SelectionTree() != tree) FirstNodeTreeVarInit(tree, node);
        TreeVarNodeAdd(tree, node);
    }
    MarkSelectionRange(tree);
}

void ReleaseTree() {
    ClearSignalDragState();
    PressedSignal.ChannelCount = 0;
}

// Adds the tree's selected node; nodeUnder serves only to turn away a double-click beside a node's
// text. With every area in use it stops before expanding anything.
TDoubleClickResult DoubleClickTree(TSignalTree* tree, TTreeNode* nodeUnder, bool insideText, TPanelA* panel,
                                   TOwnerWindow owner) {
    if (tree == nullptr) return TDoubleClickResult::Nothing;
    if (nodeUnder != nullptr && !insideText) return TDoubleClickResult::Nothing;
    if (CountUsedAreas() >= kAreaCount) {
        AreaLimitReached = -1;
        MessageOwnerWindow = owner;
        return TDoubleClickResult::AreaLimit;
    }
    TTreeNode* node = tree->Selected();
    if (node == nullptr || node->Parent == nullptr) return TDoubleClickResult::Nothing;
    if (tree->TreeKind != 2) ExpandConnectionNode(tree, node, tree->GroupFlag, tree->GroupKind);
    if (node->Level() != tree->ChannelLevel || node->Parent->StateIndex != kStateConnection ||
        panel == nullptr)
        return TDoubleClickResult::Nothing;
    // The search tree pauses a playing realtime view for the time of the addition.
    const bool pauseRealtime = tree->TreeKind == 2 && RealtimeDataMode && !ViewPaused;
    if (pauseRealtime) {
        ViewPaused = true;
        std::this_thread::sleep_for(kRealtimePause);
    }
    NewAreaColumns = static_cast<uint8_t>(ColumnCount);
    // Stays empty when the selected node is no channel node; AddSignalsFromTree is called all the
    // same.
    std::optional<TDropSignal> signal;
    if (IsChannelNode(node)) {
        TVarSelect record;
        NodeToVarSelect(node, &record, false, tree->GroupKind, tree->GroupFlag);
        signal = ToDropSignal(record);
    }
    MessageOwnerWindow = owner;
    const bool added = AddSignalsFromTree(*panel, signal);
    if (pauseRealtime) ViewPaused = false;
    // The marks go whether or not anything was added, but only after the addition has run.
    ClearTreeSelection();
    return added ? TDoubleClickResult::Added : TDoubleClickResult::NotAdded;
}

}  // namespace qor
