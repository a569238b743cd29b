#include "curves/drawing/RealtimeDrawing.h"

#include <QCoreApplication>
#include <QThread>

#include <QPainter>

#include <algorithm>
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

void checkAlarm(TCurveAlarmSamples& alarms, const TRealtimeSlot& s, int64_t i, float value) {
    const std::vector<double>& own = CurveTimes[static_cast<size_t>(s.Slot->BufferIndex)];
    if (i < static_cast<int64_t>(own.size())) alarms.add(own[static_cast<size_t>(i)], value);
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
    std::vector<TColumnExtent> Extents;
    std::vector<size_t> DrawnColumns;  // the columns that hold a number
    std::vector<char> BreaksBefore;    // whether the stroke breaks before each of them (monitoring was off)
    std::vector<float> ColumnValues;   // their first, smallest, largest and last number
    std::vector<int32_t> Rows;         // those mapped
};

// The column reduction of a numeric curve over rising samples: per pixel column only the first, the
// smallest, the largest and the last number are mapped, which gives the same strokes as mapping every
// sample. With a writer, the strokes go straight into the picture as they come (those it does not take to
// `rest`); else into the reducer's list.
bool reduceRisingCurve(const TRealtimeContext& c, const TRealtimeSlot& s, const std::vector<float>& source,
                       const TVerticalMap& yMap, const std::vector<TLiveBreak>& breaks, TColumnReducer& reducer,
                       TColumnSpanWriter* writer, std::vector<QLine>& rest, TRealtimeScratch& scratch, int slot,
                       int32_t& lastY) {
    int64_t first = 0, last = 0;
    if (!risingSamples(s, c.Begin, c.End, static_cast<int64_t>(source.size()), first, last)) return false;
    const float* values = source.data();
    const int timesId = TimeStampsId(*s.Times);
    const TColumnStarts& columns = scratch.Columns.columns(c.xMap(), s.Times->data(), first, last, timesId,
                                                           timesId >= 0 ? TimeStampsRevision(timesId) : 0);
    const size_t count = columns.Starts.size();
    scratch.Extents.resize(count);
    int64_t numbers = 0;
    int64_t drawnBefore = -1;  // the last sample of the column drawn before
    const TCurveSummaryLease summary = CurveSummaryOf(source);
    ColumnExtents(summary, values, columns.Starts.data(), count, last + 1, scratch.Extents.data(), &numbers,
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
    if (firstOfCurve >= 0 && s.Buffer->FirstDrawnIndex < 0)
        s.Buffer->FirstDrawnIndex = static_cast<int32_t>(firstOfCurve);
    std::vector<int32_t>& rows = scratch.Rows;
    rows.resize(4 * drawnCount);
    yMap.ys(columnValues.data(), rows.size(), rows.data(), 0);
    if (writer != nullptr)
        writer->addColumns(reducer, columns.Xs.data(), drawn.data(), rows.data(), breaksBefore.data(), drawnCount,
                           rest);
    else
        reducer.addColumns(columns.Xs.data(), drawn.data(), rows.data(), breaksBefore.data(), drawnCount);
    if (drawnCount > 0) {
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(drawnBefore);
        LastDrawnValue[c.Area][slot] = values[drawnBefore];
        lastY = rows.back();
    }
    RealtimeDrawCounts.Samples += numbers;
    return true;
}

int32_t drawNumberCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s) {
    const TAreaSettings& settings = AreaSettings[c.Area];
    const std::vector<float>& source =
        isDerivedView(settings) ? DerivedCurveValues[static_cast<size_t>(s.Slot->BufferIndex)] : *s.Values;
    const TVerticalMap yMap(c.Height, AreaYFactors[c.Area], s.Buffer->DisplayMax, s.Buffer->DisplayMin,
                            s.Slot->VerticalOffset);
    thread_local TRealtimeScratch scratch;
    std::vector<QLine>& lines = scratch.Lines;
    std::vector<QPoint>& markers = scratch.Markers;
    lines.clear();
    markers.clear();
    TColumnReducer reducer(lines);
    int32_t lastY = LastCurveY[c.Area][slot];
    const int64_t sourceCount = static_cast<int64_t>(source.size());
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
    TCurveAlarmSamples alarms(c.Area, slot, c.Alarms);
    if (!reduced)
        forDrawnSamples(s, c.Begin, c.End, [&](int64_t i, double t) {
            if (i >= sourceCount) return;
            const float v = source[static_cast<size_t>(i)];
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
            checkAlarm(alarms, s, i, v);
            ++RealtimeDrawCounts.Samples;
        });
    alarms.check();
    reducer.finish();
    // A single sample only moves the pen: a curve draws no stroke before its second sample.
    if (s.Buffer->FirstDrawnIndex == s.Buffer->LastDrawnIndex) lines.clear();
    PaintStrokes(dc, pen, lines);
    drawMarkers(dc, markers, CurveColor(*s.Buffer));
    return lastY;
}

