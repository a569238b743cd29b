#pragma once
// The figures of the hydraulic-cylinder tests, computed from plain sample arrays so that they can be
// checked without a window: the result line of the frequency-band test, the step search of the
// step-response test and the stroke search, fits and hysteresis of the hysteresis test.
#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// "T=%.3fms  f=%.3fHz  PPref=%.3f%s  PPact=%.3f%s  PPact/ref=%.3f" for cursors x1 and x2 (date-times) one
// period apart and the maxima of the reference and the actual value between them. A zero period shows
// f = 0 and a zero reference maximum a ratio of 0, rather than infinities.
std::string FrequencyResultLine(double x1Time, double x2Time, double ppRef, const std::string& refUnit,
                                double ppAct, const std::string& actUnit);

// The response of the actual value to a step of the reference within first .. last (sample indexes).
struct TStepResponse {
    double R0 = 0;  // reference at the first index
    double D = 0;   // step height: the reference's latest deviation from R0 (signed)
    int32_t Start = -1;
    int32_t Rise10 = -1;  // first sample past 10 % of the step
    int32_t Rise90 = -1;  // first sample past 90 % of the step
    int32_t Peak = -1;    // first local extreme from the 90 % sample on
    double PeakValue = 0;
    // A step whose four events were all found; anything else is refused rather than drawn.
    bool Complete() const { return Start >= 0 && Rise10 >= 0 && Rise90 >= 0 && Peak >= 0 && D != 0; }
    // (peak - R0 - D) x 100 / D: positive when the actual value overshoots, rising or falling.
    double OvershootPercent() const { return D != 0 ? (PeakValue - R0 - D) * 100 / D : 0; }
};
// Both arrays are read only where both have samples; first and last are clamped to them.
TStepResponse FindStepResponse(const std::vector<float>& reference, const std::vector<float>& actual,
                               int64_t first, int64_t last);

// The rising and the falling stroke of a position reference (sample indexes; 0 where not found).
struct TStrokes {
    int32_t UpStart = 0;
    int32_t UpEnd = 0;
    int32_t DownStart = 0;
    int32_t DownEnd = 0;
    bool Valid() const { return 0 < UpStart && UpStart < UpEnd && UpEnd < DownStart && DownStart < DownEnd; }
};
// A stroke begins 20 samples after the next 20 samples first all stay at or beyond the current one, and
// ends where they no longer do.
TStrokes FindStrokes(const std::vector<float>& reference, int64_t first, int64_t last);

inline constexpr int kHysteresisTerms = 25;
inline constexpr int kHysteresisPositions = 101;

// The least-squares polynomial of 25 terms (degree 24) of y over x on one stroke, kept in the Legendre
// basis over the stroke's own range mapped onto [-1, 1]; Value maps its argument alike.
struct TStrokeFit {
    std::vector<double> Coefficients;
    double XMin = 0;
    double XMax = 0;
    double Value(double x) const;
};
enum class TStrokeFitResult { Fitted, TooFewPoints, NoSolution };
// Fits the points from .. to (inclusive); more than 25 points with more than one position are needed.
TStrokeFitResult FitStroke(const std::vector<float>& x, const std::vector<float>& y, int32_t from, int32_t to,
                           TStrokeFit& fit);

struct THysteresis {
    double Value = 0;     // largest force difference of the two fits
    double Position = 0;  // where it lies (the first maximum)
};
// The two fits compared at 101 positions between the strokes' outer ends.
THysteresis CompareStrokeFits(const TStrokeFit& up, const TStrokeFit& down, double lo, double hi);

}  // namespace qor
