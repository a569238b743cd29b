#include "app/pickers/UtcConversion.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int64_t kUtcMsPerDay = 86400000;
constexpr int64_t kNsPerMs = 1000000;

// Splits at any of the separators.
std::vector<std::string> utcFields(const std::string& text, const char* separators) {
    std::vector<std::string> fields;
    std::string field;
    for (char c : text) {
        if (std::string_view(separators).find(c) != std::string_view::npos) {
            fields.push_back(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field);
    return fields;
}

int64_t floorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::string BeijingTimeText(int64_t utcMs) {
    const int64_t ms = utcMs + kBeijingOffsetMs;
    const int64_t days = floorDiv(ms, kUtcMsPerDay);
    int64_t rest = ms - days * kUtcMsPerDay;
    // Civil date of a day count since 1970 (the inverse of DaysFromCivil).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const int64_t hour = rest / 3600000;
    rest %= 3600000;
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld.%03lld",
                  static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                  static_cast<long long>(hour), static_cast<long long>(rest / 60000),
                  static_cast<long long>(rest % 60000 / 1000), static_cast<long long>(rest % 1000));
    return text;
}

int64_t UtcMsOfBeijingText(const std::string& text) {
    const std::vector<std::string> halves = utcFields(text, " ");
    const std::vector<std::string> date = utcFields(halves[0], "-");
    const std::vector<std::string> time = utcFields(halves.size() > 1 ? halves[1] : std::string(), ".:");
    auto field = [](const std::vector<std::string>& fields, size_t i) {
        return i < fields.size() ? static_cast<int64_t>(SafeStrToInt(fields[i])) : 0;
    };
    const int64_t days = DaysFromCivil(field(date, 0), field(date, 1), field(date, 2));
    const int64_t ms = ((field(time, 0) * 60 + field(time, 1)) * 60 + field(time, 2)) * 1000 + field(time, 3);
    return days * kUtcMsPerDay + ms - kBeijingOffsetMs;
}

int64_t NanosecondsOfMs(int64_t ms) {
    return ms * kNsPerMs;
}

std::string BeijingTimeOfNanosecondsText(const std::string& nanosecondsText) {
    const std::string trimmed = TrimText(nanosecondsText);
    long long value = 0;
    if (std::sscanf(trimmed.c_str(), "%lld", &value) != 1) value = 0;
    return BeijingTimeText(floorDiv(value, kNsPerMs));
}

int64_t UtcNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace qor
