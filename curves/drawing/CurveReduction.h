#pragma once
// Reduction of a curve's samples to what one pixel column can show. However many samples fall into a
// column, a number curve draws at most two strokes there: the connection from the last point of the column
// before to the first point of this one, and one vertical stroke over the extent of the column's values.
// Bit curves keep a column's first level change and its last three, and text curves one text. All of it is
// plain computation producing lines and rectangles; the caller paints them.
#include <QLine>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "curves/drawing/CurveScaling.h"
#include "model/CurveSummaries.h"

namespace qor {

// x of sample i of a curve with a fixed sample period: Trunc((i - first) x period / msPerPixel) + left.
class TSampleXMap {
public:
    TSampleXMap(int64_t firstIndex, double periodMs, double msPerPixel, int32_t left);
    int32_t x(int64_t index) const {
        return TruncPixel(TruncPixel(column(index)) + static_cast<double>(left_));
    }
    // Smallest index after `index` (at most `last` + 1) whose x lies right of x(index).
    int64_t nextColumnStart(int64_t index, int64_t last) const;
    // The same with x(index) known (`here`); nextX receives the x of the index returned.
    int64_t nextColumnStart(int64_t index, int32_t here, int64_t last, int32_t& nextX) const;
    bool operator==(const TSampleXMap&) const = default;

private:
    double column(int64_t index) const { return static_cast<double>(index - first_) * period_ / msPerPixel_; }
    int64_t first_;
    double period_;
    double msPerPixel_;
    int32_t left_;
};

// Turns points into strokes, one column at a time: within a column only the extent of the points is
// stroked, and consecutive columns are joined from the last point of one to the first point of the next.
class TColumnReducer {
public:
    explicit TColumnReducer(std::vector<QLine>& lines) : lines_(lines) {}
    void addPoint(int32_t x, int32_t y) { addColumn(x, y, y, y, y); }
    // Points of one column reduced to the first, the extent (top <= bottom or any order) and the last y.
    void addColumn(int32_t x, int32_t firstY, int32_t extentA, int32_t extentB, int32_t lastY) {
        const int32_t ys[4] = {firstY, extentA, extentB, lastY};
        const size_t column = 0;
        const char noBreak = 0;
        TAppended appended{lines_};
        addColumnsTo(appended, &x, &column, ys, &noBreak, 1);
    }
    // addColumn for `count` columns at once: column d lies at xs[columns[d]], its first, extent and last y
    // are ys[4d..4d+3], and breaks[d] breaks the stroke before it. The state stays in registers meanwhile.
    void addColumns(const int32_t* xs, const size_t* columns, const int32_t* ys, const char* breaks,
                    size_t count);
    // The same with the strokes handed to `strokes` one by one as they come, in the order addColumns lists
    // them: strokes.column(x, top, bottom) for a column's vertical stroke (top < bottom) and
    // strokes.join(x1, y1, x2, y2) for the join from one column to the next.
    template <typename Strokes>
    void addColumnsTo(Strokes& strokes, const int32_t* xs, const size_t* columns, const int32_t* ys,
                      const char* breaks, size_t count);
    void finish();
    // finish with the last column's stroke handed to `strokes`.
    template <typename Strokes>
    void finishTo(Strokes& strokes) {
        if (!started_) return;
        if (top_ < bottom_) strokes.column(columnX_, top_, bottom_);
        top_ = bottom_ = lastY_;
    }
    // The next column begins a stroke of its own: nothing joins it to the column before (no data were
    // taken between them). Within one column it changes nothing.
    void breakStroke() { broken_ = started_; }
    bool empty() const { return !started_; }
    int32_t lastX() const { return columnX_; }
    int32_t lastY() const { return lastY_; }

private:
    // The strokes appended to the list one by one.
    struct TAppended {
        std::vector<QLine>& lines;
        void column(int32_t x, int32_t top, int32_t bottom) { lines.emplace_back(x, top, x, bottom); }
        void join(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { lines.emplace_back(x1, y1, x2, y2); }
    };
    std::vector<QLine>& lines_;
    bool started_ = false;
    bool broken_ = false;
    int32_t columnX_ = 0;
    int32_t top_ = 0;
    int32_t bottom_ = 0;
    int32_t lastY_ = 0;
};

template <typename Strokes>
void TColumnReducer::addColumnsTo(Strokes& strokes, const int32_t* xs, const size_t* columns, const int32_t* ys,
                                  const char* breaks, size_t count) {
    bool started = started_, broken = broken_;
    int32_t columnX = columnX_, top = top_, bottom = bottom_, lastY = lastY_;
    for (size_t d = 0; d < count; ++d, ys += 4) {
        if (breaks[d]) broken = started;
        const int32_t x = xs[columns[d]];
        const int32_t firstY = ys[0];
        const int32_t columnTop = std::min({firstY, ys[1], ys[2], ys[3]});
        const int32_t columnBottom = std::max({firstY, ys[1], ys[2], ys[3]});
        if (started && x == columnX) {
            top = std::min(top, columnTop);
            bottom = std::max(bottom, columnBottom);
        } else {
            if (started) {
                if (top < bottom) strokes.column(columnX, top, bottom);
                if (!broken) strokes.join(columnX, lastY, x, firstY);
            }
            started = true;
            columnX = x;
            top = columnTop;
            bottom = columnBottom;
        }
        broken = false;
        lastY = ys[3];
    }
    started_ = started;
    broken_ = broken;
    columnX_ = columnX;
    top_ = top;
    bottom_ = bottom;
    lastY_ = lastY;
}

struct TReducedCurve {
    bool Drawn = false;  // at least one sample was a number
    int32_t LastX = 0;   // the last drawn point
    int32_t LastY = 0;
    float LastValue = 0;  // value of the last drawn sample
};

// The pixel columns of samples first..last under a sample map: column k holds the samples from Starts[k]
// up to the next start (the last column up to `last`) and lies at Xs[k]. The columns depend on the map
// alone, so the curves of an area that share one map share them.
struct TColumnStarts {
    std::vector<int64_t> Starts;
    std::vector<int32_t> Xs;
    int64_t Last = -1;
};
TColumnStarts ComputeColumnStarts(const TSampleXMap& xMap, int64_t first, int64_t last);

// Keeps the columns of the last map asked for, so that the next curve with the same map and first sample
// (and no more samples) takes them as they are.
class TColumnStartCache {
public:
    const TColumnStarts& columns(const TSampleXMap& xMap, int64_t first, int64_t last);

private:
    bool valid_ = false;
    TSampleXMap map_{0, 1, 1, 0};
    int64_t first_ = 0;
    TColumnStarts columns_;
};

// The extent of a column (ColumnExtents, model/SampleSummary.h).
using TColumnExtent = TSampleExtent;
// The same with the summary of `values`: a column of many samples takes its whole blocks from the summary
// and reads samples only at its two ends, and only where they may widen its extent. With `yMap`, only where
// they may widen the column's stroke: the extents then give the same pixels, not always the same values.
void ColumnExtents(const TCurveSummaryLease& summary, const float* values, const int64_t* starts,
                   size_t count, int64_t end, TColumnExtent* extents, int64_t* numbers = nullptr,
                   const TVerticalMap* yMap = nullptr);

// Reduces samples first..last (inclusive, inside the array) of a number curve in a time view. NaN samples
// are left out; the others are mapped with the maps.
TReducedCurve ReduceNumericCurve(const float* values, int64_t first, int64_t last, const TSampleXMap& xMap,
                                 const TVerticalMap& yMap, std::vector<QLine>& lines);
// The same over columns computed before, up to sample `last` (at most columns.Last); with the summary of
// `values` where given (the strokes are the same).
TReducedCurve ReduceNumericColumns(const float* values, const TColumnStarts& columns, int64_t last,
                                   const TVerticalMap& yMap, std::vector<QLine>& lines,
                                   const TCurveSummaryLease* summary = nullptr);

// Smallest and largest finite sample of values[first..last]; false when there is none. With the summary of
// `values`, the samples are read only where an infinity lies.
bool FiniteRange(const float* values, int64_t first, int64_t last, double& max, double& min);
bool FiniteRange(const TCurveSummaryLease& summary, const float* values, int64_t first, int64_t last,
                 double& max, double& min);

// ---- Bit curves ----
struct TBitEvent {
    int32_t X = 0;
    int32_t Y = 0;
    float Value = 0;
};

// y of a bit curve's sample: Round(base - bitHeight x v + 10).
inline int32_t BitLevelY(int32_t base, int bitHeight, float v) {
    return RoundPixel(base - static_cast<double>(bitHeight) * v + 10);
}

// The samples of a bit curve that make its picture, as they come, in runs: the first of each run, every
// change of level and the run's last sample. Strokes drawn twice over the same pixels change nothing where
// they are opaque and one pixel wide: with `reduced`, a pixel column keeps its first change of level and its
// last three, which give every stroke its changes give (a rise's upright line, a fall's cleared pixel column,
// the level it ends on), also when the last change is the curve's last sample, which is drawn as the end of
// the curve. The live drawing and the drawing of a view that stands keep them this one way.
class TBitEventRuns {
public:
    explicit TBitEventRuns(bool reduced) : reduced_(reduced) {}
    // Sample `index` (not NaN) and its event; with startsRun, the run before ends and a new one begins with
    // it.
    void add(int64_t index, const TBitEvent& event, bool startsRun = false);
    // Ends the last run with its last sample: the last one added, or `index` with its event (a caller that
    // adds only the samples whose value changed).
    void finish();
    void finish(int64_t index, const TBitEvent& event);
    const std::vector<TBitEvent>& events() const { return events_; }
    std::vector<TBitEvent>& events() { return events_; }
    // Where each run begins in events().
    const std::vector<size_t>& runStarts() const { return runStarts_; }

private:
    bool reduced_ = true;
    std::vector<TBitEvent> events_;
    std::vector<size_t> runStarts_{0};
    size_t columnStart_ = 0;  // the first change of level of the last pixel column
    TBitEvent lastEvent_;
    int64_t lastIndex_ = -1;
    int64_t lastPushed_ = -1;
};

// Called for every sample a live bit curve draws: written here, so that the drawing's loop keeps it inline.
inline void TBitEventRuns::add(int64_t index, const TBitEvent& event, bool startsRun) {
    if (startsRun) {
        if (lastIndex_ != lastPushed_) events_.push_back(lastEvent_);
        runStarts_.push_back(events_.size());
    }
    if (startsRun || events_.empty() || events_.back().Y != event.Y) {
        if (startsRun || events_.empty()) {
            // The first sample of a run is no change of level: its column's changes are kept beside it.
            events_.push_back(event);
            columnStart_ = events_.size();
        } else if (events_.back().X != event.X) {
            columnStart_ = events_.size();
            events_.push_back(event);
        } else if (reduced_ && events_.size() - columnStart_ >= 4) {
            std::copy(events_.begin() + static_cast<ptrdiff_t>(columnStart_) + 2, events_.end(),
                      events_.begin() + static_cast<ptrdiff_t>(columnStart_) + 1);
            events_.back() = event;
        } else {
            events_.push_back(event);
        }
        lastPushed_ = index;
    }
    lastEvent_ = event;
    lastIndex_ = index;
}

// The events of samples first..last of a bit curve (one run, TBitEventRuns), reduced unless told otherwise.
std::vector<TBitEvent> CollectBitEvents(const float* values, int64_t first, int64_t last,
                                        const TSampleXMap& xMap, int32_t base, int bitHeight,
                                        bool reduced = true);

struct TBitStrokes {
    std::vector<QLine> Lines;   // in the curve's pen
    std::vector<QRect> Blocks;  // filled with the curve's colour: the 1-runs
    std::vector<QRect> Clears;  // filled with the plot background afterwards: the band above the 0-runs
};
// A 1-run becomes a solid block of bitHeight, a 0-run a line with a cleared band of half that height.
TBitStrokes BuildBitStrokes(const std::vector<TBitEvent>& events, int bitHeight);

// ---- Text curves ----
struct TTextRun {
    int32_t X = 0;
    int64_t Index = 0;  // sample whose text is written
};
// Where a text curve writes: at the first sample of every run of equal texts, also when several runs
// begin in one pixel column (they are written in order, one over the other).
std::vector<TTextRun> CollectTextRuns(const std::vector<std::string>& texts, int64_t first, int64_t last,
                                      const TSampleXMap& xMap);

// A rectangle given by its edges, right and bottom excluded; empty when right <= left or bottom <= top.
QRect EdgeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace qor
