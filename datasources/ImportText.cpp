#include "datasources/ImportText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "datasources/ImportDataFile.h"
#include "datasources/LoadWorkers.h"
#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr size_t kImportRowPieces = 256;

bool IsImportDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

namespace {

// The lines of a text, where a line of the file begins each of them, and the line of a quote that no quote
// closes (0: none).
struct TSplitLines {
    std::vector<std::string_view> Lines;
    std::vector<size_t> FirstLines;  // empty when every line is one line of the file
    size_t UnclosedQuoteLine = 0;
};

// The line splitter for a text that holds quotes: a line end counts only outside a quoted field.
TSplitLines SplitQuotedImportLines(std::string_view text) {
    TSplitLines split;
    std::vector<std::string_view>& lines = split.Lines;
    const size_t size = text.size();
    size_t start = 0;
    size_t fileLine = 1;   // the line of the file at the character looked at
    size_t lineStart = 1;  // the line of the file in which the current line began
    size_t quoteLine = 0;
    bool endsInQuotes = false;
    bool fieldStart = true;
    bool quoted = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < size && text[i + 1] == '"')
                    ++i;
                else
                    quoted = false;
            } else if (c == '\n' || c == '\r') {
                if (c == '\r' || i == 0 || text[i - 1] != '\r') ++fileLine;
                endsInQuotes = true;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            split.FirstLines.push_back(lineStart);
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n') ++i;
            start = i + 1;
            lineStart = ++fileLine;
            fieldStart = true;
        } else if (c == ',') {
            fieldStart = true;
        } else {
            quoted = c == '"' && fieldStart;
            if (quoted) quoteLine = fileLine;
            fieldStart = false;
        }
    }
    if (start < size) {
        lines.push_back(text.substr(start));
        split.FirstLines.push_back(lineStart);
    }
    if (quoted) split.UnclosedQuoteLine = quoteLine;
    if (!endsInQuotes) split.FirstLines.clear();
    return split;
}

}  // namespace

std::vector<std::string_view> SplitImportLines(std::string_view text) {
    if (text.find('"') != std::string_view::npos) return SplitQuotedImportLines(text).Lines;
    return SplitTextLines(text);
}

TImportTextStatus ReadImportText(const std::string& fileName, const TImportTextRules& rules,
                                 TImportText& input, std::string& error) {
    input.clear();
    std::string& text = input.Text;
    auto refuse = [&](TImportTextStatus status, TImportTextKey key, const std::string& line = {}) {
        error = ImportMessage(key, {ShownFileName(fileName), line});
        input.clear();
        return status;
    };
    TTextInput decoded;
    const TTextInputStatus status = ReadTextInput(fileName, decoded);
    if (status == TTextInputStatus::Empty && rules.MayBeEmpty) return TImportTextStatus::Read;
    if (status != TTextInputStatus::Read) {
        error = TextInputRefusal(status, fileName, decoded);
        return status == TTextInputStatus::Unreadable ? TImportTextStatus::Unreadable
               : status == TTextInputStatus::Empty    ? TImportTextStatus::Empty
                                                      : TImportTextStatus::NotText;
    }
    text = std::move(decoded.Text);
    input.Changed = TextInputChangedNotice(fileName, decoded);
    if (rules.SemicolonsAsCommas) {
        std::replace(text.begin(), text.end(), ';', ',');
        // A quote that no quote closes is refused here as in the other imports, before the quotes become
        // blanks.
        if (text.find('"') != std::string::npos) {
            if (const size_t line = SplitQuotedImportLines(text).UnclosedQuoteLine; line > 0)
                return refuse(TImportTextStatus::UnclosedQuote, kImportUnclosedQuoteKey, std::to_string(line));
        }
        std::replace(text.begin(), text.end(), '"', ' ');
    }
    switch (rules.Lines) {
        case TImportLineRule::TextList:
            if (text.find('"') != std::string::npos) {
                TSplitLines split = SplitQuotedImportLines(text);
                if (split.UnclosedQuoteLine > 0)
                    return refuse(TImportTextStatus::UnclosedQuote, kImportUnclosedQuoteKey,
                                  std::to_string(split.UnclosedQuoteLine));
                input.Lines = std::move(split.Lines);
                input.FirstLines = std::move(split.FirstLines);
            } else {
                input.Lines = SplitImportLines(text);
            }
            break;
        case TImportLineRule::LineFeeds:
            LoneCarriageReturnsToLineFeeds(text);
            for (size_t start = 0, end = text.find('\n'); end != std::string::npos;
                 start = end + 1, end = text.find('\n', start))
                input.Lines.push_back(std::string_view(text).substr(start, end - start));
            break;
        case TImportLineRule::Whole:
            LoneCarriageReturnsToLineFeeds(text);
            break;
    }
    return TImportTextStatus::Read;
}

