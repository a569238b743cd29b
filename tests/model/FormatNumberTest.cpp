/*
 * Pins the texts that three functions make from single-precision values. Table rows pair a value,
 * a magnitude limit and a precision code with the expected text. Nonzero values below 0.01 or
 * above the limit take an exponent of three digits, the others the fixed form. Long results show
 * the stored float, not the decimal in the source.
 */
#include "model/FormatNumber.h"

#include <gtest/gtest.h>

#include <limits>

namespace qor {
namespace {

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kPosInf = std::numeric_limits<float>::infinity();

// The table for the short form leaves precision at 0, because that function takes no code.
struct FormatCase {
    float value;
    float limit;
    uint8_t precision;
    const char* expected;
};

// Integral values up to the limit drop their decimals whatever the code, and negative zero loses
// its sign. 12345.678 exceeds the limit 10000, so code 4 gives 4 significant digits, 1.235E+004.
// With bit 7 set, -0.4 rounds to a plain 0 without a minus.
TEST(FormatByMagnitude, ChoosesFixedOrExponentFormByMagnitude) {
    const FormatCase cases[] = {
        {2.0f, 1e12f, 5, "2"},
        {-7.0f, 1e12f, 5, "-7"},
        {0.0f, 1e12f, 5, "0"},
        {-0.0f, 1e12f, 5, "0"},
        {0.005f, 1e12f, 5, "5.0000E-003"},
        {3.14159f, 1e12f, 2, "3.142"},  // codes 0..3 give 3 decimals
        {3.14159f, 1e12f, 0, "3.142"},
        {3.14159f, 1e12f, 6, "3.141590"},
        {3.14159f, 1e12f, 100, "3.14159012"},  // 8 decimals of the single-precision value
        {3.7f, 1e12f, 200, "4"},               // bit 7: no decimals
        {-0.4f, 1e12f, 128, "0"},
        {12345.678f, 1e4f, 4, "1.235E+004"},
        {-12345.678f, 1e4f, 4, "-1.235E+004"},
        {2e13f, 1e12f, 7, "2.000E+013"},   // integral above the limit: 4 significant digits
        {0.005f, 1e12f, 200, "5.0E-003"},  // at least 2 significant digits
        {1.5e-30f, 1e12f, 7, "1.500000E-030"},
        {1e38f, 1e12f, 4, "1.000E+038"},
        {0.02f, 1e12f, 3, "0.020"},
        {0.01f, 1e12f, 3, "1.00E-002"},  // the single-precision 0.01 lies just below 0.01
        {kPosInf, 1e12f, 3, "INF"},
        {-kPosInf, 1e12f, 3, "-INF"},
        {kNan, 1e12f, 3, ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatByMagnitude(c.value, c.limit, c.precision), c.expected)
            << "value " << c.value << " limit " << c.limit << " code " << int(c.precision);
    }
}

// Here 2 with code 3 prints as 2.000, and small codes count as they are: code 2 gives 3.14 where
// FormatByMagnitude gives 3.142.
TEST(FormatSingleByMagnitude, HasNoIntegralCase) {
    const FormatCase cases[] = {
        {2.0f, 1e12f, 0, "2"},
        {2.0f, 1e12f, 3, "2.000"},
        {20.0f, 1e12f, 1, "20.0"},
        {3.14159f, 1e12f, 2, "3.14"},
        {3.14159f, 1e12f, 9, "3.14159012"},
        {3.14159f, 1e12f, 130, "3"},
        {0.005f, 1e12f, 3, "5.00E-003"},
        {0.005f, 1e12f, 0, "5.0E-003"},
        {2e13f, 1e12f, 3, "2.00E+013"},
        {kNan, 1e12f, 3, ""},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatSingleByMagnitude(c.value, c.limit, c.precision), c.expected)
            << "value " << c.value << " limit " << c.limit << " code " << int(c.precision);
    }
}

// Fifteen digits are more than a float holds, so 0.005 shows its stored value. NaN gives NAN here,
// not an empty text.
TEST(FormatByMagnitudeShort, FixedEightDecimalsOrFifteenDigitExponent) {
    const FormatCase cases[] = {
        {2.0f, 1e12f, 0, "2"},
        {1.5f, 1e12f, 0, "1.50000000"},
        {-0.25f, 1e12f, 0, "-0.25000000"},
        {0.005f, 1e12f, 0, "4.99999988824129E-003"},
        {2e13f, 1e12f, 0, "1.99999996559360E+013"},  // all 15 digits of the single value
        {-2.5e-5f, 1e12f, 0, "-2.49999993684469E-005"},
        {kNan, 1e12f, 0, "NAN"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatByMagnitudeShort(c.value, c.limit), c.expected) << "value " << c.value;
    }
}

}  // namespace
}  // namespace qor
