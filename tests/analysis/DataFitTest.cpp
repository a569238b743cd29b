#include "analysis/DataFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnalysisTestSupport.h"

namespace qor {
namespace {

using qortest::RecordingSink;

constexpr uint8_t kPower = 0, kHermite = 1, kLegendre = 2, kChebyshev = 3;

TArray1d fitOnce(const TArray1d& x, const TArray1d& y, int terms, uint8_t kind) {
    TDataFit fit;
    fit.SetPointCount(static_cast<int32_t>(x.size()));
    fit.SetTermCount(terms);
    fit.SetBasis(kind);
    fit.SetX(x);
    fit.SetY(y);
    fit.Calculate();
    TArray1d c;
    fit.GetCoefficients(c);
    return c;
}

// Points of a smooth curve that no low polynomial fits exactly.
void samplePoints(int n, double from, double to, TArray1d& x, TArray1d& y) {
    x.resize(n);
    y.resize(n);
    for (int i = 0; i < n; ++i) {
        x[i] = from + (to - from) * i / (n - 1) + 0.01 * std::sin(7.0 * i);
        y[i] = std::sin(x[i]) + 0.1 * x[i] * x[i] + 0.05 * std::cos(13.0 * i);
    }
}

TEST(DataFit, OneTermGivesTheMeanInEveryFamily) {
    const TArray1d x = {0.5, 1.5, 4, 9};
    const TArray1d y = {2, 4, 7, 11};
    for (uint8_t kind : {kPower, kHermite, kLegendre, kChebyshev}) {
        const TArray1d c = fitOnce(x, y, 1, kind);
        ASSERT_EQ(c.size(), 1u);
        EXPECT_NEAR(c[0], 6.0, 1e-12) << "family " << int(kind);
    }
}

TEST(DataFit, ExactQuadraticIsRecovered) {
    TArray1d x, y;
    for (int i = -5; i <= 7; ++i) {
        x.push_back(i * 0.5);
        y.push_back(1 + 2 * x.back() + 3 * x.back() * x.back());
    }
    const TArray1d c = fitOnce(x, y, 3, kPower);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[0], 1, 1e-10);
    EXPECT_NEAR(c[1], 2, 1e-10);
    EXPECT_NEAR(c[2], 3, 1e-10);
}

// The fit of every family against numpy's least-squares fits (Legendre and Chebyshev on the mapped x).
TEST(DataFit, MatchesNumpyInEveryFamily) {
    if (!qortest::haveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    struct Case {
        uint8_t kind;
        int terms;
        const char* numpyFit;  // expression of the coefficients, lowest degree first
    };
    const Case cases[] = {
        {kPower, 6, "np.polyfit(x, y, 5)[::-1]"},
        {kHermite, 5, "np.polynomial.hermite.hermfit(x, y, 4)"},
        {kLegendre, 11, "np.polynomial.legendre.legfit(xm, y, 10)"},
        {kChebyshev, 11, "np.polynomial.chebyshev.chebfit(xm, y, 10)"},
    };
    TArray1d x, y;
    samplePoints(400, -3, 5, x, y);
    for (const Case& c : cases) {
        const TArray1d ours = fitOnce(x, y, c.terms, c.kind);
        const std::vector<double> theirs = qortest::runPythonNumbers(
            "import numpy as np\nx = np.array(" + qortest::pythonList(x) + ")\ny = np.array(" +
            qortest::pythonList(y) +
            ")\nxm = (2 * x - x.max() - x.min()) / (x.max() - x.min())\nprint(' '.join(repr(v) for v in " +
            c.numpyFit + "))\n");
        ASSERT_EQ(theirs.size(), ours.size()) << c.numpyFit;
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], theirs[i], 1e-7 * (1 + std::fabs(theirs[i]))) << c.numpyFit << " term " << i;
    }
}

