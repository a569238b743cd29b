#pragma once
// The point table of the curve-fit window: data rows of an x and a y text, at least one row. The table
// commands of the window, the clipboard texts, the CSV file form, and the statistics grid's "Add to Fit"
// all work on this. Rows and columns are numbered as the window shows them: rows from 1, column 1 x and
// column 2 y.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "curves/statistics/StatGridText.h"  // CsvFileName, shared with the statistics grid export

#include "platform/FileWriter.h"

namespace qor {

struct TPointRow {
    std::string X;
    std::string Y;
    bool operator==(const TPointRow&) const = default;
};

class TPointTable {
public:
    std::vector<TPointRow> Rows{TPointRow{}};

    int RowCount() const { return static_cast<int>(Rows.size()); }
    // The cell text; empty outside the table.
    std::string Cell(int row, int column) const;
    void SetCell(int row, int column, std::string text);

    // Clipboard text pasted at (row, column): tabs count as commas; line i goes to row row + i, the table
    // growing as needed. From column 1 a line gives x and y, from column 2 its first field gives y.
    void Paste(int row, int column, std::string_view text);
    // All rows as x TAB y, joined by CR LF, without a line break after the last.
    std::string WholeDataText() const;
    void AddRow();
    void InsertRow(int row);  // one row more; the rows from `row` down move one down; `row` is empty
    void DeleteRow(int row);  // the rows below move up; the only row is emptied instead
    void DeleteEndRow();
    void DeleteAllRows();  // one empty row left
    void ClearRow(int row);
    void ClearAll();

    // The statistics grid's "Add to Fit.x" (column 1) and "Add to Fit.y" (column 2): when that cell of the
    // last row is not blank, a row is added; the text goes into the last row.
    void AppendValue(int column, const std::string& text);

    // One line per row, "x,y" and CR LF, the cells as they stand.
    std::string CsvText() const;
    // The lines of a CSV text replace the table, x and y from fields 1 and 2 of each line. False, with the
    // table unchanged, for a text without lines.
    bool LoadCsvText(std::string_view text);

private:
    bool validRow(int row) const { return row >= 1 && row <= RowCount(); }
};

// Writes the table's CSV text through the one writer: the file holds the whole text or what it held before.
TWriteOutcome SavePointTableCsv(const std::string& fileName, const TPointTable& table);
// Reads the whole file by the one text reader into the table. False, with the table unchanged, when it
// gave nothing: then refusal names the file and tells why.
bool LoadPointTableCsv(const std::string& fileName, TPointTable& table, std::string& refusal);

}  // namespace qor
