/*
 * Draws the transforms of an area's number curves into the area picture: half spectra over a
 * frequency range, or filter output over time. Both drawers go through the same stages: curves
 * with a pending rescale get a new SpectrumMax and SpectrumMin, curves sharing a number have these
 * united, axis and grid are painted, and then the curves are placed and stroked. The order matters
 * because scale and curves must read the same final ranges. Those ranges live in the shared buffer
 * infos and stay there between drawings, so a curve without a rescale request keeps its scale.
 * SpectrumCurvePoints runs the same placement without a painter.
 */
#include "curves/drawing/TransformDrawing.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/TransformSeriesHook.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/DrawingAreaGuard.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

// Smallest distance kept between maximum and minimum, so that a constant curve still has a range
// to be mapped over.
constexpr double kTransformMinRange = 1e-10;
// Below this span, in Hz or milliseconds, the view counts as 1.0 wide, because the span is a
// divisor.
constexpr double kMinSpan = 1e-5;
// Start values of a range search. They are crossed over, so the first value found replaces both,
// and a curve with no point in view leaves a united range unchanged.
constexpr double kTransformNoMax = -3.4e38;
constexpr double kTransformNoMin = 3.4e38;

// The slot's buffer when it is a used number curve with a transform; null otherwise.
TCurveBufferInfo* transformedCurve(int area, int slot) {
    TCurveSlot& curve = CurveSlots[area][slot];
    if (!IsCurveSlotUsed(curve) || curve.ValueKind != kValueKindNumber) return nullptr;
    // The index must be checked before the cast below, which would turn a negative one into a huge
    // subscript.
    if (!IsValidBufferIndex(curve.BufferIndex) || curve.BufferIndex < 0) return nullptr;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(curve.BufferIndex)];
    // A positive SpectrumLength is what marks a buffer as holding a transform.
    return info.SpectrumLength > 0 ? &info : nullptr;
}

// Call it only for a slot that transformedCurve has accepted: the index is cast unchecked.
size_t bufferOf(int area, int slot) {
    return static_cast<size_t>(CurveSlots[area][slot].BufferIndex);
}

// Rely on the result, not on info: the pointer is set even when the curve is turned down for
// lacking a positive sample period.
bool spectrumCurve(int area, int slot, TCurveBufferInfo*& info) {
    info = transformedCurve(area, slot);
    return info != nullptr && CurveSlots[area][slot].SamplePeriodMs > 0;
}

// The bins of the drawn half (0 .. N/2 - 1) that have a frequency.
int64_t spectrumBinCount(const TCurveBufferInfo& info, size_t b) {
    // Both limits are needed, as the loops index the frequency store up to this count: a length of
    // 1024 with 400 frequencies gives 400, not 512.
    return std::min<int64_t>(info.SpectrumLength / 2, static_cast<int64_t>(SpectrumFrequencies[b].size()));
}

// A rescale can be asked for the area, once for the area, or for a single slot. The drawers clear
// the last two after use and leave AreaRescaleRequests as it is.
bool rescaleRequested(int area, const TCurveSlot& curve) {
    return AreaRescaleRequests[area] || AreaSettings[area].RescaleOnce || curve.RescaleRequest;
}

void applyMinimumRange(TCurveBufferInfo& info) {
    // A curve constant at 5 gets the range 5 to 5 + 1e-10.
    if (std::fabs(info.SpectrumMax - info.SpectrumMin) < kTransformMinRange)
        info.SpectrumMax = info.SpectrumMin + kTransformMinRange;
}

// With low and high both 50 the result is 1.0, so the pixel formula stays finite. A reversed range
// gives 1.0 as well.
double spectrumRange(double low, double high) {
    const double range = high - low;
    return range >= kMinSpan ? range : 1.0;
}

// Markers are drawn when the view holds less than one bin per five pixels. With 1000 bins over a
// span of 500, a range of 50 shows 100 bins, and a plot 600 pixels wide allows 120, so they are
// marked.
bool spectrumMarkers(const TCurveBufferInfo& info, double range) {
    return info.SpectrumSpan > 0 && PlotWidth / 5.0 > info.SpectrumLength * range / info.SpectrumSpan;
}

