#pragma once
// Mapping of values and times to pixel positions, and the texts of the value scales. Everything here is
// plain arithmetic: every conversion from a floating-point value to a pixel is guarded, so that an empty
// range, a not-a-number or an infinite value never becomes a pixel coordinate.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qor {

// Pixel coordinates handed to the painter stay inside +-kPixelLimit; a value beyond lies far outside
// every surface, so clamping it changes nothing that is visible except the slope of a line leaving the
// picture.
inline constexpr int32_t kPixelLimit = 1'000'000;

// Truncation and rounding (ties to even) of a pixel position; NaN gives 0, anything else is clamped into
// +-kPixelLimit before the conversion. Inline: they run a few times for every pixel column of every curve.
inline double ClampPixelValue(double value) {
    if (value > kPixelLimit) return kPixelLimit;
    if (value < -kPixelLimit) return -kPixelLimit;
    return value;
}
inline int32_t TruncPixel(double value) {
    if (value != value) return 0;                         // NaN
    return static_cast<int32_t>(ClampPixelValue(value));  // the conversion truncates toward zero
}
inline int32_t RoundPixel(double value) {
    if (value != value) return 0;
    // Adding and taking away 1.5 x 2^52 rounds a value of this size to the nearest integer, ties to even,
    // in the default rounding mode - without a library call. (Exact IEEE arithmetic is required: the
    // program is not built with fast-math, and the pixel tests would catch it if it were.)
    constexpr double kRoundingShift = 6755399441055744.0;
    const double shifted = ClampPixelValue(value) + kRoundingShift;
    return static_cast<int32_t>(shifted - kRoundingShift);
}
inline bool IsPixelValue(double value) {
    return value == value;
}

// A display range that shows nothing yet: maximum and minimum meet (as a configuration without a range
// leaves them) or lie no further apart than the narrowest range the drawings keep (1e-10). The drawings
// scale such a curve to the samples they show, so that its first drawing with data has a usable scale.
inline bool IsEmptyDisplayRange(double max, double min) {
    constexpr double kNarrowestKept = 1e-10;
    return !(std::fabs(max - min) > 2 * kNarrowestKept);  // NaN counts as empty
}

// Linear map of value from [min, max] onto [low, high]: 0 when max equals min; low for a value at or below
// min; high at or above max; otherwise low + Trunc((value - min) x (high - low) / (max - min)). A value or
// range that is not a number gives low (0 for the range).
int32_t ValueToPixel(int32_t low, int32_t high, double max, double min, double value);

// The vertical placement of a numeric curve in an area of height H: the display range fills the middle
// fraction F (the area's Y factor) of the height, min at H - E and max at E with the top margin
// E = (1 - F) / 2 x H, shifted up by the curve's vertical offset (1/10000 of H).
class TVerticalMap {
public:
    TVerticalMap(int height, double yFactor, double max, double min, int32_t verticalOffset);
    // The y of a value; false (y untouched) for NaN. Infinite and huge values are clamped. Always inline:
    // a column reduction maps several values a column, and a call each cost more than the mapping.
    __attribute__((always_inline)) bool y(double value, int32_t& y) const {
        if (value != value) return false;
        const double exact = height_ - (value - min_) * height_ / range_ * factor_ - margin_;
        if (exact != exact) return false;  // an infinite value in an area without height
        y = RoundPixel(static_cast<double>(RoundPixel(exact)) - offsetPixels_);
        return true;
    }
    // The y of each of `count` values into ys; `unmapped` where y() maps nothing (NaN). The same pixels as
    // y() value by value, four values at once where the processor has AVX2 (a column takes four).
    void ys(const float* values, size_t count, int32_t* ys, int32_t unmapped) const;
    // The value shown at row y of an area (the inverse mapping, used by the scales); NaN when the mapping
    // has no inverse (Y factor or height 0).
    double valueAt(double y) const;
    double topMargin() const { return margin_; }

private:
    // The leading groups of four that map whole; how many values it mapped.
    size_t ysAvx2(const float* values, size_t count, int32_t* ys) const;
    double height_;
    double factor_;
    double margin_;
    double min_;
    double max_;
    double range_;
    int32_t offsetPixels_;
};

// Top margin E of an area.
double AreaTopMargin(int height, double yFactor);

// Text of a Y-scale value chosen by m = the larger of |max| and |min| of the scale: "%.2f" up to 100,
// "%.1f" up to 1000, "%.0f" up to 10000, above that the exponent pattern "0e+0" (e.g. "3e+4").
std::string FormatScaleValue(double value, double magnitude);
// Text of a level label: "%.3f" up to 999999.99, else the pattern "0.000e+0" (e.g. "1.235e+6").
std::string FormatLevelValue(double value);
// Fixed form with that many decimals and "." as the separator whatever the locale; empty for NaN.
std::string FormatFixed(double value, int decimals);
// Exponent pattern: `decimals` digits after the point and an exponent with its sign and at
// least one digit ("1.5e+3", "2e-5"); empty for NaN, "INF"/"-INF" for infinity.
std::string FormatExponent(double value, int decimals);

// Base y of a bit or text row: H - (BitCurveHeight + BitCurveInterval) x (N + extra - r) - 13, with N the
// non-numeric slots of the area and r the rank of the slot among them.
int32_t BitCurveBaseY(int area, int slot, int extraRows, int height);

}  // namespace qor
