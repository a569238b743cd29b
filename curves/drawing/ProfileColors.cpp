/*
 * Turns flatness and crown values into colours and works out the crown limits that the crown scale
 * is read against. Both scales blend neighbouring colours through colorLevel, and values that are
 * not to be seen get the scheme's background. CrownLimits reads its limits from curve buffers
 * through bufferSample or derives them from the area's settings.
 */
#include "curves/drawing/ProfileColors.h"

#include <cmath>

#include "curves/PanelState.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

constexpr double kCrownNotShown = 10;
constexpr int kPdiUpperOffset = 3;
constexpr int kPdiLowerOffset = 4;

// The negated test sends NaN to 0 along with negatives, before the conversion to int; a part of
// 0.5 gives 127.
int colorLevel(double part) {
    const double level = std::floor(part * 255);
    if (!(level > 0)) return 0;
    return level > 255 ? 255 : static_cast<int>(level);
}

// Sample i of a buffer, when the buffer exists and holds it.
bool bufferSample(int buffer, int64_t i, double& value) {
    if (buffer < 1 || buffer > kMaxCurveBufferIndex || i < 0) return false;
    if (static_cast<size_t>(buffer) >= CurveValues.size()) return false;
    const std::vector<float>& values = CurveValues[static_cast<size_t>(buffer)];
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(values.size()),
                                            CurveBufferInfos[static_cast<size_t>(buffer)].SampleCount);
    if (i >= count) return false;
    value = values[static_cast<size_t>(i)];
    return true;
}

}  // namespace

QRgb ProfileBackgroundColor() {
    return SchemeBackgroundColor(ColorScheme).rgb();
}

QRgb FlatnessColor(double min, double max, double v) {
    // NaN fails the first comparison and so gets the background.
    if (!(v >= 0) || v < min) return ProfileBackgroundColor();
    if (v > max) return qRgb(255, 0, 0);
    const double f = (max - min) / 3;
    if (!(f > 0)) return qRgb(255, 0, 0);
    // On a scale of 0 to 150 each band is 50 wide: 25 gives (0, 128, 127), halfway from green to
    // blue, and 75 gives (127, 127, 128), halfway from blue to yellow.
    if (v < min + f) {
        const int g = colorLevel((v - min) / f);
        return qRgb(0, 255 - g, g);
    }
    if (v < min + 2 * f) {
        const int g = colorLevel((v - min - f) / f);
        return qRgb(g, g, 255 - g);
    }
    const int g = colorLevel((v - min - 2 * f) / f);
    return qRgb(255, 255 - g, 0);
}

QRgb CrownColor(double lower, double target, double upper, double v) {
    if (!(v > kCrownNotShown)) return ProfileBackgroundColor();
    if (v < lower) return qRgb(0, 0, 255);
    // The second condition keeps the division from a zero width when target and lower limit
    // coincide.
    if (v < target && target > lower) {
        const int h = colorLevel((target - v) / (target - lower));
        return qRgb(0, 255 - h, h);
    }
    // Full red stays for values that neither blend covers. With target 50 and upper 60, a value of
    // 55 gives (127, 128, 0).
    int h = 255;
    if (v >= target && v < upper && upper > target) h = colorLevel((v - target) / (upper - target));
    return qRgb(h, 255 - h, 0);
}

TCrownLimits CrownLimits(int64_t i, int area, int targetSlot, double targetValue) {
    TCrownLimits limits;
    if (!IsValidArea(area)) return limits;
    const TAreaSettings& s = AreaSettings[area];
    if (s.CrownByPdi != 0) {
        const TCurveSlot* target = CurveSlotAt(area, targetSlot);
        if (target != nullptr) {
            const int buffer = target->BufferIndex;
            // If either buffer lacks sample i, the percentages at the end overwrite both limits;
            // the limits by value are not tried.
            if (bufferSample(buffer + kPdiUpperOffset, i, limits.Upper) &&
                bufferSample(buffer + kPdiLowerOffset, i, limits.Lower))
                return limits;
        }
    } else if (s.CrownLimitByValue != 0) {
        limits.Upper = s.CrownUpperLimit;
        limits.Lower = s.CrownLowerLimit;
        return limits;
    }
    // The percentages are signed: 2 and -2 around a target of 50 give 51 and 49.
    limits.Upper = targetValue * (s.CrownUpperLimit / 100.0 + 1);
    limits.Lower = targetValue * (s.CrownLowerLimit / 100.0 + 1);
    return limits;
}

}  // namespace qor
