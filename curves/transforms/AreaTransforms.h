#pragma once
// Area transforms: an area in a spectrum view (FFT amplitude, phase or dB, possibly one of six spectrum
// evaluations) or an FFT filter view (low pass, high pass, band pass, band stop) shows, instead of its
// curves' samples, a window of each curve transformed by the FFT. The transform of every curve is kept per
// curve buffer in the stores below; GetTransformedValue turns one bin into the value the views draw and the
// statistics and tools measure.
//
// Bin k of a real signal mirrors bin N - k: the upper half of the bins is recorded at the frequencies of
// the lower half in reverse order, so that the filters keep the spectrum conjugate-symmetric and an
// inverse transform of a filtered real signal stays real.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/FftRoutines.h"

namespace qor {

// ---- Stores, per curve buffer; grown when shorter than needed, never shrunk ----
extern std::array<TComplexArray, kCurveBufferCount> SpectrumBins;
extern std::array<std::vector<float>, kCurveBufferCount> SpectrumFrequencies;  // Hz of each bin
extern std::array<std::vector<double>, kCurveBufferCount> FilterTimes;         // date-time of each sample

// ---- Settings and state ----
extern std::atomic<bool> TimeAxisActive;  // transforms are computed only while set (true at start)
// TransformBusy (datasources/CoordinationFlags.h) is set while a computation runs.
extern float FftMaxComputingTime;    // s, 600 at start: the longest span transformed (fixed period)
extern float FftMaskFrequency;       // Hz, 0.1 at start: the low end of the spectrum views' x range
extern double MaxSpectrumFrequency;  // Hz, the largest SpectrumSpan of the spectrum areas

// Spectrum evaluations (TAreaSettings::SpectrumMode).
enum TSpectrumMode : uint8_t {
    kSpectrumPlain = 0,
    kSpectrumPsd = 1,
    kSpectrumMeanFrequency = 2,
    kSpectrumFundamentalAmplitude = 3,
    kSpectrumPhaseDifference = 4,
    kSpectrumFundamentalFrequency = 5,
    kSpectrumHalfPeakToPeak = 6,
};

bool AreaHasSpectrumView(int area);  // FFT amplitude, phase or dB
bool AreaHasFilterView(int area);    // one of the four FFT filters
// Recomputes the stores of every curve of the area except text curves when the area is in a spectrum or
// FFT filter view, TimeAxisActive is set and neither a transform nor an online read runs.
void ComputeAreaTransforms(int area);
// The value of bin `index` of the curve in the slot for the area's view and spectrum mode; 0 where there
// is no such bin.
float GetTransformedValue(int area, int slot, int index);
void UpdateMaxSpectrumFrequency();

// The transform length for a window of `count` samples: the largest power of two not above count + 1.
int32_t TransformLength(int64_t count);
// Phase of (re, im) in degrees, 0 up to 360.
double PhaseDegrees(double re, double im);
// Frequency recorded for bin k of an N-point transform at a sample period of periodMs.
double BinFrequency(int64_t k, int64_t n, double periodMs);

// Pointers into the stores of a buffer for the cursor statistics and value lookups
// (curves/TransformSeriesHook.h); counts limited to the buffer's last transform length.
struct TTransformSeries;
TTransformSeries TransformSeriesOf(int buffer);
// Whether sample `index` of the buffer's FFT-filtered series exists, and its value.
bool FilteredSample(int buffer, int index, double& re, double& im);

// Every store and setting back to the start values (tests).
void ResetAreaTransforms();

}  // namespace qor
