/*
 * Checks the process statistics of one curve buffer: SpcCalc splits a range of samples into
 * subgroups and fills the numeric results and a report of labels and values. Other tests cover the
 * reject-rate table, the capability grades and the limits proposed from cursor readings. The
 * fixture's judge() stores a curve in the global CurveValues and runs SpcCalc on all of it, so the
 * curve model is reset around each test. Results and report live on between calls within a test,
 * which the check of refused ranges relies on.
 */
#include "analysis/SpcStatistics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "AnalysisTestSupport.h"
#include "model/CurveModel.h"
#include "model/FormatNumber.h"
#include "model/NumberFieldChecks.h"

namespace qor {
namespace {

// Not 0, so a calculation that ignored CurveBuffer and read the first buffer would not find the
// samples.
constexpr int kBuffer = 7;

// The fixed seed repeats the sample from run to run, but normal_distribution may give other
// numbers under another standard library. Tests should therefore check counts or compute the
// expected values from the same sample, not hard-code them.
std::vector<float> normalSample(int count, float mean, float sigma, unsigned seed = 11) {
    std::mt19937 random(seed);
    std::normal_distribution<float> normal(mean, sigma);
    std::vector<float> values(count);
    for (float& v : values) v = normal(random);
    return values;
}

class SpcStatisticsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCurveModel(); }
    void TearDown() override { ResetCurveModel(); }

    // The whole buffer judged with the given chart width and limits.
    bool judge(const std::vector<float>& values, int width, const char* sl = "100", const char* usl = "120",
               const char* lsl = "80") {
        // The buffer must exist before CurveValues is indexed with it.
        EnsureCurveBufferIndex(kBuffer);
        CurveValues[kBuffer] = values;
        TSpcInputs in;
        in.CurveBuffer = kBuffer;
        in.StartIndex = 0;
        // The end index is inclusive: 1000 samples run from 0 to 999.
        in.EndIndex = static_cast<int32_t>(values.size()) - 1;
        in.ChartWidth = width;
        // The limits go in as text, just as typed, so the number parsing is part of what is
        // tested.
        in.TargetText = sl;
        in.UpperText = usl;
        in.LowerText = lsl;
        return SpcCalc(in, results, report);
    }

    TSpcResults results;
    TSpcReport report;
};

TEST_F(SpcStatisticsTest, SubgroupsFollowTheChartWidth) {
    struct Case {
        int samples, width, n, k, bins;
    };
    // Subgroups start at 5 and grow until their count fits the chart width: 1600 samples at width
    // 100 need 16 each. Growth stops at 20, so 9000 samples at width 405 give 450 subgroups, more
    // than the width. A remainder is dropped: 1003 samples still make 200 subgroups.
    const Case cases[] = {
        {1000, 405, 5, 200, 12}, {2000, 405, 5, 400, 18},  {9000, 405, 20, 450, 18},
        {1003, 405, 5, 200, 12}, {1600, 100, 16, 100, 12},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(judge(normalSample(c.samples, 100, 5), c.width)) << c.samples;
        EXPECT_EQ(results.SubgroupSize, c.n) << c.samples;
        EXPECT_EQ(results.SubgroupCount, c.k) << c.samples;
        EXPECT_EQ(results.SampleCount, c.n * c.k) << c.samples;
        EXPECT_EQ(results.HistBinCount, c.bins) << c.samples;
        // Labels and values are parallel lists, so both must have the same length.
        EXPECT_EQ(report.Labels.size(), 27u);
        EXPECT_EQ(report.Values.size(), 27u);
    }
    EXPECT_FLOAT_EQ(SpcFactors(16).d2, 3.532f);
}

TEST_F(SpcStatisticsTest, SamplesAfterTheLastWholeSubgroupTakeNoPart) {
    std::vector<float> values = normalSample(1003, 100, 5);
    // Samples 1000 to 1002 follow the 200 subgroups of 5; a single one taken in would lift Max to
    // a million.
    values[1000] = values[1001] = values[1002] = 1e6f;
    ASSERT_TRUE(judge(values, 405));
    EXPECT_EQ(results.SampleCount, 1000);
    EXPECT_LT(results.Max, 200.0f);
    EXPECT_EQ(report.Values[0], "1000");
    EXPECT_EQ(report.Values[1], "5 pcs");
    EXPECT_EQ(report.Values[2], "200");
    EXPECT_EQ(report.Labels[0], "样本量(Sample Size) = ");
    EXPECT_EQ(report.Labels[26], "估计不良率(ppm) = ");
}

