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

#include "datasources/ImportMessages.h"
#include "datasources/WorkProgress.h"

namespace qor {

// How an import cuts its input into lines.
enum class TImportLineRule : uint8_t {
    TextList,   // SplitImportLines: a line end inside a quoted field belongs to the field
    LineFeeds,  // only the lines that a line feed ends; quotes are characters like any other
    Whole,      // no lines: the text as it stands
};

struct TImportTextRules {
    TImportLineRule Lines = TImportLineRule::TextList;
    bool SemicolonsAsCommas = false;  // ";" read as "," and every quote as a blank
    bool MayBeEmpty = false;          // an empty input is read (as no values) instead of refused
};

// An input read as text, and its lines. The lines point into the text: the object stays where it was read.
struct TImportText {
    TImportText() = default;
    TImportText(const TImportText&) = delete;
    TImportText& operator=(const TImportText&) = delete;
    void clear() {
        Text.clear();
        Lines.clear();
        FirstLines.clear();
        Changed.clear();
    }

    std::string Text;
    std::vector<std::string_view> Lines;
    // The line of the file, counted from 1, in which Lines[index] begins: a quoted field may hold line ends,
    // so the two can differ.
    size_t lineNumber(size_t index) const {
        return index < FirstLines.size() ? FirstLines[index] : index + 1;
    }
    std::vector<size_t> FirstLines;  // each line's lineNumber; empty while every line is one line of the file
    // What the reader tells of characters the stored code page could not hold (TextInputChangedNotice).
    std::string Changed;
};

enum class TImportTextStatus : uint8_t { Read, Unreadable, Empty, NotText, UnclosedQuote };

// The one road by which the imports read an input file: the file read as text (ReadTextInput: decoded,
// checked to be text), cut into lines by the rules, CR, LF and CR LF ending lines alike. Anything but Read
// comes with the text to show, naming the file: a file that cannot be read, one that is empty (unless the
// rules take it), one that holds bytes no text holds, and one in which a quote opens a field that no quote
// closes (named with the line of that quote; read on, the rest of the file would become one value).
TImportTextStatus ReadImportText(const std::string& fileName, const TImportTextRules& rules,
                                 TImportText& input, std::string& error);

// The lines of a text as a text list splits them: each ends at CR LF, LF or CR; a last line without an end
// counts, a text that ends with a line end has no empty line after it. A line end inside a quoted field (one
// that begins with a quote, as the exports write a field holding ",", a quote or a line end) belongs to
// that field's line.
std::vector<std::string_view> SplitImportLines(std::string_view text);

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
// The same value, and whether the field is a number as it stands: not empty, nothing of it dropped, and
// within what a single holds (a magnitude beyond it is counted with the fields that are not numbers).
bool ReadImportNumber(std::string_view field, float& value);
// The texts the exports write for values that are no finite number ("INF", "-INF", "NAN"; see
// FormatNumber), read back as those values. False for any other text.
bool ReadExportedSpecialValue(std::string_view field, float& value);

// The file's name without its folder and without its last four characters ("D:\x\abc.csv" -> "abc").
std::string ImportFileTitle(const std::string& fileName);
// The name without its last four characters.
std::string WithoutLastFour(const std::string& fileName);

// Runs rows(first, end) over the rows 0 .. rowCount - 1 in pieces on several threads and counts them in
// the progress. False when the progress was cancelled (some pieces are then left out).
bool ForEachImportRowPiece(size_t rowCount, TWorkProgress* progress,
                           const std::function<void(size_t first, size_t end)>& rows);

}  // namespace qor
