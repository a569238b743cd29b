#include "curves/drawing/TimeBaseDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/DrawingAreaGuard.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/SideBySideStrokes.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qor {

TAreaDrawCounts AreaDrawCounts;

namespace {

constexpr double kTimeBaseMinRange = 1e-10;
constexpr double kTimeBaseMinSpanMs = 1e-5;
constexpr uint16_t kTargetGroupBit = 1u << 1;  // group kind 1: "Target"
constexpr float kLimitLabelLimit = 1e12f;

// The samples a slot draws from, limited to what the buffer header and the arrays both hold.
struct TSlotSamples {
    TCurveSlot* Slot = nullptr;
    TCurveBufferInfo* Buffer = nullptr;
    const std::vector<float>* Values = nullptr;
    const std::vector<std::string>* Texts = nullptr;
    int64_t Count = 0;
};

int64_t headerCount(const TCurveBufferInfo& buffer, size_t arraySize) {
    return std::min<int64_t>(std::max<int32_t>(buffer.SampleCount, 0), static_cast<int64_t>(arraySize));
}

// A slot takes part in the drawing when it is used, its buffer holds samples and its period is positive.
bool validSlot(int area, int slot, TSlotSamples& samples) {
    TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr || !IsCurveSlotUsed(*curve) || !(curve->SamplePeriodMs > 0)) return false;
    TCurveBufferInfo* buffer = CurveBufferOf(*curve);
    if (buffer == nullptr || buffer->SampleCount <= 0) return false;
    const size_t index = static_cast<size_t>(curve->BufferIndex);
    samples = TSlotSamples{curve, buffer, nullptr, nullptr, 0};
    if (curve->ValueKind == kValueKindText) {
        if (index >= CurveStrings.size()) return false;
        samples.Texts = &CurveStrings[index];
        samples.Count = headerCount(*buffer, samples.Texts->size());
    } else {
        if (index >= CurveValues.size()) return false;
        samples.Values = &CurveValues[index];
        samples.Count = headerCount(*buffer, samples.Values->size());
    }
    return samples.Count > 0;
}

bool isDerivedTimeBaseView(const TAreaSettings& s) {
    return s.SmoothingView || s.DerivationView || s.SmoothingDerivationView || s.Acceleration ||
           s.IntegralFirstCurve || s.EnergyChart;
}

const std::vector<float>& numberSource(const TAreaSettings& settings, const TSlotSamples& samples) {
    if (isDerivedTimeBaseView(settings))
        return DerivedCurveValues[static_cast<size_t>(samples.Slot->BufferIndex)];
    return *samples.Values;
}

double drawnMsPerPixel(const TCurveBufferInfo& buffer, double spanMs) {
    return buffer.FirstDrawnIndex == buffer.LastDrawnIndex ? spanMs : spanMs / (PlotWidth - 1);
}

bool inTargetGroup(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    return curve != nullptr && IsCurveSlotUsed(*curve) && (curve->GroupFlags & kTargetGroupBit) != 0;
}

// Value of slot `slot` at sample i, when the slot is a used number or bit curve holding that sample.
bool sampleOf(int area, int slot, int64_t i, float& value) {
    TSlotSamples samples;
    if (!IsValidSlot(slot) || slot > CountedSlots(area) || !validSlot(area, slot, samples) ||
        samples.Values == nullptr)
        return false;
    if (i < 0 || i >= samples.Count) return false;
    value = (*samples.Values)[static_cast<size_t>(i)];
    return true;
}

// ---- Auto-scale (step 5) ----
void takeSlotWindows(int area, double begin, double end, double spanMs) {
    TAreaSettings& settings = AreaSettings[area];
    const bool xFromFirst = AreaXFromFirstCurve(area);
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSlotSamples samples;
        if (!validSlot(area, slot, samples)) continue;
        TCurveBufferInfo& buffer = *samples.Buffer;
        buffer.FirstDrawnIndex = TimeToSampleIndex(area, slot, begin);
        buffer.LastDrawnIndex = TimeToSampleIndex(area, slot, end);
        buffer.DrawnMsPerPixel = drawnMsPerPixel(buffer, spanMs);
        if (samples.Slot->ValueKind != kValueKindNumber) continue;

        TCurveSlot& curve = *samples.Slot;
        const bool unscaled = IsEmptyDisplayRange(buffer.DisplayMax, buffer.DisplayMin);
        const bool considered = AreaRescaleRequests[area] || settings.RescaleOnce || curve.RescaleRequest ||
                                unscaled || (xFromFirst && slot == 1);
        if (considered) {
            double max = 0, min = 0;
            bool found = false;
            if (isDerivedTimeBaseView(settings)) {
                const std::vector<float>& derived =
                    DerivedCurveValues[static_cast<size_t>(curve.BufferIndex)];
                found = SampleWindowRange(derived, buffer.FirstDrawnIndex, buffer.LastDrawnIndex, max, min);
            } else if (settings.RescaleOnce || curve.RescaleRequest || unscaled ||
                       ((AreaRescaleRequests[area] || settings.LimitLinesOn) &&
                        spanMs < AutoScaleTimeLimit)) {
                found = SampleWindowRange(*samples.Values, buffer.FirstDrawnIndex, buffer.LastDrawnIndex, max,
                                          min);
            }
            if (found) {
                buffer.DisplayMax = max;
                buffer.DisplayMin = min;
            }
            curve.RescaleRequest = 0;
        }
        if (std::fabs(buffer.DisplayMax - buffer.DisplayMin) < kTimeBaseMinRange)
            buffer.DisplayMax = buffer.DisplayMin + kTimeBaseMinRange;
    }
    settings.RescaleOnce = 0;
}