// The normal equations are built from sums of basis products; every family must give what the plain
// definition gives: Σ φi(x)·φj(x) and Σ φi(x)·y over the points.
TEST(DataFit, NormalEquationsEqualTheDirectSums) {
    TArray1d x, y;
    samplePoints(103, -2, 3, x, y);  // not a multiple of four: the tail of the point loop counts too
    for (uint8_t kind : {kPower, kHermite, kLegendre, kChebyshev}) {
        TDataFit fit;
        fit.SetTermCount(9);
        fit.SetBasis(kind);
        fit.SetX(x);
        fit.SetY(y);
        TMatrx2d A;
        TArray1d b;
        fit.BuildNormalEquations(A, b);
        for (int i = 0; i < 9; ++i) {
            double bi = 0;
            for (size_t p = 0; p < x.size(); ++p) bi += fit.BasisFunc(i, fit.X[p]) * fit.Y[p];
            EXPECT_NEAR(b[i], bi, 1e-9 * (1 + std::fabs(bi))) << "family " << int(kind) << " b" << i;
            for (int j = 0; j < 9; ++j) {
                double aij = 0;
                for (size_t p = 0; p < x.size(); ++p)
                    aij += fit.BasisFunc(i, fit.X[p]) * fit.BasisFunc(j, fit.X[p]);
                EXPECT_NEAR(A[i][j], aij, 1e-9 * (1 + std::fabs(aij)))
                    << "family " << int(kind) << " A" << i << "," << j;
            }
        }
    }
}

TEST(DataFit, SingularSystemsSayNoSolutionAndKeepTheCoefficients) {
    RecordingSink sink;
    TDataFit fit;
    fit.SetTermCount(2);
    fit.SetBasis(kPower);
    // A first fit leaves coefficients; the singular fits after it must not change them.
    fit.SetX({0, 1, 2});
    fit.SetY({1, 3, 5});
    fit.Calculate();
    ASSERT_EQ(fit.LastResult, TGaussResult::Solved);
    TArray1d before;
    fit.GetCoefficients(before);
    // All X at 0 leaves an exactly zero pivot; all X at 0.1 a pivot that only rounding keeps from zero.
    for (double at : {0.0, 0.1}) {
        fit.SetX({at, at, at, at});
        fit.SetY({1, 2, 3, 4});
        fit.Calculate();
        EXPECT_EQ(fit.LastResult, TGaussResult::Singular) << at;
        TArray1d after;
        fit.GetCoefficients(after);
        EXPECT_EQ(after, before) << at;
    }
    EXPECT_EQ(sink.texts(), (std::vector<std::string>{kNoSolutionText, kNoSolutionText}));
}

TEST(DataFit, EqualAbscissaeUnderAMappedFamilyLeaveTheObjectNotReady) {
    RecordingSink sink;
    for (uint8_t kind : {kLegendre, kChebyshev}) {
        TDataFit fit;
        fit.SetTermCount(2);
        fit.SetBasis(kind);
        fit.SetY({1, 2, 3});
        fit.SetX({4, 4, 4});
        EXPECT_FALSE(fit.Ready);
        EXPECT_FALSE(fit.XSet);
        EXPECT_FALSE(fit.YSet);
        fit.Calculate();
        EXPECT_FALSE(fit.Solved);
        TArray1d c;
        fit.GetCoefficients(c);
        EXPECT_EQ(c, (TArray1d{0, 0}));
    }
    EXPECT_TRUE(sink.boxes.empty());
}

TEST(DataFit, ArraysOfAnotherLengthResizeBothSides) {
    TDataFit fit;
    fit.SetX({1, 2, 3, 4});
    fit.SetY({5, 6});  // shorter: X is cut to two values
    EXPECT_EQ(fit.PointCount, 2);
    EXPECT_EQ(fit.X, (TArray1d{1, 2}));
    fit.SetY({7, 8, 9});  // longer: X is padded with zeros
    EXPECT_EQ(fit.X, (TArray1d{1, 2, 0}));
    EXPECT_EQ(fit.Y, (TArray1d{7, 8, 9}));
}

