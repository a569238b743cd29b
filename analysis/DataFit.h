#pragma once
// Least-squares fit of a linear combination of M basis functions of one polynomial family (power, Hermite,
// Legendre, Chebyshev) to N points. The object only computes the coefficients; every caller evaluates the
// fitted function itself (for Legendre and Chebyshev with x mapped by XMin and XMax, see MapToUnit).
//
// Use: SetPointCount, SetTermCount, SetBasis, SetX, SetY, Calculate, GetCoefficients. SetX, SetY, Calculate
// and GetCoefficients may run again with new arrays; M and the family stay.
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

using TArray1d = std::vector<double>;
using TMatrx2d = std::vector<TArray1d>;
// Value of the i-th basis function of a family (i = 0 is the constant term) at x.
using TBasisFunction = double (*)(int32_t i, double x);

enum class TBasisKind : uint8_t { Power = 0, Hermite = 1, Legendre = 2, Chebyshev = 3 };

double PowerBasis(int32_t i, double x);
double PowerBasisDeriv(int32_t i, double x);
double HermiteBasis(int32_t i, double x);
double HermiteBasisDeriv(int32_t i, double x);
double LegendreBasis(int32_t i, double x);
double LegendreBasisDeriv(int32_t i, double x);
double ChebyshevBasis(int32_t i, double x);
double ChebyshevBasisDeriv(int32_t i, double x);

// The basis function of a family; kinds outside 0 .. 3 give the power family.
TBasisFunction BasisFunctionOf(uint8_t kind);
TBasisFunction BasisDerivOf(uint8_t kind);

// x mapped onto [-1, 1] the way Legendre and Chebyshev fits map their abscissae (xMax to 1, xMin to -1).
inline double MapToUnit(double x, double xMin, double xMax) {
    return (2 * x - xMax - xMin) / (xMax - xMin);
}

enum class TGaussResult : uint8_t {
    Solved,
    LengthMismatch,  // the solution array has not length(b) elements
    Singular,        // a zero pivot, or a solution that is not a finite number
};

// Solves A·x = b for a square A of n = length(b) rows by Gaussian elimination with partial pivoting,
// working in place on A and b. x must already have n elements; it is written only when the system is
// solved, so a singular system leaves it as it was.
TGaussResult GaussSolve(TMatrx2d& A, TArray1d& b, TArray1d& x);

// The literal texts of the fit's two message boxes.
inline constexpr const char* kDataEnterErrorText = "Data Enter Error!";
inline constexpr const char* kNoSolutionText = "There is no solution!!!";

class TDataFit {
public:
    TDataFit();

    void SetPointCount(int32_t n);
    void SetTermCount(int32_t m);
    // Callers pass 0 .. 3; any other kind is taken as the power family. Must come before SetX.
    void SetBasis(uint8_t kind);
    void SetX(const TArray1d& values);
    void SetY(const TArray1d& values);
    // Builds and solves the normal equations when X and Y are given. A system without solution is
    // reported in a message box ("There is no solution!!!") and leaves the coefficients as they were.
    void Calculate();
    void GetCoefficients(TArray1d& out) const;

    // The normal equations of the current points: A is M×M, b has M elements.
    void BuildNormalEquations(TMatrx2d& A, TArray1d& b) const;

    bool Ready = false;
    bool XSet = false;
    bool YSet = false;
    bool Solved = false;
    int32_t TermCount = 1;
    int32_t PointCount = 1;
    TArray1d X{0.0};
    TArray1d Y{0.0};
    double XMax = 0;
    double XMin = 0;
    uint8_t BasisKind = 0;
    TArray1d Coefficients{0.0};
    TBasisFunction BasisFunc = PowerBasis;
    TBasisFunction BasisDeriv = PowerBasisDeriv;
    // What the last Calculate found; Solved alone does not say whether the system had a solution.
    TGaussResult LastResult = TGaussResult::Solved;

private:
    void NormalizeX(const double* values);
};

}  // namespace qor
