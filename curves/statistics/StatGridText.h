#pragma once
// Texts made from the statistics grid: the whole grid and the marked cells for the clipboard, and the CSV
// export. Cells are 8-bit texts as shown.
#include <functional>
#include <string>

#include "curves/statistics/StatGridRows.h"

namespace qor {

// A grid of texts: its size and a cell reader (column, row).
struct TGridCells {
    int Rows = 0;
    int Cols = 0;
    std::function<std::string(int col, int row)> Cell;
};
TGridCells CellsOf(const TStatGridTable& grid);

// Every cell of every row (header and row numbers included): cells joined by a tab, rows by CR LF, nothing
// before the first cell or after the last.
std::string GridClipboardText(const TGridCells& grid);

// The marked cells of rows 1.. and columns 1.. (the fixed row and column left out) in order: a tab between
// the cells of one row, CR LF before the first marked cell of every later row. With inMilliseconds the first
// marked cell (only that one) is replaced by its duration in milliseconds.
std::string SelectedCellsText(const TGridCells& grid, const std::function<bool(int row, int col)>& marked,
                              bool inMilliseconds);

// Every row, header included, as every cell followed by "," and the line ended by CR LF.
std::string GridCsvText(const TGridCells& grid);

// The export file name: ".csv" appended unless the name ends in it, in any letter case.
std::string CsvFileName(const std::string& chosen);

// A number written in the default float format: the shortest text that reads back to the value.
std::string DefaultFloatText(double value);

}  // namespace qor
