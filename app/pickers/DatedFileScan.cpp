/*
 * Finds ".dat" files by the date, or date and time, written in their names. LongTermScan and
 * TimeRangeScan touch no files: they turn a picker's input into a TDatedScan, the folders to look
 * in plus the From..To bounds. ScanDatedFiles then walks those folders and compares the value
 * decoded from a file name with the bounds. Input outside the supported range leaves Folders
 * empty, so the result is an empty list rather than an error.
 */
#include "app/pickers/DatedFileScan.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr uint32_t kSecondLevelDays = 92;
constexpr uint32_t kTenSecondLevelDays = 365;
constexpr double kMinutesPerDay = 1440;

// Returns -1 when the name is too short or holds a non-digit there; 0 stays a real value, as in
// minute "00".
int digitsAt(const std::string& name, size_t from, size_t count) {
    if (name.size() < from + count) return -1;
    int value = 0;
    for (size_t i = from; i < from + count; ++i) {
        if (name[i] < '0' || name[i] > '9') return -1;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

// "20240315_1230.dat" gives 2024, 3 and 15, and through FileNameDateTime also 12 and 30; the
// character at index 8 is not looked at.
double dateOf(const std::string& name, int hour, int minute) {
    double value = 0;
    if (!TryEncodeDateTime(digitsAt(name, 0, 4), digitsAt(name, 4, 2), digitsAt(name, 6, 2), hour, minute, 0,
                           0, value))
        return 0;
    return value;
}

bool endsWithDat(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".dat";
}

double firstOfMonth(double date) {
    const TDateTimeParts parts = DecodeDateTime(date);
    double value = 0;
    TryEncodeDateTime(parts.year, parts.month, 1, 0, 0, 0, 0, value);
    return value;
}

std::string yearText(double date) {
    return std::to_string(DecodeDateTime(date).year);
}

std::string dayFolderName(double date) {
    const TDateTimeParts parts = DecodeDateTime(date);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return text;
}

struct TDatedDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Appends matches in the order readdir gives them, unsorted. Sub-folders are noted in the loop and
// walked after it, which puts a folder's own files first. The handle stays open until return, so a
// deep tree holds one per level.
void scanFolder(const TDatedScan& scan, const std::string& folder, std::vector<std::string>& files) {
    const std::unique_ptr<DIR, TDatedDirCloser> dir(opendir(folder.c_str()));
    if (dir == nullptr) return;
    std::vector<std::string> subFolders;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            subFolders.push_back(path);
            continue;
        }
        if (!endsWithDat(name)) continue;
        const double at = scan.WithTime ? FileNameDateTime(name) : FileNameDate(name);
        if (at >= scan.From && at <= scan.To) files.push_back(path);
    }
    if (!scan.Recursive) return;
    for (const std::string& sub : subFolders) scanFolder(scan, sub, files);
}

}  // namespace

double FileNameDate(const std::string& name) {
    return dateOf(name, 0, 0);
}

double FileNameDateTime(const std::string& name) {
    return dateOf(name, digitsAt(name, 9, 2), digitsAt(name, 11, 2));
}

// The limits are inclusive: 92 days give Second, 93 TenSeconds, 366 Minute and 1096 None.
TLongTermLevel LongTermLevelForDays(uint32_t days) {
    if (days == 0) return TLongTermLevel::None;
    if (days <= kSecondLevelDays) return TLongTermLevel::Second;
    if (days <= kTenSecondLevelDays) return TLongTermLevel::TenSeconds;
    if (days <= kMaxLongTermDays) return TLongTermLevel::Minute;
    return TLongTermLevel::None;
}

TDatedScan LongTermScan(const std::string& ltaDir, double startDate, uint32_t days) {
    TDatedScan scan;
    scan.Recursive = true;
    const double start = std::floor(startDate);
    // The end is the last day included: 1 day from 45000 ends at 45000. The sum is done in double,
    // so 0 days gives start - 1 without an unsigned wrap.
    const double end = start + days - 1.0;
    scan.To = end;
    switch (LongTermLevelForDays(days)) {
        case TLongTermLevel::Second:
        case TLongTermLevel::TenSeconds: {
            const bool seconds = LongTermLevelForDays(days) == TLongTermLevel::Second;
            const std::string level = ltaDir + (seconds ? "/1s/" : "/10s/");
            // For 10 s data a start of 2024-03-15 moves From to 2024-03-01, so a file named
            // 20240301 still counts. The year cannot change by this, so the folder of the start's
            // year still fits.
            scan.From = seconds ? start : firstOfMonth(start);
            scan.Folders.push_back(level + yearText(start));
            // At most 365 days get here, and they touch no more than two calendar years, so the
            // years of start and end cover the range.
            if (yearText(end) != yearText(start)) scan.Folders.push_back(level + yearText(end));
            break;
        }
        case TLongTermLevel::Minute:
            scan.From = firstOfMonth(start);
            scan.Folders.push_back(ltaDir + "/60s");
            break;
        default:
            break;
    }
    return scan;
}

bool TimeRangeAllowed(double start, double end) {
    // Whole minutes apart, without the rounding noise of the day fractions.
    const double minutes = std::round((end - start) * kMinutesPerDay * 1000) / 1000;
    // After the rounding 360.0004 minutes counts as 360 and passes, while 360.0006 becomes 360.001
    // and does not.
    return minutes >= 0 && minutes <= kMaxTimeRangeMinutes;
}

TDatedScan TimeRangeScan(const std::string& dataDir, double start, double end) {
    TDatedScan scan;
    scan.WithTime = true;
    if (!TimeRangeAllowed(start, end)) return scan;
    scan.From = start;
    scan.To = end;
    scan.Folders.push_back(dataDir + "/" + dayFolderName(start));
    // Six hours cross midnight at most once, so two day folders are enough. Within one day the
    // folder must not be added again, or its files would be listed twice.
    if (dayFolderName(end) != dayFolderName(start))
        scan.Folders.push_back(dataDir + "/" + dayFolderName(end));
    return scan;
}

std::vector<std::string> ScanDatedFiles(const TDatedScan& scan) {
    std::vector<std::string> files;
    for (const std::string& folder : scan.Folders) scanFolder(scan, folder, files);
    return files;
}

}  // namespace qor
