#pragma once
// Loading alarm logs back into a list: every "Info=" line gives a row's columns, the "Duration=" line its
// duration; a section line or the end of the file closes a row. Rows of all files count together, and at
// most kAlarmHistoryRowLimit are loaded.
#include <string>
#include <string_view>
#include <vector>

#include "online/AlarmGrid.h"

namespace qor {

inline constexpr size_t kAlarmHistoryRowLimit = 20000;

// Appends the rows of one log file's text (column 0 numbers them on from rows.size() + 1). Returns false
// when the limit stopped the scan.
bool ParseAlarmHistoryText(std::string_view text, std::vector<TAlarmRow>& rows,
                           size_t limit = kAlarmHistoryRowLimit);
struct TAlarmHistoryLoad {
    size_t Loaded = 0;                  // rows loaded
    std::vector<std::string> Refusals;  // for each file that gave no row: its name and why, shown
};
// Reads the files by the one text reader into the list. The rows of the files that give any replace the
// list's rows; when no file gives a row the list stays as it was. Each file that gives none is told.
TAlarmHistoryLoad LoadAlarmHistoryFiles(const std::vector<std::string>& fileNames, TAlarmGrid& grid);

}  // namespace qor
