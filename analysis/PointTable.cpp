/*
 * Holds the curve-fit points as pairs of texts and carries out the edits, clipboard forms and CSV
 * forms on them. Cells stay text, so nothing here judges whether they are numbers. The methods
 * that shrink the table leave one row behind, because others pop or look at the last row without a
 * check. Rows is public, so code that writes to it directly has to keep that row too. The two file
 * functions at the end go through CsvText and LoadCsvText.
 */
#include "analysis/PointTable.h"

#include <algorithm>
#include <cstdio>

#include "model/FileRoadTexts.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "platform/FileWriter.h"

namespace qor {

namespace {

// Lines of a text split at CR LF, LF or CR (SplitTextLines), each as a text of its own.
std::vector<std::string> PointTableLines(std::string_view text) {
    std::vector<std::string> lines;
    for (const std::string_view line : SplitTextLines(text)) lines.emplace_back(line);
    return lines;
}

}  // namespace

std::string TPointTable::Cell(int row, int column) const {
    if (!validRow(row)) return {};
    if (column == 1) return Rows[row - 1].X;
    if (column == 2) return Rows[row - 1].Y;
    return {};
}

void TPointTable::SetCell(int row, int column, std::string text) {
    if (!validRow(row)) return;
    if (column == 1) Rows[row - 1].X = std::move(text);
    if (column == 2) Rows[row - 1].Y = std::move(text);
}

void TPointTable::Paste(int row, int column, std::string_view text) {
    if (row < 1 || (column != 1 && column != 2)) return;
    std::string commas(text);
    std::replace(commas.begin(), commas.end(), '\t', ',');
    const std::vector<std::string> lines = PointTableLines(commas);
    if (lines.empty()) return;
    // Pasting 2 lines at row 3 needs 3 + 2 - 1 = 4 rows; rows between the old end and the pasted
    // text stay empty.
    const size_t needed = static_cast<size_t>(row) + lines.size() - 1;
    if (Rows.size() < needed) Rows.resize(needed);
    for (size_t i = 0; i < lines.size(); ++i) {
        TPointRow& target = Rows[row - 1 + i];
        if (column == 1) {
            target.X = GetDelimitedField(lines[i], 1, ",");
            target.Y = GetDelimitedField(lines[i], 2, ",");
        } else {
            // x keeps its text, and further fields of the line are dropped.
            target.Y = GetDelimitedField(lines[i], 1, ",");
        }
    }
}

std::string TPointTable::WholeDataText() const {
    std::string text;
    for (size_t i = 0; i < Rows.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += Rows[i].X + "\t" + Rows[i].Y;
    }
    return text;
}

void TPointTable::AddRow() {
    Rows.emplace_back();
}

void TPointTable::InsertRow(int row) {
    if (!validRow(row)) return;
    Rows.insert(Rows.begin() + (row - 1), TPointRow{});
}

void TPointTable::DeleteRow(int row) {
    if (!validRow(row)) return;
    // Erasing the only row would break the one-row minimum that DeleteEndRow and AppendValue rely
    // on.
    if (Rows.size() == 1)
        Rows[0] = {};
    else
        Rows.erase(Rows.begin() + (row - 1));
}

void TPointTable::DeleteEndRow() {
    if (Rows.size() == 1)
        Rows[0] = {};
    else
        Rows.pop_back();
}

void TPointTable::DeleteAllRows() {
    Rows.assign(1, TPointRow{});
}

void TPointTable::ClearRow(int row) {
    if (validRow(row)) Rows[row - 1] = {};
}

void TPointTable::ClearAll() {
    for (TPointRow& r : Rows) r = {};
}

void TPointTable::AppendValue(int column, const std::string& text) {
    if (column != 1 && column != 2) return;
    // Just the asked column is looked at: with a last row of x 5 and a blank y, appending y 7
    // fills that row, while appending x 6 starts a new one.
    if (!TrimText(Cell(RowCount(), column)).empty()) AddRow();
    SetCell(RowCount(), column, text);
}

std::string TPointTable::CsvText() const {
    std::string text;
    for (const TPointRow& r : Rows) text += r.X + "," + r.Y + "\r\n";
    return text;
}

bool TPointTable::LoadCsvText(std::string_view text) {
    const std::vector<std::string> lines = PointTableLines(text);
    if (lines.empty()) return false;
    // Cleared after the check for lines, so a refused text leaves the old points in place.
    Rows.clear();
    for (const std::string& line : lines)
        Rows.push_back({GetDelimitedField(line, 1, ","), GetDelimitedField(line, 2, ",")});
    return true;
}

TWriteOutcome SavePointTableCsv(const std::string& fileName, const TPointTable& table) {
    return WriteWholeFile(fileName, table.CsvText());
}

bool LoadPointTableCsv(const std::string& fileName, TPointTable& table, std::string& refusal) {
    TTextInput input;
    const TTextInputStatus status = ReadTextInput(fileName, input);
    if (status != TTextInputStatus::Read) {
        refusal = TextInputRefusal(status, fileName, input);
        return false;
    }
    if (table.LoadCsvText(input.Text)) return true;
    refusal = NotOfKindMessage(fileName, kKindPointTableKey);
    return false;
}

}  // namespace qor
