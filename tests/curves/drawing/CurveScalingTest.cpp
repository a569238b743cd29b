/*
 * Checks the way from values and times to pixels, and the texts and positions of the labels beside
 * and below the plot. The first tests call the conversions with plain numbers. The area tests add
 * curves to a shared panel model and set global scale and grid variables before asking for labels
 * or lines, so the fixture resets the model ahead of each of them. Most expected positions are
 * built from a left edge of 16 plus YScaleWidth, which puts the plot's start at 76 when the width
 * is 60.
 */
#include "curves/drawing/CurveScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/online/PanelOnline.h"
#include "model/DateTime.h"

namespace qor {
namespace {

using qortest::bitCurve;
using qortest::numberCurve;
using qortest::textCurve;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The result runs from the low edge 100 to the high edge 200 and is cut, not rounded: 2.55 of 10
// gives 125.5 and so 125. An empty range or a NaN maximum gives 0, whereas a NaN value or an
// infinite range gives the low edge.
TEST(ValueToPixel, EdgesEmptyRangeAndBadNumbers) {
    struct Case {
        double max, min, value;
        int expected;
    };
    const Case cases[] = {
        {5, 5, 7, 0},                             // empty range
        {5, 5, -100, 0},     {10, 0, 0, 100},     // at min: low
        {10, 0, -3, 100},                         // below min: low
        {10, 0, 10, 200},                         // at max: high
        {10, 0, 1e30, 200},                       // above max: high
        {10, 0, 5, 150},     {10, 0, 2.55, 125},  // truncated
        {10, 0, kNaN, 100},  {kNaN, 0, 5, 0},
        {kInf, 0, 5, 100},  // infinite range: nothing but the low edge
        {10, -kInf, 5, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToPixel(100, 200, c.max, c.min, c.value), c.expected)
            << c.max << " " << c.min << " " << c.value;
}

TEST(VerticalMap, RangeFillsTheMiddleOfTheArea) {
    // H 100, factor 0.8: margin 10; min at 90, max at 10.
    const TVerticalMap map(100, 0.8, 50, 10, 0);
    int32_t y = 0;
    ASSERT_TRUE(map.y(10, y));
    EXPECT_EQ(y, 90);
    ASSERT_TRUE(map.y(50, y));
    EXPECT_EQ(y, 10);
    ASSERT_TRUE(map.y(30, y));
    EXPECT_EQ(y, 50);
    EXPECT_DOUBLE_EQ(map.topMargin(), 10);
    EXPECT_NEAR(map.valueAt(50), 30, 1e-9);

    // The offset of 1000 takes 10 of the 100 rows off, so the minimum moves from row 90 to row 80.
    const TVerticalMap shifted(100, 0.8, 50, 10, 1000);  // a tenth of the height higher
    ASSERT_TRUE(shifted.y(10, y));
    EXPECT_EQ(y, 80);
}

// Rows grow downwards, so plus infinity ends at the negative limit and minus infinity at the
// positive one. A NaN has no row and gives false.
TEST(VerticalMap, GuardsEmptyRangesAndBadValues) {
    int32_t y = -1;
    const TVerticalMap flat(100, 1.0, 3, 3, 0);  // range below 1e-10 counts as 1
    ASSERT_TRUE(flat.y(3, y));
    EXPECT_EQ(y, 100);
    ASSERT_TRUE(flat.y(3.5, y));
    EXPECT_EQ(y, 50);

    EXPECT_FALSE(flat.y(kNaN, y));
    ASSERT_TRUE(flat.y(kInf, y));
    EXPECT_EQ(y, -kPixelLimit);
    ASSERT_TRUE(flat.y(-kInf, y));
    EXPECT_EQ(y, kPixelLimit);

    // With both ends of the range unusable, 0.5 still gets the middle row, as it would in a range
    // of 0 to 1.
    const TVerticalMap broken(100, 1.0, kNaN, kInf, 0);
    ASSERT_TRUE(broken.y(0.5, y));
    EXPECT_EQ(y, 50);
    // A factor of 0 leaves no scale: infinity gets no row, and no value can be read back from a
    // row.
    const TVerticalMap noFactor(100, 0, 1, 0, 0);
    EXPECT_FALSE(noFactor.y(kInf, y));
    EXPECT_TRUE(std::isnan(noFactor.valueAt(10)));
}

TEST(VerticalMap, ManyValuesAtOnceGiveThePixelsOfOneAtATime) {
    // Seeded maps (areas with and without height, narrow, wide and broken ranges, no offset and offsets up
    // and down) and values of every kind: inside and far outside the range, NaN, infinities, values at the
    // rounding ties.
    std::mt19937 random(85);
    std::uniform_real_distribution<double> unit(0, 1);
    const float specials[] = {NAN, INFINITY, -INFINITY, 0.0f, -0.0f, 3.4e38f, -3.4e38f, 1e-30f, 0.5f, 2.5f};
    for (int m = 0; m < 300; ++m) {
        const int height = m % 7 == 0 ? 0 : static_cast<int>(unit(random) * 2000);
        const double factor = m % 11 == 0 ? 0.0 : unit(random);
        const double min = (unit(random) - 0.5) * std::pow(10.0, static_cast<int>(unit(random) * 12) - 4);
        const double span = m % 13 == 0 ? kNaN : m % 5 == 0 ? 1e-12 : unit(random) * 1000;
        const auto offset = m % 3 == 0 ? 0 : static_cast<int32_t>((unit(random) - 0.5) * 20000);
        const TVerticalMap map(height, factor, min + span, min, offset);
        std::vector<float> values(37 + static_cast<size_t>(m % 9));
        // Every sixth value is a special one, shifted by m so that the maps meet different ones.
        // The others spread from one span below the minimum to two spans above it.
        for (size_t i = 0; i < values.size(); ++i)
            values[i] =
                i % 6 == 5 ? specials[(i + static_cast<size_t>(m)) % std::size(specials)]
                           : static_cast<float>(min + (unit(random) * 3 - 1) * (std::isnan(span) ? 1 : span));
        // The 7 shows up an entry that ys() leaves unwritten, and -123 is what it must write for a
        // value without a row. The single y() below starts from -123 as well, so both agree if it
        // leaves its output alone.
        std::vector<int32_t> ys(values.size(), 7);
        map.ys(values.data(), values.size(), ys.data(), -123);
        for (size_t i = 0; i < values.size(); ++i) {
            int32_t y = -123;
            map.y(values[i], y);
            ASSERT_EQ(ys[i], y) << "map " << m << " value " << values[i];
        }
    }
}

// Truncation goes towards zero, so -2.9 gives -2 and not -3. NaN gives 0, and values too large for
// an integer stop at the limit.
TEST(PixelConversion, TruncAndRoundAreClamped) {
    EXPECT_EQ(TruncPixel(2.9), 2);
    EXPECT_EQ(TruncPixel(-2.9), -2);
    EXPECT_EQ(RoundPixel(2.5), 2);  // ties to even
    EXPECT_EQ(RoundPixel(3.5), 4);
    EXPECT_EQ(TruncPixel(kNaN), 0);
    EXPECT_EQ(TruncPixel(1e300), kPixelLimit);
    EXPECT_EQ(RoundPixel(-kInf), -kPixelLimit);
}

// The second argument picks the format, not the value: 50 gives two decimals, 500 one, 5000 none
// and 50000 an exponent, even for -0.00002. Exponents have no leading zero, unlike those of
// printf.
TEST(ScaleTexts, ChosenByMagnitude) {
    EXPECT_EQ(FormatScaleValue(12.345, 50), "12.35");
    EXPECT_EQ(FormatScaleValue(123.45, 500), "123.5");
    EXPECT_EQ(FormatScaleValue(1234.5, 5000), "1234");
    EXPECT_EQ(FormatScaleValue(34567, 50000), "3e+4");
    EXPECT_EQ(FormatScaleValue(-0.00002, 50000), "-2e-5");
    EXPECT_EQ(FormatLevelValue(1.5), "1.500");
    EXPECT_EQ(FormatLevelValue(1234567), "1.235e+6");
    EXPECT_EQ(FormatLevelValue(kNaN), "");
    EXPECT_EQ(FormatExponent(1, 0), "1e+0");
}

class AreaScaleTest : public ::testing::Test {
protected:
    void SetUp() override { qortest::resetPanelModel(); }
};

// The curve added last takes the lowest row. Adding the text curve therefore lifts the bit curve
// by 6 + 3 = 9 pixels, from 187 to 178, while the number curve takes up no row.
TEST_F(AreaScaleTest, BitRowsStackUpFromThirteenAboveTheBottom) {
    qortest::addTestCurve(1, numberCurve({0}));
    const int bit = qortest::addTestCurve(1, bitCurve({0}));
    EXPECT_EQ(BitCurveBaseY(1, bit, 0, 200), 200 - 13);
    const int second = qortest::addTestCurve(1, textCurve({"a"}));
    EXPECT_EQ(BitCurveBaseY(1, bit, 0, 200), 200 - 13 - (6 + 3));
    EXPECT_EQ(BitCurveBaseY(1, second, 0, 200), 200 - 13);
    EXPECT_EQ(BitCurveBaseY(1, second, 1, 200), 200 - 13 - 9);
}

TEST_F(AreaScaleTest, ScalesOnlyForSeveralGroupsAndLevelLabelsForOne) {
    qortest::addTestCurve(1, numberCurve({0}).ranged(100, 0));
    AreaYScaleModes[1] = 1;
    YScaleWidth = 60;
    EXPECT_TRUE(YScaleGroups(1, 16, 200).empty());
    const std::vector<TLevelLabel> levels = LevelLabels(1, 16, 200);
    ASSERT_EQ(levels.size(), 10u);  // every second of the 20 level lines
    EXPECT_EQ(levels[0].Y, 4);
    // At 6 pixels a character, the label's x is set back by its text's width.
    EXPECT_EQ(levels[0].X + 6 * static_cast<int>(levels[0].Text.size()), 16 + 60);  // ends at the plot

    qortest::addTestCurve(1, numberCurve({0}).numbered(2).ranged(5000, 0));
    AreaYScaleModes[1] = 2;
    EXPECT_TRUE(LevelLabels(1, 16, 200).empty());
    const std::vector<TScaleGroup> groups = YScaleGroups(1, 16, 200);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].X, 16 + 60 - 2);
    // The second scale stands 22 pixels left of the first, at 52 instead of 74.
    EXPECT_EQ(groups[1].X, 16 + 60 - 22 - 2);
    // Group 1 (odd) is shifted 20 pixels up and gets two more rows; ticks every fourth row.
    ASSERT_FALSE(groups[0].Ticks.empty());
    EXPECT_EQ(groups[0].Ticks[0].Y, 20);
    EXPECT_EQ(groups[1].Ticks[0].Y, 40);
    EXPECT_EQ(groups[1].Ticks.size(), 5u);
    EXPECT_EQ(groups[0].Ticks.size(), 5u);

