/*
 * Shows one tree store through an item model of its own and keeps the two in step in both
 * directions. Changes of expansion and selection in the store arrive as model signals and are
 * applied to the view, while a node that the user opens, closes or makes current is written back,
 * with a flag that stops the echo. Presses and double-clicks on an expand button go to the base
 * class; elsewhere they are turned into calls of the tree functions. A press remembers its node
 * and the store's deletion counter, and the release counts as a click only if both still match.
 */
#include "signals/SignalTreeView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QRubberBand>

#include "curves/panel/PanelDrop.h"
#include "signals/PickedSignals.h"
#include "signals/TreeMouse.h"
#include "signals/TreeSelection.h"

namespace qor {

namespace {

constexpr int kTreeIndent = 19;
constexpr int kTextPadding = 6;

}  // namespace

TSignalTreeView::TSignalTreeView(TSignalTree& tree, QWidget* parent)
    : QTreeView(parent), tree_(tree), model_(std::make_unique<TSignalTreeModel>(tree)) {
    setModel(model_.get());
    setItemDelegate(new TMarkedNodeDelegate(this));
    setHeaderHidden(true);
    // Lets Qt take one row's height for all of them instead of measuring each, which matters with
    // tens of thousands of channels.
    setUniformRowHeights(true);
    // The double-click handler below decides itself which nodes open and close, so the built-in
    // toggle would undo its work.
    setExpandsOnDoubleClick(false);
    setIndentation(kTreeIndent);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    // Move events must also come with no button held, because mouseMoveEvent takes the focus on
    // hovering.
    setMouseTracking(true);
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, viewport());

    connect(model_.get(), &TSignalTreeModel::treeRebuilt, this, &TSignalTreeView::syncExpansion);
    connect(model_.get(), &TSignalTreeModel::nodeExpansionChanged, this,
            [this](const QModelIndex& index, bool expanded) {
                // setExpanded emits expanded or collapsed, which run the handlers below. The flag
                // makes them return, so a change that came from the store neither fills children
                // nor marks a toggle.
                syncing_ = true;
                setExpanded(index, expanded);
                syncing_ = false;
            });
    connect(model_.get(), &TSignalTreeModel::currentNodeChanged, this, [this](const QModelIndex& index) {
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        else
            selectionModel()->clear();
    });
    // The keyboard moves the tree's selected node too.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { tree_.Select(model_->NodeOf(current)); });
    // Opening a node by its button or the keyboard fills its children first.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        TTreeNode* node = model_->NodeOf(index);
        if (node == nullptr || syncing_) return;
        // Written to the field directly, because SetExpanded would announce to the view what it
        // already shows.
        node->Expanded = true;
        toggling_ = true;
        ClickTree(&tree_, node);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        TTreeNode* node = model_->NodeOf(index);
        if (node == nullptr || syncing_) return;
        node->Expanded = false;
        toggling_ = true;
    });
    // The store may hold open nodes and a selection before this view exists.
    syncExpansion();
}

TSignalTreeView::~TSignalTreeView() {
    // Members are destroyed before the QTreeView base, so the view lets go of the model while the
    // model still exists.
    setModel(nullptr);
}

void TSignalTreeView::syncExpansion() {
    syncing_ = true;
    tree_.ForEach([this](TTreeNode* node) {
        // A model reset leaves a QTreeView with its rows closed, so the closed nodes need no call.
        if (node->Expanded) setExpanded(model_->IndexOf(node), true);
    });
    syncing_ = false;
    if (TTreeNode* selected = tree_.Selected())
        selectionModel()->setCurrentIndex(model_->IndexOf(selected), QItemSelectionModel::ClearAndSelect);
}

QRect TSignalTreeView::TextRect(const QModelIndex& index) const {
    const QRect cell = visualRect(index);
    if (!cell.isValid()) return {};
    const QString text = index.data(Qt::DisplayRole).toString();
    const int iconWidth = iconSize().isValid() ? iconSize().width() : 16;
    // With a cell starting at 38 and no icon size set, the text starts at 38 + 16 + 6 = 60. An
    // invalid cell has returned an empty rectangle above, which contains no point.
    const int left = cell.left() + iconWidth + kTextPadding;
    return QRect(left, cell.top(), fontMetrics().horizontalAdvance(text) + kTextPadding, cell.height());
}

TTreeNode* TSignalTreeView::NodeAt(QPoint p, bool* insideText) const {
    const QModelIndex index = indexAt(p);
    if (insideText != nullptr) *insideText = index.isValid() && TextRect(index).contains(p);
    return model_->NodeOf(index);
}

void TSignalTreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    pressPoint_ = p;
    pressedNode_ = nullptr;
    toggling_ = false;
    // A press on the expand button opens or closes the node and nothing else.
    if (index.isValid() && p.x() < visualRect(index).left()) {
        // visualRect starts to the right of the indentation, so a smaller x lies in the branch
        // area. The flag makes moves do nothing and sends the release to the base class.
        toggling_ = true;
        QTreeView::mousePressEvent(event);
        return;
    }
    TTreePress press;
    press.Node = NodeAt(p, &press.InsideText);
    press.Left = event->button() == Qt::LeftButton;
    press.Right = event->button() == Qt::RightButton;
    // buttons() includes the button just pressed; with that one taken out, what remains was
    // already held.
    press.OtherButton = (event->buttons() & ~event->button()) != Qt::NoButton;
    const Qt::KeyboardModifiers mods = event->modifiers();
    press.Ctrl = mods.testFlag(Qt::ControlModifier);
    press.Shift = mods.testFlag(Qt::ShiftModifier);
    press.Alt = mods.testFlag(Qt::AltModifier);
    const TTreePressResult result = PressTree(&tree_, press, false);
    pressedNode_ = press.Node;
    pressedGeneration_ = tree_.Generation;
    if (result == TTreePressResult::ShowMenu && ShowNodeMenu) {
        ShowNodeMenu(press.Node, event->globalPosition().toPoint());
    } else if (result == TTreePressResult::StartRubberBand) {
        rubberBandActive_ = true;
        rubberBandStart_ = p;
        // Forgets the last row of an earlier band, so that the first row under this one is
        // reported even if it is the same.
        lastHoverNode_ = nullptr;
        rubberBand_->setGeometry(QRect(p, QSize()));
        rubberBand_->show();
    }
    event->accept();
}

void TSignalTreeView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (toggling_) return;
    if (tree_.TreeKind != 2 && !hasFocus()) setFocus();
    if (p == lastMovePoint_) return;
    lastMovePoint_ = p;
    if (rubberBandActive_) {
        // Dragging up or to the left gives a negative size, which normalized() turns into a proper
        // rectangle.
        const QRect band = QRect(rubberBandStart_, p).normalized();
        rubberBand_->setGeometry(band);
        TTreeNode* node = model_->NodeOf(indexAt(QPoint(band.left(), p.y())));
        if (node != nullptr && node != lastHoverNode_) RubberBandOver(&tree_, node);
        lastHoverNode_ = node;
        return;
    }
    if ((event->buttons() & Qt::LeftButton) && SignalDragPending() &&
        (p - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
        startSignalDrag();
}

void TSignalTreeView::startSignalDrag() {
    // The drag takes ownership of the mime data, and Qt deletes the drag object itself after it
    // has ended.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(kSignalDragMimeType, QByteArray());
    drag->setMimeData(data);
    // Returns only when the drag has ended by a drop or a cancel, so the release below does not
    // come too early.
    drag->exec(Qt::CopyAction);
    // The release went to the drag; the drag ends here as a release on the tree ends it.
    ReleaseTree();
}

void TSignalTreeView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    ReleaseTree();
    if (toggling_) {
        toggling_ = false;
        QTreeView::mouseReleaseEvent(event);
        return;
    }
    if (rubberBandActive_) {
        rubberBandActive_ = false;
        rubberBand_->hide();
    }
    // A click: press and release on the same node fill its missing children.
    TTreeNode* node = NodeAt(p);
    // The pointer alone is not enough: a new node may lie at the address of a deleted one. The
    // counter rules that out.
    if (node != nullptr && node == pressedNode_ && pressedGeneration_ == tree_.Generation)
        ClickTree(&tree_, node);
    event->accept();
}

void TSignalTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const QModelIndex index = indexAt(p);
    if (index.isValid() && p.x() < visualRect(index).left()) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    bool insideText = false;
    TTreeNode* node = NodeAt(p, &insideText);
    // Nodes other than channels open and close on a double-click on their text, as usual; a channel is
    // added to the panel instead.
    if (node != nullptr && insideText && node->Level() != tree_.ChannelLevel)
        setExpanded(index, !isExpanded(index));
    if (DoubleClickTree(&tree_, node, insideText, panel_, owner_) == TDoubleClickResult::Added && AreaAdded)
        AreaAdded();
    event->accept();
}

void TSignalTreeView::enterEvent(QEnterEvent* event) {
    // The main tree takes the focus as soon as the pointer enters. The group trees take it at the
    // first move, and the search tree does neither, so the focus stays where it was.
    if (tree_.TreeKind == 1) setFocus();
    QTreeView::enterEvent(event);
}

}  // namespace qor
