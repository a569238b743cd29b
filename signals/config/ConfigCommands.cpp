/*
 * Changes the connection table in memory for the commands of the signal tree. Connections count
 * from 1, so a table of n connections needs n + 1 slots. An edit writes the records and the count
 * first and calls FinishConnectionEdit last, so that this step works on the finished state.
 * Commands on a channel go from the tree node to its record, and a paste then brings the node in
 * line with the record.
 */
#include "signals/config/ConfigCommands.h"

#include <algorithm>

#include "datasources/ChannelLookups.h"
#include "datasources/ConfigurationSource.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/FieldCuts.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "platform/PlatformPaths.h"
#include "signals/ConnectionEdits.h"
#include "signals/SignalTreeBuild.h"
#include "signals/TreeCommandHooks.h"

namespace qor {

namespace {

constexpr int kLogicalsKind = 37;
constexpr size_t kNameWidth = 160;
constexpr size_t kFieldWidth = 45;
constexpr size_t kNoteWidth = 63;
constexpr size_t kUnitWidth = 12;

// The search goes on behind the inserted text, so a replacement that itself contains `from` is not
// replaced again. `from` must not be empty: an empty text is found at every position and the loop
// would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// With number 8, "[0:3] + abs([0:4])" becomes "[8:3]+ABS([8:4])". The cut comes last, so blanks
// use up none of the field's width.
std::string logicalsField(const std::string& expression, int32_t number) {
    std::string field = replaceAll(expression, "[0:", "[" + std::to_string(number) + ":");
    field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
    std::transform(field.begin(), field.end(), field.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return CutToFieldWidth(field, kFieldWidth, "Field");
}

}  // namespace

std::string ProgramConfigCsvPath() {
    return mapWindowsPath(ExeDir + "\\Config.csv");
}

void ApplyConnectionLine(TConnection* connection, const std::string& line) {
    if (connection == nullptr) return;
    ParseConnectionHeader(line, *connection);
    FinishConnectionEdit();
}

int32_t AppendLogicalsConnection() {
    if (TreeCommandHooks.LoadLogicals) TreeCommandHooks.LoadLogicals();
    // Logical signals count from 1, so the last index is size - 1; the smaller value keeps the
    // loop below inside the list.
    const int count = std::min<int>(LogicalSignalCount, static_cast<int>(LogicalSignals.size()) - 1);
    if (count <= 0 || ConnectionCount >= kMaxConnections) return 0;
    const int channels = std::min(count, kMaxConnectionChannels);
    int32_t number = 0;
    // Numbers need not follow the table order, so every record is looked at: with 3, 9 and 5 in
    // use the new number is 10, and an empty table gives 1.
    for (int k = 1; k <= ConnectionCount && k < static_cast<int>(Connections.size()); ++k)
        number = std::max(number, Connections[k].Number);
    ++number;
    const int index = ConnectionCount + 1;
    // The table can be longer than its count, as DeleteAllConnections keeps its size, so it grows
    // only when the slot is missing.
    if (static_cast<int>(Connections.size()) <= index) Connections.resize(static_cast<size_t>(index) + 1);
    TConnection connection;
    connection.Number = number;
    connection.ChannelCount = static_cast<int16_t>(channels);
    connection.PeriodMs = BasePeriodMs;
    connection.Kind = kLogicalsKind;
    connection.Note = "Logicals";
    connection.Channels.resize(static_cast<size_t>(channels) + 1);
    for (int g = 1; g <= channels; ++g) {
        const TLogical& logical = LogicalSignals[g];
        TChannelRecord& channel = connection.Channels[g];
        NameFieldChannel(number, g);
        channel.Name = CutToFieldWidth(logical.Name, kNameWidth, "Name");
        channel.Field = logicalsField(logical.Expression, number);
        channel.AdrNote = CutToFieldWidth(logical.Note, kNoteWidth, "Adr/note");
        channel.Unit = CutToFieldWidth(logical.Unit, kUnitWidth, "Unit");
        channel.Offset = 0;
        channel.Gain = 1;
        channel.Type = "REAL";
    }
    Connections[index] = std::move(connection);
    ConnectionCount = index;
    FinishConnectionEdit();
    return number;
}

TChannelRecord* ChannelRecordOfNode(const TTreeNode* node) {
    // Nodes below a channel have a parent and a grandparent too, so the level has to be tested as
    // well.
    if (node == nullptr || node->Parent == nullptr || node->Parent->Parent == nullptr || node->Level() != 2)
        return nullptr;
    const int row = node->Parent->Parent->ImageIndex;
    const int index = ConnectionIndexOfNode(node->Parent);
    TChannelRecord* record = nullptr;
    return GetChannelRecord(row, index, NodeNumber(node), &record) ? record : nullptr;
}

// Name " Speed " with note "motor" on channel 3 gives "3:Speed(motor)". A note of blanks counts as
// none, and the name then keeps its own blanks: "3: Speed ".
std::string PastedChannelNodeText(int channel, const TChannelRecord& record) {
    const auto trimmed = [](const std::string& text) {
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) return std::string();
        return text.substr(first, text.find_last_not_of(' ') - first + 1);
    };
    const std::string note = trimmed(record.AdrNote);
    if (note.empty()) return std::to_string(channel) + ":" + record.Name;
    return std::to_string(channel) + ":" + trimmed(record.Name) + "(" + note + ")";
}

bool PasteChannelRecord(TSignalTree& tree, TTreeNode* node, const std::optional<TChannelRecord>& copied) {
    if (!copied.has_value()) return false;
    // The node is expanded before its record is looked up, so a node that names no channel may
    // have been expanded although the result is false.
    ExpandChannelNode(&tree, node, tree.GroupFlag, tree.GroupKind);
    TChannelRecord* target = ChannelRecordOfNode(node);
    if (target == nullptr) return false;
    *target = *copied;
    FinishConnectionEdit();
    RebuildChannelNode(&tree, node, NodeNumber(node), *target);
    node->Text = PastedChannelNodeText(NodeNumber(node), *target);
    tree.NodeChanged(node);
    return true;
}

void DeleteAllConnections() {
    // Without this name ConfigCsvSaveTarget falls back to the server folder's or the program
    // folder's Config.csv, so a later save no longer aims at the file read before.
    OnlineConfigFileName.clear();
    // The tables keep their size (readers index them); every record is emptied.
    for (TConnection& connection : Connections) connection = TConnection{};
    ConnectionCount = 0;
    CloseOpenedDataFiles();
    for (TOpenedDataFile& file : OpenedDataFiles) {
        for (TConnection& connection : file.FileConnections) connection = TConnection{};
        file.FileConnectionCount = 0;
    }
    ForgetNotedConnectionPlaces();
    FinishConnectionEdit();
}

}  // namespace qor