// ---- Target view (step 6) ----
// Returns the target slot, or 0 when the area is not in the target view.
int applyTargetView(int area) {
    TAreaSettings& settings = AreaSettings[area];
    if (!inTargetGroup(area, 1) && !inTargetGroup(area, 2) && settings.LimitLinesOn == 0) return 0;
    AreaRescaleRequests[area] = 0;
    settings.LimitLinesOn = 1;
    const int target = (inTargetGroup(area, 2) || settings.XYView) ? 2 : 1;
    TCurveSlot& targetCurve = CurveSlots[area][target];
    if (targetCurve.ValueKind == kValueKindText) return target;

    targetCurve.TargetValue = 0;
    const TCurveBufferInfo* buffer = CurveBufferOf(targetCurve);
    const int curveCount = CountedSlots(area);
    if (buffer != nullptr) {
        const int64_t middle = (static_cast<int64_t>(buffer->FirstDrawnIndex) + buffer->LastDrawnIndex) / 2;
        for (int64_t i = middle; i <= buffer->LastDrawnIndex; ++i) {
            float value = 0;
            if (!sampleOf(area, target, i, value)) continue;
            targetCurve.TargetValue = value;
            // Limits from the product data are read from the curves after the target, but only from curves
            // that are there; otherwise the area's own limit values apply.
            float hh = 0, hi = 0, lo = 0, ll = 0;
            if (settings.LimitByPdi && curveCount >= 6 && sampleOf(area, target + 4, i, hh) &&
                sampleOf(area, target + 2, i, hi) && sampleOf(area, target + 3, i, lo) &&
                sampleOf(area, target + 5, i, ll)) {
                targetCurve.LimitLine1 = hh;
                targetCurve.LimitLine2 = hi;
                targetCurve.LimitLine3 = lo;
                targetCurve.LimitLine4 = ll;
            } else if (settings.LimitByPdi && (curveCount == 4 || curveCount == 5) &&
                       sampleOf(area, target + 2, i, hi) && sampleOf(area, target + 3, i, lo)) {
                targetCurve.LimitLine2 = hi;
                targetCurve.LimitLine3 = lo;
                targetCurve.LimitLine1 = hi + (hi - value) / 2;
                targetCurve.LimitLine4 = lo - (value - lo) / 2;
            } else {
                ComputeLimitLines(area, target);
            }
            break;
        }
    }
    targetCurve.LimitRangeMax = 2 * targetCurve.LimitLine1 - targetCurve.LimitLine2;
    targetCurve.LimitRangeMin = 2 * targetCurve.LimitLine4 - targetCurve.LimitLine3;
    for (int slot = target; slot <= curveCount; ++slot) {
        TCurveSlot& curve = CurveSlots[area][slot];
        curve.LimitLine1 = targetCurve.LimitLine1;
        curve.LimitLine2 = targetCurve.LimitLine2;
        curve.LimitLine3 = targetCurve.LimitLine3;
        curve.LimitLine4 = targetCurve.LimitLine4;
        if (TCurveBufferInfo* own = CurveBufferOf(curve)) {
            own->DisplayMax = targetCurve.LimitRangeMax;
            own->DisplayMin = targetCurve.LimitRangeMin;
        }
    }
    return target;
}

// ---- Curves (step 9) ----
struct TAreaContext {
    int Area = 0;
    int Height = 0;
    int PlotLeft = 0;  // x of the plot in the area picture
    double Begin = 0;
    double End = 0;
    double TopMargin = 0;
    double SpanMs = 0;  // the time the plot shows
    bool Markers = false;
    // What the drawing of the scales set and the labels after the curves read again.
    double GridStepMs = 0;
    double ViewMsPerPixel = 0;
    int Target = 0;
    // Text curves are written on the calling thread: their fonts and code-page conversion stay there.
    bool HasTexts = false;
    int64_t Samples = 0;             // visible samples of the number and bit curves
    int Threads = 1;                 // threads the curves of this area may take
    bool WrittenSideBySide = false;  // its curves were written on several threads (counted afterwards)
};

void drawMarkers(QPainter& dc, const std::vector<QPoint>& points) {
    for (const QPoint& p : points)
        dc.drawEllipse(QRect(QPoint(p.x() - 2, p.y() - 2), QPoint(p.x() + 1, p.y() + 1)));
}

void drawTextCurve(QPainter& dc, const TAreaContext& c, int slot, const TSlotSamples& samples,
                   const TSampleXMap& xMap, int64_t from, int64_t to, int32_t& lastY) {
    const TCurveSlot& curve = *samples.Slot;
    const int y = BitCurveBaseY(c.Area, slot, 0, c.Height);
    lastY = y;
    dc.setFont(PanelFonts().Label);
    dc.setPen(CurveColor(*samples.Buffer));
    for (const TTextRun& run : CollectTextRuns(*samples.Texts, from, to, xMap)) {
        const std::string& text = (*samples.Texts)[static_cast<size_t>(run.Index)];
        // A text curve without a display width shows its texts whole.
        const std::string shown =
            curve.TextLength > 0 ? text.substr(0, static_cast<size_t>(curve.TextLength)) : text;
        DrawTextAt(dc, run.X, y, PanelText(shown));
    }
}

