/*
 * Raises the points to the chosen powers, fits a polynomial to them through TDataFit and gathers
 * what is to be drawn and written. RunPointFit works in stages and stops at the first that fails,
 * with Status telling which; the parts filled before that stay in the result. The transform comes
 * first, because the fit, the fitted values and the formula are all based on the transformed
 * points.
 */
#include "analysis/PointTableFit.h"

#include <algorithm>
#include <cmath>

#include "analysis/FitFormula.h"
#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

// The range starts upside down, so the first value within these bounds replaces both ends.
constexpr float kRangeStart = 3.4e38f;

// x^p of every value; false at the first value that gives no finite number.
bool powerOf(const std::vector<float>& values, float exponent, std::vector<double>& out,
             TFitPlotRange& range) {
    out.resize(values.size());
    float low = kRangeStart, high = -kRangeStart;
    for (size_t i = 0; i < values.size(); ++i) {
        // A power of -1 at 0 gives infinity and 0.5 at -4 gives no number; both end the loop, and
        // range is then left untouched.
        out[i] = std::pow(static_cast<double>(values[i]), static_cast<double>(exponent));
        if (!std::isfinite(out[i])) return false;
        low = std::min(low, static_cast<float>(out[i]));
        high = std::max(high, static_cast<float>(out[i]));
    }
    range = {low, high};
    return true;
}

}  // namespace

uint32_t PointFitTermCount(const std::string& text) {
    return std::clamp<uint32_t>(SafeStrToUInt(text), 1, kMaxPointFitTerms);
}

TPointFitResult RunPointFit(const std::vector<float>& xs, const std::vector<float>& ys, float px, float py,
                            uint32_t terms, uint8_t family) {
    TPointFitResult result;
    const size_t n = std::min(xs.size(), ys.size());
    const std::vector<float> x(xs.begin(), xs.begin() + n), y(ys.begin(), ys.begin() + n);
    if (!powerOf(x, px, result.X, result.XRange)) {
        result.Status = TPointFitStatus::XNotNumber;
        return result;
    }
    if (!powerOf(y, py, result.Y, result.YRange)) {
        result.Status = TPointFitStatus::YNotNumber;
        return result;
    }
    // 3 terms need at least 4 points. X, Y and their ranges are already filled here, so the caller
    // can still show the point count.
    if (terms >= n) {
        result.Status = TPointFitStatus::TooFewPoints;
        return result;
    }
    TDataFit fit;
    fit.SetPointCount(static_cast<int32_t>(n));
    fit.SetTermCount(static_cast<int32_t>(terms));
    fit.SetBasis(family);
    fit.SetX(result.X);
    fit.SetY(result.Y);
    fit.Calculate();
    // Not ready (all X equal under a mapped family) or singular: there is no fitted curve to show. The
    // object reports a singular system itself and stays silent when it was not ready.
    if (!fit.Solved)
        ShowMessageBox(0, LangText(0, LangSection::SoftName), kNoSolutionText, TMessageIcon::Information);
    if (!fit.Solved || fit.LastResult != TGaussResult::Solved) {
        result.Status = TPointFitStatus::NoSolution;
        return result;
    }
    fit.GetCoefficients(result.Coefficients);
    result.Fitted.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // The same XMin and XMax go into the values and the formula, so both describe one curve.
        result.Fitted[i] = EvaluateFit(result.Coefficients, family, result.X[i], fit.XMin, fit.XMax);
        const float f = static_cast<float>(result.Fitted[i]);
        result.YRange.Min = std::min<double>(result.YRange.Min, f);
        result.YRange.Max = std::max<double>(result.YRange.Max, f);
    }
    result.Formula = FitFormulaText(result.Coefficients, family, fit.XMin, fit.XMax);
    return result;
}

}  // namespace qor
