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
        float (*ReadOnly)(const TAreaSettings&);
        size_t Offset;
    };
    const TCase cases[] = {
        {"FftLowFrequency", [](TAreaSettings& a) -> float& { return FftLowFrequency(a); },
         [](const TAreaSettings& a) { return FftLowFrequency(a); }, 33},
        {"Pt1TimeConstant", [](TAreaSettings& a) -> float& { return Pt1TimeConstant(a); },
         [](const TAreaSettings& a) { return Pt1TimeConstant(a); }, 33},
        {"IntegralFactor", [](TAreaSettings& a) -> float& { return IntegralFactor(a); },
         [](const TAreaSettings& a) { return IntegralFactor(a); }, 33},
        {"FftHighFrequency", [](TAreaSettings& a) -> float& { return FftHighFrequency(a); },
         [](const TAreaSettings& a) { return FftHighFrequency(a); }, 37},
        {"DerivativeTime", [](TAreaSettings& a) -> float& { return DerivativeTime(a); },
         [](const TAreaSettings& a) { return DerivativeTime(a); }, 37},
        {"ProportionalGain", [](TAreaSettings& a) -> float& { return ProportionalGain(a); },
         [](const TAreaSettings& a) { return ProportionalGain(a); }, 41},
    };
    for (const TCase& c : cases) {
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