void drawBitCurve(QPainter& dc, const TAreaContext& c, int slot, const TSlotSamples& samples,
                  const TSampleXMap& xMap, int64_t from, int64_t to, int32_t& lastY) {
    const float* values = samples.Values->data();
    const int base = BitCurveBaseY(c.Area, slot, 0, c.Height);
    const std::vector<TBitEvent> events = CollectBitEvents(values, from, to, xMap, base, BitCurveHeight);
    if (events.empty()) return;
    const TBitStrokes strokes = BuildBitStrokes(events, BitCurveHeight);
    const QColor color = CurveColor(*samples.Buffer);
    dc.setPen(CurvePen(*samples.Buffer));
    dc.drawLines(strokes.Lines.data(), static_cast<int>(strokes.Lines.size()));
    for (const QRect& block : strokes.Blocks) dc.fillRect(block, color);
    const QColor background = SchemeBackgroundColor(ColorScheme);
    for (const QRect& clear : strokes.Clears) dc.fillRect(clear, background);
    lastY = events.back().Y;
    LastDrawnValue[c.Area][slot] = events.back().Value;
    if (c.Markers) {
        std::vector<QPoint> points;
        for (int64_t i = from; i <= to; ++i) {
            if (std::isnan(values[i])) continue;
            points.emplace_back(xMap.x(i),
                                RoundPixel(base - static_cast<double>(BitCurveHeight) * values[i] + 10));
        }
        dc.setBrush(color);
        drawMarkers(dc, points);
        dc.setBrush(Qt::NoBrush);
    }
}

// x of sample i in the X-Y and length-aligned views: the first curve's value at the same time.
int32_t xFromFirstCurve(const TAreaContext& c, const TCurveBufferInfo& buffer, int64_t i) {
    TSlotSamples first;
    if (!validSlot(c.Area, 1, first) || first.Values == nullptr) return c.PlotLeft;
    const double t = InterpolateByIndex(static_cast<double>(i), buffer.FirstDrawnIndex, buffer.LastDrawnIndex,
                                        c.Begin, c.End);
    const int32_t j = TimeToSampleIndex(c.Area, 1, t);
    if (j < 0 || j >= first.Count) return c.PlotLeft;
    const double w = (*first.Values)[static_cast<size_t>(j)];
    const double range = first.Buffer->DisplayMax - first.Buffer->DisplayMin;
    if (std::isnan(w) || !(std::fabs(range) > 0) || !std::isfinite(range)) return c.PlotLeft;
    return RoundPixel(RoundPixel((w - first.Buffer->DisplayMin) * PlotWidth / range) +
                      static_cast<double>(c.PlotLeft));
}

// What the number curves of one thread reuse from curve to curve and from refresh to refresh: the stroke
// lists (kept, not released, so that no curve pays for fresh memory) and the pixel columns of the last
// sample map.
struct TCurveScratch {
    std::vector<QLine> Lines;
    TColumnStartCache Columns;
};
thread_local TCurveScratch curveScratch;

// Number curves of a time view are reduced column by column, unless few samples show (markers) or the X
// axis follows the data; then every sample is placed on its own.
bool reducedByColumns(const TAreaContext& c) {
    const TAreaSettings& settings = AreaSettings[c.Area];
    return !settings.XYView && !settings.LengthAlign && !c.Markers;
}

// The last sample a number curve draws: its series may be shorter than the buffer (a derived one).
int64_t lastNumberSample(const TAreaContext& c, const TSlotSamples& samples, int64_t to) {
    const std::vector<float>& source = numberSource(AreaSettings[c.Area], samples);
    return std::min<int64_t>(to, static_cast<int64_t>(source.size()) - 1);
}

TVerticalMap curveYMap(const TAreaContext& c, const TSlotSamples& samples) {
    const TCurveBufferInfo& buffer = *samples.Buffer;
    return TVerticalMap(c.Height, AreaYFactors[c.Area], buffer.DisplayMax, buffer.DisplayMin,
                        samples.Slot->VerticalOffset);
}

// The strokes of samples from..to of a number curve reduced by columns.
TReducedCurve reduceCurveColumns(const TAreaContext& c, const TSlotSamples& samples, const TSampleXMap& xMap,
                                 int64_t from, int64_t to, std::vector<QLine>& lines) {
    const std::vector<float>& source = numberSource(AreaSettings[c.Area], samples);
    // The curves of an area mostly share their sample period and window, and so their columns.
    const TCurveSummaryLease summary = CurveSummaryOf(source);
    return ReduceNumericColumns(source.data(), curveScratch.Columns.columns(xMap, from, to), to,
                                curveYMap(c, samples), lines, &summary);
}

void takeReducedCurve(const TAreaContext& c, int slot, const TReducedCurve& reduced, int32_t& lastY) {
    if (!reduced.Drawn) return;
    lastY = reduced.LastY;
    LastDrawnValue[c.Area][slot] = reduced.LastValue;
}

