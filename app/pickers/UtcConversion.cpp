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

// A part of the typed text and where it begins in it.
struct TUtcPart {
    std::string Text;
    size_t At = 0;
    bool Separated = false;  // a separator follows it: it is no part still being typed
};

// Splits `whole` at `separator` into at most `most` parts; the last one keeps whatever follows, so that a
// part typed beyond them stays in it and is refused with it instead of passed over.
std::vector<TUtcPart> utcParts(const TUtcPart& whole, char separator, size_t most) {
    std::vector<TUtcPart> parts;
    size_t from = 0;
    while (parts.size() + 1 < most) {
        const size_t end = whole.Text.find(separator, from);
        if (end == std::string::npos) break;
        parts.push_back({whole.Text.substr(from, end - from), whole.At + from, true});
        from = end + 1;
    }
    parts.push_back({whole.Text.substr(from), whole.At + from, whole.Separated});
    return parts;
}

// The rule's refusal of `typed`, quoted as typed: a part with a blank at its edge (a second blank between
// the date and the time) is no number, though the rule reads a number trimmed.
std::string utcPartRefusal(const std::string& label, const std::string& typed, const TNumberRule& rule,
                           bool refused) {
    if (!refused && TrimText(typed) == typed) return NumberFieldRefusal(label, typed, rule);
    constexpr char kMarker[] = "#";
    std::string words = NumberFieldRefusal(label, kMarker, rule);
    const size_t at = words.find(std::string("\"") + kMarker + "\"");
    if (at == std::string::npos) return label + ": \"" + RefusalQuote(typed) + "\"";
    return words.replace(at + 1, 1, RefusalQuote(typed));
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
    const std::string trimmed = TrimText(text);
    const std::vector<TUtcPart> halves = utcParts({trimmed, text.find(trimmed), false}, ' ', 2);
    std::vector<TUtcPart> date = utcParts(halves[0], '-', 3);
    std::vector<TUtcPart> time =
        utcParts(halves.size() > 1 ? halves[1] : TUtcPart{{}, text.size(), false}, ':', 3);
    // The seconds and their fraction: "ss.zzz", the fraction a decimal of at most three digits.
    if (time.size() == 3) {
        const std::vector<TUtcPart> second = utcParts(time[2], '.', 2);
        time.pop_back();
        time.insert(time.end(), second.begin(), second.end());
    }
    struct TPart {
        const std::vector<TUtcPart>& Fields;
        size_t Index;
        const char* Name;
        TNumberRule Rule;
    };
    const TPart parts[] = {{date, 0, "yyyy", WholeRule(1, 9999)}, {date, 1, "mm", WholeRule(1, 12)},
                           {date, 2, "dd", WholeRule(1, 31)},     {time, 0, "hh", WholeRule(0, 23)},
                           {time, 1, "mm", WholeRule(0, 59)},     {time, 2, "ss", WholeRule(0, 59)},
                           {time, 3, "zzz", WholeRule(0, 999)}};
    constexpr size_t kFraction = 6;
    int64_t values[7] = {};
    for (size_t i = 0; i < std::size(parts); ++i) {
        const TPart& part = parts[i];
        const TUtcPart typed =
            part.Index < part.Fields.size() ? part.Fields[part.Index] : TUtcPart{{}, 0, false};
        // A part not typed yet may stay empty; one between two separators may not.
        const TNumberRule rule = typed.Separated || i == 0 ? part.Rule : Optional(part.Rule);
        // A fraction is up to three digits: a fourth is finer than a stamp holds, a sign is no fraction.
        const bool noFraction =
            i == kFraction &&
            (typed.Text.size() > 3 || typed.Text.find_first_not_of("0123456789") != std::string::npos);
        std::string refusal = utcPartRefusal(label + " " + part.Name, typed.Text, rule, noFraction);
        if (!refusal.empty()) return {0, std::move(refusal), typed.At, typed.Text.size()};
        if (typed.Text.empty()) {
            // A part not typed is the first of its range: month and day 1, the time parts 0.
            values[i] = i < 3 ? static_cast<int64_t>(part.Rule.Min) : 0;
        } else if (i == kFraction) {
            // ".5" is half a second: the fraction's digits filled to milliseconds.
            values[i] = static_cast<int64_t>(
                AcceptedNumber(typed.Text + std::string(3 - typed.Text.size(), '0'), rule));
        } else {
            values[i] = static_cast<int64_t>(AcceptedNumber(typed.Text, rule));
        }
    }
    // A day the month does not have is no date: refused rather than counted on into the next month.
    const int monthDays = DaysInMonth(values[0], static_cast<int>(values[1]));
    if (values[2] > monthDays) {
        char month[16];
        std::snprintf(month, sizeof month, "%04lld-%02lld", static_cast<long long>(values[0]),
                      static_cast<long long>(values[1]));
        return {0,
                FillTextArgs(LangText(LangSection::Label, kDayBeyondMonthKey),
                             {label + " dd", date[2].Text, month, std::to_string(monthDays)}),
                date[2].At, date[2].Text.size()};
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
