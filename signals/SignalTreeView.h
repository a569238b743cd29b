#pragma once
// One signal tree on screen: a QTreeView over TSignalTreeModel that turns the mouse into the tree
// operations of signals/TreeMouse.h. A channel node opens only through its expand button or the keyboard
// (a double-click on its text adds it to the panel instead); opening a node fills its children lazily; a
// press beside the texts starts a rubber band; dragging a pressed channel starts a drag to the panel.
#include <QPointer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "curves/panel/PanelA.h"
#include "datasources/MessageBoxHook.h"
#include "signals/SignalTreeModel.h"
#include "signals/SignalTreeNode.h"

class QRubberBand;

namespace qor {

class TSignalTreeView : public QTreeView {
    Q_OBJECT

public:
    // The tree's kind, group flag and kind and channel level are taken from the store.
    explicit TSignalTreeView(TSignalTree& tree, QWidget* parent = nullptr);
    ~TSignalTreeView() override;

    TSignalTree& Tree() { return tree_; }
    TSignalTreeModel& Model() { return *model_; }

    // The panel that a double-click adds to, and the window that owns the area-limit message.
    void SetPanel(TPanelA* panel) { panel_ = panel; }
    void SetOwner(TOwnerWindow owner) { owner_ = owner; }
    // Pops up the menu that fits the node (nullptr: none) at a global position.
    std::function<void(TTreeNode* node, QPoint globalPos)> ShowNodeMenu;
    // After a double-click added an area: the panel's frame scrolls it into view.
    std::function<void()> AreaAdded;

    // The node on the row at a viewport point, and whether the point lies on its text.
    TTreeNode* NodeAt(QPoint p, bool* insideText = nullptr) const;
    QRect TextRect(const QModelIndex& index) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void syncExpansion();
    void startSignalDrag();

    TSignalTree& tree_;
    std::unique_ptr<TSignalTreeModel> model_;
    QPointer<TPanelA> panel_;
    TOwnerWindow owner_ = 0;
    QRubberBand* rubberBand_ = nullptr;
    bool rubberBandActive_ = false;
    QPoint rubberBandStart_;
    QPoint pressPoint_;
    QPoint lastMovePoint_{-1, -1};
    const TTreeNode* lastHoverNode_ = nullptr;
    TTreeNode* pressedNode_ = nullptr;
    uint64_t pressedGeneration_ = 0;
    bool toggling_ = false;  // the press went to an expand button
    bool syncing_ = false;   // expansion taken from the store: no fill, no toggle flag
};

}  // namespace qor
