#include "model/SingleFixedText.h"

#include <charconv>
#include <cmath>

#include "model/SafeParse.h"

namespace qor {

bool ReadsBackAsSingle(std::string_view text, float value) {
    const float back = SafeStrToFloat(text);
    return back == value || (std::isnan(back) && std::isnan(value));
}

std::string SingleFixedText(double value, int decimals) {
    char buffer[400];  // the largest single value has 39 integer digits, the smallest 45 decimals
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    std::string fixed(buffer, end);
    const float single = static_cast<float>(value);
    if (!std::isfinite(single) || ReadsBackAsSingle(fixed, single)) return fixed;
    // The shortest form of the single value; should the reader's road through double precision round it
    // the other way, the shortest form of its exact double, which that road always reads back.
    const auto [shortEnd, shortError] =
        std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed);
    if (shortError == std::errc() && ReadsBackAsSingle(std::string_view(buffer, shortEnd), single))
        return std::string(buffer, shortEnd);
    const auto [exactEnd, exactError] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(single), std::chars_format::fixed);
    return exactError == std::errc() ? std::string(buffer, exactEnd) : fixed;
}

}  // namespace qor
