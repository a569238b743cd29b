#pragma once
// The red caption an area shows for the view it is switched to (an FFT style, a smoothing, a map ...), in
// the language of the moment: the lines of one text-table entry, in the order of TGraphMode.
#include <string>

namespace qor {

enum class TGraphMode : int {
    FftAmplitude,
    FftPhase,
    FftDb,
    FftLowPass,
    FftHighPass,
    FftBandPass,
    FftBandStop,
    PowerSpectralDensity,
    AverageFluctuation,
    FundamentalAmplitude,
    FundamentalPhase,
    FundamentalFrequency,
    HalfPeakToPeak,
    Smoothing,
    Derivation,
    SmoothingAndDerivation,
    Derivative,
    IntegralFirstCurve,
    EnergyChart,
    FlatnessXY,
    CrownXY,
    Flatness,
    Crown,
    XY,
    XYAlign,
    TimeAlign,
    Acceleration,
};

// The caption in the chosen language, as UTF-8.
std::string GraphModeCaption(TGraphMode mode);

}  // namespace qor
