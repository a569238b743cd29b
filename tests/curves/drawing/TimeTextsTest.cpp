/*
 * Pins down the exact strings that time labels, time spans and mouse times produce. The range
 * argument, in days, selects the layout: the half-day range gives a clock time with milliseconds,
 * the three-day range brings in days or the date and stops at seconds. The flag adds microseconds
 * in the short layout, taking the place of the padding spaces so the width stays the same.
 */
#include "curves/drawing/TimeTexts.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/DateTime.h"

namespace qor {
namespace {

constexpr double kShortRange = 0.5;  // loaded data under one day
constexpr double kLongRange = 3.0;

TEST(TimeTexts, LabelOfNoonWithinADay) {
    const std::string label = FormatTimeLabel(45000.5, kShortRange, false);
    EXPECT_EQ(label, "  12:00:00.000  ");
    EXPECT_EQ(label.size(), 16u);
    EXPECT_EQ(FormatTimeLabel(45000.5, kShortRange, true), "12:00:00.000.000");
}

TEST(TimeTexts, LabelFieldsAndSnappingToTheMicrosecond) {
    const double t = EncodeDateTime(2024, 3, 1, 7, 5, 9, 42);
    EXPECT_EQ(FormatTimeLabel(t, kShortRange, false), "  07:05:09.042  ");
    // Noon reached by adding a span carries binary rounding error; it still reads 12:00:00.
    const double noon = EncodeDateTime(2024, 3, 1, 11, 0, 0) + 3600000.0 / kMsPerDay;
    // Near day 45000 neighbouring doubles lie about 0.6 microseconds apart, so plain truncation of
    // a sum just below noon would read 11:59:59.999.
    EXPECT_EQ(FormatTimeLabel(noon, kShortRange, false), "  12:00:00.000  ");
    EXPECT_EQ(FormatTimeLabel(t + 0.25 / kMsPerDay, kShortRange, true), "07:05:09.042.250");
}

TEST(TimeTexts, LabelWithTheDateOverLongRanges) {
    const double t = EncodeDateTime(2024, 3, 1, 7, 5, 9, 42);
    EXPECT_EQ(FormatTimeLabel(t, kLongRange, false), "2024-03-01 07:05:09");
    // The long label has 19 characters; cutting it to 16 drops ":09", while shorter text is padded
    // on the right.
    EXPECT_EQ(FixedLengthText(FormatTimeLabel(t, kLongRange, false), 16), "2024-03-01 07:05");
    EXPECT_EQ(FixedLengthText("ab", 4), "ab  ");
}

TEST(TimeTexts, LabelOfAnOffsetFromABegin) {
    const double begin = EncodeDateTime(2024, 3, 1, 23, 59, 59, 990);
    struct TCase {
        double OffsetMs;
        double RangeDays;
        bool Microseconds;
        const char* Text;
    };
    // Offsets count from 23:59:59.990, so 9.5 ms gives 59.999.500 and 10 ms rolls over to
    // midnight.
    const TCase cases[] = {
        {0, kShortRange, false, "  23:59:59.990  "},
        {9.5, kShortRange, true, "23:59:59.999.500"},
        {10, kShortRange, false, "  00:00:00.000  "},             // past midnight
        {-86400000 + 5, kShortRange, false, "  23:59:59.995  "},  // into the day before
        {20, kLongRange, false, "2024-03-02 00:00:00"},           // the date, as FormatTimeLabel writes it
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatTimeLabelAt(begin, c.OffsetMs, c.RangeDays, c.Microseconds), c.Text) << c.OffsetMs;
    EXPECT_EQ(FormatTimeLabelAt(begin, std::numeric_limits<double>::quiet_NaN(), kShortRange, false), "");
}

TEST(TimeTexts, Spans) {
    EXPECT_EQ(FormatTimeSpan(100.0, 101.5, kLongRange, false), "1 12:00:00");
    // Sign and magnitude: minus one and a half days, not -2 days plus 12 hours.
    EXPECT_EQ(FormatTimeSpan(101.5, 100.0, kLongRange, false), "-1 12:00:00");
    // The day count is capped at 100000000, so a huge span still gives a short text.
    EXPECT_EQ(FormatTimeSpan(0, 1e300, kLongRange, false), "100000000 00:00:00");
    EXPECT_EQ(FormatTimeSpan(100.0, 100.0 + 1500.0 / kMsPerDay, kShortRange, false), "  00:00:01.500  ");
    // The minus replaces one leading space, keeping 16 characters.
    EXPECT_EQ(FormatTimeSpan(100.0 + 1500.0 / kMsPerDay, 100.0, kShortRange, false), " -00:00:01.500  ");
}

TEST(TimeTexts, MouseTimeCarriesTheDate) {
    const double t = EncodeDateTime(2024, 3, 1, 23, 59, 59, 999);
    EXPECT_EQ(FormatMouseTime(t, kShortRange, false), "  2024-03-01 23:59:59.999  ");
    EXPECT_EQ(FormatMouseTime(t, kShortRange, true), "2024-03-01 23:59:59.999.000");
    // The 999 ms are cut off, not rounded up into the next day.
    EXPECT_EQ(FormatMouseTime(t, kLongRange, false), "2024-03-01 23:59:59");
}

TEST(TimeTexts, NotANumberGivesNoText) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FormatTimeLabel(nan, kShortRange, false), "");
    EXPECT_EQ(FormatTimeSpan(0, nan, kLongRange, false), "");
    EXPECT_EQ(FormatMouseTime(nan, kShortRange, false), "");
}

}  // namespace
}  // namespace qor
