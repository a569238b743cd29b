#pragma once
// The fit of the two-curve window, without the window: y is one curve of the panel and x another, both
// over the samples the panel shows; the polynomial y = c0 + c1·X + ... is fitted in a transformed abscissa
// X = f(x).
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DataFit.h"
#include "analysis/FitPlot.h"

namespace qor {

// The abscissa transforms: 1 X = x, 2 X = 1/x, 3 X = sqrt(x), 4 X = cubt(x), 5 X = exp(x), 6 X = sin(x).
inline constexpr int kXTransformCount = 6;
inline constexpr int kMaxTwoCurveTerms = 6;

// f(x) of the transform; false when it gives no finite number (1/x at 0, a root of a negative value, an
// overflowing e^x). The cube root of 0 is 0; the sine of an argument beyond 2^63 in magnitude is 0.
bool ApplyXTransform(int transform, double x, double& out);

// The items of the two curve lists: "area,slot,name" for every area 1 .. AreaCount and every slot 1 .. its
// curve count, the name as the model holds it.
std::vector<std::string> TwoCurveListItems();

struct TTwoCurveData {
    std::vector<float> YRaw;  // shown values of the y curve
    std::vector<float> XRaw;  // shown values of the x curve
    TArray1d XFit;            // f(XRaw[i])
    TArray1d YFit;            // YRaw[i]
    TFitPlotRange XRange;     // of XRaw
    TFitPlotRange YRange;     // of YRaw
};

enum class TTwoCurvePrepare : uint8_t {
    Prepared,
    BadCurves,        // an area or slot out of range, or shown ranges of different length or of one sample
    TransformFailed,  // f gave no finite number for some x
};

// Reads the two curves named by the list items (fields 1 and 2: area and slot) and transforms x, with the curve
// data held (TakenWithCurveData).
TTwoCurvePrepare PrepareTwoCurveData(const std::string& yItem, const std::string& xItem, int transform,
                                     TTwoCurveData& data);

struct TTwoCurveFitResult {
    bool TooFewPoints = false;  // M is not below the number of points: nothing fitted
    bool Solved = false;
    TArray1d Coefficients;
    std::vector<double> Fitted;  // Σ c[j]·XFit[i]^j at every point (empty without a solution)
    std::string Formula;         // "y = c0 + c1X + c2X^2 ..." (empty without a solution)
};

TTwoCurveFitResult RunTwoCurveFit(const TTwoCurveData& data, int terms);

}  // namespace qor
