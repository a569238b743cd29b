#pragma once
// The pixel columns of time-stamped samples. When the stamps of a curve's window rise strictly (the normal
// case online), a pixel column is a run of consecutive samples, and the curve can be reduced column by column
// like a curve with a fixed sample period (curves/drawing/CurveReduction.h).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "model/DateTime.h"

namespace qor {

// A whole number of pixel columns as a double: rounded, ties to even, without a library call; kept inside
// +-2^50 (far beyond any picture); NaN stays NaN.
inline double WholeColumns(double value) {
    constexpr double kLimit = 1125899906842624.0;          // 2^50
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5 x 2^52
    if (value > kLimit) value = kLimit;
    if (value < -kLimit) value = -kLimit;
    return (value + kRoundingShift) - kRoundingShift;
}

// A window's span in 1/64 ms: the difference of two date-times carries a rounding of about a microsecond,
// which would otherwise change the width of a column from refresh to refresh.
inline double SteadySpanMs(double spanMs) {
    constexpr double kSteps = 64;
    const double steady = std::round(spanMs * kSteps) / kSteps;
    return steady > 0 ? steady : spanMs;
}

// x of a sample at time t in a window from `Begin` (date-time) that spans SpanMs over PlotWidth pixels from
// PlotLeft. Columns are counted from the start of the begin's day: a stamp lies in its own whole column from
// there, and its x is that column less the begin's. A window that moves on by whole columns moves every
// sample by the same whole number of pixels, so a picture of the window before, moved, shows the samples
// where a drawing of the new window puts them.
struct TRealtimeXMap {
    TRealtimeXMap() = default;
    TRealtimeXMap(double begin, double spanMs, int32_t plotWidth, int32_t plotLeft)
        : Begin(begin), SpanMs(SteadySpanMs(spanMs)), PlotWidth(plotWidth), PlotLeft(plotLeft),
          Origin(std::floor(begin)), ColumnsPerDay(kMsPerDay * plotWidth / SpanMs), BeginColumn(column(begin)) {}
    double Begin = 0;
    double SpanMs = 1;
    int32_t PlotWidth = 0;
    int32_t PlotLeft = 0;
    double Origin = 0;         // the begin's day
    double ColumnsPerDay = 0;  // pixel columns a day
    double BeginColumn = 0;    // the begin's column from Origin
    // The whole column of t from Origin.
    double column(double t) const { return WholeColumns((t - Origin) * ColumnsPerDay); }
    int32_t x(double t) const { return RoundPixel(column(t) - BeginColumn) + PlotLeft; }
    // The same columns (Origin, width of a column): the x of a stamp differs only by the begins' columns.
    bool sameColumns(const TRealtimeXMap& other) const {
        return Origin == other.Origin && ColumnsPerDay == other.ColumnsPerDay && PlotLeft == other.PlotLeft &&
               PlotWidth == other.PlotWidth && SpanMs == other.SpanMs;
    }
};

// x of a sample at time t in a window from `begin` (date-time) that spans spanMs over plotWidth pixels.
inline int32_t RealtimeSampleX(double t, double begin, double spanMs, int32_t plotWidth) {
    return TRealtimeXMap(begin, spanMs, plotWidth, 0).x(t);
}

// The begin of a window that spans spanMs (SteadySpanMs) over plotWidth pixels, moved back to the start of its column
// (TRealtimeXMap): the window then lies on whole columns.
double RealtimeWholeColumnBegin(double begin, double spanMs, int32_t plotWidth);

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
