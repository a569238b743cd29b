/*
 * Turns a value into display text in two steps: the public functions compare its magnitude with
 * the caller's limit and with 0.01 to choose between fixed decimals and the exponent form, then
 * one of two helpers writes it with std::to_chars, which ignores the locale. Both helpers hand
 * infinities and NaN to one routine and end by removing the minus sign from a text of zeros.
 */
#include "model/FormatNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qor {

namespace {

// Below this magnitude a difference counts as nothing: the smallest single-precision values lie under it.
constexpr double kTinyLimit = 1.5e-45;
constexpr double kExponentBelow = 0.01;

std::string specialText(double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// A text that shows nothing but zeros gets no minus sign ("-0.000" reads as "0.000").
void dropSignOfZero(std::string& text) {
    if (text.empty() || text[0] != '-') return;
    const auto firstNonZero = text.find_first_not_of("0.", 1);
    // In the exponent form the search may stop at the E: "-0.0E+000" loses its sign, while "-0.05"
    // stops at the 5 and keeps it.
    if (firstNonZero == std::string::npos || text[firstNonZero] == 'E') text.erase(0, 1);
}

std::string fixedForm(double value, int decimals) {
    if (!std::isfinite(value)) return specialText(value);
    char buffer[400];  // the largest single-precision value has 39 integer digits
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    dropSignOfZero(text);
    return text;
}

std::string exponentForm(double value, int significantDigits) {
    if (!std::isfinite(value)) return specialText(value);
    // One digit stands before the point, so to_chars gets one decimal less than this count: 12346
    // with 4 digits gives "1.235E+004". A count of 0 or 1 is raised to 2.
    const int digits = std::clamp(significantDigits, 2, 18);
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1);
    if (error != std::errc()) return {};
    std::string text(buffer, end);
    const size_t e = text.find('e');
    if (e == std::string::npos) return {};
    // "1.235e+04" becomes "1.235E+004".
    const char sign = text[e + 1];
    std::string exponent = text.substr(e + 2);
    if (exponent.size() < 3) exponent.insert(0, 3 - exponent.size(), '0');
    text = text.substr(0, e) + "E" + sign + exponent;
    dropSignOfZero(text);
    return text;
}

bool isIntegral(double value) {
    return std::fabs(value - std::trunc(value)) < kTinyLimit;
}

bool isTiny(double value) {
    const double magnitude = std::fabs(value);
    // The lower bound keeps 0 out, so zero is shown in fixed form and not with an exponent.
    return magnitude > kTinyLimit && magnitude < kExponentBelow;
}

}  // namespace

std::string FormatByMagnitude(float value, float limit, uint8_t precisionCode) {
    const double v = value;
    if (std::isnan(v)) return {};
    const bool aboveLimit = std::fabs(v) > static_cast<double>(limit);
    if (isIntegral(v)) return aboveLimit ? exponentForm(v, 4) : fixedForm(v, 0);
    int decimals = kMostShownDecimals;
    if (precisionCode & 0x80) {
        decimals = 0;
    } else if (precisionCode <= 3) {
        decimals = 3;
    } else if (precisionCode <= 7) {
        decimals = precisionCode;
    }
    // The same number means decimals in one form and significant digits in the other: code 2 gives
    // 3, so 2.5 reads "2.500" and 0.005 reads "5.00E-003".
    return isTiny(v) || aboveLimit ? exponentForm(v, decimals) : fixedForm(v, decimals);
}

int SingleShownDecimals(uint8_t precisionCode) {
    // Bit 7 is tested first because 0x85 would otherwise be capped to 8 decimals instead of giving
    // 0.
    if (precisionCode & 0x80) return 0;
    return std::min<int>(precisionCode, kMostShownDecimals);
}

std::string FormatSingleByMagnitude(float value, float limit, uint8_t precisionCode) {
    const double v = value;
    if (std::isnan(v)) return {};
    const int decimals = SingleShownDecimals(precisionCode);
    const bool aboveLimit = std::fabs(v) > static_cast<double>(limit);
    return isTiny(v) || aboveLimit ? exponentForm(v, decimals) : fixedForm(v, decimals);
}

std::string FormatByMagnitudeShort(float value, float limit) {
    constexpr int kExponentDigits = 15;
    const double v = value;
    // Unlike in the other two formatting functions, NaN gives "NAN" here: it fails each comparison
    // and ends in fixedForm.
    const bool aboveLimit = std::fabs(v) > static_cast<double>(limit);
    if (isIntegral(v)) return aboveLimit ? exponentForm(v, kExponentDigits) : fixedForm(v, 0);
    return isTiny(v) || aboveLimit ? exponentForm(v, kExponentDigits) : fixedForm(v, 8);
}

}  // namespace qor