TEST_F(SpcStatisticsTest, RefusedRangesLeaveTheRawDataMessageAndThePreviousResults) {
    ASSERT_TRUE(judge(normalSample(1000, 100, 5), 405));
    const double mean = results.GrandMean;
    // Four samples do not fill even the smallest subgroup of five.
    EXPECT_FALSE(judge({1, 2, 3, 4}, 405));
    EXPECT_EQ(report.Labels, (std::vector<std::string>{kSpcRawDataError}));
    EXPECT_TRUE(report.Values.empty());
    // The subgroup count drops to 0 while the other figures keep their old values, so the count
    // tells whether the results belong to the last call.
    EXPECT_EQ(results.SubgroupCount, 0);
    EXPECT_EQ(results.GrandMean, mean);

    TSpcInputs in;
    in.ChartWidth = 405;
    struct Case {
        int buffer, start, end;
    };
    // The buffer now holds the four samples of the refused call, so index 4 is one past its end.
    // The other cases are a negative start, a buffer number too large, a negative one, and a start
    // behind the end.
    for (const Case& c : {Case{kBuffer, 0, 4}, Case{kBuffer, -1, 3}, Case{kAreaCount * 200, 0, 2},
                          Case{-1, 0, 2}, Case{kBuffer, 2, 1}}) {
        in.CurveBuffer = c.buffer;
        in.StartIndex = c.start;
        in.EndIndex = c.end;
        EXPECT_FALSE(SpcCalc(in, results, report)) << c.buffer << " " << c.start << " " << c.end;
        EXPECT_EQ(report.Labels, (std::vector<std::string>{kSpcRawDataError}));
    }
}

