#pragma once
// The hydraulic-cylinder reports of the selected area: the simple tests that need no dialog (one row of
// cursor statistics per curve), the start-up friction and frequency-band tests (one picture per run into
// a document that collects the runs), the step-response test and the hysteresis test. Each checks the
// area, draws its pictures and runs the report; refusals are shown in the report owner's message boxes
// (ReportOwnerWindow), except those of the hysteresis test, which go to its result lines.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mill/WordReport.h"
#include "mill/cylinder/CylinderEvaluations.h"

namespace qor {

using TPlaceholders = std::vector<std::pair<std::string, std::string>>;

// x2 - x1 as "hh:mm:ss.zzz"; whole days are dropped.
std::string CursorSpanText(double x1Time, double x2Time);
// "<Fn0>" .. "<Fn8>" of every curve of the area, then empty texts for the rows up to 8 the area lacks. Also
// refreshes the panel's readouts of every curve at the two cursors.
TPlaceholders CylinderCurvePlaceholders(int area);
// The test with the statistics of the area's curves between the cursors ("Cylinder max pressure", ...).
TReportOutcome CylinderReport(int16_t area, const std::string& testName);

enum class TFramedTest { Frictional, Frequency };
// One run of the friction or frequency-band test: item 0..2 picks the frame (and the frequency line).
TReportOutcome RunFramedTest(TFramedTest test, int16_t area, const std::string& caption, int item);

// One run of the step-response test: item 0..5 picks the frame, itemText is written into the picture.
TReportOutcome RunStepTest(int16_t area, const std::string& caption, int item, const std::string& itemText);

// The figures of one hysteresis run, kept between the test and its report.
struct THysteresisRun {
    TStrokes Strokes;
    THysteresis Result;
    double StartTime = 0;
    double DurationS = 0;
};
// Checks the area, finds the strokes and fits them; appends its result or refusal lines. False on refusal.
bool EvaluateHysteresis(int16_t area, THysteresisRun& run, std::vector<std::string>& lines);
TReportOutcome HysteresisReport(int16_t area, const std::string& caption, const THysteresisRun& run,
                                bool print);

}  // namespace qor
