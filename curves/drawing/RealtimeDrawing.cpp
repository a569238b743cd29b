#include "curves/drawing/RealtimeDrawing.h"

#include <QCoreApplication>
#include <QThread>

#include <QPainter>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/DrawingAreaGuard.h"
#include "curves/drawing/LiveAreasInSight.h"
#include "curves/drawing/LivePlotLayer.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/PausedLiveHold.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveDataHolds.h"
#include "datasources/LiveBreaks.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/TimeStampRevisions.h"

namespace qor {

TRealtimeDrawCounts RealtimeDrawCounts;
std::atomic<int32_t> ForceAlignRedraw{0};

namespace {

constexpr double kMinSpanMs = 1e-5;
constexpr double kRealtimeMinRange = 1e-10;

// Index caches of the shared time axis: filled by the first curve on it, cleared after the last curve of
// the last area.
int64_t commonFirstIndexCache = -1;
int64_t commonLastIndexCache = -1;

// The samples of one slot on its time axis.
struct TRealtimeSlot {
    TCurveSlot* Slot = nullptr;
    TCurveBufferInfo* Buffer = nullptr;
    const std::vector<double>* Times = nullptr;
    const std::vector<float>* Values = nullptr;
    const std::vector<std::string>* Texts = nullptr;
    bool Shared = false;  // on the common time axis
    int64_t Count = 0;    // samples in the value (or text) array
    TRealtimeIndexWindow Window;
};

bool isDerivedView(const TAreaSettings& s) {
    return s.SmoothingView || s.DerivationView || s.SmoothingDerivationView || s.Acceleration ||
           s.IntegralFirstCurve || s.EnergyChart;
}

// The slot with its arrays; false when it is not used or has no sample arrays.
bool slotSamples(int area, int slot, TRealtimeSlot& out) {
    TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr || curve->ConnectionNumber < -1 || curve->ChannelNumber < 1) return false;
    TCurveBufferInfo* buffer = CurveBufferOf(*curve);
    if (buffer == nullptr) return false;
    const size_t index = static_cast<size_t>(curve->BufferIndex);
    out = TRealtimeSlot{};
    out.Slot = curve;
    out.Buffer = buffer;
    out.Shared = IsConnectionTypeEnabled(curve->ConnectionIndex);
    out.Times = out.Shared ? &CommonTimeStamps[0] : &CurveTimes[index];
    if (curve->ValueKind == kValueKindText) {
        if (index >= CurveStrings.size()) return false;
        out.Texts = &CurveStrings[index];
        out.Count = static_cast<int64_t>(out.Texts->size());
    } else {
        if (index >= CurveValues.size()) return false;
        out.Values = &CurveValues[index];
        out.Count = static_cast<int64_t>(out.Values->size());
    }
    out.Count = std::min<int64_t>(out.Count, std::max(buffer->SampleCount, 0));
    return true;
}

// The index window of the slot for the area's window; 0..0 for a slot that cannot be searched.
TRealtimeIndexWindow slotWindow(const TRealtimeSlot& s, double begin, double end) {
    const int64_t count = s.Count;
    if (count < 2) return {};
    if (!s.Shared &&
        (s.Slot->BufferIndex > kMaxCurveBufferIndex || static_cast<int64_t>(s.Times->size()) < count))
        return {};
    const int64_t timeCount = std::min<int64_t>(count, static_cast<int64_t>(s.Times->size()));
    if (timeCount < 2) return {};
    if (!s.Shared) return FindRealtimeIndexWindow(s.Times->data(), timeCount, begin, end);
    if (commonFirstIndexCache < 0 || commonLastIndexCache < 0) {
        const TRealtimeIndexWindow window = FindRealtimeIndexWindow(s.Times->data(), timeCount, begin, end);
        commonFirstIndexCache = window.First;
        commonLastIndexCache = window.Last;
    }
    return {commonFirstIndexCache, commonLastIndexCache};
}

// Walks the window's samples that pass the filter: inside [begin, end], later than the sample before and
// later than the last one drawn. `visit(i, t)` is called for each.
template <typename Visit>
void forDrawnSamples(const TRealtimeSlot& s, double begin, double end, Visit visit) {
    const double* times = s.Times->data();
    const int64_t timeCount = static_cast<int64_t>(s.Times->size());
    const int64_t last = std::min({s.Window.Last, s.Count - 1, timeCount - 1});
    double lastDrawn = 0;
    for (int64_t i = std::max<int64_t>(s.Window.First, 0); i <= last; ++i) {
        const double t = times[i];
        if (t < begin || t > end || !(t > lastDrawn)) continue;
        if (i > 0 && !(t > times[i - 1])) continue;
        lastDrawn = t;
        visit(i, t);
    }
}

// The values a drawing of the number or bit curve takes: a number curve's derived series in the derived
// views, else the buffer's own.
const std::vector<float>& drawnValues(int area, const TRealtimeSlot& s) {
    if (s.Slot->ValueKind != kValueKindBit && isDerivedView(AreaSettings[area]))
        return DerivedCurveValues[static_cast<size_t>(s.Slot->BufferIndex)];
    return *s.Values;
}

// The samples of a number or bit curve that its drawing takes and the alarm check gets: every number of
// `values` among the window's samples that pass the sample filter (forDrawnSamples), in order. `draw(i, t, v)`
// is called for each; then, with `alarmsOn`, the check gets the sample with the buffer's own stamp (also on
// the shared time axis), whether or not the view could place it (an X-Y view places a sample only where the
// first curve has a number at its offset). The sample-by-sample drawings of number and bit curves walk here,
// and so does the alarm check of an area a live round passes over, drawing nothing: the check gets the same
// samples wherever the area lies. The roads that draw a curve without walking its samples one by one (the
// column reduction, the kept plot pictures) are taken only while no alarms are checked.
template <typename Draw>
void forCheckedSamples(int area, int slot, const TRealtimeSlot& s, const std::vector<float>& values, double begin,
                       double end, bool alarmsOn, Draw draw) {
    TCurveAlarmSamples alarms(area, slot, alarmsOn);
    const std::vector<double>& own = CurveTimes[static_cast<size_t>(s.Slot->BufferIndex)];
    const int64_t valueCount = static_cast<int64_t>(values.size());
    const int64_t ownCount = static_cast<int64_t>(own.size());
    forDrawnSamples(s, begin, end, [&](int64_t i, double t) {
        if (i >= valueCount) return;
        const float v = values[static_cast<size_t>(i)];
        if (std::isnan(v)) return;
        draw(i, t, v);
        if (i < ownCount) alarms.add(own[static_cast<size_t>(i)], v);
    });
    alarms.check();
}

struct TRealtimeContext {
    int Area = 0;
    int Height = 0;
    int PlotLeft = 0;
    double Begin = 0;
    double End = 0;
    double SpanMs = 0;
    bool Markers = false;
    bool Alarms = false;
    bool XFromFirst = false;
    TRealtimeSlot First;  // slot 1, for the X-Y and length-aligned views
    bool FirstValid = false;
    TRealtimeXMap XMap;

