// The form a held single value is shown and written in: the usual decimals where they hold it.
#include "model/SingleFixedText.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace qor
