#include "model/NumberFieldChecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "model/Ipv4Text.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

// Label texts of the refusals (model/lang/*.config-checks.txt).
constexpr int kTextNumberRefused = 982;       // "%1: "%2" is not accepted. Enter a number from %3 to %4."
constexpr int kTextAddressRefused = 983;      // an IPv4 address field
constexpr int kTextWholeNumberRefused = 954;  // "... Enter a whole number from %3 to %4."
constexpr int kTextZeroOrWholeRefused = 955;  // "... Enter 0 or a whole number from %3 to %4."
constexpr int kTextStoredAsZero = 956;        // nonzero, but closer to 0 than single precision holds
constexpr int kTextZeroRefused = 957;         // 0 where 0 is read back as another value
constexpr int kTextOnlyValueRefused = 1404;   // a whole number field that holds one value: %3 that value
constexpr int kTextPrecisionRefused = 1260;   // single precision keeps another number: %3 the one it keeps

std::string boundText(double value, bool hex = false) {
    char text[64];
    if (hex && value >= 0 && value < 1e15)
        std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    else if (value == 0x1p63)  // a 64-bit whole number's largest, which a double rounds up
        return "9223372036854775807";
    else if (value == std::floor(value) && std::fabs(value) <= 0x1p63)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool isDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

bool isAddress(std::string text, bool dashSuffix) {
    if (dashSuffix) {
        const size_t dash = text.find('-');
        if (dash != std::string::npos) {
            if (!isDigits(text.substr(dash + 1))) return false;
            text.erase(dash);
        }
    }
    if (std::count(text.begin(), text.end(), '.') != 3) return false;
    for (int k = 1; k <= 4; ++k) {
        const std::string octet = GetDelimitedField(text, k, ".");
        if (!isDigits(octet) || octet.size() > 3 || std::stoi(octet) > 255) return false;
    }
    return IsValidIPv4(text);
}

bool hexPrefixed(const std::string& text) {
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// The text without the longest of the rule's prefixes it begins with.
std::string withoutPrefix(const std::string& text, const TNumberRule& rule) {
    size_t longest = 0;
    for (const std::string& prefix : rule.Prefixes)
        if (prefix.size() > longest && LowerAscii(text.substr(0, prefix.size())) == LowerAscii(prefix))
            longest = prefix.size();
    return text.substr(longest);
}

bool readsAsHexDigits(std::string text, double& value) {
    if (hexPrefixed(text)) text.erase(0, 2);
    if (text.empty() || text.size() > 15 ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    value = static_cast<double>(std::stoull(text, nullptr, 16));
    return true;
}

bool readsAsNumber(const std::string& typed, const TNumberRule& rule, double& value) {
    if (rule.Kind != TNumberKind::Whole) return StrictStrToDouble(typed, value) && std::isfinite(value);
    const std::string text = withoutPrefix(typed, rule);
    if (rule.HexDigits) return readsAsHexDigits(text, value);
    if (text.find_first_of("$xX") != std::string::npos) {
        if (!rule.Hex || !hexPrefixed(text)) return false;
    }
    int64_t whole = 0;
    if (!StrictStrToInt64(text, whole)) return false;
    value = static_cast<double>(whole);
    return true;
}

bool inRange(double value, const TNumberRule& rule) {
    if (value == 0 && rule.Zero == TZeroRule::Also) return true;
    if (value == 0 && rule.Zero == TZeroRule::Never) return false;
    return value >= rule.Min && value <= rule.Max;
}

// A number written with a digit other than 0 that is stored as 0: below the single range, or so far below
// the double range that it reads as 0 ("1e-400").
bool storedAsZero(const std::string& text, double value, const TNumberRule& rule) {
    if (rule.Kind == TNumberKind::Whole) return false;
    if (value == 0)
        return text.substr(0, text.find_first_of("eE")).find_first_of("123456789") != std::string::npos;
    return rule.Kind == TNumberKind::Single && std::fabs(value) < FLT_MIN;
}

// The significant digits a number text is written with: those of its mantissa from the first that is not
// 0, without the zeros that end a whole number written without a point ("3400" is two digits).
int significantDigits(const std::string& text) {
    const std::string mantissa = text.substr(0, text.find_first_of("eE"));
    std::string digits;
    for (const char c : mantissa)
        if (c >= '0' && c <= '9' && (c != '0' || !digits.empty())) digits += c;
    if (mantissa.find('.') == std::string::npos)
        while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return std::max<int>(static_cast<int>(digits.size()), 1);
}

std::string toDigits(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, value);
    return text;
}

// A number single precision keeps as written: its copy, written with the digits typed, is the number typed.
bool heldAsTyped(const std::string& text, double value, const TNumberRule& rule) {
    if (rule.Kind != TNumberKind::Single || value == 0) return true;
    const int digits = std::min(significantDigits(text), 17);
    return toDigits(value, digits) == toDigits(static_cast<float>(value), digits);
}

double smallestHeld(const TNumberRule& rule) {
    return rule.Kind == TNumberKind::Single ? FLT_MIN : DBL_MIN;
}

std::string filled(int key, std::initializer_list<std::string> args) {
    return FillTextArgs(LangText(LangSection::Label, key), args);
}

TNumberRule ruleOf(TNumberKind kind, double min, double max) {
    TNumberRule rule;
    rule.Kind = kind;
    rule.Min = min;
    rule.Max = max;
    return rule;
}

}  // namespace

TNumberRule WholeRule(double min, double max) {
    return ruleOf(TNumberKind::Whole, min, max);
}

TNumberRule RealRule(double min, double max) {
    return ruleOf(TNumberKind::Real, min, max);
}

TNumberRule SingleRule() {
    return ruleOf(TNumberKind::Single, -FLT_MAX, FLT_MAX);
}

TNumberRule SingleRule(double min, double max) {
    return ruleOf(TNumberKind::Single, min, max);
}

TNumberRule AddressRule() {
    return ruleOf(TNumberKind::Address, 0, 0);
}

TNumberRule Optional(TNumberRule rule) {
    rule.EmptyAllowed = true;
    return rule;
}

bool ReadNumberField(const std::string& text, const TNumberRule& rule, double& value) {
    const std::string trimmed = TrimText(text);
    value = 0;
    if (trimmed.empty()) return rule.EmptyAllowed;
    if (rule.MaxChars > 0 && trimmed.size() > rule.MaxChars) return false;
    if (rule.Kind == TNumberKind::Address) return isAddress(trimmed, rule.DashSuffix);
    return readsAsNumber(trimmed, rule, value) && inRange(value, rule) &&
           !storedAsZero(trimmed, value, rule) && heldAsTyped(trimmed, value, rule);
}

namespace {

// The words of a refusal of a text the rule does not read, quoting it as `quoted`.
std::string refusalWords(const std::string& label, const std::string& trimmed, const std::string& quoted,
                         const TNumberRule& rule) {
    double value = 0;
    if (rule.Kind == TNumberKind::Address)
        return FillTextArgs(LangText(LangSection::Label, kTextAddressRefused), {label, quoted});
    const std::string min = boundText(rule.Min, rule.HexDigits), max = boundText(rule.Max, rule.HexDigits);
    const bool number = !trimmed.empty() && readsAsNumber(trimmed, rule, value);
    if (number && storedAsZero(trimmed, value, rule) && (value == 0 || inRange(value, rule)))
        return filled(kTextStoredAsZero, {label, quoted, boundText(smallestHeld(rule))});
    if (number && inRange(value, rule) && !heldAsTyped(trimmed, value, rule)) {
        char kept[32];
        std::snprintf(kept, sizeof kept, "%.9g", static_cast<double>(static_cast<float>(value)));
        return filled(kTextPrecisionRefused, {label, quoted, kept});
    }
    if (number && value == 0 && rule.Zero == TZeroRule::Never)
        return filled(kTextZeroRefused, {label, quoted, min, max});
    if (rule.Kind != TNumberKind::Whole) return filled(kTextNumberRefused, {label, quoted, min, max});
    if (rule.Min == rule.Max) return filled(kTextOnlyValueRefused, {label, quoted, min});
    return filled(rule.Zero == TZeroRule::Also ? kTextZeroOrWholeRefused : kTextWholeNumberRefused,
                  {label, quoted, min, max});
}

}  // namespace

std::string RefusalQuote(const std::string& text) {
    if (text.size() <= kRefusalQuoteChars) return text;
    // A byte below 0x80 ends a character in every code page of the program (a single one or the second of
    // two), so the cut goes after the last such byte within the first characters.
    size_t cut = kRefusalQuoteChars;
    while (cut > 0 && static_cast<unsigned char>(text[cut - 1]) >= 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string NumberFieldRefusal(const std::string& label, const std::string& text, const TNumberRule& rule) {
    double value = 0;
    if (ReadNumberField(text, rule, value)) return {};
    // The rule refuses, whatever the words: without a text table the field and the text still say so.
    const std::string trimmed = TrimText(text);
    const std::string quoted = RefusalQuote(trimmed);
    std::string words = refusalWords(label, trimmed, quoted, rule);
    return words.empty() ? label + ": \"" + quoted + "\"" : words;
}

std::string ChangedFieldRefusal(const std::string& label, const std::string& text, const std::string& shown,
                                const TNumberRule& rule, bool sameRule) {
    return text == shown && sameRule ? std::string() : NumberFieldRefusal(label, text, rule);
}

std::string EnterFieldText(const std::string& text, const std::string& normal, const TNumberRule& rule) {
    double typed = 0, normalised = 0;
    if (!ReadNumberField(text, rule, typed) || !ReadNumberField(normal, rule, normalised)) return text;
    const bool same = rule.Kind == TNumberKind::Single
                          ? static_cast<float>(typed) == static_cast<float>(normalised)
                          : typed == normalised;
    return same ? normal : text;
}

TTypedRefusal FirstNumberRefusal(const std::vector<TTypedNumber>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const TTypedNumber& field = fields[i];
        std::string message = field.Shown ? ChangedFieldRefusal(field.Label, field.Text, *field.Shown, field.Rule)
                                          : NumberFieldRefusal(field.Label, field.Text, field.Rule);
        if (!message.empty()) return {i, std::move(message)};
    }
    return {};
}

double AcceptedNumber(const std::string& text, const TNumberRule& rule) {
    double value = 0;
    return ReadNumberField(text, rule, value) ? value : 0;
}

double TypedNumber(const std::string& text, const TNumberRule& rule) {
    TNumberRule anyRange = rule;
    // A single read as written: a form left as shown may claim digits its single lacks ("100000.100", the
    // three decimals of 100000.1), and still shows that value.
    if (anyRange.Kind == TNumberKind::Single) anyRange.Kind = TNumberKind::Real;
    anyRange.Min = -std::numeric_limits<double>::infinity();
    anyRange.Max = std::numeric_limits<double>::infinity();
    anyRange.Zero = TZeroRule::InRange;
    anyRange.EmptyAllowed = true;
    anyRange.MaxChars = 0;
    double value = 0;
    return ReadNumberField(text, anyRange, value) ? value : 0;
}

bool LeftAsShown(const std::string& text, const std::string& shown) {
    const std::string form = TrimText(shown);
    return !form.empty() && TrimText(text) == form;
}

double KeptNumber(const std::string& text, const std::string& shown, double held, const TNumberRule& rule) {
    if (LeftAsShown(text, shown)) return held;
    const double typed = TypedNumber(text, rule);
    return rule.Kind == TNumberKind::Single ? static_cast<float>(typed) : typed;
}

std::string NumberRangeText(const TNumberRule& rule) {
    if (rule.Kind == TNumberKind::Address) return {};
    const std::string range = rule.Min == rule.Max
                                  ? boundText(rule.Min, rule.HexDigits)
                                  : boundText(rule.Min, rule.HexDigits) + " ~ " + boundText(rule.Max, rule.HexDigits);
    return rule.Zero == TZeroRule::Also ? "0, " + range : range;
}

}  // namespace qor