// Finds the extremes of the bins in view. Without a request it returns at once, and the curve
// keeps its scale while the frequency range changes.
void scaleSpectrumCurve(int area, int slot, TCurveBufferInfo& info, double low, double high) {
    TCurveSlot& curve = CurveSlots[area][slot];
    if (!rescaleRequested(area, curve)) return;
    const size_t b = bufferOf(area, slot);
    const float* freqs = SpectrumFrequencies[b].data();
    info.SpectrumMax = kTransformNoMax;
    info.SpectrumMin = kTransformNoMin;
    info.FirstDrawnIndex = -1;
    const int64_t bins = spectrumBinCount(info, b);
    for (int64_t k = 0; k < bins; ++k) {
        const double f = freqs[k];
        // Written as a negation so that a NaN frequency is skipped too.
        if (!(f >= low && f <= high)) continue;
        const double w = GetTransformedValue(area, slot, static_cast<int>(k));
        if (w > info.SpectrumMax) info.SpectrumMax = w;
        if (w < info.SpectrumMin) info.SpectrumMin = w;
        if (info.FirstDrawnIndex < 0) info.FirstDrawnIndex = static_cast<int32_t>(k);
        info.LastDrawnIndex = static_cast<int32_t>(k);
    }
    // The request counts as served even when no bin lay in view.
    curve.RescaleRequest = 0;
    applyMinimumRange(info);
}

// Places the bins of one spectrum curve: the polyline (a flat run of equal rows becomes one line to the
// next differing point unless every point is marked) and the marker centres.
struct TPlacedCurve {
    std::vector<QLine>
        Strokes;  // the polyline reduced to one stroke per pixel column, as the time views draw
    std::vector<QPoint> Points;  // the polyline itself, kept only when asked for
    std::vector<QPoint> Markers;
    // Row of the last placed point. It starts from LastCurveY, so a curve without a point in view
    // still has a row for its bar.
    int32_t LastY = 0;
    // False until the first point is placed; that point must be added even when its row equals the
    // starting LastY.
    bool Any = false;
    bool KeepPoints = false;
};

// Turns the bins in view into strokes, markers and, on request, points. SpectrumMax and
// SpectrumMin must be final by now, since the vertical map is built from them once for the whole
// curve.
void placeSpectrumCurve(int area, int slot, TCurveBufferInfo& info, double low, double high,
                        TPlacedCurve& placed) {
    TColumnReducer reducer(placed.Strokes);
    placed.LastY = LastCurveY[area][slot];
    const size_t b = bufferOf(area, slot);
    const double range = spectrumRange(low, high);
    const bool markers = spectrumMarkers(info, range);
    const int height = AreaSettings[area].AreaHeight;
    const TVerticalMap yMap(height, AreaYFactors[area], info.SpectrumMax, info.SpectrumMin,
                            CurveSlots[area][slot].VerticalOffset);
    const float* freqs = SpectrumFrequencies[b].data();
    const int64_t bins = spectrumBinCount(info, b);
    info.FirstDrawnIndex = -1;
    info.SampleCount = info.SpectrumLength / 2;
    const int plotLeft = LeftStripWidth + YScaleWidth;
    int32_t lastX = 0;
    for (int64_t k = 0; k < bins; ++k) {
        const double f = freqs[k];
        if (!(f >= low && f <= high)) continue;
        if (info.FirstDrawnIndex < 0) info.FirstDrawnIndex = static_cast<int32_t>(k);
        info.LastDrawnIndex = static_cast<int32_t>(k);
        // With low 0, a range of 50 and a plot 1000 pixels wide, 12.5 Hz lands 250 pixels right of
        // plotLeft.
        const int32_t x = RoundPixel((f - low) * PlotWidth / range) + plotLeft;
        // Keeps the polyline from running backwards. An equal column passes, so that several bins
        // can share one.
        if (x < lastX) continue;
        lastX = x;
        const float w = GetTransformedValue(area, slot, static_cast<int>(k));
        int32_t y = 0;
        // A value the map turns down adds no point and reports no gap, so the polyline joins its
        // neighbours.
        if (!yMap.y(w, y)) continue;
        LastDrawnValue[area][slot] = w;
        // Rows 40, 40, 40, 55 in columns 10 to 13 add only (10, 40) and (13, 55). With markers on,
        // all four are added.
        if (!placed.Any || markers || y != placed.LastY) {
            reducer.addPoint(x, y);
            if (placed.KeepPoints) placed.Points.emplace_back(x, y);
        }
        if (markers) placed.Markers.emplace_back(x, y);
        placed.LastY = y;
        placed.Any = true;
    }
    // Ends the reduction, which has to happen before the caller reads Strokes.
    reducer.finish();
}

