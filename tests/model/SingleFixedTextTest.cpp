// The form a held single value is shown and written in: the usual decimals where they hold it.
#include "model/SingleFixedText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qor {
namespace {

// A field shows a value in its usual form wherever that holds it, and with the decimals it needs where the
// usual form would show another value (the field reopened would read, and keep on OK, the rounded one).
TEST(DialogNumberText, ShowsTheValueItHolds) {
    const std::tuple<const char*, double, const char*> cases[] = {
        {"%.3f", 100.0, "100.000"},
        {"%.3f", 0.1, "0.100"},
        {"%.3f", 99.99997, "99.99997"},
        {"%.3f", -0.0001234, "-0.0001234"},
        {"%9.3f", -0.0001234, "-0.0001234"},
        {"%9.3f", 2.5, "    2.500"},
        {"%12.3f", 1.9999994, "   1.9999994"},
        {"%12.3f", -2.0, "      -2.000"},
        // The six and nine decimals of a channel's offset and factor.
        {"%.6f", 0.0001, "0.000100"},
        {"%.6f", 0.0000004, "0.0000004"},
        {"%.9f", 1.0, "1.000000000"},
        {"%.9f", 0.5, "0.500000000"},
        {"%.9f", 1.0e-10, "0.0000000001"},
        // A value computed in double precision: as many decimals as the single it is held as needs.
        {"%.3f", 60000.0 / 1347, "44.54343"},
    };
    for (const auto& [pattern, value, shown] : cases)
        EXPECT_EQ(FormatDialogNumber(pattern, value), shown) << pattern << " " << value;
    // A value held in double precision (a sample period) keeps its double, not its single, digits.
    const std::tuple<const char*, double, const char*> doubles[] = {
        {"%.10f", 10.0, "10.0000000000"},
        {"%.10f", 0.9999997020, "0.9999997020"},
        {"%.10f", 0.012345678912, "0.012345678912"},
        {"%.3f", 0.0125, "0.0125"},
    };
    for (const auto& [pattern, value, shown] : doubles)
        EXPECT_EQ(FormatDialogNumber(pattern, value, TNumberKind::Real), shown) << pattern << " " << value;
}

// A field holds a single; the value it is handed is that single, not the decimal typed. Its usual decimals
// must not show the single's binary digits beyond what was typed: a factor typed 0.1 (held 0.100000001490116)
// reopens as 0.1 in any zero-padded form, not as "0.100000001"; 12345.67 not as "12345.669922".
TEST(DialogNumberText, ATypedValueHeldAsASingleIsShownAsTyped) {
    const std::pair<const char*, const char*> cases[] = {
        {"%.9f", "0.1"},      {"%.9f", "0.3"},      {"%.6f", "12345.67"},  {"%.6f", "1234.567"},
        {"%.3f", "123456.7"}, {"%.3f", "9876.543"}, {"%.3f", "-30000.01"},
    };
    for (const auto& [pattern, typed] : cases) {
        const std::string shown = FormatDialogNumber(pattern, static_cast<float>(std::stod(typed)));
        EXPECT_EQ(std::stod(shown), std::stod(typed)) << pattern << " typed " << typed << " shown " << shown;
    }
}

// A value the program computes for a field (a time base of 60 s over 1347 pixels, 44.54342984409799) is
// written as the field holds it: the shortest text of the single (or double) that the field's rule takes as
// that very value, never the double's 16 digits that a single field refuses.
TEST(FieldNumberText, AComputedValueIsWrittenAsTheFieldHoldsItAndItsRuleTakesIt) {
    const std::tuple<double, TNumberKind, const char*> cases[] = {
        {60000.0 / 1347, TNumberKind::Single, "44.54343"},
        {60000.0 / 1347, TNumberKind::Real, "44.54342984409799"},
        {100.0, TNumberKind::Single, "100"},
        {0.1, TNumberKind::Single, "0.1"},
        {1000.0, TNumberKind::Single, "1000"},
        {-2.5, TNumberKind::Single, "-2.5"},
        {1e-5, TNumberKind::Single, "1e-05"},
        {1000000.0, TNumberKind::Whole, "1000000"},
    };
    for (const auto& [value, held, text] : cases) EXPECT_EQ(ShortestFieldText(value, held), text) << value;
    // Values over the whole of each range: the text is taken by the field's rule, as the value held.
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> exponent(-37, 37), mantissa(1, 10);
    for (int i = 0; i < 20000; ++i) {
        const double value = (i % 2 == 0 ? 1 : -1) * mantissa(random) * std::pow(10.0, exponent(random));
        double read = 0;
        const std::string single = ShortestFieldText(value, TNumberKind::Single);
        ASSERT_TRUE(ReadNumberField(single, SingleRule(), read)) << value << " as " << single;
        EXPECT_EQ(static_cast<float>(read), static_cast<float>(value)) << value << " as " << single;
        const std::string real = ShortestFieldText(value, TNumberKind::Real);
        ASSERT_TRUE(ReadNumberField(real, RealRule(-1e300, 1e300), read)) << value << " as " << real;
        EXPECT_EQ(read, value) << value << " as " << real;
    }
}

// Whatever the program writes into a field, in the shown form or the shortest one, the field's own rule takes
// back as the value written: a padded zero claims a digit, and a single keeps about seven, so the shown form
// pads only as far as the single keeps the digits (a proposed limit of -135802.47 is no "-135802.470", which
// reads as another single than the one it holds). Values tiny, large, negative, with many decimals and whole.
TEST(FieldNumberText, EveryFormTheProgramWritesIsTakenBackByTheFieldsRule) {
    const double values[] = {1.5e-38, 1e-7,     0.0001234, 0.1,        0.3,          -0.5,       0.123456789,
                             44.54342984409799,  -98.7654321987,     12345.67,     -135802.47, 1234567.9,
                             -9876543.21,        123456789.0,        16777217.0,   3.0e38,     -3.4e38,
                             0.0,                100.0,              -2.0,         1e6};
    // The patterns the windows show a single in, and the shortest form of a computed value.
    const char* singlePatterns[] = {"%.0f", "%.1f", "%.2f", "%.3f", "%9.3f", "%10.3f", "%12.3f", "%.6f", "%.9f"};
    for (const double value : values) {
        const float single = static_cast<float>(value);
        std::vector<std::string> singleTexts{ShortestFieldText(value, TNumberKind::Single)};
        for (const char* pattern : singlePatterns) singleTexts.push_back(FormatDialogNumber(pattern, value));
        for (const std::string& text : singleTexts) {
            double read = 0;
            EXPECT_TRUE(ReadNumberField(text, SingleRule(), read)) << value << " written " << text;
            EXPECT_EQ(static_cast<float>(read), single) << value << " written " << text;
        }
        // A value held in double precision (a sample period): its fixed forms and its shortest one.
        for (const std::string& text : {FormatDialogNumber("%.10f", value, TNumberKind::Real),
                                        FormatDialogNumber("%.3f", value, TNumberKind::Real),
                                        ShortestFieldText(value, TNumberKind::Real)}) {
            double read = 0;
            EXPECT_TRUE(ReadNumberField(text, RealRule(-DBL_MAX, DBL_MAX), read)) << value << " written " << text;
            EXPECT_EQ(read, value) << value << " written " << text;
        }
        // A count or an index.
        if (value == std::floor(value) && std::fabs(value) < 1e15) {
            const std::string text = ShortestFieldText(value, TNumberKind::Whole);
            double read = 0;
            EXPECT_TRUE(ReadNumberField(text, WholeRule(-1e15, 1e15), read)) << value << " written " << text;
            EXPECT_EQ(read, value) << value << " written " << text;
        }
    }
    // The look where the zeros are the single's own: kept.
    EXPECT_EQ(FormatDialogNumber("%.3f", -135802.47), "-135802.47");
    EXPECT_EQ(FormatDialogNumber("%.3f", 1000000.0), "1000000.000");
    EXPECT_EQ(FormatDialogNumber("%.9f", 0.5), "0.500000000");
    EXPECT_EQ(FormatDialogNumber("%12.3f", 1234567.9), "   1234567.9");
}

}  // namespace
}  // namespace qor
