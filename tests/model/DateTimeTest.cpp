/*
 * Checks the conversions between calendar fields, the day-count double, text, QDateTime and the
 * eight-byte BCD form. Most cases build a value from fields with dt and compare it as a double or,
 * through text, as a string with milliseconds. Input that cannot be converted is covered too, and
 * the answer differs by route: false, an exception, zero fields, the current time or a fallback
 * date. The last test holds the BCD bytes of many moments against those Python computes.
 */
#include "model/BcdDateTime.h"
#include "model/ConversionError.h"
#include "model/DateTime.h"

#include "main/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qor {
namespace {

double dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDateTime(y, mo, d, h, mi, s, ms);
}

// Comparing as text rounds to the millisecond, so differences in the last bits of the double do
// not fail a test.
std::string text(double value) {
    return FormatDateTimeMs(value);
}

TEST(DateTime, EncodesDaysSince18991230) {
    EXPECT_EQ(dt(1899, 12, 30), 0.0);
    EXPECT_EQ(dt(1900, 1, 1), 2.0);
    EXPECT_EQ(dt(2024, 1, 5), 45296.0);
    EXPECT_EQ(dt(2024, 1, 5, 12), 45296.5);
    // The whole part -1 picks the day and 0.25 is six hours into it; plain addition would give
    // -0.75.
    EXPECT_EQ(dt(1899, 12, 29, 6), -1.25);  // before day 0 the time fraction counts backwards
    EXPECT_EQ(dt(1, 1, 1), -693593.0);
    EXPECT_EQ(dt(9999, 12, 31), 2958465.0);
}