void drawTransformMarkers(QPainter& dc, const std::vector<QPoint>& points) {
    // A QRect made from two corners includes both, so the box is 4 by 4 pixels, from 2 before the
    // point to 1 after it.
    for (const QPoint& p : points)
        dc.drawEllipse(QRect(QPoint(p.x() - 2, p.y() - 2), QPoint(p.x() + 1, p.y() + 1)));
}

void drawPlaced(QPainter& dc, const TCurveBufferInfo& info, const TPlacedCurve& placed) {
    dc.setPen(CurvePen(info));
    dc.drawLines(placed.Strokes.data(), static_cast<int>(placed.Strokes.size()));
    if (!placed.Markers.empty()) {
        dc.setBrush(CurveColor(info));
        drawTransformMarkers(dc, placed.Markers);
        // The painter is shared with the bars and labels that follow, so the fill is taken off
        // again.
        dc.setBrush(Qt::NoBrush);
    }
}

// The value a filter view shows of an output sample: its magnitude with the sign of the real part.
double signedMagnitude(const TComplex& c) {
    // For -3 + 4i this gives -5, for 3 + 4i it gives 5; a real part of 0 counts as positive.
    const double m = std::sqrt(c.re * c.re + c.im * c.im);
    return c.re < 0 ? -m : m;
}

void paintBackgrounds(QPainter& dc, int height) {
    const int plotLeft = LeftStripWidth + YScaleWidth;
    dc.fillRect(EdgeRect(0, 0, plotLeft, height), BackgroundColor());
    dc.fillRect(EdgeRect(plotLeft, 0, AreaColumnWidth, height), SchemeBackgroundColor(ColorScheme));
}

}  // namespace

// Nothing is rescaled here: the points follow the ranges left by the last drawing. The call still
// updates the drawn indexes, the sample count and LastDrawnValue.
std::vector<QPoint> SpectrumCurvePoints(int area, int slot, double low, double high) {
    TCurveBufferInfo* info = nullptr;
    if (!IsValidArea(area) || !IsValidSlot(slot) || !spectrumCurve(area, slot, info)) return {};
    TPlacedCurve placed;
    placed.KeepPoints = true;
    placeSpectrumCurve(area, slot, *info, low, high, placed);
    return placed.Points;
}

// Two curves with the same number and ranges 0 to 5 and -1 to 3 both end with -1 to 5.
void UniteSpectrumRanges(int area) {
    if (!IsValidArea(area)) return;
    // Indexed by curve number, which starts at 1, so entry 0 stays unused.
    std::array<std::pair<double, double>, kSlotsPerArea + 1> ranges;
    ranges.fill({kTransformNoMax, kTransformNoMin});
    const int count = CountedSlots(area);
    for (int slot = 1; slot <= count; ++slot) {
        const TCurveSlot& curve = CurveSlots[area][slot];
        const TCurveBufferInfo* info = CurveBufferOf(curve);
        if (info == nullptr || curve.CurveNumber < 1 || curve.CurveNumber > kSlotsPerArea) continue;
        auto& r = ranges[static_cast<size_t>(curve.CurveNumber)];
        r.first = std::max(r.first, info->SpectrumMax);
        r.second = std::min(r.second, info->SpectrumMin);
    }
    // A second pass is needed because a range is complete only after the last slot has been seen.
    for (int slot = 1; slot <= count; ++slot) {
        const TCurveSlot& curve = CurveSlots[area][slot];
        TCurveBufferInfo* info = CurveBufferOf(curve);
        if (info == nullptr || curve.CurveNumber < 1 || curve.CurveNumber > kSlotsPerArea) continue;
        info->SpectrumMax = ranges[static_cast<size_t>(curve.CurveNumber)].first;
        info->SpectrumMin = ranges[static_cast<size_t>(curve.CurveNumber)].second;
    }
}

