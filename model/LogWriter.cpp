#include "model/LogWriter.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "model/ProgramFolders.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"

namespace qor {

namespace {

// Guards the log folder and every append, so that lines written at the same instant by several threads
// land whole and one after the other.
std::mutex& logFileMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string& logFolderSetting() {
    static std::string folder;
    return folder;
}

std::tm localTimeOf(std::chrono::system_clock::time_point when) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(when));
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

// Blanks and control characters at both ends are removed, as for any trimmed text.
std::string trimmed(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(first, last - first);
}

std::string executableFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.has_parent_path()) return program.parent_path().string();
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : current.string();
}

// The log folder; the caller holds the log file mutex. ExeDir is set once by the main window before any
// worker thread starts; before that the executable's own folder stands in, so that early lines are kept.
std::string logFolderLocked() {
    if (!logFolderSetting().empty()) return logFolderSetting();
    if (!ExeDir.empty()) return ExeDir;
    static const std::string programFolder = executableFolder();
    return programFolder;
}

// The Chinese code page (GBK or Big5) of each day file that holds Chinese characters, as first found or
// begun; the caller holds the log file mutex.
std::map<std::string, const char*>& dayFileCodePages() {
    static std::map<std::string, const char*> codePages;
    return codePages;
}

// The line as the day file holds it. A Chinese language's log code page is GBK for Simplified and Big5 for
// Traditional Chinese: a day file keeps the one it was begun in, whichever of the two the user switches to
// afterwards, so that a reader reads the whole file in one code page (a character it lacks is written as
// UTF-8, as a name is). A file begun by an earlier run is looked at once for its characters' code page;
// a file that holds none yet (plain ASCII, or missing) takes the language's. The caller holds the log file
// mutex.
std::string dayFileLine(const std::string& fileName, const std::string& line, int lang) {
    if ((lang != 1 && lang != 2) || isAscii(line)) return inLogCodePage(line, lang);
    std::error_code error;
    const auto size = std::filesystem::file_size(fileName, error);
    auto& codePages = dayFileCodePages();
    if (error || size == 0) codePages.erase(fileName);  // a file begun anew (the day's, or after a removal)
    auto known = codePages.find(fileName);
    if (known == codePages.end()) {
        std::string bytes;
        const bool held = !error && size > 0 && ReadFileBytes(fileName, bytes);
        const char* found = held ? ChineseCodePageOf(bytes) : nullptr;
        known = codePages.emplace(fileName, found != nullptr ? found : logCodePageName(lang)).first;
    }
    return inLogFileCodePage(line, lang, known->second);
}

}  // namespace

void AppendToFile(const std::string& fileName, const std::string& bytes) {
    // A failure (a full disk, a folder that takes no file) is told once by the writer's reporter.
    AppendToFileChecked(fileName, bytes);
    TellQueuedAppendFailures();
}

std::string FormatLogLine(std::chrono::system_clock::time_point when, const std::string& tag, int32_t code,
                          const std::string& message) {
    if (code == 0) return std::string();
    const std::tm local = localTimeOf(when);
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  when - std::chrono::floor<std::chrono::seconds>(when))
                                  .count();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(milliseconds));
    std::string line(stamp);
    if (!tag.empty()) line += ", " + tag;
    line += ", " + std::to_string(code) + ", ";
    // A text of several lines (a box's sentences) stays one log line, its breaks kept as " | ".
    for (size_t at = 0; at < message.size();) {
        if (message[at] != '\r' && message[at] != '\n') {
            line += message[at++];
            continue;
        }
        while (at < message.size() && (message[at] == '\r' || message[at] == '\n')) ++at;
        if (at < message.size()) line += kLogLineBreak;
    }
    return line;
}

std::string DailyLogFileName(std::chrono::system_clock::time_point when, const std::string& prefix,
                             const std::string& suffix) {
    const std::tm local = localTimeOf(when);
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return trimmed(prefix + " " + date + " " + suffix) + ".log";
}

void SetLogFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(logFileMutex());
    logFolderSetting() = folder;
}

std::string LogFolder() {
    std::lock_guard<std::mutex> lock(logFileMutex());
    return logFolderLocked();
}

void WriteLogLine(bool toFile, const std::string& tag, int32_t code, const std::string& message,
                  LogMemo* memo) {
    if (!toFile && memo == nullptr) return;
    const auto now = std::chrono::system_clock::now();
    const std::string line = FormatLogLine(now, tag, code, message);

    if (memo != nullptr) {
        memo->appendLine(line);
        if (memo->lineCount() > LogMemoMaxLines) {
            memo->clear();
            memo->appendLine(line);
        }
    }
    if (!toFile) return;

    std::string prefix;
    std::string suffix;
    {
        std::lock_guard<std::recursive_mutex> lock(SystemSettingsMutex);
        prefix = DataFilePrefix;
        suffix = DataFileSuffix;
    }
    const std::string fileName = DailyLogFileName(now, prefix, suffix);

    {
        std::lock_guard<std::mutex> lock(logFileMutex());
        const std::string folder = logFolderLocked();
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error)) std::filesystem::create_directory(folder, error);
        const std::string path = (std::filesystem::path(folder) / fileName).string();
        AppendToFileChecked(path, dayFileLine(path, line, CurrentLang) + "\r\n");
    }
    // A line that could not be written is told with the log free: the telling's box runs the window's
    // timers, which write and read the log themselves.
    TellQueuedAppendFailures();
}

}  // namespace qor
