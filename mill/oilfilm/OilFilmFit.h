#pragma once
// The numerical side of the oil-film tools: the linear solver with its formula text, the nine-term surface
// fit of the theory thickness, the stretch curves of the mill sides and their combination. All work on
// OilFilmTable and keep no state of their own.
#include <array>
#include <string>
#include <vector>

namespace qor {

inline constexpr const char* kSingularMatrixText = "Singular matrix.";
inline constexpr int kSurfaceTerms = 9;

// The power rule of the fits: exponent 0 gives 1, a zero base with a positive exponent 0, an integral
// exponent an integer power, otherwise exp(e ln b) (undefined for a negative base).
double GeneralPower(double base, double exponent);
double SignOf(double x);

// Solves a x = b (a square, n = b.size() rows, indices from 0) by Gauss-Jordan elimination with full
// pivoting; a becomes the inverse and b the solution. A singular system shows "Singular matrix." and
// returns false with a and b as far as the elimination got. Dimensions that do not match are refused the
// same way.
bool GaussJordanSolve(std::vector<std::vector<double>>& a, std::vector<double>& b);

// The nine-term formula text of coefficients b[0..8]:
// y = c1+c2*x c3*w c4*x*x ... with a "+" before positive coefficients after the first.
std::string SurfaceFormulaText(const std::vector<double>& b, const std::string& yName,
                               const std::string& xName, const std::string& wName);
// A coefficient as the formula prints it.
std::string CoefficientText(double c);

// The nine basis values (1, F, w, F^2, F w, w^2, F^2 w, F w^2, F^2 w^2) and the surface they span.
std::array<double, kSurfaceTerms> SurfaceBasis(float f, float w);
double SurfaceValue(const std::vector<double>& c, float f, float w);

// Fits the theory grid of OilFilmTable with F = f^exponent: the formula (names "o", "F", "w") into
// formula, FitO, the [Fit] rows of the stand file of CurrentStand in the folder, and OilAct of the actual
// points. False after "Singular matrix." (nothing more is written) and when the file cannot be written
// (one message box); the formula and FitO are kept in that case.
bool FitOilFilmSurface(const std::string& folder, float exponent, std::string& formula);

// Net = c0 + c1 F + c2 sqrt F by least squares (Givens rotations) for side 0 (Os), 1 (Ds) or 2 (both:
// total force, mean net value); also refreshes ForceOs/Ds and NetOs/Ds. Fewer than 3 points give no
// curve: the coefficients are undefined (NaN).
void FitStretchCurve(int side);
// StretchBoth := the mean of the two side curves, written for the total force.
void CombineSideStretchFits();

}  // namespace qor
