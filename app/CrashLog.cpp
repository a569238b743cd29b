/*
 * Appends one line to the day's log file when the process receives a fatal signal. ArmCrashLog
 * does beforehand what a signal handler must not do, such as allocating memory, taking locks and
 * asking for the time zone, and leaves the results in fixed buffers. The handler then only
 * formats, opens, writes and closes, and raises the signal again. InstallCrashHandler registers
 * the handler and arms it; later changes of settings, folder or time offset reach the handler only
 * through another ArmCrashLog call.
 */
#include "app/CrashLog.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "curves/PanelState.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/CoordinationFlags.h"
#include "model/LogWriter.h"
#include "model/SystemSettings.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathCapacity = 4096;
constexpr size_t kPartCapacity = 512;

// What the handler needs, prepared outside it. Two copies: the handler reads the one `armedSlot` names
// while the next preparation writes the other.
struct TArmedLog {
    char Folder[kPathCapacity] = {};
    char Head[kPartCapacity] = {};
    char Tail[kPartCapacity] = {};
    char Tag[kPartCapacity] = {};
    int64_t LocalOffsetSeconds = 0;
};
TArmedLog armed[2];
// -1 until the first ArmCrashLog has finished, and a signal before that writes nothing; afterwards
// 0 or 1.
std::atomic<int> armedSlot{-1};
// Keeps two preparations apart. The handler must not take it, because the interrupted thread might
// be holding it.
std::mutex armMutex;

// Appends text to a fixed buffer, always leaving it terminated.
struct TFixedText {
    char* Out;
    size_t Capacity;
    size_t Length = 0;
    // One byte is reserved for the terminator, so a capacity of 4 holds 3 characters; what doesn't
    // fit is dropped silently.
    void add(const char* text) {
        while (*text != '\0' && Length + 1 < Capacity) Out[Length++] = *text++;
        if (Capacity > 0) Out[Length] = '\0';
    }
    // `digits` is a minimum width: 7 with 2 digits gives "07", while 1970 with 2 digits stays
    // "1970".
    void number(int64_t value, int digits) {
        char reversed[24];
        int count = 0;
        const bool negative = value < 0;
        // Negating the smallest int64_t would overflow, so 1 is added before the negation and
        // again afterwards as unsigned: -5 becomes 4, then 5.
        uint64_t rest = negative ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value);
        do {
            reversed[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 && count < 20);
        while (count < digits && count < 20) reversed[count++] = '0';
        char text[24];
        int length = 0;
        if (negative) text[length++] = '-';
        while (count > 0) text[length++] = reversed[--count];
        text[length] = '\0';
        add(text);
    }
};

// Calendar fields of a local moment, by plain arithmetic (days since 1970 to a civil date).
struct TCivilTime {
    int64_t Year;
    int Month, Day, Hour, Minute, Second, Millisecond;
};

TCivilTime civilTime(int64_t utcMs, int64_t offsetSeconds) {
    const int64_t localMs = utcMs + offsetSeconds * 1000;
    constexpr int64_t kMsPerDay = 86400000;
    int64_t days = localMs / kMsPerDay;
    int64_t msOfDay = localMs % kMsPerDay;
    // Division rounds toward zero, so a moment before 1970 leaves a negative remainder: -1 ms
    // becomes day -1 with 86399999 ms.
    if (msOfDay < 0) {
        msOfDay += kMsPerDay;
        --days;
    }
    // Counts days from 1 March of year 0, so that a leap day falls at the end of its year; 146097
    // days make a 400-year era. Day 0 gives z 719468, era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306 and mp 10, hence 1 January, and the year is 369 + 1600 + 1 = 1970.
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    TCivilTime t{};
    t.Day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.Year = yearOfEra + era * 400 + (t.Month <= 2 ? 1 : 0);
    t.Hour = static_cast<int>(msOfDay / 3600000);
    t.Minute = static_cast<int>(msOfDay / 60000 % 60);
    t.Second = static_cast<int>(msOfDay / 1000 % 60);
    t.Millisecond = static_cast<int>(msOfDay % 1000);
    return t;
}

void copyText(char* out, size_t capacity, const std::string& text) {
    TFixedText fixed{out, capacity};
    fixed.add(text.c_str());
}

std::string trimmedStart(const std::string& text) {
    size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    return text.substr(first);
}

std::string trimmedEnd(const std::string& text) {
    size_t last = text.size();
    while (last > 0 && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return text.substr(0, last);
}

int64_t currentUtcMs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void writeAll(int file, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::write(file, bytes + done, size - done);
        // An interrupted write is tried again and a partial one continues after the bytes already
        // out; any other failure gives up, as a handler has nobody to report to.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        done += static_cast<size_t>(written);
    }
}

// Signal-safe: fixed buffers, open, write and close only.
void writeArmedLine() {
    const int slot = armedSlot.load();
    if (slot < 0) return;
    const TArmedLog& log = armed[slot];
    const int64_t now = currentUtcMs();
    char path[kPathCapacity + kPartCapacity * 2];
    TFixedText pathText{path, sizeof path};
    pathText.add(log.Folder);
    pathText.add("/");
    char name[kPartCapacity * 2 + 16];
    FormatCrashLogFileName(name, sizeof name, now, log.LocalOffsetSeconds, log.Head, log.Tail);
    pathText.add(name);
    char message[256];
    MemoryErrorText(message, sizeof message);
    char line[kPartCapacity + 512];
    // The 2 bytes held back are for the line end. It overwrites the terminator, so from here on
    // the line is valid only together with its length.
    const size_t length = FormatCrashLogLine(line, sizeof line - 2, now, log.LocalOffsetSeconds, log.Tag,
                                             kMemoryErrorLogCode, message);
    line[length] = '\r';
    line[length + 1] = '\n';
    // Appending keeps the day's earlier lines, and a missing file is created. A missing folder
    // isn't: ArmCrashLog has to have made it.
    const int file = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (file < 0) return;
    writeAll(file, line, length + 2);
    ::close(file);
}

