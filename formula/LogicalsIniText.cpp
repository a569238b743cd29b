/*
 * Splits an ini text into the lines before the first section and one list of lines per section,
 * edits those lists, and joins them again on saving. The constructor does the reading and Save the
 * writing; the edits in between touch memory only. Sections are addressed by their 1-based
 * position, so a number obtained before Apply may mean another section after it. A failed read is
 * remembered in the object and turns a later Save into an error instead of a write.
 */
#include "formula/LogicalsIniText.h"

#include <iterator>

#include "model/FileRoadTexts.h"
#include "model/FileWriteText.h"
#include "model/SafeParse.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlankLine(const std::string& line) {
    return TrimText(line).empty();
}

// The lower-cased key of a key line ("" for a line without "=").
std::string KeyOfLine(const std::string& line) {
    // Only the first "=" divides the line: " Expr = a=b" has the key "expr", and the second "="
    // belongs to the value.
    const size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : LowerAscii(TrimText(line.substr(0, equals)));
}

// Skips the blank lines at the section's end, so that they go on separating it from the next one.
// With "[A]", "x=1", "" the index falls from 3 to 2 and the new line lands before the blank one.
// The walk stops at 1 because index 0 is the section line.
void AppendAfterLastKey(std::vector<std::string>& lines, std::string line) {
    size_t at = lines.size();
    while (at > 1 && IsBlankLine(lines[at - 1])) --at;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

}  // namespace

bool IsLogicalSectionLine(std::string_view trimmedLine) {
    return trimmedLine.size() >= 2 && trimmedLine.front() == '[';
}

// Expects a line that IsLogicalSectionLine accepted: substr(1) on an empty line would throw. "[]"
// gives an empty name.
std::string LogicalSectionName(std::string_view trimmedLine) {
    return std::string(trimmedLine.substr(1, trimmedLine.size() - 2));
}

TLogicalsIniText::TLogicalsIniText(std::string fileName) : fileName_(std::move(fileName)) {
    std::string bytes;
    int error = 0;
    const TReadOpeningStatus status = ReadWholeFile(fileName_, bytes, error, {.MayBeEmpty = true});
    if (status != TReadOpeningStatus::Opened) {
        // A file that is not there yet is an empty list; one that is there and cannot be read is not.
        readable_ = status == TReadOpeningStatus::Missing;
        readStatus_ = status;
        readError_ = error;
        return;
    }
    size_t begin = 0;
    if (bytes.starts_with(kByteOrderMark)) {
        byteOrderMark_ = kByteOrderMark;
        begin = kByteOrderMark.size();
    }
    // A line break ends a line and does not start another: "a\r\nb" and "a\r\nb\r\n" both give two
    // lines. Save ends each line with a break, so saving and reading again adds none.
    while (begin < bytes.size()) {
        size_t end = bytes.find('\n', begin);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        begin = end + 1;
        if (IsLogicalSectionLine(TrimText(line)))
            sections_.push_back({{std::move(line)}});
        else if (sections_.empty())
            preamble_.push_back(std::move(line));
        else
            sections_.back().Lines.push_back(std::move(line));
    }
}

std::string TLogicalsIniText::Name(int32_t n) const {
    if (n < 1 || n > Count()) return {};
    return LogicalSectionName(TrimText(sections_[static_cast<size_t>(n - 1)].Lines.front()));
}

const std::vector<std::string>& TLogicalsIniText::Lines(int32_t n) const {
    // Static, so that the returned reference outlives the call. A reference to a real section
    // points into sections_ and may dangle after Append or Apply.
    static const std::vector<std::string> none;
    return n >= 1 && n <= Count() ? sections_[static_cast<size_t>(n - 1)].Lines : none;
}

void TLogicalsIniText::SetSection(int32_t n, const std::string& name, const TLogicalKeyValues& values) {
    if (n < 1 || n > Count()) return;
    std::vector<std::string>& lines = sections_[static_cast<size_t>(n - 1)].Lines;
    lines.front() = "[" + name + "]";
    for (const auto& [key, value] : values) {
        // Keys match whatever their case; a line that is found keeps the file's spelling of its
        // key, while an added one takes the caller's.
        const std::string wanted = LowerAscii(key);
        bool found = false;
        for (size_t i = 1; i < lines.size(); ++i) {
            if (KeyOfLine(lines[i]) != wanted) continue;
            // Every line of the key: the loader takes the last one, a profile reader the first.
            lines[i] = TrimText(lines[i].substr(0, lines[i].find('='))) + "=" + value;
            found = true;
        }
        if (!found) AppendAfterLastKey(lines, key + "=" + value);
    }
}

int32_t TLogicalsIniText::Append(const std::string& name, const TLogicalKeyValues& values) {
    // A blank line keeps the new section apart from what comes before it.
    std::vector<std::string>& before = sections_.empty() ? preamble_ : sections_.back().Lines;
    if (!before.empty() && !IsBlankLine(before.back())) before.emplace_back();
    // The reference "before" must not be used after this push, which may move the sections in
    // memory.
    sections_.push_back({{"[" + name + "]"}});
    SetSection(Count(), name, values);
    return Count();
}

// OldAt holds old numbers in their new order: {3, 1} on three sections makes the third the first,
// the first the second, and drops the second. An old number may occur only once, because its lines
// are moved out on first use.
void TLogicalsIniText::Apply(const TLogicalMoves& moves) {
    std::vector<TSection> moved;
    for (const int32_t old : moves.OldAt)
        if (old >= 1 && old <= Count()) moved.push_back(std::move(sections_[static_cast<size_t>(old - 1)]));
    sections_ = std::move(moved);
    for (TSection& section : sections_)
        for (size_t i = 1; i < section.Lines.size(); ++i) {
            std::string& line = section.Lines[i];
            if (!IsLogicalExpressionKey(KeyOfLine(line))) continue;
            // Only the text after "=" is renumbered, so digits in the key stay as they are.
            const size_t value = line.find('=') + 1;
            line = line.substr(0, value) + RenumberLogicalRefs(std::string_view(line).substr(value), moves);
        }
}

bool TLogicalsIniText::Save(std::string* errorText) const {
    const auto fail = [errorText](std::string text) {
        if (errorText != nullptr) *errorText = std::move(text);
        return false;
    };
    if (!readable_)
        return fail(readStatus_ == TReadOpeningStatus::Unreadable
                        ? FileRoadText(kUnreadNotWrittenKey, {ShownFileName(fileName_), SystemReason(readError_)})
                        : ReadOpeningMessage(readStatus_, readError_, fileName_));
    // The whole text is built in memory first, so a line refused below leaves the file on disk
    // untouched.
    std::string bytes = byteOrderMark_;
    const auto append = [&bytes](const std::string& line) {
        bytes += line;
        bytes += "\r\n";
    };
    for (const std::string& line : preamble_) append(line);
    for (const TSection& section : sections_)
        for (const std::string& line : section.Lines) {
            // A break inside a value would be read back as extra lines: "a\n[b]" would open a new
            // section and shift the number of each one after it.
            if (line.find_first_of("\r\n") != std::string::npos)
                return fail(FileRoadText(kLineBreakNotStoredKey, {ShownFileName(fileName_)}));
            append(line);
        }
    // The logical signals' file, held open by the program, is replaced by its own save only.
    const TWriteOutcome outcome = WriteWholeFile(fileName_, bytes, KindHolder(THeldKind::LogicalSignals));
    if (!outcome.ok()) return fail(FileWriteMessage(outcome));
    return true;
}

}  // namespace qor
