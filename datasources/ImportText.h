#pragma once
// Reading the text inputs of the imports: whole files, lines, comma fields and numbers, fast enough for
// inputs of millions of lines, with the results of the tolerant routines of the model (GetDelimitedField,
// SafeStrToFloat) for every field.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/WorkProgress.h"

namespace qor {

// The whole file. False (with the reason) when it cannot be read.
bool ReadImportFile(const std::string& fileName, std::string& bytes, std::string& error);
// The same for an import's input: the error is the text to show, naming the file.
bool ReadImportInput(const std::string& fileName, std::string& bytes, std::string& error);

// The lines of a text as a text list splits them: each ends at CR LF, LF or CR; a last line without an end
// counts, a text that ends with a line end has no empty line after it. A line end inside a quoted field (one
// that begins with a quote, as the exports write a field holding ",", a quote or a line end) belongs to
// that field's line.
std::vector<std::string_view> SplitImportLines(std::string_view text);

// A UTF-8 byte-order mark at the start of the text is removed: it is no part of the first field.
void DropUtf8ByteOrderMark(std::string& text);

// The text without characters of code 32 and below at either end.
std::string_view TrimImportField(std::string_view field);

// The fields of one line split at ",", each trimmed, one after the other as GetDelimitedField gives them
// for n = 1, 2, ...: after the last field every further one is empty. A field that begins with a quote is
// read as the exports write it: up to its closing quote, a doubled quote inside standing for one quote, and
// commas and line ends inside belonging to the field. The text returned lives until the next call.
class TImportFields {
public:
    explicit TImportFields(std::string_view line) : rest_(line) {}
    std::string_view next() {
        if (done_) return {};
        lastQuoted_ = !rest_.empty() && rest_.front() == '"';
        if (lastQuoted_) return nextQuoted();
        const size_t comma = rest_.find(',');
        std::string_view field = rest_;
        if (comma == std::string_view::npos) {
            done_ = true;
        } else {
            field = rest_.substr(0, comma);
            rest_.remove_prefix(comma + 1);
        }
        return TrimImportField(field);
    }
    void skip(int count) {
        for (int i = 0; i < count; ++i) next();
    }
    bool done() const { return done_; }
    // Whether the field that next() gave last was quoted.
    bool lastQuoted() const { return lastQuoted_; }

private:
    std::string_view nextQuoted();

    std::string_view rest_;
    std::string unquoted_;
    bool done_ = false;
    bool lastQuoted_ = false;
};

// The number of fields TImportFields finds in the line (at least 1).
size_t CountImportFields(std::string_view line);

// SafeStrToFloat of a trimmed field; plain decimal numbers take a short road with the same result.
float ParseImportFloat(std::string_view field);

// The file's name without its folder and without its last four characters ("D:\x\abc.csv" -> "abc").
std::string ImportFileTitle(const std::string& fileName);
// The name without its last four characters.
std::string WithoutLastFour(const std::string& fileName);

// Runs rows(first, end) over the rows 0 .. rowCount - 1 in pieces on several threads and counts them in
// the progress. False when the progress was cancelled (some pieces are then left out).
bool ForEachImportRowPiece(size_t rowCount, TWorkProgress* progress,
                           const std::function<void(size_t first, size_t end)>& rows);

}  // namespace qor
