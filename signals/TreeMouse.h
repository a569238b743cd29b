#pragma once
// What a press, click, rubber-band move, release and double-click do on a signal tree, as plain functions
// over the node store: the view (signals/SignalTreeView.h) finds the node under the mouse and whether the
// point lies on its text, and calls these.
#include <optional>

#include "curves/panel/PanelDrop.h"
#include "datasources/MessageBoxHook.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeNode.h"

namespace qor {

class TPanelA;

struct TTreePress {
    TTreeNode* Node = nullptr;  // the node on the pressed row
    bool InsideText = false;    // the point lies on the node's text
    bool Left = false;
    bool Right = false;
    bool OtherButton = false;
    bool Ctrl = false;
    bool Shift = false;
    bool Alt = false;
};

enum class TTreePressResult {
    Ignored,         // curve data loading, or no node at the point
    Handled,         // nothing more to do
    ShowMenu,        // a right press: the view pops up the menu of the node kind
    StartRubberBand  // a left press beside the texts: the view starts the rubber band
};

// The press handling of every tree. `toggling`: the tree is expanding or collapsing a node.
TTreePressResult PressTree(TSignalTree* tree, const TTreePress& press, bool toggling);
// A click on a node fills its missing channels and property lines.
void ClickTree(TSignalTree* tree, TTreeNode* node);
// The rubber band reached the node on the row of its left edge.
void RubberBandOver(TSignalTree* tree, TTreeNode* node);
// The release on a tree: the pending drag ends.
void ReleaseTree();

enum class TDoubleClickResult { Nothing, AreaLimit, Added, NotAdded };
// The double-click: the selected channel into a new area of the panel. `nodeUnder` is the node on the
// clicked row (nullptr below the last node), `insideText` whether the point lies on its text.
TDoubleClickResult DoubleClickTree(TSignalTree* tree, TTreeNode* nodeUnder, bool insideText, TPanelA* panel,
                                   TOwnerWindow owner);

// The panel's view of a picked signal.
TDropSignal ToDropSignal(const TVarSelect& signal);

// True when the node is a channel node at the tree's channel level.
bool AtChannelLevel(const TSignalTree& tree, const TTreeNode* node);

}  // namespace qor
