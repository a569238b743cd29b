#pragma once
// The figures of the strip quality report, from the curves of one area: the strip found by a threshold on
// the length curve, the thickness deviation and width over the strip body (the strip without head and
// tail), the texts taken at the strip start and the report's default name. Area layout by slot: 1 length
// act (m), 2 thickness deviation (um), 3 width act (mm), 4 thickness set (mm), 5 width set (mm), 6 coil id
// and 7 alloy code (optional text curves).
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qor {

// Values kept for the program's lifetime: the last threshold, head, tail and tolerance and the length
// range of the last strip.
struct TStripSettings {
    float Threshold = 0;
    float HeadLength = 10.0f;
    float TailLength = 10.0f;
    float DeviationTolerance = 30.0f;
    float LengthMax = 0;
    float LengthMin = 0;
};
extern TStripSettings StripSettings;

// The strip of the last report: sample indexes in slot 1's buffer and the times of the two ends.
struct TStripRun {
    int32_t Start = 0;
    int32_t End = 0;
    double StartTime = 0;
    double EndTime = 0;
};

// A slot counts as present when its connection (port) and its slot number are both above 0.
bool StripSlotPresent(int area, int slot);

// Finds the run of slot 1 samples inside the criterion (">": above the threshold, "<": below) that
// contains the view's begin and end. Another criterion text leaves the indexes as they are (the times
// follow them); a length curve without samples changes nothing. The view edges are clamped to the samples.
void FindStrip(int area, const std::string& criterion, float threshold, TStripRun& run);

// The length range of the strip (slot 1 over the run's samples); 0, 0 when there is none.
std::pair<float, float> StripLengthRange(int area, const TStripRun& run);

struct TStripStatistics {
    double DeviationMax = 0;
    double DeviationMin = 0;
    double MeanDeviation = 0;
    double MeanWidth = 0;
    double InTolerancePercent = 0;
    double BodyLength = 0;  // sum of the length increments of the body samples
};
// Length-weighted statistics over the body samples head < length < max length - tail; every sample read
// lies within the length, deviation and width curves, and the last sample's increment is 0.
TStripStatistics StripBodyStatistics(int area, const TStripRun& run, const TStripSettings& settings);

// The texts the report takes at the strip start: thickness "%.2f", width "%.0f", coil id and alloy code
// (trimmed; empty where the slot is missing).
struct TStripTexts {
    std::string Thickness;
    std::string Width;
    std::string CoilId;
    std::string Alloy;
};
TStripTexts StripStartTexts(int area, const TStripRun& run);

// coil id + " " + alloy + " " + thickness with "_" for "." + "x" + width + " yyyymmdd_hhmmss" + extension;
// a part the strip lacks is left out with its blank (and the "x" with a missing thickness or width).
std::string StripReportName(const TStripTexts& texts, double startTime, const std::string& extension);

// Every character outside '0' to '9' replaced by '0' (length kept).
std::string DigitsOnly(const std::string& text);
// An EAN-13 barcode holds at most 13 digits.
inline constexpr size_t kCoilIdDigitsMax = 13;

// The placeholders of the strip template and their texts, in the order the report replaces them.
std::vector<std::pair<std::string, std::string>> StripPlaceholders(const TStripTexts& texts,
                                                                   const TStripStatistics& statistics,
                                                                   const TStripSettings& settings,
                                                                   const TStripRun& run);

// The deviation picture: the strip's deviation (slot 2) over its length (slot 1), ymin .. ymax um, W x H.
// Sets the length range of the settings.
void DrawStripDeviation(int area, QPainter& dc, double ymax, double ymin, int W, int H, const TStripRun& run,
                        TStripSettings& settings);

// The barcode picture: 70 x 100, the coil id's digits as EAN-13 read from bottom to top; an empty frame
// (white) when there is no coil id. Throws the encoder's error for a text of more than 13 digits.
QImage StripBarcodePicture(const std::string& coilId);

}  // namespace qor
