// The form a held single value is shown and written in: the usual decimals where they hold it.
#include "model/SingleFixedText.h"

#include <gtest/gtest.h>

#include <tuple>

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

}  // namespace
}  // namespace qor
