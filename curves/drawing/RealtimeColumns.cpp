#include "curves/drawing/RealtimeColumns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace qor {

namespace {

constexpr int64_t kColumnsAhead = 32;

// The stamps are compared a vector at a time, in blocks without an early end inside them; the block ends
// early only where a stamp stands still or goes back (then the curve is drawn sample by sample anyway).
template <typename TVector, int kLanes>
inline __attribute__((always_inline)) bool timesRiseOf(const double* times, int64_t from, int64_t to) {
    using TMask = decltype(TVector{} > TVector{});
    constexpr int64_t kBlock = 64 * kLanes;
    int64_t k = from + 1;
    while (k + kLanes <= to + 1) {
        const int64_t blockEnd = std::min(k + kBlock, to + 1);
        TMask rising = ~TMask{};
        for (; k + kLanes <= blockEnd; k += kLanes) {
            TVector later;
            TVector earlier;
            std::memcpy(&later, times + k, sizeof later);
            std::memcpy(&earlier, times + k - 1, sizeof earlier);
            rising &= later > earlier;
        }
        for (int lane = 0; lane < kLanes; ++lane)
            if (rising[lane] == 0) return false;
    }
    for (; k <= to; ++k)
        if (!(times[k] > times[k - 1])) return false;
    return true;
}

using TDouble2 = double __attribute__((vector_size(16)));
using TDouble4 = double __attribute__((vector_size(32)));

__attribute__((target("avx2"))) bool timesRiseAvx2(const double* times, int64_t from, int64_t to) {
    return timesRiseOf<TDouble4, 4>(times, from, to);
}

bool timesRiseSse(const double* times, int64_t from, int64_t to) {
    return timesRiseOf<TDouble2, 2>(times, from, to);
}

}  // namespace

// Four stamps at a time where the processor has AVX2 (asked once), two otherwise.
bool TimesRise(const double* times, int64_t from, int64_t to) {
    using TPass = bool (*)(const double*, int64_t, int64_t);
    static const TPass pass = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? TPass(timesRiseAvx2) : TPass(timesRiseSse);
    }();
    return pass(times, from, to);
}

bool TimesRiseKnown(const double* times, int64_t size, int64_t from, int64_t to, uint64_t revision,
                    TKnownRise& known) {
    if (from < 0 || to >= size || from > to) return false;
    const bool stillKnown = known.Revision == revision && known.From >= 0 && known.To < size &&
                            times[known.From] == known.FromStamp && times[known.To] == known.ToStamp;
    if (stillKnown && from >= known.From && from <= known.To) {
        if (to <= known.To) return true;
        if (!TimesRise(times, known.To, to)) return false;
        known.To = to;
        known.ToStamp = times[to];
        return true;
    }
    if (!TimesRise(times, from, to)) return false;
    known = {revision, from, to, times[from], times[to]};
    return true;
}

void ComputeRealtimeColumns(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last,
                            TColumnStarts& columns) {
    columns.Starts.clear();
    columns.Xs.clear();
    columns.Last = last;
    int64_t width = 0;  // samples of the column before: the guess for the next one
    for (int64_t a = first; a <= last;) {
        const int32_t x = xMap.x(times[a]);
        columns.Starts.push_back(a);
        columns.Xs.push_back(x);
        // The column ends before the first sample further right. The stamps rise, so x does not fall from
        // sample to sample: the guess narrows the search, and a right guess settles it with two looks.
        const auto right = [&](int64_t i) { return xMap.x(times[i]) > x; };
        int64_t low = a;          // a sample of the column
        int64_t high = last + 1;  // a sample further right, or the end
        const int64_t guess = a + width;
        if (width > 0 && guess <= last) {
            if (right(guess)) {
                high = guess;
                if (!right(guess - 1)) low = guess - 1;
            } else {
                low = guess;
                if (guess + 1 <= last && right(guess + 1)) high = guess + 1;
            }
        }
        const int64_t next =
            std::partition_point(times + low + 1, times + high, [&](double t) { return xMap.x(t) <= x; }) -
            times;
        width = next - a;
        a = next;
        // The stamps of a long window lie beyond the nearer caches, and each column waits for the looks of
        // the one before: asking for the stamps some columns ahead keeps that wait off the chain.
        const int64_t ahead = a + kColumnsAhead * width;
        if (ahead <= last) __builtin_prefetch(times + ahead);
    }
}

double RealtimeWholeColumnBegin(double begin, double spanMs, int32_t plotWidth) {
    if (!std::isfinite(begin) || !(spanMs > 0) || plotWidth <= 0) return begin;
    const double origin = std::floor(begin);
    const double columnsPerDay = kMsPerDay * plotWidth / SteadySpanMs(spanMs);
    // A begin already on a column up to the rounding of its date-time (about a microsecond, a good part of
    // a column of a few microseconds) stays on it.
    constexpr double kOnColumn = 1.0 / 16;
    return origin + std::floor((begin - origin) * columnsPerDay + kOnColumn) / columnsPerDay;
}

bool TRealtimeColumnCache::holds(const TRealtimeXMap& xMap, const double* times, int64_t first, int64_t last,
                                 int timesId, uint64_t timesRevision) const {
    if (!valid_ || !(map_.Begin == xMap.Begin && map_.SpanMs == xMap.SpanMs && map_.PlotWidth == xMap.PlotWidth &&
                     map_.PlotLeft == xMap.PlotLeft))
        return false;
    if (last - first != columns_.Last - first_) return false;
    if (timesId >= 0 && timesId == timesId_ && timesRevision == timesRevision_ && first == first_) return true;
    if (whole_) return std::memcmp(kept_.data(), times + first, kept_.size() * sizeof(double)) == 0;
    const int64_t shift = first - first_;
    const size_t count = columns_.Starts.size();
    const int64_t* starts = columns_.Starts.data();
    for (size_t k = 0; k < count; ++k) {
        const int64_t end = k + 1 < count ? starts[k + 1] - 1 : columns_.Last;
        if (!(times[starts[k] + shift] == kept_[2 * k] && times[end + shift] == kept_[2 * k + 1])) return false;
    }
    return true;
}

const TColumnStarts& TRealtimeColumnCache::columns(const TRealtimeXMap& xMap, const double* times, int64_t first,
                                                  int64_t last, int timesId, uint64_t timesRevision) {
    if (!holds(xMap, times, first, last, timesId, timesRevision)) {
        ComputeRealtimeColumns(xMap, times, first, last, columns_);
        map_ = xMap;
        const size_t count = columns_.Starts.size();
        const size_t samples = static_cast<size_t>(last - first + 1);
        // A few samples a column are compared whole, at the speed of memory; many by the ends of each column.
        whole_ = samples <= kWholeSamplesPerColumn * count;
        if (whole_) {
            kept_.assign(times + first, times + last + 1);
        } else {
            kept_.resize(2 * count);
            for (size_t k = 0; k < count; ++k) {
                kept_[2 * k] = times[columns_.Starts[k]];
                kept_[2 * k + 1] = times[k + 1 < count ? columns_.Starts[k + 1] - 1 : last];
            }
        }
        valid_ = true;
    } else if (first != first_) {
        for (int64_t& start : columns_.Starts) start += first - first_;
        columns_.Last = last;
    }
    first_ = first;
    timesId_ = timesId;
    timesRevision_ = timesRevision;
    return columns_;
}

}  // namespace qor
