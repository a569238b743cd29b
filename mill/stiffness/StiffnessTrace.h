#pragma once
// The mill stiffness trace evaluation, without a window: for each area of a stiffness calibration the
// rolling force and roll-gap position of the operator side (slots 1, 2) and the drive side (3, 4), an
// optional calibration-running bit curve (slot 5) and the roll diameters (6..9). It finds the stretch range
// of the calibration, fits force against position per side and fills the report's placeholders and its
// picture of up to eight cells.
#include <QImage>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/NumberFieldChecks.h"

class QPainter;

namespace qor {

// Expression 1 "f = k * s + b", expression 2 "s = c0 + c1 * f + c2 * sqrt(f)".
enum class TStiffnessExpression { Linear = 1, Polynomial = 2 };

extern float StiffnessForceMin;  // kN per side; 2500 at start
// The force minimum as the window takes it: a single-precision number of 0 kN or more.
TNumberRule StiffnessForceMinRule();

inline constexpr int kStiffnessReportAreas = 8;

// Slot types that count as analog curves: 0..6, 10, 11, 18, 19.
bool IsAnalogSlotType(uint8_t slotType);

// The first failing check of an area as its message line ("n" + the text), empty when the area can be
// evaluated: at least 4 curves, time view, slots 1..4 analog, samples in slot 1.
std::string StiffnessAreaCheck(int area);

struct TStiffnessRange {
    bool Fitted = false;  // a range of at least seven samples
    int32_t Start = 0, End = 0;
    // Os force (its square root for expression 2), Os position, Ds force (root), Ds position over the range.
    std::array<std::vector<double>, 4> Arrays;
    std::array<double, 4> Min{}, Max{};              // of the raw curves of slots 1..4 over the range
    double ROs = 0, RDs = 0;                         // correlations of expression 1
    std::array<std::optional<double>, 4> Diameters;  // slots 6..9 at the start sample, when the area has them
    double StartTime = 0, EndTime = 0;
};

// The stretch range of an area and its arrays (monitoring is checked by the caller).
TStiffnessRange StiffnessRegression(int area, TStiffnessExpression expression, float forceMin);

// Short curve name for the formula lines: the first two characters without "[PI]", the prefix, and the
// side marks "os", "ds", "ws" that the name holds.
std::string NameCalc(const std::string& prefix, const std::string& name);

// Coefficients of one side: expression 1 (b, k); expression 2 (c0, c1 the sqrt f term, c2 the f term).
using TSideFit = std::array<double, 3>;
TSideFit FitStiffnessSide(const TStiffnessRange& range, TStiffnessExpression expression, int side);

// The placeholders of a fitted area i and the emptied placeholders of an area that was not fitted.
std::vector<std::pair<std::string, std::string>> FittedAreaPlaceholders(int i, int area,
                                                                        TStiffnessExpression expression,
                                                                        const TStiffnessRange& range,
                                                                        const TSideFit& os,
                                                                        const TSideFit& ds);
std::vector<std::pair<std::string, std::string>> EmptiedAreaPlaceholders(int i,
                                                                         TStiffnessExpression expression);

// Draws one side of the cell of area i (1..8) into the 650 x 960 picture.
void DrawStiffnessCell(QPainter& dc, int i, int area, const TStiffnessRange& range,
                       TStiffnessExpression expression, int side, const TSideFit& fit);
inline constexpr int kStiffnessPictureWidth = 650;
inline constexpr int kStiffnessPictureHeight = 960;

// The report name the save dialog proposes: name + "[linearity]" or "[polynomial]" + " yyyymmdd_hhmmss".
std::string StiffnessReportName(const std::string& name, TStiffnessExpression expression, double now);

// The whole evaluation of up to eight areas: the picture and every placeholder of the report.
struct TStiffnessReport {
    QImage Picture;
    std::vector<std::pair<std::string, std::string>> Replacements;
    int FittedAreas = 0;
};
TStiffnessReport BuildStiffnessReport(const std::string& title, TStiffnessExpression expression,
                                      float forceMin);

}  // namespace qor
