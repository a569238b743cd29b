#include "mill/cylinder/CylinderEvaluations.h"

#include <gtest/gtest.h>

#include <cmath>

#include "main/NumpyOracle.h"
#include "model/DateTime.h"

using namespace qor;

namespace {

TEST(CylinderFrequencyTest, ResultLineOfOnePeriod) {
    const double x1 = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    const double x2 = x1 + 20.0 / kMsPerDay;
    EXPECT_EQ(FrequencyResultLine(x1, x2, 4.0, "mm", 3.0, "mm"),
              "T=20.000ms  f=50.000Hz  PPref=4.000mm  PPact=3.000mm  PPact/ref=0.750");
    // No period and no reference: zeros instead of infinities.
    EXPECT_EQ(FrequencyResultLine(x1, x1, 0, "bar", 1, "bar"),
              "T=0.000ms  f=0.000Hz  PPref=0.000bar  PPact=1.000bar  PPact/ref=0.000");
}

// The reference steps from r0 to r0 + d at sample 10; the actual value follows in steps of d/10 and
// overshoots once by `over`.
void stepCase(float r0, float d, float over, std::vector<float>& r, std::vector<float>& a) {
    r.assign(60, r0);
    a.assign(60, r0);
    for (size_t i = 10; i < r.size(); ++i) r[i] = r0 + d;
    for (size_t i = 11; i < 21; ++i) a[i] = r0 + d * static_cast<float>(i - 10) / 10;
    a[21] = r0 + d + over;
    for (size_t i = 22; i < a.size(); ++i) a[i] = r0 + d;
}

TEST(CylinderStepTest, RisingAndFallingStepsGiveTheirOvershoot) {
    struct TCase {
        float R0, D, Over;
    } cases[] = {{10, 10, 0.5f}, {20, -10, -0.5f}};
    for (const TCase& c : cases) {
        std::vector<float> r, a;
        stepCase(c.R0, c.D, c.Over, r, a);
        const TStepResponse s = FindStepResponse(r, a, 0, 59);
        ASSERT_TRUE(s.Complete()) << c.D;
        EXPECT_EQ(s.Start, 10);
        EXPECT_EQ(s.Rise10, 11);  // first actual >= r0 + 0.1 d (falling: <=)
        EXPECT_EQ(s.Rise90, 19);
        EXPECT_EQ(s.Peak, 21);
        EXPECT_DOUBLE_EQ(s.D, c.D);
        EXPECT_NEAR(s.OvershootPercent(), 5.0, 1e-4);
    }
}

TEST(CylinderStepTest, NoStepAndShortArraysAreRefusedNotIndexed) {
    const std::vector<float> flat(40, 3.0f);
    EXPECT_FALSE(FindStepResponse(flat, flat, 0, 39).Complete());
    EXPECT_EQ(FindStepResponse(flat, flat, 0, 39).Start, -1);
    // A visible range beyond the samples and an actual curve shorter than the reference stay inside both.
    std::vector<float> r, a;
    stepCase(10, 10, 0.5f, r, a);
    a.resize(15);
    const TStepResponse cut = FindStepResponse(r, a, -5, 1000);
    EXPECT_EQ(cut.Start, 10);
    EXPECT_FALSE(cut.Complete());
    EXPECT_FALSE(FindStepResponse({}, {}, 0, 10).Complete());
}

// Plateau of 30 samples at 0, a ramp up over `rise` samples to 100, a plateau of 30, a ramp down over
// `fall` samples, a plateau of 30 (or none with openEnd).
std::vector<float> strokeReference(int rise, int fall, bool openEnd = false) {
    std::vector<float> r(30, 0.0f);
    for (int i = 1; i <= rise; ++i) r.push_back(100.0f * i / rise);
    r.insert(r.end(), 30, 100.0f);
    for (int i = 1; i <= fall; ++i) r.push_back(100.0f - 100.0f * i / fall);
    if (!openEnd) r.insert(r.end(), 30, 0.0f);
    return r;
}

TEST(CylinderHysteresisTest, StrokesOfARampUpAndDown) {
    const std::vector<float> r = strokeReference(60, 60);
    const TStrokes s = FindStrokes(r, 0, static_cast<int64_t>(r.size()) - 1);
    ASSERT_TRUE(s.Valid());
    // The plateau is flat: the look-ahead holds from sample 0, so the up stroke "starts" 20 later; it ends
    // where the next 20 samples no longer all stay at or above: on the upper plateau, 20 before the fall.
    EXPECT_EQ(s.UpStart, 20);
    EXPECT_EQ(s.UpEnd, 30 + 60 + 30 - 20);
    EXPECT_GT(s.DownEnd, s.DownStart);

    // A falling stroke to the end of the window: down end is the last sample examined (last - 20).
    const std::vector<float> open = strokeReference(60, 60, true);
    const int64_t last = static_cast<int64_t>(open.size()) - 1;
    EXPECT_EQ(FindStrokes(open, 0, last).DownEnd, last - 20);
    // A rising stroke to the end: no end of the up stroke.
    std::vector<float> rising(30, 0.0f);
    for (int i = 1; i <= 80; ++i) rising.push_back(static_cast<float>(i));
    const TStrokes up = FindStrokes(rising, 0, static_cast<int64_t>(rising.size()) - 1);
    EXPECT_EQ(up.UpEnd, 0);
    EXPECT_FALSE(up.Valid());
}

TEST(CylinderHysteresisTest, TwentyFivePointsAreRefusedTwentySixFitted) {
    std::vector<float> x, y;
    for (int i = 0; i < 40; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(static_cast<float>(2 * i + 1));
    }
    TStrokeFit fit;
    EXPECT_EQ(FitStroke(x, y, 0, 24, fit), TStrokeFitResult::TooFewPoints);
    ASSERT_EQ(FitStroke(x, y, 0, 25, fit), TStrokeFitResult::Fitted);
    EXPECT_NEAR(fit.Value(12.5), 26.0, 1e-3);
    EXPECT_EQ(FitStroke(x, y, 20, 45, fit), TStrokeFitResult::TooFewPoints);  // beyond the samples
}

TEST(CylinderHysteresisTest, StrokesOffsetByHalfTheBandGiveTheBand) {
    // Force over position: a smooth curve, the up stroke h/2 above it, the down stroke h/2 below.
    const double h = 3.0;
    std::vector<float> x, y;
    const int n = 200;
    for (int i = 0; i < n; ++i) {
        const double p = 10.0 + 80.0 * i / (n - 1);
        x.push_back(static_cast<float>(p));
        y.push_back(static_cast<float>(50 + 0.5 * p + 4 * std::sin(p / 15) + h / 2));
    }
    for (int i = 0; i < n; ++i) {
        const double p = 90.0 - 80.0 * i / (n - 1);
        x.push_back(static_cast<float>(p));
        y.push_back(static_cast<float>(50 + 0.5 * p + 4 * std::sin(p / 15) - h / 2));
    }
    TStrokeFit up, down;
    ASSERT_EQ(FitStroke(x, y, 0, n - 1, up), TStrokeFitResult::Fitted);
    ASSERT_EQ(FitStroke(x, y, n, 2 * n - 1, down), TStrokeFitResult::Fitted);
    const THysteresis result = CompareStrokeFits(up, down, 10, 90);
    EXPECT_NEAR(result.Value, h, 0.01);

    // numpy's least squares with the same 25-term model on the same mapped positions.
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    std::vector<double> input;
    for (int i = 0; i < 2 * n; ++i) {
        input.push_back(x[static_cast<size_t>(i)]);
        input.push_back(y[static_cast<size_t>(i)]);
    }
    const std::vector<double> oracle = qortest::runNumpy(
        "d = x.reshape(-1, 2); n = len(d) // 2\n"
        "def fit(s):\n"
        "    lo, hi = s[:, 0].min(), s[:, 0].max()\n"
        "    u = (2 * s[:, 0] - hi - lo) / (hi - lo)\n"
        "    c = np.linalg.lstsq(np.vander(u, 25, increasing=True), s[:, 1], rcond=None)[0]\n"
        "    return lambda p: np.polynomial.polynomial.polyval((2 * p - hi - lo) / (hi - lo), c)\n"
        "f, g = fit(d[:n]), fit(d[n:])\n"
        "p = 10 + np.arange(101) * 0.8\n"
        "y = np.abs(f(p) - g(p)).max()",
        input);
    ASSERT_EQ(oracle.size(), 1u);
    EXPECT_NEAR(result.Value, oracle[0], 1e-3);
}

}  // namespace
