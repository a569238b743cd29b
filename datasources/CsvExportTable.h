#pragma once
// The CSV table that both data exports write (the export window's and the area pop-up's): a start line, an
// end line and two empty lines, seven header rows, then one row per exported sample index. Every row
// begins with the time field, and every field, the time field included, is followed by ",". Lines end with
// CR LF; the text is 8-bit as the model holds it.
//
// A field that holds ",", a quote, CR or LF is put in quotes with its quotes doubled, as spreadsheets
// expect. A column that is shorter than the longest gets empty fields, and a row without a time gets an
// empty time field, so that every value stays in its channel's column.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/WorkProgress.h"

namespace qor {

inline constexpr int kCsvHeaderRows = 7;
inline constexpr float kCsvMagnitudeLimit = 1e12f;

enum class TCsvValueKind : uint8_t { Number, Bit, Text };

struct TCsvColumn {
    // Header rows 1..7 of this column (row 7 stays empty in both exports).
    std::array<std::string, kCsvHeaderRows> Header;
    TCsvValueKind Kind = TCsvValueKind::Number;
    uint8_t Decimals = 0;            // the precision code of number values (FormatByMagnitude)
    bool TrimTexts = true;           // texts with their surrounding blanks removed
    std::vector<float> Values;       // number and bit columns
    std::vector<std::string> Texts;  // text columns
    size_t size() const { return Kind == TCsvValueKind::Text ? Texts.size() : Values.size(); }
};

struct TCsvTable {
    double StartTime = 0;
    double EndTime = 0;
    // The time of each row; a row beyond the list, or with a NaN, has an empty time field.
    std::vector<double> RowTimes;
    std::vector<TCsvColumn> Columns;
    // The rows written: the length of the longest column.
    size_t rowCount() const;
};

struct TCsvWriteResult {
    bool Ok = false;
    bool Cancelled = false;
    bool NoSamples = false;  // the table has no row: nothing was written (Error says so)
    std::string Error;
};

// Appends the field, quoted where it must be, and its ",".
void AppendCsvField(std::string& row, std::string_view field);
// "yyyy-mm-dd hh:mm:ss.zzz".
void AppendCsvTime(std::string& row, double time);
// The text of one value as the exports write it: a number by magnitude with the column's precision code,
// a bit "%.0f", a text (trimmed when the column says so).
void AppendCsvValue(std::string& row, const TCsvColumn& column, size_t index);

// Writes the table under a temporary name and moves it into place when complete; a cancel (looked at every
// few thousand rows) or a failure leaves no file, and so does a table without a row (NoSamples): an export
// of no sample is never reported as done. The progress counts rows.
TCsvWriteResult WriteCsvTable(const std::string& fileName, const TCsvTable& table,
                              TWorkProgress* progress = nullptr);

// "There are no samples to export: no file was written." in the current language: what every export road
// reports when it has nothing to write.
std::string NoSamplesText();

// The name with ".csv" (or ".dat") appended unless its last four characters are that, in any letter case.
std::string WithExtension(const std::string& name, std::string_view extension);

}  // namespace qor
