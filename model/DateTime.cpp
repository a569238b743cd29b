/*
 * Converts between date-time values, calendar fields, QDateTime and text. Encoding runs through
 * TryEncodeDateTime, which checks the fields before it computes; decoding runs through splitValue,
 * which rounds to the millisecond, and then civilFromDays. The formatters and ToQDateTime build on
 * DecodeDateTime, so they share its rounding and meet year 0 where a value cannot be decoded. Text
 * is cut into fields and then held to the same checks as any other encoding.
 */
#include "model/DateTime.h"

#include "model/ConversionError.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

#include <QDateTime>

#include <cmath>
#include <cstdio>

namespace qor {

namespace {

constexpr int64_t kMsPerDayInt = 86400000;
// Day 0 of the date-time values (1899-12-30) counted from 1970-01-01.
constexpr int64_t kEpochOffsetDays = -25569;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr int64_t kFirstDay = -693593;
constexpr int64_t kLastDay = 2958465;

// The date of days since 1970-01-01 (the inverse of DaysFromCivil).
void civilFromDays(int64_t days, TDateTimeParts& parts) {
    // Counts from 0000-03-01 instead: with years starting in March the leap day comes last, and
    // month lengths follow one linear formula. Day -25569 becomes 693899, which is era 4, year 299
    // of the era, day 304 of that year and shifted month 9, giving 1899-12-30.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    parts.day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    parts.month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    parts.year = static_cast<int>(yearOfEra + era * 400 + (parts.month <= 2 ? 1 : 0));
}

// Splits a value into its day number and the millisecond of that day (rounded; 24:00 carries to the next
// day). False for values outside the years 1..9999.
bool splitValue(double value, int64_t& day, int64_t& msOfDay) {
    if (!std::isfinite(value)) return false;
    const double dayPart = std::trunc(value);
    // Checked before the cast, since converting a double beyond the range of int64_t is undefined.
    if (dayPart < static_cast<double>(kFirstDay) || dayPart > static_cast<double>(kLastDay)) return false;
    day = static_cast<int64_t>(dayPart);
    // The magnitude of the fraction is the time on both sides of day 0: -1.25 is day -1 at 06:00,
    // not 18:00.
    msOfDay = std::llround(std::fabs(value - dayPart) * kMsPerDay);
    if (msOfDay >= kMsPerDayInt) {
        msOfDay -= kMsPerDayInt;
        ++day;
    }
    // Checked again because the carry may have stepped past kLastDay, as for the last half
    // millisecond of 9999-12-31.
    return day >= kFirstDay && day <= kLastDay;
}

// All seven fields are passed in fixed order and printf ignores surplus arguments, so a format may
// leave out fields only at its end.
std::string formatParts(const char* format, const TDateTimeParts& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, p.year, p.month, p.day, p.hour, p.minute, p.second,
                  p.millisecond);
    return buffer;
}

}  // namespace

bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       double& value) {
    // The month test must stand before DaysInMonth, which uses the month as an array index.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999) {
        return false;
    }
    const double days = static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffsetDays);
    const double time =
        static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
    // Mirrors splitValue: 1899-12-29 06:00 has days -1 and time 0.25 and gives -1.25.
    value = days >= 0 ? days + time : days - time;
    return true;
}

double EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    double value = 0;
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, millisecond, value)) {
        throw ConversionError("Invalid argument to date encode");
    }
    return value;
}

TDateTimeParts DecodeDateTime(double value) {
    TDateTimeParts parts;
    int64_t day = 0;
    int64_t ms = 0;
    if (!splitValue(value, day, ms)) return parts;
    civilFromDays(day + kEpochOffsetDays, parts);
    parts.hour = static_cast<int>(ms / 3600000);
    parts.minute = static_cast<int>(ms / 60000 % 60);
    parts.second = static_cast<int>(ms / 1000 % 60);
    parts.millisecond = static_cast<int>(ms % 1000);
    return parts;
}

int DayOfWeek(double value) {
    int64_t day = 0;
    int64_t ms = 0;
    if (!splitValue(value, day, ms)) return 0;
    // The remainder of a negative number is negative in C++, hence the + 7: day 0 gives -1, then
    // 6, then 7.
    return static_cast<int>(((day - 1) % 7 + 7) % 7 + 1);  // day 0, 1899-12-30, was a Saturday
}

double NowDateTime() {
    return FromQDateTime(QDateTime::currentDateTime());
}

QDateTime ToQDateTime(double value) {
    const TDateTimeParts p = DecodeDateTime(value);
    // Encodable years start at 1, so year 0 can only mean that decoding failed.
    if (p.year == 0) return {};
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.millisecond));
}

double FromQDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return 0;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    double value = 0;
    // The result is not tested: a year outside 1..9999 leaves value at 0, the same as an invalid
    // dateTime.
    TryEncodeDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                      time.msec(), value);
    return value;
}

std::string FormatDateTimeMs(double value) {
    return formatParts("%04d-%02d-%02d %02d:%02d:%02d.%03d", DecodeDateTime(value));
}

std::string FormatDateYmd(double value) {
    return formatParts("%04d%02d%02d", DecodeDateTime(value));
}

std::string FormatDateTimeYmdHms(double value) {
    return formatParts("%04d%02d%02d%02d%02d%02d", DecodeDateTime(value));
}

// Separators become "-" and the fields are read tolerantly: year-month-day (month/day/year when the text
// uses "/" and starts with a two-character field), then hour, minute, second and millisecond. Two blanks in
// a row make an empty field, so they shift the fields after them.
double ParseDateTimeText(std::string_view text) {
    double value = 0;
    return TryParseDateTimeText(text, value) ? value : NowDateTime();
}

bool TryParseDateTimeText(std::string_view text, double& value) {
    // Noted before the slashes are replaced, as the field order depends on it.
    const bool slashed = text.find('/') != std::string_view::npos;
    std::string normalized(text);
    for (char& c : normalized) {
        if (c == '/') c = '-';
    }
    normalized = TrimText(LowerAscii(normalized));
    const bool pm = normalized.find("pm") != std::string::npos;
    const bool am = !pm && normalized.find("am") != std::string::npos;
    for (char& c : normalized) {
        // This waits until trimming is done, so that blanks around the text do not turn into
        // separators and shift the fields.
        if (c == ' ' || c == '.' || c == ':') c = '-';
    }
    auto field = [&normalized](int n) { return SafeStrToInt(GetDelimitedField(normalized, n, "-")); };

    // "05/06/2024 3:04 pm" has "05" as its first field, so it is read as month 5, day 6, year
    // 2024, and the hour becomes 15.
    const bool monthFirst = slashed && GetDelimitedField(normalized, 1, "-").size() == 2;
    int year = field(monthFirst ? 3 : 1);
    const int month = field(monthFirst ? 1 : 2);
    const int day = field(monthFirst ? 2 : 3);
    int hour = field(4);
    if (year < 100) year += 2000;
    // 12-hour clock: 12 pm is noon and 12 am midnight.
    if (pm && hour < 12) hour += 12;
    if (am && hour == 12) hour = 0;

    double encoded = 0;
    if (!TryEncodeDateTime(year, month, day, hour, field(5), field(6), field(7), encoded)) return false;
    value = encoded;
    return true;
}

}  // namespace qor
