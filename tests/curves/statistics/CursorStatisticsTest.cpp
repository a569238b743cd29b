// The plain statistics between the cursors: moments against numpy and scipy.stats, the limit bands, the
// quarter positions and the cases without a spread or without values.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "curves/statistics/CursorStatistics.h"
#include "main/TestSupport.h"

namespace {

using namespace qor;

const TBandLimits kLimits{10, 8, 2, 0};  // HH, HI, LO, LL

TCursorStats statsOf(const std::vector<float>& v) {
    return RangeStatistics(v.data(), static_cast<int64_t>(v.size()), 0, static_cast<int64_t>(v.size()) - 1,
                           kLimits);
}

TEST(CursorStatistics, MomentsMatchNumpyAndScipy) {
    const std::string python = "/usr/bin/python3";
    if (!std::filesystem::exists(python))
        GTEST_SKIP() << "no /usr/bin/python3: the numpy/scipy oracle is missing";
    int code = -1;
    qortest::runCommand(python + " -c 'import numpy, scipy.stats'", &code);
    if (code != 0) GTEST_SKIP() << "numpy or scipy.stats is not installed";

    // Several blocks and a ragged end; a large offset and a skewed distribution, so that a sum of powers
    // about zero would lose the digits the comparison needs.
    struct TCase {
        const char* Name;
        int Count;
        double Offset;
    };
    const qortest::ScratchDir scratch;
    for (const TCase c :
         {TCase{"small", 7, 0.0}, TCase{"blocks", 10'007, 5000.0}, TCase{"offset", 50'000, 1.0e5}}) {
        SCOPED_TRACE(c.Name);
        std::mt19937 random(11);
        std::gamma_distribution<float> gamma(2.0f, 1.5f);
        std::vector<float> v(static_cast<size_t>(c.Count));
        for (float& x : v) x = static_cast<float>(c.Offset) + gamma(random);
        const std::filesystem::path file = scratch.file(std::string("moments_") + c.Name + ".txt");
        {
            std::ofstream out(file);
            out.precision(9);
            for (float x : v) out << x << "\n";
        }
        const std::string script =
            "import numpy as np, scipy.stats as s; a=np.loadtxt('" + file.string() +
            "', dtype=np.float32).astype(np.float64); "
            "print(repr(a.mean()), repr(a.var()), repr(a.std()), repr(s.skew(a, bias=True)), "
            "repr(s.kurtosis(a, fisher=False, bias=True)), repr(a.sum()))";
        const std::string output = qortest::runCommand(python + " -c \"" + script + "\"", &code);
        ASSERT_EQ(code, 0) << output;
        std::istringstream in(output);
        double mean, var, sd, skew, kurt, sum;
        in >> mean >> var >> sd >> skew >> kurt >> sum;
        const TCursorStats s = statsOf(v);
        EXPECT_EQ(s.Count, c.Count);
        EXPECT_NEAR(s.Mean, mean, 1e-12 * std::fabs(mean));
        EXPECT_NEAR(s.Sum, sum, 1e-12 * std::fabs(sum));
        EXPECT_NEAR(s.Variance, var, 1e-9 * var);
        EXPECT_NEAR(s.StdDev, sd, 1e-9 * sd);
        EXPECT_NEAR(s.Skewness, skew, 1e-7);
        EXPECT_NEAR(s.Kurtosis, kurt, 1e-7);
    }
}

TEST(CursorStatistics, LimitBandsTakeTheFirstBandThatHolds) {
    struct TCase {
        float Value;
        int AboveHH, HHtoHI, LOtoLL, BelowLL;
    };
    // HH 10, HI 8, LO 2, LL 0: a value on a limit counts in the band that limit opens.
    const TCase cases[] = {{10, 1, 0, 0, 0}, {11, 1, 0, 0, 0}, {8, 0, 1, 0, 0},    {9.5f, 0, 1, 0, 0},
                           {5, 0, 0, 0, 0},  {2, 0, 0, 1, 0},  {0.5f, 0, 0, 1, 0}, {0, 0, 0, 0, 1},
                           {-3, 0, 0, 0, 1}, {NAN, 0, 0, 0, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        const TCursorStats s = statsOf({c.Value});
        EXPECT_EQ(s.AboveHH, c.AboveHH);
        EXPECT_EQ(s.HHtoHI, c.HHtoHI);
        EXPECT_EQ(s.LOtoLL, c.LOtoLL);
        EXPECT_EQ(s.BelowLL, c.BelowLL);
    }
}

TEST(CursorStatistics, BandsOfLongRangesFollowTheFirstBandRuleForAnyLimitOrder) {
    // Long ranges go four samples at a time; the counts must still follow the rule value by value,
    // whatever the order of the limits (unset limits are all 0) and whether they are floats or not.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(-6, 6);
    std::vector<float> v(4099);
    for (float& x : v) x = static_cast<float>(pick(random)) * 0.5f;
    v[17] = NAN;
    const TBandLimits cases[] = {{2, 1, -1, -2}, {1, 1, -1, -1}, {0, 0, 0, 0},    {-2, -1, 1, 2},
                                 {2, 3, -3, -2}, {1, -1, 1, -1}, {2.1, 1, -1, -2}};
    for (const TBandLimits& l : cases) {
        SCOPED_TRACE(testing::Message() << l.HH << " " << l.HI << " " << l.LO << " " << l.LL);
        int expected[4] = {0, 0, 0, 0};  // HH, HI, LO, LL
        for (float x : v) {
            if (x >= l.HH)
                ++expected[0];
            else if (x <= l.LL)
                ++expected[3];
            else if (x >= l.HI)
                ++expected[1];
            else if (x <= l.LO)
                ++expected[2];
        }
        const TCursorStats s = RangeStatistics(v.data(), 4099, 0, 4098, l);
        EXPECT_EQ(s.AboveHH, expected[0]);
        EXPECT_EQ(s.HHtoHI, expected[1]);
        EXPECT_EQ(s.LOtoLL, expected[2]);
        EXPECT_EQ(s.BelowLL, expected[3]);
        EXPECT_EQ(s.Max, 3);
        EXPECT_EQ(s.Min, -3);
    }
}

TEST(CursorStatistics, QuarterValuesAreTakenByPositionNotBySortedValue) {
    std::vector<float> series{90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
    // Positions 1..9: d = 8, so positions 3, 5 and 7.
    const TCursorStats s = RangeStatistics(series.data(), 10, 1, 9, kLimits);
    EXPECT_EQ(s.Count, 9);
    EXPECT_EQ(s.Q1, 60);
    EXPECT_EQ(s.Median, 40);
    EXPECT_EQ(s.Q3, 20);
    EXPECT_EQ(s.Max, 80);
    EXPECT_EQ(s.Min, 0);

    const TCursorStats one = RangeStatistics(series.data(), 10, 4, 4, kLimits);
    EXPECT_EQ(one.Q1, 50);
    EXPECT_EQ(one.Median, 50);
    EXPECT_EQ(one.Q3, 50);
}

TEST(CursorStatistics, NoSpreadNoValuesAndNonFiniteSamplesGiveNoTrap) {
    // A constant range: no variance, and skewness and kurtosis are 0 / 0.
    const TCursorStats flat = statsOf(std::vector<float>(5000, 3.25f));
    EXPECT_EQ(flat.Variance, 0);
    EXPECT_EQ(flat.StdDev, 0);
    EXPECT_EQ(flat.Mean, 3.25);
    EXPECT_TRUE(std::isnan(flat.Skewness));
    EXPECT_TRUE(std::isnan(flat.Kurtosis));

    // No value: everything 0, extremes included.
    std::vector<float> series{1, 2, 3};
    const TCursorStats none = RangeStatistics(series.data(), 3, 2, 1, kLimits);
    EXPECT_EQ(none.Count, 0);
    EXPECT_EQ(none.Max, 0);
    EXPECT_EQ(none.Min, 0);
    EXPECT_EQ(none.Mean, 0);
    EXPECT_EQ(none.Variance, 0);

    // A not-a-number sample makes the sums not-a-number; it is never the largest or smallest value.
    const TCursorStats withNan = statsOf({1, NAN, 5});
    EXPECT_EQ(withNan.Count, 3);
    EXPECT_TRUE(std::isnan(withNan.Mean));
    EXPECT_TRUE(std::isnan(withNan.Variance));
    EXPECT_EQ(withNan.Max, 5);
    EXPECT_EQ(withNan.Min, 1);
    const TCursorStats withInf = statsOf({1, INFINITY, 5});
    EXPECT_TRUE(std::isnan(withInf.Variance));
    EXPECT_EQ(withInf.Max, INFINITY);
}

TEST(CursorStatistics, ValuesAddedOneByOneMatchTheRange) {
    std::vector<float> series(5000);
    for (size_t i = 0; i < series.size(); ++i)
        series[i] = static_cast<float>(std::sin(i * 0.01) * 7 + i * 1e-3);
    const TCursorStats range = RangeStatistics(series.data(), 5000, 100, 4899, kLimits);
    TStatAccumulator acc(kLimits);
    for (int64_t i = 100; i <= 4899; ++i) acc.Add(series[i], i);
    const TCursorStats single = acc.Finish([&](int64_t p) { return static_cast<double>(series[p]); }, 5000);
    EXPECT_EQ(single.Count, range.Count);
    EXPECT_DOUBLE_EQ(single.Mean, range.Mean);
    EXPECT_NEAR(single.Variance, range.Variance, 1e-12 * range.Variance);
    EXPECT_NEAR(single.Kurtosis, range.Kurtosis, 1e-10);
    EXPECT_EQ(single.Median, range.Median);
    EXPECT_EQ(single.AboveHH + single.HHtoHI + single.LOtoLL + single.BelowLL,
              range.AboveHH + range.HHtoHI + range.LOtoLL + range.BelowLL);
}

}  // namespace
