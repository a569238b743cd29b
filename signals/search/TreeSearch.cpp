#include "signals/search/TreeSearch.h"

#include <array>
#include <cstring>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsv.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

namespace {

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

std::string_view trimmedView(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Folds into `out` (reused) and tells whether the text holds double-byte characters.
bool foldInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    bool doubleBytes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c) && i + 1 < text.size()) {
            out[i] = text[i];
            out[i + 1] = text[i + 1];
            ++i;
            doubleBytes = true;
        } else {
            out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
    return doubleBytes;
}

bool containsAtBoundary(std::string_view folded, std::string_view key, bool doubleBytes) {
    if (key.empty() || key.size() > folded.size()) return false;
    if (!doubleBytes) return folded.find(key) != std::string_view::npos;
    for (size_t i = 0; i + key.size() <= folded.size();) {
        if (std::memcmp(folded.data() + i, key.data(), key.size()) == 0) return true;
        i += isLeadByte(static_cast<unsigned char>(folded[i])) ? 2 : 1;
    }
    return false;
}

bool hasDoubleBytes(std::string_view text) {
    for (char c : text)
        if (isLeadByte(static_cast<unsigned char>(c))) return true;
    return false;
}

std::vector<TTreeNode*> nodesInOrder(const TSignalTree& tree) {
    std::vector<TTreeNode*> nodes;
    tree.ForEach([&](TTreeNode* node) { nodes.push_back(node); });
    return nodes;
}

// Adds the matching channels of one connection table under `parent`; returns how many.
template <typename MakeConnectionNode>
int listMatches(TSignalTree& results, const std::vector<TConnection>& table, int count, std::string_view key1,
                std::string_view key2, bool all, MakeConnectionNode makeConnectionNode) {
    int listed = 0;
    const int connections = std::min<int>(count, static_cast<int>(table.size()) - 1);
    for (int c = 1; c <= connections; ++c) {
        const TConnection& connection = table[c];
        TTreeNode* connectionNode = nullptr;
        const int channels = std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int n = 1; n <= channels; ++n) {
            if (!ChannelMatchesKeywords(connection.Channels[n], key1, key2, all)) continue;
            if (connectionNode == nullptr) connectionNode = makeConnectionNode(c, connection);
            AddChannelNode(&results, connectionNode, n, &connection);
            ++listed;
        }
        if (connectionNode != nullptr) results.SetExpanded(connectionNode, true);
    }
    return listed;
}

}  // namespace

std::string FoldAnsiCase(std::string_view text) {
    std::string out;
    foldInto(text, out);
    return out;
}

bool ContainsFoldedKey(std::string_view folded, std::string_view key) {
    return containsAtBoundary(folded, key, hasDoubleBytes(folded));
}

TTreeNode* FindNodeByText(const TSignalTree& tree, std::string_view text, int mode, const TTreeNode* selected) {
    const std::string key = FoldAnsiCase(text);
    if (key.empty()) return nullptr;
    const std::vector<TTreeNode*> nodes = nodesInOrder(tree);
    const auto count = static_cast<long>(nodes.size());
    long start = 0;
    long step = 1;
    if (mode == kFindNext || mode == kFindPrevious) {
        long at = -1;
        for (long i = 0; i < count; ++i)
            if (nodes[static_cast<size_t>(i)] == selected) at = i;
        if (at < 0) return nullptr;
        step = mode == kFindNext ? 1 : -1;
        start = at + step;
    } else if (mode == kFindFromEnd) {
        start = count - 1;
        step = -1;
    }
    std::string folded;
    for (long i = start; i >= 0 && i < count; i += step) {
        TTreeNode* node = nodes[static_cast<size_t>(i)];
        const bool doubleBytes = foldInto(node->Text, folded);
        if (containsAtBoundary(folded, key, doubleBytes)) return node;
    }
    return nullptr;
}

bool ChannelMatchesKeywords(const TChannelRecord& channel, std::string_view key1, std::string_view key2,
                            bool all) {
    if (key1.empty() && key2.empty()) return false;
    const std::array<const std::string*, 9> fields = {&channel.Name,  &channel.AdrNote, &channel.Field,
                                                      &channel.CodeA, &channel.NameA,   &channel.CodeB,
                                                      &channel.NameB, &channel.CodeC,   &channel.NameC};
    thread_local std::string folded;
    bool found1 = false;
    bool found2 = false;
    for (const std::string* field : fields) {
        if (field->empty()) continue;
        const bool doubleBytes = foldInto(*field, folded);
        if (!found1) found1 = containsAtBoundary(folded, key1, doubleBytes);
        if (!found2) found2 = containsAtBoundary(folded, key2, doubleBytes);
        if ((found1 || key1.empty()) && (found2 || key2.empty())) return true;
        if (!all && (found1 || found2)) return true;
    }
    if (all) return (found1 || key1.empty()) && (found2 || key2.empty());
    return found1 || found2;
}

int SearchSignals(TSignalTree& results, std::string_view keyword1, std::string_view keyword2, bool all) {
    const std::string key1 = FoldAnsiCase(trimmedView(keyword1));
    const std::string key2 = FoldAnsiCase(trimmedView(keyword2));
    if (key1.empty() && key2.empty()) return 0;
    int listed = 0;
    results.BeginUpdate();
    if (DataSourceMode == kDataSourceSideBySide) {
        while (!results.TopNodes().empty()) results.Delete(results.TopNodes().back().get());
        TTreeNode* lastRoot = nullptr;
        for (int row = 0; row < OpenedDataFileCount && row < static_cast<int>(OpenedDataFiles.size()); ++row) {
            const TOpenedDataFile& file = OpenedDataFiles[row];
            TTreeNode* root = nullptr;
            listed += listMatches(results, file.FileConnections, file.FileConnectionCount, key1, key2, all,
                                  [&](int index, const TConnection& connection) {
                                      if (root == nullptr) {
                                          root = results.AddChild(nullptr, file.FileName, kStateFileRoot);
                                          root->ImageIndex = row;
                                          lastRoot = root;
                                      }
                                      TTreeNode* node = results.AddChild(
                                          root, std::to_string(connection.Number) + ":" + connection.Note,
                                          kStateConnection);
                                      node->ImageIndex = index;
                                      return node;
                                  });
        }
        if (lastRoot != nullptr) results.SetExpanded(lastRoot, true);
    } else {
        if (results.TopNodes().empty()) results.AddChild(nullptr, "QOR Search", 0);
        ClearSignalTree(&results, true);
        TTreeNode* root = results.Root();
        root->StateIndex = kStateFileRoot;
        if (OpenedDataFileCount > 0 && !OpenedDataFiles.empty()) root->Text = OpenedDataFiles[0].FileName;
        listed = listMatches(results, Connections, ConnectionCount, key1, key2, all,
                             [&](int index, const TConnection& connection) {
                                 root->StateIndex = 0;
                                 root->ImageIndex = 0;
                                 TTreeNode* node =
                                     results.AddChild(root, FormatConnectionRef(connection), kStateConnection);
                                 node->ImageIndex = index;
                                 return node;
                             });
        results.SetExpanded(root, true);
    }
    results.EndUpdate();
    return listed;
}

}  // namespace qor
