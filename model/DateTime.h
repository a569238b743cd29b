#pragma once
// Date-time values of the whole program: double days since 1899-12-30, the fraction being the time of day
// (86,400,000 ms a day). Before that day the value is the negative day number minus the time fraction, so
// the fraction's magnitude is always the time of day.
#include <cstdint>
#include <string>
#include <string_view>

class QDateTime;

namespace qor {

constexpr double kMsPerDay = 86400000.0;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's civil-date algorithm);
// constexpr, so that fixed date-times of the model are compile-time constants.
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// The days of a month (1..12) of the proleptic Gregorian calendar: 29 in February of a leap year.
constexpr int DaysInMonth(int64_t year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return month == 2 && leap ? 29 : kDays[month - 1];
}

struct TDateTimeParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// False (value untouched) unless year 1..9999, month 1..12, a day of that month, hour 0..23, minute and
// second 0..59 and millisecond 0..999.
bool TryEncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       double& value);
// As TryEncodeDateTime; throws ConversionError on fields that form no date-time.
double EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0);
// Rounded to the millisecond. NaN, infinity and values outside the years 1..9999 give all fields 0.
TDateTimeParts DecodeDateTime(double value);
// 1 = Sunday .. 7 = Saturday; 0 for a value DecodeDateTime cannot decode.
int DayOfWeek(double value);
double NowDateTime();

// Local wall-clock time; an invalid QDateTime gives 0 (1899-12-30 00:00).
QDateTime ToQDateTime(double value);
double FromQDateTime(const QDateTime& dateTime);

// "yyyy-mm-dd hh:mm:ss.zzz", as log lines start.
std::string FormatDateTimeMs(double value);
// "yyyymmdd", as daily file names hold it.
std::string FormatDateYmd(double value);
// "yyyymmddhhmmss", as backup copies are named.
std::string FormatDateTimeYmdHms(double value);

// Tolerant date-time text: "yyyy-mm-dd hh:mm:ss.zzz" with "-", "/", blanks, "." or ":" between the
// fields, or "mm/dd/yyyy ..." when the text uses "/" and its first field has two characters; two-digit
// years are 2000..2099; "pm" and "am" follow the 12-hour clock. Fields that form no date-time give the
// current date and time.
double ParseDateTimeText(std::string_view text);
// The same reading; false (and `value` untouched) when the fields form no date-time.
bool TryParseDateTimeText(std::string_view text, double& value);

}  // namespace qor
