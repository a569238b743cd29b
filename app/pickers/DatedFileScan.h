#pragma once
// The range pickers: data files whose names carry their date (characters 1-8, yyyymmdd) and time
// (characters 10-11 hour, 12-13 minute), chosen by a date range (the long-term files) or a time range.
// Dates and times here are date-times (days since 1899-12-30).
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// The date of a file name (a whole day), 0 when the name does not hold one.
double FileNameDate(const std::string& name);
// Its date and time of day, 0 when the name does not hold them.
double FileNameDateTime(const std::string& name);

// The long-term resolutions and how many days each reaches.
enum class TLongTermLevel : uint8_t { None, Second, TenSeconds, Minute };
inline constexpr uint32_t kMaxLongTermDays = 1095;
// The resolution of `days` days from the start: 1 s up to 92 days, 10 s up to 365, 60 s up to 1095; none
// for 0 days.
TLongTermLevel LongTermLevelForDays(uint32_t days);

// The folders and the day range the long-term scan looks at for start + days - 1: LTADir/1s/<year> (and
// the end's year when it differs) from the start day, LTADir/10s/<year> from the first of the start month,
// LTADir/60s from the first of the start month; none for 0 days.
struct TDatedScan {
    std::vector<std::string> Folders;
    double From = 0;
    double To = 0;
    bool Recursive = false;
    bool WithTime = false;
};
TDatedScan LongTermScan(const std::string& ltaDir, double startDate, uint32_t days);

// The time picker's scan of DataDir/<yyyy-mm-dd> of the start and of the end: none unless
// 0 <= end - start <= 360 minutes.
inline constexpr double kMaxTimeRangeMinutes = 360;
bool TimeRangeAllowed(double start, double end);
TDatedScan TimeRangeScan(const std::string& dataDir, double start, double end);

// The ".dat" files of the scan's folders whose name's date (or date and time) lies within From..To, with
// their full paths; the files of a folder before those of its sub-folders.
std::vector<std::string> ScanDatedFiles(const TDatedScan& scan);

}  // namespace qor