int32_t drawBitCurve(QPainter& dc, const TRealtimeContext& c, int slot, const TRealtimeSlot& s) {
    const int base = BitCurveBaseY(c.Area, slot, 0, c.Height);
    std::vector<TBitEvent> events;
    std::vector<QPoint> markers;
    TBitEvent lastEvent;
    int64_t lastIndex = -1;
    int64_t lastPushed = -1;
    // Where monitoring was off the level is not drawn on: the events from each start are stroked apart.
    const std::vector<TLiveBreak> breaks = LiveBreaksOf(s.Slot->BufferIndex);
    std::vector<size_t> runStarts{0};
    double drawnBefore = -HUGE_VAL;
    TCurveAlarmSamples alarms(c.Area, slot, c.Alarms);
    forDrawnSamples(s, c.Begin, c.End, [&](int64_t i, double t) {
        const float v = (*s.Values)[static_cast<size_t>(i)];
        if (std::isnan(v)) return;
        const TBitEvent event{sampleX(c, t), RoundPixel(base - static_cast<double>(BitCurveHeight) * v + 10),
                              v};
        const bool broken = CrossesLiveBreak(breaks, drawnBefore, t);
        drawnBefore = t;
        if (broken) {
            if (lastIndex != lastPushed) events.push_back(lastEvent);
            runStarts.push_back(events.size());
        }
        // The picture needs the first sample of each run, every change of level and the last one.
        if (broken || events.empty() || events.back().Y != event.Y) {
            events.push_back(event);
            lastPushed = i;
        }
        lastEvent = event;
        lastIndex = i;
        if (s.Buffer->FirstDrawnIndex < 0) s.Buffer->FirstDrawnIndex = static_cast<int32_t>(i);
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(i);
        LastDrawnValue[c.Area][slot] = v;
        if (c.Markers) markers.emplace_back(event.X, event.Y);
        checkAlarm(alarms, s, i, v);
        ++RealtimeDrawCounts.Samples;
    });
    alarms.check();
    if (lastIndex >= 0 && lastIndex != lastPushed) events.push_back(lastEvent);
    if (events.empty()) return LastCurveY[c.Area][slot];
    const QColor color = CurveColor(*s.Buffer);
    const QColor background = SchemeBackgroundColor(ColorScheme);
    dc.setPen(CurvePen(*s.Buffer));
    const auto strokeRun = [&](const std::vector<TBitEvent>& run) {
        const TBitStrokes strokes = BuildBitStrokes(run, BitCurveHeight);
        dc.drawLines(strokes.Lines.data(), static_cast<int>(strokes.Lines.size()));
        for (const QRect& block : strokes.Blocks) dc.fillRect(block, color);
        for (const QRect& clear : strokes.Clears) dc.fillRect(clear, background);
    };
    if (runStarts.size() == 1) {
        strokeRun(events);
    } else {
        runStarts.push_back(events.size());
        for (size_t run = 0; run + 1 < runStarts.size(); ++run)
            if (runStarts[run] < runStarts[run + 1])
                strokeRun(std::vector<TBitEvent>(events.begin() + static_cast<ptrdiff_t>(runStarts[run]),
                                                 events.begin() + static_cast<ptrdiff_t>(runStarts[run + 1])));
    }
    drawMarkers(dc, markers, color);
    return events.back().Y;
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
            const std::vector<float>& source =
                isDerivedView(settings) ? DerivedCurveValues[static_cast<size_t>(s.Slot->BufferIndex)]
                                        : *s.Values;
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
    // The backgrounds below fill the area's rows whole.
    PrepareAreaSurfaces(area, height);
    if (AreaImages[area].isNull()) return;
    const TDrawingArea drawing;
    double spanMs = (end - begin) * kMsPerDay;
    if (spanMs < kMinSpanMs) spanMs = 1.0;
    spanMs = SteadySpanMs(spanMs);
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
    dc.fillRect(EdgeRect(0, 0, c.PlotLeft, height), BackgroundColor());
    dc.fillRect(EdgeRect(c.PlotLeft, 0, AreaColumnWidth, height), SchemeBackgroundColor(ColorScheme));
    autoScale(area, c, areaSlots);
    ResetAreaCurveRanges(area);
    DrawYAxisScale(area, dc, LeftStripWidth, height);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, height, PlotWidth);
    const TAreaSettings& settings = AreaSettings[area];
    if (settings.TimeAlign || settings.LengthAlign)
        DrawPlainGridLines(area, dc);
    else
        DrawTimeGridLines(area, dc, height, PlotWidth, LeftStripWidth, begin, end, spanMs);

    const bool skipFirst =
        (settings.XYView || settings.LengthAlign || settings.EnergyChart) && !DrawAllXCurves;
    const double topMargin = AreaTopMargin(height, AreaYFactors[area]);
    for (int slot = skipFirst ? 2 : 1; slot <= slotCount; ++slot) {
        TRealtimeSlot& s = areaSlots[static_cast<size_t>(slot)];
        if (s.Slot == nullptr) continue;
        s.Buffer->FirstDrawnIndex = -1;
        int32_t lastY = LastCurveY[area][slot];
        switch (s.Slot->ValueKind) {
            case kValueKindText:
                lastY = drawTextCurve(dc, c, slot, s);
                break;
            case kValueKindBit:
                lastY = drawBitCurve(dc, c, slot, s);
                break;
            default:
                lastY = drawNumberCurve(dc, c, slot, s);
                break;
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

}  // namespace

bool DrawAreasRealtimeInTurns(const std::function<bool(int)>& prepare) {
    for (int area = 1; area <= kAreaCount; ++area) {
        if (area > 1) HandCurveDataToWaiters();
        const TCurveDataLock lock = LockCurveData();
        const TCurveDataHold hold("an area's live drawing");
        if (!prepare(area)) return false;
        RealtimeDrawBusy = true;
        countAreasForRealtime(area);
        if (area <= std::min<int32_t>(AreaCount, kAreaCount)) drawAreaRealtime(area);
        RealtimeDrawBusy = false;
    }
    ForceAlignRedraw = 0;
    return true;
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