    const TRealtimeXMap& xMap() const { return XMap; }
};

int32_t sampleX(const TRealtimeContext& c, double t) {
    return c.XMap.x(t);
}

void drawMarkers(QPainter& dc, const std::vector<QPoint>& points, QColor color) {
    if (points.empty()) return;
    dc.setBrush(color);
    for (const QPoint& p : points)
        dc.drawEllipse(QRect(QPoint(p.x() - 2, p.y() - 2), QPoint(p.x() + 1, p.y() + 1)));
    dc.setBrush(Qt::NoBrush);
}

// x of sample i in the X-Y and length-aligned views: slot 1's value at the same offset into its window.
bool xFromFirstCurve(const TRealtimeContext& c, const TRealtimeSlot& s, int64_t i, int32_t& x) {
    if (!c.FirstValid || c.First.Values == nullptr) return false;
    const int64_t j = i + c.First.Window.First - s.Window.First;
    if (j < 0 || j >= c.First.Count - 1) return false;
    const double w = (*c.First.Values)[static_cast<size_t>(j)];
    const double min1 = c.First.Buffer->DisplayMin;
    const double range = c.First.Buffer->DisplayMax - min1;
    if (std::isnan(w) || !(std::fabs(range) > 0)) return false;
    x = RoundPixel(RoundPixel((w - min1) * PlotWidth / range) + static_cast<double>(c.PlotLeft));
    return true;
}

// The samples of the window inside [begin, end] when their times rise strictly over the whole index window
// (the normal case): then every one of them passes the sample filter, and a pixel column is a run of
// consecutive samples. False when a time stands still or goes back somewhere in the window.
bool risingSamples(const TRealtimeSlot& s, double begin, double end, int64_t valueCount, int64_t& first,
                   int64_t& last) {
    const double* times = s.Times->data();
    const int64_t size = static_cast<int64_t>(s.Times->size());
    const int64_t from = std::max<int64_t>(s.Window.First, 0);
    const int64_t to = std::min({s.Window.Last, s.Count - 1, size - 1, valueCount - 1});
    // What the rounds before learnt of each time array, by its id; kept per thread, as more than one
    // thread may draw.
    thread_local std::unordered_map<int, TKnownRise> knownRises;
    const int id = TimeStampsId(*s.Times);
    const bool rise = id >= 0 ? TimesRiseKnown(times, size, from, to, TimeStampsRevision(id), knownRises[id])
                              : from <= to && TimesRise(times, from, to);
    if (!rise) return false;
    first = std::lower_bound(times + from, times + to + 1, begin) - times;
    last = (std::upper_bound(times + from, times + to + 1, end) - times) - 1;
    if (first > 0 && first == from && !(times[first] > times[first - 1])) return false;
    return first <= last && times[first] > 0;
}

// What the number curves of the drawing thread reuse from curve to curve and from refresh to refresh.
struct TRealtimeScratch {
    std::vector<QLine> Lines;
    std::vector<QLine> Unwritten;  // the strokes of the straight writing that the painter draws
    std::vector<QPoint> Markers;
    TRealtimeColumnCache Columns;  // the columns of the curve before, for the next one on the same stamps
    TColumnStarts RunColumns;      // the columns of a part of the window
    std::vector<TColumnExtent> Extents;
    std::vector<size_t> DrawnColumns;  // the columns that hold a number
    std::vector<char> BreaksBefore;    // whether the stroke breaks before each of them (monitoring was off)
    std::vector<float> ColumnValues;   // their first, smallest, largest and last number
    std::vector<int32_t> Rows;         // those mapped
};

// What a column reduction over a run of rising samples drew.
struct TReducedRun {
    size_t Columns = 0;       // columns that hold a number
    int64_t FirstDrawn = -1;  // the first sample with a number
    int64_t LastDrawn = -1;   // the last one
    int32_t LastY = 0;        // its row
    int64_t Numbers = 0;      // samples with a number
};

// The column reduction of a numeric curve over the columns of rising samples: per pixel column only the
// first, the smallest, the largest and the last number are mapped, which gives the same strokes as mapping
// every sample. With a writer, the strokes go straight into the picture as they come (those it does not
// take to `rest`); else into the reducer's list.
TReducedRun reduceColumns(const TRealtimeSlot& s, const std::vector<float>& source, const TColumnStarts& columns,
                          const TVerticalMap& yMap, const std::vector<TLiveBreak>& breaks, TColumnReducer& reducer,
                          TColumnSpanWriter* writer, std::vector<QLine>& rest, TRealtimeScratch& scratch) {
    TReducedRun run;
    const float* values = source.data();
    const int64_t last = columns.Last;
    const size_t count = columns.Starts.size();
    scratch.Extents.resize(count);
    int64_t drawnBefore = -1;  // the last sample of the column drawn before
    const TCurveSummaryLease summary = CurveSummaryOf(source);
    ColumnExtents(summary, values, columns.Starts.data(), count, last + 1, scratch.Extents.data(), &run.Numbers,
                  &yMap);
    // Per column that holds a number: its first, smallest, largest and last number, mapped in one pass.
    // Sized once for every column; `drawnCount` of them are filled.
    std::vector<size_t>& drawn = scratch.DrawnColumns;
    std::vector<float>& columnValues = scratch.ColumnValues;
    std::vector<char>& breaksBefore = scratch.BreaksBefore;
    drawn.resize(count);
    breaksBefore.resize(count);
    columnValues.resize(4 * count);
    const double* times = s.Times->data();
    const int64_t* starts = columns.Starts.data();
    const TColumnExtent* extents = scratch.Extents.data();
    // Written through plain pointers, and what the loop asks of the curve asked once: a store of a
    // `char` may alias anything, and would make every member read again after it.
    size_t* drawnOut = drawn.data();
    char* breaksOut = breaksBefore.data();
    float* fourOut = columnValues.data();
    const bool hasBreaks = !breaks.empty();
    int64_t firstOfCurve = -1;
    size_t drawnCount = 0;
    for (size_t k = 0; k < count; ++k) {
        const TColumnExtent extent = extents[k];
        if (!(extent.Low <= extent.High)) continue;  // NaN alone
        int64_t firstDrawn = starts[k];
        int64_t lastDrawn = (k + 1 < count ? starts[k + 1] : last + 1) - 1;
        while (std::isnan(values[firstDrawn])) ++firstDrawn;
        while (std::isnan(values[lastDrawn])) --lastDrawn;
        if (drawnCount == 0) firstOfCurve = firstDrawn;
        breaksOut[drawnCount] =
            hasBreaks && drawnBefore >= 0 && CrossesLiveBreak(breaks, times[drawnBefore], times[firstDrawn]);
        drawnBefore = lastDrawn;
        drawnOut[drawnCount] = k;
        float* four = fourOut + 4 * drawnCount;
        four[0] = values[firstDrawn];
        four[1] = extent.Low;
        four[2] = extent.High;
        four[3] = values[lastDrawn];
        ++drawnCount;
    }
    std::vector<int32_t>& rows = scratch.Rows;
    rows.resize(4 * drawnCount);
    yMap.ys(columnValues.data(), rows.size(), rows.data(), 0);
    if (writer != nullptr)
        writer->addColumns(reducer, columns.Xs.data(), drawn.data(), rows.data(), breaksBefore.data(), drawnCount,
                           rest);
    else
        reducer.addColumns(columns.Xs.data(), drawn.data(), rows.data(), breaksBefore.data(), drawnCount);
    run.Columns = drawnCount;
    run.FirstDrawn = firstOfCurve;
    if (drawnCount > 0) {
        run.LastDrawn = drawnBefore;
        run.LastY = rows.back();
    }
    return run;
}

// The column reduction of a numeric curve over its rising samples in the window (reduceColumns); false
// when its samples do not rise.
bool reduceRisingCurve(const TRealtimeContext& c, const TRealtimeSlot& s, const std::vector<float>& source,
                       const TVerticalMap& yMap, const std::vector<TLiveBreak>& breaks, TColumnReducer& reducer,
                       TColumnSpanWriter* writer, std::vector<QLine>& rest, TRealtimeScratch& scratch, int slot,
                       int32_t& lastY) {
    int64_t first = 0, last = 0;
    if (!risingSamples(s, c.Begin, c.End, static_cast<int64_t>(source.size()), first, last)) return false;
    const int timesId = TimeStampsId(*s.Times);
    const TColumnStarts& columns = scratch.Columns.columns(c.xMap(), s.Times->data(), first, last, timesId,
                                                           timesId >= 0 ? TimeStampsRevision(timesId) : 0);
    const TReducedRun run = reduceColumns(s, source, columns, yMap, breaks, reducer, writer, rest, scratch);
    if (run.FirstDrawn >= 0 && s.Buffer->FirstDrawnIndex < 0)
        s.Buffer->FirstDrawnIndex = static_cast<int32_t>(run.FirstDrawn);
    if (run.Columns > 0) {
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(run.LastDrawn);
        LastDrawnValue[c.Area][slot] = source[static_cast<size_t>(run.LastDrawn)];
        lastY = run.LastY;
    }
    RealtimeDrawCounts.Samples += run.Numbers;
    return true;
}

int32_t drawNumberCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s) {
    const std::vector<float>& source = drawnValues(c.Area, s);
    const TVerticalMap yMap(c.Height, AreaYFactors[c.Area], s.Buffer->DisplayMax, s.Buffer->DisplayMin,
                            s.Slot->VerticalOffset);
    thread_local TRealtimeScratch scratch;
    std::vector<QLine>& lines = scratch.Lines;
    std::vector<QPoint>& markers = scratch.Markers;
    lines.clear();
    markers.clear();
    TColumnReducer reducer(lines);
    int32_t lastY = LastCurveY[c.Area][slot];
    const std::vector<TLiveBreak> breaks = LiveBreaksOf(s.Slot->BufferIndex);
    double drawnBefore = -HUGE_VAL;
    const QPen pen = CurvePen(*s.Buffer);
    dc.setPen(pen);
    // Samples are mapped one by one only where each one matters: alarms, markers, the X-Y views, times
    // that do not rise. The reduced columns go straight into the picture where its strokes may be written
    // so (PaintStrokes); a single sample makes no stroke there.
    bool reduced = false;
    if (!c.Alarms && !c.Markers && !c.XFromFirst) {
        if (StrokesWritable(dc, pen)) {
            std::vector<QLine>& rest = scratch.Unwritten;
            rest.clear();
            TColumnSpanWriter writer(*static_cast<QImage*>(dc.device()), pen.color().rgb());
            if (reduceRisingCurve(c, s, source, yMap, breaks, reducer, &writer, rest, scratch, slot, lastY)) {
                writer.finishColumns(reducer, rest);
                writer.finish();
                dc.drawLines(rest.data(), static_cast<int>(rest.size()));
                return lastY;
            }
        } else {
            reduced = reduceRisingCurve(c, s, source, yMap, breaks, reducer, nullptr, scratch.Unwritten, scratch,
                                        slot, lastY);
        }
    }
    if (!reduced)
        forCheckedSamples(c.Area, slot, s, source, c.Begin, c.End, c.Alarms, [&](int64_t i, double t, float v) {
            int32_t y = 0;
            if (!yMap.y(v, y)) return;
            int32_t x = 0;
            if (c.XFromFirst) {
                if (!xFromFirstCurve(c, s, i, x)) return;
            } else {
                x = sampleX(c, t);
            }
            if (s.Buffer->FirstDrawnIndex < 0) s.Buffer->FirstDrawnIndex = static_cast<int32_t>(i);
            s.Buffer->LastDrawnIndex = static_cast<int32_t>(i);
            LastDrawnValue[c.Area][slot] = v;
            if (CrossesLiveBreak(breaks, drawnBefore, t)) reducer.breakStroke();
            drawnBefore = t;
            reducer.addPoint(x, y);
            lastY = y;
            if (c.Markers) markers.emplace_back(x, y);
            ++RealtimeDrawCounts.Samples;
        });
    reducer.finish();
    // A single sample only moves the pen: a curve draws no stroke before its second sample.
    if (s.Buffer->FirstDrawnIndex == s.Buffer->LastDrawnIndex) lines.clear();
    PaintStrokes(dc, pen, lines);
    drawMarkers(dc, markers, CurveColor(*s.Buffer));
    return lastY;
}

