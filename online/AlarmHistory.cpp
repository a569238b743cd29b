#include "online/AlarmHistory.h"

#include <utility>

#include "model/FileRoadTexts.h"
#include "model/TextInput.h"

namespace qor {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kInfoKey = "Info=";
constexpr std::string_view kDurationKey = "Duration=";

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return text;
}

// Columns 1..17 from the comma fields of the info text (trimmed, as the delimited-field reader gives
// them), then the duration into column 16.
TAlarmRow RowFrom(std::string_view info, std::string_view duration, size_t number) {
    TAlarmRow row;
    row[kAlarmColNo] = std::to_string(number);
    int column = kAlarmColId;
    while (column < kAlarmColumnCount && !info.empty()) {
        const size_t comma = info.find(',');
        row[column++] = Trimmed(info.substr(0, comma));
        if (comma == std::string_view::npos) break;
        info.remove_prefix(comma + 1);
    }
    row[kAlarmColDuration] = duration;
    return row;
}

// The text from pos up to the next line end (or the end of the text).
std::string_view LineFrom(std::string_view text, size_t pos) {
    const size_t end = text.find(kLineEnd, pos);
    return text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
}

}  // namespace

bool ParseAlarmHistoryText(std::string_view text, std::vector<TAlarmRow>& rows, size_t limit) {
    std::string_view info;
    std::string_view duration;
    bool collected = false;  // an entry line came since the last row: an empty file gives no row
    auto emit = [&] {
        if (!collected) return true;
        if (rows.size() >= limit) return false;
        rows.push_back(RowFrom(info, duration, rows.size() + 1));
        info = {};
        duration = {};
        collected = false;
        return true;
    };
    for (size_t pos = text.find(kLineEnd); pos != std::string_view::npos;
         pos = text.find(kLineEnd, pos + 1)) {
        const std::string_view rest = text.substr(pos + kLineEnd.size());
        if (rest.starts_with(kInfoKey)) {
            info = LineFrom(text, pos + kLineEnd.size() + kInfoKey.size());
            collected = true;
        } else if (rest.starts_with(kDurationKey)) {
            duration = LineFrom(text, pos + kLineEnd.size() + kDurationKey.size());
            collected = true;
        } else if (rest.starts_with('[')) {
            if (!emit()) return false;
        }
    }
    return emit();
}

TAlarmHistoryLoad LoadAlarmHistoryFiles(const std::vector<std::string>& fileNames, TAlarmGrid& grid) {
    TAlarmHistoryLoad load;
    std::vector<TAlarmRow> rows;
    for (const std::string& fileName : fileNames) {
        TTextInput input;
        const TTextInputStatus status = ReadTextInput(fileName, input);
        if (status != TTextInputStatus::Read) {
            load.Refusals.push_back(TextInputRefusal(status, fileName, input));
            continue;
        }
        // The history's records are found by their CR LF; a file whose lines end otherwise reads the same.
        std::string text;
        for (const std::string_view line : SplitTextLines(input.Text)) text.append(line).append(kLineEnd);
        const size_t before = rows.size();
        const bool whole = ParseAlarmHistoryText(text, rows);
        if (rows.size() == before && whole) load.Refusals.push_back(NotOfKindMessage(fileName, kKindAlarmHistoryKey));
        if (!whole) break;
    }
    load.Loaded = rows.size();
    if (load.Loaded > 0) grid.ReplaceRows(std::move(rows));
    return load;
}

}  // namespace qor
