/*
 * Turns the global OilFilmTable into a list of coloured line segments and label positions. The
 * grey box comes first, then the ranges of force, speed and thickness are taken from the chosen
 * table and give the scalings X, Y and Z. The blue surface and the red line of actual points both
 * pass through these scalings, so the ranges must be complete before either is drawn. The axis
 * labels are placed separately in whole-number window coordinates.
 */
#include "mill/oilfilm/OilFilmDrawing.h"

#include <algorithm>
#include <cmath>

#include "mill/oilfilm/OilFilmTable.h"
#include "model/FormatNumber.h"

namespace qor {

namespace {

constexpr float kOilFilmGrey = 0.92f;
constexpr double kOilFilmDepth = 0.8;
// Start value for the minimum searches, and negated for the maximum searches.
constexpr double kRangeStart = 1000000;

// A span that is empty or not a number counts as 1, so that a flat grid lies at 0.
double spanOf(double low, double high) {
    const double span = high - low;
    // With no forces the range is still 1000000 to -1000000; its negative span becomes 1 here,
    // which keeps the scalings from dividing by zero or turning over.
    return std::isfinite(span) && span > 0 ? span : 1.0;
}

class TLineList {
public:
    explicit TLineList(view3d::TFrame3D& frame) : frame_(frame) {}
    void Segment(double x0, double y0, double z0, double x1, double y1, double z1, float r, float g,
                 float b) {
        // One sum tests all six coordinates: a NaN or an infinity in any of them makes the sum
        // non-finite, and the segment is dropped whole.
        if (!std::isfinite(x0 + y0 + z0 + x1 + y1 + z1)) return;
        const auto first = static_cast<uint32_t>(frame_.Vertices.size());
        frame_.Vertices.push_back(
            {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(z0), r, g, b});
        frame_.Vertices.push_back(
            {static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(z1), r, g, b});
        // Each segment is a primitive of its own with two vertices, so counting primitives counts
        // lines.
        frame_.Primitives.push_back({view3d::TPrimitiveKind::Lines, first, 2});
    }

private:
    view3d::TFrame3D& frame_;
};

}  // namespace

TOilFilmPicture PrepareOilFilmPicture(bool fitted) {
    const TOilFilmTable& t = OilFilmTable;
    TOilFilmPicture p;
    p.Frame.Drawn = true;
    TLineList lines(p.Frame);
    const float g = kOilFilmGrey;
    for (int k = 0; k <= 10; ++k) {
        const double v = k / 10.0;
        lines.Segment(0, v, 0, 1, v, 0, g, g, g);
        lines.Segment(v, 0, 0, v, 1, 0, g, g, g);
        lines.Segment(0, v, 0, 0, v, kOilFilmDepth, g, g, g);
        lines.Segment(v, 0, 0, v, 0, kOilFilmDepth, g, g, g);
    }
    for (int m = 0; m <= 5; ++m) {
        // Five steps of 0.16 reach the box depth of 0.8; a change of kOilFilmDepth needs a new
        // step as well.
        const double z = 0.16 * m;
        lines.Segment(0, 0, z, 0, 1, z, g, g, g);
        lines.Segment(0, 0, z, 1, 0, z, g, g, g);
    }
    // Everything up to this count is grid, here 11 * 4 + 6 * 2 = 56 lines. The grid must therefore
    // be added before any other segment.
    p.Frame.GridPrimitives = static_cast<uint32_t>(p.Frame.Primitives.size());

    const int nf = std::min<int>(t.Nf, static_cast<int>(t.TheoryF.size()));
    const int nw = std::min<int>(t.Nw, static_cast<int>(t.TheoryW.size()));
    const std::vector<std::vector<double>>& table = fitted ? t.FitO : t.TheoryO;
    bool sized = static_cast<int>(table.size()) >= nf;
    // Each of the first nf rows must hold at least nw values, since the loops below index them
    // unchecked. A larger table passes, and only its first nf by nw part is used.
    for (int i = 0; sized && i < nf; ++i) sized = static_cast<int>(table[i].size()) >= nw;
    p.SurfaceDrawn = sized && nf > 0 && nw > 0;

    double fmin = kRangeStart, fmax = -kRangeStart, wmin = kRangeStart, wmax = -kRangeStart;
    for (int i = 0; i < nf; ++i) {
        // With the running value as first argument, a NaN in the table loses the comparison and
        // leaves the range unchanged.
        fmin = std::min(fmin, t.TheoryF[i]);
        fmax = std::max(fmax, t.TheoryF[i]);
    }
    for (int j = 0; j < nw; ++j) {
        wmin = std::min(wmin, t.TheoryW[j]);
        wmax = std::max(wmax, t.TheoryW[j]);
    }
    if (p.SurfaceDrawn)
        for (int i = 0; i < nf; ++i)
            for (int j = 0; j < nw; ++j) {
                p.OMin = std::min(p.OMin, table[i][j]);
                p.OMax = std::max(p.OMax, table[i][j]);
            }
    const double fs = spanOf(fmin, fmax), ws = spanOf(wmin, wmax), os = spanOf(p.OMin, p.OMax);
    const auto X = [&](double f) { return (f - fmin) / fs; };
    const auto Y = [&](double o) { return (o - p.OMin) / os; };
    // Depth runs against speed: the lowest speed lies at 0.8 and the highest at 0. For speeds 2 to
    // 10, speed 4 gives 0.8 * (1 - 2 / 8) = 0.6.
    const auto Z = [&](double w) { return kOilFilmDepth * (1 - (w - wmin) / ws); };
    if (p.SurfaceDrawn) {
        // First the lines along force at fixed speed, then those along speed at fixed force. A
        // grid of 3 forces and 4 speeds gives 2 * 4 + 3 * 3 = 17 lines.
        for (int j = 0; j < nw; ++j)
            for (int i = 0; i + 1 < nf; ++i)
                lines.Segment(X(t.TheoryF[i]), Y(table[i][j]), Z(t.TheoryW[j]), X(t.TheoryF[i + 1]),
                              Y(table[i + 1][j]), Z(t.TheoryW[j]), 0, 0, 1);
        for (int i = 0; i < nf; ++i)
            for (int j = 0; j + 1 < nw; ++j)
                lines.Segment(X(t.TheoryF[i]), Y(table[i][j]), Z(t.TheoryW[j]), X(t.TheoryF[i]),
                              Y(table[i][j + 1]), Z(t.TheoryW[j + 1]), 0, 0, 1);
    }
    const int npos = std::min<int>(
        t.Npos,
        static_cast<int>(std::min({t.ForceOs.size(), t.ForceDs.size(), t.OilAct.size(), t.WAct.size()})));
    // Joins neighbouring points, so fewer than two points draw nothing. The scalings come from the
    // theory grid alone, and points beyond its range fall outside the box.
    for (int k = 0; k + 1 < npos; ++k)
        lines.Segment(X(t.ForceOs[k] + t.ForceDs[k]), Y(t.OilAct[k]), Z(t.WAct[k]),
                      X(t.ForceOs[k + 1] + t.ForceDs[k + 1]), Y(t.OilAct[k + 1]), Z(t.WAct[k + 1]), 1, 0, 0);

    // Labels: a grid of one force or speed puts all its labels at the first place.
    const double fullForce = t.TheoryF.empty() || nf < 1 ? 0 : t.TheoryF[nf - 1] - t.TheoryF[0];
    for (int i = 0; i < nf; ++i) {
        TOilFilmLabel label;
        label.Text = OilFilmNumber(t.TheoryF[i], 0);
        // Above 16 forces, every second label moves 16 down and turns blue to keep neighbours
        // apart.
        const bool alternate = nf > 16 && i % 2 == 1;
        // Top follows the index, Left the force value. The product is formed before the integer
        // division: for i = 2 of 5 labels, 420 + 76 * 2 / 4 = 458.
        label.Top = (alternate ? 16 : 0) + (nf > 1 ? 76 * i / (nf - 1) : 0) + 420;
        const double share = fullForce != 0 ? 460 * (t.TheoryF[i] - t.TheoryF[0]) / fullForce : 0;
        // Clamping comes before the cast because converting a double beyond the int range is
        // undefined.
        label.Left = 145 + (std::isfinite(share) ? static_cast<int>(std::clamp(share, -1e6, 1e6)) : 0);
        label.Blue = alternate;
        p.ForceLabels.push_back(label);
    }
    for (int j = 0; j < nw; ++j) {
        TOilFilmLabel label;
        label.Text = OilFilmNumber(t.TheoryW[j], 2);
        const bool alternate = nw > 11 && j % 2 == 1;
        // Both coordinates follow the index here, not the speed value: j = 2 of 5 gives Top 486 -
        // 53 = 433 and Left 640 + 110 = 750.
        label.Top = 486 - (nw > 1 ? 106 * j / (nw - 1) : 0);
        label.Left = (alternate ? 40 : 0) + (nw > 1 ? 220 * j / (nw - 1) : 0) + 640;
        label.Blue = alternate;
        p.SpeedLabels.push_back(label);
    }
    p.MaxText = FormatByMagnitude(static_cast<float>(p.OMax), 200, 5);
    p.MinText = FormatByMagnitude(static_cast<float>(p.OMin), 200, 5);
    return p;
}

}  // namespace qor
