#pragma once
// The table of the channel grid editor: one row per channel of a connection with its nine most used fields
// (name, type, address or note, unit, length, offset, factor, group, Modbus address), the tab-separated
// clipboard form of a block of cells, and the write-back into the channel records.
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Systems.h"
#include "signals/config/ChannelEditModel.h"

namespace qor {

inline constexpr int kChannelGridColumns = 10;
using TChannelGridRow = std::array<std::string, kChannelGridColumns>;
// Row 0 is the header row; column 0 the channel label.
using TChannelGridCells = std::vector<TChannelGridRow>;

// The header texts of columns 1..9 come from the text table: Label entry per column (column 9 is a Message
// entry).
struct TGridHeader {
    bool Message;
    int Key;
};
extern const std::array<TGridHeader, kChannelGridColumns> ChannelGridHeaders;

// The channels the grid shows and writes back: the connection's channel count, within its records.
int ChannelGridChannelCount(const TConnection& connection);
// The rows of a connection's channels: row n = channel n ("CH" n and the fields as shown); a connection
// without channels gives one empty data row, which holds no channel (nothing typed there could be kept).
// Row 0 is left empty for the caller's headers.
TChannelGridCells ChannelGridCells(const TConnection& connection);

// Writes rows 1..min(rows - 1, ChannelCount) back into channels 1.., each field cut to its width. A cell
// equal to what `shown` held for it leaves the record's value as it was (so the three decimals of the
// offset column cost nothing unless the user typed there). False when the connection has no channels.
bool StoreChannelGridCells(TConnection& connection, const TChannelGridCells& cells,
                           const TChannelGridCells& shown);

// The types the type column takes (a fixed list).
const std::vector<std::string>& ChannelGridTypeEntries();

// The number columns and the channel editor's fields whose rules they follow.
struct TChannelGridNumberColumn {
    int Column;
    std::string TChannelFields::*Field;
};
const std::vector<TChannelGridNumberColumn>& ChannelGridNumberColumns();

// The first changed type that is none of the list, else the first changed cell of the number columns that its
// field cannot hold (by the rule of the row's type), else the first changed cell of the unit, Modbus address
// and group columns holding a character Config.csv stores as a blank there (a comma or line break; in the
// unit a colon too), else the first changed text cell longer than Config.csv keeps in its column, as its row
// and column and the message naming the channel and the column by `header`; row 0 when every changed cell
// holds.
struct TChannelGridRefusal {
    int Row = 0;
    int Column = 0;
    std::string Message;
};
TChannelGridRefusal ChannelGridRefusal(const TChannelGridCells& cells, const TChannelGridCells& shown,
                                       const std::function<std::string(int column)>& header);

// The block top..bottom x left..right: tabs between cells, CR LF between rows, no line end after the last.
std::string ChannelGridBlockText(const TChannelGridCells& cells, int top, int left, int bottom, int right);
// Pastes text at (top, left): line k to row top + k, tab-separated cell i to column left + i; cells beyond
// the last row or column are dropped, empty lines leave their row unchanged. Row 0 and column 0 are never
// written.
void PasteChannelGridText(TChannelGridCells& cells, int top, int left, std::string_view text);

}  // namespace qor