void drawNumberCurve(QPainter& dc, const TAreaContext& c, int slot, const TSlotSamples& samples,
                     const TSampleXMap& xMap, int64_t from, int64_t to, int32_t& lastY) {
    to = lastNumberSample(c, samples, to);
    if (from > to) return;
    std::vector<QLine>& lines = curveScratch.Lines;
    lines.clear();
    const TCurveBufferInfo& buffer = *samples.Buffer;
    if (reducedByColumns(c)) {
        takeReducedCurve(c, slot, reduceCurveColumns(c, samples, xMap, from, to, lines), lastY);
    } else {
        const TAreaSettings& settings = AreaSettings[c.Area];
        const float* values = numberSource(settings, samples).data();
        const TVerticalMap yMap = curveYMap(c, samples);
        const bool xFromFirst = settings.XYView || settings.LengthAlign;
        TColumnReducer reducer(lines);
        std::vector<QPoint> points;
        for (int64_t i = from; i <= to; ++i) {
            int32_t y = 0;
            if (!yMap.y(values[i], y)) continue;
            const int32_t x = xFromFirst ? xFromFirstCurve(c, buffer, i) : xMap.x(i);
            reducer.addPoint(x, y);
            if (c.Markers) points.emplace_back(x, y);
            lastY = y;
            LastDrawnValue[c.Area][slot] = values[i];
        }
        reducer.finish();
        if (c.Markers) {
            dc.setPen(CurvePen(buffer));
            dc.setBrush(CurveColor(buffer));
            drawMarkers(dc, points);
            dc.setBrush(Qt::NoBrush);
        }
    }
    PaintStrokes(dc, CurvePen(buffer), lines);
}

// The slots an area draws from, first..CountedSlots.
int firstDrawnSlot(const TAreaContext& c) {
    const TAreaSettings& settings = AreaSettings[c.Area];
    if ((settings.XYView || settings.LengthAlign || settings.EnergyChart) && DrawAllXCurves == 0) return 2;
    return 1;
}

// What follows a curve's strokes: the bar of its last value (right of the plot) and its kept key.
void endCurve(QPainter& dc, const TAreaContext& c, int slot, int32_t lastY) {
    DrawCurveBar(lastY, c.Area, c.Height, PlotWidth, LeftStripWidth, dc, RoundPixel(c.TopMargin), slot);
    SaveAreaCache(c.Area, slot, c.Begin, c.End);
}

// A slot an area draws, with the window of its samples.
struct TDrawnSlot {
    int Slot = 0;
    TSlotSamples Samples;
    TSampleXMap XMap{0, 1, 1, 0};
    int64_t From = 0;
    int64_t To = -1;
};

// The slots an area draws, firstDrawn..CountedSlots, in order.
void collectDrawnSlots(const TAreaContext& c, int firstDrawn, std::vector<TDrawnSlot>& slots) {
    slots.clear();
    for (int slot = firstDrawn; slot <= CountedSlots(c.Area); ++slot) {
        TSlotSamples samples;
        if (!validSlot(c.Area, slot, samples)) continue;
        const TCurveBufferInfo& buffer = *samples.Buffer;
        slots.push_back({slot, samples,
                         TSampleXMap(buffer.FirstDrawnIndex, samples.Slot->SamplePeriodMs,
                                     buffer.DrawnMsPerPixel, c.PlotLeft),
                         std::max<int64_t>(buffer.FirstDrawnIndex, 0),
                         std::min<int64_t>(buffer.LastDrawnIndex, samples.Count - 1)});
    }
}

// One slot of an area whose number curve is reduced ahead of its painting.
struct TReducedSlot {
    TDrawnSlot Drawn;          // its window up to the last sample of its series
    std::vector<QLine> Lines;  // kept from refresh to refresh
    TReducedCurve Reduced;
};