TEST(DataFit, SecondFitOnTheSameObjectFitsXOnY) {
    const TArray1d x = {0, 1, 2, 3};
    const TArray1d y = {1, 3, 5, 7};
    TDataFit fit;
    fit.SetPointCount(4);
    fit.SetTermCount(2);
    fit.SetBasis(kPower);
    fit.SetX(x);
    fit.SetY(y);
    fit.Calculate();
    TArray1d c;
    fit.GetCoefficients(c);
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 2, 1e-12);
    fit.SetX(y);
    fit.SetY(x);
    fit.Calculate();
    fit.GetCoefficients(c);
    EXPECT_NEAR(c[0], -0.5, 1e-12);
    EXPECT_NEAR(c[1], 0.5, 1e-12);
}

TEST(DataFit, BasisDerivativesMatchTheSlopeOfTheirFunctions) {
    EXPECT_EQ(PowerBasisDeriv(0, 0.0), 0.0);
    EXPECT_EQ(PowerBasisDeriv(1, 0.0), 1.0);
    EXPECT_EQ(PowerBasisDeriv(1, -3.0), 1.0);
    struct Family {
        TBasisFunction f, d;
    };
    for (Family family :
         {Family{PowerBasis, PowerBasisDeriv}, Family{HermiteBasis, HermiteBasisDeriv},
          Family{LegendreBasis, LegendreBasisDeriv}, Family{ChebyshevBasis, ChebyshevBasisDeriv}}) {
        for (int i = 0; i <= 7; ++i) {
            for (double x : {-0.7, 0.0, 0.3, 0.9}) {
                const double h = 1e-6;
                const double slope = (family.f(i, x + h) - family.f(i, x - h)) / (2 * h);
                EXPECT_NEAR(family.d(i, x), slope, 1e-5 * (1 + std::fabs(slope)))
                    << "degree " << i << " x " << x;
            }
        }
    }
    // Known values: H3(x) = 8x³ - 12x, P2(x) = (3x² - 1)/2, T3(x) = 4x³ - 3x.
    EXPECT_DOUBLE_EQ(HermiteBasis(3, 0.5), 8 * 0.125 - 6);
    EXPECT_DOUBLE_EQ(LegendreBasis(2, 0.5), (0.75 - 1) / 2);
    EXPECT_DOUBLE_EQ(ChebyshevBasis(3, 0.5), 0.5 - 1.5);
}

TEST(GaussSolve, PivotsKeepTheUpperRowOnTiesAndRefuseWrongLengths) {
    // Column 0 holds 2 and -2: a tie, so row 0 stays the pivot and b keeps its order.
    TMatrx2d A = {{2, 1}, {-2, 3}};
    TArray1d b = {5, 7};
    TArray1d x(2);
    ASSERT_EQ(GaussSolve(A, b, x), TGaussResult::Solved);
    EXPECT_EQ(b[0], 5);
    EXPECT_NEAR(x[0], 1, 1e-15);
    EXPECT_NEAR(x[1], 3, 1e-15);
    // A larger magnitude below swaps the rows.
    A = {{1, 1}, {-4, 2}};
    b = {3, 2};
    ASSERT_EQ(GaussSolve(A, b, x), TGaussResult::Solved);
    EXPECT_EQ(b[0], 2);
    EXPECT_NEAR(x[0], 2.0 / 3, 1e-15);
    EXPECT_NEAR(x[1], 7.0 / 3, 1e-15);

    TArray1d wrong(3, 9.0);
    A = {{1, 0}, {0, 1}};
    b = {1, 1};
    EXPECT_EQ(GaussSolve(A, b, wrong), TGaussResult::LengthMismatch);
    EXPECT_EQ(wrong, TArray1d(3, 9.0));
    // A NaN in the system never comes out as a coefficient.
    A = {{1, 0}, {0, std::nan("")}};
    b = {1, 1};
    x = {4, 4};
    EXPECT_EQ(GaussSolve(A, b, x), TGaussResult::Singular);
    EXPECT_EQ(x, (TArray1d{4, 4}));
}

}  // namespace
}  // namespace qor