void onFatalSignal(int signalNumber) {
    const int savedErrno = errno;
    writeArmedLine();
    errno = savedErrno;
    // The handler was reset on entry: the signal, raised again, ends the program as it would have.
    ::raise(signalNumber);
}

}  // namespace

// Takes a caller's buffer so that the handler can use it without allocating; the std::string
// overload is for ordinary code.
size_t MemoryErrorText(char* out, size_t capacity) {
    TFixedText text{out, capacity};
    text.add("memory error!");
    text.add(MonitoringOn.load() ? "OnLineStatus=1," : "OnLineStatus=0,");
    text.add(ShowX1X2 != 0 ? "x1x2Show=1," : "x1x2Show=0,");
    text.add(DynamicStatEnabled != 0 ? "dynamicStatEnable=1," : "dynamicStatEnable=0,");
    text.add(DynamicStatGridRefresh != 0 ? "dynamicStatGridRefreshEnable=1."
                                         : "dynamicStatGridRefreshEnable=0.");
    return text.Length;
}

std::string MemoryErrorText() {
    char text[256];
    const size_t length = MemoryErrorText(text, sizeof text);
    return std::string(text, length);
}

// For utcMs 0, offset 0, no tag, code 5 and message "text" the line is "1970-01-01 00:00:00.000,
// 5, text".
size_t FormatCrashLogLine(char* out, size_t capacity, int64_t utcMs, int64_t localOffsetSeconds,
                          const char* tag, int32_t code, const char* message) {
    TFixedText text{out, capacity};
    // Writes just the terminator, so that the early return below leaves an empty string rather
    // than an uninitialised buffer.
    text.add("");
    if (code == 0) return 0;  // as the log writer: code 0 is an empty line
    const TCivilTime t = civilTime(utcMs, localOffsetSeconds);
    text.number(t.Year, 4);
    text.add("-");
    text.number(t.Month, 2);
    text.add("-");
    text.number(t.Day, 2);
    text.add(" ");
    text.number(t.Hour, 2);
    text.add(":");
    text.number(t.Minute, 2);
    text.add(":");
    text.number(t.Second, 2);
    text.add(".");
    text.number(t.Millisecond, 3);
    if (tag != nullptr && *tag != '\0') {
        text.add(", ");
        text.add(tag);
    }
    text.add(", ");
    text.number(code, 1);
    text.add(", ");
    text.add(message);
    return text.Length;
}

size_t FormatCrashLogFileName(char* out, size_t capacity, int64_t utcMs, int64_t localOffsetSeconds,
                              const char* head, const char* tail) {
    // The date is taken from the moment passed in, so a crash after midnight goes into the new
    // day's file even if arming happened the day before.
    const TCivilTime t = civilTime(utcMs, localOffsetSeconds);
    TFixedText text{out, capacity};
    text.add(head);
    text.number(t.Year, 4);
    text.number(t.Month, 2);
    text.number(t.Day, 2);
    text.add(tail);
    return text.Length;
}

void ArmCrashLog() {
    std::lock_guard<std::mutex> lock(armMutex);
    // Picks the slot the handler isn't reading: 1 when 0 is armed, otherwise 0.
    const int slot = armedSlot.load() == 0 ? 1 : 0;
    TArmedLog& log = armed[slot];
    std::string prefix;
    std::string suffix;
    {
        // Held only while the two strings are copied, not during the file system calls below.
        std::lock_guard<std::recursive_mutex> settings(SystemSettingsMutex);
        prefix = DataFilePrefix;
        suffix = DataFileSuffix;
    }
    // The daily file's name is the trimmed "<prefix> yyyymmdd <suffix>": the date never is blank, so the
    // trimming touches only the outer parts.
    copyText(log.Head, sizeof log.Head, trimmedStart(prefix + " "));
    // Prefix "A" and suffix "B" give "A 19700101 B.log"; with both empty the blanks are trimmed
    // away and "19700101.log" remains.
    copyText(log.Tail, sizeof log.Tail, trimmedEnd(" " + suffix) + ".log");
    const std::string folder = LogFolder();
    std::error_code error;
    // Creates only the last folder level and ignores errors; if the folder is still missing, the
    // handler's open fails and no line is written.
    if (!std::filesystem::is_directory(folder, error)) std::filesystem::create_directory(folder, error);
    copyText(log.Folder, sizeof log.Folder, folder);
    copyText(log.Tag, sizeof log.Tag, LangText(LangSection::SoftName));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Stored because localtime_r isn't signal-safe. The offset stays as it was at this call, so a
    // daylight-saving change needs another arming.
    log.LocalOffsetSeconds = local.tm_gmtoff;
    // Must come last: until this store the handler keeps using the previous, complete slot.
    armedSlot.store(slot);
}

void InstallCrashHandler() {
    // The initialiser of a static local runs once, even with concurrent callers; later calls only
    // arm again.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        sigemptyset(&action.sa_mask);
        // Restores the default action on entry, which is what lets the raise in onFatalSignal end
        // the program instead of entering the handler again.
        action.sa_flags = SA_RESETHAND;
        for (const int signalNumber : kFatalSignals) sigaction(signalNumber, &action, nullptr);
        return true;
    }();
    (void)installed;
    ArmCrashLog();
}

// Goes through the regular log writer and allocates strings, so it is for running code and not for
// the signal handler.
void WriteMemoryErrorLine() {
    WriteLogLine(true, LangText(LangSection::SoftName), kMemoryErrorLogCode, MemoryErrorText());
}

}  // namespace qor
