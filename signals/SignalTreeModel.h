#pragma once
// The Qt item model over one signal tree's node store: one column, the node texts converted from the
// model's 8-bit texts at this edge, a small icon per node kind, and the marked channels drawn white on
// blue. Structural changes of the store reach the views as row insertions and removals (a lazy expansion
// of 30,000 channels is one insertion) or as one reset for a rebuild.
#include <QAbstractItemModel>
#include <QIcon>
#include <QStyledItemDelegate>

#include "signals/SignalTreeNode.h"

namespace qor {

class TSignalTreeModel : public QAbstractItemModel, public TSignalTreeObserver {
    Q_OBJECT

public:
    explicit TSignalTreeModel(TSignalTree& tree, QObject* parent = nullptr);
    ~TSignalTreeModel() override;

    TSignalTree& Tree() { return tree_; }
    TTreeNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TTreeNode* node) const;
    static QIcon StateIcon(int stateIndex);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // TSignalTreeObserver
    void beginReset() override;
    void endReset() override;
    void beginInsert(TTreeNode* parent, int first, int last) override;
    void endInsert() override;
    void beginRemove(TTreeNode* parent, int first, int last) override;
    void endRemove() override;
    void nodeChanged(TTreeNode* node) override;
    void expandedChanged(TTreeNode* node) override;
    void selectionChanged(TTreeNode* node) override;

Q_SIGNALS:
    // After a rebuild: the views take the expansion of every node from the store again.
    void treeRebuilt();
    void nodeExpansionChanged(const QModelIndex& index, bool expanded);
    void currentNodeChanged(const QModelIndex& index);

private:
    TSignalTree& tree_;
};

// Draws a marked channel node white on blue, also when it is the selected node.
class TMarkedNodeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The data role that tells a marked channel node at the tree's channel level.
inline constexpr int kMarkedRole = Qt::UserRole + 1;

}  // namespace qor
