#pragma once
// The watchdog's log line for a memory error, and the crash handler that writes it. A fatal signal
// (segmentation fault, bus error, illegal instruction, arithmetic fault, abort) writes one line with code
// 1000 and the state of the view into the daily log file, then lets the signal end the program as it would
// have without the handler. Inside a signal handler nothing may allocate, lock or read the time zone, so
// the folder, the file-name parts, the tag and the offset of local time are prepared beforehand (ArmCrashLog,
// at installation and again by the three-second timer) and the line is put together in fixed buffers.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr int32_t kMemoryErrorLogCode = 1000;

// "memory error!OnLineStatus=1,x1x2Show=0,dynamicStatEnable=0,dynamicStatGridRefreshEnable=1." from the
// current state (MonitoringOn, ShowX1X2, DynamicStatEnabled, DynamicStatGridRefresh).
std::string MemoryErrorText();
// The same into a fixed buffer (always terminated); returns its length.
size_t MemoryErrorText(char* out, size_t capacity);

// The log line without its line end, for a moment in ms since 1970 (UTC) and the offset of local time in
// seconds, as FormatLogLine writes it: "yyyy-mm-dd hh:mm:ss.zzz, tag, code, message". Safe in a signal
// handler; returns the length (the text is cut to the buffer).
size_t FormatCrashLogLine(char* out, size_t capacity, int64_t utcMs, int64_t localOffsetSeconds,
                          const char* tag, int32_t code, const char* message);
// The daily log file's name for that moment: the prefix and suffix parts as ArmCrashLog prepares them around
// the date "yyyymmdd".
size_t FormatCrashLogFileName(char* out, size_t capacity, int64_t utcMs, int64_t localOffsetSeconds,
                              const char* head, const char* tail);

// Prepares the log folder, the file-name parts (System.ini prefix and suffix), the tag (the program's title
// in the current language) and the local time offset for the handler.
void ArmCrashLog();
// Installs the handler for the fatal signals (once) and arms it.
void InstallCrashHandler();
// Writes the memory-error line into the daily log now, through the log writer (the watchdog meets an
// error box).
void WriteMemoryErrorLine();

}  // namespace qor
