/*
 * Reduces an area's view flags to the single graph mode to caption; GraphModeTitleText in the
 * legend code builds its title from the answer.
 */
#include "curves/drawing/AreaGraphMode.h"

#include <utility>

#include "model/CurveModel.h"

namespace qor {

std::optional<TGraphMode> AreaGraphMode(const TAreaSettings& s) {
    const std::pair<bool, TGraphMode> flags[] = {
        {s.FftAmplitude != 0, TGraphMode::FftAmplitude},
        {s.FftPhase != 0, TGraphMode::FftPhase},
        {s.FftDb != 0, TGraphMode::FftDb},
        {s.FftLowPass != 0, TGraphMode::FftLowPass},
        {s.FftHighPass != 0, TGraphMode::FftHighPass},
        {s.FftBandPass != 0, TGraphMode::FftBandPass},
        {s.FftBandStop != 0, TGraphMode::FftBandStop},
        {s.SmoothingView != 0, TGraphMode::Smoothing},
        {s.DerivationView != 0, TGraphMode::Derivation},
        {s.SmoothingDerivationView != 0, TGraphMode::SmoothingAndDerivation},
        {s.Acceleration != 0, TGraphMode::Acceleration},
        {s.IntegralFirstCurve != 0, TGraphMode::IntegralFirstCurve},
        {s.EnergyChart != 0, TGraphMode::EnergyChart},
        {s.XYMapView == 1, TGraphMode::FlatnessXY},
        {s.XYMapView == 2, TGraphMode::CrownXY},
        {s.MapView == 1, TGraphMode::Flatness},
        {s.MapView == 2, TGraphMode::Crown},
        {s.XYView != 0, TGraphMode::XY},
        {s.LengthAlign != 0, TGraphMode::XYAlign},
        {s.TimeAlign != 0, TGraphMode::TimeAlign},
    };
    std::optional<TGraphMode> shown;
    // The walk does not stop at the first hit, so a row's place in the table is its rank: with
    // FftDb and MapView == 2 both set, FftDb is stored first and Crown then replaces it. XYMapView
    // and MapView are compared with exact values, so a 3 there changes nothing.
    for (const auto& [on, mode] : flags)
        if (on) shown = mode;
    return shown;
}

}  // namespace qor
