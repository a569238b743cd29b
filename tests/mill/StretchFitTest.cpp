/*
 * Checks the stretch chart and its result texts on a small set of actual points in the global
 * OilFilmTable. Measured points are split into a rising and a falling half, either as stretch or
 * as slopes between neighbours. Fitted curves and mark lines are worked out from three
 * coefficients: a constant, a linear and a square root term of the force. The table is cleared
 * before each test, and points() has to fill it before measured points or a speed are available.
 */
#include "mill/stiffness/StretchFit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mill/oilfilm/OilFilmTable.h"

using namespace qor;

namespace {

class StretchFitTest : public ::testing::Test {
protected:
    void SetUp() override { OilFilmTable = TOilFilmTable(); }
    // Npos points with Os force 1000 (k + 1) on the way up and down again, net stretch 0.1 (k + 1)^2.
    void points(int n) {
        TOilFilmTable& t = OilFilmTable;
        t.Npos = n;
        t.SizeActualPoints();
        for (int k = 0; k < n; ++k) {
            // For n = 5 the steps are 1, 2, 3, 2, 1, so the peak belongs to the falling half.
            const int step = k < n / 2 ? k + 1 : n - k;
            t.FrOs[k] = 1000.0 * step;
            t.PosOs[k] = 0.1 * (k + 1) * (k + 1);
            t.WAct[k] = 12.5;
        }
    }
};

TEST_F(StretchFitTest, RisingAndFallingHalvesAndTheirSlopes) {
    points(5);
    const std::vector<TChartPoint> measured = MeasuredStretchPoints(TStretchSide::Os);
    const TMeasuredSeries stretch = MeasuredSeriesOf(measured, false);
    EXPECT_EQ(stretch.Rise.size(), 2u);
    EXPECT_EQ(stretch.Drop.size(), 3u);
    const TMeasuredSeries stiffness = MeasuredSeriesOf(measured, true);
    ASSERT_EQ(stiffness.Rise.size(), 1u);
    EXPECT_EQ(stiffness.Drop.size(), 2u);
    // The slope between the first two points is (2000 - 1000) / (0.4 - 0.1). Each half has one
    // slope fewer than it has points.
    EXPECT_NEAR(stiffness.Rise[0].Y, 1000 / 0.3, 1e-2);
    // Equal neighbouring stretches have no slope: the point is left out.
    OilFilmTable.PosOs[3] = OilFilmTable.PosOs[2];
    EXPECT_EQ(MeasuredSeriesOf(MeasuredStretchPoints(TStretchSide::Os), true).Drop.size(), 1u);
}

TEST_F(StretchFitTest, FitCurveOfFlatAndSteepCoefficients) {
    // A constant stretch gives 25 regular points from 500 to 12500, with two extra points before
    // them and one after. The curve further down depends on force and has the 25 regular points
    // alone, so its index 3 is at 4 * 1000 = 4000.
    const std::vector<TChartPoint> flat = FitCurvePoints({0.5, 0, 0}, 500, false);
    ASSERT_EQ(flat.size(), 28u);
    EXPECT_EQ(flat[0].X, 0);
    EXPECT_EQ(flat[0].Y, 0);
    EXPECT_DOUBLE_EQ(flat[1].X, 0.1);
    EXPECT_DOUBLE_EQ(flat[1].Y, 0.5);
    EXPECT_DOUBLE_EQ(flat[26].X, 12500);
    EXPECT_DOUBLE_EQ(flat[27].X, 12500.1);
    EXPECT_DOUBLE_EQ(flat[27].Y, 1.0);
    const std::vector<TChartPoint> steep = FitCurvePoints({0, 0, 0}, 1000, true);
    // With all coefficients 0 the stiffness would be a division by zero; a large finite value
    // stands in for it.
    EXPECT_FLOAT_EQ(static_cast<float>(steep[5].Y), 1e20f);
    const std::vector<TChartPoint> curve = FitCurvePoints({0.1, 1e-5, 1e-3}, 1000, false);
    ASSERT_EQ(curve.size(), 25u);
    EXPECT_NEAR(curve[3].Y, 0.1 + 0.04 + 1e-3 * std::sqrt(4000.0), 1e-6);
    // Reading stops at the first text that is not a number, so the valid "3" after "x" is dropped
    // too.
    EXPECT_EQ(CoefficientsFromTexts("0.5", "x", "3"), (std::array<double, 3>{0.5, 0, 0}));
    EXPECT_EQ(CoefficientsFromTexts("1", "2", "3"), (std::array<double, 3>{1, 2, 3}));
}

TEST_F(StretchFitTest, ResultLinesAtTheMarkForces) {
    points(4);
    TOilFilmTable& t = OilFilmTable;
    t.MarkN = 2;
    // A mark force is the total of both sides, so Os gets half: 30000 gives 15000 kN, printed as
    // 1500 Ton. The stretch is 0.001 * sqrt(15000) + 0.00001 * 15000 = 0.2725 mm, or 272.5 um.
    t.MarkF = {30000, 10000};
    const std::vector<std::string> lines = StretchResultLines(3, TStretchSide::Os, {0, 1e-5, 1e-3});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F3:Os  v=12.500000rpm  c1=0.00001000mm/kN  c2=0.00100000mm/sqrt(kN)");
    EXPECT_EQ(lines[1].rfind("f=1500 Ton;   stretch=  272.5 um;   stiffness=", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("f= 500 Ton;", 0), 0u) << lines[2];
    EXPECT_TRUE(lines[1].ends_with(";   o=0.000 mm")) << lines[1];
    EXPECT_EQ(lines[3], "");
    EXPECT_NEAR(t.MarkStretch[0], 1e-3 * std::sqrt(15000.0) + 0.15, 1e-9);
    // Without actual points there is no speed: no header, no oil film, no closing line.
    t.Npos = 0;
    const std::vector<std::string> bare = StretchResultLines(3, TStretchSide::Both, {0, 1e-5, 1e-3});
    ASSERT_EQ(bare.size(), 2u);
    EXPECT_TRUE(bare[0].ends_with(" Ton/mm")) << bare[0];
}

}  // namespace
