/*
 * Matches keywords against 8-bit texts in which a character may take two bytes, and uses this for
 * two searches. Keywords are folded to lower case once, while the searched texts stay raw and are
 * folded byte by byte during the comparison, so no copy is made per text. FindNodeByText flattens
 * a tree into a list and steps through it in either direction. SearchSignals walks the connection
 * tables through listMatches, tests each channel with ChannelMatchesKeywords and builds result
 * nodes only where something matched.
 */
#include "signals/search/TreeSearch.h"

#include <array>
#include <cstring>
#include <vector>

#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsv.h"
#include "platform/SystemReason.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

namespace {

// The range of GBK lead bytes. Trail bytes can fall in the same range or among the ASCII letters,
// so a byte's role depends on what stands before it.
bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

std::string_view trimmedView(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Folds into `out`.
void foldInto(std::string_view text, std::string& out) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The pair is copied unchanged, because a trail byte such as 0x41 looks like "A" and
        // folding it would turn the character into another one. A lead byte at the very end has no
        // partner and is handled as a single byte.
        if (isLeadByte(c) && i + 1 < text.size()) {
            out[i] = text[i];
            out[i + 1] = text[i + 1];
            ++i;
        } else {
            out[i] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
    }
}

// Built at compile time with the same mapping as foldInto. The two must agree, or a folded key
// would no longer match its own text.
constexpr std::array<unsigned char, 256> kFoldTable = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return table;
}();

// Whether the raw text at byte i (a character boundary) holds the folded key, folding as it compares.
bool keyAt(const unsigned char* t, size_t n, size_t i, std::string_view key) {
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const size_t m = key.size();
    // From here on every t[i + j] with j below m lies inside the text.
    if (i + m > n) return false;
    for (size_t j = 0; j < m;) {
        const unsigned char a = t[i + j];
        if (isLeadByte(a) && i + j + 1 < n) {
            // Both bytes must be equal without folding: 0xB0 0x41 does not match 0xB0 0x61. A key
            // that ends between the two bytes fails as well.
            if (j + 1 >= m || a != k[j] || t[i + j + 1] != k[j + 1]) return false;
            j += 2;
        } else {
            if (kFoldTable[a] != k[j]) return false;
            ++j;
        }
    }
    return true;
}

// True when byte p starts a character: the bytes 0x81..0xFE right before it pair up as lead and trail
// bytes from the last byte outside that range (which always ends a character).
bool atCharacterStart(const unsigned char* t, size_t p) {
    size_t run = 0;
    while (run < p && isLeadByte(t[p - 1 - run])) ++run;
    // An even run means the bytes before p form whole pairs. In 0xB0 0xA1 0x41 the last byte has a
    // run of 2 and starts a character; in 0xB0 0x41 the run is 1, so 0x41 is a trail byte.
    return run % 2 == 0;
}

const unsigned char* nextByteOf(const unsigned char* from, const unsigned char* end, unsigned char c) {
    return static_cast<const unsigned char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
}

// Whether the raw text holds the folded key at a character boundary. Candidates are the places of the
// key's first byte in either letter case (memchr, fast on long texts); each is checked where it stands.
bool containsKeyRaw(std::string_view text, std::string_view key) {
    if (key.empty() || key.size() > text.size()) return false;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    // One past the last place where the key still fits: a text of 10 bytes and a key of 4 leave
    // the starts 0..6. The size check above keeps this from falling before the text.
    const unsigned char* end = t + text.size() - key.size() + 1;
    const auto first = static_cast<unsigned char>(key[0]);
    // The key is already lower case, so only its first letter's capital needs a second scan; for
    // other bytes both values are the same and that scan is left out.
    const unsigned char other = first >= 'a' && first <= 'z' ? static_cast<unsigned char>(first - 32) : first;
    const unsigned char* lower = nextByteOf(t, end, first);
    const unsigned char* upper = other != first ? nextByteOf(t, end, other) : nullptr;
    while (lower != nullptr || upper != nullptr) {
        // Takes the nearer of the two candidates, and only the scan that supplied it moves on, so
        // the places are tried from left to right without repeats.
        const bool takeLower = upper == nullptr || (lower != nullptr && lower < upper);
        const unsigned char* at = takeLower ? lower : upper;
        const auto p = static_cast<size_t>(at - t);
        if (atCharacterStart(t, p) && keyAt(t, text.size(), p, key)) return true;
        if (takeLower)
            lower = nextByteOf(at + 1, end, first);
        else
            upper = nextByteOf(at + 1, end, other);
    }
    return false;
}

