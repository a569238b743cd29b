/*
 * Decides whether the text of a number field can be stored and words the message when it cannot. A
 * rule carries the kind of number, its range and how an empty text and 0 are treated.
 * ReadNumberField is the one test of a text against a rule; NumberFieldRefusal runs it first and
 * works out which message fits only after it fails. ChangedFieldRefusal and EnterFieldText build
 * on these two, for text left as it was shown and for text about to be replaced by its normal
 * form.
 */
#include "signals/config/NumberFieldChecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "datasources/MessageBoxHook.h"
#include "model/Ipv4Text.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

// Label texts of the refusals besides the number and address ones (model/lang/*.config-checks.txt).
constexpr int kTextWholeNumberRefused = 954;  // "... Enter a whole number from %3 to %4."
constexpr int kTextZeroOrWholeRefused = 955;  // "... Enter 0 or a whole number from %3 to %4."
constexpr int kTextStoredAsZero = 956;        // nonzero, but closer to 0 than single precision holds
constexpr int kTextZeroRefused = 957;         // 0 where 0 is read back as another value

// Whole bounds below 1e15 are written out, so 33554432 does not turn into "3.35544e+07"; others
// take the short form, as FLT_MAX does with "3.40282e+38".
std::string boundText(double value) {
    char text[64];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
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
        // The length is tested before std::stoi, which throws on a number too long for int.
        if (!isDigits(octet) || octet.size() > 3 || std::stoi(octet) > 255) return false;
    }
    return IsValidIPv4(text);
}

bool readsAsNumber(const std::string& text, const TNumberRule& rule, double& value) {
    if (rule.Kind != TNumberKind::Whole) return StrictStrToDouble(text, value) && std::isfinite(value);
    // Hexadecimal needs both the rule's Hex and a leading "0x" with something after it; "$1F" and
    // "-0x1F" are refused here, before the parser sees them.
    if (text.find_first_of("$xX") != std::string::npos) {
        const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        if (!rule.Hex || !prefixed) return false;
    }
    int64_t whole = 0;
    if (!StrictStrToInt64(text, whole)) return false;
    value = static_cast<double>(whole);
    return true;
}

bool inRange(double value, const TNumberRule& rule) {
    // Zero is settled before the range: with Also it passes a rule of 1 to 10, with Never it fails
    // even a rule of -10 to 10.
    if (value == 0 && rule.Zero == TZeroRule::Also) return true;
    if (value == 0 && rule.Zero == TZeroRule::Never) return false;
    return value >= rule.Min && value <= rule.Max;
}

// A number written with a digit other than 0 that is stored as 0: below the single range, or so far below
// the double range that it reads as 0 ("1e-400").
bool storedAsZero(const std::string& text, double value, const TNumberRule& rule) {
    if (rule.Kind == TNumberKind::Whole) return false;
    // The digits before the exponent decide, so "0e5" is a true zero although it contains a 5.
    if (value == 0)
        return text.substr(0, text.find_first_of("eE")).find_first_of("123456789") != std::string::npos;
    return rule.Kind == TNumberKind::Single && std::fabs(value) < FLT_MIN;
}

double smallestHeld(const TNumberRule& rule) {
    return rule.Kind == TNumberKind::Single ? FLT_MIN : DBL_MIN;
}

std::string filled(int key, std::initializer_list<std::string> args) {
    return FillTextArgs(MessageBoxText(LangSection::Label, key), args);
}

}  // namespace

TNumberRule WholeRule(double min, double max) {
    return {TNumberKind::Whole, min, max};
}

TNumberRule RealRule(double min, double max) {
    return {TNumberKind::Real, min, max};
}

TNumberRule SingleRule() {
    return {TNumberKind::Single, -FLT_MAX, FLT_MAX};
}

TNumberRule AddressRule() {
    return {TNumberKind::Address};
}

TNumberRule Optional(TNumberRule rule) {
    rule.EmptyAllowed = true;
    return rule;
}

bool ReadNumberField(const std::string& text, const TNumberRule& rule, double& value) {
    const std::string trimmed = TrimText(text);
    // An accepted empty text or address leaves the value at 0. After a refusal it may hold the
    // number that was read, so callers must go by the result.
    value = 0;
    if (trimmed.empty()) return rule.EmptyAllowed;
    if (rule.Kind == TNumberKind::Address) return isAddress(trimmed, rule.DashSuffix);
    return readsAsNumber(trimmed, rule, value) && inRange(value, rule) && !storedAsZero(trimmed, value, rule);
}

std::string NumberFieldRefusal(const std::string& label, const std::string& text, const TNumberRule& rule) {
    double value = 0;
    if (ReadNumberField(text, rule, value)) return {};
    const std::string trimmed = TrimText(text);
    if (rule.Kind == TNumberKind::Address)
        return FillTextArgs(MessageBoxText(LangSection::Label, kTextAddressRefused), {label, trimmed});
    const std::string min = boundText(rule.Min), max = boundText(rule.Max);
    const bool number = !trimmed.empty() && readsAsNumber(trimmed, rule, value);
    // This message goes before the zero and range ones, but a nonzero number outside the range
    // gets the range message: "1e-40" in a single field from 1 to 10 is told the range.
    if (number && storedAsZero(trimmed, value, rule) && (value == 0 || inRange(value, rule)))
        return filled(kTextStoredAsZero, {label, trimmed, boundText(smallestHeld(rule))});
    if (number && value == 0 && rule.Zero == TZeroRule::Never)
        return filled(kTextZeroRefused, {label, trimmed, min, max});
    if (rule.Kind != TNumberKind::Whole) return filled(kTextNumberRefused, {label, trimmed, min, max});
    return filled(rule.Zero == TZeroRule::Also ? kTextZeroOrWholeRefused : kTextWholeNumberRefused,
                  {label, trimmed, min, max});
}

std::string ChangedFieldRefusal(const std::string& label, const std::string& text, const std::string& shown,
                                const TNumberRule& rule, bool sameRule) {
    // Unchanged text passes even when it breaks the rule, so an old value does not block the user;
    // once the rule differs, it is checked again.
    return text == shown && sameRule ? std::string() : NumberFieldRefusal(label, text, rule);
}

std::string EnterFieldText(const std::string& text, const std::string& normal, const TNumberRule& rule) {
    double typed = 0, normalised = 0;
    if (!ReadNumberField(text, rule, typed) || !ReadNumberField(normal, rule, normalised)) return text;
    // Single fields compare as float: "0.1" and "0.10000000149" store the same value, so the
    // normal form may replace the typed text. If the stored value would differ, the typed text
    // stays.
    const bool same = rule.Kind == TNumberKind::Single
                          ? static_cast<float>(typed) == static_cast<float>(normalised)
                          : typed == normalised;
    return same ? normal : text;
}

std::string NumberRangeText(const TNumberRule& rule) {
    if (rule.Kind == TNumberKind::Address) return {};
    const std::string range = boundText(rule.Min) + " ~ " + boundText(rule.Max);
    // A rule of 1 to 65535 that also takes zero gives "0, 1 ~ 65535".
    return rule.Zero == TZeroRule::Also ? "0, " + range : range;
}

}  // namespace qor
