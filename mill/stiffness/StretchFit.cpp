/*
 * Turns the measured values of the oil film table and a set of three coefficients into chart
 * points and result lines, for one side or both together. Stretch in mm follows c0 + c1 * f + c2 *
 * sqrt(f) with f in kN, and stiffness is the inverse of its slope. Measured points pass from
 * MeasuredStretchPoints to a split into rise and drop, while the fitted curve needs only the
 * coefficients. The global OilFilmTable is shared by these steps, and StretchResultLines also
 * writes its results there.
 */
#include "mill/stiffness/StretchFit.h"

#include <algorithm>
#include <cmath>

#include "mill/oilfilm/OilFilmTable.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

constexpr int kFitCurvePoints = 25;
// Slopes smaller than this count as zero, and kSteepStiffness then stands in for the division;
// 1e20 still fits in a float.
constexpr double kFlatSlope = 1e-20;
constexpr double kSteepStiffness = 1e20;
constexpr float kSideBreak = 10000;  // side forces from here on print without the blank after "f="

// A fixed-form number right-aligned in a field of at least width characters.
std::string paddedNumber(double value, int width, int decimals) {
    // A text longer than width is kept whole, so the column shifts but no digit is lost: 850.0 in
    // a field of 7 gets two blanks in front.
    std::string text = OilFilmNumber(value, decimals);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

}  // namespace

TSideSettings SideSettingsOf(TStretchSide side) {
    switch (side) {
        case TStretchSide::Os:
            return {500, "Os", 0.5f};
        case TStretchSide::Ds:
            return {500, "Ds", 0.5f};
        case TStretchSide::Both:
            break;
    }
    return {1000, "Os+Ds", 1.0f};
}

// Returns a reference into the global table, so a later change of the coefficients there shows
// through it.
const std::array<double, 3>& SideCoefficients(TStretchSide side) {
    const TOilFilmTable& t = OilFilmTable;
    return side == TStretchSide::Os ? t.StretchOs : (side == TStretchSide::Ds ? t.StretchDs : t.StretchBoth);
}

std::vector<TChartPoint> MeasuredStretchPoints(TStretchSide side) {
    TOilFilmTable& t = OilFilmTable;
    // Must run before the loop, which indexes the arrays up to Npos without a check of its own.
    t.SizeActualPoints();
    std::vector<TChartPoint> points;
    for (int k = 0; k < t.Npos; ++k) {
        double force = 0, stretch = 0;
        if (side == TStretchSide::Os) {
            force = t.FrOs[k] + t.FbOs[k];
            stretch = t.PosOs[k] - t.OilAct[k];
        } else if (side == TStretchSide::Ds) {
            force = t.FrDs[k] + t.FbDs[k];
            stretch = t.PosDs[k] - t.OilAct[k];
        } else {
            // For both sides the forces add up but the positions are averaged: positions 1.2 and
            // 1.0 with an oil film of 0.1 give a stretch of 1.0.
            force = t.FrOs[k] + t.FbOs[k] + t.FrDs[k] + t.FbDs[k];
            stretch = (t.PosOs[k] + t.PosDs[k]) / 2 - t.OilAct[k];
        }
        points.push_back({static_cast<float>(force), static_cast<float>(stretch)});
    }
    return points;
}

// Splits by count, not by looking at the force: 7 points give 3 to the rise and 4 to the drop.
TMeasuredSeries MeasuredSeriesOf(const std::vector<TChartPoint>& points, bool stiffness) {
    TMeasuredSeries series;
    const int n = static_cast<int>(points.size()), half = n / 2;
    const auto take = [&](int first, int end, std::vector<TChartPoint>& out) {
        for (int k = first; k < end; ++k) {
            if (!stiffness) {
                out.push_back(points[k]);
                continue;
            }
            // The last point of a half has no successor within it, so no difference is taken
            // across the change from rise to drop.
            if (k + 1 >= end) break;
            const double ds = points[k + 1].Y - points[k].Y;
            // Equal stretch would divide by zero, so the pair is left out. Otherwise (1000, 0.5)
            // and (1500, 0.6) give a stiffness of 5000 kN/mm, placed at the force of the first
            // point, 1000.
            if (ds == 0) continue;
            out.push_back({points[k].X, (points[k + 1].X - points[k].X) / ds});
        }
    };
    take(0, half, series.Rise);
    take(half, n, series.Drop);
    return series;
}

