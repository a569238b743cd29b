/*
 * Converts the channels of a connection into a matrix of text cells and back, without touching any
 * window. Row n of the matrix is channel n, row 0 is unused, and the columns follow the order of
 * ChannelGridHeaders. ChannelGridCells makes the matrix to be shown, and a copy of it serves as
 * the baseline for the two later steps. ChannelGridRefusal must find nothing wrong before
 * StoreChannelGridCells writes the cells that differ from that baseline. The last two functions
 * turn blocks of cells into tab-separated text and put such text back into a matrix.
 */
#include "signals/config/ChannelGridModel.h"

#include <algorithm>

#include "model/FieldCuts.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {

// The position in this list is the column number used throughout: rowOf, the store, the checks and
// the type column of the dialog all depend on it. The flag picks the message texts over the label
// texts, and a negative key leaves the header blank.
const std::array<TGridHeader, kChannelGridColumns> ChannelGridHeaders = {{
    {false, -1},   // the channel label
    {false, 72},   // "Name"
    {false, 77},   // "Style"
    {false, 796},  // "Address / Note"
    {false, 4},    // "Unit"
    {false, 74},   // "length"
    {false, 75},   // "Offset"
    {false, 76},   // "Factor"
    {false, 502},  // "Group"
    {true, 119},   // "Modbus address"
}};

namespace {

// The widths serve both the refusal in kGridWidthColumns and the cuts in StoreChannelGridCells, so
// what passes the check is not shortened later.
constexpr size_t kGridNameWidth = 160;
constexpr size_t kGridTypeWidth = 7;
constexpr size_t kGridNoteWidth = 63;
constexpr size_t kGridUnitWidth = 12;
constexpr size_t kGridGroupWidth = 16;
constexpr size_t kGridModbusWidth = kModbusAdrWidth;

constexpr int kGridTextRefusedKey = 1266;  // %1 the channel and column, %2 the text typed
constexpr int kGridTextTooLongKey = 1407;  // %1 the channel and column, %2 the text typed, %3 the width
constexpr int kNotAnEntryKey = 1259;       // %1 the channel and column, %2 the text typed, %3 the entries
constexpr size_t kGridTypeColumn = 2;

// The text columns whose characters Config.csv cannot all hold, with what it turns into blanks there: the
// unit (colons too), the Modbus address and the group.
struct TGridTextColumn {
    int Column;
    bool Colons;
};
constexpr TGridTextColumn kGridTextColumns[] = {{4, true}, {8, false}, {9, false}};

// The text columns Config.csv keeps to a width (in bytes of its code page), as the save cuts them.
struct TGridWidthColumn {
    size_t Column;
    size_t Width;
};
constexpr TGridWidthColumn kGridWidthColumns[] = {{1, kGridNameWidth},
                                                  {3, kGridNoteWidth},
                                                  {4, kGridUnitWidth},
                                                  {8, kGridGroupWidth},
                                                  {9, kGridModbusWidth}};

// Comma, carriage return and line feed count in each checked column, the colon only where asked:
// "m:s" is caught as a unit but passes as a group.
bool storedOtherwise(std::string_view text, bool colons) {
    return std::any_of(text.begin(), text.end(), [colons](char c) {
        return c == ',' || c == '\r' || c == '\n' || (colons && c == ':');
    });
}

// The numbers are shown rounded, the offset to three decimals and the factor to six. An offset of
// 0.12345 therefore loses digits on screen, which is why unchanged cells must not be written back.
TChannelGridRow rowOf(int n, const TChannelRecord& channel) {
    return {"CH" + std::to_string(n),
            channel.Name,
            channel.Type,
            channel.AdrNote,
            channel.Unit,
            std::to_string(channel.Len),
            FormatDialogNumber("%.3f", channel.Offset),
            FormatDialogNumber("%.6f", channel.Gain),
            channel.Group,
            channel.ModbusAdr};
}

}  // namespace

// Takes the smaller of the declared count and the records really present, so channels 1 to the
// result can be addressed. A count of 10 with 6 records gives 5, and an empty record list gives 0
// instead of -1.
int ChannelGridChannelCount(const TConnection& connection) {
    const int records = static_cast<int>(connection.Channels.size()) - 1;  // record 0 is no channel
    return std::max(std::min<int>(connection.ChannelCount, records), 0);
}

TChannelGridCells ChannelGridCells(const TConnection& connection) {
    const int count = ChannelGridChannelCount(connection);
    // Three channels give 4 rows; no channels give 2, the unused row 0 and one blank row, so that
    // the table is not empty.
    TChannelGridCells cells(static_cast<size_t>(std::max(count, 1)) + 1);
    for (int n = 1; n <= count; ++n) cells[static_cast<size_t>(n)] = rowOf(n, connection.Channels[n]);
    return cells;
}

