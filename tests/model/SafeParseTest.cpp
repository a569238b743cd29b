/*
 * Checks how text is turned into numbers, value kinds, durations and comparison codes, with input
 * texts set beside the exact result expected. Two ways of reading are held apart: the strict
 * conversions report by their return value whether the text is a number in range, while the
 * tolerant ones give a value even for junk, by dropping characters, clamping or falling back. The
 * expected values fix the edges of those rules, so a changed limit or fallback shows up as a
 * failing row that prints its text. The tests share no state and can run in any order.
 */
#include "model/SafeParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qor {
namespace {

struct IntCase {
    const char* text;
    int32_t expected;
};

// Clamping is symmetric: "-99999999999" gives -2147483647, one above the smallest int32_t, though
// "-2147483648" itself is read exactly. Eight hexadecimal digits are taken as a bit pattern, so
// "$FFFFFFFF" is -1.
TEST(SafeStrToInt, ReadsEveryTextByTheTolerantRules) {
    const IntCase cases[] = {
        {"", 0},
        {"0.000", 0},
        {"42", 42},
        {"  +42", 42},
        {"12.7", 12},
        {"-1.9", -1},
        {"1e3", 13},  // letters are dropped, the digits joined
        {"1-2", 12},
        {"1,234", 1234},
        {"abc", 0},
        {"-abc", 2147483647},  // a lone "-" does not convert
        {"0x1F", 31},
        {"0X1f", 31},
        {"x1F", 31},
        {"$1F", 31},
        {"0x1G", 1},
        {"$FFFFFFFF", -1},
        {"0xFFFFFFFF", -1},
        {"$0FFFFFFFF", 2147483647},  // nine digits are no 32-bit pattern, whatever their value
        {"-$1", -1},
        {"99999999999", 2147483647},
        {"-99999999999", -2147483647},
        {"-2147483648", -2147483648},
        {"2147483647", 2147483647},
        {"42 ", 42},  // trailing blank: not strict, but the loose reading keeps the digits
        {".5", 0},
    };
    for (const IntCase& c : cases) EXPECT_EQ(SafeStrToInt(c.text), c.expected) << "text '" << c.text << "'";
}

// The result is 64 bits wide, so 99999999999 comes back whole here while SafeStrToInt clamps the
// same text to 2147483647.
TEST(ParseIntLoose, JunkThatIsTooLongOrHasNoDigitsAfterTheSignGivesTheFallback) {
    EXPECT_EQ(ParseIntLoose("9223372036854775807"), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ParseIntLoose("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(ParseIntLoose("99999999999"), 99999999999);
    // 13 cleaned characters, whatever the sign.
    EXPECT_EQ(ParseIntLoose("-123456789012x"), 2147483647);
    EXPECT_EQ(ParseIntLoose("123456789012x3"), 2147483647);
    // Dropping the "x" leaves 12 characters, the longest cleaned text shown to be converted; in
    // the next line the minus sign takes one of those 12.
    EXPECT_EQ(ParseIntLoose("12345678901x2"), 123456789012);
    EXPECT_EQ(ParseIntLoose("-1234567890x1"), -12345678901);
    // More than 8 hexadecimal digits of junk.
    EXPECT_EQ(ParseIntLoose("0x123456789G"), 2147483647);
    // Without the "G" exactly eight digits remain, so the value is kept; the line above has nine
    // and gets the fallback.
    EXPECT_EQ(ParseIntLoose("0x12345678G"), 0x12345678);
    // Every character is examined, however long the text.
    EXPECT_EQ(ParseIntLoose(std::string(100000, 'a') + "7"), 7);
}

// The last value kept is 4294967290; from 4294967291 on the result is 0. "0xFFFFFFFA" must not
// pass through a signed 32-bit pattern here: that would be -6, with magnitude 6.
TEST(SafeStrToUInt, TakesTheMagnitudeAndZeroesValuesNearTheTop) {
    const struct {
        const char* text;
        uint32_t expected;
    } cases[] = {
        {"", 0},
        {"7", 7},
        {"-5", 5},
        {"4294967290", 4294967290u},
        {"4294967291", 0},
        {"4294967295", 0},
        {"0xFFFFFFFA", 4294967290u},
        {"abc", 0},
        {"-abc", 2147483647},
        {"-9223372036854775808", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeStrToUInt(c.text), c.expected) << "text '" << c.text << "'";
}

// The constants are matched by case, so "pi" is read and "PI" is junk. An exponent counts only
// while the whole text is a number: "1E-3" is 0.001, but the "x" in "1.5e3x" sends it to the loose
// reading, which drops both letters and joins the digits to 1.53.
TEST(SafeStrToFloat, ReadsEveryTextByTheTolerantRules) {
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"", 0.0f},       {"pi", 3.1415927f},    {"e", 2.7182817f}, {"PI", 0.0f},
        {"1.5", 1.5f},    {" -2.5e2 ", -250.0f}, {"+.5", 0.5f},     {"5.", 5.0f},
        {"1E-3", 0.001f}, {"1.2.3", 1.2f},       {"--5", -5.0f},    {"5-", 5.0f},
        {"abc", 0.0f},    {"-", 0.0f},           {".", 0.0f},       {"1.5e3x", 1.53f},
        {"1,5", 15.0f},  // the comma is no separator: it is dropped
        {"0.1", 0.1f},
    };
    for (const auto& c : cases) EXPECT_EQ(SafeStrToFloat(c.text), c.expected) << "text '" << c.text << "'";
    EXPECT_EQ(SafeStrToFloatAbs("-3.5"), 3.5f);
}

// 1e39 fits a double but not a float, while 1e400 and 1e-400 are beyond a double as well.
// 3.4028234e38 lies just below the largest float and must round to it, not to infinity.
TEST(SafeStrToFloat, ValuesBeyondTheRangeBecomeInfinityOrZero) {
    EXPECT_EQ(SafeStrToFloat("1e39"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(SafeStrToFloat("-1e400"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(SafeStrToFloat("1e-400"), 0.0f);
    EXPECT_EQ(SafeStrToFloat("3.4028234e38"), std::numeric_limits<float>::max());
}

// The integer conversions refuse a trailing blank, and their digit limit for hexadecimal counts
// digits, not the value.
TEST(StrictConversions, AcceptExactlyANumber) {
    int32_t i32 = 0;
    int64_t i64 = 0;
    double d = 0;
    EXPECT_TRUE(StrictStrToInt32("-2147483648", i32));
    EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(StrictStrToInt32("2147483648", i32));
    EXPECT_FALSE(StrictStrToInt32("$100000000", i32));
    EXPECT_TRUE(StrictStrToInt32("$00000001", i32));
    EXPECT_EQ(i32, 1);
    EXPECT_FALSE(StrictStrToInt32("$000000001", i32)) << "more than 8 digits, even leading zeros";
    EXPECT_FALSE(StrictStrToInt64("$00000000000000001", i64));
    EXPECT_FALSE(StrictStrToInt32("0x", i32));
    EXPECT_FALSE(StrictStrToInt32("1 ", i32));
    EXPECT_FALSE(StrictStrToInt32("", i32));
    EXPECT_TRUE(StrictStrToInt64("-9223372036854775808", i64));
    EXPECT_EQ(i64, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(StrictStrToInt64("9223372036854775808", i64));

    // The C library's strtod would accept "0x10", "inf" and "nan", so the strict reading has to
    // refuse them itself.
    for (const char* bad : {"", " ", "1e", "1e+", "1.2.3", "1,5", "0x10", "inf", "nan", "- 1", "1 2"}) {
        EXPECT_FALSE(StrictStrToDouble(bad, d)) << "text '" << bad << "'";
    }
    // Unlike the strict integers, a double may have blanks on both sides.
    EXPECT_TRUE(StrictStrToDouble("  -12.5E+2  ", d));
    EXPECT_EQ(d, -1250.0);
}

// "bit" has a kind of its own, yet "BOOL" counts as a number, as does an empty name.
TEST(TypeNameToKind, MapsTypeNamesToValueKinds) {
    const struct {
        const char* name;
        int kind;
    } cases[] = {
        {"REAL", kValueKindNumber}, {" dint ", kValueKindNumber}, {"UINT64", kValueKindNumber},
        {"String", kValueKindText}, {"LSTRING", kValueKindText},  {"char", kValueKindText},
        {"bit", kValueKindBit},     {"BOOL", kValueKindNumber},   {"", kValueKindNumber},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeNameToKind(c.name), c.kind) << "name '" << c.name << "'";
}

// A lone number is hours and two fields are hours and minutes: "01:30" is 90 minutes, 5400000 ms.
// A leading minus covers the days and the time together: 2 h, 3 min and 4 s make 7384000, added to
// 86400000 and 5 before the sign is applied.
TEST(ParseDurationMs, ReadsDaysTimeAndMillisecondCounts) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"00:00:01.500", 1500},
        {"00:00:01.5", 1005},  // the part after "." counts milliseconds
        {"-1 02:03:04.5", -(86400000.0 + 7384000.0 + 5.0)},
        {"1 00:00:00", 86400000},
        {"01:30", 5400000},
        {"0.5:00:00", 1800000},  // hours may have a fraction
        {"2", 7200000},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDurationMs(c.text), c.expected) << "text '" << c.text << "'";
}

TEST(CompareOps, TextAndCodeBothWays) {
    const struct {
        const char* text;
        uint8_t code;
    } cases[] = {
        {">", kCompareGreater},       {"<", kCompareLess},       {"=", kCompareEqual},
        {">=", kCompareGreaterEqual}, {"<=", kCompareLessEqual}, {"<>", kCompareNotEqual},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToCompareOp(c.text), c.code) << c.text;
        EXPECT_EQ(CompareOpToText(c.code), c.text);
    }
    // The operator is searched for inside the text, and ">=" has to win over the ">" and "=" it
    // contains. Text without an operator gives "greater", the same answer CompareOpToText gives
    // for the codes 6 and 255.
    EXPECT_EQ(TextToCompareOp("x >= 5"), kCompareGreaterEqual);
    EXPECT_EQ(TextToCompareOp("a=b<c"), kCompareLess);  // "<" is tested before "="
    EXPECT_EQ(TextToCompareOp("none"), kCompareGreater);
    EXPECT_EQ(CompareOpToText(6), ">");
    EXPECT_EQ(CompareOpToText(255), ">");
}

}  // namespace
}  // namespace qor
