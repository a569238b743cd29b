#pragma once
// The oil-film surface view without its window: three curves of an area as points in space (slot 1 x, the
// roll force; slot 2 y, the oil-film thickness; slot 3 z, the roll speed), a nine-term biquadratic fit of
// a power-transformed y over power-transformed x and z, the fitted surface evaluated on a force-speed grid
// and written as the theory grid of the stand's oil-film file, and the picture as a list of coloured
// line segments in the 3D view's box.
#include <string>
#include <vector>

#include "analysis/View3DFrame.h"

namespace qor {

inline constexpr int kMinSurfaceSegments = 5;
inline constexpr int kMaxSurfaceSegments = 300;
inline constexpr int kSurfaceFileLimit = 20;  // forces and speeds that reach the file

struct TSurfaceData {
    int Area = 1;
    std::vector<float> XData, YData, ZData;
    int FirstIndex = 0, LastIndex = -1;
    double MaxX = 0, MinX = 0, MaxY = 0, MinY = 0, MaxZ = 0, MinZ = 0;
};

struct TSurfaceSettings {
    int CurveType = 0;  // 0 raw trace, 1 trace at the fitted height, 2 calculated surface
    float ExpX = 1, ExpY = 1, ExpZ = 1;
    float OffsetX = 0, OffsetY = 0, OffsetZ = 0;
    int Nf = 10, Nw = 20;
    float X1 = 5000, X2 = 40000, Z1 = 4.5f, Z2 = 40;
    float XMin = 40000, ZMin = 4.5f;  // the offset point
    bool OffsetPoint = true;
    double Depth = 0.5;
};

// The data of an area's first three curves as the area shows them, with the ranges of GetCurveMax and
// GetCurveMin. An empty result (LastIndex < FirstIndex) when the curves cannot be shown. Taken with the curve
// data held (TakenWithCurveData).
TSurfaceData SurfaceDataOf(int area);
// The refusal text position of the "3D Surface" command for the area (1307, 551 or 530), 0 when it fits.
int SurfaceAreaRefusal(int area);
double GetCurveMax(int area, int slot);
double GetCurveMin(int area, int slot);

// The stand number a curve name names: its highest digit; the current number when it holds none.
int StandFromName(const std::string& name, int current);
// Grid segment counts are kept within 5..300.
int ClampSurfaceSegments(int n);

// Least-squares fit of the nine coefficients; false after "Singular matrix." (the formula text is then
// left as it was).
bool FitSurface(const TSurfaceData& data, const TSurfaceSettings& settings, std::vector<double>& coefficients,
                std::string& formula);
float FitValue(const std::vector<double>& coefficients, float x, float z, float a);

struct TSurfaceGrid {
    std::vector<double> Forces, Speeds;
    std::vector<std::vector<double>> G;  // [force][speed]
    double GMin = 1e31, GMax = -1e31;
    double LastOffset = 0;  // the offset of the last row ("Yoffset=")
};
TSurfaceGrid CalculateSurfaceGrid(const std::vector<double>& coefficients, const TSurfaceSettings& settings);

// Writes Nf, Nw, f, w and the o rows of [Theory] (at most 20 forces and speeds) into the stand's file in
// the folder; false, after one message box, when the file cannot be written.
bool WriteSurfaceTheory(const std::string& folder, int stand, const TSurfaceGrid& grid,
                        const std::string& forceUnit, const std::string& thicknessUnit,
                        const std::string& speedUnit);
// The "f" or "w" value as written: ",", each value "%.3f,", then the unit.
std::string SurfaceAxisValue(const std::vector<double>& values, const std::string& unit);

// The picture of the curve type; for types 1 and 2 the coefficients are those of FitSurface.
view3d::TFrame3D PrepareSurfaceFrame(const TSurfaceData& data, const TSurfaceSettings& settings,
                                     const std::vector<double>& coefficients, const TSurfaceGrid& grid);

// "name : lo ~ hi unit" axis texts (x, y, z) of the picture.
std::vector<std::string> SurfaceAxisTexts(const TSurfaceData& data, const TSurfaceSettings& settings,
                                          const TSurfaceGrid& grid);

}  // namespace qor