// The samples of a bit curve that make its picture, as they come (TBitEventRuns). Where monitoring was off
// the level is not drawn on: the events from each start are stroked apart.
class TBitCurveEvents {
public:
    // With columnsReduced a pixel column keeps its first change of level and its last three (TBitEventRuns).
    TBitCurveEvents(const TRealtimeContext& c, int slot, const TRealtimeSlot& s, bool columnsReduced)
        : base_(BitCurveBaseY(c.Area, slot, 0, c.Height)),
          breaks_(LiveBreaksOf(s.Slot->BufferIndex)),
          columnsReduced_(columnsReduced),
          runs_(columnsReduced) {}

    // Sample i (not NaN) at column x; returns its event.
    TBitEvent add(int64_t i, double t, int32_t x, float v) {
        const TBitEvent event{x, BitLevelY(base_, BitCurveHeight, v), v};
        const bool broken = CrossesLiveBreak(breaks_, drawnBefore_, t);
        drawnBefore_ = t;
        runs_.add(i, event, broken);
        return event;
    }

    // Ends the last run with the last sample; false when there was none.
    bool finish() {
        runs_.finish();
        return !runs_.events().empty();
    }
    int32_t lastY() const { return runs_.events().back().Y; }
    // The rows the strokes of the events may write: from a 0-run's band above the highest level to a 1-run's
    // block below the lowest, with a row to spare at both ends.
    void addRows(TPlotRows& rows) const {
        const std::vector<TBitEvent>& events = runs_.events();
        const auto [low, high] = std::minmax_element(events.begin(), events.end(),
                                                     [](const TBitEvent& a, const TBitEvent& b) { return a.Y < b.Y; });
        if (low != events.end()) rows.add(low->Y - BitCurveHeight - 2, high->Y + BitCurveHeight + 2);
    }

    // The strokes of every run: level lines and edges in the pen, the 1-runs' blocks, the 0-runs' bands; only
    // inside `bounds` (the picture's rectangle or a part of it, which the painter then clips to). Where the
    // strokes may be written straight into the picture (columnsReduced), the lines go through the column span
    // writer and the blocks and bands are filled in the picture's memory, pixel for pixel as the painter
    // fills them.
    void stroke(QPainter& dc, const QPen& pen, const QColor& color, const QColor& background,
                const QRect& bounds) {
        dc.setPen(pen);
        QImage* image = columnsReduced_ ? static_cast<QImage*>(dc.device()) : nullptr;
        std::vector<QLine> rest;
        const auto strokeRun = [&](const std::vector<TBitEvent>& run) {
            const TBitStrokes strokes = BuildBitStrokes(run, BitCurveHeight);
            if (image == nullptr) {
                dc.drawLines(strokes.Lines.data(), static_cast<int>(strokes.Lines.size()));
                for (const QRect& block : strokes.Blocks) dc.fillRect(block, color);
                for (const QRect& clear : strokes.Clears) dc.fillRect(clear, background);
                return;
            }
            rest.clear();
            {
                TColumnSpanWriter writer(*image, pen.color().rgb());
                writer.keepToColumns(bounds.left(), bounds.right() + 1);
                writer.addAll(strokes.Lines, rest);
            }
            dc.drawLines(rest.data(), static_cast<int>(rest.size()));
            const QRect inside = bounds & image->rect();
            uchar* const bits = image->bits();
            const qsizetype bytesPerLine = image->bytesPerLine();
            const auto fill = [&](const std::vector<QRect>& rects, QRgb rgb) {
                const QRgb pixel = 0xFF000000u | rgb;
                for (const QRect& rect : rects) {
                    const QRect part = rect & inside;
                    for (int y = part.top(); y <= part.bottom(); ++y) {
                        QRgb* line = reinterpret_cast<QRgb*>(bits + y * bytesPerLine);
                        std::fill(line + part.left(), line + part.right() + 1, pixel);
                    }
                }
            };
            fill(strokes.Blocks, color.rgb());
            fill(strokes.Clears, background.rgb());
        };
        const std::vector<TBitEvent>& events = runs_.events();
        std::vector<size_t> starts = runs_.runStarts();
        if (starts.size() == 1) {
            strokeRun(events);
            return;
        }
        starts.push_back(events.size());
        for (size_t run = 0; run + 1 < starts.size(); ++run)
            if (starts[run] < starts[run + 1])
                strokeRun(std::vector<TBitEvent>(events.begin() + static_cast<ptrdiff_t>(starts[run]),
                                                 events.begin() + static_cast<ptrdiff_t>(starts[run + 1])));
    }

private:
    int base_ = 0;
    std::vector<TLiveBreak> breaks_;
    bool columnsReduced_ = false;
    TBitEventRuns runs_;
    double drawnBefore_ = -HUGE_VAL;
};

// A bit curve drawn whole; returns its last row. `rows`, where given, takes the rows its strokes may write.
int32_t drawBitCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s,
                     TPlotRows* rows = nullptr) {
    std::vector<QPoint> markers;
    const QPen pen = CurvePen(*s.Buffer);
    TBitCurveEvents events(c, slot, s, StrokesWritable(dc, pen));
    const std::vector<float>& values = drawnValues(c.Area, s);
    forCheckedSamples(c.Area, slot, s, values, c.Begin, c.End, c.Alarms, [&](int64_t i, double t, float v) {
        const TBitEvent event = events.add(i, t, sampleX(c, t), v);
        if (s.Buffer->FirstDrawnIndex < 0) s.Buffer->FirstDrawnIndex = static_cast<int32_t>(i);
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(i);
        LastDrawnValue[c.Area][slot] = v;
        if (c.Markers) markers.emplace_back(event.X, event.Y);
        ++RealtimeDrawCounts.Samples;
    });
    if (!events.finish()) return LastCurveY[c.Area][slot];
    const QColor color = CurveColor(*s.Buffer);
    const QRect picture(0, 0, dc.device()->width(), dc.device()->height());
    events.stroke(dc, pen, color, SchemeBackgroundColor(ColorScheme), picture);
    if (rows != nullptr) events.addRows(*rows);
    drawMarkers(dc, markers, color);
    return events.lastY();
}

