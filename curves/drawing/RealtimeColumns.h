#pragma once
// The pixel columns of time-stamped samples. When the stamps of a curve's window rise strictly (the normal
// case online), a pixel column is a run of consecutive samples, and the curve can be reduced column by column
// like a curve with a fixed sample period (curves/drawing/CurveReduction.h).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "model/DateTime.h"

namespace qor {

// x of a sample at time t in a window from `begin` (date-time) that spans spanMs over plotWidth pixels.
inline int32_t RealtimeSampleX(double t, double begin, double spanMs, int32_t plotWidth) {
    return RoundPixel((t - begin) * kMsPerDay * plotWidth / spanMs);
}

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

// What is known of one time array from the rounds before: times[From..To] rise strictly, as seen at
// Revision (model/TimeStampRevisions.h). The stamps at both ends are kept as well, so that a change the
// revision missed still shows where it matters most (a trim moves both).
struct TKnownRise {
    uint64_t Revision = 0;
    int64_t From = -1;
    int64_t To = -1;
    double FromStamp = 0;
    double ToStamp = 0;
};

// TimesRise over times[from..to] of an array of `size` stamps at `revision`: while the array has only grown
// since `known` was learnt, only the stamps after known.To are checked (online, the samples of the last
// round). `known` then covers what rose.
bool TimesRiseKnown(const double* times, int64_t size, int64_t from, int64_t to, uint64_t revision,
                    TKnownRise& known);

// The columns of the samples first..last, whose stamps rise: column k holds the samples from Starts[k] up
// to the next start and lies at Xs[k]; Last = last.
void ComputeRealtimeColumns(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last,
                            TColumnStarts& columns);

// Keeps the columns of the last stamps asked for, for stamps that rise strictly over first..last: the next
// curve whose stamps there have the same first and last stamp in every column, under the same map, has the
// same columns (its stamps rise too), and takes them moved to its own indexes. The channels of one
// connection carry the stamp of their frame, so their curves share their columns.
//
// With the id and revision of the time array (model/TimeStampRevisions.h), the stamps of the same array at
// the same revision and window are not compared again: they cannot have changed.
class TRealtimeColumnCache {
public:
    const TColumnStarts& columns(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last,
                                 int timesId = -1, uint64_t timesRevision = 0);

private:
    static constexpr size_t kWholeSamplesPerColumn = 8;
    bool holds(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last, int timesId,
               uint64_t timesRevision) const;
    bool valid_ = false;
    int timesId_ = -1;  // the array the columns were last given for, where it has an id
    uint64_t timesRevision_ = 0;
    TRealtimeXMap map_;
    int64_t first_ = 0;
    // Every stamp of first..last where a column has a few samples (up to kWholeSamplesPerColumn on
    // average), else the first and the last stamp of each column.
    bool whole_ = false;
    std::vector<double> kept_;
    TColumnStarts columns_;
};

}  // namespace qor
