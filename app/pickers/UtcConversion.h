#pragma once
// The converter between Beijing time (UTC + 8 hours, whatever the zone of this computer) and UTC time
// stamps in milliseconds and nanoseconds since 1970-01-01 00:00:00.000 UTC. "Now" comes from the UTC
// clock, so a computer in another zone shows the same stamps.
#include <cstdint>
#include <string>

namespace qor {

inline constexpr int64_t kBeijingOffsetMs = 8LL * 3600 * 1000;

// "yyyy-mm-dd hh:mm:ss.zzz" of a UTC stamp in milliseconds, shown in Beijing time.
std::string BeijingTimeText(int64_t utcMs);
// The UTC stamp in milliseconds of a Beijing time text "yyyy-mm-dd hh:mm:ss.zzz"; fields split at " ",
// then ".", ":" and "-", each read tolerantly (a broken field is 0).
int64_t UtcMsOfBeijingText(const std::string& text);
// Nanoseconds of a millisecond stamp, and the Beijing time of a nanosecond stamp (the trimmed text as a
// 64-bit integer, 0 when it is none).
int64_t NanosecondsOfMs(int64_t ms);
std::string BeijingTimeOfNanosecondsText(const std::string& nanosecondsText);
// Milliseconds since 1970 UTC now.
int64_t UtcNowMs();

}  // namespace qor