int32_t drawTextCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s) {
    const int y = BitCurveBaseY(c.Area, slot, 0, c.Height);
    dc.setFont(PanelFonts().Label);
    dc.setPen(CurveColor(*s.Buffer));
    const std::string* written = nullptr;
    forDrawnSamples(s, c.Begin, c.End, [&](int64_t i, double t) {
        const std::string& text = (*s.Texts)[static_cast<size_t>(i)];
        if (s.Buffer->FirstDrawnIndex < 0) s.Buffer->FirstDrawnIndex = static_cast<int32_t>(i);
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(i);
        if (written != nullptr && *written == text) return;
        written = &text;
        const size_t length = static_cast<size_t>(std::max<int16_t>(s.Slot->TextLength, 0));
        DrawTextAt(dc, sampleX(c, t), y, PanelText(length > 0 ? text.substr(0, length) : text));
    });
    return y;
}

// Auto-scale of the numeric slots over the samples the drawing will take.
void autoScale(int area, const TRealtimeContext& c, std::vector<TRealtimeSlot>& areaSlots) {
    TAreaSettings& settings = AreaSettings[area];
    for (size_t k = 1; k < areaSlots.size(); ++k) {
        TRealtimeSlot& s = areaSlots[k];
        if (s.Slot == nullptr || s.Slot->ValueKind != kValueKindNumber) continue;
        const int slot = static_cast<int>(k);
        // The standing auto-scale of a paused live view keeps the range it took over the window, however
        // many samples the rounds add to the window afterwards; a one-off request scales anew.
        const bool asked = settings.RescaleOnce || s.Slot->RescaleRequest;
        if (!asked && AreaRescaleRequests[area] && HeldDisplayRange(area, slot, *s.Buffer)) continue;
        if (AreaRescaleRequests[area] || asked ||
            IsEmptyDisplayRange(s.Buffer->DisplayMax, s.Buffer->DisplayMin) || (c.XFromFirst && slot == 1)) {
            const std::vector<float>& source = drawnValues(area, s);
            double max = -3.4e38, min = 3.4e38;
            forDrawnSamples(s, c.Begin, c.End, [&](int64_t i, double) {
                if (i >= static_cast<int64_t>(source.size())) return;
                const double v = source[static_cast<size_t>(i)];
                if (!std::isfinite(v)) return;
                max = std::max(max, v);
                min = std::min(min, v);
            });
            if (max >= min) {
                s.Buffer->DisplayMax = max;
                s.Buffer->DisplayMin = min;
            }
            s.Slot->RescaleRequest = 0;
        }
        if (std::fabs(s.Buffer->DisplayMax - s.Buffer->DisplayMin) < kRealtimeMinRange)
            s.Buffer->DisplayMax = s.Buffer->DisplayMin + kRealtimeMinRange;
        if (AreaRescaleRequests[area]) HoldDisplayRange(area, slot, *s.Buffer);
    }
    settings.RescaleOnce = 0;
}

void drawAxisLabels(QPainter& dc, const TRealtimeContext& c) {
    const TAreaSettings& settings = AreaSettings[c.Area];
    if (settings.LengthAlign || settings.XYView) {
        const TCurveBufferInfo* first = CurveBufferOf(CurveSlots[c.Area][1]);
        DrawValueAxisLabels(c.Area, dc, first != nullptr ? first->DisplayMin : 0,
                            first != nullptr ? first->DisplayMax : 0);
    } else if (settings.TimeAlign) {
        DrawAlignedTimeLabels(c.Area, dc, c.Begin, c.End);
    } else {
        DrawTimeLabels(c.Area, dc, BackgroundColor(), c.Height, PlotWidth, LeftStripWidth, AreaColumnWidth,
                       c.Begin, c.End);
    }
}

bool isLastCurve(int area, int slot) {
    return area == std::min<int32_t>(AreaCount, kAreaCount) && slot == CountedSlots(area);
}

// ---- The kept plot picture of a live time view (curves/drawing/LivePlotLayer.h) ----

// The first sample with a number in from..to, or -1.
int64_t firstNumber(const float* values, int64_t from, int64_t to) {
    for (int64_t i = from; i <= to; ++i)
        if (!std::isnan(values[i])) return i;
    return -1;
}

// The last sample with a number in from..to, or -1.
int64_t lastNumber(const float* values, int64_t from, int64_t to) {
    for (int64_t i = to; i >= from; --i)
        if (!std::isnan(values[i])) return i;
    return -1;
}

// A curve of an area whose plot picture may be kept: its samples in the window and what they are drawn from.
struct TLiveCurve {
    TRealtimeSlot* S = nullptr;
    const std::vector<float>* Source = nullptr;
    int64_t First = 0;  // the window's rising samples
    int64_t Last = -1;
    TLivePlotCurve Key;
};

TLivePlotKey livePlotKey(int area, const TRealtimeContext& c, int slotCount) {
    TLivePlotKey key;
    key.Size = AreaImages[area].size();
    key.Height = c.Height;
    key.PlotLeft = c.PlotLeft;
    key.PlotWidth = PlotWidth;
    key.AreaWidth = AreaColumnWidth;
    key.YFactor = AreaYFactors[area];
    key.ViewCode = AreaViewCode(area);
    key.ColorScheme = ColorScheme;
    key.Background = BackgroundColor().rgb();
    key.PlotBackground = SchemeBackgroundColor(ColorScheme).rgb();
    key.GridShown = AreaSettings[area].GridHidden == 0;
    key.SlotCount = slotCount;
    return key;
}

// The number and bit curves of a live plain time view whose every stroke goes straight into the picture
// (one-pixel pens, rising stamps of a known array, no alarms, markers or derived values): only then is its
// plot picture kept. False otherwise.
bool liveCurves(int area, const TRealtimeContext& c, QPainter& dc, std::vector<TRealtimeSlot>& areaSlots,
                std::vector<TLiveCurve>& curves) {
    const TAreaSettings& settings = AreaSettings[area];
    if (!RealtimeDataMode || !MonitoringOn || ViewPaused || settings.TimeAlign || settings.LengthAlign ||
        settings.XYView || isDerivedView(settings) || c.XFromFirst || c.Alarms || c.Markers || PlotWidth < 2 ||
        AreaImages[area].format() != QImage::Format_RGB32)
        return false;
    curves.assign(areaSlots.size(), TLiveCurve{});
    for (size_t slot = 1; slot < areaSlots.size(); ++slot) {
        TRealtimeSlot& s = areaSlots[slot];
        if (s.Slot == nullptr) continue;
        if ((s.Slot->ValueKind != kValueKindNumber && s.Slot->ValueKind != kValueKindBit) || s.Values == nullptr)
            return false;
        TLiveCurve& curve = curves[slot];
        curve.S = &s;
        curve.Source = s.Values;
        const QPen pen = CurvePen(*s.Buffer);
        const int timesId = TimeStampsId(*s.Times);
        if (timesId < 0 || !StrokesWritable(dc, pen) ||
            !risingSamples(s, c.Begin, c.End, static_cast<int64_t>(s.Values->size()), curve.First, curve.Last))
            return false;
        TLivePlotCurve& key = curve.Key;
        key.Slot = s.Slot;
        key.Times = s.Times;
        key.BufferIndex = s.Slot->BufferIndex;
        key.Pen = pen;
        key.VerticalOffset = s.Slot->VerticalOffset;
        key.TimesId = timesId;
        key.TimesRevision = TimeStampsRevision(timesId);
        key.ValuesRevision = CurveSamplesRevision(*s.Values);
        key.Last = curve.Last;
        key.LastStamp = (*s.Times)[static_cast<size_t>(curve.Last)];
        key.LastValue = std::bit_cast<uint32_t>((*s.Values)[static_cast<size_t>(curve.Last)]);
        key.Breaks = LiveBreaksOf(s.Slot->BufferIndex).size();
        if (s.Slot->ValueKind == kValueKindBit) {
            key.BitBase = BitCurveBaseY(area, static_cast<int>(slot), 0, c.Height);
            key.BitHeight = BitCurveHeight;
        } else {
            key.DisplayMax = s.Buffer->DisplayMax;
            key.DisplayMin = s.Buffer->DisplayMin;
        }
    }
    return true;
}