void DrawSpectrumCurves(int area, double low, double high) {
    if (!IsValidArea(area)) return;
    PrepareAreaSurfaces(area);
    if (AreaImages[area].isNull()) return;
    const TDrawingArea drawing;
    const int height = AreaSettings[area].AreaHeight;
    const int count = CountedSlots(area);
    QPainter dc(&AreaImages[area]);
    paintBackgrounds(dc, height);

    for (int slot = 1; slot <= count; ++slot) {
        TCurveBufferInfo* info = nullptr;
        // A curve without a SpectrumSpan is not rescaled, but the loop further down still draws
        // it, without markers.
        if (spectrumCurve(area, slot, info) && info->SpectrumSpan > 0)
            scaleSpectrumCurve(area, slot, *info, low, high);
    }
    // Cleared only after the loop, because rescaleRequested reads it for every slot.
    AreaSettings[area].RescaleOnce = 0;
    // Must come before the scale and the level labels, so that they match the curves drawn later.
    UniteSpectrumRanges(area);
    DrawYAxisScale(area, dc, LeftStripWidth, height);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, height, PlotWidth);
    DrawPlainGridLines(area, dc);

    const int topMargin = RoundPixel(AreaTopMargin(height, AreaYFactors[area]));
    for (int slot = 1; slot <= count; ++slot) {
        TCurveBufferInfo* info = nullptr;
        if (!spectrumCurve(area, slot, info)) continue;
        TPlacedCurve placed;
        placeSpectrumCurve(area, slot, *info, low, high, placed);
        drawPlaced(dc, *info, placed);
        DrawCurveBar(placed.LastY, area, height, PlotWidth, LeftStripWidth, dc, topMargin, slot);
    }
    GraphModeTitle(area, dc);
    DrawFrequencyLabels(area, dc, low, high);
}

