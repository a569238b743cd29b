#pragma once
// The fit of the curve-fit window, without the window: the points (x, y) become (x^px, y^py), a polynomial
// of M terms is fitted to them in the chosen family, and the result carries what the window draws and
// writes: the fitted values, the plot ranges and the formula line.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DataFit.h"
#include "analysis/FitPlot.h"

namespace qor {

inline constexpr uint32_t kMaxPointFitTerms = 50;

// M from the term edit: the tolerant unsigned parse, at most 50; a term count of 0 (empty, zero or invalid
// text) is taken as 1.
uint32_t PointFitTermCount(const std::string& text);

enum class TPointFitStatus : uint8_t {
    Fitted,
    NoSolution,    // the fit object found no solution and said so; only the points are drawn
    XNotNumber,    // x^px is not a finite number for some point
    YNotNumber,    // y^py likewise
    TooFewPoints,  // M is not below the number of points
};

struct TPointFitResult {
    TPointFitStatus Status = TPointFitStatus::Fitted;
    std::vector<double> X;  // the transformed points
    std::vector<double> Y;
    std::vector<double> Fitted;  // the fitted value at every X (empty without a solution)
    TFitPlotRange XRange;        // of X, as single-precision values
    TFitPlotRange YRange;        // of Y, widened to take in every fitted value
    TArray1d Coefficients;
    std::string Formula;  // "y = ..." (empty without a solution)
};

// family: the entry of the window's family list, 0 power, 1 Hermite, 2 Legendre, 3 Chebyshev.
TPointFitResult RunPointFit(const std::vector<float>& xs, const std::vector<float>& ys, float px, float py,
                            uint32_t terms, uint8_t family);

}  // namespace qor
