#pragma once
// The program's one logging routine. A log line is the local time "yyyy-mm-dd hh:mm:ss.zzz" followed by
// ", tag, code, message" (or ", code, message" without a tag); it goes to an on-screen memo and/or is
// appended with CR LF to the daily log file "<prefix> yyyymmdd <suffix>.log" (trimmed) in the log folder.
#include <chrono>
#include <cstdint>
#include <string>

namespace qor {

// The on-screen memo as the log writer sees it; a window that shows log lines implements it. Only the GUI
// thread passes a memo.
class LogMemo {
public:
    virtual ~LogMemo() = default;
    virtual void appendLine(const std::string& line) = 0;
    virtual int lineCount() const = 0;
    virtual void clear() = 0;
};

// A memo that holds more than this many lines after an addition is reset to the newest line alone.
inline constexpr int LogMemoMaxLines = 500;

// Writes one line to the memo (when given) and, with toFile, appends it to the daily log file. A code of 0
// writes an empty line. Never fails: a file that cannot be opened or written loses the line, and the first
// such failure is told once, after the log's lock is let go.
// Safe on any thread: appends are serialised, so lines of different threads never mix.
void WriteLogLine(bool toFile, const std::string& tag, int32_t code, const std::string& message,
                  LogMemo* memo = nullptr);

// Appends the bytes to the file (created when missing) in one write where the system allows it; with
// O_APPEND every write goes to the end, also when another program appends to the same file. A failure
// loses the bytes and is told once by the file writer's reporter; call it with no lock held.
void AppendToFile(const std::string& fileName, const std::string& bytes);

// What stands for each run of line breaks inside a message: a log entry is one line.
inline constexpr const char* kLogLineBreak = " | ";

// The line for the given moment, without the line end; empty when code is 0. The message's line breaks
// become kLogLineBreak.
std::string FormatLogLine(std::chrono::system_clock::time_point when, const std::string& tag, int32_t code,
                          const std::string& message);

// The daily log file's name (no folder) for the local date of the given moment.
std::string DailyLogFileName(std::chrono::system_clock::time_point when, const std::string& prefix,
                             const std::string& suffix);

// The folder of the daily log files: the program folder ExeDir (the running executable's folder while
// ExeDir is still empty). SetLogFolder puts the files elsewhere; an empty folder goes back to ExeDir.
void SetLogFolder(const std::string& folder);
std::string LogFolder();

}  // namespace qor