    ShowYCoordinate = 0;
    EXPECT_TRUE(YScaleGroups(1, 16, 200).empty());
}

TEST_F(AreaScaleTest, GridLinesEveryFiftyPixelsStrictlyInsideThePlot) {
    YScaleWidth = 60;
    const int plotWidth = 400;
    const double span = 8000;  // 20 ms per pixel
    GridStepMs = span * 100 / plotWidth;
    ViewMsPerPixel = span / plotWidth;
    GridPhaseMs = 0;
    std::vector<int> xs = TimeGridLineXs(16, plotWidth, span);
    // Sorted and freed of repeats, so the test does not depend on the order of the lines or on one
    // given twice.
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    const std::vector<int> expected = {126, 176, 226, 276, 326, 376, 426};
    EXPECT_EQ(xs, expected);  // the edges 76 and 476 are left out

    GridPhaseMs = 500;  // 25 pixels
    xs = TimeGridLineXs(16, plotWidth, span);
    EXPECT_NE(std::find(xs.begin(), xs.end(), 76 + 25), xs.end());
    EXPECT_TRUE(TimeGridLineXs(16, plotWidth, 0).empty());
}

// A step of 2000 ms at 20 ms a pixel is 100 pixels, so a plot 400 wide has 5 labels, both edges
// included. Each of the two positions checked lies 40 pixels left of its tick.
TEST_F(AreaScaleTest, TimeLabelsEveryHundredPixels) {
    qortest::addTestCurve(1, numberCurve({0}));
    YScaleWidth = 60;
    GridStepMs = 2000;
    ViewMsPerPixel = 20;
    GridPhaseMs = 0;
    const double noon = EncodeDateTime(2024, 3, 1, 12, 0, 0);
    const std::vector<TAxisLabel> labels = TimeLabels(1, 16, 400, noon);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0].X, 76 - 40);
    EXPECT_EQ(labels[0].Text, "  12:00:00.000  ");
    EXPECT_EQ(labels[1].X, 76 + 100 - 40);
    EXPECT_EQ(labels[1].Text, "  12:00:02.000  ");

    ViewMsPerPixel = 0;
    EXPECT_TRUE(TimeLabels(1, 16, 400, noon).empty());
}

