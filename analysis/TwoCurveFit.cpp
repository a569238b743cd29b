/*
 * Turns two list entries into a least-squares polynomial over a transformed abscissa.
 * TwoCurveListItems writes entries whose first two fields PrepareTwoCurveData parses back into
 * curves, copying their shown values and transforming x. RunTwoCurveFit then works on that copy
 * alone, so it needs no hold on the curve data, but it must be called only after Prepared was
 * returned.
 */
#include "analysis/TwoCurveFit.h"

#include <algorithm>
#include <cmath>

#include "analysis/FitFormula.h"
#include "analysis/ShownCurveValues.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

constexpr float kTwoCurveRangeStart = 3.4e38f;
constexpr double kLargestSineArgument = 9223372036854775808.0;  // 2^63

// The bounds start inverted so that the first ordinary value sets both. An empty vector returns
// them inverted, and a NaN is passed over because its comparisons are false.
TFitPlotRange rangeOf(const std::vector<float>& values) {
    float low = kTwoCurveRangeStart, high = -kTwoCurveRangeStart;
    for (float v : values) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    return {low, high};
}

// Areas and slots count from 1. The area is tested first, so CountedSlots is never asked about an
// area out of range.
bool validCurve(int area, int slot) {
    return area >= 1 && area <= std::min(AreaCount, kAreaCount) && slot >= 1 && slot <= CountedSlots(area);
}

}  // namespace

bool ApplyXTransform(int transform, double x, double& out) {
    switch (transform) {
        case 2:
            out = 1.0 / x;
            break;
        case 3:
            out = std::sqrt(x);
            break;
        case 4:
            out = x == 0 ? 0.0 : std::pow(x, 1.0 / 3.0);
            break;
        case 5:
            out = std::exp(x);
            break;
        case 6:
            out = std::fabs(x) >= kLargestSineArgument ? 0.0 : std::sin(x);
            break;
        default:
            out = x;
            break;
    }
    // One test catches every failure: 1/0 is infinite, both roots of a negative x are NaN, and
    // exp(710) overflows a double.
    return std::isfinite(out);
}

std::vector<std::string> TwoCurveListItems() {
    std::vector<std::string> items;
    // The name goes last, so commas inside it cannot shift the area and slot fields that are read
    // back.
    for (int area = 1; area <= std::min(AreaCount, kAreaCount); ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            items.push_back(std::to_string(area) + "," + std::to_string(slot) + "," +
                            CurveSlots[area][slot].Name.str());
    return items;
}

TTwoCurvePrepare PrepareTwoCurveData(const std::string& yItem, const std::string& xItem, int transform,
                                     TTwoCurveData& data) {
    ExpectCurveDataHeld("two curves' shown values taken for a fit");
    const int yArea = SafeStrToInt(GetDelimitedField(yItem, 1, ","));
    const int ySlot = SafeStrToInt(GetDelimitedField(yItem, 2, ","));
    const int xArea = SafeStrToInt(GetDelimitedField(xItem, 1, ","));
    const int xSlot = SafeStrToInt(GetDelimitedField(xItem, 2, ","));
    if (!validCurve(yArea, ySlot) || !validCurve(xArea, xSlot)) return TTwoCurvePrepare::BadCurves;
    const int yCount = ShownSampleCount(yArea, ySlot);
    const int xCount = ShownSampleCount(xArea, xSlot);
    // The fit pairs sample i of one curve with sample i of the other, so the counts must be equal.
    if (yCount != xCount || yCount <= 1) return TTwoCurvePrepare::BadCurves;
    data.YRaw = ShownCurveValues(yArea, ySlot);
    data.XRaw = ShownCurveValues(xArea, xSlot);
    data.YRange = rangeOf(data.YRaw);
    data.XRange = rangeOf(data.XRaw);
    data.YFit.assign(data.YRaw.begin(), data.YRaw.end());
    data.XFit.resize(data.XRaw.size());
    // Stops at the first x without a finite result and leaves the rest of XFit at zero, so the
    // data is usable only after Prepared.
    for (size_t i = 0; i < data.XRaw.size(); ++i)
        if (!ApplyXTransform(transform, data.XRaw[i], data.XFit[i])) return TTwoCurvePrepare::TransformFailed;
    return TTwoCurvePrepare::Prepared;
}

TTwoCurveFitResult RunTwoCurveFit(const TTwoCurveData& data, int terms) {
    TTwoCurveFitResult result;
    terms = std::clamp(terms, 1, kMaxTwoCurveTerms);
    const int count = static_cast<int>(data.XFit.size());
    // Three terms need at least four points. Terms are at least 1 after the clamp, so empty data
    // also ends here.
    if (terms >= count) {
        result.TooFewPoints = true;
        return result;
    }
    TDataFit fit;
    fit.SetPointCount(count);
    fit.SetTermCount(terms);
    fit.SetBasis(static_cast<uint8_t>(TBasisKind::Power));
    fit.SetX(data.XFit);
    fit.SetY(data.YFit);
    fit.Calculate();
    if (fit.LastResult != TGaussResult::Solved) return result;
    result.Solved = true;
    fit.GetCoefficients(result.Coefficients);
    result.Fitted.resize(count);
    for (int i = 0; i < count; ++i) {
        // Keeps a running power instead of calling pow: coefficients 1, 2, 3 at X = 2 give 1 + 2·2
        // + 3·4 = 17.
        double sum = 0, power = 1;
        for (double c : result.Coefficients) {
            sum += c * power;
            power *= data.XFit[i];
        }
        result.Fitted[i] = sum;
    }
    result.Formula = PowerFormulaText(result.Coefficients, "X");
    return result;
}

}  // namespace qor
