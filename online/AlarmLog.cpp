#include "online/AlarmLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

struct TQueuedEntry {
    std::string Section;
    TAlarmRow Row;
};

// AlarmLogFileNames with their AlarmLogLines: the queued entries per file, in file order of first use.
struct TAlarmLogQueue {
    std::vector<std::string> FileNames;
    std::vector<std::vector<TQueuedEntry>> Entries;
    bool Pending = false;
};

// Lock order: files before the queue. Every write to a log file holds FileMutex, so an append and a whole
// rewrite of the same file never interleave.
std::mutex FileMutex;
std::mutex QueueMutex;
TAlarmLogQueue Queue;

std::string FolderRoot(const std::string& folder) {
    return ExeDir + "/" + folder;
}

// A write to an alarm file that failed, told once the files are free (see TellAlarmFileFailures).
struct TAlarmFileFailure {
    std::string FileName;
    int Error = 0;
    TWriteStep Step = TWriteStep::Write;
};

// Creates every missing folder on the way to the file; the first that cannot be made is the file's failure.
bool MakeFolders(const std::string& fileName, std::vector<TAlarmFileFailure>& failures) {
    const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
    std::error_code error;
    if (folder.empty() || std::filesystem::is_directory(folder, error)) return true;
    std::filesystem::path partial;
    for (const std::filesystem::path& part : folder) {
        partial /= part;
        if (std::filesystem::is_directory(partial, error)) continue;
        if (!std::filesystem::create_directory(partial, error) && !std::filesystem::is_directory(partial)) {
            // A file under the folder's name is no folder.
            const int reason = error && error.value() != EEXIST ? error.value() : ENOTDIR;
            failures.push_back({fileName, reason, TWriteStep::Folder});
            return false;
        }
    }
    return true;
}

// One entry written into the hour's file, which is read and written whole; a failure is added to `failures`.
void WriteAlarmEntryLocked(const std::string& folder, const std::string& section, const std::string& key,
                           const std::string& value, double time, std::vector<TAlarmFileFailure>& failures) {
    if (section.empty() || value.empty() || time == 0) return;
    const std::string fileName = AlarmLogFilePath(folder, AlarmDateText(time), AlarmHourText(time));
    if (!MakeFolders(fileName, failures)) return;
    IniFile file(fileName);
    if (!file.writeString(section, key, value) || file.updateFile()) return;
    if (file.refusal() == TIniRefusal::NotWritten)
        failures.push_back({fileName, file.writeOutcome().Error, file.writeOutcome().Step});
    else if (file.readError() != 0)
        failures.push_back({fileName, file.readError(), TWriteStep::Create});
    else  // bytes that are no alarm file are kept as they are, and the refusal goes to the log
        WriteLogLine(true, "Alarm", 1001, IniFileMessage(file));
}

// Told with the files free, through the writer's rule for files that grow: the first failure of a file once,
// again only after a write to it succeeded.
void TellAlarmFileFailures(const std::vector<TAlarmFileFailure>& failures) {
    for (const TAlarmFileFailure& failure : failures)
        TellWriteFailure(failure.FileName, failure.Error, failure.Step);
    TellQueuedAppendFailures();
}

}  // namespace

std::string AlarmDateText(double time) {
    const TDateTimeParts p = DecodeDateTime(time);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", p.year, p.month, p.day);
    return text;
}

std::string AlarmClockText(double time) {
    const TDateTimeParts p = DecodeDateTime(time);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", p.hour, p.minute, p.second, p.millisecond);
    return text;
}

std::string AlarmHourText(double time) {
    return AlarmClockText(time).substr(0, 2);
}

std::string AlarmDurationText(double days) {
    const double ms = std::round(days * kMsPerDay);
    const int64_t total = ms > 0 ? static_cast<int64_t>(std::min(ms, 9.0e15)) : 0;
    char text[40];
    std::snprintf(text, sizeof text, "%02lld:%02d:%02d.%03d", static_cast<long long>(total / 3600000),
                  static_cast<int>(total / 60000 % 60), static_cast<int>(total / 1000 % 60),
                  static_cast<int>(total % 1000));
    return text;
}

