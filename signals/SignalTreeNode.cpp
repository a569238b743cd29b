/*
 * Keeps the nodes of one tree in child lists that own them and reports changes to a single
 * observer. An edit that adds or deletes children announces the row range first, changes the list,
 * brings the stored positions in line with it and then closes the announcement. While an update is
 * open, these single reports are held back and one reset stands for them. The positions let the
 * depth-first walk reach the next sibling without a search, so they must match the lists after an
 * edit. Deletions also raise a counter that tells holders of node pointers when to distrust them.
 */
#include "signals/SignalTreeNode.h"

#include <utility>

#include "signals/SignalTreeBuild.h"
#include "signals/TreeSelection.h"

namespace qor {

// Counts the parents, so a top-level node has level 0 and, with a ChannelLevel of 2, a channel is
// the grandchild of a top-level node.
int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* p = Parent; p != nullptr; p = p->Parent) ++level;
    return level;
}

TTreeNode* TTreeNode::TopLevelAncestor() {
    TTreeNode* node = this;
    while (node->Parent != nullptr) node = node->Parent;
    return node;
}

TSignalTree::TSignalTree() {
    auto root = std::make_unique<TTreeNode>();
    top_.push_back(std::move(root));
}

TSignalTree::~TSignalTree() {
    TreeDestroyed(this);
    // The registry holds plain pointers, so a slot left on this tree would dangle once the tree is
    // gone.
    for (TSignalTree*& slot : SignalTreeViews)
        if (slot == this) slot = nullptr;
}

void TSignalTree::renumber(std::vector<std::unique_ptr<TTreeNode>>& list, size_t from) {
    for (size_t i = from; i < list.size(); ++i) list[i]->Index = static_cast<int>(i);
}

TTreeNode* TSignalTree::AddChild(TTreeNode* parent, std::string text, int stateIndex) {
    auto& list = childrenOf(parent);
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->StateIndex = stateIndex;
    node->Parent = parent;
    node->Index = static_cast<int>(list.size());
    TTreeNode* added = node.get();
    // Decided once, before the change, so that the begin and end calls stay a pair.
    const bool announce = observer_ != nullptr && updateDepth_ == 0;
    if (announce) observer_->beginInsert(parent, added->Index, added->Index);
    list.push_back(std::move(node));
    if (announce) observer_->endInsert();
    return added;
}

TTreeNode* TSignalTree::InsertFirstChild(TTreeNode* parent, std::string text, int stateIndex) {
    auto& list = childrenOf(parent);
    auto node = std::make_unique<TTreeNode>();
    node->Text = std::move(text);
    node->StateIndex = stateIndex;
    node->Parent = parent;
    TTreeNode* added = node.get();
    const bool announce = observer_ != nullptr && updateDepth_ == 0;
    if (announce) observer_->beginInsert(parent, 0, 0);
    list.insert(list.begin(), std::move(node));
    // The older siblings have all moved down by one; their positions must be right before
    // endInsert lets a view ask for them.
    renumber(list, 0);
    if (announce) observer_->endInsert();
    return added;
}

void TSignalTree::AddChildren(TTreeNode* parent, std::vector<std::unique_ptr<TTreeNode>> children) {
    if (children.empty()) return;
    auto& list = childrenOf(parent);
    const int first = static_cast<int>(list.size());
    // The range is inclusive: 3 children added to 5 are announced as rows 5 to 7. An empty batch
    // would give 5 to 4, which is why it returns above.
    const int last = first + static_cast<int>(children.size()) - 1;
    const bool announce = observer_ != nullptr && updateDepth_ == 0;
    if (announce) observer_->beginInsert(parent, first, last);
    list.reserve(list.size() + children.size());
    for (auto& child : children) {
        child->Parent = parent;
        child->Index = static_cast<int>(list.size());
        list.push_back(std::move(child));
    }
    if (announce) observer_->endInsert();
}

bool TSignalTree::contains(const TTreeNode* ancestor, const TTreeNode* node) const {
    for (const TTreeNode* p = node; p != nullptr; p = p->Parent)
        if (p == ancestor) return true;
    return false;
}

void TSignalTree::Delete(TTreeNode* node) {
    if (node == nullptr) return;
    TTreeNode* parent = node->Parent;
    auto& list = childrenOf(parent);
    const int index = node->Index;
    // A node whose stored position does not lead back to it in this list is left alone.
    if (index < 0 || static_cast<size_t>(index) >= list.size() || list[index].get() != node) return;
    // Must come before the erase: contains() climbs from the selected node through parents that
    // the erase frees.
    if (selected_ != nullptr && contains(node, selected_)) Select(nullptr);
    const bool announce = observer_ != nullptr && updateDepth_ == 0;
    if (announce) observer_->beginRemove(parent, index, index);
    list.erase(list.begin() + index);
    renumber(list, static_cast<size_t>(index));
    ++Generation;
    if (announce) observer_->endRemove();
}

void TSignalTree::DeleteChildren(TTreeNode* node) {
    if (node == nullptr || node->Children.empty()) return;
    // A selection on the node itself stays, since only what lies below it goes.
    if (selected_ != nullptr && selected_ != node && contains(node, selected_)) Select(nullptr);
    const bool announce = observer_ != nullptr && updateDepth_ == 0;
    if (announce) observer_->beginRemove(node, 0, static_cast<int>(node->Children.size()) - 1);
    node->Children.clear();
    ++Generation;
    if (announce) observer_->endRemove();
}

void TSignalTree::BeginUpdate() {
    if (updateDepth_++ == 0 && observer_ != nullptr) observer_->beginReset();
}

void TSignalTree::EndUpdate() {
    // Only the outermost EndUpdate closes the reset: a depth of 2 falls to 1 silently, then 1 to 0
    // reports. A call without an open update does nothing.
    if (updateDepth_ > 0 && --updateDepth_ == 0 && observer_ != nullptr) observer_->endReset();
}

void TSignalTree::SetExpanded(TTreeNode* node, bool expanded) {
    if (node == nullptr || node->Expanded == expanded) return;
    node->Expanded = expanded;
    if (observer_ != nullptr && updateDepth_ == 0) observer_->expandedChanged(node);
}

void TSignalTree::NodeChanged(TTreeNode* node) {
    if (node != nullptr && observer_ != nullptr && updateDepth_ == 0) observer_->nodeChanged(node);
}

void TSignalTree::Select(TTreeNode* node) {
    // Also ends the echo when a view reports back the selection it has just been given.
    if (selected_ == node) return;
    selected_ = node;
    if (observer_ != nullptr && updateDepth_ == 0) observer_->selectionChanged(node);
}

TTreeNode* TSignalTree::Next(const TTreeNode* node) const {
    if (node == nullptr) return nullptr;
    if (!node->Children.empty()) return node->Children.front().get();
    // Climbs until some level has a following sibling. From the last child of the node at position
    // 0, it climbs to that node and returns the one at position 1.
    for (const TTreeNode* n = node; n != nullptr; n = n->Parent) {
        const auto& siblings = n->Parent != nullptr ? n->Parent->Children : top_;
        const size_t next = static_cast<size_t>(n->Index) + 1;
        if (next < siblings.size()) return siblings[next].get();
    }
    return nullptr;
}

}  // namespace qor
