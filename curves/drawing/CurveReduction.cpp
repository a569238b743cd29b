#include "curves/drawing/CurveReduction.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>

namespace qor {

namespace {

// Columns ahead of the summary's pass whose edge samples it asks the memory for.
constexpr size_t kEdgesAhead = 16;
// Samples in a cache line of 64 bytes.
constexpr int64_t kSamplesPerLine = 16;

// A part of a column leaves the column's stroke as it is when its pixels lie within the stroke's. Values
// within the known extent do (the map is monotonic); only those beyond it are mapped.
class TPixelCover {
public:
    explicit TPixelCover(const TVerticalMap& yMap) : yMap_(yMap) {}
    bool covers(const TSampleExtent& known, const TSampleExtent& part) {
        const bool lower = part.Low < known.Low;
        const bool higher = part.High > known.High;
        if (!lower && !higher) return true;
        // The parts of one column are asked about one after the other, mostly with the same known extent.
        if (!(known.Low == mappedLow_ && known.High == mappedHigh_)) {
            int32_t a = 0, b = 0;
            if (!yMap_.y(known.Low, a) || !yMap_.y(known.High, b)) return false;
            mappedLow_ = known.Low;
            mappedHigh_ = known.High;
            top_ = std::min(a, b);
            bottom_ = std::max(a, b);
        }
        const auto inside = [&](float value) {
            int32_t y = 0;
            return yMap_.y(value, y) && y >= top_ && y <= bottom_;
        };
        return (!lower || inside(part.Low)) && (!higher || inside(part.High));
    }

