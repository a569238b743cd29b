#pragma once
// What the cursor statistics and the value lookups read of the area transforms (spectra and FFT filters):
// per buffer the frequency of every spectrum bin, the complex bins (after an FFT filter the filtered
// signal) and the date-times of the filtered samples, and the displayed value of a spectrum bin. The
// transforms install the hook when they are set up; without it spectrum and filter views have no values.
#include <complex>
#include <cstddef>
#include <functional>

namespace qor {

struct TTransformSeries {
    const float* Frequencies = nullptr;  // Hz of every spectrum bin
    size_t FrequencyCount = 0;
    const std::complex<double>* Bins = nullptr;
    size_t BinCount = 0;
    const double* FilterTimes = nullptr;  // date-times of the filtered signal's samples
    size_t FilterTimeCount = 0;
};

struct TTransformSeriesHook {
    std::function<TTransformSeries(int buffer)> Series;
    // The value a spectrum view shows for bin k of the slot's curve (amplitude, phase or dB); 0 for k < 0.
    std::function<double(int area, int slot, int k)> TransformedValue;
};
extern TTransformSeriesHook TransformSeriesAccess;

}  // namespace qor