// X-bar, R-bar, sigma, the indexes and the histogram against numpy, with subgroups of 16 (d2 = 3.532).
TEST_F(SpcStatisticsTest, MatchesNumpy) {
    if (!qortest::haveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    // The mean lies above 100, the middle of the limits 85 and 115, so Cpk comes from the upper
    // side and differs from Cp.
    const std::vector<float> values = normalSample(1600, 101.5f, 4.0f);
    ASSERT_TRUE(judge(values, 100, "100", "115", "85"));
    ASSERT_EQ(results.SubgroupSize, 16);
    // Widening to double is exact, and the script rounds back to float32, so both sides work on
    // the same samples.
    const std::vector<double> v(values.begin(), values.end());
    // Cp and Cpk use the sigma estimated as R-bar / d2, Pp and Ppk the standard deviation of all
    // samples divided by n, which is numpy's default. The histogram has 12 bins over six sigma,
    // scaled so that the fullest is 100.
    const std::vector<double> o = qortest::runPythonNumbers(
        "import numpy as np\nv = np.array(" + qortest::pythonList(v) +
        ", dtype=np.float32).astype(np.float64)\n"
        "g = v.reshape(100, 16)\nxbar = g.mean(axis=1).mean()\nrbar = (g.max(axis=1) - "
        "g.min(axis=1)).mean()\n"
        "s = v.std()\nsh = rbar / np.float32(3.532)\nusl, lsl = 115.0, 85.0\n"
        "cp = (usl - lsl) / (6 * sh)\ncpk = min((xbar - lsl) / (3 * sh), (usl - xbar) / (3 * sh))\n"
        "pp = (usl - lsl) / (6 * s)\nppk = min((xbar - lsl) / (3 * s), (usl - xbar) / (3 * s))\n"
        "edges = xbar - 3 * s + np.arange(13) * (6 * s / 12)\n"
        "h = np.array([np.sum((v >= edges[j]) & (v < edges[j + 1])) for j in range(12)]) / 1600.0\n"
        "h = h * 100 / h.max()\n"
        "print(xbar, rbar, s, cp, cpk, pp, ppk, *h)\n");
    // Seven figures and twelve bins.
    ASSERT_EQ(o.size(), 19u);
    EXPECT_NEAR(results.GrandMean, o[0], 1e-9);
    EXPECT_NEAR(results.RBar, o[1], 1e-5);
    EXPECT_NEAR(results.Sigma, o[2], 1e-9);
    EXPECT_NEAR(results.Cp, o[3], 1e-5);
    EXPECT_NEAR(results.Cpk, o[4], 1e-5);
    EXPECT_NEAR(results.Pp, o[5], 1e-5);
    EXPECT_NEAR(results.Ppk, o[6], 1e-5);
    for (int j = 0; j < 12; ++j) EXPECT_NEAR(results.HistBins[j], o[7 + j], 1e-4) << "bin " << j;
    EXPECT_FLOAT_EQ(*std::max_element(results.HistBins.begin(), results.HistBins.end()), 100.0f);
    // The limits of the charts.
    EXPECT_NEAR(results.UCLx, o[0] + 0.212 * o[1], 1e-4);
    // For subgroups of 16 the range limits lie evenly about R-bar, at 1 - 0.637 and 1 + 0.637
    // times its value.
    EXPECT_NEAR(results.LCLr, 0.363 * o[1], 1e-4);
    EXPECT_NEAR(results.UCLr, 1.637 * o[1], 1e-4);
    EXPECT_EQ(results.XChartTop, results.USL);  // the limits lie outside the control limits here
    EXPECT_EQ(results.XChartBottom, results.LSL);
}

// Samples that lie exactly on bin edges belong to the bin above the edge, also where the samples sit on a
// large offset with a spread near the spacing of single-precision values.
TEST_F(SpcStatisticsTest, SamplesOnBinEdgesCountInTheBinAbove) {
    struct Case {
        float centre, step;
    };
    for (const Case c : {Case{0.0f, 1.0f}, Case{1e6f, 0.0625f}}) {
        std::vector<float> values;
        // Half of the 500 samples lie one step above the centre and half one step below, so the
        // mean is the centre and sigma the step.
        for (int i = 0; i < 500; ++i) values.push_back(i % 2 ? c.centre + c.step : c.centre - c.step);
        ASSERT_TRUE(judge(values, 405)) << c.centre;
        // The mean and sigma must be exact here, since a rounding error in either would move the
        // edges off the samples.
        ASSERT_EQ(results.GrandMean, c.centre);
        ASSERT_EQ(results.Sigma, c.step);
        // Edges every sigma / 2 from -3 sigma: the samples open bins 4 and 8.
        std::array<float, kSpcMaxHistBins> expected{};
        // Bin 4 starts at -3 + 4 x 0.5 = -1 sigma and bin 8 at +1 sigma. Both hold half of the
        // samples, so both scale to 100.
        expected[4] = expected[8] = 100;
        EXPECT_EQ(results.HistBins, expected) << c.centre;
    }
}

TEST(SpcRejectRate, TableFollowsTheNormalTail) {
    if (!qortest::haveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with scipy is missing";
    // The rate is the share of a normal distribution beyond 3 Cpk sigma on both sides, in parts
    // per million: Cpk 1.00 gives 2699.80.
    const std::vector<double> tail = qortest::runPythonNumbers(
        "from scipy.special import erfc\nimport math\n"
        "print(*[1e6 * erfc(3 * (51 + i) / 100 / math.sqrt(2)) for i in range(150)])\n");
    ASSERT_EQ(tail.size(), 150u);
    const auto& table = CpkPpmTable();
    for (int i = 0; i < 150; ++i) {
        // The table keeps two decimals up to Cpk 1.63 (i = 112) and four from 1.64 on, where the
        // rates fall below 1.
        const double decimals = i <= 112 ? 100 : 10000;
        // Row 12 stands for Cpk 0.51 and each further row for 0.01 more, up to 2.00 at i = 149.
        EXPECT_FLOAT_EQ(table[12 + i].Ppm, static_cast<float>(std::round(tail[i] * decimals) / decimals))
            << i;
    }
}

TEST(SpcRejectRate, LookupAndPrinting) {
    struct Case {
        float cpk;
        float ppm;
        const char* printed;
    };
    // A Cpk between two rows takes the lower one, so 1.005 reads as 1.00. Values beyond 2.00 keep
    // the rate of the last row, and 0 still gives a rate, 800000.
    const Case cases[] = {
        {0.51f, 126016.73f, "126016.7266"},  // the single-precision value with four decimals
        {1.00f, 2699.80f, "2699.8000"},     {1.005f, 2699.80f, "2699.8000"}, {1.33f, 66.07f, "66.0700"},
        {1.64f, 0.8654f, "0.8654"},         {2.00f, 0.0020f, "2.000E-003"},  {1e30f, 0.0020f, "2.000E-003"},
        {0.05f, 800000, "800000"},          {0.0f, 800000, "800000"},        {0.47f, 177000, "177000"},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(RejectRatePpm(c.cpk), c.ppm) << c.cpk;
        EXPECT_EQ(FormatByMagnitude(RejectRatePpm(c.cpk), 1e10f, 4), c.printed) << c.cpk;
    }
    // From Cpk 1.91 on the rate is below 0.01 and prints in exponent form.
    EXPECT_NE(FormatByMagnitude(RejectRatePpm(1.91f), 1e10f, 4).find('E'), std::string::npos);
    EXPECT_EQ(FormatByMagnitude(RejectRatePpm(1.90f), 1e10f, 4).find('E'), std::string::npos);
}

TEST(SpcGrades, BandsOfTheStoredSingleValue) {
    // A value on a bound gets the better grade. The bounds must be compared as singles: 1.67f is
    // about 1.66999996, which a double bound of 1.67 would put into A.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "D"},  {0.669f, "D"}, {0.67f, "C"},  {1.0f, "B"},       {1.3299f, "B"},
        {1.33f, "A"}, {1.67f, "A+"}, {2.0f, "A++"}, {INFINITY, "A++"},
    };
    for (const auto& [index, grade] : cases) EXPECT_EQ(CapabilityGrade(index), grade) << index;
}

// A constant curve: sigma and R-bar are 0. Nothing is divided by 0 in the histogram; Cpk is infinite
// inside the limits (A++, the last row's rate) and 0 outside or on a limit.
TEST_F(SpcStatisticsTest, ConstantCurveGivesDefinedIndexesAndAnEmptyHistogram) {
    ASSERT_TRUE(judge(std::vector<float>(50, 100.0f), 405));
    EXPECT_EQ(results.Sigma, 0);
    // With sigma 0 the bins have no width, so all of them stay at 0.
    for (float bin : results.HistBins) EXPECT_EQ(bin, 0.0f);
    EXPECT_EQ(results.CpkGrade, "A++");
    EXPECT_FLOAT_EQ(results.RejectPpm, 0.002f);
    // Distance to the limit and sigma are both 0 here; the index must come out as 0 and not as the
    // NaN of 0 / 0.
    ASSERT_TRUE(judge(std::vector<float>(50, 100.0f), 405, "100", "100", "80"));  // the mean on USL
    EXPECT_EQ(results.Cpk, 0.0f);
    EXPECT_EQ(results.Ppk, 0.0f);
    EXPECT_EQ(results.CpkGrade, "D");
    EXPECT_EQ(report.Values[21], "0");
    EXPECT_FLOAT_EQ(results.RejectPpm, 800000.0f);
    // The upper limit reads as 0, so the mean of 100 lies outside and Cpk is 0 although sigma is
    // 0.
    ASSERT_TRUE(judge(std::vector<float>(50, 100.0f), 405, "", "abc", "90"));  // text without digits: 0
    EXPECT_EQ(results.USL, 0.0f);
    EXPECT_EQ(results.Cpk, 0.0f);
}

TEST(SpcCursorLimits, ReplacedOnlyWhenTheTargetIsFarFromTheMean) {
    TSpcLimitTexts texts;
    // The arguments are the current target, then mean, maximum and minimum of the readings. A mean
    // of 105 is still close enough to a target of 100 to keep the limits.
    EXPECT_FALSE(SpcLimitsFromCursors(100.0f, 105.0, 120.0, 90.0, texts));
    // The limits stand one and a half times as far from the mean as the extremes: 120 + 1.5 x 10 =
    // 135 and 120 - 15 = 105.
    ASSERT_TRUE(SpcLimitsFromCursors(100.0f, 120.0, 130.0, 110.0, texts));
    EXPECT_EQ(texts.Target, "120.000");
    EXPECT_EQ(texts.Upper, "135.000");
    EXPECT_EQ(texts.Lower, "105.000");
    // Negative readings follow the same rule: -2 - 1.5 x 2 = -5.
    EXPECT_TRUE(SpcLimitsFromCursors(1.0f, -2.0, 0.0, -4.0, texts));
    EXPECT_EQ(texts.Lower, "-5.000");
    // Means the three decimals do not show (0.0001234 is no 0.000) or show as another single: each limit is
    // written in the edits' shown form, which their rule takes as the value proposed.
    const double means[] = {0.0001234, 0.00098765, -98.7654321987, 44.54342984409799, -98765.43, 1234567.9};
    for (const double mean : means) {
        const double max = mean * 1.25, min = mean * 0.75;
        ASSERT_TRUE(SpcLimitsFromCursors(-1.0f, mean, max, min, texts));
        const std::pair<const std::string*, double> limits[] = {
            {&texts.Target, mean},
            {&texts.Upper, mean + 1.5 * (max - mean)},
            {&texts.Lower, mean - 1.5 * (mean - min)}};
        for (const auto& [text, value] : limits) {
            double read = 0;
            // The text is read by the rule for number fields, so a form that the edit itself would
            // refuse fails here.
            ASSERT_TRUE(ReadNumberField(*text, SingleRule(), read)) << mean << ": " << *text;
            // Both sides are compared as singles: the text must bring back the same
            // single-precision value, not every digit of the double.
            EXPECT_EQ(static_cast<float>(read), static_cast<float>(value)) << mean << ": " << *text;
        }
    }
}

}  // namespace
}  // namespace qor
