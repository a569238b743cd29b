/*
 * Turns a table of texts into one string for the clipboard or a file. CellsOf wraps the statistics
 * grid in a size and a cell reader, and the text builders walk that wrapper row by row, so they
 * depend on no window. The two small helpers at the end serve file names and number texts.
 */
#include "curves/statistics/StatGridText.h"

#include <charconv>

#include "model/SafeParse.h"

namespace qor {

// The reader holds a reference to the grid while the row count is copied now, so use the result at
// once, before the grid shrinks or goes away.
TGridCells CellsOf(const TStatGridTable& grid) {
    return {grid.RowCount(), kStatGridColumns, [&grid](int col, int row) { return grid.Cell(col, row); }};
}

std::string GridClipboardText(const TGridCells& grid) {
    std::string text;
    for (int row = 0; row < grid.Rows; ++row) {
        if (row > 0) text += "\r\n";
        for (int col = 0; col < grid.Cols; ++col) {
            if (col > 0) text += '\t';
            text += grid.Cell(col, row);
        }
    }
    return text;
}

std::string SelectedCellsText(const TGridCells& grid, const std::function<bool(int row, int col)>& marked,
                              bool inMilliseconds) {
    std::string text;
    bool any = false;
    for (int row = 1; row < grid.Rows; ++row) {
        bool rowStarted = false;
        for (int col = 1; col < grid.Cols; ++col) {
            if (!marked(row, col)) continue;
            // Marked cells (1,2), (1,3) and (4,2) holding a, b, c give a, tab, b, CR LF, c.
            if (any) text += rowStarted ? "\t" : "\r\n";
            std::string cell = grid.Cell(col, row);
            if (inMilliseconds && !any) cell = DefaultFloatText(ParseDurationMs(cell));
            text += cell;
            any = true;
            rowStarted = true;
        }
    }
    return text;
}

std::string GridCsvText(const TGridCells& grid) {
    std::string text;
    for (int row = 0; row < grid.Rows; ++row) {
        for (int col = 0; col < grid.Cols; ++col) text += grid.Cell(col, row) + ",";
        text += "\r\n";
    }
    return text;
}

std::string CsvFileName(const std::string& chosen) {
    const std::string lower = LowerAscii(chosen);
    // The length test comes first because size() - 4 would wrap around for a shorter name.
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".csv") == 0) return chosen;
    return chosen + ".csv";
}

std::string DefaultFloatText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace qor