// Writes cell by cell only what differs from the baseline, which keeps the full precision of
// numbers and the long texts the user did not touch. Returns false only when the connection has no
// channels; true does not mean that something changed.
bool StoreChannelGridCells(TConnection& connection, const TChannelGridCells& cells,
                           const TChannelGridCells& shown) {
    const int count = ChannelGridChannelCount(connection);
    if (count <= 0) return false;
    // Rows beyond the channels are ignored, and channels beyond the rows keep their values; no
    // channel is added or removed.
    const int rows = std::min<int>(static_cast<int>(cells.size()) - 1, count);
    for (int n = 1; n <= rows; ++n) {
        const TChannelGridRow& row = cells[static_cast<size_t>(n)];
        // A row without a baseline counts as changed in every column, so all its fields are
        // written.
        const TChannelGridRow* before =
            static_cast<size_t>(n) < shown.size() ? &shown[static_cast<size_t>(n)] : nullptr;
        const auto changed = [&](int column) {
            return before == nullptr || (*before)[column] != row[column];
        };
        TChannelRecord& channel = connection.Channels[n];
        NameFieldChannel(connection.Number, n);
        if (changed(1)) channel.Name = CutToFieldWidth(row[1], kGridNameWidth, "Name");
        if (changed(2)) channel.Type = CutToFieldWidth(row[2], kGridTypeWidth, "Type");
        if (changed(3)) channel.AdrNote = CutToFieldWidth(row[3], kGridNoteWidth, "Adr/note");
        if (changed(4)) channel.Unit = CutToFieldWidth(row[4], kGridUnitWidth, "Unit");
        // The number cells as their rules read them (the grid's OK let them through).
        const auto number = [&row](int column, std::string TChannelFields::*field) {
            // The rule is chosen by the type now in the row, the same way the refusal chose it, so
            // both read the typed text alike.
            return TypedNumber(row[column], ChannelFieldRule(field, row[2]));
        };
        // The length is kept in 16 bits and the mask takes the low ones: 65537 would be stored as
        // 1. Any tighter limit has to come from the field's rule.
        if (changed(5))
            channel.Len =
                static_cast<uint16_t>(static_cast<uint32_t>(number(5, &TChannelFields::Length)) & 0xFFFFu);
        if (changed(6)) channel.Offset = static_cast<float>(number(6, &TChannelFields::Offset));
        if (changed(7)) channel.Gain = static_cast<float>(number(7, &TChannelFields::Factor));
        if (changed(8)) channel.Group = CutToFieldWidth(row[8], kGridGroupWidth, "Group");
        if (changed(9)) channel.ModbusAdr = CutToFieldWidth(row[9], kGridModbusWidth, "ModbusAdr");
    }
    return true;
}

// The refusal compares with these spellings exactly, so a typed "int" does not pass for "INT". The
// longest entries have 7 characters and fit kGridTypeWidth.
const std::vector<std::string>& ChannelGridTypeEntries() {
    // The types whose layout a connection knows, as Config.csv stores them.
    static const std::vector<std::string> entries = {"SINT",  "BYTE",  "INT",    "WORD",    "DINT",
                                                     "DWORD", "INT64", "UINT64", "REAL",    "DOUBLE",
                                                     "BIT",   "CHAR",  "STRING", "LSTRING", "DATETIM"};
    return entries;
}

// Ties each number column to the channel field whose rule it obeys. The store names the same three
// columns on its own, so a further number column needs a line there too.
const std::vector<TChannelGridNumberColumn>& ChannelGridNumberColumns() {
    static const std::vector<TChannelGridNumberColumn> columns = {
        {5, &TChannelFields::Length}, {6, &TChannelFields::Offset}, {7, &TChannelFields::Factor}};
    return columns;
}

