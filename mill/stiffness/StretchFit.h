#pragma once
// The stretch and stiffness fit of one stand, without a window: the measured points of a stretch test
// (force against net opening, the force rising and then falling) for one side, the fitted curve
// s(F) = c0 + c1 F + c2 sqrt F or its slope dF/ds (the mill stiffness), and the result lines at the
// stand's mark forces. The data are OilFilmTable as LoadOilFilmCsv left it.
#include <array>
#include <string>
#include <vector>

namespace qor {

enum class TStretchSide { Os = 0, Ds = 1, Both = 2 };

struct TChartPoint {
    double X = 0, Y = 0;
};

// Force step of the drawn curve, the side's text and the share of a mark force the side carries.
struct TSideSettings {
    float ForceStep = 1000;
    std::string SideText = "Os+Ds";
    float SideFactor = 1;
};
TSideSettings SideSettingsOf(TStretchSide side);
const std::array<double, 3>& SideCoefficients(TStretchSide side);

// The measured point k of the side: (force kN, net stretch mm), single precision as the window holds them.
std::vector<TChartPoint> MeasuredStretchPoints(TStretchSide side);

// The rising half (k below n div 2) and the falling half. In stiffness mode each point becomes the slope
// to its successor within the same half; a step without stretch change has no slope and is left out.
struct TMeasuredSeries {
    std::vector<TChartPoint> Rise, Drop;
};
TMeasuredSeries MeasuredSeriesOf(const std::vector<TChartPoint>& points, bool stiffness);

// The coefficients of the three edits: strict numbers; from the first text that is no number on, the
// coefficients are 0.
std::array<double, 3> CoefficientsFromTexts(const std::string& c0, const std::string& c1,
                                            const std::string& c2);

// The drawn fit curve: 25 points at i x forceStep; a flat curve gets (0, 0), (0.1, v) before and
// (25 step + 0.1, 2 v) after, so that the axis has a range. Values that are not finite are left out.
std::vector<TChartPoint> FitCurvePoints(const std::array<double, 3>& c, float forceStep, bool stiffness);

// The result block of one draw for the stand and side: the header line (when there are actual points),
// one line per mark force and a closing empty line; MarkStretch and MarkStiffness are filled. Without
// actual points there is no speed for the oil film, and the lines end after the stiffness.
std::vector<std::string> StretchResultLines(int stand, TStretchSide side, const std::array<double, 3>& c);

// The coefficient as the edits show it ("%.9f").
std::string CoefficientEditText(double c);

}  // namespace qor