// A flat list allows stepping backwards, which the tree walk alone does not offer. The pointers
// hold only as long as no node is deleted.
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
    // Tables are used from index 1, so the last valid index is size - 1. A count of 5 with a table
    // of 4 entries gives 3, and an empty table gives -1, so the loop does not run.
    const int connections = std::min<int>(count, static_cast<int>(table.size()) - 1);
    for (int c = 1; c <= connections; ++c) {
        const TConnection& connection = table[c];
        TTreeNode* connectionNode = nullptr;
        const int channels =
            std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
        for (int n = 1; n <= channels; ++n) {
            // The connection's node is made at its first match, so connections without a hit leave
            // no empty branch, and later matches share the same node.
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

bool ContainsFoldedKey(std::string_view text, std::string_view key) {
    return containsKeyRaw(text, key);
}

TTreeNode* FindNodeByText(const TSignalTree& tree, std::string_view text, int mode,
                          const TTreeNode* selected) {
    const std::string key = FoldAnsiCase(text);
    if (key.empty()) return nullptr;
    const std::vector<TTreeNode*> nodes = nodesInOrder(tree);
    const auto count = static_cast<long>(nodes.size());
    long start = 0;
    long step = 1;
    if (mode == kFindNext || mode == kFindPrevious) {
        // Stays -1 when the selection is null or not in this tree, which ends the search without a
        // hit.
        long at = -1;
        for (long i = 0; i < count; ++i)
            if (nodes[static_cast<size_t>(i)] == selected) at = i;
        if (at < 0) return nullptr;
        step = mode == kFindNext ? 1 : -1;
        // Starts beside the selection, so the selected node is never its own hit. With 5 nodes and
        // the last one selected, next starts at 5, outside the list, and finds nothing: the search
        // does not wrap around.
        start = at + step;
    } else if (mode == kFindFromEnd) {
        start = count - 1;
        step = -1;
    }
    for (long i = start; i >= 0 && i < count; i += step) {
        TTreeNode* node = nodes[static_cast<size_t>(i)];
        if (ContainsFoldedKey(node->Text, key)) return node;
    }
    return nullptr;
}

bool ChannelMatchesKeywords(const TChannelRecord& channel, std::string_view key1, std::string_view key2,
                            bool all) {
    if (key1.empty() && key2.empty()) return false;
    // Pointers spare copying nine strings for every channel tested.
    const std::array<const std::string*, 9> fields = {&channel.Name,  &channel.AdrNote, &channel.Field,
                                                      &channel.CodeA, &channel.NameA,   &channel.CodeB,
                                                      &channel.NameB, &channel.CodeC,   &channel.NameC};
    const auto anyField = [&fields](std::string_view key) {
        for (const std::string* field : fields)
            if (!field->empty() && containsKeyRaw(*field, key)) return true;
        return false;
    };
    // One keyword settles most channels: "and" fails without the first, "or" succeeds with it.
    if (all) return (key1.empty() || anyField(key1)) && (key2.empty() || anyField(key2));
    // An empty keyword must not count as a match here, whereas with "and" it is simply left out of
    // the condition.
    return (!key1.empty() && anyField(key1)) || (!key2.empty() && anyField(key2));
}

int SearchSignals(TSignalTree& results, std::string_view keyword1, std::string_view keyword2, bool all) {
    // Trimmed before folding, because the key comparison takes every byte of the key as
    // significant, blanks included.
    const std::string key1 = FoldAnsiCase(trimmedView(keyword1));
    const std::string key2 = FoldAnsiCase(trimmedView(keyword2));
    // Returns before the tree is touched, so the previous results remain visible.
    if (key1.empty() && key2.empty()) return 0;
    int listed = 0;
    // Needs the matching EndUpdate below; a return added between the two would leave the update
    // open.
    results.BeginUpdate();
    if (DataSourceMode == kDataSourceSideBySide) {
        while (!results.TopNodes().empty()) results.Delete(results.TopNodes().back().get());
        TTreeNode* lastRoot = nullptr;
        for (int row = 0; row < OpenedDataFileCount && row < static_cast<int>(OpenedDataFiles.size());
             ++row) {
            const TOpenedDataFile& file = OpenedDataFiles[row];
            TTreeNode* root = nullptr;
            listed += listMatches(results, file.FileConnections, file.FileConnectionCount, key1, key2, all,
                                  [&](int index, const TConnection& connection) {
                                      // The file's root is made with its first matching
                                      // connection, so files without hits do not appear.
                                      if (root == nullptr) {
                                          root = results.AddChild(nullptr, file.FileName, kStateFileRoot);
                                          root->ImageIndex = row;
                                          lastRoot = root;
                                      }
                                      TTreeNode* node = results.AddChild(
                                          root, std::to_string(connection.Number) + ":" + connection.Note,
                                          kStateConnection);
                                      node->ImageIndex = index;
                                      // The position in the connection table, not the connection's
                                      // own number, which only goes into the text.
                                      node->TableIndex = index;
                                      return node;
                                  });
        }
        // Only the root of the last file with matches is opened here.
        if (lastRoot != nullptr) results.SetExpanded(lastRoot, true);
    } else {
        // The tree can be empty after a side-by-side search without hits, and the code below needs
        // a root to write to.
        if (results.TopNodes().empty()) results.AddChild(nullptr, "QOR Search", 0);
        ClearSignalTree(&results, true);
        TTreeNode* root = results.Root();
        root->StateIndex = kStateFileRoot;
        if (OpenedDataFileCount > 0 && !OpenedDataFiles.empty()) root->Text = ShownFileName(OpenedDataFiles[0].FileName);
        listed = listMatches(results, Connections, ConnectionCount, key1, key2, all,
                             [&](int index, const TConnection& connection) {
                                 // Runs only when a connection has a match, so after a search
                                 // without hits the root keeps kStateFileRoot. Repeating it for
                                 // further connections changes nothing.
                                 root->StateIndex = 0;
                                 root->ImageIndex = 0;
                                 TTreeNode* node = results.AddChild(root, FormatConnectionRef(connection),
                                                                    kStateConnection);
                                 node->ImageIndex = index;
                                 node->TableIndex = index;
                                 return node;
                             });
        results.SetExpanded(root, true);
    }
    results.EndUpdate();
    return listed;
}

}  // namespace qor
