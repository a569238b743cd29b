#pragma once
// The strip quality report of one area: the strip found in the length curve, the deviation picture, the
// body statistics, the coil id as an EAN-13 barcode, and the strip template filled with them. Refusals and
// failures are shown in boxes owned by ReportOwnerWindow; nothing is written before the user has named the
// document and every check has passed.
#include <cstdint>
#include <string>

#include "mill/WordReport.h"
#include "mill/quality/StripQuality.h"
#include "model/NumberFieldChecks.h"

namespace qor {

// What the report setup dialog holds.
struct TStripReportInput {
    std::string Criterion = ">";  // ">" or "<"; any other text keeps the previous strip
    std::string ThresholdText;    // blanks are removed before conversion
    std::string HeadText;
    std::string TailText;
    std::string ToleranceText;
    bool Print = false;
};

// The refusal of the menu command: an area that cannot hold the report's curves (fewer than five, or a text
// curve among the first five) does not fit.
bool StripAreaFits(int area);

// Head and tail are lengths along a strip (m), none longer than the longest coil a mill rolls; the tolerance
// is a thickness deviation (um): above 0, since nothing lies within a tolerance of 0, and below a centimetre.
TNumberRule StripEndLengthRule();
TNumberRule StripToleranceRule();

TReportOutcome StripQualityReport(int16_t area, const TStripReportInput& input, TStripRun& run);

}  // namespace qor
