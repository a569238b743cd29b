#pragma once
// The node store of one signal tree. A node carries its identity the way the tree code expects it: its
// text, a state image index (the node kind), an image index (the opened-file row of a top-level node), two
// flag bits of its selected-image index (children already added) and an overlay index (the selection mark).
// The store is plain C++ so that building, expansion and selection can be tested without a window; a view
// watches it through TSignalTreeObserver (signals/SignalTreeModel.h is the Qt item model over it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qor {

// Flag bits of a node's SelectedIndex.
inline constexpr uint32_t kChannelsAddedFlag = 0x40000000;    // a connection node holds all its channels
inline constexpr uint32_t kPropertiesAddedFlag = 0x20000000;  // a channel node holds its property lines
// The overlay index of a marked node.
inline constexpr int kMarkedOverlay = 1110;

struct TTreeNode {
    std::string Text;
    int StateIndex = 0;
    int ImageIndex = 0;
    uint32_t SelectedIndex = 0;
    int OverlayIndex = 0;
    bool Expanded = false;
    // A connection node: the place of its connection in the table of its root's row (a group tree: the
    // group's place), set by the tree that lists it; 0 where the node does not know it. A connection's
    // number may occur twice in an older file; its place does not.
    int TableIndex = 0;

    TTreeNode* Parent = nullptr;
    int Index = 0;  // position among the parent's children (or among the top-level nodes)
    std::vector<std::unique_ptr<TTreeNode>> Children;

    int Level() const;
    TTreeNode* TopLevelAncestor();
    TTreeNode* FirstChild() const { return Children.empty() ? nullptr : Children.front().get(); }
    bool HasChildren() const { return !Children.empty(); }
};

class TSignalTree;

// What a view needs to hear of a tree's changes. Structural changes are announced before and after.
class TSignalTreeObserver {
public:
    virtual ~TSignalTreeObserver() = default;
    virtual void beginReset() = 0;
    virtual void endReset() = 0;
    // Children first..last (inclusive) are about to be inserted under parent (nullptr: top level).
    virtual void beginInsert(TTreeNode* parent, int first, int last) = 0;
    virtual void endInsert() = 0;
    virtual void beginRemove(TTreeNode* parent, int first, int last) = 0;
    virtual void endRemove() = 0;
    virtual void nodeChanged(TTreeNode* node) = 0;
    virtual void expandedChanged(TTreeNode* node) = 0;
    virtual void selectionChanged(TTreeNode* node) = 0;
};

// One tree: its top-level nodes (the first one is the root every tree starts with), its selected node and
// the data-source mode of its last refresh.
class TSignalTree {
public:
    TSignalTree();
    ~TSignalTree();
    TSignalTree(const TSignalTree&) = delete;
    TSignalTree& operator=(const TSignalTree&) = delete;

    std::vector<std::unique_ptr<TTreeNode>>& TopNodes() { return top_; }
    const std::vector<std::unique_ptr<TTreeNode>>& TopNodes() const { return top_; }
    TTreeNode* Root() const { return top_.empty() ? nullptr : top_.front().get(); }

    // A new last child of parent (nullptr: a new top-level node).
    TTreeNode* AddChild(TTreeNode* parent, std::string text, int stateIndex);
    // A new first child of parent.
    TTreeNode* InsertFirstChild(TTreeNode* parent, std::string text, int stateIndex);
    // Appends prepared children in one step (one announcement for the whole batch).
    void AddChildren(TTreeNode* parent, std::vector<std::unique_ptr<TTreeNode>> children);
    // Deletes a node with its subtree; the selected node is dropped when it lies inside.
    void Delete(TTreeNode* node);
    // Deletes every child of the node.
    void DeleteChildren(TTreeNode* node);

    // Wraps a larger rebuild in one reset announcement: views then refetch the whole tree once.
    void BeginUpdate();
    void EndUpdate();

    void SetExpanded(TTreeNode* node, bool expanded);
    void NodeChanged(TTreeNode* node);

    TTreeNode* Selected() const { return selected_; }
    void Select(TTreeNode* node);

    // The next node in depth-first order (all nodes, expanded or not); nullptr after the last.
    TTreeNode* Next(const TTreeNode* node) const;
    // Every node in depth-first order.
    template <typename F>
    void ForEach(F f) const {
        for (const auto& top : top_) forEach(top.get(), f);
    }

    int RememberedMode = 0;  // DataSourceMode of the last refresh
    // What kind of tree this is (fixed at creation): 1 main tree, 2 search tree, 3 group tree; whether its
    // connections are group pseudo-connections and of which kind; the level of its channel nodes.
    int TreeKind = 1;
    bool GroupFlag = false;
    int GroupKind = 0;
    int ChannelLevel = 2;
    uint64_t Generation = 0;  // grows with every deletion: node pointers taken before may be stale

    void SetObserver(TSignalTreeObserver* observer) { observer_ = observer; }

private:
    template <typename F>
    static void forEach(TTreeNode* node, F& f) {
        f(node);
        for (const auto& child : node->Children) forEach(child.get(), f);
    }
    std::vector<std::unique_ptr<TTreeNode>>& childrenOf(TTreeNode* parent) {
        return parent != nullptr ? parent->Children : top_;
    }
    static void renumber(std::vector<std::unique_ptr<TTreeNode>>& list, size_t from);
    bool contains(const TTreeNode* ancestor, const TTreeNode* node) const;

    std::vector<std::unique_ptr<TTreeNode>> top_;
    TTreeNode* selected_ = nullptr;
    TSignalTreeObserver* observer_ = nullptr;
    int updateDepth_ = 0;
};

}  // namespace qor
