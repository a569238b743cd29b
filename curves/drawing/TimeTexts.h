#pragma once
// Texts of date-times and time spans on the curve panel: axis labels, cursor spans and readout times.
// When the loaded data cover more than one day the texts carry the date (labels) or the day count (spans);
// otherwise they show the time of day to the millisecond (or microsecond), padded to 16 characters.
#include <string>

namespace qor {

inline constexpr int kTimeLabelLength = 16;  // characters written for a time label

// The time of day of a date-time: "hh:mm:ss.zzz" between two blanks on each side, or with microseconds
// "hh:mm:ss.zzz.uuu"; both 16 characters. Date-times are snapped to the microsecond first, so that binary
// rounding of a date-time never turns 12:00:00 into 11:59:59.999.
std::string FormatTimeOfDay(double dateTime, bool showMicroseconds);

// With an explicit loaded range (days) and microsecond switch, for use without the panel's globals.
std::string FormatTimeLabel(double dateTime, double dataRangeDays, bool showMicroseconds);
std::string FormatTimeSpan(double earlier, double later, double dataRangeDays, bool showMicroseconds);
std::string FormatMouseTime(double dateTime, double dataRangeDays, bool showMicroseconds);

// The label of the time offsetMs after `begin` (a date-time), as FormatTimeLabel writes it. Within a day the
// begin is snapped to the microsecond and the offset added in whole microseconds: a tick of the time grid
// lies a round step from a begin on a whole column, and its date-time summed in days carries the rounding of
// both (up to about a microsecond), which would show a tick at .630 as .629.
std::string FormatTimeLabelAt(double begin, double offsetMs, double dataRangeDays, bool showMicroseconds);

// The same with the loaded range DataEndTime - DataBeginTime and ShowMicroseconds.
std::string FormatTimeLabel(double dateTime);
std::string FormatTimeLabelAt(double begin, double offsetMs);
std::string FormatTimeSpan(double earlier, double later);
std::string FormatMouseTime(double dateTime);

// A text cut or padded with blanks to exactly n characters (a time label is written with 16).
std::string FixedLengthText(const std::string& text, size_t n);

}  // namespace qor