// Keeps the area's picture as drawn whole (or a bit curve's own columns as drawn over their blank) in the
// layer, for the refreshes that follow.
void keepLivePlot(TLivePlotLayer& layer, const TRealtimeContext& c, const TLivePlotKey& key,
                  std::vector<TLiveCurve>& curves) {
    layer.Valid = false;
    // The plot's last column lies outside a picture without a strip on the right.
    const QImage& picture = AreaImages[c.Area];
    if (!KeepPlotPicture(layer, picture, c.PlotLeft, std::min(PlotWidth + 1, picture.width() - c.PlotLeft),
                         c.Height))
        return;
    layer.Key = key;
    layer.Map = c.XMap;
    layer.End = c.End;
    layer.GridXs = TimeGridLineXs(LeftStripWidth, PlotWidth, c.SpanMs);
    layer.Curves.resize(curves.size());
    for (size_t slot = 1; slot < curves.size(); ++slot) {
        TLiveCurve& curve = curves[slot];
        if (curve.S != nullptr)
            curve.Key.LastDrawn = curve.S->Buffer->FirstDrawnIndex >= 0 ? curve.S->Buffer->LastDrawnIndex : -1;
        layer.Curves[slot] = curve.Key;
    }
    layer.Valid = true;
}

// The curve's strokes over samples from..last (from: the first of a column), written into the pixel columns
// zoneFrom..zoneTo of the plot only; the strokes the writer does not take are painted whole (the caller
// keeps only those columns).
TReducedRun drawLiveRun(QPainter& dc, const TRealtimeContext& c, const TLiveCurve& curve, int64_t from,
                        int64_t last, int zoneFrom, int zoneTo, TRealtimeScratch& scratch) {
    const TRealtimeSlot& s = *curve.S;
    ComputeRealtimeColumns(c.XMap, s.Times->data(), from, last, scratch.RunColumns);
    const TVerticalMap yMap(c.Height, AreaYFactors[c.Area], s.Buffer->DisplayMax, s.Buffer->DisplayMin,
                            s.Slot->VerticalOffset);
    const std::vector<TLiveBreak> breaks = LiveBreaksOf(s.Slot->BufferIndex);
    std::vector<QLine>& lines = scratch.Lines;
    lines.clear();
    TColumnReducer reducer(lines);
    std::vector<QLine>& rest = scratch.Unwritten;
    rest.clear();
    const QPen& pen = curve.Key.Pen;
    dc.setPen(pen);
    TColumnSpanWriter writer(*static_cast<QImage*>(dc.device()), pen.color().rgb());
    writer.keepToColumns(c.PlotLeft + zoneFrom, c.PlotLeft + zoneTo + 1);
    const TReducedRun run =
        reduceColumns(s, *curve.Source, scratch.RunColumns, yMap, breaks, reducer, &writer, rest, scratch);
    writer.finishColumns(reducer, rest);
    writer.finish();
    dc.drawLines(rest.data(), static_cast<int>(rest.size()));
    return run;
}

// The same for a bit curve (in slot `slot`): its strokes over samples from..last, painted into the pixel
// columns zoneFrom..zoneTo of the plot only. A bit curve's stroke at a column depends only on the level
// before it and the changes in it, so the strokes from the first sample of a column before the zone are
// those of the whole curve. `rows` takes the rows its strokes may write.
TReducedRun drawLiveBitRun(QPainter& dc, const TRealtimeContext& c, const TLiveCurve& curve, int slot, int64_t from,
                           int64_t last, int zoneFrom, int zoneTo, TPlotRows& rows) {
    const TRealtimeSlot& s = *curve.S;
    const QPen& pen = curve.Key.Pen;
    TBitCurveEvents events(c, slot, s, StrokesWritable(dc, pen));
    TReducedRun run;
    const double* times = s.Times->data();
    const float* values = curve.Source->data();
    for (int64_t i = from; i <= last; ++i) {
        const float v = values[i];
        if (std::isnan(v)) continue;
        events.add(i, times[i], sampleX(c, times[i]), v);
        if (run.FirstDrawn < 0) run.FirstDrawn = i;
        run.LastDrawn = i;
        ++run.Numbers;
    }
    if (!events.finish()) return run;
    run.LastY = events.lastY();
    const QRect zone = EdgeRect(c.PlotLeft + zoneFrom, 0, c.PlotLeft + zoneTo + 1, c.Height);
    dc.save();
    dc.setClipRect(zone);
    events.stroke(dc, pen, CurveColor(*s.Buffer), SchemeBackgroundColor(ColorScheme), zone);
    dc.restore();
    events.addRows(rows);
    return run;
}

// The first sample of the column of sample i, not before `first`.
int64_t columnStart(const TRealtimeXMap& map, const double* times, int64_t first, int64_t i) {
    const int32_t x = map.x(times[i]);
    return std::partition_point(times + first, times + i, [&](double t) { return map.x(t) < x; }) - times;
}

// After an area was drawn whole: keeps its picture for the refreshes that follow, unless a number curve's scale
// moved since the refresh before (an area that scales itself to the live data moves it almost every refresh,
// and the copy would seldom be used); then only the scales are noted, so that the picture is kept again
// once they hold still.
void keepOrNoteLivePlot(TLivePlotLayer& layer, const TRealtimeContext& c, const TLivePlotKey& key,
                        std::vector<TLiveCurve>& curves) {
    bool scalesHeld = layer.Curves.size() == curves.size();
    for (size_t slot = 1; scalesHeld && slot < curves.size(); ++slot)
        scalesHeld = layer.Curves[slot].DisplayMax == curves[slot].Key.DisplayMax &&
                     layer.Curves[slot].DisplayMin == curves[slot].Key.DisplayMin;
    if (scalesHeld) {
        keepLivePlot(layer, c, key, curves);
        return;
    }
    layer.Valid = false;
    layer.Curves.resize(curves.size());
    for (size_t slot = 1; slot < curves.size(); ++slot) layer.Curves[slot] = curves[slot].Key;
}

// What the columns of a kept picture lie on: the area's plot background and grid, or for a bit curve's own
// columns a colour its strokes never write.
struct TLivePlotGround {
    QColor Fill;
    bool Grid = true;
};