std::string_view TImportFields::nextQuoted() {
    unquoted_.clear();
    size_t i = 1;
    for (; i < rest_.size(); ++i) {
        const char c = rest_[i];
        if (c == '"') {
            if (i + 1 < rest_.size() && rest_[i + 1] == '"') {
                unquoted_.push_back('"');
                ++i;
                continue;
            }
            ++i;
            break;
        }
        unquoted_.push_back(c);
    }
    // Anything between the closing quote and the next comma still belongs to the field.
    const size_t comma = rest_.find(',', i);
    const std::string_view tail = rest_.substr(std::min(i, rest_.size()), comma - std::min(i, rest_.size()));
    unquoted_.append(TrimImportField(tail));
    if (comma == std::string_view::npos)
        done_ = true;
    else
        rest_.remove_prefix(comma + 1);
    return unquoted_;
}

size_t CountImportFields(std::string_view line) {
    if (line.find('"') == std::string_view::npos) return CountCommas(line) + 1;
    TImportFields fields(line);
    size_t count = 0;
    while (!fields.done()) {
        fields.next();
        ++count;
    }
    return count;
}

std::string_view TrimImportField(std::string_view field) {
    while (!field.empty() && static_cast<unsigned char>(field.front()) <= 32) field.remove_prefix(1);
    while (!field.empty() && static_cast<unsigned char>(field.back()) <= 32) field.remove_suffix(1);
    return field;
}

float ParseImportFloat(std::string_view field) {
    // A plain decimal number converts as the tolerant parser converts it (a double rounded to a single);
    // everything else, signs, blanks, junk and magnitudes beyond a single included, goes the long way.
    if (!field.empty()) {
        const char first = field[0];
        const char second = field.size() > 1 ? field[1] : '\0';
        if (IsImportDigit(first) ||
            ((first == '-' || first == '.') && (IsImportDigit(second) || second == '.'))) {
            double value = 0;
            const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
            if (error == std::errc() && end == field.data() + field.size() &&
                std::abs(value) <= std::numeric_limits<float>::max())
                return static_cast<float>(value);
        }
    }
    float special = 0;
    if (ReadExportedSpecialValue(field, special)) return special;
    return SafeStrToFloat(field);
}

bool ReadExportedSpecialValue(std::string_view field, float& value) {
    if (field == "INF")
        value = std::numeric_limits<float>::infinity();
    else if (field == "-INF")
        value = -std::numeric_limits<float>::infinity();
    else if (field == "NAN")
        value = std::numeric_limits<float>::quiet_NaN();
    else
        return false;
    return true;
}

bool ReadImportNumber(std::string_view field, float& value) {
    value = ParseImportFloat(field);
    if (field.empty()) return false;
    float special = 0;
    if (ReadExportedSpecialValue(field, special)) return true;
    double strict = 0;
    if (field == "pi" || field == "e") return true;
    // A number beyond what a single holds is stored as what it became, and counted like a field that is
    // not a number: the value kept is not the value the file states.
    return StrictStrToDouble(field, strict) && std::abs(strict) <= std::numeric_limits<float>::max();
}

std::string WithoutLastFour(const std::string& fileName) {
    return fileName.size() <= 4 ? std::string() : fileName.substr(0, fileName.size() - 4);
}

std::string ImportFileTitle(const std::string& fileName) {
    return WithoutLastFour(GetFileNamePart(fileName));
}

bool ForEachImportRowPiece(size_t rowCount, TWorkProgress* progress,
                           const std::function<void(size_t first, size_t end)>& rows) {
    if (progress != nullptr) progress->setTotal(rowCount);
    const size_t pieces = std::min(kImportRowPieces, std::max<size_t>(rowCount, 1));
    const size_t perPiece = (rowCount + pieces - 1) / pieces;
    const int threads = static_cast<int>(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, pieces));
    TLoadWorkers workers(threads);
    workers.run(pieces, [&](size_t piece) {
        if (progress != nullptr && progress->cancelled()) return;
        const size_t first = std::min(rowCount, piece * perPiece);
        const size_t end = std::min(rowCount, first + perPiece);
        rows(first, end);
        if (progress != nullptr) progress->advance(end - first);
    });
    return progress == nullptr || !progress->cancelled();
}

}  // namespace qor
