/*
 * Adds, inserts and deletes connections for a node of the signal tree. Each edit first finds the
 * table the node stands for, the global one or, side by side, that of an opened file, and then the
 * node's place in it. The text line is turned into a connection by a parser that has to be
 * installed beforehand; without one nothing is added. Places count from 1, and entry 0 of a table
 * is no connection. Table, count and the places noted by the curves must change together, which
 * the insert and delete functions see to.
 */
#include "signals/ConnectionEdits.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "signals/SignalTreeBuild.h"

namespace qor {

namespace {

// A static inside the function is constructed on first use, so the parser can be installed at any
// time, even during static initialisation.
TConnectionLineParser& parserInUse() {
    static TConnectionLineParser parser;
    return parser;
}

// The table a node's edit works on and its connection count.
struct TTableRef {
    // Null when the row names no opened file; callers must test it before they use the table or
    // countOf.
    std::vector<TConnection>* Table = nullptr;
    int16_t* FileCount = nullptr;  // side by side: the file's count
};

// Outside the side-by-side mode the row is ignored and a null FileCount stands for the global
// ConnectionCount. The pointers lead into OpenedDataFiles and hold only while that container is
// not changed.
TTableRef tableOfRow(int row) {
    if (DataSourceMode != kDataSourceSideBySide) return {&Connections, nullptr};
    if (row < 0 || row >= OpenedDataFileCount || static_cast<size_t>(row) >= OpenedDataFiles.size())
        return {};
    TOpenedDataFile& file = OpenedDataFiles[row];
    return {&file.FileConnections, &file.FileConnectionCount};
}

int countOf(const TTableRef& ref) {
    return ref.FileCount != nullptr ? *ref.FileCount : ConnectionCount;
}

void setCount(const TTableRef& ref, int count) {
    if (ref.FileCount != nullptr)
        *ref.FileCount = static_cast<int16_t>(count);
    else
        ConnectionCount = count;
}

// True means refused, with the message already shown. `connections` is the count after the edit,
// and callers ask before they touch the table, so a refusal leaves everything as it was.
bool refusedSize(const std::string& line, int connections, TOwnerWindow owner) {
    if (connections > kMaxConnections) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, 0),
                       "At most " + std::to_string(kMaxConnections) + " connections can be configured.");
        return true;
    }
    if (ConnectionLineChannelCount(line) > kMaxConnectionChannels) {
        ShowMessageBox(owner, MessageBoxText(LangSection::Message, 0),
                       "A connection holds at most " + std::to_string(kMaxConnectionChannels) + " channels.");
        return true;
    }
    return false;
}

// The parent node's ImageIndex serves as the row of the opened file; -1 for a node without a
// parent, which tableOfRow rejects side by side.
int rowOfNode(const TTreeNode* node) {
    return node->Parent != nullptr ? node->Parent->ImageIndex : -1;
}

// A curve shown from a table notes the place of its connection there (TCurveSlot::ConnectionIndex), which
// the drawing, the loads and the templates read: an edit that moves connections moves the noted places with
// them, through `move`. Side by side, only the curves of the file whose table was edited (row); -1: every
// curve.
template <typename Move>
void moveNotedPlaces(int row, Move move) {
    // Held over the whole walk, so that code taking the same lock never sees some places moved and
    // others not.
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= kAreaCount; ++area)
        for (int slot = 1; slot <= kSlotsPerArea; ++slot) {
            TCurveSlot& curve = CurveSlots[area][slot];
            if (!IsCurveSlotUsed(curve) || curve.ConnectionNumber < 0 ||
                (row >= 0 && DataSourceMode == kDataSourceSideBySide && curve.FileRow != row))
                continue;
            curve.ConnectionIndex = static_cast<int16_t>(move(curve.ConnectionIndex));
        }
}

}  // namespace

void SetConnectionLineParser(TConnectionLineParser parser) {
    parserInUse() = std::move(parser);
}

bool ConnectionLineParserInstalled() {
    return static_cast<bool>(parserInUse());
}

int ConnectionLineChannelCount(const std::string& line) {
    std::string field = GetDelimitedField(line, 2, ",");
    // Removes every "CH" in either case, so "32CH" is read as 32. The search starts anew after
    // each removal and also catches a pair that only then came together.
    for (size_t p; (p = UpperAscii(field).find("CH")) != std::string::npos;) field.erase(p, 2);
    return SafeStrToInt(field);
}

bool AppendConnectionFromText(TTreeNode* node, const std::string& line, TOwnerWindow owner) {
    if (node == nullptr || !parserInUse()) return false;
    // Side by side the row comes from the topmost ancestor, so a node of any depth will do here,
    // unlike for an insert or delete.
    const int row = DataSourceMode == kDataSourceSideBySide ? node->TopLevelAncestor()->ImageIndex : 0;
    const TTableRef ref = tableOfRow(row);
    if (ref.Table == nullptr) return false;
    const int count = std::max(countOf(ref), 0) + 1;
    if (refusedSize(line, count, owner)) return false;
    // Entry 0 needs a place too: with 3 connections the new one is number 4 and the table must
    // have 5 entries. Nothing moves, so the places the curves noted stay right.
    if (ref.Table->size() < static_cast<size_t>(count) + 1) ref.Table->resize(static_cast<size_t>(count) + 1);
    parserInUse()(line, (*ref.Table)[count]);
    // Raised only after the parser has filled the entry, so the count does not cover a connection
    // not yet read.
    setCount(ref, count);
    return true;
}

