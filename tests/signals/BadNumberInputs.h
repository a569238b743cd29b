#pragma once
// The one table of bad inputs that every number and address field of the configuration dialogs is fed,
// and whether a field of a rule can hold one of them, judged by the kind of input rather than by the check.
#include <cstdio>
#include <string>

#include "model/NumberFieldChecks.h"

namespace qortest {

inline const char* const kBadNumberInputs[] = {"abc",   "1e40",      "-1",    "nan",   "inf",
                                               "0,5",   "",          "   ",   "99999", "1e-50",
                                               "1.2.3", "256.0.0.1", "12abc", "1e-400"};

inline bool FieldHolds(const std::string& input, const qor::TNumberRule& rule) {
    const bool address = rule.Kind == qor::TNumberKind::Address;
    if (input.find_first_not_of(' ') == std::string::npos) return rule.EmptyAllowed;
    // "abc" and "1e40" are numbers where the digits are hexadecimal.
    if (rule.HexDigits && input.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
        const double value = static_cast<double>(std::stoull(input, nullptr, 16));
        return value >= rule.Min && value <= rule.Max;
    }
    if (input == "-1") return !address && rule.Min <= -1;
    if (input == "99999") return !address && rule.Max >= 99999;
    return false;  // not a number, beyond every range, too close to 0, or not an address
}

// A text the rule holds: its lowest number, or an address.
inline std::string HeldText(const qor::TNumberRule& rule) {
    if (rule.Kind == qor::TNumberKind::Address) return "10.0.0.1";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", rule.Min);
    return text;
}

}  // namespace qortest