// Moves the kept picture in `layer` on when the window moved on by whole columns and nothing else the picture
// was drawn from changed: the picture moves left, and the columns it lacks are drawn anew on their ground into
// the area's picture and taken over (the caller puts the kept picture into the area's). lastYs gets each
// curve's last row. False (nothing drawn, nothing changed) when the picture cannot be kept.
bool drawFromLivePlot(QPainter& dc, const TRealtimeContext& c, const TLivePlotKey& key, TLivePlotLayer& layer,
                      const TLivePlotGround& ground, std::vector<TLiveCurve>& curves, std::vector<int32_t>& lastYs) {
    const int width = PlotWidth;  // the plot's columns are 0..width
    if (!layer.Valid || !(layer.Key == key) || !layer.Map.sameColumns(c.XMap) ||
        layer.Curves.size() != curves.size() || layer.Picture.size() != AreaImages[c.Area].size())
        return false;
    const double moved = c.XMap.BeginColumn - layer.Map.BeginColumn;
    if (!(moved >= 0 && moved < width)) return false;
    const int k = static_cast<int>(moved);
    // The columns drawn anew on the right: from the window's old last column, or from where a curve's
    // stroke last ended if that lies further left (its stroke goes on from there).
    int right = width - k;
    for (size_t slot = 1; slot < curves.size(); ++slot) {
        const TLiveCurve& curve = curves[slot];
        const TLivePlotCurve& was = layer.Curves[slot];
        const TLivePlotCurve& now = curve.Key;
        if (was.Slot != now.Slot) return false;
        if (curve.S == nullptr) continue;
        // The same look and map, and the samples drawn before still there as they were: the array only grew.
        if (!was.drawnAlike(now) || was.Last > now.Last || was.Last < 0) return false;
        const double* times = curve.S->Times->data();
        if (times[was.Last] != was.LastStamp ||
            std::bit_cast<uint32_t>((*curve.Source)[static_cast<size_t>(was.Last)]) != was.LastValue)
            return false;
        if (was.LastDrawn >= curve.First)
            right = std::min(right, c.XMap.x(times[was.LastDrawn]) - c.PlotLeft);
        // Samples that came after the picture was drawn but lie before its end (a late read) go into the
        // columns from theirs.
        const size_t next = static_cast<size_t>(was.Last) + 1;
        if (next < curve.S->Times->size() && times[next] <= layer.End)
            right = std::min(right, c.XMap.x(times[next]) - c.PlotLeft);
    }
    if (right <= 0) return false;
    // The columns drawn anew on the left: up to each curve's first number in the window, whose strokes
    // joined samples now before the window. Column 0 also held samples before the window's begin, also
    // where the begin moved inside it.
    int left = -1;
    if (k > 0 || c.Begin != layer.Map.Begin) {
        left = 0;
        for (size_t slot = 1; slot < curves.size(); ++slot) {
            const TLiveCurve& curve = curves[slot];
            if (curve.S == nullptr) continue;
            const int64_t i = firstNumber(curve.Source->data(), curve.First, curve.Last);
            if (i >= 0) left = std::max(left, c.XMap.x(curve.S->Times->data()[i]) - c.PlotLeft);
        }
        if (left + 1 >= right) return false;
    }
    // The time grid of the kept columns moved with them.
    const std::vector<int> gridXs = TimeGridLineXs(LeftStripWidth, PlotWidth, c.SpanMs);
    const auto keptGrid = [&](const std::vector<int>& xs, int by) {
        std::vector<int> kept;
        for (const int x : xs)
            if (x - by - c.PlotLeft > left && x - by - c.PlotLeft < right) kept.push_back(x - by);
        return kept;
    };
    if (ground.Grid && keptGrid(gridXs, 0) != keptGrid(layer.GridXs, k)) return false;

    MovePlotColumns(layer, k);
    thread_local TRealtimeScratch scratch;
    // The background and grid of the columns from..to, then each curve's runs from its sample `froms[slot]`
    // up to `tos[slot]` written into them, taken over into the kept picture.
    std::vector<TReducedRun> runs(curves.size());
    const auto drawZone = [&](int from, int to, const std::vector<int64_t>& froms, const std::vector<int64_t>& tos) {
        dc.fillRect(EdgeRect(c.PlotLeft + from, 0, c.PlotLeft + to + 1, c.Height), ground.Fill);
        if (ground.Grid) {
            DrawLevelGridLines(c.Area, dc, LeftStripWidth, c.Height, width, from, to);
            DrawTimeGridLines(c.Area, dc, c.Height, width, LeftStripWidth, c.Begin, c.End, c.SpanMs, from, to);
        }
        for (size_t slot = 1; slot < curves.size(); ++slot) {
            if (curves[slot].S == nullptr || froms[slot] < 0 || froms[slot] > tos[slot]) continue;
            runs[slot] = curves[slot].S->Slot->ValueKind == kValueKindBit
                             ? drawLiveBitRun(dc, c, curves[slot], static_cast<int>(slot), froms[slot], tos[slot],
                                              from, to, layer.Rows)
                             : drawLiveRun(dc, c, curves[slot], froms[slot], tos[slot], from, to, scratch);
            RealtimeDrawCounts.Samples += runs[slot].Numbers;
        }
        TakePlotColumns(layer, AreaImages[c.Area], c.PlotLeft, from, to + 1, c.Height);
    };
    std::vector<int64_t> froms(curves.size(), -1);
    std::vector<int64_t> tos(curves.size(), -1);
    if (left >= 0) {
        // From the window's first sample up to the end of the first column with a number right of the zone.
        for (size_t slot = 1; slot < curves.size(); ++slot) {
            const TLiveCurve& curve = curves[slot];
            if (curve.S == nullptr) continue;
            const double* times = curve.S->Times->data();
            const float* values = curve.Source->data();
            const int64_t after =
                std::partition_point(times + curve.First, times + curve.Last + 1,
                                     [&](double t) { return c.XMap.x(t) - c.PlotLeft <= left; }) -
                times;
            const int64_t next = firstNumber(values, after, curve.Last);
            int64_t to = curve.Last;
            if (next >= 0) {
                const int32_t x = c.XMap.x(times[next]);
                to = (std::partition_point(times + next, times + curve.Last + 1,
                                           [&](double t) { return c.XMap.x(t) <= x; }) -
                      times) -
                     1;
            }
            froms[slot] = curve.First;
            tos[slot] = to;
        }
        drawZone(0, left, froms, tos);
    }
    // From the column of the last number before the zone (its stroke joins the zone's first) to the end.
    for (size_t slot = 1; slot < curves.size(); ++slot) {
        const TLiveCurve& curve = curves[slot];
        if (curve.S == nullptr) continue;
        const double* times = curve.S->Times->data();
        const int64_t inZone =
            std::partition_point(times + curve.First, times + curve.Last + 1,
                                 [&](double t) { return c.XMap.x(t) - c.PlotLeft < right; }) -
            times;
        const int64_t before = lastNumber(curve.Source->data(), curve.First, inZone - 1);
        froms[slot] = before >= 0 ? columnStart(c.XMap, times, curve.First, before) : inZone;
        tos[slot] = curve.Last;
    }
    drawZone(right, width, froms, tos);

    // What the drawing of each curve leaves besides its picture, as a whole drawing leaves it.
    for (size_t slot = 1; slot < curves.size(); ++slot) {
        TLiveCurve& curve = curves[slot];
        if (curve.S == nullptr) continue;
        TCurveBufferInfo& buffer = *curve.S->Buffer;
        buffer.FirstDrawnIndex = -1;
        const int64_t first = firstNumber(curve.Source->data(), curve.First, curve.Last);
        if (first >= 0) {
            const TReducedRun& run = runs[slot];
            buffer.FirstDrawnIndex = static_cast<int32_t>(first);
            buffer.LastDrawnIndex = static_cast<int32_t>(run.LastDrawn);
            LastDrawnValue[c.Area][slot] = (*curve.Source)[static_cast<size_t>(run.LastDrawn)];
            lastYs[slot] = run.LastY;
        }
        curve.Key.LastDrawn = first >= 0 ? buffer.LastDrawnIndex : -1;
        layer.Curves[slot] = curve.Key;
    }
    layer.Map = c.XMap;
    layer.End = c.End;
    layer.GridXs = gridXs;
    return true;
}

// A colour of RGB32 that the bit curve's strokes never write: its own colour and the plot background are all
// they write.
QRgb bitCurveBlank(const TLiveCurve& curve) {
    const QRgb own = 0xFF000000u | curve.Key.Pen.color().rgb();
    const QRgb background = 0xFF000000u | SchemeBackgroundColor(ColorScheme).rgb();
    QRgb blank = 0xFF000000u;
    while (blank == own || blank == background) ++blank;
    return blank;
}

// Before an area is drawn whole, each of its bit curves is drawn into its own kept columns: moved on from
// the last refresh's where they hold (lastYs gets their last rows), else drawn whole over their blank and
// kept for the next refresh, the area's drawing drawing the curve itself this time. Returns, by slot,
// whether the bit curve's columns are ready to be laid over the area's picture in its turn.
std::vector<char> drawBitCurveColumns(QPainter& dc, const TRealtimeContext& c, const TLivePlotKey& key,
                                      const std::vector<TLiveCurve>& curves, std::vector<int32_t>& lastYs) {
    std::vector<char> ready(curves.size(), 0);
    std::vector<TLivePlotLayer>& layers = LivePlotLayers[static_cast<size_t>(c.Area)].BitCurves;
    layers.resize(curves.size());
    std::vector<TLiveCurve> alone(curves.size());
    for (size_t slot = 1; slot < curves.size(); ++slot) {
        const TLiveCurve& curve = curves[slot];
        TLivePlotLayer& layer = layers[slot];
        if (curve.S == nullptr || curve.S->Slot->ValueKind != kValueKindBit) {
            layer = TLivePlotLayer{};  // nothing kept for a slot without a bit curve
            continue;
        }
        // The bit curve alone in its slot, the other slots empty.
        alone.assign(curves.size(), TLiveCurve{});
        alone[slot] = curve;
        const QRgb blank = bitCurveBlank(curve);
        const TLivePlotGround ground{QColor::fromRgb(blank), false};
        if (layer.Valid && layer.Blank == blank && drawFromLivePlot(dc, c, key, layer, ground, alone, lastYs)) {
            ready[slot] = 1;
            ++RealtimeDrawCounts.KeptBitCurves;
            continue;
        }
        dc.fillRect(EdgeRect(c.PlotLeft, 0, c.PlotLeft + PlotWidth + 1, c.Height), ground.Fill);
        curve.S->Buffer->FirstDrawnIndex = -1;
        TPlotRows rows;
        const int64_t counted = RealtimeDrawCounts.Samples;  // counted when the area's drawing draws it
        drawBitCurve(dc, c, static_cast<int>(slot), *curve.S, &rows);
        RealtimeDrawCounts.Samples = counted;
        keepLivePlot(layer, c, key, alone);
        layer.Blank = blank;
        layer.Rows = rows;
    }
    return ready;
}