std::array<double, 3> CoefficientsFromTexts(const std::string& c0, const std::string& c1,
                                            const std::string& c2) {
    std::array<double, 3> c{};
    const std::string* texts[] = {&c0, &c1, &c2};
    for (int k = 0; k < 3; ++k)
        if (!StrictStrToDouble(*texts[k], c[k])) {
            // The first unreadable text clears its own coefficient and the later ones but keeps
            // the earlier: "0.1", "x", "0.3" gives 0.1, 0, 0.
            std::fill(c.begin() + k, c.end(), 0.0);
            break;
        }
    return c;
}

std::vector<TChartPoint> FitCurvePoints(const std::array<double, 3>& c, float forceStep, bool stiffness) {
    // Slot 0 stays unused, so that the index is also the multiple of forceStep; this avoids a root
    // of zero in the divisor for any positive step.
    std::array<float, kFitCurvePoints + 1> v{};
    for (int i = 1; i <= kFitCurvePoints; ++i) {
        const double f = static_cast<double>(i) * forceStep;
        if (!stiffness) {
            v[i] = static_cast<float>(c[2] * std::sqrt(f) + (c[1] * f + c[0]));
        } else {
            const double d = c[2] * 0.5 / std::sqrt(f) + c[1];
            v[i] = static_cast<float>(std::fabs(d) < kFlatSlope ? kSteepStiffness : 1 / d);
        }
    }
    const auto [low, high] = std::minmax_element(v.begin() + 1, v.end());
    const bool flat = *low == *high;
    std::vector<TChartPoint> points;
    // A constant curve gets extra points that give the chart a vertical extent. With c1 = 0.002
    // and c2 = 0 the stiffness is 500 everywhere; a step of 500 then adds (0, 0), (0.1, 500) and,
    // at the end, (12500.1, 1000).
    if (flat) {
        points.push_back({0, 0});
        points.push_back({0.1, v[1]});
    }
    for (int i = 1; i <= kFitCurvePoints; ++i) points.push_back({static_cast<double>(i) * forceStep, v[i]});
    if (flat) points.push_back({kFitCurvePoints * static_cast<double>(forceStep) + 0.1, 2.0 * v[1]});
    std::erase_if(points, [](const TChartPoint& p) { return !std::isfinite(p.X) || !std::isfinite(p.Y); });
    return points;
}

std::string CoefficientEditText(double c) {
    return OilFilmNumber(c, 9);
}

std::vector<std::string> StretchResultLines(int stand, TStretchSide side, const std::array<double, 3>& c) {
    TOilFilmTable& t = OilFilmTable;
    const TSideSettings settings = SideSettingsOf(side);
    const bool haveSpeed = t.Npos > 0 && !t.WAct.empty();
    std::vector<std::string> lines;
    if (haveSpeed)
        lines.push_back("F" + std::to_string(stand) + ":" + settings.SideText +
                        "  v=" + OilFilmNumber(t.WAct[0], 6) + "rpm  c1=" + OilFilmNumber(c[1], 8) +
                        "mm/kN  c2=" + OilFilmNumber(c[2], 8) + "mm/sqrt(kN)");
    // A negative MarkN would turn into a huge size, hence the limit at 0. Both arrays are
    // overwritten on each call, so they hold the side asked for last.
    t.MarkStretch.resize(static_cast<size_t>(std::max(t.MarkN, 0)), 0.0);
    t.MarkStiffness.resize(t.MarkStretch.size(), 0.0);
    for (int i = 0; i < t.MarkN && i < static_cast<int>(t.MarkF.size()); ++i) {
        const double f = t.MarkF[i];
        // Marks hold the force of both sides together: 20000 kN becomes 10000 for one side and
        // prints as "f=1000 Ton". The oil film below is still looked up with the full force.
        const auto fs = static_cast<float>(f * settings.SideFactor);
        // The offset c[0] is left out, so this stretch starts from zero at zero force, unlike the
        // curve of FitCurvePoints.
        t.MarkStretch[i] = c[2] * std::sqrt(fs) + c[1] * fs;
        t.MarkStiffness[i] = 1 / (c[2] * 0.5 / std::sqrt(fs) + c[1]);
        std::string line = std::string(fs < kSideBreak ? "f= " : "f=") + OilFilmNumber(fs / 10.0, 0) +
                           " Ton;   stretch=" + paddedNumber(t.MarkStretch[i] * 1000, 7, 1) +
                           " um;   stiffness=" + paddedNumber(t.MarkStiffness[i] / 10, 4, 0) + " Ton/mm";
        if (haveSpeed)
            line +=
                ";   o=" +
                OilFilmNumber(InterpolateOilFilm(static_cast<float>(f), static_cast<float>(t.WAct[0])), 3) +
                " mm";
        lines.push_back(line);
    }
    if (haveSpeed) lines.emplace_back();
    return lines;
}

}  // namespace qor
