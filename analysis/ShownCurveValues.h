#pragma once
// The values of a curve over the samples the panel shows, as its area shows them: the derived series of
// the smoothing, derivation, acceleration and energy views, the spectrum of the FFT views, the raw samples,
// or the FFT-filtered series. The fit windows fit these.
//
// The spectrum and the filtered series belong to the panel's transforms; they reach this file through the
// two sources below, which the application installs at start-up. While one is missing its values are 0.
#include <functional>
#include <vector>

namespace qor {

struct TShownValueSources {
    // The area's transformed (spectrum) curve in the slot at the sample index; 0 outside the data.
    std::function<double(int area, int slot, int index)> TransformedValue;
    // The FFT-filtered series of the buffer at the sample index as (re, im); false outside the data.
    std::function<bool(int buffer, int index, double& re, double& im)> FilteredValue;
};

extern TShownValueSources ShownValueSources;

// Samples of the slot's buffer inside the panel's last drawing (last - first + 1 of its drawn indexes); 0
// for an area, slot or buffer that does not exist.
int ShownSampleCount(int area, int slot);

// The shown values of the slot over its shown range (ShownSampleCount values). A sample index outside the
// series gives 0. Taken with the curve data held (TakenWithCurveData), the count checked before with them.
std::vector<float> ShownCurveValues(int area, int slot);

}  // namespace qor
