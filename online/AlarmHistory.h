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
// Reads the files that exist (unreadable ones are skipped) into the list, replacing its rows; returns the
// number of rows loaded.
size_t LoadAlarmHistoryFiles(const std::vector<std::string>& fileNames, TAlarmGrid& grid);

}  // namespace qor