// The number curves of an area with many samples: reduced side by side, a curve a thread, then written side
// by side, a range of pixel columns a thread with every curve in its order there, where the column writer
// takes all their strokes; otherwise painted in order. The pictures are those of one curve after the other.
// False (nothing drawn) where the area shows curves of another kind or another road.
bool drawNumberCurvesSideBySide(QPainter& dc, TAreaContext& c, const std::vector<TDrawnSlot>& slots) {
    if (c.Threads < 2 || !reducedByColumns(c)) return false;
    for (const TDrawnSlot& drawn : slots)
        if (drawn.Samples.Slot->ValueKind == kValueKindText || drawn.Samples.Slot->ValueKind == kValueKindBit)
            return false;
    // Kept by the calling thread; the tasks reach them through this reference (a thread-local name taken
    // on another thread would name that thread's own).
    thread_local std::vector<TReducedSlot> keptSlots;
    std::vector<TReducedSlot>& reduced = keptSlots;
    const size_t count = slots.size();
    if (reduced.size() < count) reduced.resize(count);
    for (size_t k = 0; k < count; ++k) {
        TReducedSlot& r = reduced[k];
        r.Drawn = slots[k];
        r.Drawn.To = lastNumberSample(c, r.Drawn.Samples, r.Drawn.To);
        r.Lines.clear();
        r.Reduced = TReducedCurve{};
    }
    RunAreaTasks(static_cast<int>(count), c.Threads, [&](int k) {
        TReducedSlot& r = reduced[static_cast<size_t>(k)];
        const TDrawnSlot& d = r.Drawn;
        if (d.From <= d.To) r.Reduced = reduceCurveColumns(c, d.Samples, d.XMap, d.From, d.To, r.Lines);
    });

    bool writable = true;
    std::vector<TCurveStrokes> strokes;
    for (size_t k = 0; k < count; ++k) {
        const QPen pen = CurvePen(*reduced[k].Drawn.Samples.Buffer);
        writable = writable && StrokesWritable(dc, pen);
        strokes.push_back({&reduced[k].Lines, pen.color().rgb()});
    }
    // The curves' bars lie right of the plot and are drawn after all curves: no stroke may reach them.
    const int32_t barsLeft = c.PlotLeft + PlotWidth + 1;
    const bool sideBySide =
        writable && WriteStrokesSideBySide(AreaImages[c.Area], strokes, c.Threads, barsLeft);
    if (!sideBySide)
        for (size_t k = 0; k < count; ++k)
            PaintStrokes(dc, CurvePen(*reduced[k].Drawn.Samples.Buffer), reduced[k].Lines);

    for (size_t k = 0; k < count; ++k) {
        const TReducedSlot& r = reduced[k];
        const int slot = r.Drawn.Slot;
        int32_t lastY = LastCurveY[c.Area][slot];
        takeReducedCurve(c, slot, r.Reduced, lastY);
        endCurve(dc, c, slot, lastY);
    }
    c.WrittenSideBySide = sideBySide;
    return true;
}

void drawCurves(QPainter& dc, TAreaContext& c) {
    const int firstDrawn = firstDrawnSlot(c);
    if (firstDrawn == 2) {
        TSlotSamples first;
        if (validSlot(c.Area, 1, first) && first.Values != nullptr) {
            const int64_t last = std::min<int64_t>(first.Buffer->LastDrawnIndex, first.Count - 1);
            if (last >= 0) LastDrawnValue[c.Area][1] = (*first.Values)[static_cast<size_t>(last)];
        }
    }
    thread_local std::vector<TDrawnSlot> keptDrawnSlots;  // kept from area to area
    std::vector<TDrawnSlot>& slots = keptDrawnSlots;
    collectDrawnSlots(c, firstDrawn, slots);
    if (drawNumberCurvesSideBySide(dc, c, slots)) return;
    for (const TDrawnSlot& drawn : slots) {
        int32_t lastY = LastCurveY[c.Area][drawn.Slot];
        if (drawn.From <= drawn.To) {
            const auto& [slot, samples, xMap, from, to] = drawn;
            switch (samples.Slot->ValueKind) {
                case kValueKindText:
                    drawTextCurve(dc, c, slot, samples, xMap, from, to, lastY);
                    break;
                case kValueKindBit:
                    drawBitCurve(dc, c, slot, samples, xMap, from, to, lastY);
                    break;
                default:
                    drawNumberCurve(dc, c, slot, samples, xMap, from, to, lastY);
                    break;
            }
        }
        endCurve(dc, c, drawn.Slot, lastY);
    }
}

// ---- Limit lines (step 11) ----
void drawLimitLines(QPainter& dc, const TAreaContext& c, int target) {
    int slot = 0;
    for (int s = std::max(target, 1); s <= CountedSlots(c.Area); ++s) {
        const TCurveSlot& curve = CurveSlots[c.Area][s];
        if (IsCurveSlotUsed(curve) && curve.ValueKind != kValueKindText && CurveBufferOf(curve) != nullptr) {
            slot = s;
            break;
        }
    }
    if (slot == 0) return;
    const TCurveSlot& curve = CurveSlots[c.Area][slot];
    const TCurveBufferInfo& buffer = *CurveBufferOf(curve);
    const TVerticalMap yMap(c.Height, AreaYFactors[c.Area], buffer.DisplayMax, buffer.DisplayMin,
                            curve.VerticalOffset);
    const QColor red(255, 0, 0);
    const QColor olive(128, 128, 0);
    const QPen redPen(red, 0, Qt::DotLine);
    const QPen olivePen(olive, 0, Qt::DotLine);
    const std::string firstLabel = FormatByMagnitude(curve.LimitLine1, kLimitLabelLimit, curve.Decimals);
    const int xl = c.PlotLeft + PlotWidth - 8 * static_cast<int>(firstLabel.size());
    struct TLine {
        float Value;
        QPen Pen;
        QColor Text;
    };
    const TLine lines[] = {{curve.LimitLine1, redPen, red},
                           {curve.LimitLine4, redPen, red},
                           {curve.TargetValue, CurvePen(buffer), CurveColor(buffer)},
                           {curve.LimitLine2, olivePen, olive},
                           {curve.LimitLine3, olivePen, olive}};
    dc.setFont(PanelFonts().Caption);
    for (const TLine& line : lines) {
        int32_t y = 0;
        if (!yMap.y(line.Value, y)) continue;
        dc.setPen(line.Pen);
        dc.drawLine(c.PlotLeft, y, c.PlotLeft + PlotWidth, y);
        dc.setPen(line.Text);
        DrawTextAt(
            dc, xl, y - 12,
            QString::fromLatin1(FormatByMagnitude(line.Value, kLimitLabelLimit, curve.Decimals).c_str()));
    }
}