TEST(DateTime, RejectsFieldsThatFormNoDate) {
    // A marker: the refused calls must leave it as it is, which is checked after the loop.
    double value = 123;
    const int invalid[][7] = {
        {2023, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0},   {2024, 0, 1, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},   {2024, 1, 1, 0, 60, 0, 0},
        {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {0, 1, 1, 0, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, -1, 0, 0, 0},
    };
    for (const auto& f : invalid) {
        EXPECT_FALSE(TryEncodeDateTime(f[0], f[1], f[2], f[3], f[4], f[5], f[6], value))
            << f[0] << "-" << f[1];
    }
    EXPECT_EQ(value, 123);
    EXPECT_TRUE(TryEncodeDateTime(2024, 2, 29, 23, 59, 59, 999, value));
    EXPECT_THROW(EncodeDateTime(2023, 2, 29), ConversionError);
}

TEST(DateTime, DecodesRoundingToTheMillisecond) {
    EXPECT_EQ(text(dt(2024, 1, 5, 10, 30, 15, 250)), "2024-01-05 10:30:15.250");
    EXPECT_EQ(text(dt(1899, 12, 29, 6, 0, 0, 1)), "1899-12-29 06:00:00.001");
    // 0.99999999999 of a day lies about 0.0009 ms before midnight, so rounding gives 24:00 and the
    // carry runs through day, month and year.
    EXPECT_EQ(text(dt(2024, 12, 31) + 0.99999999999), "2025-01-01 00:00:00.000");  // 24:00 carries
    EXPECT_EQ(text(dt(1, 1, 1, 0, 0, 0, 7)), "0001-01-01 00:00:00.007");
    EXPECT_EQ(FormatDateYmd(dt(2024, 3, 7, 8, 9, 10)), "20240307");
    EXPECT_EQ(FormatDateTimeYmdHms(dt(2024, 3, 7, 8, 9, 10)), "20240307080910");
    // NaN, infinity and values far out of range yield zeros instead of an exception; 0 is no valid
    // year, month or weekday, so a caller can test for it.
    const TDateTimeParts none = DecodeDateTime(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(none.year, 0);
    EXPECT_EQ(DecodeDateTime(1e300).month, 0);
    EXPECT_EQ(DayOfWeek(std::numeric_limits<double>::infinity()), 0);
}

TEST(DateTime, DayOfWeekStartsOnSunday) {
    EXPECT_EQ(DayOfWeek(dt(1899, 12, 30)), 7);  // Saturday
    // The day number has to be truncated toward zero: rounding this 1.96 up would give Monday, and
    // flooring the -1.5 of 1899-12-29 12:00 would give Thursday.
    EXPECT_EQ(DayOfWeek(dt(1899, 12, 31, 23)), 1);
    EXPECT_EQ(DayOfWeek(dt(2024, 1, 7)), 1);
    EXPECT_EQ(DayOfWeek(dt(2024, 1, 5, 18)), 6);
    EXPECT_EQ(DayOfWeek(dt(1899, 12, 29, 12)), 6);
    EXPECT_EQ(DayOfWeek(dt(1800, 1, 1)), 4);  // a Wednesday
}

TEST(DateTime, ConvertsToAndFromQDateTime) {
    const double value = dt(2024, 6, 30, 13, 45, 1, 999);
    const QDateTime q = ToQDateTime(value);
    EXPECT_EQ(q.date(), QDate(2024, 6, 30));
    EXPECT_EQ(q.time(), QTime(13, 45, 1, 999));
    EXPECT_EQ(FromQDateTime(q), value);
    // The invalid states do not mirror each other: an invalid QDateTime becomes 0.0, which is also
    // midnight of 1899-12-30, while NaN becomes an invalid QDateTime.
    EXPECT_EQ(FromQDateTime(QDateTime()), 0.0);
    EXPECT_FALSE(ToQDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    EXPECT_NEAR(NowDateTime(), FromQDateTime(QDateTime::currentDateTime()), 1.0 / 86400);
}

TEST(ParseDateTimeText, ReadsTheCommonLayouts) {
    // A year in front is read as year, month, day, and a year at the end as month, day, year. With
    // two blanks the hour field is empty and counts as 0, so 10, 30 and 15 become minutes, seconds
    // and milliseconds.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"01/05/2024 10:30:00", "2024-01-05 10:30:00.000"},
        {"2024/01/05 10:30:00", "2024-01-05 10:30:00.000"},
        {"24-1-5", "2024-01-05 00:00:00.000"},
        {" 2024-01-05 10:30:15.123 ", "2024-01-05 10:30:15.123"},
        {"2024.01.05", "2024-01-05 00:00:00.000"},
        {"2024-01-05  10:30:15", "2024-01-05 00:10:30.015"},  // two blanks shift the time fields
        {"2024-01-05 01:30 pm", "2024-01-05 13:30:00.000"},
        {"2024-01-05 12:30 PM", "2024-01-05 12:30:00.000"},  // noon stays on the same day
        {"2024-01-05 12:30 am", "2024-01-05 00:30:00.000"},
        {"2024-01-05 11:30 am", "2024-01-05 11:30:00.000"},
        {"01/05/2024 12:00:00 pm", "2024-01-05 12:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(ParseDateTimeText(c.input)), c.expected) << c.input;
}

TEST(ParseDateTimeText, InvalidTextGivesTheCurrentTime) {
    for (const char* input : {"nonsense", "", "2024-02-30", "2024-01-05 25:00"}) {
        // The clock moves during the call, so the result is bracketed by two reads instead of
        // compared with one.
        const double before = NowDateTime();
        const double parsed = ParseDateTimeText(input);
        const double after = NowDateTime();
        EXPECT_GE(parsed, before) << input;
        EXPECT_LE(parsed, after) << input;
    }
}

TEST(BcdDateTime, DecodesYearsMillisecondsAndRejectsInvalidFields) {
    const double fallback = dt(1991, 1, 1, 1, 1, 1, 1);
    // Six bytes hold year to second, then three nibbles the milliseconds and the last one the
    // weekday: 0x12 0x36 is 123 ms, weekday 6. Year 90 starts the 1900s, and 89 is still 2089. A
    // byte counts as ten times its high nibble plus the low one, so 0x0A is day 10, 0xA0 is year
    // 100 and refused, and 0xFF 0xF0 would be 1665 ms. The weekday is not compared with the date:
    // 1990-01-01, a Monday, is accepted with 1.
    const struct {
        TBcdDateTime bytes;
        double expected;
    } cases[] = {
        {{0x24, 0x01, 0x05, 0x10, 0x30, 0x15, 0x12, 0x36}, dt(2024, 1, 5, 10, 30, 15, 123)},
        {{0x89, 0x12, 0x31, 0x23, 0x59, 0x59, 0x99, 0x97}, dt(2089, 12, 31, 23, 59, 59, 999)},
        {{0x90, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01}, dt(1990, 1, 1)},
        {{0x99, 0x06, 0x15, 0x00, 0x00, 0x00, 0x00, 0x00}, dt(1999, 6, 15)},
        {{0x00, 0x02, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00}, dt(2000, 2, 29)},
        {{0x24, 0x01, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, dt(2024, 1, 10)},  // nibbles are not checked
        {{0x24, 0x13, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, fallback},
        {{0xA0, 0x01, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}, fallback},
        {{0x23, 0x02, 0x29, 0x00, 0x00, 0x00, 0x00, 0x00}, fallback},
        {{0x24, 0x01, 0x05, 0x24, 0x00, 0x00, 0x00, 0x00}, fallback},
        {{0x24, 0x01, 0x05, 0x00, 0x00, 0x00, 0xFF, 0xF0}, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(BcdToDateTime(c.bytes), c.expected) << text(c.expected);
}

TEST(BcdDateTime, EncodesWithTheWeekdayInTheLastNibble) {
    // 987 ms is split into 0x98 and the 7 of the last byte; the 1 beside it is Sunday.
    const TBcdDateTime sunday = DateTimeToBcd(dt(2024, 1, 7, 8, 9, 10, 987));
    EXPECT_EQ(sunday, (TBcdDateTime{0x24, 0x01, 0x07, 0x08, 0x09, 0x10, 0x98, 0x71}));
    EXPECT_EQ(DateTimeToBcd(dt(1995, 12, 30))[7] & 0x0F, 7);  // Saturday
    EXPECT_EQ(DateTimeToBcd(dt(1995, 12, 30))[0], 0x95);
}

// Compares with Python's datetime: the same millisecond counts since 1899-12-30 must give the same BCD
// bytes (isoweekday() % 7 + 1 makes Sunday 1), and the bytes must decode to the same value.
TEST(BcdDateTime, AgreesWithPythonDatetime) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    std::mt19937_64 random(20240105);
    // The range is the hundred years that a two-digit year can tell apart here, up to the last
    // millisecond of 2089.
    const int64_t first = static_cast<int64_t>(dt(1990, 1, 1)) * 86400000;
    const int64_t last = static_cast<int64_t>(dt(2090, 1, 1)) * 86400000 - 1;
    std::uniform_int_distribution<int64_t> pick(first, last);
    std::vector<int64_t> samples{first, last, static_cast<int64_t>(dt(2000, 2, 29, 12)) * 86400000};
    while (samples.size() < 400) samples.push_back(pick(random));

    qortest::ScratchDir dir;
    std::ostringstream script;
    script << "import datetime\n"
              "def bcd(v): return (v // 10 % 10) * 16 + v % 10\n"
              "for ms in [";
    for (int64_t ms : samples) script << ms << ",";
    script << "]:\n"
              "    t = datetime.datetime(1899, 12, 30) + datetime.timedelta(milliseconds=ms)\n"
              "    m = t.microsecond // 1000\n"
              "    b = [bcd(t.year % 100), bcd(t.month), bcd(t.day), bcd(t.hour), bcd(t.minute), "
              "bcd(t.second),\n"
              "         m // 100 * 16 + m // 10 % 10, m % 10 * 16 + t.isoweekday() % 7 + 1]\n"
              "    print(' '.join('%02x' % x for x in b))\n";
    qortest::writeText(dir.file("bcd.py"), script.str());
    int exitCode = -1;
    std::istringstream lines(qortest::runCommand("python3 " + dir.file("bcd.py"), &exitCode));
    ASSERT_EQ(exitCode, 0);

    for (int64_t ms : samples) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // Adding the fraction is right because the samples all lie after day 0, where time counts
        // forwards.
        const double value =
            static_cast<double>(ms / 86400000) + static_cast<double>(ms % 86400000) / kMsPerDay;
        const TBcdDateTime bytes = DateTimeToBcd(value);
        char hex[32];
        std::snprintf(hex, sizeof hex, "%02x %02x %02x %02x %02x %02x %02x %02x", bytes[0], bytes[1],
                      bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
        EXPECT_EQ(hex, line) << text(value);
        EXPECT_EQ(text(BcdToDateTime(bytes)), text(value));
        EXPECT_NEAR(BcdToDateTime(bytes), value, 0.5 / kMsPerDay);
    }
}

}  // namespace
}  // namespace qor
