#pragma once
// The hourly alarm logs: one ini-style text file per alarm folder, day and hour of the alarms' start,
// "<ExeDir>/<folder>/<yyyy-mm-dd>/<yyyy-mm-dd>_<hh>_<folder>.ini", one entry per alarm:
//   [id,date,time,kind]
//   Info=<columns 1..15 and 17 joined by ",">
//   Duration=<column 16>
//   <empty line>
// Detection only buffers entries in memory; the flush thread appends them at most every 3 s. Files are
// only ever appended to, or rewritten whole through a temporary file, both under one lock, so an entry
// that reached a file is never lost by a later write that breaks off.
#include <span>
#include <string>
#include <vector>

#include "online/AlarmGrid.h"

namespace qor {

// Texts of a date-time as the alarm rows show it: "yyyy-mm-dd", "hh:mm:ss.zzz", and the hour "hh".
std::string AlarmDateText(double time);
std::string AlarmClockText(double time);
std::string AlarmHourText(double time);
// A duration in days as "hh:mm:ss.zzz"; hours go on past 24 (25 h is "25:00:00.000"), a negative or
// undefined duration shows 0.
std::string AlarmDurationText(double days);

// The log file of an alarm folder for a start date "yyyy-mm-dd" and hour "hh".
std::string AlarmLogFilePath(const std::string& folder, const std::string& date, const std::string& hour);
// "id,date,time,kind" (columns 1, 2, 3 and 7).
std::string AlarmSectionName(const TAlarmRow& row);
// The entry of one alarm row, line ends CR LF.
std::string AlarmEntryText(const TAlarmRow& row);

// Queues the entries of the rows for their hourly files; nothing happens without a folder name.
void BufferAlarmRows(std::span<const TAlarmRow> rows, const std::string& folder);
// Appends every queued entry to its file (folders created on the way) and empties the queue.
void FlushAlarmBuffers();
bool AlarmLogPending();

// Writes key=value into the section of the hourly file of the given start time (ini semantics: replaces
// the key or adds it). Nothing happens when the section or the value is empty or the time is 0; errors are
// ignored.
void WriteAlarmEntry(const std::string& folder, const std::string& section, const std::string& key,
                     const std::string& value, double time);

// The duration of an alarm whose row has left the list: an entry still queued takes it into its
// "Duration=" line, otherwise it goes into the file as the section's "Duration" key.
void RecordAlarmDuration(const std::string& folder, const std::string& section, const std::string& duration,
                         double startTime);

}  // namespace qor