void drawAxisLabels(QPainter& dc, const TAreaContext& c) {
    const TAreaSettings& settings = AreaSettings[c.Area];
    if (settings.TimeAlign) {
        DrawAlignedTimeLabels(c.Area, dc, settings.AreaViewBegin, settings.AreaViewEnd);
    } else if (settings.LengthAlign || settings.XYView) {
        const TCurveBufferInfo* first = CurveBufferOf(CurveSlots[c.Area][1]);
        DrawValueAxisLabels(c.Area, dc, first != nullptr ? first->DisplayMin : 0,
                            first != nullptr ? first->DisplayMax : 0);
    } else {
        DrawTimeLabels(c.Area, dc, BackgroundColor(), c.Height, PlotWidth, LeftStripWidth, AreaColumnWidth,
                       c.Begin, c.End);
    }
}

bool drawWithHook(const std::function<void(int)>& hook, int area) {
    if (!hook) return false;
    hook(area);
    return true;
}

}  // namespace

bool MeetsAlignCondition(float value, int condition, float level) {
    switch (condition) {
        case 1:
            return value > level;
        case 2:
            return value < level;
        case 3:
            return value == level;
        default:
            return false;
    }
}

TSampleWindow FindAlignWindow(const float* values, int64_t count, int32_t first, int32_t last, int condition,
                              float level) {
    TSampleWindow window{first, last};
    if (values == nullptr || count <= 0) return window;
    window.Last = static_cast<int32_t>(std::min<int64_t>(last, count - 1));
    auto meets = [&](float v) { return MeetsAlignCondition(v, condition, level); };
    for (int64_t i = window.Last; i >= std::max<int32_t>(first, 0); --i) {
        if (meets(values[i])) {
            window.Last = static_cast<int32_t>(i);
            break;
        }
    }
    for (int64_t i = window.Last; i >= 1; --i) {
        if (meets(values[i]) && !meets(values[i - 1])) {
            window.First = static_cast<int32_t>(i);
            break;
        }
    }
    return window;
}

namespace {

// The display range the way auto-scaling takes it from the largest and smallest finite sample.
bool takeWindowRange(bool found, double high, double low, double& max, double& min) {
    if (!found) return false;
    if (std::fabs(high - low) < kTimeBaseMinRange) high = low + kTimeBaseMinRange;
    max = high;
    min = low;
    return true;
}

}  // namespace

bool SampleWindowRange(const float* values, int64_t count, int64_t first, int64_t last, double& max,
                       double& min) {
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, count - 1);
    if (values == nullptr || from > to) return false;
    double high = 0, low = 0;
    const bool found = FiniteRange(values, from, to, high, low);
    return takeWindowRange(found, high, low, max, min);
}

bool SampleWindowRange(const std::vector<float>& values, int64_t first, int64_t last, double& max,
                       double& min) {
    const int64_t from = std::max<int64_t>(first, 0);
    const int64_t to = std::min<int64_t>(last, static_cast<int64_t>(values.size()) - 1);
    if (from > to) return false;
    double high = 0, low = 0;
    const bool found = FiniteRange(CurveSummaryOf(values), values.data(), from, to, high, low);
    return takeWindowRange(found, high, low, max, min);
}

void ComputeLimitLines(int area, int targetSlot) {
    TCurveSlot* curve = CurveSlotAt(area, targetSlot);
    if (curve == nullptr) return;
    TAreaSettings& settings = AreaSettings[area];
    std::array<float, 4>& limits = settings.LimitValues;
    float* lines[] = {&curve->LimitLine1, &curve->LimitLine2, &curve->LimitLine3, &curve->LimitLine4};
    if (settings.LimitByValue) {
        for (int n = 0; n < 4; ++n) *lines[n] = limits[n];
        return;
    }
    if (std::all_of(limits.begin(), limits.end(), [](float v) { return v == 0; })) limits = {2, 1, -1, -2};
    const float step = std::fabs(curve->TargetValue * 0.01f);
    for (int n = 0; n < 4; ++n) *lines[n] = curve->TargetValue + step * limits[n];
}

namespace {

// True when the area keeps its picture: restored from the kept whole-range picture, or unchanged.
bool keepAreaPicture(int area, double begin, double end) {
    if (RestoreAreaCache(area, begin, end)) {
        const double spanMs = (end - begin) * kMsPerDay;
        for (int slot = 1; slot <= CountedSlots(area); ++slot)
            if (TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[area][slot]))
                buffer->DrawnMsPerPixel = drawnMsPerPixel(*buffer, spanMs);
        ComputeLegendRows(area);
        ++AreaDrawCounts.Restored;
        return true;
    }
    if (AreaViewUnchanged(area)) {
        ComputeLegendRows(area);
        ++AreaDrawCounts.Reused;
        return true;
    }
    return false;
}

