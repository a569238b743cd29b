#pragma once
// The colour scales of the strip-profile views: the flatness scale (green, blue, yellow, red over the
// range min..max) and the crown scale (blue below the lower limit, green at the target, red at and above
// the upper limit), and the crown limits of an area at one sample. The colour maps and the two bar windows
// take their colours from here.
#include <QRgb>

#include <cstdint>

namespace qor {

// Flatness maximum that stands in for a scale without one (0, or below 0.01).
inline constexpr float kDefaultFlatnessMax = 150.0f;

// Colour of a flatness value v on the scale min..max; the plot background of the colour scheme below 0 or
// below min (the band is not seen), pure red above max. A scale whose three bands have no width (max equal
// to min) shows every value from min up as one red band; a NaN value is not seen.
QRgb FlatnessColor(double min, double max, double v);
// Colour of a crown value v between lower, target and upper; the plot background at or below 10.
QRgb CrownColor(double lower, double target, double upper, double v);
// The plot background of the current colour scheme: the colour of a value the maps do not show.
QRgb ProfileBackgroundColor();

struct TCrownLimits {
    double Upper = 0;
    double Lower = 0;
};
// The crown limits of area a at sample i, the target slot t holding the value x there: from the two
// buffers numbered t's buffer + 3 and + 4 while "By PDI" is set and both hold sample i; as values when the
// area's limits are by value; otherwise as percentages of x.
TCrownLimits CrownLimits(int64_t i, int area, int targetSlot, double targetValue);

}  // namespace qor
