/*
 * Checks the least-squares path from curves in the global model to a fitted formula. Samples are
 * put into an area and slot, then preparation takes the y curve and the x curve as
 * "area,slot,name" items, reads what their areas show and applies the numbered transform to x. The
 * fit runs on that prepared data with a requested number of terms, so it reflects the shown range
 * at the time of preparation. Model, area settings and value sources are shared globals, which the
 * fixture resets around its tests.
 */
#include "analysis/TwoCurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"
#include "CurveModelFixture.h"
#include "analysis/ShownCurveValues.h"

namespace qor {
namespace {

using qortest::putCurve;

class TwoCurveFitTest : public ::testing::Test {
protected:
    void SetUp() override { ResetCurveModel(); }
    void TearDown() override {
        // The sources are global callbacks; left installed, they would feed made-up values to
        // later tests.
        ShownValueSources = {};
        ResetCurveModel();
    }
};

TEST_F(TwoCurveFitTest, ListsNameEveryCurveOfEveryArea) {
    putCurve(1, 1, {1, 2}, 0, 1, "Force");
    putCurve(1, 2, {1, 2}, 0, 1, "Stroke");
    putCurve(2, 1, {1, 2}, 0, 1, "Speed");
    EXPECT_EQ(TwoCurveListItems(), (std::vector<std::string>{"1,1,Force", "1,2,Stroke", "2,1,Speed"}));
}

TEST(XTransform, GivesFiniteValuesOrFails) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int transform;
        double x;
        double expected;  // NaN: the transform fails
    };
    // The expected values fix the numbering: 1 leaves x alone, 2 is 1/x, 3 the square root, 4 the
    // cube root, 5 exp and 6 sine. Cube roots of negative numbers fail, as does exp(1000), which
    // overflows a double. A sine argument as large as 1e19 succeeds with 0.
    const Case cases[] = {
        {1, -2, -2}, {2, 4, 0.25},  {2, 0, kNaN}, {3, 9, 3},       {3, -1, kNaN},           {4, 27, 3},
        {4, 0, 0},   {4, -8, kNaN}, {5, 0, 1},    {5, 1000, kNaN}, {6, 0.5, std::sin(0.5)}, {6, 1e19, 0},
    };
    for (const Case& c : cases) {
        double out = 0;
        const bool ok = ApplyXTransform(c.transform, c.x, out);
        EXPECT_EQ(ok, !std::isnan(c.expected)) << c.transform << " " << c.x;
        // On failure the output value is left unchecked.
        if (ok) {
            EXPECT_NEAR(out, c.expected, 1e-12) << c.transform << " " << c.x;
        }
    }
}

TEST_F(TwoCurveFitTest, PreparationRefusesBadCurvesAndFailedTransforms) {
    putCurve(1, 1, {1, 2, 3, 4, 5}, 0, 4);
    putCurve(1, 2, {0, 1, 2, 3, 4}, 0, 4);
    putCurve(2, 1, {1, 2, 3}, 0, 2);
    TTwoCurveData data;
    EXPECT_EQ(PrepareTwoCurveData("1,1,a", "1,2,b", 1, data), TTwoCurvePrepare::Prepared);
    EXPECT_EQ(PrepareTwoCurveData("1,1,a", "1,2,b", 2, data), TTwoCurvePrepare::TransformFailed);  // 1/0
    EXPECT_EQ(PrepareTwoCurveData("1,1,a", "2,1,c", 1, data),
              TTwoCurvePrepare::BadCurves);  // 5 and 3 samples
    EXPECT_EQ(PrepareTwoCurveData("1,3,a", "1,2,b", 1, data), TTwoCurvePrepare::BadCurves);  // no slot 3
    EXPECT_EQ(PrepareTwoCurveData("33,1,a", "1,2,b", 1, data), TTwoCurvePrepare::BadCurves);
    // Buffers 11 and 12 belong to area 1, slots 1 and 2. Both ranges shrink together, so the
    // lengths still match and the refusal comes from the point count.
    CurveBufferInfos[11].LastDrawnIndex = 0;  // one shown sample only
    CurveBufferInfos[12].LastDrawnIndex = 0;
    EXPECT_EQ(PrepareTwoCurveData("1,1,a", "1,2,b", 1, data), TTwoCurvePrepare::BadCurves);
}