// The windows and ranges of the curves, and what the drawing of the area takes from them. False when the
// area has no picture to draw into.
bool beginTimeCurves(int area, double begin, double end, TAreaContext& c) {
    const int height = AreaSettings[area].AreaHeight;
    // The backgrounds (paintUnderCurves) fill the area's rows whole.
    PrepareAreaSurfaces(area, height);
    if (AreaImages[area].isNull()) return false;
    double spanMs = (end - begin) * kMsPerDay;
    ++AreaDrawCounts.Drawn;
    if (!(spanMs >= kTimeBaseMinSpanMs)) spanMs = PlotWidth * TimeBase;
    if (!(spanMs > 0) || !std::isfinite(spanMs)) spanMs = PlotWidth;  // one millisecond per pixel
    GridStepMs = spanMs * 100 / PlotWidth;
    ViewMsPerPixel = RealtimeDataMode ? TimeBase : spanMs / PlotWidth;

    double minPeriod = 0;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSlotSamples samples;
        if (!validSlot(area, slot, samples)) continue;
        const double period = samples.Slot->SamplePeriodMs;
        if (minPeriod == 0 || period < minPeriod) minPeriod = period;
    }

    c.Area = area;
    c.Height = height;
    c.PlotLeft = LeftStripWidth + YScaleWidth;
    c.Begin = begin;
    c.End = end;
    c.SpanMs = spanMs;
    c.TopMargin = AreaTopMargin(height, AreaYFactors[area]);
    c.Markers = (minPeriod > 0 && PlotWidth * minPeriod / 5 > spanMs) || EnableUPA != 0;
    c.GridStepMs = GridStepMs;
    c.ViewMsPerPixel = ViewMsPerPixel;

    takeSlotWindows(area, begin, end, spanMs);
    c.Target = applyTargetView(area);
    ResetAreaCurveRanges(area);

    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSlotSamples samples;
        if (!validSlot(area, slot, samples)) continue;
        if (samples.Texts != nullptr) c.HasTexts = true;
        const int64_t from = std::max<int64_t>(samples.Buffer->FirstDrawnIndex, 0);
        const int64_t to = std::min<int64_t>(samples.Buffer->LastDrawnIndex, samples.Count - 1);
        if (samples.Values != nullptr && from <= to) c.Samples += to - from + 1;
    }
    return true;
}

// The plot's background, most of the picture: one pass over its rows, as the painter fills. With `fills`,
// filled along with the other areas' plots.
void fillPlot(const TAreaContext& c, TSurfaceWrites& fills) {
    fills.addFill(AreaImages[c.Area], EdgeRect(c.PlotLeft, 0, AreaColumnWidth, c.Height),
                  SchemeBackgroundColor(ColorScheme));
}

// What lies under the curves: the backgrounds (the plot's filled before where `plotFilled`), the scales and
// the grid, from what beginTimeCurves took.
void paintUnderCurves(const TAreaContext& c, bool plotFilled) {
    const int area = c.Area;
    GridStepMs = c.GridStepMs;
    ViewMsPerPixel = c.ViewMsPerPixel;
    if (!plotFilled) {
        TSurfaceWrites fill;
        fillPlot(c, fill);
    }
    QPainter dc(&AreaImages[area]);
    dc.fillRect(EdgeRect(0, 0, c.PlotLeft, c.Height), BackgroundColor());
    DrawYAxisScale(area, dc, LeftStripWidth, c.Height);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, c.Height, PlotWidth);
    const TAreaSettings& settings = AreaSettings[area];
    if (settings.TimeAlign || settings.LengthAlign)
        DrawPlainGridLines(area, dc);
    else
        DrawTimeGridLines(area, dc, c.Height, PlotWidth, LeftStripWidth, c.Begin, c.End, c.SpanMs);
}

void paintCurves(TAreaContext& c) {
    QPainter dc(&AreaImages[c.Area]);
    drawCurves(dc, c);
}

// What lies over the curves: the title, the limit lines and the axis labels; then the picture is kept
// (with `copies`, copied along with theirs).
void finishTimeCurves(const TAreaContext& c, TSurfaceWrites* copies = nullptr) {
    if (c.WrittenSideBySide) ++AreaDrawCounts.WrittenSideBySide;
    GridStepMs = c.GridStepMs;
    ViewMsPerPixel = c.ViewMsPerPixel;
    const TAreaSettings& settings = AreaSettings[c.Area];
    QPainter dc(&AreaImages[c.Area]);
    GraphModeTitle(c.Area, dc);
    if (settings.LimitLinesOn && !settings.LimitByPdi && (settings.StandardTimeView || settings.XYView) &&
        c.Target > 0)
        drawLimitLines(dc, c, c.Target);
    drawAxisLabels(dc, c);
    dc.end();
    SaveAreaCache(c.Area, 0, c.Begin, c.End, copies);
}

// True when no buffer is shown in two areas. Drawing an area sets the window and range of its curves'
// buffers; with buffers of their own, the areas can have all of that set first and their curves drawn
// afterwards, side by side, each from what its own drawing set.
bool buffersOfOneAreaEach(int areaCount) {
    std::vector<bool> taken;
    for (int area = 1; area <= areaCount; ++area)
        for (int slot = 1; slot <= CountedSlots(area); ++slot) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            if (!IsCurveSlotUsed(curve) || curve.BufferIndex < 0) continue;
            const size_t buffer = static_cast<size_t>(curve.BufferIndex);
            if (buffer >= taken.size()) taken.resize(buffer + 1, false);
            if (taken[buffer]) return false;
            taken[buffer] = true;
        }
    return true;
}

