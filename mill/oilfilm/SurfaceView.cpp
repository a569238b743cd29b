/*
 * Turns three curves of an area into a fitted surface and a picture made of coloured line
 * segments. SurfaceDataOf takes the samples with their ranges, FitSurface reduces them to nine
 * coefficients, and CalculateSurfaceGrid evaluates these on a grid that WriteSurfaceTheory stores.
 * PrepareSurfaceFrame draws either the samples as a trace or the grid as a mesh, and
 * SurfaceAxisTexts gives the matching ranges. Results pass from step to step as arguments, so the
 * fit has to come before the grid, and both before a picture that uses them.
 */
#include "mill/oilfilm/SurfaceView.h"

#include <algorithm>
#include <cmath>

#include "analysis/ShownCurveValues.h"
#include "mill/oilfilm/OilFilmFit.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

constexpr float kSurfaceGrey = 0.92f;
// Measured in the unit box, so a step is a five-hundredth of an axis.
constexpr double kTraceStep = 0.002;
// Covers rows o0 to o300, one more than kMaxSurfaceSegments allows.
constexpr int kTheoryRowsCleared = 301;
constexpr int kFewerThanThreeCurves = 1307, kNotAnalog = 551, kUnequalPoints = 530;

// The result serves as a divisor: a flat curve, say 7 to 7, or a range that is not finite gives 1,
// so scaling by it does not divide by zero.
double surfaceSpan(double low, double high) {
    const double span = high - low;
    return std::isfinite(span) && span != 0 ? span : 1.0;
}

// Decides which pair of extremes belongs to the area: one active FFT display or filter is enough
// to select the spectrum range instead of the display range.
bool spectrumOrFilter(int area) {
    const TAreaSettings& s = AreaSettings[area];
    return s.FftAmplitude || s.FftPhase || s.FftDb || s.FftLowPass || s.FftHighPass || s.FftBandPass ||
           s.FftBandStop;
}

class TSegments {
public:
    explicit TSegments(view3d::TFrame3D& frame) : frame_(frame) {}
    // A segment takes the colour of its end point; one with a point that is not finite is left out.
    void Add(double x0, double y0, double z0, double x1, double y1, double z1,
             const view3d::TVertex3D& colour) {
        // One sum tests all nine numbers, because a NaN or an infinity in any term keeps the sum
        // from being finite.
        if (!std::isfinite(x0 + y0 + z0 + x1 + y1 + z1 + colour.R + colour.G + colour.B)) return;
        // Taken before the two points are appended, so it is the index of the first of them.
        const auto first = static_cast<uint32_t>(frame_.Vertices.size());
        view3d::TVertex3D a = colour, b = colour;
        a.X = static_cast<float>(x0), a.Y = static_cast<float>(y0), a.Z = static_cast<float>(z0);
        b.X = static_cast<float>(x1), b.Y = static_cast<float>(y1), b.Z = static_cast<float>(z1);
        frame_.Vertices.push_back(a);
        frame_.Vertices.push_back(b);
        frame_.Primitives.push_back({view3d::TPrimitiveKind::Lines, first, 2});
    }

private:
    view3d::TFrame3D& frame_;
};

view3d::TVertex3D rampOf(double c, bool lowIsRed) {
    view3d::TVertex3D v;
    const double high = std::max(0.0, c), low = std::max(0.0, -c);
    v.R = static_cast<float>(lowIsRed ? low : high);
    v.G = static_cast<float>(1 - std::fabs(c));
    v.B = static_cast<float>(lowIsRed ? high : low);
    return v;
}

std::string rangeText(const std::string& name, double lo, double hi, const std::string& unit) {
    return name + " : " + OilFilmNumber(lo, 3) + " ~ " + OilFilmNumber(hi, 3) + " " + unit;
}

}  // namespace

// A slot without a curve buffer yields 0, the same as from GetCurveMin, which makes an empty range
// that surfaceSpan turns into 1.
double GetCurveMax(int area, int slot) {
    const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
    if (info == nullptr) return 0;
    return spectrumOrFilter(area) ? info->SpectrumMax : info->DisplayMax;
}

double GetCurveMin(int area, int slot) {
    const TCurveBufferInfo* info = CurveBufferOf(CurveSlots[area][slot]);
    if (info == nullptr) return 0;
    return spectrumOrFilter(area) ? info->SpectrumMin : info->DisplayMin;
}

// The order matters: the area is validated before its slots are read, and the value kinds are
// checked before the sample counts are compared.
int SurfaceAreaRefusal(int area) {
    if (!IsValidArea(area) || CountedSlots(area) < 3) return kFewerThanThreeCurves;
    for (int slot = 1; slot <= 3; ++slot)
        if (CurveSlots[area][slot].ValueKind != kValueKindNumber) return kNotAnalog;
    // Slot 1 sets the count the other two must equal; a single sample is refused too, since a
    // trace needs two points.
    const int n = ShownSampleCount(area, 1);
    if (n <= 1 || ShownSampleCount(area, 2) != n || ShownSampleCount(area, 3) != n) return kUnequalPoints;
    return 0;
}