    // The rows of `extent` where it is the extent last mapped.
    bool rowsOf(const TSampleExtent& extent, int32_t& top, int32_t& bottom) const {
        if (!(extent.Low == mappedLow_ && extent.High == mappedHigh_)) return false;
        top = top_;
        bottom = bottom_;
        return true;
    }

private:
    const TVerticalMap& yMap_;
    // The rows of the known extent last mapped (NaN: none yet; NaN equals nothing).
    float mappedLow_ = std::numeric_limits<float>::quiet_NaN();
    float mappedHigh_ = std::numeric_limits<float>::quiet_NaN();
    int32_t top_ = 0;
    int32_t bottom_ = 0;
};

// The rows of a column's extent where the pixel test mapped them already.
struct TColumnRows {
    int32_t Top = 0;
    int32_t Bottom = 0;
    bool Known = false;
};

// ColumnExtents through a summary, with `cover` deciding which samples of a column's cut blocks are read;
// `rows`, where given, receives the rows of the columns that the pixel test mapped (the others stay unknown).
template <typename TCover>
void summaryColumnExtents(const TSampleSummary& summary, const float* values, const int64_t* starts,
                          size_t count, int64_t end, TColumnExtent* extents, int64_t* numbers, TCover& cover,
                          TColumnRows* rows = nullptr) {
    if (numbers != nullptr) *numbers = 0;
    // Columns too short for the summary to pay off are read in runs, as without it.
    const auto columnEnd = [&](size_t k) { return k + 1 < count ? std::min(starts[k + 1], end) : end; };
    const auto holdsBlocks = [&](size_t k) { return SummaryPaysOff(starts[k], columnEnd(k)); };
    size_t k = 0;
    size_t askedTo = 0;  // the edges of the columns from here on were not asked for yet
    while (k < count) {
        size_t shortTo = k;
        while (shortTo < count && !holdsBlocks(shortTo)) ++shortTo;
        if (shortTo > k) {
            int64_t counted = 0;
            ColumnExtents(values, starts + k, shortTo - k, columnEnd(shortTo - 1), extents + k,
                          numbers != nullptr ? &counted : nullptr);
            if (numbers != nullptr) *numbers += counted;
            k = shortTo;
            continue;
        }
        // The samples read are scattered: those at the columns' edges, mostly each on a page of its own. The
        // memory is asked for the edges of the next columns together, a group ahead of the pass, so that
        // the waits for them (and for their pages' translations) overlap instead of following each other.
        if (k >= askedTo) {
            askedTo = std::min(k + kEdgesAhead, count);
            const size_t groupEnd = std::min(askedTo + kEdgesAhead, count);
            for (size_t ahead = askedTo; ahead < groupEnd; ++ahead) {
                const int64_t edge = starts[ahead];
                __builtin_prefetch(values + edge);
                // The sample before the edge (the last of the column before) shares its line except at a
                // line's start.
                if (edge % kSamplesPerLine == 0) __builtin_prefetch(values + std::max<int64_t>(edge - 1, 0));
            }
            // The summary's entries of the group's blocks: a few lines, read in order but too sparsely for
            // the processor's own prefetch to run ahead of them.
            if (askedTo < groupEnd) summary.prefetchFinest(starts[askedTo], columnEnd(groupEnd - 1));
        }
        const TSampleExtent extent = summary.extentWith(values, starts[k], columnEnd(k), numbers, cover);
        extents[k] = TColumnExtent{extent.Low, extent.High};
        if constexpr (std::is_same_v<TCover, TPixelCover>)
            if (rows != nullptr) rows[k].Known = cover.rowsOf(extent, rows[k].Top, rows[k].Bottom);
        ++k;
    }
}

}  // namespace

void ColumnExtents(const TCurveSummaryLease& summary, const float* values, const int64_t* starts,
                   size_t count, int64_t end, TColumnExtent* extents, int64_t* numbers,
                   const TVerticalMap* yMap) {
    if (summary.summary() == nullptr) {
        ColumnExtents(values, starts, count, end, extents, numbers);
    } else if (yMap != nullptr) {
        TPixelCover pixels(*yMap);
        summaryColumnExtents(*summary.summary(), values, starts, count, end, extents, numbers, pixels);
    } else {
        TValueCover inValue;
        summaryColumnExtents(*summary.summary(), values, starts, count, end, extents, numbers, inValue);
    }
}

// ---- TSampleXMap ----

TSampleXMap::TSampleXMap(int64_t firstIndex, double periodMs, double msPerPixel, int32_t left)
    : first_(firstIndex),
      period_(periodMs),
      msPerPixel_(msPerPixel > 0 && std::isfinite(msPerPixel) ? msPerPixel : 1.0),
      left_(left) {}

int64_t TSampleXMap::nextColumnStart(int64_t index, int64_t last) const {
    int32_t nextX = 0;
    return nextColumnStart(index, x(index), last, nextX);
}

int64_t TSampleXMap::nextColumnStart(int64_t index, int32_t here, int64_t last, int32_t& nextX) const {
    if (index >= last) return last + 1;
    // Estimate from the inverse map, then settle on the exact boundary of the truncating forward map.
    const double wanted = static_cast<double>(here) - left_ + 1;
    const double estimate = std::ceil(wanted * msPerPixel_ / period_) + static_cast<double>(first_);
    int64_t next = index + 1;
    if (std::isfinite(estimate) && period_ > 0)
        next = static_cast<int64_t>(
            std::clamp(estimate, static_cast<double>(index + 1), static_cast<double>(last + 1)));
    while (next > index + 1 && x(next - 1) > here) --next;
    for (; next <= last; ++next) {
        nextX = x(next);
        if (nextX > here) return next;
    }
    return last + 1;
}

// ---- TColumnReducer ----

void TColumnReducer::addColumns(const int32_t* xs, const size_t* columns, const int32_t* ys, const char* breaks,
                                size_t count) {
    // At most two strokes a column: room for all of them first, then written through a plain pointer.
    struct TListed {
        QLine* out;
        void column(int32_t x, int32_t top, int32_t bottom) { *out++ = QLine(x, top, x, bottom); }
        void join(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { *out++ = QLine(x1, y1, x2, y2); }
    };
    const size_t before = lines_.size();
    lines_.resize(before + 2 * count);
    TListed listed{lines_.data() + before};
    addColumnsTo(listed, xs, columns, ys, breaks, count);
    lines_.resize(static_cast<size_t>(listed.out - lines_.data()));
}

void TColumnReducer::finish() {
    TAppended appended{lines_};
    finishTo(appended);
}

// ---- Number curves ----

TColumnStarts ComputeColumnStarts(const TSampleXMap& xMap, int64_t first, int64_t last) {
    TColumnStarts columns;
    columns.Last = last;
    if (first > last) return columns;
    int32_t x = xMap.x(first);
    for (int64_t i = first; i <= last;) {
        columns.Starts.push_back(i);
        columns.Xs.push_back(x);
        int32_t nextX = x;
        i = xMap.nextColumnStart(i, x, last, nextX);
        x = nextX;
    }
    return columns;
}

const TColumnStarts& TColumnStartCache::columns(const TSampleXMap& xMap, int64_t first, int64_t last) {
    if (!valid_ || !(map_ == xMap) || first_ != first || columns_.Last < last) {
        columns_ = ComputeColumnStarts(xMap, first, last);
        map_ = xMap;
        first_ = first;
        valid_ = true;
    }
    return columns_;
}

TReducedCurve ReduceNumericCurve(const float* values, int64_t first, int64_t last, const TSampleXMap& xMap,
                                 const TVerticalMap& yMap, std::vector<QLine>& lines) {
    return ReduceNumericColumns(values, ComputeColumnStarts(xMap, first, last), last, yMap, lines);
}

TReducedCurve ReduceNumericColumns(const float* values, const TColumnStarts& columns, int64_t last,
                                   const TVerticalMap& yMap, std::vector<QLine>& lines,
                                   const TCurveSummaryLease* summary) {
    TReducedCurve result;
    TColumnReducer reducer(lines);
    last = std::min(last, columns.Last);
    const auto used = std::upper_bound(columns.Starts.begin(), columns.Starts.end(), last);
    const size_t count = static_cast<size_t>(used - columns.Starts.begin());
    thread_local std::vector<TColumnExtent> extents;  // kept from curve to curve
    thread_local std::vector<TColumnRows> rows;
    extents.resize(count);
    rows.assign(count, TColumnRows{});
    if (summary != nullptr && summary->summary() != nullptr) {
        TPixelCover pixels(yMap);
        summaryColumnExtents(*summary->summary(), values, columns.Starts.data(), count, last + 1,
                             extents.data(), nullptr, pixels, rows.data());
    } else {
        ColumnExtents(values, columns.Starts.data(), count, last + 1, extents.data());
    }
    for (size_t k = 0; k < count; ++k) {
        const TColumnExtent extent = extents[k];
        if (!(extent.Low <= extent.High)) continue;  // NaN alone
        // The first and the last number of the column, as a rule its first and last sample.
        int64_t from = columns.Starts[k];
        int64_t to = (k + 1 < count ? columns.Starts[k + 1] : last + 1) - 1;
        while (std::isnan(values[from])) ++from;
        while (std::isnan(values[to])) --to;
        int32_t firstY = 0, lastY = 0, lowY = rows[k].Bottom, highY = rows[k].Top;
        if (!yMap.y(values[from], firstY) || !yMap.y(values[to], lastY)) continue;
        if (!rows[k].Known && (!yMap.y(extent.Low, lowY) || !yMap.y(extent.High, highY))) continue;
        const int32_t x = columns.Xs[k];
        reducer.addColumn(x, firstY, lowY, highY, lastY);
        result.Drawn = true;
        result.LastX = x;
        result.LastY = lastY;
        result.LastValue = values[to];
    }
    reducer.finish();
    return result;
}

bool FiniteRange(const float* values, int64_t first, int64_t last, double& max, double& min) {
    float mn = std::numeric_limits<float>::infinity();
    float mx = -std::numeric_limits<float>::infinity();
    bool any = false;
    for (int64_t i = first; i <= last; ++i) {
        const float v = values[i];
        if (!std::isfinite(v)) continue;
        any = true;
        mn = v < mn ? v : mn;
        mx = v > mx ? v : mx;
    }
    if (!any) return false;
    max = mx;
    min = mn;
    return true;
}

bool FiniteRange(const TCurveSummaryLease& summary, const float* values, int64_t first, int64_t last,
                 double& max, double& min) {
    const TSampleExtent extent = summary.extent(first, last + 1);
    if (extent.empty()) return false;
    if (!std::isfinite(extent.Low) || !std::isfinite(extent.High))
        return FiniteRange(values, first, last, max, min);
    max = extent.High;
    min = extent.Low;
    return true;
}

// ---- Bit curves ----

void TBitEventRuns::finish() {
    if (lastIndex_ >= 0 && lastIndex_ != lastPushed_) events_.push_back(lastEvent_);
    lastPushed_ = lastIndex_;
}

void TBitEventRuns::finish(int64_t index, const TBitEvent& event) {
    if (index != lastIndex_) {
        lastEvent_ = event;
        lastIndex_ = index;
    }
    finish();
}

std::vector<TBitEvent> CollectBitEvents(const float* values, int64_t first, int64_t last,
                                        const TSampleXMap& xMap, int32_t base, int bitHeight, bool reduced) {
    TBitEventRuns runs(reduced);
    const auto eventAt = [&](int64_t i) {
        return TBitEvent{xMap.x(i), BitLevelY(base, bitHeight, values[i]), values[i]};
    };
    // Only a sample whose value differs from the one before can change the level.
    float previous = std::numeric_limits<float>::quiet_NaN();
    int64_t lastNumber = -1;
    for (int64_t i = first; i <= last; ++i) {
        const float v = values[i];
        if (std::isnan(v)) continue;
        lastNumber = i;
        if (v == previous) continue;
        previous = v;
        runs.add(i, eventAt(i));
    }
    if (lastNumber >= 0) runs.finish(lastNumber, eventAt(lastNumber));
    return std::move(runs.events());
}

QRect EdgeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (right <= left || bottom <= top) return {};
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TBitStrokes BuildBitStrokes(const std::vector<TBitEvent>& events, int bitHeight) {
    TBitStrokes strokes;
    if (events.size() < 2) return strokes;
    auto block = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        const QRect rect = EdgeRect(l, t, r, b);
        if (!rect.isEmpty()) strokes.Blocks.push_back(rect);
    };
    auto clear = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        const QRect rect = EdgeRect(l, t, r, b);
        if (!rect.isEmpty()) strokes.Clears.push_back(rect);
    };
    QPoint pen(events[0].X, events[0].Y - 1);
    auto lineTo = [&](int32_t x, int32_t y) {
        const QPoint to(x, y);
        if (to != pen) strokes.Lines.emplace_back(pen, to);
        pen = to;
    };