bool InsertConnectionFromText(TTreeNode* node, const std::string& line, TOwnerWindow owner) {
    if (node == nullptr || node->Level() != 1 || !parserInUse()) return false;
    const int channels = ConnectionLineChannelCount(line);
    if (channels <= 0) return false;
    const int index = ConnectionIndexOfNode(node);
    // A node whose connection is not found in the table gives no place to insert at; the new
    // connection then goes to the end.
    if (index <= 0) return AppendConnectionFromText(node, line, owner);
    const TTableRef ref = tableOfRow(rowOfNode(node));
    if (ref.Table == nullptr) return false;
    const int count = countOf(ref) + 1;
    if (refusedSize(line, count, owner)) return false;
    std::vector<TConnection>& table = *ref.Table;
    // Cuts off spare entries behind the last connection, or adds missing ones. With 3 connections
    // count is 4, entries 0 to 3 stay, and the insert makes 5.
    table.resize(static_cast<size_t>(count));  // entries 0..count-1 in use
    // The new entry starts as a copy of the connection it pushes down, so whatever the parser does
    // not set keeps that neighbour's value.
    TConnection moved = table[index];
    table.insert(table.begin() + index, std::move(moved));
    // Taken only after the insert, which may move the table's memory.
    TConnection& inserted = table[index];
    parserInUse()(line, inserted);
    // Makes the channel list fit the parsed count, with entry 0 unused; the loop then gives each
    // channel its starting alarm, gain and type, whatever the copy or the parser left there.
    inserted.Channels.resize(static_cast<size_t>(std::max<int>(inserted.ChannelCount, 0)) + 1);
    for (size_t ch = 1; ch < inserted.Channels.size(); ++ch) {
        inserted.Channels[ch].ALM = 0;
        inserted.Channels[ch].Gain = 1;
        inserted.Channels[ch].Type = "REAL";
    }
    // The size includes entry 0: a table of 5 entries holds 4 connections. For the curves, an
    // insert at 2 leaves place 1 alone and turns 2 into 3.
    setCount(ref, static_cast<int>(table.size()) - 1);
    // The curves from the place of the new connection on move one place down with theirs.
    moveNotedPlaces(rowOfNode(node), [index](int place) { return place >= index ? place + 1 : place; });
    return true;
}

bool DeleteConnectionOfNode(TTreeNode* node) {
    if (node == nullptr || node->Level() != 1) return false;
    // Looked up before the erase, because the search compares the node with the table as it still
    // is.
    const int index = ConnectionIndexOfNode(node);
    if (index <= 0) return false;
    const TTableRef ref = tableOfRow(rowOfNode(node));
    if (ref.Table == nullptr || static_cast<size_t>(index) >= ref.Table->size()) return false;
    ref.Table->erase(ref.Table->begin() + index);
    setCount(ref, std::max(countOf(ref) - 1, 0));
    // The curves of the deleted connection note none; those after it move one place up with theirs.
    moveNotedPlaces(rowOfNode(node), [index](int place) {
        // Deleting place 2 turns 2 into 0, which is no connection, and 3 into 2; place 1 stays.
        if (place == index) return 0;
        return place > index ? place - 1 : place;
    });
    return true;
}

void ForgetNotedConnectionPlaces() {
    moveNotedPlaces(-1, [](int) { return 0; });
}

// Tries three ways in turn: the place noted in the node, the node's position among its connection
// siblings, and a search by number. The first two come first because a number alone cannot tell
// two connections with the same number apart. Each place is accepted only if the table has the
// node's number there, so a note outdated by an edit is passed over.
int ConnectionIndexOfNode(const TTreeNode* node) {
    if (node == nullptr) return 0;
    const int number = NodeNumber(node);
    const TTableRef ref = tableOfRow(DataSourceMode == kDataSourceSideBySide ? rowOfNode(node) : 0);
    // Uses ref.Table without a test; both callers below check it for null first.
    const auto holds = [&ref, number](int place) {
        return place >= 1 && place <= countOf(ref) && static_cast<size_t>(place) < ref.Table->size() &&
               (*ref.Table)[static_cast<size_t>(place)].Number == number;
    };
    // The place the tree noted when it listed the node, while the table still has that connection there.
    if (ref.Table != nullptr && holds(node->TableIndex)) return node->TableIndex;
    if (node->Parent != nullptr && ref.Table != nullptr) {
        // Counts only siblings that are connections, up to and including the node: the second of
        // them gives place 2, whatever other nodes lie between.
        int place = 0;
        for (const auto& sibling : node->Parent->Children) {
            if (sibling->StateIndex == kStateConnection) ++place;
            if (sibling.get() == node) break;
        }
        if (holds(place)) return place;
    }
    if (DataSourceMode == kDataSourceSideBySide) return FindFileConnectionIndex(rowOfNode(node), number);
    return FindConnectionIndex(number);
}

// The pointer leads into the table's vector; an append, insert or delete can make it invalid, so
// it should not be kept across edits.
TConnection* ConnectionOfNode(const TTreeNode* node) {
    const int index = ConnectionIndexOfNode(node);
    if (index <= 0) return nullptr;
    const TTableRef ref = tableOfRow(DataSourceMode == kDataSourceSideBySide ? rowOfNode(node) : 0);
    if (ref.Table == nullptr || static_cast<size_t>(index) >= ref.Table->size()) return nullptr;
    return &(*ref.Table)[static_cast<size_t>(index)];
}

const std::vector<TConnection>* ConnectionTableOfNode(const TTreeNode* node, int* count) {
    // A null node asks for row 0: the global table or, side by side, that of the first opened
    // file. Without a table the count is set to 0 and the result is null.
    const TTableRef ref =
        tableOfRow(node != nullptr && DataSourceMode == kDataSourceSideBySide ? rowOfNode(node) : 0);
    if (count != nullptr) *count = ref.Table != nullptr ? countOf(ref) : 0;
    return ref.Table;
}

}  // namespace qor
