#include "signals/config/NumberFieldChecks.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "datasources/MessageBoxHook.h"
#include "model/Ipv4Text.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConfigTextKeys.h"

namespace qor {

namespace {

std::string boundText(double value, bool integer) {
    char text[64];
    if (integer)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool readsAsNumber(const std::string& text, const TNumberRule& rule, double& value) {
    if (rule.Integer) {
        int64_t integer = 0;
        if (!StrictStrToInt64(text, integer)) return false;
        value = static_cast<double>(integer);
        return true;
    }
    return StrictStrToDouble(text, value) && std::isfinite(value);
}

bool isOctet(const std::string& text) {
    int64_t value = 0;
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
           StrictStrToInt64(text, value) && value >= 0 && value <= 255;
}

}  // namespace

TNumberRule FloatFieldRule() {
    return {-FLT_MAX, FLT_MAX, false, false};
}

std::string NumberFieldRefusal(const std::string& label, const std::string& text, const TNumberRule& rule) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty() && rule.EmptyAllowed) return {};
    double value = 0;
    if (readsAsNumber(trimmed, rule, value) && value >= rule.Min && value <= rule.Max) return {};
    return FillTextArgs(
        MessageBoxText(LangSection::Label, kTextNumberRefused),
        {label, trimmed, boundText(rule.Min, rule.Integer), boundText(rule.Max, rule.Integer)});
}

std::string Ipv4FieldRefusal(const std::string& label, const std::string& text) {
    const std::string trimmed = TrimText(text);
    if (trimmed.empty()) return {};
    bool octets = std::count(trimmed.begin(), trimmed.end(), '.') == 3;
    for (int k = 1; k <= 4 && octets; ++k) octets = isOctet(GetDelimitedField(trimmed, k, "."));
    if (octets && IsValidIPv4(trimmed)) return {};
    return FillTextArgs(MessageBoxText(LangSection::Label, kTextAddressRefused), {label, trimmed});
}

}  // namespace qor
