#pragma once
// The converter between Beijing time (UTC + 8 hours, whatever the zone of this computer) and UTC time
// stamps in milliseconds and nanoseconds since 1970-01-01 00:00:00.000 UTC. "Now" comes from the UTC
// clock, so a computer in another zone shows the same stamps.
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

inline constexpr int64_t kBeijingOffsetMs = 8LL * 3600 * 1000;

// "yyyy-mm-dd hh:mm:ss.zzz" of a UTC stamp in milliseconds, shown in Beijing time.
std::string BeijingTimeText(int64_t utcMs);

// A conversion of a typed text: the result, or the refusal that names the part typed and its range.
struct TUtcConverted {
    int64_t Ms = 0;
    std::string Refusal;
    // Where the refused part stands in the text given, so that a window can quote it as it was typed.
    size_t RefusedAt = 0;
    size_t RefusedLength = 0;
};
// The UTC stamp in milliseconds of a Beijing time text "yyyy-mm-dd hh:mm:ss.zzz" (the date and the time
// split at one blank; anything typed beyond the seven parts stays in the last and is refused with it; an
// empty part between two separators is refused), each part checked by the number rule: the year 1..9999,
// month 1..12, day 1..31 and no later than the month's last day (2026-02-30 is refused, naming the days of
// that month), hour, minute, second, and its fraction read as the decimal it is (".5" is 500 ms; more than
// three digits are refused, never rounded); a part not typed yet is the first of its range ("2" is 0002-01-01
// 00:00:00.000). `label` names the field in a refusal.
TUtcConverted UtcMsOfBeijingText(const std::string& text, const std::string& label = "Beijing time");
// The nanoseconds of a millisecond stamp as a decimal text, exact for every stamp (beyond 64 bits too).
std::string NanosecondsTextOfMs(int64_t ms);
// The nanoseconds of a millisecond stamp where a nanosecond stamp of 64 bits holds it (from 1677 to 2262);
// otherwise empty, and `refusal` names `label` and the times a nanosecond stamp holds.
inline constexpr int kDayBeyondMonthKey = 1400;   // Label: %1 the part, %2 typed, %3 the month, %4 its days
inline constexpr int kNanosecondsRangeKey = 1282;  // Label: %1 the field, %2 and %3 the first and last time
std::string NanosecondsInRange(int64_t ms, const std::string& label, std::string& refusal);
// The Beijing time of a nanosecond stamp typed (a whole number of 64 bits), or the refusal naming `label`.
struct TUtcText {
    std::string Text;
    std::string Refusal;
};
TUtcText BeijingTimeOfNanosecondsText(const std::string& nanosecondsText,
                                      const std::string& label = "UTC time stamp (ns)");
// Milliseconds since 1970 UTC now.
int64_t UtcNowMs();

}  // namespace qor
