#pragma once
// Which view an area is switched to, read from its flags. The curve panel and the report views caption it
// each in their own words; the order in which the flags are read is one and the same.
#include <optional>

#include "curves/drawing/GraphModeCaptions.h"

namespace qor {

struct TAreaSettings;

// The flags in their fixed order, a later one set replacing an earlier one; none when no flag is set. The
// amplitude spectrum reads as FftAmplitude (its spectrum mode is the caller's), the acceleration flag as
// Acceleration.
std::optional<TGraphMode> AreaGraphMode(const TAreaSettings& settings);

}  // namespace qor