TEST_F(TwoCurveFitTest, TermsMustStayBelowThePointCount) {
    std::vector<float> y, x;
    for (int i = 0; i < 7; ++i) {
        x.push_back(static_cast<float>(i));
        y.push_back(static_cast<float>(i * i + 1));
    }
    putCurve(1, 1, y, 0, 5);  // six points shown
    putCurve(1, 2, x, 0, 5);
    TTwoCurveData data;
    ASSERT_EQ(PrepareTwoCurveData("1,1", "1,2", 1, data), TTwoCurvePrepare::Prepared);
    // Six terms on six points are refused; the count must be strictly greater.
    EXPECT_TRUE(RunTwoCurveFit(data, 6).TooFewPoints);
    CurveBufferInfos[11].LastDrawnIndex = 6;
    CurveBufferInfos[12].LastDrawnIndex = 6;
    // Prepared again so that the data takes in the seventh point.
    ASSERT_EQ(PrepareTwoCurveData("1,1", "1,2", 1, data), TTwoCurvePrepare::Prepared);
    const TTwoCurveFitResult r = RunTwoCurveFit(data, 6);
    EXPECT_FALSE(r.TooFewPoints);
    EXPECT_TRUE(r.Solved);
    ASSERT_EQ(r.Fitted.size(), 7u);
    // The samples follow x * x + 1, so the last one is 6 * 6 + 1 = 37.
    EXPECT_NEAR(r.Fitted[6], 37, 1e-6);
}

TEST_F(TwoCurveFitTest, SameCurveAgainstItselfIsTheIdentity) {
    // The shown range 1 to 5 leaves out the first sample, so the minimum is 3, not 2.
    putCurve(1, 1, {2, 3, 5, 8, 13, 21}, 1, 5);
    TTwoCurveData data;
    ASSERT_EQ(PrepareTwoCurveData("1,1,a", "1,1,a", 1, data), TTwoCurvePrepare::Prepared);
    EXPECT_EQ(data.YRaw, (std::vector<float>{3, 5, 8, 13, 21}));
    EXPECT_EQ(data.XRange.Min, 3);
    EXPECT_EQ(data.XRange.Max, 21);
    const TTwoCurveFitResult r = RunTwoCurveFit(data, 2);
    ASSERT_TRUE(r.Solved);
    // Coefficients start with the constant term: y = 0 + 1 * x.
    EXPECT_NEAR(r.Coefficients[0], 0, 1e-9);
    EXPECT_NEAR(r.Coefficients[1], 1, 1e-12);
    EXPECT_EQ(r.Formula.rfind("y = ", 0), 0u);
    EXPECT_NE(r.Formula.find("X"), std::string::npos);
}

// Each curve is read as its own area shows it: the x curve in a spectrum area takes the spectrum values,
// the y curve in a smoothing area its derived series, a filter area the signed magnitude.
TEST_F(TwoCurveFitTest, ShownValuesFollowTheAreaOfEachCurve) {
    putCurve(1, 1, {1, 1, 1}, 0, 2);
    putCurve(2, 1, {0, 0, 0}, 0, 2);
    putCurve(3, 1, {0, 0, 0}, 0, 2);
    DerivedCurveValues[11] = {4, 5, 6};
    AreaSettings[1].SmoothingView = 1;
    AreaSettings[2].FftAmplitude = 1;
    AreaSettings[3].FftLowPass = 1;
    // Encodes its arguments in the result: area 2, slot 1, index 0 gives 210.
    ShownValueSources.TransformedValue = [](int area, int slot, int index) {
        return area * 100 + slot * 10 + index;
    };
    ShownValueSources.FilteredValue = [](int, int index, double& re, double& im) {
        // The magnitude of 3 and 4 is 5, and it takes the sign of the real part, so index 1 gives
        // -5.
        re = index == 1 ? -3 : 3;
        im = 4;
        return true;
    };
    EXPECT_EQ(ShownCurveValues(1, 1), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(ShownCurveValues(2, 1), (std::vector<float>{210, 211, 212}));
    EXPECT_EQ(ShownCurveValues(3, 1), (std::vector<float>{5, -5, 5}));
    TTwoCurveData data;
    ASSERT_EQ(PrepareTwoCurveData("1,1", "2,1", 1, data), TTwoCurvePrepare::Prepared);
    EXPECT_EQ(data.XRaw, (std::vector<float>{210, 211, 212}));
    // A shown range beyond the samples reads 0 there instead of outside the array.
    CurveBufferInfos[11].LastDrawnIndex = 4;
    // With smoothing off the plain samples are read: indexes 0 to 4 give three ones, then two
    // zeros.
    AreaSettings[1].SmoothingView = 0;
    EXPECT_EQ(ShownCurveValues(1, 1), (std::vector<float>{1, 1, 1, 0, 0}));
}

}  // namespace
}  // namespace qor
