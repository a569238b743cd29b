#include "app/pickers/UtcConversion.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <vector>

#include "model/DateTime.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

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

constexpr int64_t floorDiv(int64_t a, int64_t b) {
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

TUtcConverted UtcMsOfBeijingText(const std::string& text, const std::string& label) {
    const std::vector<std::string> halves = utcFields(TrimText(text), " ");
    const std::vector<std::string> date = utcFields(halves[0], "-");
    const std::vector<std::string> time = utcFields(halves.size() > 1 ? halves[1] : std::string(), ".:");
    struct TPart {
        const std::vector<std::string>& Fields;
        size_t Index;
        const char* Name;
        TNumberRule Rule;
    };
    const TPart parts[] = {{date, 0, "yyyy", WholeRule(1, 9999)}, {date, 1, "mm", Optional(WholeRule(1, 12))},
                           {date, 2, "dd", Optional(WholeRule(1, 31))},  {time, 0, "hh", Optional(WholeRule(0, 23))},
                           {time, 1, "mm", Optional(WholeRule(0, 59))},  {time, 2, "ss", Optional(WholeRule(0, 59))},
                           {time, 3, "zzz", Optional(WholeRule(0, 999))}};
    int64_t values[7] = {};
    for (size_t i = 0; i < std::size(parts); ++i) {
        const TPart& part = parts[i];
        const std::string typed = part.Index < part.Fields.size() ? part.Fields[part.Index] : std::string();
        std::string refusal = NumberFieldRefusal(label + " " + part.Name, typed, part.Rule);
        if (!refusal.empty()) return {0, std::move(refusal)};
        // A part not typed is the first of its range: month and day 1, the time parts 0.
        values[i] = TrimText(typed).empty() ? static_cast<int64_t>(part.Rule.Min) * (i < 3 ? 1 : 0)
                                            : static_cast<int64_t>(AcceptedNumber(typed, part.Rule));
    }
    // A day the month does not have is no date: refused rather than counted on into the next month.
    const int monthDays = DaysInMonth(values[0], static_cast<int>(values[1]));
    if (values[2] > monthDays) {
        char month[16];
        std::snprintf(month, sizeof month, "%04lld-%02lld", static_cast<long long>(values[0]),
                      static_cast<long long>(values[1]));
        return {0, FillTextArgs(LangText(LangSection::Label, kDayBeyondMonthKey),
                                {label + " dd", TrimText(date[2]), month, std::to_string(monthDays)})};
    }
    // Every accepted date lies within years 1..9999: its milliseconds hold in 64 bits.
    const int64_t days = DaysFromCivil(values[0], values[1], values[2]);
    const int64_t ms = ((values[3] * 60 + values[4]) * 60 + values[5]) * 1000 + values[6];
    return {days * kUtcMsPerDay + ms - kBeijingOffsetMs, {}};
}

std::string NanosecondsTextOfMs(int64_t ms) {
    return ms == 0 ? std::string("0") : std::to_string(ms) + "000000";
}

std::string NanosecondsInRange(int64_t ms, const std::string& label, std::string& refusal) {
    constexpr int64_t kFirstMs = floorDiv(INT64_MIN, kNsPerMs);
    constexpr int64_t kLastMs = INT64_MAX / kNsPerMs;
    refusal.clear();
    if (ms >= kFirstMs + 1 && ms <= kLastMs) return NanosecondsTextOfMs(ms);
    refusal = FillTextArgs(LangText(LangSection::Label, kNanosecondsRangeKey),
                           {label, BeijingTimeText(kFirstMs + 1), BeijingTimeText(kLastMs)});
    return {};
}

TUtcText BeijingTimeOfNanosecondsText(const std::string& nanosecondsText, const std::string& label) {
    TNumberRule stamp = WholeRule(static_cast<double>(INT64_MIN), static_cast<double>(INT64_MAX));
    std::string refusal = NumberFieldRefusal(label, nanosecondsText, stamp);
    int64_t value = 0;
    if (!refusal.empty() || !StrictStrToInt64(TrimText(nanosecondsText), value)) return {{}, refusal};
    return {BeijingTimeText(floorDiv(value, kNsPerMs)), {}};
}

int64_t UtcNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace qor
