#include "mill/cylinder/CylinderEvaluations.h"

#include <algorithm>
#include <cmath>

#include "analysis/DataFit.h"
#include "curves/drawing/CurveScaling.h"
#include "model/DateTime.h"

namespace qor {

namespace {

constexpr int kCylinderLookAhead = 20;

// The last index that both arrays hold, or -1.
int64_t cylinderCommonLast(const std::vector<float>& a, const std::vector<float>& b) {
    return static_cast<int64_t>(std::min(a.size(), b.size())) - 1;
}

// The next `kCylinderLookAhead` samples all stay at or above (rising) / at or below (falling) sample i.
bool cylinderStrokeAhead(const std::vector<float>& r, int64_t i, bool rising) {
    for (int k = 1; k <= kCylinderLookAhead; ++k) {
        const float next = r[static_cast<size_t>(i + k)];
        if (rising ? !(next >= r[static_cast<size_t>(i)]) : !(next <= r[static_cast<size_t>(i)]))
            return false;
    }
    return true;
}

}  // namespace

std::string FrequencyResultLine(double x1Time, double x2Time, double ppRef, const std::string& refUnit,
                                double ppAct, const std::string& actUnit) {
    // A date-time of today holds the time to a fraction of a microsecond only: the period is taken to whole
    // microseconds, so that cursors 20 ms apart show 50 Hz and not 49.999.
    const double periodMs = std::round((x2Time - x1Time) * kMsPerDay * 1000) / 1000;
    const double frequency = periodMs != 0 ? 1000 / periodMs : 0;
    const double ratio = ppRef != 0 ? ppAct / ppRef : 0;
    return "T=" + FormatFixed(periodMs, 3) + "ms  f=" + FormatFixed(frequency, 3) +
           "Hz  PPref=" + FormatFixed(ppRef, 3) + refUnit + "  PPact=" + FormatFixed(ppAct, 3) + actUnit +
           "  PPact/ref=" + FormatFixed(ratio, 3);
}

TStepResponse FindStepResponse(const std::vector<float>& reference, const std::vector<float>& actual,
                               int64_t first, int64_t last) {
    TStepResponse s;
    last = std::min(last, cylinderCommonLast(reference, actual));
    first = std::max<int64_t>(first, 0);
    if (first > last) return s;
    const auto& r = reference;
    const auto& a = actual;
    s.R0 = r[static_cast<size_t>(first)];
    bool rising = false;
    bool falling = false;
    for (int64_t i = first; i <= last - 2; ++i) {
        const double ri = r[static_cast<size_t>(i)];
        if (ri > s.R0 || ri < s.R0) {
            s.D = ri - s.R0;
            if (s.Start < 0) s.Start = static_cast<int32_t>(i);
            (ri > s.R0 ? rising : falling) = true;
        }
        const double ai = a[static_cast<size_t>(i)];
        const double a1 = a[static_cast<size_t>(i + 1)];
        const double a2 = a[static_cast<size_t>(i + 2)];
        // A rising and a falling pass share the four indexes; the first hit of either wins.
        for (const bool up : {true, false}) {
            if (!(up ? rising : falling)) continue;
            const auto reached = [&](double level) { return up ? ai >= level : ai <= level; };
            if (s.Rise10 < 0 && reached(s.R0 + 0.1 * s.D)) s.Rise10 = static_cast<int32_t>(i);
            if (s.Rise90 < 0 && reached(s.R0 + 0.9 * s.D)) s.Rise90 = static_cast<int32_t>(i);
            const bool turns = up ? (ai >= a1 && a1 >= a2) : (ai <= a1 && a1 <= a2);
            if (s.Rise90 >= 0 && s.Peak < 0 && turns) {
                s.Peak = static_cast<int32_t>(i);
                s.PeakValue = ai;
            }
        }
    }
    return s;
}

TStrokes FindStrokes(const std::vector<float>& reference, int64_t first, int64_t last) {
    TStrokes s;
    const int64_t count = static_cast<int64_t>(reference.size());
    last = std::min(last, count - 1);
    first = std::max<int64_t>(first, 0);
    bool before = false;
    for (int64_t i = first; i <= last - kCylinderLookAhead; ++i) {
        const bool now = cylinderStrokeAhead(reference, i, true);
        if (now && !before) s.UpStart = static_cast<int32_t>(i + kCylinderLookAhead);
        if (s.UpStart > 0 && s.UpStart < i && before && !now) {
            s.UpEnd = static_cast<int32_t>(i);
            break;
        }
        before = now;
    }
    if (s.UpEnd <= 0) return s;
    before = false;
    for (int64_t j = s.UpEnd; j <= last - kCylinderLookAhead; ++j) {
        const bool now = cylinderStrokeAhead(reference, j, false);
        if (now && !before) s.DownStart = static_cast<int32_t>(j + kCylinderLookAhead);
        if (s.DownStart > 0 && s.DownStart < j && before) {
            s.DownEnd = static_cast<int32_t>(j);
            if (!now) break;
        }
        before = now;
    }
    return s;
}

double TStrokeFit::Value(double x) const {
    const double u = XMax != XMin ? MapToUnit(x, XMin, XMax) : 0;
    double sum = 0;
    for (size_t m = 0; m < Coefficients.size(); ++m)
        sum += Coefficients[m] * LegendreBasis(static_cast<int32_t>(m), u);
    return sum;
}

TStrokeFitResult FitStroke(const std::vector<float>& x, const std::vector<float>& y, int32_t from, int32_t to,
                           TStrokeFit& fit) {
    const int64_t last = cylinderCommonLast(x, y);
    if (from < 0 || to > last || to - from + 1 <= kHysteresisTerms) return TStrokeFitResult::TooFewPoints;
    const TArray1d xs(x.begin() + from, x.begin() + to + 1);
    const TArray1d ys(y.begin() + from, y.begin() + to + 1);
    // The polynomials of degree 24 over the stroke, in the Legendre basis over the stroke's range mapped
    // onto [-1, 1]: the same least-squares polynomial as with powers, but normal equations that stay well
    // conditioned (with powers they lose every digit of double precision at 25 terms).
    TDataFit dataFit;
    dataFit.SetPointCount(static_cast<int32_t>(xs.size()));
    dataFit.SetTermCount(kHysteresisTerms);
    dataFit.SetBasis(static_cast<uint8_t>(TBasisKind::Legendre));
    dataFit.SetX(xs);
    dataFit.SetY(ys);
    if (!dataFit.Ready) return TStrokeFitResult::NoSolution;  // a single position: nothing to fit
    dataFit.Calculate();
    if (dataFit.LastResult != TGaussResult::Solved) return TStrokeFitResult::NoSolution;
    dataFit.GetCoefficients(fit.Coefficients);
    fit.XMin = dataFit.XMin;
    fit.XMax = dataFit.XMax;
    return TStrokeFitResult::Fitted;
}

THysteresis CompareStrokeFits(const TStrokeFit& up, const TStrokeFit& down, double lo, double hi) {
    THysteresis h;
    const double step = std::fabs(hi - lo) / (kHysteresisPositions - 1);
    for (int l = 0; l < kHysteresisPositions; ++l) {
        const double p = lo + l * step;
        const double difference = std::fabs(up.Value(p) - down.Value(p));
        if (difference > h.Value) {
            h.Position = p;
            h.Value = difference;
        }
    }
    return h;
}

}  // namespace qor
