/*
 * Checks that each accessor for a mode parameter of TAreaSettings reaches the float at its
 * expected place in the written bytes. A table pairs the writable and the read-only form of an
 * accessor with an offset, and one loop writes through the first, writes out the area, then
 * compares the raw bytes and the read-only view.
 */
#include "model/AreaModeParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "model/CurveModelImage.h"

namespace qor {
namespace {

// Every name of a mode parameter writes the bytes its meaning is stored at, and reads back through a
// read-only area what it wrote.
TEST(AreaModeParameters, EachNameWritesItsStoredBytes) {
    struct TCase {
        const char* Name;
        float& (*Writable)(TAreaSettings&);
        const float& (*ReadOnly)(const TAreaSettings&);
        size_t Offset;
    };
    const TCase cases[] = {
        {"FftLowFrequency", &FftLowFrequency<TAreaSettings>, &FftLowFrequency<const TAreaSettings>, 33},
        {"Pt1TimeConstant", &Pt1TimeConstant<TAreaSettings>, &Pt1TimeConstant<const TAreaSettings>, 33},
        {"IntegralFactor", &IntegralFactor<TAreaSettings>, &IntegralFactor<const TAreaSettings>, 33},
        {"FftHighFrequency", &FftHighFrequency<TAreaSettings>, &FftHighFrequency<const TAreaSettings>, 37},
        {"DerivativeTime", &DerivativeTime<TAreaSettings>, &DerivativeTime<const TAreaSettings>, 37},
        {"ProportionalGain", &ProportionalGain<TAreaSettings>, &ProportionalGain<const TAreaSettings>, 41},
    };
    for (const TCase& c : cases) {
        // A fresh area for each case: names sharing offset 33 or 37 would otherwise pass on the
        // value an earlier one left.
        TAreaSettings area;
        c.Writable(area) = 12.75f;
        std::array<uint8_t, kAreaSettingsBytes> bytes{};
        ASSERT_TRUE(WriteAreaSettings(area, bytes));
        float stored = 0;
        std::memcpy(&stored, bytes.data() + c.Offset, sizeof stored);
        EXPECT_EQ(stored, 12.75f) << c.Name;
        EXPECT_EQ(c.ReadOnly(area), 12.75f) << c.Name;
    }
}

}  // namespace
}  // namespace qor