    // First pass: the level lines, the edges and the blocks of the 1-runs.
    int32_t px = events[0].X;
    int32_t py = events[0].Y;
    const size_t closing = events.size() - 1;
    for (size_t k = 1; k < events.size(); ++k) {
        const TBitEvent& e = events[k];
        const bool one = e.Value > 0.5f;
        if (k == closing) {
            if (e.Y > py) {
                block(px, py, e.X, e.Y);
            } else if (e.Y < py) {
                lineTo(e.X, py - 1);
                lineTo(e.X, e.Y - 1);
            } else if (one) {
                block(px, e.Y, e.X, e.Y + bitHeight);
            } else {
                lineTo(e.X, e.Y - 1);
            }
            break;
        }
        if (e.Y == py) continue;
        if (one) {
            lineTo(e.X, py - 1);
            lineTo(e.X, e.Y - 1);
        } else {
            block(px, py, e.X, e.Y);
            pen = QPoint(e.X, e.Y - 1);
        }
        px = e.X;
        py = e.Y;
    }

    // Second pass: the band above every 0-run is cleared to the plot background.
    const int32_t band = bitHeight / 2;
    px = events[0].X;
    py = events[0].Y;
    for (size_t k = 1; k < events.size(); ++k) {
        const TBitEvent& e = events[k];
        const bool one = e.Value > 0.5f;
        if (k == closing) {
            if (e.Y < py || (e.Y == py && !one)) clear(px, py - band, e.X, py - 1);
            break;
        }
        if (e.Y == py) continue;
        if (one)
            clear(px, py - band, e.X, py - 1);
        else
            clear(e.X, e.Y - band, e.X + 1, e.Y - 1);
        px = e.X;
        py = e.Y;
    }
    return strokes;
}

// ---- Text curves ----

std::vector<TTextRun> CollectTextRuns(const std::vector<std::string>& texts, int64_t first, int64_t last,
                                      const TSampleXMap& xMap) {
    std::vector<TTextRun> runs;
    std::string_view written;  // nothing written yet: an empty text at the start draws nothing
    for (int64_t i = first; i <= last; ++i) {
        if (texts[i] == written) continue;
        written = texts[i];
        // Every change is written, also several in one pixel column: each overwrites the one before,
        // and the texts that reach further right than the last stay visible.
        runs.push_back({xMap.x(i), i});
    }
    return runs;
}

}  // namespace qor
