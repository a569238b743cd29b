#pragma once
// Display texts of sample, alarm and fit values, chosen by the value's magnitude: fixed decimals for
// ordinary values, the exponent form for tiny values (below 0.01) and values above a limit. The exponent
// form is one digit, ".", further digits, "E", the exponent's sign and at least three exponent digits
// ("1.235E+004"). The decimal separator is always ".", whatever the locale.
#include <cstdint>
#include <string>

namespace qor {

// Integral values have no decimals (exponent form with 4 digits above the limit). Others: precision code
// with bit 7 set gives 0 decimals, 0..3 give 3, 4..7 that many, 8..127 give 8; in the exponent form the
// decimals count is the number of significant digits (at least 2). NaN gives an empty text.
std::string FormatByMagnitude(float value, float limit, uint8_t precisionCode);
// As FormatByMagnitude without the integral case; codes 0 and with bit 7 set give 0 decimals, 1..7 that
// many, 8..127 give 8.
std::string FormatSingleByMagnitude(float value, float limit, uint8_t precisionCode);
// The most decimals a value is shown with; a larger code shows this many.
inline constexpr int kMostShownDecimals = 8;
// The decimals FormatSingleByMagnitude shows for the code (outside the exponent form).
int SingleShownDecimals(uint8_t precisionCode);
// Integral values without decimals, others with 8; the exponent form with 15 significant digits for tiny
// values and values above the limit.
std::string FormatByMagnitudeShort(float value, float limit);

}  // namespace qor