TSurfaceData SurfaceDataOf(int area) {
    ExpectCurveDataHeld("an area's shown values taken for a surface");
    TSurfaceData d;
    d.Area = area;
    // A refused area still returns its number, with the default LastIndex of -1, so loops over the
    // samples do not run.
    if (SurfaceAreaRefusal(area) != 0) return d;
    d.XData = ShownCurveValues(area, 1);
    d.YData = ShownCurveValues(area, 2);
    d.ZData = ShownCurveValues(area, 3);
    d.FirstIndex = 0;
    // The shortest of the three vectors sets the end, so one index is valid in all of them.
    d.LastIndex = static_cast<int>(std::min({d.XData.size(), d.YData.size(), d.ZData.size()})) - 1;
    d.MaxX = GetCurveMax(area, 1), d.MinX = GetCurveMin(area, 1);
    d.MaxY = GetCurveMax(area, 2), d.MinY = GetCurveMin(area, 2);
    d.MaxZ = GetCurveMax(area, 3), d.MinZ = GetCurveMin(area, 3);
    return d;
}

// Digits are tried in ascending order and a later hit overwrites an earlier one: "F2 No5" gives 5,
// whatever the order in the name.
int StandFromName(const std::string& name, int current) {
    int stand = current;
    for (char digit = '0'; digit <= '9'; ++digit)
        if (name.find(digit) != std::string::npos) stand = digit - '0';
    return stand;
}

// The lower limit also keeps the n - 1 divisors of CalculateSurfaceGrid at 4 or more.
int ClampSurfaceSegments(int n) {
    return std::clamp(n, kMinSurfaceSegments, kMaxSurfaceSegments);
}

// The sum is formed first and then narrowed to float; a is added, so a caller that wants an offset
// removed passes it negated.
float FitValue(const std::vector<double>& coefficients, float x, float z, float a) {
    return static_cast<float>(SurfaceValue(coefficients, x, z) + a);
}

bool FitSurface(const TSurfaceData& data, const TSurfaceSettings& s, std::vector<double>& coefficients,
                std::string& formula) {
    std::vector<std::vector<double>> m(kSurfaceTerms, std::vector<double>(kSurfaceTerms, 0.0));
    std::vector<double> v(kSurfaceTerms, 0.0);
    // The end is checked against the vectors again, as the caller may have filled LastIndex by
    // hand. The size becomes an int before 1 is taken off, so empty data gives -1 rather than a
    // huge unsigned number.
    const int last = std::min<int>(
        data.LastIndex,
        static_cast<int>(std::min({data.XData.size(), data.YData.size(), data.ZData.size()})) - 1);
    for (int k = std::max(data.FirstIndex, 0); k <= last; ++k) {
        // The powers of x and z are narrowed to float before the products are formed, which
        // matches the float arguments of FitValue.
        const auto x = static_cast<float>(GeneralPower(data.XData[k] - s.OffsetX, s.ExpX));
        const auto z = static_cast<float>(GeneralPower(data.ZData[k] - s.OffsetZ, s.ExpZ));
        const double y = GeneralPower(data.YData[k] - s.OffsetY, s.ExpY);
        if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(y))
            continue;  // NaN samples are no values
        // The order of these terms fixes the order of the coefficients, so it has to agree with
        // SurfaceValue and SurfaceFormulaText.
        const float phi[kSurfaceTerms] = {1, x, z, x * x, x * z, z * z, x * x * z, x * z * z, x * x * z * z};
        for (int r = 0; r < kSurfaceTerms; ++r) {
            // Builds the normal equations: m sums the products of every pair of terms, v the
            // products of each term with y. Memory stays at nine by nine however many samples
            // there are.
            for (int c = 0; c < kSurfaceTerms; ++c) m[r][c] += static_cast<double>(phi[r]) * phi[c];
            v[r] += phi[r] * y;
        }
    }
    // The solver leaves the solution in v; on failure the caller's coefficients and formula stay
    // untouched.
    if (!GaussJordanSolve(m, v)) return false;
    coefficients = v;
    formula = SurfaceFormulaText(v, "Y", "X", "Z");
    return true;
}

