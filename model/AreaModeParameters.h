#pragma once
// The three mode parameters of an area by what they hold in its graph mode. The record keeps three shared
// floats (TAreaSettings::AlignLevel, ModeParam2, ModeParam3, bytes 33..44 of the stored area) and the area's
// mode flags decide their meaning; these names read and write the same bytes, so the stored layout does not
// change:
//   first   AlignLevel       the trigger level of the align modes (TimeAlign, LengthAlign)
//           FftLowFrequency  f1 of the FFT filters, Hz (low pass, high pass: the only frequency)
//           Pt1TimeConstant  T1 of the PT1, DT1 and PDT1 filters, ms ("T", "TI")
//           IntegralFactor   K of the integral of the first curve
//   second  FftHighFrequency f2 of the band pass and band stop, Hz
//           DerivativeTime   TD of the DT1 and PDT1 filters, ms
//   third   ProportionalGain KP of the PDT1 filter
#include <concepts>
#include <type_traits>

#include "model/CurveModel.h"

namespace qor {

// An area record, writable or not: the accessors give a float& or a const float& to match.
template <typename Area>
concept AreaRecord = std::same_as<std::remove_const_t<Area>, TAreaSettings>;

template <AreaRecord Area>
auto& FftLowFrequency(Area& area) {
    return area.AlignLevel;
}
template <AreaRecord Area>
auto& Pt1TimeConstant(Area& area) {
    return area.AlignLevel;
}
template <AreaRecord Area>
auto& IntegralFactor(Area& area) {
    return area.AlignLevel;
}
template <AreaRecord Area>
auto& FftHighFrequency(Area& area) {
    return area.ModeParam2;
}
template <AreaRecord Area>
auto& DerivativeTime(Area& area) {
    return area.ModeParam2;
}
template <AreaRecord Area>
auto& ProportionalGain(Area& area) {
    return area.ModeParam3;
}

}  // namespace qor
