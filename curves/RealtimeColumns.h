#pragma once
// The pixel columns of time-stamped samples. When the stamps of a curve's window rise strictly (the normal
// case online), a pixel column is a run of consecutive samples, and the curve can be reduced column by column
// like a curve with a fixed sample period (curves/CurveReduction.h).
#include <cstdint>

#include "curves/CurveReduction.h"
#include "curves/RealtimeDrawing.h"

namespace qor {

// x of a sample at time t in a window from `Begin` (date-time) that spans SpanMs over PlotWidth pixels from
// PlotLeft.
struct TRealtimeXMap {
    double Begin = 0;
    double SpanMs = 1;
    int32_t PlotWidth = 0;
    int32_t PlotLeft = 0;
    int32_t x(double t) const { return RealtimeSampleX(t, Begin, SpanMs, PlotWidth) + PlotLeft; }
};

// True when times[from..to] rise strictly (a NaN stamp does not rise).
bool TimesRise(const double* times, int64_t from, int64_t to);

// The columns of the samples first..last, whose stamps rise: column k holds the samples from Starts[k] up
// to the next start and lies at Xs[k]; Last = last.
void ComputeRealtimeColumns(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last,
                            TColumnStarts& columns);

}  // namespace qor
