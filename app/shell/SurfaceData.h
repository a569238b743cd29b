#pragma once
// What "3D Surface" takes from an area: its first three curves, which must be numbers with the same number
// of drawn samples (more than one), and those samples as the area shows them.
#include <array>
#include <string>
#include <vector>

namespace qor {

enum class TSurfaceRefusal { None, TooFewCurves, NotNumeric, UnequalSamples };

// Why the area cannot give a surface, or None.
TSurfaceRefusal CheckSurfaceArea(int area);
// The warning of a refusal in the message-box language (the current one on a Simplified Chinese system,
// else English); empty for None.
std::string SurfaceRefusalText(TSurfaceRefusal refusal);

// The drawn samples of curves 1, 2 and 3 (index 0 is the first drawn sample), taken from the graph mode's
// series: the derived series for smoothing, derivation, acceleration, integral and energy views, the shown
// spectrum values for FFT views, the signed magnitudes of the filter output for FFT filters, else the raw
// samples. A sample beyond its series is 0. Only for an area that CheckSurfaceArea accepts.
std::array<std::vector<float>, 3> SurfaceAreaSamples(int area);

}  // namespace qor