TSurfaceGrid CalculateSurfaceGrid(const std::vector<double>& coefficients, const TSurfaceSettings& s) {
    TSurfaceGrid g;
    const int nf = ClampSurfaceSegments(s.Nf), nw = ClampSurfaceSegments(s.Nw);
    // Slope of the line from the origin through the offset point; 40000 and 4.5 give about 8889
    // per unit of speed.
    const double ratio = static_cast<double>(s.XMin) / s.ZMin;
    for (int r = 0; r < nf; ++r) g.Forces.push_back(s.X1 + (static_cast<double>(s.X2) - s.X1) / (nf - 1) * r);
    for (int i = 0; i < nw; ++i) g.Speeds.push_back(s.Z1 + (static_cast<double>(s.Z2) - s.Z1) / (nw - 1) * i);
    g.G.assign(nf, std::vector<double>(nw, 0.0));
    for (int r = 0; r < nf; ++r) {
        const auto x = static_cast<float>(g.Forces[r]);
        // Each force has its own offset, the fitted value where that force meets the line: force
        // 20000 is read at speed 2.25. Subtracting it makes the surface zero along the line.
        const float offset =
            s.OffsetPoint ? FitValue(coefficients, x, static_cast<float>(x / ratio), 0) : 0.0f;
        g.LastOffset = offset;
        for (int i = 0; i < nw; ++i) {
            g.G[r][i] = FitValue(coefficients, x, static_cast<float>(g.Speeds[i]), -offset);
            // The value stays in the grid but does not widen the range, which would spoil the
            // scaling of the whole picture.
            if (!std::isfinite(g.G[r][i])) continue;
            g.GMax = std::max(g.GMax, g.G[r][i]);
            g.GMin = std::min(g.GMin, g.G[r][i]);
        }
    }
    return g;
}

std::string SurfaceAxisValue(const std::vector<double>& values, const std::string& unit) {
    std::string text = ",";
    for (size_t k = 0; k < values.size() && k < static_cast<size_t>(kSurfaceFileLimit); ++k)
        text += OilFilmNumber(values[k], 3) + ",";
    return text + unit;
}

bool WriteSurfaceTheory(const std::string& folder, int stand, const TSurfaceGrid& grid,
                        const std::string& forceUnit, const std::string& thicknessUnit,
                        const std::string& speedUnit) {
    IniFile ini(OilFilmFilePath(folder, stand));
    // The grid is cut, not thinned: with 40 forces the file gets the first 20, and Nf states 20.
    const int nf = std::min<int>(static_cast<int>(grid.Forces.size()), kSurfaceFileLimit);
    const int nw = std::min<int>(static_cast<int>(grid.Speeds.size()), kSurfaceFileLimit);
    ini.writeString("Theory", "Nf", "," + std::to_string(nf));
    ini.writeString("Theory", "Nw", "," + std::to_string(nw));
    ini.writeString("Theory", "f", SurfaceAxisValue(grid.Forces, forceUnit));
    ini.writeString("Theory", "w", SurfaceAxisValue(grid.Speeds, speedUnit));
    // Rows of an earlier, larger grid would otherwise remain behind the new ones.
    for (int k = 0; k < kTheoryRowsCleared; ++k) ini.deleteKey("Theory", "o" + std::to_string(k));
    for (int r = 0; r < nf; ++r) {
        std::string row = ",";
        for (int i = 0; i < nw; ++i) row += OilFilmNumber(grid.G[r][i], 3) + ",";
        ini.writeString("Theory", "o" + std::to_string(r), row + thicknessUnit);
    }
    if (ini.updateFile()) return true;
    ReportOilFilmWriteFailure(ini.fileName(), ini.writeOutcome());
    return false;
}