std::string AlarmLogFilePath(const std::string& folder, const std::string& date, const std::string& hour) {
    return FolderRoot(folder) + "/" + date + "/" + date + "_" + hour + "_" + folder + ".ini";
}

std::string AlarmSectionName(const TAlarmRow& row) {
    return row[kAlarmColId] + "," + row[kAlarmColDate] + "," + row[kAlarmColTime] + "," + row[kAlarmColEvent];
}

std::string AlarmEntryText(const TAlarmRow& row) {
    std::string info;
    for (int c = kAlarmColId; c <= kAlarmColStatus; ++c) info += row[c] + ",";
    info += row[kAlarmColInfo];
    return "[" + AlarmSectionName(row) + "]\r\nInfo=" + info + "\r\nDuration=" + row[kAlarmColDuration] +
           "\r\n\r\n";
}

void BufferAlarmRows(std::span<const TAlarmRow> rows, const std::string& folder) {
    if (folder.empty()) return;
    std::lock_guard lock(QueueMutex);
    for (const TAlarmRow& row : rows) {
        const std::string fileName =
            AlarmLogFilePath(folder, row[kAlarmColDate], row[kAlarmColTime].substr(0, 2));
        size_t f = 0;
        while (f < Queue.FileNames.size() && Queue.FileNames[f] != fileName) ++f;
        if (f == Queue.FileNames.size()) {
            Queue.FileNames.push_back(fileName);
            Queue.Entries.emplace_back();
        }
        Queue.Entries[f].push_back({AlarmSectionName(row), row});
    }
    Queue.Pending = true;
}

bool AlarmLogPending() {
    std::lock_guard lock(QueueMutex);
    return Queue.Pending;
}

void FlushAlarmBuffers() {
    std::vector<TAlarmFileFailure> failures;
    {
        std::lock_guard files(FileMutex);
        TAlarmLogQueue taken;
        {
            std::lock_guard lock(QueueMutex);
            if (!Queue.Pending) return;
            std::swap(taken, Queue);
        }
        for (size_t f = 0; f < taken.FileNames.size(); ++f) {
            const std::string& fileName = taken.FileNames[f];
            if (fileName.empty() || !MakeFolders(fileName, failures)) continue;
            std::string text;
            for (const TQueuedEntry& entry : taken.Entries[f]) text += AlarmEntryText(entry.Row);
            AppendToFileChecked(fileName, text);
        }
    }
    // Told with the files free: the window's thread takes FileMutex for its own alarm entries.
    TellAlarmFileFailures(failures);
}

void WriteAlarmEntry(const std::string& folder, const std::string& section, const std::string& key,
                     const std::string& value, double time) {
    std::vector<TAlarmFileFailure> failures;
    {
        std::lock_guard files(FileMutex);
        WriteAlarmEntryLocked(folder, section, key, value, time, failures);
    }
    TellAlarmFileFailures(failures);
}

void RecordAlarmDuration(const std::string& folder, const std::string& section, const std::string& duration,
                         double startTime) {
    std::vector<TAlarmFileFailure> failures;
    {
        std::lock_guard files(FileMutex);
        {
            std::lock_guard lock(QueueMutex);
            for (std::vector<TQueuedEntry>& entries : Queue.Entries)
                for (TQueuedEntry& entry : entries)
                    if (entry.Section == section) {
                        entry.Row[kAlarmColDuration] = duration;
                        entry.Row[kAlarmColStatus].clear();
                        return;
                    }
        }
        WriteAlarmEntryLocked(folder, section, "Duration", duration, startTime, failures);
    }
    TellAlarmFileFailures(failures);
}

}  // namespace qor