// One curve drawn whole; returns its last row.
int32_t drawCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s) {
    switch (s.Slot->ValueKind) {
        case kValueKindText:
            return drawTextCurve(dc, c, slot, s);
        case kValueKindBit:
            return drawBitCurve(dc, c, slot, s);
        default:
            return drawNumberCurve(dc, c, slot, s);
    }
}

// The area's picture drawn whole: background, scales, grid, then every curve with its bar. The bit curves
// whose own columns are ready (bitColumns, by slot; lastYs their last rows) are laid over in their turn.
void drawAreaWhole(QPainter& dc, const TRealtimeContext& c, std::vector<TRealtimeSlot>& areaSlots, int slotCount,
                   double topMargin, const std::vector<char>& bitColumns, const std::vector<int32_t>& lastYs) {
    const int area = c.Area;
    const int height = c.Height;
    const double begin = c.Begin;
    const double end = c.End;
    const double spanMs = c.SpanMs;
    dc.fillRect(EdgeRect(0, 0, c.PlotLeft, height), BackgroundColor());
    dc.fillRect(EdgeRect(c.PlotLeft, 0, AreaColumnWidth, height), SchemeBackgroundColor(ColorScheme));
    DrawYAxisScale(area, dc, LeftStripWidth, height);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, height, PlotWidth);
    const TAreaSettings& settings = AreaSettings[area];
    if (settings.TimeAlign || settings.LengthAlign)
        DrawPlainGridLines(area, dc);
    else
        DrawTimeGridLines(area, dc, height, PlotWidth, LeftStripWidth, begin, end, spanMs);

    const bool skipFirst =
        (settings.XYView || settings.LengthAlign || settings.EnergyChart) && !DrawAllXCurves;
    for (int slot = skipFirst ? 2 : 1; slot <= slotCount; ++slot) {
        TRealtimeSlot& s = areaSlots[static_cast<size_t>(slot)];
        if (s.Slot == nullptr) continue;
        int32_t lastY = 0;
        if (static_cast<size_t>(slot) < bitColumns.size() && bitColumns[static_cast<size_t>(slot)] != 0) {
            LayPlotColumnsOver(LivePlotLayers[static_cast<size_t>(area)].BitCurves[static_cast<size_t>(slot)],
                               AreaImages[area], c.PlotLeft, height);
            lastY = lastYs[static_cast<size_t>(slot)];
        } else {
            s.Buffer->FirstDrawnIndex = -1;
            lastY = drawCurve(dc, c, slot, s);
        }
        ++RealtimeDrawCounts.Curves;
        if (isLastCurve(area, slot)) commonFirstIndexCache = commonLastIndexCache = -1;
        if (skipFirst && areaSlots[1].Slot != nullptr) {
            areaSlots[1].Buffer->FirstDrawnIndex = s.Buffer->FirstDrawnIndex;
            areaSlots[1].Buffer->LastDrawnIndex = s.Buffer->LastDrawnIndex;
        }
        DrawCurveBar(lastY, area, height, PlotWidth, LeftStripWidth, dc, RoundPixel(topMargin), slot);
        SaveAreaCache(area, slot, begin, end);
    }
}

}  // namespace

TRealtimeIndexWindow FindRealtimeIndexWindow(const double* times, int64_t count, double begin, double end) {
    TRealtimeIndexWindow window{0, count > 0 ? count - 1 : 0};
    if (times == nullptr || count < 2) return {};
    const double firstTime = times[0];
    const double lastTime = times[count - 1];
    const int32_t top = static_cast<int32_t>(std::min<int64_t>(count - 1, INT32_MAX));
    auto estimate = [&](double t) {
        return static_cast<int64_t>(ValueToPixel(0, top, lastTime, firstTime, t));
    };
    // The last sample before begin: the estimate moved up while the next sample still lies before begin,
    // then down to a sample before begin that is later than its predecessor.
    int64_t d = estimate(begin);
    while (d + 1 < count && times[d + 1] < begin) ++d;
    for (; d >= 1; --d)
        if (times[d] < begin && times[d] > times[d - 1]) {
            window.First = d;
            break;
        }
    // The first sample after end, the same way upwards.
    int64_t j = std::max<int64_t>(estimate(end), 1);
    while (j > 1 && times[j - 1] > end) --j;
    for (; j < count; ++j)
        if (times[j] > end && times[j] > times[j - 1]) {
            window.Last = j;
            break;
        }
    return window;
}

TRealtimeIndexWindow FindRealtimeAlignWindow(const float* values, const double* times, int64_t count,
                                             double viewBegin, double viewEnd, int condition, float level) {
    auto meets = [&](float v) { return MeetsAlignCondition(v, condition, level); };
    TRealtimeIndexWindow window;
    if (values == nullptr || times == nullptr || count <= 0) return window;
    for (int64_t i = count - 1; i >= 0; --i) {
        if (times[i] < viewBegin || times[i] > viewEnd) continue;
        if (meets(values[i])) {
            window.Last = i;
            break;
        }
    }
    window.First = window.Last;
    for (int64_t i = window.Last; i >= 1; --i)
        if (!meets(values[i])) {
            window.First = i + 1;
            break;
        }
    if (window.First >= window.Last) window = {};
    return window;
}

int32_t RealtimeSampleX(double t, double begin, double spanMs) {
    return RealtimeSampleX(t, begin, spanMs, PlotWidth);
}