// Checks in four passes over the whole table: types, numbers, characters, then widths. The first
// hit is returned, so a wrong type in row 9 is reported before a wrong length in row 2. Types come
// first because the number rules depend on them.
TChannelGridRefusal ChannelGridRefusal(const TChannelGridCells& cells, const TChannelGridCells& shown,
                                       const std::function<std::string(int column)>& header) {
    // A changed type (typed, or pasted past the list) is one of the list; a type the file held is kept.
    const std::vector<std::string>& types = ChannelGridTypeEntries();
    for (size_t n = 1; n < cells.size(); ++n) {
        const std::string& type = cells[n][kGridTypeColumn];
        // Clearing a type is refused as well, since the empty text is not in the list, unless the
        // row was shown without one.
        if ((n < shown.size() && type == shown[n][kGridTypeColumn]) ||
            std::find(types.begin(), types.end(), type) != types.end())
            continue;
        std::string list;
        for (const std::string& entry : types) list += (list.empty() ? "" : ", ") + entry;
        return {static_cast<int>(n), static_cast<int>(kGridTypeColumn),
                FillTextArgs(LangText(LangSection::Label, kNotAnEntryKey),
                             {cells[n][0] + " " + header(kGridTypeColumn), type, list})};
    }
    for (size_t n = 1; n < cells.size(); ++n)
        for (const TChannelGridNumberColumn& column : ChannelGridNumberColumns()) {
            const auto c = static_cast<size_t>(column.Column);
            const std::string label = cells[n][0] + " " + header(column.Column);
            // A new type can change the rule for a number the user left alone. The comparison with
            // the rule of the type shown passes this on, so an unchanged text is not judged by its
            // text alone.
            const TNumberRule rule = ChannelFieldRule(column.Field, cells[n][2]);
            std::string message =
                n < shown.size() ? ChangedFieldRefusal(label, cells[n][c], shown[n][c], rule,
                                                       rule == ChannelFieldRule(column.Field, shown[n][2]))
                                 : NumberFieldRefusal(label, cells[n][c], rule);
            if (!message.empty()) return {static_cast<int>(n), column.Column, std::move(message)};
        }
    // A text Config.csv would store with blanks in place of some characters is refused where it was typed.
    for (size_t n = 1; n < cells.size(); ++n)
        for (const TGridTextColumn& column : kGridTextColumns) {
            const auto c = static_cast<size_t>(column.Column);
            const std::string& text = cells[n][c];
            if ((n < shown.size() && text == shown[n][c]) || !storedOtherwise(text, column.Colons)) continue;
            return {static_cast<int>(n), column.Column,
                    FillTextArgs(LangText(LangSection::Label, kGridTextRefusedKey),
                                 {cells[n][0] + " " + header(column.Column), text})};
        }
    // A text longer than its column keeps is refused where it was typed, not cut when it is stored.
    for (size_t n = 1; n < cells.size(); ++n)
        for (const TGridWidthColumn& column : kGridWidthColumns) {
            const std::string& text = cells[n][column.Column];
            // The size counts bytes, so a character of two bytes uses up two. A group of exactly
            // 16 bytes passes and one of 17 is refused.
            if ((n < shown.size() && text == shown[n][column.Column]) || text.size() <= column.Width) continue;
            const int c = static_cast<int>(column.Column);
            return {static_cast<int>(n), c,
                    FillTextArgs(LangText(LangSection::Label, kGridTextTooLongKey),
                                 {cells[n][0] + " " + header(c), text, std::to_string(column.Width)})};
        }
    return {};
}

// All four bounds are inclusive and count in the matrix. Bottom and right are clipped to it, while
// top and left are used as given and must not be negative. Rows are joined by line breaks with
// none at the end, so a single cell is copied as its bare text.
std::string ChannelGridBlockText(const TChannelGridCells& cells, int top, int left, int bottom, int right) {
    std::string text;
    for (int r = top; r <= bottom && r < static_cast<int>(cells.size()); ++r) {
        if (r > top) text += "\r\n";
        for (int c = left; c <= right && c < kChannelGridColumns; ++c) {
            if (c > left) text += '\t';
            text += cells[static_cast<size_t>(r)][static_cast<size_t>(c)];
        }
    }
    return text;
}

// Overwrites cells from the given corner on and never adds rows or columns. With corner row 2,
// column 4, the lines "mA<tab>2", an empty one and "V" put mA and 2 into columns 4 and 5 of row 2,
// leave row 3 alone and put V into column 4 of row 4.
void PasteChannelGridText(TChannelGridCells& cells, int top, int left, std::string_view text) {
    // Keeps the unused row 0 and the label column out of reach, also when the caller had no
    // current cell.
    top = std::max(top, 1);
    left = std::max(left, 1);
    size_t start = 0;
    for (int k = 0; start <= text.size(); ++k) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Lines may end in a line feed alone or with a carriage return before it; left in, the
        // latter would become part of the last cell.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const int row = top + k;
        if (row >= static_cast<int>(cells.size())) break;
        // An empty line uses up its row but changes nothing, so the line break many programs put
        // at the end of a copied block does not clear the next channel.
        if (!line.empty()) {
            size_t cellStart = 0;
            // Running up to and including the line's length makes a trailing tab count: "5<tab>"
            // writes 5 and then empties the cell to its right.
            for (int i = 0; cellStart <= line.size(); ++i) {
                size_t cellEnd = line.find('\t', cellStart);
                if (cellEnd == std::string_view::npos) cellEnd = line.size();
                const int column = left + i;
                // Cells past the last column are dropped; they do not wrap into the next row.
                if (column >= kChannelGridColumns) break;
                cells[static_cast<size_t>(row)][static_cast<size_t>(column)] =
                    std::string(line.substr(cellStart, cellEnd - cellStart));
                cellStart = cellEnd + 1;
            }
        }
        if (end == text.size()) break;
        start = end + 1;
    }
}

}  // namespace qor
