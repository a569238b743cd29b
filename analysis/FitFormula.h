#pragma once
// The formula line a fit leaves in the fit windows' text box, and the fitted function's value at a point.
#include <cstdint>
#include <string>

#include "analysis/DataFit.h"

namespace qor {

// "y = c0 + c1x - c2x^2 ...": each coefficient after the first with " + " or " - " by its sign and its
// magnitude, as a single-precision value (FormatByMagnitudeShort, limit 1e12); variable is "x" or "X".
std::string PowerFormulaText(const TArray1d& c, const std::string& variable);

// The formula of a fit in any family. The power family gives PowerFormulaText with "x"; the others name
// their basis functions, "y = c0 + c1H1(x) + ...", and a Legendre or Chebyshev fit adds the mapping of x
// onto [-1, 1]: "y = c0 + c1P1(u) ..., u = (2x - s) / d" with s = xMax + xMin and d = xMax - xMin.
std::string FitFormulaText(const TArray1d& c, uint8_t kind, double xMin, double xMax);

// c0·φ0(x) + ... of the family, x first mapped by xMin and xMax for Legendre and Chebyshev.
double EvaluateFit(const TArray1d& c, uint8_t kind, double x, double xMin, double xMax);

}  // namespace qor
