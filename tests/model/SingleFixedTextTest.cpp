// The form a held single value is shown and written in: the usual decimals where they hold it.
#include "model/SingleFixedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <utility>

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

}  // namespace
}  // namespace qor