// The areas of one refresh whose curves are drawn together once every area's window and scales are set.
class TTimeCurveBatch {
public:
    void add(int area, double begin, double end) {
        if (!IsValidArea(area) || keepAreaPicture(area, begin, end)) return;
        const TDrawingArea drawing;
        TAreaContext c;
        if (beginTimeCurves(area, begin, end, c)) areas_.push_back(c);
    }

    // Draws what lies under the curves (the plots' backgrounds side by side, then area by area in order),
    // the curves, those of areas with text curves on this thread and the others on as many threads as their
    // samples are worth, then what lies over them, area by area in order.
    void draw() {
        if (areas_.empty()) return;
        const TDrawingArea drawing;
        const double gridStepMs = GridStepMs;
        const double viewMsPerPixel = ViewMsPerPixel;
        {
            TSurfaceWrites plots;
            for (const TAreaContext& c : areas_) fillPlot(c, plots);
        }
        for (const TAreaContext& c : areas_) paintUnderCurves(c, true);
        GridStepMs = gridStepMs;
        ViewMsPerPixel = viewMsPerPixel;
        std::vector<TAreaContext*> sideBySide;
        int64_t samples = 0;
        for (TAreaContext& c : areas_) {
            if (c.HasTexts) {
                paintCurves(c);
            } else {
                sideBySide.push_back(&c);
                samples += c.Samples;
            }
        }
        // Threads the areas leave over go to the curves within them.
        const int threads = AreaDrawThreadCount(samples);
        const int areas = static_cast<int>(sideBySide.size());
        for (TAreaContext* c : sideBySide) c->Threads = std::max(1, threads / std::max(areas, 1));
        RunAreaTasks(areas, threads, [&](int k) { paintCurves(*sideBySide[static_cast<size_t>(k)]); });
        TSurfaceWrites keptPictures;
        for (const TAreaContext& c : areas_) finishTimeCurves(c, &keptPictures);
        keptPictures.run();
        GridStepMs = gridStepMs;
        ViewMsPerPixel = viewMsPerPixel;
    }

private:
    std::vector<TAreaContext> areas_;
};

}  // namespace

void DrawTimeCurves(int area, double begin, double end) {
    if (!IsValidArea(area) || keepAreaPicture(area, begin, end)) return;
    const TDrawingArea drawing;
    TAreaContext c;
    if (!beginTimeCurves(area, begin, end, c)) return;
    paintUnderCurves(c, false);
    c.Threads = AreaDrawThreadCount(c.Samples);
    paintCurves(c);
    finishTimeCurves(c);
}

void DrawAreasTimeBase() {
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    const int areaCount = std::min<int32_t>(AreaCount, kAreaCount);
    const bool together = ChosenAreaDrawThreads() != 1 && buffersOfOneAreaEach(areaCount);
    TTimeCurveBatch batch;
    for (int area = 1; area <= areaCount; ++area) {
        TAreaSettings& settings = AreaSettings[area];
        double begin = ViewBeginTime;
        double end = ViewEndTime;
        TSlotSamples first;
        if ((settings.TimeAlign || settings.LengthAlign) && validSlot(area, 1, first) &&
            first.Values != nullptr) {
            const int32_t from = TimeToSampleIndex(area, 1, ViewBeginTime);
            const int32_t to = TimeToSampleIndex(area, 1, ViewEndTime);
            const TSampleWindow window = FindAlignWindow(first.Values->data(), first.Count, from, to,
                                                         settings.AlignCondition, settings.AlignLevel);
            const double start = first.Buffer->StartTime;
            const double period = first.Slot->SamplePeriodMs;
            begin = start + window.First * period / kMsPerDay;
            end = start + window.Last * period / kMsPerDay;
        }
        settings.AreaViewBegin = begin;
        settings.AreaViewEnd = end;

        const TPanelExtensions& x = PanelExtensions;
        bool drawn = false;
        if (settings.FftAmplitude || settings.FftPhase || settings.FftDb) {
            if (x.DrawSpectrumCurves) {
                x.DrawSpectrumCurves(area, XRangeLow, XRangeHigh);
                drawn = true;
            }
        } else if (settings.FftLowPass || settings.FftHighPass || settings.FftBandPass ||
                   settings.FftBandStop) {
            if (x.DrawFilterCurves) {
                x.DrawFilterCurves(area, begin, end);
                drawn = true;
            }
        } else if (settings.XYMapView > 0) {
            drawn = drawWithHook(x.DrawXYMapTimeBase, area);
        } else if (settings.MapView > 0) {
            drawn = drawWithHook(x.DrawMapTimeBase, area);
        } else if (settings.MultiPositionWidth) {
            drawn = drawWithHook(x.DrawMoldWidthTimeBase, area);
        }
        if (drawn) continue;
        if (together)
            batch.add(area, begin, end);
        else
            DrawTimeCurves(area, begin, end);
    }
    batch.draw();
    UpdateNavigator(PanelExtensions.DrawNavigatorTimeBase, kNavigatorMarkMarginTimeBase);
}

}  // namespace qor
