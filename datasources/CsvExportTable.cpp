/*
 * Turns a table of columns into CSV text and writes it to a file that gets its name only on
 * commit. WriteCsvTable gathers the text in one buffer: the time lines, the header rows, then row
 * by row the time and one field per column. The Append functions add to the end of that buffer
 * and, except for AppendCsvTime, also write the comma that ends the field. Large tables are
 * flushed in pieces, and progress and cancellation are handled between rows.
 */
#include "datasources/CsvExportTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "datasources/ReplacingFile.h"
#include "model/DateTime.h"
#include "model/FormatNumber.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kNoSamplesKey = 885;  // Label 885 "There are no samples to export: no file was written."

constexpr size_t kCsvRowsPerCheck = 4096;  // rows between two looks at the cancel wish
constexpr size_t kCsvFlushBytes = 1 << 20;

void AppendTwoDigits(std::string& out, int value) {
    // Only the last two digits are kept, so a year of 2024 is written in two calls: 2024 / 100
    // gives "20" and 2024 gives "24".
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

std::string_view TrimBlanks(std::string_view text) {
    // Only spaces count as blanks, tabs stay. A text of nothing but spaces becomes empty.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

size_t TCsvTable::rowCount() const {
    // Stays 0 without columns or when all of them are empty, which WriteCsvTable reports as
    // NoSamples.
    size_t rows = 0;
    for (const TCsvColumn& column : Columns) rows = std::max(rows, column.size());
    return rows;
}

void AppendCsvField(std::string& row, std::string_view field) {
    // The field 5" pipe is written as "5"" pipe", while a plain field is copied unchanged.
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        row.append(field);
    } else {
        row.push_back('"');
        for (char c : field) {
            if (c == '"') row.push_back('"');
            row.push_back(c);
        }
        row.push_back('"');
    }
    row.push_back(',');
}

// Adds no comma, because the start and end lines use the same text without one; the row loop adds
// its own.
void AppendCsvTime(std::string& row, double time) {
    const TDateTimeParts parts = DecodeDateTime(time);
    AppendTwoDigits(row, parts.year / 100);
    AppendTwoDigits(row, parts.year);
    row.push_back('-');
    AppendTwoDigits(row, parts.month);
    row.push_back('-');
    AppendTwoDigits(row, parts.day);
    row.push_back(' ');
    AppendTwoDigits(row, parts.hour);
    row.push_back(':');
    AppendTwoDigits(row, parts.minute);
    row.push_back(':');
    AppendTwoDigits(row, parts.second);
    row.push_back('.');
    // The hundreds digit, then two more, keep the width at three: 7 ms gives "007".
    row.push_back(static_cast<char>('0' + parts.millisecond / 100));
    AppendTwoDigits(row, parts.millisecond);
}

void AppendCsvValue(std::string& row, const TCsvColumn& column, size_t index) {
    // The index must be below column.size(); the row loop tests this before calling.
    switch (column.Kind) {
        case TCsvValueKind::Text: {
            const std::string& text = column.Texts[index];
            AppendCsvField(row, column.TrimTexts ? TrimBlanks(text) : std::string_view(text));
            return;
        }
        case TCsvValueKind::Bit: {
            char buffer[64];
            const int length = std::snprintf(buffer, sizeof buffer, "%.0f", column.Values[index]);
            // A negative length means that formatting failed; the field then stays empty but keeps
            // its comma.
            row.append(buffer, static_cast<size_t>(std::max(length, 0)));
            row.push_back(',');
            return;
        }
        case TCsvValueKind::Number:
            // Numbers never hold a comma or a quote: no quoting to look for. A NaN is written as the text
            // the import reads back as NaN, not as an empty field (which reads as a missing value).
            if (std::isnan(column.Values[index]))
                row.append("NAN");
            else
                row.append(FormatByMagnitude(column.Values[index], kCsvMagnitudeLimit, column.Decimals));
            row.push_back(',');
            return;
    }
}

std::string NoSamplesText() {
    return LangText(LangSection::Label, kNoSamplesKey);
}

TCsvWriteResult WriteCsvTable(const std::string& fileName, const TCsvTable& table, TWorkProgress* progress) {
    TCsvWriteResult result;
    // Tested before the output is opened, so an empty table touches no file.
    if (table.rowCount() == 0) {
        result.NoSamples = true;
        result.Error = NoSamplesText();
        return result;
    }
    TReplacingFile out(fileName);
    if (!out.open()) {
        result.Error = out.error();
        return result;
    }
    const size_t rows = table.rowCount();
    // The extra step stands for the commit, so the progress is full only once the file is in
    // place.
    if (progress != nullptr) progress->setTotal(rows + 1);

    std::string text = "Start time:";
    AppendCsvTime(text, table.StartTime);
    text += "\r\n  End time:";
    AppendCsvTime(text, table.EndTime);
    text += "\r\n\r\n\r\n";
    for (int h = 0; h < kCsvHeaderRows; ++h) {
        // The empty time field keeps the header texts above their columns.
        text.push_back(',');
        for (const TCsvColumn& column : table.Columns) AppendCsvField(text, column.Header[h]);
        text += "\r\n";
    }
    for (size_t j = 0; j < rows; ++j) {
        if (j < table.RowTimes.size() && !std::isnan(table.RowTimes[j]))
            AppendCsvTime(text, table.RowTimes[j]);
        text.push_back(',');
        for (const TCsvColumn& column : table.Columns) {
            if (j < column.size())
                AppendCsvValue(text, column, j);
            else
                text.push_back(',');
        }
        text += "\r\n";
        // Bounds the memory to about 1 MiB plus one row, however long the table is.
        if (text.size() >= kCsvFlushBytes) {
            out.write(text);
            text.clear();
        }
        if (progress != nullptr && (j + 1) % kCsvRowsPerCheck == 0) {
            progress->advance(kCsvRowsPerCheck);
            if (progress->cancelled()) {
                result.Cancelled = true;
                // Leaves without commit, so the partial output never takes the target name.
                return result;
            }
        }
    }
    out.write(text);
    if (!out.commit()) {
        result.Error = out.error();
        return result;
    }
    // Adds the rows since the last full block and the commit step. For 10000 rows the loop
    // advanced 2 x 4096 = 8192, and 1808 + 1 brings the sum to 10001, the total set above.
    if (progress != nullptr) progress->advance(rows % kCsvRowsPerCheck + 1);
    result.Ok = true;
    return result;
}

std::string WithExtension(const std::string& name, std::string_view extension) {
    if (name.size() >= extension.size()) {
        const std::string_view tail(name.data() + name.size() - extension.size(), extension.size());
        // Folds only the letters A to Z, so "run.CSV" with ".csv" is returned unchanged and
        // "run.txt" becomes "run.txt.csv".
        if (std::equal(tail.begin(), tail.end(), extension.begin(), extension.end(), [](char a, char b) {
                return (a >= 'A' && a <= 'Z' ? a + 32 : a) == (b >= 'A' && b <= 'Z' ? b + 32 : b);
            }))
            return name;
    }
    return name + std::string(extension);
}

}  // namespace qor
