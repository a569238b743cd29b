#include "model/SingleFixedText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "model/SafeParse.h"

namespace qor {

bool ReadsBackAsSingle(std::string_view text, float value) {
    const float back = SafeStrToFloat(text);
    return back == value || (std::isnan(back) && std::isnan(value));
}

namespace {

// The shortest fixed form that reads back as `single`; should the reader's road through double precision
// round it the other way, the shortest form of its exact double, which that road always reads back.
std::string ShortestSingleText(float single) {
    char buffer[400];  // the largest single value has 39 integer digits, the smallest 45 decimals
    const auto [shortEnd, shortError] =
        std::to_chars(buffer, buffer + sizeof buffer, single, std::chars_format::fixed);
    if (shortError == std::errc() && ReadsBackAsSingle(std::string_view(buffer, shortEnd), single))
        return std::string(buffer, shortEnd);
    const auto [exactEnd, exactError] =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(single), std::chars_format::fixed);
    return exactError == std::errc() ? std::string(buffer, exactEnd) : std::string();
}

}  // namespace

std::string SingleFixedText(double value, int decimals) {
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    std::string fixed(buffer, end);
    const float single = static_cast<float>(value);
    if (!std::isfinite(single)) return fixed;
    // The usual decimals show the digits that name the value (0.1 as 0.100, 12345.67 as 12345.670), never
    // the single's binary digits beyond them (0.100000001, 12345.669922): the value typed is what the user
    // reads again. Where the usual decimals are too few for it, as many as it needs.
    std::string shortest = ShortestSingleText(single);
    if (shortest.empty()) return fixed;
    const size_t point = shortest.find('.');
    const int shortestDecimals =
        point == std::string::npos ? 0 : static_cast<int>(shortest.size() - point - 1);
    if (shortestDecimals > decimals) return ReadsBackAsSingle(fixed, single) ? fixed : shortest;
    // Each padded zero claims a digit, and a single keeps about seven: the zeros go only as far as the single
    // keeps them (0.1 with nine decimals as 0.10000000, -135802.47 with three as -135802.47), so that a
    // field's rule takes the text back as the value it shows.
    const TNumberRule held = SingleRule();
    double back = 0;
    std::string padded = shortest;
    if (point == std::string::npos) padded += '.';
    for (int added = shortestDecimals; added < decimals; ++added) {
        padded += '0';
        if (!ReadNumberField(padded, held, back)) break;
        shortest = padded;
    }
    return shortest;
}

std::string DoubleFixedText(double value, int decimals) {
    char buffer[400];  // the largest finite double has 309 integer digits
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) return "0";
    std::string fixed(buffer, end);
    double back = 0;
    if (!std::isfinite(value) || (StrictStrToDouble(fixed, back) && back == value)) return fixed;
    const auto [shortEnd, shortError] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return shortError == std::errc() ? std::string(buffer, shortEnd) : fixed;
}

std::string ShortestFieldText(double value, TNumberKind held) {
    char buffer[400];
    if (held == TNumberKind::Whole) {  // a count or an index: its digits, never an exponent
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    if (held != TNumberKind::Single) {
        const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        return error == std::errc() ? std::string(buffer, end) : std::string("0");
    }
    const float single = static_cast<float>(value);
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, single);
    if (error == std::errc() && ReadsBackAsSingle(std::string_view(buffer, end), single))
        return std::string(buffer, end);
    // The reader goes through double precision: where that rounds the short form the other way, the fixed
    // form that it reads back.
    return ShortestSingleText(single);
}

std::string FormatDialogNumber(const char* pattern, double value, TNumberKind held) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    // A value the pattern's decimals would show as another one (1.9999994 as 2.000) is shown with as many
    // decimals as it needs, within the pattern's width, so that the field reopened holds what was taken.
    const std::string_view form(pattern);
    const size_t point = form.find('.');
    if (point == std::string_view::npos) return buffer;
    int width = 0;
    int decimals = 0;
    std::from_chars(form.data() + 1, form.data() + point, width);
    std::from_chars(form.data() + point + 1, form.data() + form.size(), decimals);
    std::string text =
        held == TNumberKind::Real ? DoubleFixedText(value, decimals) : SingleFixedText(value, decimals);
    if (text.size() < static_cast<size_t>(width))
        text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace qor
