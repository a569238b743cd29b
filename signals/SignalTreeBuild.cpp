/*
 * Turns the connection table, the group lists and the records of opened data files into tree nodes
 * and keeps those nodes current. A refresh starts with the main tree, which compares the table
 * with its last snapshot; its answer decides whether the other trees are refilled too. A fill
 * makes connection nodes with channel 1 only, and the expand functions later find the record
 * behind a clicked node and add the rest. Flag bits in a node's SelectedIndex record what was
 * already added. DataSourceMode decides between one root for the configuration and one root per
 * opened file.
 */
#include "signals/SignalTreeBuild.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "datasources/ChannelLookups.h"
#include "datasources/ConfigurationSource.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsv.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/SystemReason.h"
#include "signals/ChannelPropertyLines.h"
#include "signals/ConnectionEdits.h"
#include "signals/ConnectionSnapshot.h"
#include "signals/SignalGroups.h"

namespace qor {

// Slots start as null; the refresh functions skip a null tree, so a window that was never opened
// needs no special case.
std::array<TSignalTree*, kTreeSlotCount> SignalTreeViews{};
// Read at the moment channel nodes are made; flipping it leaves existing nodes as they are until
// they are filled again.
bool ShowSpareVariables = true;

namespace {

constexpr const char* kDefaultRootCaption = "QOR";
constexpr int kInfoCaptionKey = 464;  // Label 464 "Info"
// Shared by makeChannelNode and RebuildChannelNode, so a rewritten channel gets the same first
// line as a fresh one.
constexpr const char* kCommentLabel = "Adr/note:";

// Announces a whole rebuild to the views once, however many nodes it adds.
class TTreeUpdate {
public:
    // Dereferences the tree at once, so callers test for null first. Scopes nest: refreshTreeView
    // holds one while FillConnectionNodes opens another, so BeginUpdate and EndUpdate have to work
    // as nested pairs.
    explicit TTreeUpdate(TSignalTree* tree) : tree_(tree) { tree_->BeginUpdate(); }
    ~TTreeUpdate() { tree_->EndUpdate(); }
    TTreeUpdate(const TTreeUpdate&) = delete;
    TTreeUpdate& operator=(const TTreeUpdate&) = delete;

private:
    TSignalTree* tree_;
};

// Bounds-checked access to a 1-based channel list. Both ChannelCount and the vector's size are
// tested because the two can differ: with a count of 8 and 6 entries (0..5), channel 5 is found
// and channel 6 gives nullptr.
const TChannelRecord* channelOf(const TConnection* connection, int n) {
    if (connection == nullptr || n < 1 || n > connection->ChannelCount ||
        static_cast<size_t>(n) >= connection->Channels.size())
        return nullptr;
    return &connection->Channels[n];
}

// Channel 1 passes even when unnamed, because it is the one child a connection node gets at fill
// time; without it the node would have nothing to open.
bool channelShown(int n, const TChannelRecord& channel) {
    return n == 1 || ShowSpareVariables || !TrimText(channel.Name).empty();
}

std::unique_ptr<TTreeNode> propertyLine(std::string text) {
    auto line = std::make_unique<TTreeNode>();
    line->Text = std::move(text);
    line->StateIndex = kStatePropertyLine;
    return line;
}

std::unique_ptr<TTreeNode> makeChannelNode(int n, const TChannelRecord& channel) {
    auto node = std::make_unique<TTreeNode>();
    node->Text = ChannelNodeText(n, channel);
    node->StateIndex = ChannelStateIndex(channel);
    std::unique_ptr<TTreeNode> comment = propertyLine(kCommentLabel + channel.AdrNote);
    // The node is not in a tree yet, so the parent link is set by hand here; Level() and the
    // climbs through Parent depend on it.
    comment->Parent = node.get();
    node->Children.push_back(std::move(comment));
    return node;
}

int rootState() {
    return OpenedDataFileCount <= 0 ? kStateConfigRoot : kStateFileRoot;
}

// The connection a connection-level node stands for: by its place, also where two connections share a
// number.
const TConnection* connectionOfNode(bool group, int kind, const TTreeNode* node) {
    if (group) {
        // A group node finds its file through its parent: FillConnectionNodes stores the file's
        // row in the root's ImageIndex.
        const int row = node->Parent != nullptr ? node->Parent->ImageIndex : 0;
        return GroupConnectionAt(kind, NodeNumber(node), row);
    }
    return ConnectionOfNode(node);
}

void addConnectionNode(TSignalTree* tree, TTreeNode* root, const TConnection& connection, std::string text,
                       int index) {
    TTreeNode* node = tree->AddChild(root, std::move(text), kStateConnection);
    // The position in the source list is kept beside the text, since the number shown in the text
    // need not be unique among connections.
    node->TableIndex = index;
    AddChannelNode(tree, node, 1, &connection);
    // No flag set means that only channel 1 is present; ExpandConnectionNode adds the others and
    // then sets kChannelsAddedFlag.
    node->SelectedIndex = 0;
}

// Common refresh of all trees but the main one. `changed` is the main tree's verdict and `fill`
// the node builder of the tree's kind. Side by side, `fill` is not used: the tree is refilled on
// every call with the plain connection layout, one root per file.
void refreshTreeView(TSignalTree* tree, bool changed, bool group, int kind,
                     void (*fill)(TSignalTree*, bool, int)) {
    if (tree == nullptr) return;
    TTreeUpdate update(tree);
    if (DataSourceMode == kDataSourceSideBySide) {
        ClearSignalTree(tree, true);
        FillConnectionNodes(tree, group, kind);
    } else {
        tree->Root()->Text = group ? GroupTreeRootCaption : ShownFileName(OnlineConfigFileName);
        // Coming from side by side, the roots of the second and later files have to go even if the
        // connections did not change.
        if (tree->RememberedMode == kDataSourceSideBySide) ClearSignalTree(tree, false);
        if (changed) {
            ClearSignalTree(tree, true);
            fill(tree, group, kind);
        }
        // Comes after the fill, because the Info node is put in front of the existing children and
        // the root text is replaced by the file name.
        AddFileInfoNodes(tree);
    }
    // Stored last, since the test above needs the mode of the previous refresh.
    tree->RememberedMode = DataSourceMode;
    tree->SetExpanded(tree->Root(), true);
}

// Reuses an existing child with exactly this text, so groups at the same plant position share one
// branch. A difference in a single character opens a second branch.
TTreeNode* childWithText(TSignalTree* tree, TTreeNode* parent, const std::string& text) {
    for (const auto& child : parent->Children)
        if (child->Text == text) return child.get();
    return tree->AddChild(parent, text, kStateHierarchy);
}

// Takes the plant position from the first member channel of each group. Group 4 with codes A1, B2,
// C3 and names North, Hall, Pump becomes "A1:North" / "B2:Hall" / "C3" / "4:Pump" with three
// levels, and "A1:North" / "B2:Hall" / "4:C3:Pump" with two. The leading group number must stay,
// because connectionOfNode reads it back.
void fillPlantGroups(TSignalTree* tree, int kind, bool threeLevels) {
    TTreeNode* root = tree->Root();
    root->StateIndex = rootState();
    root->ImageIndex = 0;
    // Must stand before the first use of `kind` as an array index.
    if (kind < 0 || kind >= kSignalGroupKindCount) return;
    for (int g = 1; g <= GroupConnectionCounts[kind]; ++g) {
        const TConnection* group = GroupConnectionAt(kind, g, 0);
        const TChannelRecord* first = channelOf(group, 1);
        // A group without a usable first channel has no position and is left out; later groups
        // keep their own numbers.
        if (first == nullptr) continue;
        TTreeNode* level = childWithText(tree, root, first->CodeA + ":" + first->NameA);
        level = childWithText(tree, level, first->CodeB + ":" + first->NameB);
        std::string text = std::to_string(g) + ":" + first->NameC;
        if (threeLevels) {
            level = childWithText(tree, level, first->CodeC);
        } else {
            text = std::to_string(g) + ":" + first->CodeC + ":" + first->NameC;
        }
        addConnectionNode(tree, level, *group, std::move(text), g);
    }
    tree->SetExpanded(root, true);
}

}  // namespace

std::string ConnectionNodeText(const TConnection* connection) {
    if (connection == nullptr) return {};
    return FormatConnectionRef(*connection);
}

// The number in front is also data: ExpandChannelNode reads it back to find the record. Channel 3
// named Speed with the note DB1 gives "3:Speed,DB1"; with a blank note it is "3:Speed".
std::string ChannelNodeText(int n, const TChannelRecord& channel) {
    std::string text = std::to_string(n) + ":" + channel.Name;
    if (!TrimText(channel.AdrNote).empty()) text += "," + channel.AdrNote;
    return text;
}

// Text is tested before bit, so a record with both flags set shows as a text channel.
int ChannelStateIndex(const TChannelRecord& channel) {
    if (channel.IsString) return kStateTextChannel;
    if (channel.IsBit) return kStateBitChannel;
    return kStateNumberChannel;
}

// Only the part before the first colon counts: "12:Motor:left" gives 12. A null node gives 0,
// which is no valid index in the 1-based lists.
int NodeNumber(const TTreeNode* node) {
    if (node == nullptr) return 0;
    return SafeStrToInt(GetDelimitedField(node->Text, 1, ":"));
}

// The main tree has to come first: its refresh compares the table with the snapshot and then
// renews the snapshot, so a second comparison would report no change. Without a main tree
// `changed` is false, and the others are refilled only side by side.
void RefreshRegisteredTrees() {
    // The name also serves as root caption, so it must not be empty before the trees take it over.
    if (OnlineConfigFileName.empty()) OnlineConfigFileName = kDefaultRootCaption;
    const bool changed = RefreshConfigTree(SignalTreeViews[kMainTreeSlot]);
    RefreshSignalTreeView(SignalTreeViews[kMimicTreeSlot], changed, false, 0);
    RefreshSignalTreeView(SignalTreeViews[kLogicalTreeSlot], changed, false, 0);
    for (int kind = 0; kind <= 6; ++kind)
        RefreshSignalTreeView(SignalTreeViews[kFirstGroupTreeSlot + kind], changed, true, kind);
    RefreshGroup15TreeView(SignalTreeViews[kGroup15TreeSlot], changed, true, kGroupKindPlantSection);
    RefreshGroup13TreeView(SignalTreeViews[kGroup13TreeSlot], changed, true, kGroupKindPlantUnit);
}

// Returns whether the nodes were built anew, which the other trees use as their `changed`. Side by
// side that is true on every call.
bool RefreshConfigTree(TSignalTree* tree) {
    if (tree == nullptr) return false;
    bool rebuilt = true;
    if (DataSourceMode == kDataSourceSideBySide) {
        TTreeUpdate update(tree);
        ClearSignalTree(tree, true);
        FillConnectionNodes(tree, false, 0);
        SnapshotConnections();
    } else {
        tree->Root()->Text = ShownFileName(OnlineConfigFileName);
        // The root's text was written directly into the node, so the view has to be told; no
        // rebuild may follow that would do it.
        tree->NodeChanged(tree->Root());
        if (tree->RememberedMode == kDataSourceSideBySide) ClearSignalTree(tree, false);
        if (ConnectionsUnchanged()) {
            // Needed here because AddFileInfoNodes returns early when no data file is open and
            // would leave the old Info node standing.
            DeleteInfoNode(tree);
            rebuilt = false;
        } else {
            TTreeUpdate update(tree);
            ClearSignalTree(tree, true);
            FillConnectionNodes(tree, false, 0);
            // Taken right after the fill, so that the next refresh compares the table with what
            // the tree now shows.
            SnapshotConnections();
        }
        AddFileInfoNodes(tree);
    }
    tree->RememberedMode = DataSourceMode;
    return rebuilt;
}

void RefreshSignalTreeView(TSignalTree* tree, bool changed, bool group, int kind) {
    refreshTreeView(tree, changed, group, kind, &FillConnectionNodes);
}

void RefreshGroup15TreeView(TSignalTree* tree, bool changed, bool group, int kind) {
    refreshTreeView(tree, changed, group, kind, &FillGroup15Nodes);
}

void RefreshGroup13TreeView(TSignalTree* tree, bool changed, bool group, int kind) {
    refreshTreeView(tree, changed, group, kind, &FillGroup13Nodes);
}

// Deletes the top nodes from the back down to the first, which stays as the root for the next
// fill. Its children go only if `withChildren` is set.
void ClearSignalTree(TSignalTree* tree, bool withChildren) {
    if (tree == nullptr) return;
    auto& top = tree->TopNodes();
    while (top.size() > 1) tree->Delete(top.back().get());
    if (withChildren) tree->DeleteChildren(tree->Root());
}

// Only adds nodes; callers clear the tree first, or the connections would appear twice. Side by
// side the existing root serves the first file, and each further file gets a new top node.
void FillConnectionNodes(TSignalTree* tree, bool group, int kind) {
    if (tree == nullptr) return;
    const bool sideBySide = DataSourceMode == kDataSourceSideBySide;
    // In configuration mode the group trees go on even with no groups, so that their root still
    // gets its state image. A plain tree without connections returns before its root is touched.
    const bool works = group ? (!sideBySide || OpenedDataFileCount > 0)
                             : (sideBySide ? OpenedDataFileCount > 0 : ConnectionCount > 0);
    if (!works || kind < 0 || kind >= kSignalGroupKindCount) return;
    TTreeUpdate update(tree);
    TTreeNode* root = tree->Root();
    root->StateIndex = rootState();
    if (sideBySide) {
        const int files = std::min<int>(OpenedDataFileCount, static_cast<int>(OpenedDataFiles.size()));
        for (int row = 0; row < files; ++row) {
            TOpenedDataFile& file = OpenedDataFiles[row];
            root->Text = ShownFileName(file.FileName);
            // The file's row, which connectionOfNode reads back when a group node below this root
            // is expanded.
            root->ImageIndex = row;
            root->StateIndex = kStateFileRoot;
            const std::vector<TConnection>& list = group ? file.FileGroups[kind] : file.FileConnections;
            const int count = group ? file.GroupCounts[kind] : file.FileConnectionCount;
            // Entry 0 of the list is unused, so the last usable index is size - 1. A count of 5
            // with a list of 4 entries stops at 3, and an empty list gives -1 and no pass through
            // the loop.
            const int last = std::min<int>(count, static_cast<int>(list.size()) - 1);
            for (int k = 1; k <= last; ++k)
                addConnectionNode(tree, root, list[k], ConnectionNodeText(&list[k]), k);
            tree->SetExpanded(root, true);
            // A null parent makes a top node. It is made only if another file follows, so no empty
            // root is left at the end.
            if (row + 1 < files) root = tree->AddChild(nullptr, {}, kStateFileRoot);
        }
        return;
    }
    root->ImageIndex = 0;
    if (group) {
        const int last =
            std::min<int>(GroupConnectionCounts[kind], static_cast<int>(GroupConnections[kind].size()) - 1);
        for (int g = 1; g <= last; ++g) {
            const TConnection& connection = GroupConnections[kind][g];
            // Starts with the list index rather than a connection number, because NodeNumber turns
            // it back into the group's place.
            addConnectionNode(tree, root, connection, std::to_string(g) + ":" + connection.OpcServer, g);
        }
    } else {
        const int last = std::min<int>(ConnectionCount, static_cast<int>(Connections.size()) - 1);
        for (int k = 1; k <= last; ++k)
            addConnectionNode(tree, root, Connections[k], ConnectionNodeText(&Connections[k]), k);
    }
    tree->SetExpanded(root, true);
}

// The switch is shared by all trees, but only the given tree is refilled here, and as a plain
// connection tree. With a null tree the switch still flips.
void ToggleSpareVariables(TSignalTree* tree) {
    ShowSpareVariables = !ShowSpareVariables;
    if (tree == nullptr) return;
    TTreeUpdate update(tree);
    // Side by side every file has a root of its own, which the fill makes anew.
    ClearSignalTree(tree, true);
    FillConnectionNodes(tree, false, 0);
}

// The unused bool keeps the signature equal to FillConnectionNodes, so that refreshTreeView can
// take either as its `fill`.
void FillGroup15Nodes(TSignalTree* tree, bool, int kind) {
    if (tree != nullptr) fillPlantGroups(tree, kind, false);
}

void FillGroup13Nodes(TSignalTree* tree, bool, int kind) {
    if (tree != nullptr) fillPlantGroups(tree, kind, true);
}

// Adds nothing when the channel does not exist or is a hidden spare, so callers need not check
// first.
void AddChannelNode(TSignalTree* tree, TTreeNode* node, int n, const TConnection* connection) {
    if (tree == nullptr || node == nullptr) return;
    const TChannelRecord* channel = channelOf(connection, n);
    if (channel == nullptr || !channelShown(n, *channel)) return;
    std::vector<std::unique_ptr<TTreeNode>> one;
    one.push_back(makeChannelNode(n, *channel));
    tree->AddChildren(node, std::move(one));
}

// Adds channels 2 and up on the first click. In a plain tree the click may be on the connection
// (level 1) or its channel (level 2). In the plant trees the connection itself sits at level 3
// (kind 15) or 4 (kind 13).
void ExpandConnectionNode(TSignalTree* tree, TTreeNode* node, bool group, int kind) {
    if (tree == nullptr || node == nullptr) return;
    const int level = node->Level();
    if (level < 1 || level > 4) return;
    if (level == 2) node = node->Parent;
    // Stops plant-position nodes, which share these levels, and a second click, which would add
    // the channels again.
    if (node->StateIndex != kStateConnection || (node->SelectedIndex & kChannelsAddedFlag) != 0) return;
    const TConnection* connection = connectionOfNode(group, kind, node);
    if (connection != nullptr) {
        std::vector<std::unique_ptr<TTreeNode>> channels;
        const int count =
            std::min<int>(connection->ChannelCount, static_cast<int>(connection->Channels.size()) - 1);
        // With no channels `count` can be 0 or -1; the max keeps a negative number from turning
        // into a huge size.
        channels.reserve(static_cast<size_t>(std::max(count - 1, 0)));
        // Starts at 2 because addConnectionNode already added channel 1.
        for (int n = 2; n <= count; ++n) {
            const TChannelRecord& channel = connection->Channels[n];
            if (channelShown(n, channel)) channels.push_back(makeChannelNode(n, channel));
        }
        tree->AddChildren(node, std::move(channels));
    }
    // Set even if no connection was found, so the lookup is not repeated until the node is made
    // anew.
    node->SelectedIndex |= kChannelsAddedFlag;
}

// Adds the property lines below the comment line on the first click on a channel. In a plain tree
// a click on one of its lines (level 3) counts as a click on the channel.
void ExpandChannelNode(TSignalTree* tree, TTreeNode* node, bool group, int kind) {
    if (tree == nullptr || node == nullptr) return;
    const int level = node->Level();
    if (level < 2 || level > 5) return;
    if (level == 3) node = node->Parent;
    if (node == nullptr || node->Parent == nullptr || node->Parent->Parent == nullptr) return;
    const int channelLevel = node->Level();
    // Channels sit at level 2 in plain trees, 4 in the kind-15 tree and 5 in the kind-13 tree. The
    // state image is tested as well, because plant positions and connections occupy some of the
    // same levels.
    const bool isChannel = (channelLevel == 2 || channelLevel == 4 || channelLevel == 5) &&
                           (node->StateIndex == kStateNumberChannel || node->StateIndex == kStateBitChannel ||
                            node->StateIndex == kStateTextChannel);
    if (!isChannel || (node->SelectedIndex & kPropertiesAddedFlag) != 0) return;
    const TConnection* connection = connectionOfNode(group, kind, node->Parent);
    // Uses the number in the text, not the place among the children: with hidden spares, the third
    // child may well be channel 5.
    const TChannelRecord* channel = channelOf(connection, NodeNumber(node));
    if (channel == nullptr) return;
    std::vector<std::unique_ptr<TTreeNode>> lines;
    for (std::string& text : ChannelPropertyLines(*channel)) lines.push_back(propertyLine(std::move(text)));
    tree->AddChildren(node, std::move(lines));
    node->SelectedIndex |= kPropertiesAddedFlag;
}

void RebuildChannelNode(TSignalTree* tree, TTreeNode* node, int n, const TChannelRecord& channel) {
    if (tree == nullptr || node == nullptr) return;
    node->Text = ChannelNodeText(n, channel);
    node->StateIndex = ChannelStateIndex(channel);
    tree->DeleteChildren(node);
    std::vector<std::unique_ptr<TTreeNode>> lines;
    lines.push_back(propertyLine(kCommentLabel + channel.AdrNote));
    // The flag survives the rewrite, so an opened channel gets its property lines back at once and
    // an unopened one still waits for its click.
    if ((node->SelectedIndex & kPropertiesAddedFlag) != 0)
        for (std::string& text : ChannelPropertyLines(channel))
            lines.push_back(propertyLine(std::move(text)));
    tree->AddChildren(node, std::move(lines));
    tree->NodeChanged(node);
}

void DeleteInfoNode(TSignalTree* tree) {
    if (tree == nullptr) return;
    TTreeNode* first = tree->Root()->FirstChild();
    // Looks at the first child only, which is enough as long as AddFileInfoNodes keeps inserting
    // the Info node in front of the connections.
    if (first != nullptr && first->StateIndex == kStateInfo) tree->Delete(first);
}

namespace {

// The Info node's lines ("StartTime:", ...) and their true and false: Label keys, and the words shown
// where the text table holds none.
struct TInfoWord {
    int Key;
    const char* Fallback;
};
// These words are used both ways: AddFileInfoNodes writes the lines with them and InfoLineShown
// recognises the lines by them, so both must use the same constants.
constexpr TInfoWord kInfoStartTime{1285, "StartTime:"};
constexpr TInfoWord kInfoVersion{1286, "Version:"};
constexpr TInfoWord kInfoConnections{1287, "Connection number:"};
constexpr TInfoWord kInfoRealtimeClock{1288, "With realtime clock:"};
constexpr TInfoWord kInfoTrue{1289, "True"};
constexpr TInfoWord kInfoFalse{1290, "False"};

std::string infoWord(const TInfoWord& word) {
    const std::string& text = LangText(LangSection::Label, word.Key);
    return text.empty() ? std::string(word.Fallback) : text;
}

// The word in a language; the fallback where the table holds none.
std::string infoWordIn(int language, const TInfoWord& word) {
    const std::string& text = LangText(language, LangSection::Label, word.Key);
    return text.empty() ? std::string(word.Fallback) : text;
}

// The word of `words` that `text` begins with in any language: its index, and its length in `length`.
int infoWordAt(const std::string& text, std::initializer_list<TInfoWord> words, size_t& length) {
    int index = 0;
    for (const TInfoWord& word : words) {
        for (int language = 0; language < LanguageCount; ++language) {
            const std::string shown = infoWordIn(language, word);
            // An empty word would match at the start of any text, hence the first test.
            if (!shown.empty() && text.compare(0, shown.size(), shown) == 0) {
                length = shown.size();
                return index;
            }
        }
        ++index;
    }
    return -1;
}

}  // namespace

std::string InfoLineShown(const std::string& text) {
    // The order matters: index 3 is taken below as the realtime clock line, the only one whose
    // value is translated too.
    const std::initializer_list<TInfoWord> lines = {kInfoStartTime, kInfoVersion, kInfoConnections,
                                                    kInfoRealtimeClock};
    size_t length = 0;
    const int line = infoWordAt(text, lines, length);
    if (line < 0) return text;  // a line of the file's own keys (clk, frames, beginheader)
    const std::string rest = text.substr(length);
    if (line == 3) {
        size_t valueLength = 0;
        const int value = infoWordAt(rest, {kInfoTrue, kInfoFalse}, valueLength);
        // The value is translated only if the word fills the whole rest; otherwise it is kept as
        // written. "Version:3" takes the last return: its word is replaced and the "3" stays.
        if (value >= 0 && valueLength == rest.size())
            return infoWord(kInfoRealtimeClock) + infoWord(value == 0 ? kInfoTrue : kInfoFalse);
    }
    return infoWord(lines.begin()[line]) + rest;
}

std::string InfoNodeCaption() {
    const std::string& tableInfo = LangText(LangSection::Label, kInfoCaptionKey);
    return tableInfo.empty() ? std::string("Info") : tableInfo;
}

// Shows the header data of the opened files while the configuration stays the source of the nodes.
// The old Info node is removed first, so repeated refreshes do not pile them up.
void AddFileInfoNodes(TSignalTree* tree) {
    if (tree == nullptr || DataSourceMode != kDataSourceOnlineCfg || OpenedDataFileCount <= 0) return;
    DeleteInfoNode(tree);
    TTreeNode* fileNode = tree->Root();
    const int files = std::min<int>(OpenedDataFileCount, static_cast<int>(OpenedDataFiles.size()));
    for (int row = 0; row < files; ++row) {
        const TOpenedDataFile& file = OpenedDataFiles[row];
        fileNode->Text = ShownFileName(file.FileName);
        fileNode->StateIndex = kStateFileRoot;
        tree->NodeChanged(fileNode);
        const std::string infoCaption = InfoNodeCaption();
        // Placed in front of the connections, where DeleteInfoNode will look for it.
        TTreeNode* info = (row == 0 && fileNode->HasChildren())
                              ? tree->InsertFirstChild(fileNode, infoCaption, kStateInfo)
                              : tree->AddChild(fileNode, infoCaption, kStateInfo);
        char clock[64];
        // One decimal, so 2.25 or 10 shows as a short text such as "10.0 ms"; a longer number is
        // cut to the buffer.
        std::snprintf(clock, sizeof clock, "%.1f ms", file.Clock);
        // clk, frames and beginheader are the file's own header keys, shown as the file writes them.
        const std::pair<std::string, int> lines[] = {
            {infoWord(kInfoStartTime) + FormatDateTimeMs(file.StartTime), kStateStartTime},
            {infoWord(kInfoVersion) + std::to_string(file.Format), kStatePropertyLine},
            {infoWord(kInfoConnections) + std::to_string(file.FileConnectionCount), kStatePropertyLine},
            {std::string("clk:") + clock, kStatePropertyLine},
            {"frames:" + std::to_string(file.FrameCount), kStatePropertyLine},
            {"beginheader:" + std::to_string(file.HeaderStart), kStatePropertyLine},
            {infoWord(kInfoRealtimeClock) + infoWord(file.RealtimeClock ? kInfoTrue : kInfoFalse),
             kStatePropertyLine},
        };
        for (const auto& [text, state] : lines) tree->AddChild(info, text, state);
        if (row + 1 < files) fileNode = tree->AddChild(info, {}, kStateFileRoot);
    }
}

// Closes the level-1 nodes and keeps the selection visible: from a deeper node it moves up to the
// level-1 ancestor, which is a plant position in the kind-13 and kind-15 trees.
void CollapseToConnectionNode(TSignalTree* tree) {
    if (tree == nullptr) return;
    TTreeNode* target = tree->Selected();
    if (target != nullptr) {
        const int level = target->Level();
        if (level >= 2 && level <= 7)
            while (target->Level() > 1) target = target->Parent;
    }
    // Collected first and collapsed afterwards, so the tree is not changed while ForEach walks it.
    std::vector<TTreeNode*> connections;
    tree->ForEach([&](TTreeNode* node) {
        if (node->Level() == 1) connections.push_back(node);
    });
    for (TTreeNode* node : connections) tree->SetExpanded(node, false);
    if (target != nullptr) tree->Select(target);
}

// Codes 7, 8 and 12 count as text and 9 as bit; an unknown code falls back to number.
int TypeCodeToImageIndex(int typeCode) {
    if (typeCode == 7 || typeCode == 8 || typeCode == 12) return kValueKindText;
    if (typeCode == 9) return kValueKindBit;
    return kValueKindNumber;
}

// An index outside the table gives the number kind instead of an error. Entry 0 is refused as
// well, since both lists are 1-based.
int ChannelImageIndex(int connectionIndex, int channel) {
    if (connectionIndex < 1 || connectionIndex >= static_cast<int>(Connections.size()))
        return kValueKindNumber;
    const TConnection& connection = Connections[connectionIndex];
    if (channel < 1 || channel >= static_cast<int>(connection.Channels.size())) return kValueKindNumber;
    const TChannelRecord& record = connection.Channels[channel];
    if (record.IsBit) return kValueKindBit;
    if (record.IsString) return kValueKindText;
    return kValueKindNumber;
}

// Blanks around the name and upper or lower case do not matter: " String " gives the text kind.
// Unknown and empty names count as number.
int TypeNameToImageIndex(const std::string& typeName) {
    const std::string name = UpperAscii(TrimText(typeName));
    if (name == "BIT") return kValueKindBit;
    if (name == "CHAR" || name == "STRING" || name == "LSTRING") return kValueKindText;
    return kValueKindNumber;
}

}  // namespace qor