void DrawRealtimeCurves(int area, double begin, double end) {
    if (!IsValidArea(area)) return;
    if (RestoreAreaCache(area, begin, end) || AreaViewUnchanged(area) ||
        KeepsPausedPicture(area, AreaLayoutUnchanged(area))) {
        ComputeLegendRows(area);
        return;
    }
    const int height = AreaSettings[area].AreaHeight;
    double spanMs = (end - begin) * kMsPerDay;
    if (spanMs < kMinSpanMs) spanMs = 1.0;
    spanMs = SteadySpanMs(spanMs);
    // The backgrounds below fill the area's rows whole, and the time labels (drawAxisLabels) the strip below
    // them wherever they have a grid step to be drawn by.
    const TAreaSettings& view = AreaSettings[area];
    const bool timeLabels =
        !(view.LengthAlign || view.XYView || view.TimeAlign) && PlotWidth > 0 && spanMs > 0 && std::isfinite(spanMs);
    PrepareAreaSurfaces(area, timeLabels ? height + kTimeStripHeight : height);
    if (AreaImages[area].isNull()) return;
    const TDrawingArea drawing;
    GridStepMs = spanMs * 100 / PlotWidth;
    ViewMsPerPixel = spanMs / PlotWidth;

    TRealtimeContext c;
    c.Area = area;
    c.Height = height;
    c.PlotLeft = LeftStripWidth + YScaleWidth;
    c.Begin = begin;
    c.End = end;
    c.SpanMs = spanMs;
    c.XMap = TRealtimeXMap(begin, spanMs, PlotWidth, c.PlotLeft);
    c.XFromFirst = AreaXFromFirstCurve(area);
    c.Alarms = ChannelAlarmHookInUse().alarmsEnabled();

    const int slotCount = CountedSlots(area);
    std::vector<TRealtimeSlot> areaSlots(static_cast<size_t>(slotCount) + 1);
    double minPeriod = 0;
    for (int slot = 1; slot <= slotCount; ++slot) {
        TRealtimeSlot& s = areaSlots[static_cast<size_t>(slot)];
        if (!slotSamples(area, slot, s)) {
            s = {};
            continue;
        }
        s.Window = slotWindow(s, begin, end);
        const double period = s.Slot->SamplePeriodMs;
        if (period > 0 && (minPeriod == 0 || period < minPeriod)) minPeriod = period;
    }
    c.Markers = minPeriod > 0 && PlotWidth * minPeriod / 5 > spanMs;
    if (slotCount >= 1 && areaSlots[1].Slot != nullptr) {
        c.First = areaSlots[1];
        c.FirstValid = true;
    }

    QPainter dc(&AreaImages[area]);
    autoScale(area, c, areaSlots);
    ResetAreaCurveRanges(area);
    // A live time view keeps its plot picture, moved on with the window, and draws only what it lacks.
    std::vector<TLiveCurve> live;
    const bool keepable = liveCurves(area, c, dc, areaSlots, live);
    const TLivePlotKey key = keepable ? livePlotKey(area, c, slotCount) : TLivePlotKey{};
    std::vector<int32_t> lastYs(static_cast<size_t>(slotCount) + 1);
    for (int slot = 1; slot <= slotCount; ++slot) lastYs[static_cast<size_t>(slot)] = LastCurveY[area][slot];
    const double topMargin = AreaTopMargin(height, AreaYFactors[area]);
    TLivePlotLayer& plot = LivePlotLayers[static_cast<size_t>(area)];
    const TLivePlotGround plotGround{SchemeBackgroundColor(ColorScheme), true};
    if (keepable && drawFromLivePlot(dc, c, key, plot, plotGround, live, lastYs)) {
        // The rows of the plot: the strip below it is filled whole by the time labels.
        PutPlotColumns(plot, AreaImages[area], c.PlotLeft, height);
        ++RealtimeDrawCounts.KeptPlots;
        // What does not move with the time, over the plot's picture.
        dc.fillRect(EdgeRect(0, 0, c.PlotLeft, height), BackgroundColor());
        dc.fillRect(EdgeRect(c.PlotLeft + PlotWidth + 1, 0, AreaColumnWidth, height),
                    SchemeBackgroundColor(ColorScheme));
        DrawYAxisScale(area, dc, LeftStripWidth, height);
        DrawCurveLevelTexts(area, dc, LeftStripWidth, height);
        for (int slot = 1; slot <= slotCount; ++slot) {
            if (areaSlots[static_cast<size_t>(slot)].Slot == nullptr) continue;
            ++RealtimeDrawCounts.Curves;
            if (isLastCurve(area, slot)) commonFirstIndexCache = commonLastIndexCache = -1;
            DrawCurveBar(lastYs[static_cast<size_t>(slot)], area, height, PlotWidth, LeftStripWidth, dc,
                         RoundPixel(topMargin), slot);
            SaveAreaCache(area, slot, begin, end);
        }
    } else {
        if (!keepable) ForgetLivePlotLayer(area);
        const std::vector<char> bitColumns =
            keepable ? drawBitCurveColumns(dc, c, key, live, lastYs) : std::vector<char>{};
        drawAreaWhole(dc, c, areaSlots, slotCount, topMargin, bitColumns, lastYs);
        if (keepable) keepOrNoteLivePlot(plot, c, key, live);
    }
    GraphModeTitle(area, dc);
    drawAxisLabels(dc, c);
    dc.end();
    SaveAreaCache(area, 0, begin, end);
    NotePausedPictureDrawn(area);
}

namespace {

// The counts are shared with the GUI thread: stored only when the slots changed since they were last
// counted, and always under the curve data lock that the drawing holds. A round drawn in turns counts the
// areas in its first turn and each later area's curves in its own turn (the slots it draws by).
void countAreasForRealtime(int area = 0) {
    if (area > 1) {
        CountAreaCurves(area);
        return;
    }
    if (const int32_t used = CountUsedAreas(); used != AreaCount) AreaCount = used;
    CountAreaCurves();
}

void drawAreaRealtime(int area) {
    NoteAreaDrawn(area);
    const TPanelExtensions& x = PanelExtensions;
    TAreaSettings& settings = AreaSettings[area];
    double begin = ViewBeginTime;
    double end = ViewEndTime;
    bool triggered = false;
    TRealtimeSlot first;
    if ((settings.TimeAlign || settings.LengthAlign) && slotSamples(area, 1, first) &&
        first.Values != nullptr && first.Count > 0) {
        const int64_t count = std::min<int64_t>(first.Count, static_cast<int64_t>(first.Times->size()));
        const TRealtimeIndexWindow window =
            FindRealtimeAlignWindow(first.Values->data(), first.Times->data(), count, ViewBeginTime,
                                    ViewEndTime, settings.AlignCondition, settings.AlignLevel);
        triggered = window.Last > window.First;
        if (count > 0) {
            begin = (*first.Times)[static_cast<size_t>(window.First)];
            end = (*first.Times)[static_cast<size_t>(window.Last)];
        }
    }
    settings.AreaViewBegin = begin;
    settings.AreaViewEnd = end;
    if (settings.FftAmplitude || settings.FftPhase || settings.FftDb) {
        if (x.DrawSpectrumCurves) x.DrawSpectrumCurves(area, XRangeLow, XRangeHigh);
    } else if (settings.FftLowPass || settings.FftHighPass || settings.FftBandPass || settings.FftBandStop) {
        if (x.DrawFilterCurves) x.DrawFilterCurves(area, begin, end);
    } else if (settings.MapView > 0 && x.DrawMapRealtime) {
        x.DrawMapRealtime(area);
    } else if (settings.TimeAlign) {
        // Without a new trigger window the area keeps showing the last triggered event.
        if (triggered || ForceAlignRedraw != 0) DrawRealtimeCurves(area, begin, end);
    } else if (settings.LengthAlign) {
        DrawRealtimeCurves(area, begin, end);
    } else if (settings.XYMapView > 0 && x.DrawXYMapRealtime) {
        x.DrawXYMapRealtime(area);
    } else if (settings.MultiPositionWidth && x.DrawMoldWidthRealtime) {
        x.DrawMoldWidthRealtime(area);
    } else {
        DrawRealtimeCurves(area, begin, end);
    }
    settings.LastAlignBegin = begin;
    settings.LastAlignEnd = end;
}

// The alarm check of an area a round passes over: the samples a drawing of its plain time view walks and
// hands the check (forCheckedSamples), without the picture.
void checkPassedOverAlarms(int area) {
    if (!ChannelAlarmHookInUse().alarmsEnabled()) return;
    const double begin = ViewBeginTime;
    const double end = ViewEndTime;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TRealtimeSlot s;
        if (!slotSamples(area, slot, s)) continue;
        if (s.Values != nullptr) {
            s.Window = slotWindow(s, begin, end);
            forCheckedSamples(area, slot, s, drawnValues(area, s), begin, end, true, [](int64_t, double, float) {});
        }
        if (isLastCurve(area, slot)) commonFirstIndexCache = commonLastIndexCache = -1;
    }
}

}  // namespace

bool DrawAreasRealtimeInTurns(const std::function<bool(int)>& prepare) {
    for (int area = 1; area <= kAreaCount; ++area) {
        if (area > 1) HandCurveDataToWaiters();
        const TCurveDataLock lock = LockCurveData();
        const TCurveDataHold hold("an area's live drawing");
        if (!prepare(area)) return false;
        RealtimeDrawBusy = true;
        countAreasForRealtime(area);
        if (area <= std::min<int32_t>(AreaCount, kAreaCount)) {
            if (LiveRoundPassesOver(area)) {
                NoteAreaLacksRounds(area);
                checkPassedOverAlarms(area);
            } else {
                drawAreaRealtime(area);
            }
        }
        RealtimeDrawBusy = false;
    }
    ForceAlignRedraw = 0;
    return true;
}

void DrawAreasLackingRounds(const QRegion& rows) {
    // Data opened since the live view: its own refresh draws every area.
    if (!RealtimeDataMode) {
        NoteAllAreasDrawn();
        return;
    }
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area) {
        if (!AreaLacksRounds(area) || !rows.intersects(AreaRows(area, PanelWidth))) continue;
        RealtimeDrawBusy = true;
        drawAreaRealtime(area);
        RealtimeDrawBusy = false;
        // The caption that the round's window parts write over the picture (DrawOnlineWindowParts).
        DrawAreaCaption(area);
    }
}

void DrawAreasRealtime() {
    if (MonitoringOn && OnlineReadBusy) return;
    RealtimeDrawBusy = true;
    countAreasForRealtime();
    for (int area = 1; area <= std::min<int32_t>(AreaCount, kAreaCount); ++area) drawAreaRealtime(area);
    ForceAlignRedraw = 0;
    RealtimeDrawBusy = false;
    // The navigator is a window of the GUI thread: the online refresh's rounds leave it alone.
    if (QCoreApplication::instance() != nullptr &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        UpdateNavigator(DrawNavigatorRealtime, 0);
}

}  // namespace qor