TEST_F(AreaScaleTest, LiveTicksReadTheirRoundTimes) {
    // The live window moves on by whole 10-ms columns from a begin on a whole column, the grid with it: every
    // tick lies on a whole 10 ms of the day, whatever rounding its date-time carries (a tick at .630 once
    // read .629).
    qortest::addTestCurve(1, numberCurve({0}));
    const int width = 1000;
    const double columnMs = 10;
    const double spanMs = columnMs * width;
    GridStepMs = spanMs * 100 / width;
    ViewMsPerPixel = columnMs;
    GridPhaseMs = 0;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> columns(1, 37);
    double now = EncodeDateTime(2025, 6, 3, 14, 7, 0);
    double begin = RealtimeWholeColumnBegin(now - spanMs / kMsPerDay, spanMs, width);
    int checked = 0;
    for (int round = 0; round < 3000; ++round) {
        const int moved = columns(random);
        now += moved * columnMs / kMsPerDay;
        const double next = RealtimeWholeColumnBegin(now - spanMs / kMsPerDay, spanMs, width);
        // The phase has to advance by the same time as the window, or the ticks would no longer
        // lie on the round times they started from.
        GridPhaseMs = AdvanceGridPhaseBy(GridPhaseMs, moved * columnMs, GridStepMs);
        begin = next;
        for (const TAxisLabel& label : TimeLabels(1, 16, width, begin)) {
            ASSERT_EQ(label.Text.size(), 16u);
            // After two spaces, the twelve characters of the time end at index 13, the last digit
            // of the milliseconds.
            ASSERT_EQ(label.Text[13], '0') << "round " << round << ": " << label.Text;
            ++checked;
        }
    }
    EXPECT_GT(checked, 3000 * 10);
}

TEST_F(AreaScaleTest, FrequencyLabelsAndReciprocals) {
    qortest::addTestCurve(1, numberCurve({0}));
    PlotWidth = 200;
    YScaleWidth = 60;
    // 100 Hz over 200 pixels is 0.5 Hz a pixel, so the first label, for the point 50 pixels in,
    // reads 25 Hz and starts 20 pixels to its left.
    std::vector<TAxisLabel> labels = HundredPixelLabels(1, TAxisKind::Frequency, 0, 100);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0].Text, "25.000 Hz");
    EXPECT_EQ(labels[0].X, 16 + 60 + 50 - 20);
    ReciprocalFrequency = 1;
    labels = HundredPixelLabels(1, TAxisKind::Frequency, 0, 0);
    EXPECT_EQ(labels[0].Text, "1000.0 ms");  // 0 Hz is shown as 1 Hz
}

}  // namespace
}  // namespace qor
