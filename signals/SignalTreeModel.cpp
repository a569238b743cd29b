/*
 * Presents a TSignalTree to Qt views without copying its nodes: each index carries the address of
 * its node. Views ask for rows, texts, icons and marks, while the tree reports its own changes to
 * the model as observer, and these become the matching Qt calls and signals. Because the indexes
 * hold raw pointers, the tree must outlive the model, and structural changes must be announced
 * between the begin and end calls. The delegate reads the same mark as the colours do and keeps
 * the selection highlight from covering it.
 */
#include "signals/SignalTreeModel.h"

#include <QApplication>
#include <QBrush>
#include <QPainter>
#include <QPixmap>

#include <map>

#include "curves/PanelState.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "signals/PickedSignals.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeSelection.h"

namespace qor {

TSignalTreeModel::TSignalTreeModel(TSignalTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
    tree_.SetObserver(this);
}

TSignalTreeModel::~TSignalTreeModel() {
    // Ends the observation, so the tree does not call a model that no longer exists.
    tree_.SetObserver(nullptr);
}

// An invalid index stands for the invisible level above the top nodes and gives null.
TTreeNode* TSignalTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TTreeNode*>(index.internalPointer()) : nullptr;
}

// Relies on node->Index being the node's current position among its siblings; a stale value would
// make the view address the wrong row. A null node gives the invalid index, which Qt reads as the
// top level.
QModelIndex TSignalTreeModel::IndexOf(const TTreeNode* node) const {
    if (node == nullptr) return {};
    return createIndex(node->Index, 0, const_cast<TTreeNode*>(node));
}

QModelIndex TSignalTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Negative rows are refused before the size comparison below, where the cast to size_t would
    // turn -1 into a huge number.
    if (column != 0 || row < 0) return {};
    const auto& list = parent.isValid() ? NodeOf(parent)->Children : tree_.TopNodes();
    if (static_cast<size_t>(row) >= list.size()) return {};
    return createIndex(row, 0, list[row].get());
}

QModelIndex TSignalTreeModel::parent(const QModelIndex& child) const {
    const TTreeNode* node = NodeOf(child);
    if (node == nullptr || node->Parent == nullptr) return {};
    return IndexOf(node->Parent);
}

int TSignalTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children. The invalid index has column -1 and passes, so the top level is
    // counted.
    if (parent.column() > 0) return 0;
    return static_cast<int>(parent.isValid() ? NodeOf(parent)->Children.size() : tree_.TopNodes().size());
}

int TSignalTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TSignalTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

// Draws each icon once and keeps it by state number, shared by all models. States without a case
// get a grey mark with no letter and are cached as well.
QIcon TSignalTreeModel::StateIcon(int stateIndex) {
    static std::map<int, QIcon> icons;
    auto found = icons.find(stateIndex);
    if (found != icons.end()) return found->second;
    // One small coloured mark per node kind: files, connections, number, bit and text channels, lines.
    QColor color(160, 160, 160);
    char letter = ' ';
    switch (stateIndex) {
        case kStateFileRoot:
            color = QColor(200, 120, 0);
            letter = 'F';
            break;
        case kStateConnection:
            color = QColor(0, 110, 180);
            letter = 'C';
            break;
        case kStateNumberChannel:
            color = QColor(0, 150, 60);
            letter = 'A';
            break;
        case kStateBitChannel:
            color = QColor(180, 40, 40);
            letter = 'D';
            break;
        case kStateTextChannel:
            color = QColor(120, 60, 160);
            letter = 'S';
            break;
        case kStateInfo:
            color = QColor(90, 90, 90);
            letter = 'i';
            break;
        case kStateStartTime:
            color = QColor(90, 90, 90);
            letter = 't';
            break;
        case kStateHierarchy:
            color = QColor(150, 120, 40);
            letter = 'P';
            break;
        case kStateConfigRoot:
            color = QColor(40, 40, 40);
            letter = 'Q';
            break;
        default:
            break;
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is turned into an icon.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        // This state has no case above, so it is drawn as a grey dot 6 pixels wide, centred in the
        // 16 by 16 square.
        if (stateIndex == kStatePropertyLine)
            painter.drawEllipse(QRectF(5, 5, 6, 6));
        else
            painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
        if (letter != ' ') {
            QFont font = painter.font();
            font.setPixelSize(11);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(QChar(letter)));
        }
    }
    return icons.emplace(stateIndex, QIcon(pixmap)).first->second;
}

QVariant TSignalTreeModel::data(const QModelIndex& index, int role) const {
    const TTreeNode* node = NodeOf(index);
    if (node == nullptr) return {};
    switch (role) {
        case Qt::DisplayRole:
            // A node whose caption is the table's is shown from the table in the language of the moment.
            if (node->StateIndex == kStateInfo) return toQString(InfoNodeCaption(), CurrentLang, UiCharset);
            if (node->Parent != nullptr && node->Parent->StateIndex == kStateInfo)
                return toQString(InfoLineShown(node->Text), CurrentLang, UiCharset);
            return toQString(node->Text, CurrentLang, UiCharset);
        case Qt::DecorationRole:
            return StateIcon(node->StateIndex);
        case kMarkedRole:
            // Being in the marked list is not enough: the node must also be a channel at this
            // tree's channel level. A channel at another depth is not shown as marked.
            return IsMarked(node) && IsChannelNode(node) && node->Level() == tree_.ChannelLevel;
        case Qt::BackgroundRole:
            // Both colours ask for kMarkedRole instead of testing again, so they follow the same
            // rule as the delegate.
            if (data(index, kMarkedRole).toBool()) return QBrush(QColor(0, 0, 255));
            return {};
        case Qt::ForegroundRole:
            if (data(index, kMarkedRole).toBool()) return QBrush(Qt::white);
            return {};
        default:
            return {};
    }
}

void TSignalTreeModel::beginReset() {
    beginResetModel();
}

void TSignalTreeModel::endReset() {
    endResetModel();
    // Sent after endResetModel, so receivers can already ask for new indexes. A reset makes views
    // drop their expansion and current item, which have to be restored from the tree.
    Q_EMIT treeRebuilt();
}

// first and last are both included: one new node at row 3 is announced as 3 and 3. A null parent
// means the top level.
void TSignalTreeModel::beginInsert(TTreeNode* parent, int first, int last) {
    beginInsertRows(IndexOf(parent), first, last);
}

void TSignalTreeModel::endInsert() {
    endInsertRows();
}

// Must be called while the nodes are still in place, since Qt works out the affected indexes at
// this point.
void TSignalTreeModel::beginRemove(TTreeNode* parent, int first, int last) {
    beginRemoveRows(IndexOf(parent), first, last);
}

void TSignalTreeModel::endRemove() {
    endRemoveRows();
}

void TSignalTreeModel::nodeChanged(TTreeNode* node) {
    const QModelIndex index = IndexOf(node);
    // One row is the whole range, and no roles are named, so views read all of them again.
    Q_EMIT dataChanged(index, index);
}

void TSignalTreeModel::expandedChanged(TTreeNode* node) {
    Q_EMIT nodeExpansionChanged(IndexOf(node), node->Expanded);
}

void TSignalTreeModel::selectionChanged(TTreeNode* node) {
    Q_EMIT currentNodeChanged(IndexOf(node));
}

void TMarkedNodeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    if (!index.data(kMarkedRole).toBool()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The mark wins over the selection highlight.
    QStyleOptionViewItem marked = option;
    // Without the selected state, the base class paints the colours that data() returns for a
    // marked node. The change is made on a copy, as the option is passed as const.
    marked.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, marked, index);
}

}  // namespace qor
