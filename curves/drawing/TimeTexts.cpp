/*
 * Turns date-times, counted in days, and the spans between them into display text. The
 * explicit-argument functions do the work, and the short overloads at the end feed them the loaded
 * range and the microsecond switch from shared panel and model state, read afresh on each call. A
 * range above one day selects the form with a date or day count. Otherwise the value is rounded to
 * whole microseconds and split into clock fields by integer arithmetic. A non-finite time or span
 * gives an empty string.
 */
#include "curves/drawing/TimeTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "curves/PanelState.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qor {

namespace {

constexpr double kMicrosecondsPerDay = 86'400'000'000.0;
// At this limit the span is 8.64e18 microseconds, still below the int64 maximum of about 9.22e18.
constexpr double kLongestSpanDays = 1e8;

// Whole microseconds of the time of day of a day count (its fraction, by magnitude).
int64_t microsecondsOfDay(double days) {
    // Taking the magnitude makes -1.25 read as 0.25, which is 06:00. Rounding can yield a full
    // 86,400,000,000, which clockText wraps to hour 00.
    const double fraction = std::fabs(days - std::trunc(days));
    return static_cast<int64_t>(std::llround(fraction * kMicrosecondsPerDay));
}

std::string clockText(int64_t microseconds, bool showMicroseconds) {
    const int hours = static_cast<int>(microseconds / 3'600'000'000LL % 24);
    const int minutes = static_cast<int>(microseconds / 60'000'000LL % 60);
    const int seconds = static_cast<int>(microseconds / 1'000'000LL % 60);
    const int millis = static_cast<int>(microseconds / 1000 % 1000);
    char buffer[40];
    if (showMicroseconds) {
        std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d.%03d", hours, minutes, seconds, millis,
                      static_cast<int>(microseconds % 1000));
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.%03d", hours, minutes, seconds, millis);
    return buffer;
}

// Four blanks bring the 12-character millisecond clock to the 16 characters of the microsecond
// one.
std::string wrapInBlanks(const std::string& text) {
    return "  " + text + "  ";
}

// "YYYY-MM-DD hh:mm:ss" of a date-time.
std::string dateTimeToSeconds(double dateTime) {
    return FormatDateTimeMs(dateTime).substr(0, 19);
}

// A result of exactly one day still selects the time-of-day form, since the callers test for more
// than 1.
double loadedRangeDays() {
    return DataEndTime - DataBeginTime;
}

}  // namespace

std::string FixedLengthText(const std::string& text, size_t n) {
    std::string fixed = text.substr(0, n);
    fixed.resize(n, ' ');
    return fixed;
}

std::string FormatTimeOfDay(double dateTime, bool showMicroseconds) {
    if (!std::isfinite(dateTime)) return {};
    const std::string clock = clockText(microsecondsOfDay(dateTime), showMicroseconds);
    return showMicroseconds ? clock : wrapInBlanks(clock);
}

std::string FormatTimeLabel(double dateTime, double dataRangeDays, bool showMicroseconds) {
    if (!std::isfinite(dateTime)) return {};
    if (dataRangeDays > 1) return dateTimeToSeconds(dateTime);
    return FormatTimeOfDay(dateTime, showMicroseconds);
}

std::string FormatTimeLabelAt(double begin, double offsetMs, double dataRangeDays, bool showMicroseconds) {
    constexpr double kLongestOffsetMs = 1e12;  // far beyond any view; its microseconds fit an int64 at ease
    const double at = begin + offsetMs / kMsPerDay;
    if (!std::isfinite(at)) return {};
    // A negative begin takes the summed route because its fraction is read by magnitude, so adding
    // an offset to it would run the wrong way.
    if (dataRangeDays > 1 || begin < 0 || !(std::fabs(offsetMs) < kLongestOffsetMs))
        return FormatTimeLabel(at, dataRangeDays, showMicroseconds);
    constexpr int64_t kDay = 86'400'000'000LL;
    // From 23:59:59.500, an offset of 700 ms gives 86,400,200,000, and the remainder 200,000 reads
    // 00:00:00.200. A negative offset can leave a negative remainder, so one day is added on the
    // next line.
    const int64_t micros = (microsecondsOfDay(begin) + std::llround(offsetMs * 1000)) % kDay;
    const std::string clock = clockText(micros < 0 ? micros + kDay : micros, showMicroseconds);
    return showMicroseconds ? clock : wrapInBlanks(clock);
}

std::string FormatTimeSpan(double earlier, double later, double dataRangeDays, bool showMicroseconds) {
    const double span = later - earlier;
    if (!std::isfinite(span)) return {};
    // A negative span (cursors crossed) reads as the span with a minus sign in front.
    const bool negative = span < 0;
    const double length = std::fabs(span);
    if (dataRangeDays > 1) {
        // Whole seconds, from the span snapped to the microsecond (spans beyond a hundred million days, which
        // no recording has, are cut there rather than overflow).
        const double bounded = std::min(length, kLongestSpanDays);
        // Rounding before the integer division keeps a two-second span stored slightly short from
        // reading as one second. A span of 1.5 days gives 129,600 seconds, printed as "1
        // 12:00:00".
        const int64_t seconds = static_cast<int64_t>(std::llround(bounded * kMicrosecondsPerDay)) / 1'000'000;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%lld %02d:%02d:%02d", negative ? "-" : "",
                      static_cast<long long>(seconds / 86400), static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        return buffer;
    }
    std::string text = FormatTimeOfDay(length, showMicroseconds);
    // In the padded form the sign replaces the second leading blank, so the width stays 16; with
    // microseconds it adds a 17th character.
    if (negative) text = showMicroseconds ? "-" + text : " -" + text.substr(2);
    return text;
}

std::string FormatMouseTime(double dateTime, double dataRangeDays, bool showMicroseconds) {
    if (!std::isfinite(dateTime)) return {};
    if (dataRangeDays > 1) return dateTimeToSeconds(dateTime);
    // Only the 10-character date is taken from the truncated day; the clock comes from the same
    // microsecond rounding as the labels.
    const std::string text = FormatDateTimeMs(std::trunc(dateTime)).substr(0, 10) + " " +
                             clockText(microsecondsOfDay(dateTime), showMicroseconds);
    return showMicroseconds ? text : wrapInBlanks(text);
}

std::string FormatTimeLabel(double dateTime) {
    return FormatTimeLabel(dateTime, loadedRangeDays(), ShowMicroseconds != 0);
}

std::string FormatTimeLabelAt(double begin, double offsetMs) {
    return FormatTimeLabelAt(begin, offsetMs, loadedRangeDays(), ShowMicroseconds != 0);
}

std::string FormatTimeSpan(double earlier, double later) {
    return FormatTimeSpan(earlier, later, loadedRangeDays(), ShowMicroseconds != 0);
}

std::string FormatMouseTime(double dateTime) {
    return FormatMouseTime(dateTime, loadedRangeDays(), ShowMicroseconds != 0);
}

}  // namespace qor