view3d::TFrame3D PrepareSurfaceFrame(const TSurfaceData& data, const TSurfaceSettings& s,
                                     const std::vector<double>& coefficients, const TSurfaceGrid& grid) {
    view3d::TFrame3D frame;
    frame.Drawn = true;
    TSegments seg(frame);
    const view3d::TVertex3D grey{0, 0, 0, kSurfaceGrey, kSurfaceGrey, kSurfaceGrey};
    const double depth = s.Depth;
    // Eleven lines each way rule the floor and walls of the box, in which x and y run from 0 to 1
    // and z from 0 to depth.
    for (int k = 0; k <= 10; ++k) {
        const double v = k / 10.0;
        seg.Add(0, v, 0, 1, v, 0, grey);
        seg.Add(v, 0, 0, v, 1, 0, grey);
        seg.Add(0, v, 0, 0, v, depth, grey);
        seg.Add(v, 0, 0, v, 0, depth, grey);
    }
    for (int k = 0; k <= 5; ++k) {
        const double z = depth * k / 5;
        seg.Add(0, 0, z, 0, 1, z, grey);
        seg.Add(0, 0, z, 1, 0, z, grey);
    }
    // Remembers where the box ends: 44 lines from the first loop and 12 from the second, with a
    // finite depth.
    frame.GridPrimitives = static_cast<uint32_t>(frame.Primitives.size());

    if (s.CurveType != 2) {
        const double xs = surfaceSpan(data.MinX, data.MaxX), ys = surfaceSpan(data.MinY, data.MaxY);
        const double zs = surfaceSpan(data.MinZ, data.MaxZ), half = ys / 2, mid = (data.MaxY + data.MinY) / 2;
        const int last = std::min<int>(
            data.LastIndex,
            static_cast<int>(std::min({data.XData.size(), data.YData.size(), data.ZData.size()})) - 1);
        double px = -100, py = 0, pz = -100;
        for (int k = std::max(data.FirstIndex, 0); k <= last; ++k) {
            const double x = (data.XData[k] - data.MinX) / xs;
            // The z axis is mirrored, so the smallest z value lies at full depth and the largest
            // at 0.
            const double z = 1 - (data.ZData[k] - data.MinZ) / zs;
            double y = data.YData[k];
            if (s.CurveType == 1) {
                // Samples get the same transform as in FitSurface; the inverse power and the y
                // offset then bring the fitted value back to the units of the curve.
                const auto fx = static_cast<float>(GeneralPower(data.XData[k] - s.OffsetX, s.ExpX));
                const auto fz = static_cast<float>(GeneralPower(data.ZData[k] - s.OffsetZ, s.ExpZ));
                y = GeneralPower(FitValue(coefficients, fx, fz, 0), 1.0 / s.ExpY) + s.OffsetY;
            }
            y = (y - data.MinY) / ys;
            if (k == data.FirstIndex) {
                px = x, py = y, pz = z;
                continue;
            }
            // Skipped samples do not move px and pz, so slow drift adds up until it is drawn. A
            // NaN fails both comparisons, reaches Add and leaves a gap there.
            if (std::fabs(x - px) < kTraceStep && std::fabs(z - pz) < kTraceStep) continue;
            // The colour follows the measured y even when the height is the fitted one.
            seg.Add(px, py, pz * depth, x, y, z * depth, rampOf((data.YData[k] - mid) / half, false));
            px = x, py = y, pz = z;
        }
        return frame;
    }
    const int nf = static_cast<int>(grid.Forces.size()), nw = static_cast<int>(grid.Speeds.size());
    // Protects the divisions by nf - 1 and nw - 1 below, and covers a grid that was not
    // calculated.
    if (nf < 2 || nw < 2) return frame;
    const double gs = surfaceSpan(grid.GMin, grid.GMax), mid = (grid.GMax + grid.GMin) / 2;
    const auto point = [&](int r, int i, double& x, double& y, double& z) {
        x = static_cast<double>(r) / (nf - 1);
        y = (grid.G[r][i] - grid.GMin) / gs;
        z = (1 - static_cast<double>(i) / (nw - 1)) * depth;
    };
    // Low values are red here, the reverse of the trace.
    const auto colour = [&](int r, int i) { return rampOf((grid.G[r][i] - mid) / (gs / 2), true); };
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    // Lines along the speed for each force, then lines along the force for each speed; 10 by 20
    // points give 190 + 180 segments.
    for (int r = 0; r < nf; ++r)
        for (int i = 0; i + 1 < nw; ++i) {
            point(r, i, x0, y0, z0);
            point(r, i + 1, x1, y1, z1);
            seg.Add(x0, y0, z0, x1, y1, z1, colour(r, i + 1));
        }
    for (int i = 0; i < nw; ++i)
        for (int r = 0; r + 1 < nf; ++r) {
            point(r, i, x0, y0, z0);
            point(r + 1, i, x1, y1, z1);
            seg.Add(x0, y0, z0, x1, y1, z1, colour(r + 1, i));
        }
    return frame;
}

std::vector<std::string> SurfaceAxisTexts(const TSurfaceData& data, const TSurfaceSettings& s,
                                          const TSurfaceGrid& grid) {
    const auto name = [&](int slot) {
        return IsValidArea(data.Area) ? CurveSlots[data.Area][slot].Name.str() : "";
    };
    const auto unit = [&](int slot) {
        return IsValidArea(data.Area) ? CurveSlots[data.Area][slot].Unit.str() : "";
    };
    if (s.CurveType != 2)
        return {rangeText(name(1), data.MinX, data.MaxX, unit(1)),
                rangeText(name(2), data.MinY, data.MaxY, unit(2)),
                rangeText(name(3), data.MinZ, data.MaxZ, unit(3))};
    // The surface shows the ranges it was calculated for, not those of the samples; the order x,
    // y, z is the one Draw3D relies on.
    return {rangeText(name(1), s.X1, s.X2, unit(1)),
            rangeText(name(2) + (s.OffsetPoint ? "-Yoffset" : ""), grid.GMin, grid.GMax, unit(2)),
            rangeText(name(3), s.Z1, s.Z2, unit(3))};
}

}  // namespace qor