// The counterpart of DrawSpectrumCurves over time: the same stages, with sample times in place of
// bin frequencies and signed magnitudes as values.
void DrawFilterCurves(int area, double begin, double end) {
    if (!IsValidArea(area)) return;
    PrepareAreaSurfaces(area);
    if (AreaImages[area].isNull()) return;
    const TDrawingArea drawing;
    const int height = AreaSettings[area].AreaHeight;
    const int count = CountedSlots(area);
    double span = (end - begin) * kMsPerDay;
    // The negated test also catches a reversed or NaN span.
    if (!(span >= kMinSpan)) span = 1.0;
    // One grid step covers 100 pixels: a span of 60000 ms on 1000 pixels gives a step of 6000 ms
    // and 60 ms per pixel.
    GridStepMs = span * 100 / PlotWidth;
    ViewMsPerPixel = span / PlotWidth;
    // Shortest positive sample period among the area's transformed curves; 0 means none found yet.
    double minPeriod = 0;
    for (int slot = 1; slot <= count; ++slot)
        if (transformedCurve(area, slot) != nullptr) {
            const double period = CurveSlots[area][slot].SamplePeriodMs;
            if (period > 0 && (minPeriod == 0 || period < minPeriod)) minPeriod = period;
        }
    // One decision for the whole area: with 1000 pixels and a period of 10 ms, markers appear
    // below a span of 2000 ms. Without a period the left side is 0 and none are drawn.
    const bool markers = PlotWidth * minPeriod / 5 > span;

    QPainter dc(&AreaImages[area]);
    paintBackgrounds(dc, height);
    for (int slot = 1; slot <= count; ++slot) {
        TCurveBufferInfo* info = transformedCurve(area, slot);
        if (info == nullptr || !rescaleRequested(area, CurveSlots[area][slot])) continue;
        const size_t b = bufferOf(area, slot);
        // The times and the output samples are separate stores, so the count is held to the
        // shortest of them.
        const int64_t n =
            std::min<int64_t>({info->SpectrumLength, static_cast<int64_t>(FilterTimes[b].size()),
                               static_cast<int64_t>(SpectrumBins[b].size())});
        info->SpectrumMax = kTransformNoMax;
        info->SpectrumMin = kTransformNoMin;
        info->FirstDrawnIndex = -1;
        for (int64_t i = 0; i < n; ++i) {
            const double t = FilterTimes[b][static_cast<size_t>(i)];
            // A sample exactly at the end counts for the range, although the drawing loop leaves
            // it out.
            if (!(t >= begin && t <= end)) continue;
            const double m = signedMagnitude(SpectrumBins[b][static_cast<size_t>(i)]);
            info->SpectrumMax = std::max(info->SpectrumMax, m);
            info->SpectrumMin = std::min(info->SpectrumMin, m);
            if (info->FirstDrawnIndex < 0) info->FirstDrawnIndex = static_cast<int32_t>(i);
            info->LastDrawnIndex = static_cast<int32_t>(i);
        }
        CurveSlots[area][slot].RescaleRequest = 0;
        applyMinimumRange(*info);
    }
    AreaSettings[area].RescaleOnce = 0;
    UniteSpectrumRanges(area);
    DrawYAxisScale(area, dc, LeftStripWidth, height);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, height, PlotWidth);
    DrawTimeGridLines(area, dc, height, PlotWidth, LeftStripWidth, begin, end, span);

    const int topMargin = RoundPixel(AreaTopMargin(height, AreaYFactors[area]));
    const int plotLeft = LeftStripWidth + YScaleWidth;
    for (int slot = 1; slot <= count; ++slot) {
        TCurveBufferInfo* info = transformedCurve(area, slot);
        if (info == nullptr) continue;
        const size_t b = bufferOf(area, slot);
        const int64_t n =
            std::min<int64_t>({info->SpectrumLength, static_cast<int64_t>(FilterTimes[b].size()),
                               static_cast<int64_t>(SpectrumBins[b].size())});
        const double* t = FilterTimes[b].data();
        const TVerticalMap yMap(height, AreaYFactors[area], info->SpectrumMax, info->SpectrumMin,
                                CurveSlots[area][slot].VerticalOffset);
        info->FirstDrawnIndex = -1;
        info->SampleCount = info->SpectrumLength;
        TPlacedCurve placed;
        placed.LastY = LastCurveY[area][slot];
        TColumnReducer reducer(placed.Strokes);
        // Each step looks at the next sample too, so the last one only serves as a neighbour.
        for (int64_t i = 0; i + 1 < n; ++i) {
            // A sample is drawn only if its successor is later and still before the end. Of
            // several equal times only the last can pass; with times 3, 4, 5 and an end of 5, only
            // 3 is drawn.
            if (!(t[i] >= begin && t[i] < end && t[i + 1] < end && t[i + 1] > t[i])) continue;
            if (info->FirstDrawnIndex < 0) info->FirstDrawnIndex = static_cast<int32_t>(i);
            info->LastDrawnIndex = static_cast<int32_t>(i);
            const int32_t x = RoundPixel((t[i] - begin) * kMsPerDay * PlotWidth / span) + plotLeft;
            const double m = signedMagnitude(SpectrumBins[b][static_cast<size_t>(i)]);
            int32_t y = 0;
            if (!yMap.y(m, y)) continue;
            LastDrawnValue[area][slot] = static_cast<float>(m);
            // Flat runs are not shortened here as they are for spectra: each accepted sample goes
            // to the reducer.
            reducer.addPoint(x, y);
            if (markers) placed.Markers.emplace_back(x, y);
            placed.LastY = y;
        }
        reducer.finish();
        drawPlaced(dc, *info, placed);
        DrawCurveBar(placed.LastY, area, height, PlotWidth, LeftStripWidth, dc, topMargin, slot);
    }
    GraphModeTitle(area, dc);
    DrawTimeLabels(area, dc, BackgroundColor(), height, PlotWidth, LeftStripWidth, AreaColumnWidth, begin,
                   end);
}

void InstallTransformDrawers() {
    PanelExtensions.DrawSpectrumCurves = DrawSpectrumCurves;
    PanelExtensions.DrawFilterCurves = DrawFilterCurves;
    TransformSeriesAccess.Series = TransformSeriesOf;
    // Adapts GetTransformedValue to the hook by converting its result to double.
    TransformSeriesAccess.TransformedValue = [](int area, int slot, int k) {
        return static_cast<double>(GetTransformedValue(area, slot, k));
    };
}

}  // namespace qor
