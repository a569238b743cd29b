/*
 * Draws a small overview of area 1's curves and works out where the view frame sits on it.
 * UpdateNavigator refreshes the marks, then calls the given drawer when something the overview
 * depends on has changed. Both drawers run the same course: a guard saves the panel's scale
 * globals, navigatorFrame sets the geometry, beginNavigator prepares the picture, the slots are
 * drawn one by one, and finishNavigator adds the time labels. The drawing helpers read the scale
 * from globals, so the guard must exist before navigatorFrame overwrites YScaleWidth. The strip
 * width of the last drawing outlives the guard, so that marks computed later line up with the
 * picture.
 */
#include "curves/drawing/NavigatorPicture.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/PausedLiveHold.h"
#include "curves/drawing/RealtimeColumns.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LiveBreaks.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

// Replaced by a new surface in beginNavigator, not repainted; null when that surface could not be
// made.
QImage NavigatorBackground;
// Both marks keep their last values while the user drags the frame or while the navigator reports
// no size.
int32_t NavigatorX1 = 0;
int32_t NavigatorX2 = 0;
// A one-shot request: updateNavigatorOverview reads it as one of the reasons to redraw and clears
// it at its end.
bool NavigatorRedrawRequested = false;

namespace {

constexpr int kNavigatorLabelStrip = 13;
// A shorter, reversed or NaN span is replaced by 1 ms in navigatorFrame, because the span is used
// as a divisor.
constexpr double kNavigatorMinSpanMs = 1e-5;
constexpr double kNavigatorMinRange = 1e-10;
constexpr int kSamplesPerDot = 5;  // fewer samples than one per five pixels are drawn as dots
const QColor kNavigatorFace(236, 233, 216);

// The strip left of the navigator's plot as last drawn, and the panel's Y-scale width it was drawn with.
struct TNavigatorStrip {
    // With -1 in both fields no real Y-scale width matches before the first drawing, so
    // NavigatorScaleWidth falls back to the panel's own width.
    int32_t Width = -1;
    int32_t DrawnWithScale = -1;
};
TNavigatorStrip navigatorStrip;

// What the navigator drawing borrows from the panel's state and gives back afterwards: the overview is
// drawn with area 1's slots and the panel's scale values, which the panel's own drawing goes on using,
// and with a Y strip of its own width.
class TNavigatorStateGuard {
public:
    // Saves the globals before navigatorFrame and beginNavigator overwrite them. CurveDrawBusy
    // also makes composeRows in PanelRefresh.cpp refuse to compose while the overview is being
    // drawn.
    TNavigatorStateGuard()
        : gridStep_(GridStepMs),
          msPerPixel_(ViewMsPerPixel),
          yScaleWidth_(YScaleWidth),
          lastY_(LastCurveY[1]),
          topMargin_(CurveTopMargin[1]) {
        CurveDrawBusy = true;
        if (ViewPaused && PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(true);
    }
    // Runs on the early return of a failed beginNavigator too. CurveDrawBusy becomes false
    // whatever it was before, so the guard must not be nested inside other drawing that holds the
    // flag.
    ~TNavigatorStateGuard() {
        GridStepMs = gridStep_;
        ViewMsPerPixel = msPerPixel_;
        YScaleWidth = yScaleWidth_;
        LastCurveY[1] = lastY_;
        CurveTopMargin[1] = topMargin_;
        CurveDrawBusy = false;
        if (ViewPaused && PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(false);
    }
    // A copy would give the saved values back a second time, over whatever the panel had set
    // since.
    TNavigatorStateGuard(const TNavigatorStateGuard&) = delete;
    TNavigatorStateGuard& operator=(const TNavigatorStateGuard&) = delete;

private:
    double gridStep_;
    double msPerPixel_;
    int32_t yScaleWidth_;
    TSlotInts lastY_;
    TSlotInts topMargin_;
};

// One slot of area 1 that the overview draws.
struct TNavigatorSlot {
    // Filled by navigatorSlot and meaningful only when that returned true. The pointers refer to
    // the global stores and own nothing; exactly one of Values and Texts is set, so a null Values
    // marks a text curve.
    int Slot = 0;
    TCurveSlot* Curve = nullptr;
    TCurveBufferInfo* Buffer = nullptr;
    const std::vector<float>* Values = nullptr;
    const std::vector<std::string>* Texts = nullptr;
    int64_t Count = 0;
};

// Finds the buffer and the value or text store behind a slot, and refuses slots with nothing to
// draw. On false, out may already be partly filled and must not be used.
bool navigatorSlot(int area, int slot, TNavigatorSlot& out) {
    TCurveSlot* curve = CurveSlotAt(area, slot);
    // The period test is negated so that a NaN period is refused together with zero and negative
    // ones.
    if (curve == nullptr || !IsCurveSlotUsed(*curve) || !(curve->SamplePeriodMs > 0)) return false;
    TCurveBufferInfo* buffer = CurveBufferOf(*curve);
    if (buffer == nullptr || buffer->SampleCount <= 0) return false;
    // A negative BufferIndex becomes a huge unsigned number here, which the size checks below then
    // refuse.
    const size_t index = static_cast<size_t>(curve->BufferIndex);
    out = TNavigatorSlot{slot, curve, buffer, nullptr, nullptr, 0};
    if (curve->ValueKind == kValueKindText) {
        if (index >= CurveStrings.size()) return false;
        out.Texts = &CurveStrings[index];
        // The buffer's sample count and the store's size can differ; the smaller one keeps the
        // loops inside the store.
        out.Count = std::min<int64_t>(buffer->SampleCount, static_cast<int64_t>(out.Texts->size()));
    } else {
        if (index >= CurveValues.size()) return false;
        out.Values = &CurveValues[index];
        out.Count = std::min<int64_t>(buffer->SampleCount, static_cast<int64_t>(out.Values->size()));
    }
    return out.Count > 0;
}

struct TNavigatorGeometry {
    int Width = 0;
    int Height = 0;
    int PlotWidth = 0;
    int PlotHeight = 0;
    double Begin = 0;
    double End = 0;
    double SpanMs = 1;
};

// Steps 1 to 3 and 5: the surfaces, the backgrounds, the Y scale, the level labels and the time grid.
bool beginNavigator(const TNavigatorGeometry& f, QPainter& dc) {
    // On failure the painter has not been started, and the caller returns without finishNavigator.
    NavigatorBackground = NewSurface(f.Width, f.Height, kNavigatorFace);
    if (NavigatorBackground.isNull()) return false;
    dc.begin(&NavigatorBackground);
    // Only the part right of the Y strip and above the time labels gets the scheme's background;
    // the rest keeps the face colour.
    dc.fillRect(EdgeRect(YScaleWidth, 0, f.Width, f.PlotHeight), SchemeBackgroundColor(ColorScheme));
    // The time that 100 pixels cover: a span of 3,600,000 ms on 600 pixels gives 600,000 ms, with
    // 6,000 ms per pixel below. Both are set before the scale and grid are drawn, and the guard
    // restores them.
    GridStepMs = f.SpanMs * 100 / f.PlotWidth;
    ViewMsPerPixel = f.SpanMs / f.PlotWidth;  // the overview's own scale, live or recorded
    DrawYAxisScale(1, dc, 0, f.PlotHeight);
    DrawCurveLevelLabels(1, dc, 0, f.PlotHeight, f.PlotWidth);
    DrawTimeGridLines(1, dc, f.PlotHeight, f.PlotWidth, 0, f.Begin, f.End, f.SpanMs);
    return true;
}

void finishNavigator(const TNavigatorGeometry& f, QPainter& dc) {
    DrawTimeLabels(1, dc, kNavigatorFace, f.PlotHeight, f.PlotWidth, 0, f.Width, f.Begin, f.End);
    dc.end();
}

// The navigator's plot starts at the left edge of its picture, with no strip before the Y scale as an area
// of the panel has: the strip is the panel's Y-scale width, widened to the widest level label, so that a
// label of six digits and three decimals is not cut at the edge. The drawing routines take it as the
// Y-scale width while the overview is drawn (the guard gives the panel's back).
void takeNavigatorStrip(int height) {
    // The panel's width is kept before YScaleWidth is overwritten, since NavigatorScaleWidth later
    // compares it with the restored global. With a scale of 40 and a label needing 52, the strip
    // becomes {52, 40}.
    const int32_t scale = YScaleWidth;
    navigatorStrip = {std::max(scale, LevelLabelsWidth(1, NavigatorPlotHeight(height))), scale};
    YScaleWidth = navigatorStrip.Width;
}

// Needs a living TNavigatorStateGuard, because it changes YScaleWidth.
TNavigatorGeometry navigatorFrame(int width, int height, double begin, double end) {
    // Must come first: the plot width below is computed from the YScaleWidth that this call sets.
    takeNavigatorStrip(height);
    TNavigatorGeometry f;
    f.Width = width;
    f.Height = height;
    // At least 1, as the span is divided by it. A width of 700 with a strip of 52 and a right
    // strip of 8 leaves 640.
    f.PlotWidth = std::max(width - YScaleWidth - RightStripWidth, 1);
    f.PlotHeight = std::max(NavigatorPlotHeight(height), 1);
    f.Begin = begin;
    f.End = end;
    f.SpanMs = (end - begin) * kMsPerDay;
    if (!(f.SpanMs >= kNavigatorMinSpanMs)) f.SpanMs = 1;
    return f;
}

// The y of a number sample over the curve's whole data range, flat ranges drawn with range 1.
TVerticalMap navigatorYMap(const TNavigatorGeometry& f, const TCurveBufferInfo& buffer) {
    double max = buffer.DataMax;
    const double min = buffer.DataMin;
    // A curve constant at 5 is mapped over 5..6. The negated test also catches a NaN range.
    if (!(max - min >= kNavigatorMinRange)) max = min + 1;
    return TVerticalMap(f.PlotHeight, AreaYFactors[1], max, min, 0);
}

void drawDots(QPainter& dc, const TCurveBufferInfo& buffer, const std::vector<QPoint>& points) {
    dc.setPen(CurvePen(buffer));
    dc.setBrush(CurveColor(buffer));
    for (const QPoint& p : points) dc.drawEllipse(p, 2, 2);
    // The painter is shared by all slots, so the brush is reset lest later shapes be filled with
    // this curve's colour.
    dc.setBrush(Qt::NoBrush);
}

// Writes each run's text once at the run's x, brought to exactly TextLength characters.
void drawNavigatorTexts(QPainter& dc, const TNavigatorSlot& s, const TNavigatorGeometry& f,
                        const std::vector<TTextRun>& runs) {
    const int y = BitCurveBaseY(1, s.Slot, 1, f.Height);
    dc.setFont(PanelFonts().Label);
    dc.setPen(CurveColor(*s.Buffer));
    // Negative lengths become 0 before the cast, which would otherwise turn them into a huge size.
    const size_t length = static_cast<size_t>(std::max<int16_t>(s.Curve->TextLength, 0));
    for (const TTextRun& run : runs) {
        std::string text = (*s.Texts)[static_cast<size_t>(run.Index)];
        // Pads only; the substr below cuts. With a length of 6, "AB" gets four spaces and
        // "ABCDEFGH" becomes "ABCDEF".
        text.resize(std::max(length, text.size()), ' ');
        DrawTextAt(dc, run.X, y, PanelText(text.substr(0, length)));
    }
}

// Turns the samples from..to, both included, into level events and these into lines, filled blocks
// and cleared blocks. The range must lie inside s.Values.
void drawNavigatorBits(QPainter& dc, const TNavigatorSlot& s, const TNavigatorGeometry& f,
                       const TSampleXMap& xMap, int64_t from, int64_t to, bool dots) {
    const float* values = s.Values->data();
    const int base = BitCurveBaseY(1, s.Slot, 1, f.Height);
    const std::vector<TBitEvent> events = CollectBitEvents(values, from, to, xMap, base, BitCurveHeight);
    if (events.empty()) return;
    const TBitStrokes strokes = BuildBitStrokes(events, BitCurveHeight);
    dc.setPen(CurvePen(*s.Buffer));
    dc.drawLines(strokes.Lines.data(), static_cast<int>(strokes.Lines.size()));
    for (const QRect& block : strokes.Blocks) dc.fillRect(block, CurveColor(*s.Buffer));
    // Clears follow the blocks because they paint background over them; in the other order the
    // blocks would cover them.
    for (const QRect& clear : strokes.Clears) dc.fillRect(clear, SchemeBackgroundColor(ColorScheme));
    if (!dots) return;
    std::vector<QPoint> points;
    // A NaN sample gets no dot. A 0 lands at base + 10 and a 1 lies BitCurveHeight pixels higher.
    for (int64_t i = from; i <= to; ++i)
        if (!std::isnan(values[i]))
            points.emplace_back(xMap.x(i),
                                RoundPixel(base - static_cast<double>(BitCurveHeight) * values[i] + 10));
    drawDots(dc, *s.Buffer, points);
}

// ---- When the navigator is drawn ----
struct TNavigatorOverview {
    // What the last overview was drawn from, compared by updateNavigatorOverview to decide whether
    // the picture still holds. The -1 values match no real count or width.
    bool Drawn = false;
    int32_t CurveCount = -1;
    std::array<TCurveDrawKey, kSlotsPerArea + 1> Identity{};
    QSize PanelSize;
    double DataBegin = 0;
    double DataEnd = 0;
    int32_t YScale = -1;
    int32_t RightStrip = -1;
};
TNavigatorOverview navigatorOverview;

// Slots count from 1, so element 0 stays unused. Slots beyond the counted ones keep the default
// key, which lets sameIdentity notice a curve added or removed.
std::array<TCurveDrawKey, kSlotsPerArea + 1> areaOneIdentity() {
    std::array<TCurveDrawKey, kSlotsPerArea + 1> identity{};
    for (int slot = 1; slot <= CountedSlots(1); ++slot) {
        const TCurveSlot& curve = CurveSlots[1][slot];
        identity[slot].Port = curve.ConnectionNumber;
        identity[slot].SlotType = curve.ValueKind;
        identity[slot].SlotNumber = curve.ChannelNumber;
        identity[slot].CurveNumber = curve.CurveNumber;
    }
    return identity;
}

// Compares just the four fields that areaOneIdentity fills, over all slots and not only the
// counted ones.
bool sameIdentity(const std::array<TCurveDrawKey, kSlotsPerArea + 1>& a,
                  const std::array<TCurveDrawKey, kSlotsPerArea + 1>& b) {
    for (int slot = 1; slot <= kSlotsPerArea; ++slot)
        if (a[slot].Port != b[slot].Port || a[slot].SlotType != b[slot].SlotType ||
            a[slot].SlotNumber != b[slot].SlotNumber || a[slot].CurveNumber != b[slot].CurveNumber)
            return false;
    return true;
}

// The marks over a navigator of that size whose plot is `markMargin` pixels narrower.
std::pair<int32_t, int32_t> navigatorMarks(QSize size, int markMargin) {
    const int32_t strip = NavigatorScaleWidth();
    const double width = size.width() - markMargin - strip - RightStripWidth;
    const auto [begin, end] = NavigatorRange();
    const double range = end - begin;
    int32_t x1 = strip;
    int32_t x2 = TruncPixel(width) + strip;
    // A range without span (no curve holds a sample): the view is all of it, not the frame of whatever was
    // shown before.
    if (range > 0) {
        // With a plot of 640, a strip of 50 and a range of 10 days, a view from day 2 to day 4
        // gives 178 and 306. The results are not clamped, so a view reaching outside the range
        // puts its marks outside the plot.
        x1 = TruncPixel((ViewBeginTime - begin) * width / range) + strip;
        x2 = TruncPixel((ViewEndTime - begin) * width / range) + strip;
    }
    // Keeps the frame at least two pixels wide when the view is a tiny part of the range: 178 and
    // 178 become 178 and 180.
    if (x1 + 2 >= x2) x2 = x1 + 2;
    return {x1, x2};
}

void updateNavigatorMarks(int markMargin) {
    const TPanelExtensions& x = PanelExtensions;
    // During a drag the marks belong to the user's frame; writing them here would pull it back to
    // the view.
    if (x.NavigatorDragging && x.NavigatorDragging()) return;
    if (!x.NavigatorPanelSize) return;
    const QSize size = x.NavigatorPanelSize();
    if (size.isEmpty()) return;
    std::tie(NavigatorX1, NavigatorX2) = navigatorMarks(size, markMargin);
    if (x.NavigatorRefresh) x.NavigatorRefresh();
}

// Compares the current inputs with those of the last drawing and redraws on a difference. Area 1's
// drawn indexes are saved first and put back last, because DrawNavigatorTimeBase writes its own
// into the same buffers.
void updateNavigatorOverview(const TNavigatorDrawer& draw) {
    const TPanelExtensions& x = PanelExtensions;
    const auto identity = areaOneIdentity();
    struct TSaved {
        int32_t First, Last;
        double MsPerPixel;
    };
    // Two slots sharing a buffer save the same values, as nothing is drawn until this loop has
    // ended.
    std::array<TSaved, kSlotsPerArea + 1> saved{};
    for (int slot = 1; slot <= CountedSlots(1); ++slot)
        if (const TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[1][slot]))
            saved[slot] = {buffer->FirstDrawnIndex, buffer->LastDrawnIndex, buffer->DrawnMsPerPixel};

    TNavigatorOverview& o = navigatorOverview;
    const bool shown = x.NavigatorPageShown && x.NavigatorPageShown() && draw && x.NavigatorPanelSize;
    if (shown) {
        const QSize size = x.NavigatorPanelSize();
        const auto [begin, end] = NavigatorRange();
        const bool changed = !o.Drawn || o.CurveCount != AreaCurveCounts[1] || NavigatorRedrawRequested ||
                             !sameIdentity(o.Identity, identity) || o.PanelSize != size ||
                             o.DataBegin != begin || o.DataEnd != end || o.YScale != YScaleWidth ||
                             o.RightStrip != RightStripWidth;
        // With an empty size nothing is recorded as drawn, so the picture is made once the
        // navigator has a size.
        if (changed && !size.isEmpty()) {
            draw(1, size.width(), size.height(), begin, end);
            o.Drawn = true;
            o.PanelSize = size;
            o.DataBegin = begin;
            o.DataEnd = end;
            // The drawer's guard has already restored YScaleWidth, so this records the panel's
            // width and not the widened strip, matching the comparison above.
            o.YScale = YScaleWidth;
            o.RightStrip = RightStripWidth;
        }
    }
    o.CurveCount = AreaCurveCounts[1];
    o.Identity = identity;
    for (int slot = 1; slot <= CountedSlots(1); ++slot)
        if (TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[1][slot])) {
            buffer->FirstDrawnIndex = saved[slot].First;
            buffer->LastDrawnIndex = saved[slot].Last;
            buffer->DrawnMsPerPixel = saved[slot].MsPerPixel;
        }
    NavigatorRedrawRequested = false;
}

}  // namespace

// Uses margin 0 for live data, as DrawOnlineWindowParts does, and the three-pixel margin for
// recorded data.
std::pair<int32_t, int32_t> NavigatorMarksOver(QSize size) {
    return navigatorMarks(size, RealtimeDataMode ? 0 : kNavigatorMarkMarginTimeBase);
}

// The widened strip counts only while the panel's scale is still the one it was drawn with. After
// {52, 40} this gives 52 at a scale of 40, but 45 once the panel's scale becomes 45.
int NavigatorScaleWidth() {
    return navigatorStrip.DrawnWithScale == YScaleWidth ? navigatorStrip.Width : YScaleWidth;
}

// Can be zero or negative for a very narrow navigator; only navigatorFrame raises it to 1.
int NavigatorPlotWidth(int width) {
    return width - NavigatorScaleWidth() - RightStripWidth;
}

int NavigatorPlotHeight(int height) {
    return height - kNavigatorLabelStrip;
}

// Places samples by index, which the fixed sample period allows. It overwrites the drawn indexes
// and scale of area 1's buffers; updateNavigatorOverview restores them, so a direct caller would
// have to do the same.
void DrawNavigatorTimeBase(int area, int width, int height, double begin, double end) {
    if (!IsValidArea(area) || width <= 0 || height <= 0) return;
    // Declared before the painter and the geometry, so it is destroyed after them and restores the
    // globals last.
    const TNavigatorStateGuard guard;
    const TNavigatorGeometry f = navigatorFrame(width, height, begin, end);
    QPainter dc;
    if (!beginNavigator(f, dc)) return;
    std::vector<QLine> lines;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TNavigatorSlot s;
        if (!navigatorSlot(area, slot, s)) continue;
        TCurveBufferInfo& buffer = *s.Buffer;
        buffer.FirstDrawnIndex = TimeToSampleIndex(area, slot, begin);
        buffer.LastDrawnIndex = TimeToSampleIndex(area, slot, end);
        // The first and last samples sit on the outermost columns, so 640 pixels have 639 steps: a
        // span of 63,900 ms gives 100 ms per pixel. When both ends fall on one sample, a pixel
        // stands for the whole span.
        buffer.DrawnMsPerPixel = buffer.FirstDrawnIndex == buffer.LastDrawnIndex
                                     ? f.SpanMs
                                     : f.SpanMs / std::max(f.PlotWidth - 1, 1);
        const double period = s.Curve->SamplePeriodMs;
        // True when samples lie more than five pixels apart. On 500 pixels over 60,000 ms, a
        // period of 1,000 ms gives 100,000 and dots; 500 ms gives 50,000 and none.
        const bool dots = f.PlotWidth * period / kSamplesPerDot > f.SpanMs;
        // Only the reading range is clamped to the stored samples. The x map below starts from the
        // unclamped first index, so samples keep their place in time.
        const int64_t from = std::max<int64_t>(buffer.FirstDrawnIndex, 0);
        const int64_t to = std::min<int64_t>(buffer.LastDrawnIndex, s.Count - 1);
        if (from > to) continue;
        const TSampleXMap xMap(buffer.FirstDrawnIndex, period, buffer.DrawnMsPerPixel, YScaleWidth);
        // Text slots must leave the loop here, since Values is null for them.
        if (s.Texts != nullptr) {
            drawNavigatorTexts(dc, s, f, CollectTextRuns(*s.Texts, from, to, xMap));
            continue;
        }
        if (s.Curve->ValueKind == kValueKindBit) {
            drawNavigatorBits(dc, s, f, xMap, from, to, dots);
            continue;
        }
        if (!(buffer.DataMax >= buffer.DataMin)) continue;  // no number among the samples
        const TVerticalMap yMap = navigatorYMap(f, buffer);
        // One vector serves all slots; without clearing it, earlier curves would be painted again
        // in this curve's pen.
        lines.clear();
        // A named variable, so that the lease lasts through the reduction, which receives its
        // address.
        const TCurveSummaryLease summary = CurveSummaryOf(*s.Values);
        const TReducedCurve reduced = ReduceNumericColumns(
            s.Values->data(), ComputeColumnStarts(xMap, from, to), to, yMap, lines, &summary);
        PaintStrokes(dc, CurvePen(buffer), lines);
        if (dots) {
            std::vector<QPoint> points;
            for (int64_t i = from; i <= to; ++i) {
                int32_t y = 0;
                // Samples that the map cannot place get no dot.
                if (yMap.y((*s.Values)[static_cast<size_t>(i)], y)) points.emplace_back(xMap.x(i), y);
            }
            drawDots(dc, buffer, points);
        }
        if (reduced.Drawn)
            DrawCurveBar(reduced.LastY, area, f.PlotHeight, f.PlotWidth, 0, dc, RoundPixel(yMap.topMargin()),
                         slot);
    }
    finishNavigator(f, dc);
}

namespace {

// The samples of a live history that the overview draws: from `begin` on, up to the first past `end` or
// within one sample period of it.
template <typename TVisit>
void forOverviewSamples(const std::vector<double>& times, int64_t count, double begin, double end,
                        double periodDays, TVisit&& visit) {
    // Relies on ascending times, as it stops for good at the first sample near or past the end.
    for (int64_t i = 0; i < count; ++i) {
        const double t = times[static_cast<size_t>(i)];
        if (t < begin) continue;
        visit(i, t);
        // Tested after the visit, so the closing sample is included. With a one-second period and
        // an end at 10.4 s, the sample at 9 s goes on (1.4 s left) and the one at 10 s is the last
        // (0.4 s left).
        if (t > end || end - t <= periodDays) break;
    }
}

}  // namespace

// Places samples by their time stamps and goes through each slot's samples twice: first for their
// range, then to draw them. The buffers' drawn indexes are left alone.
void DrawNavigatorRealtime(int area, int width, int height, double begin, double end) {
    if (!IsValidArea(area) || width <= 0 || height <= 0) return;
    const TNavigatorStateGuard guard;
    const TNavigatorGeometry f = navigatorFrame(width, height, begin, end);
    QPainter dc;
    if (!beginNavigator(f, dc)) return;
    // Built after navigatorFrame, so YScaleWidth is already the navigator's strip and x starts at
    // the plot's left edge.
    const TRealtimeXMap xMap{begin, f.SpanMs, f.PlotWidth, YScaleWidth};
    const double daysPerMs = 1.0 / kMsPerDay;
    std::vector<QLine> lines;
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TNavigatorSlot s;
        // Text curves are left out of the live overview.
        if (!navigatorSlot(area, slot, s) || s.Values == nullptr) continue;
        const TCurveBufferInfo& buffer = *s.Buffer;
        const bool shared = IsConnectionTypeEnabled(s.Curve->ConnectionIndex);
        const std::vector<double>& times =
            shared ? CommonTimeStamps[0] : CurveTimes[static_cast<size_t>(s.Curve->BufferIndex)];
        // Values and time stamps are separate stores, read with the same index, so the shorter one
        // sets the limit.
        const int64_t count = std::min<int64_t>(s.Count, static_cast<int64_t>(times.size()));
        const bool bits = s.Curve->ValueKind == kValueKindBit;
        const double periodDays = s.Curve->SamplePeriodMs * daysPerMs;
        // The buffer's data range follows the areas' window, the newest part of the history only: the
        // overview is scaled to the samples it draws.
        TCurveBufferInfo drawnRange = buffer;
        // The range starts inverted; if no finite sample narrows it, the maximum stays below the
        // minimum and a number curve is skipped below.
        drawnRange.DataMin = HUGE_VAL;
        drawnRange.DataMax = -HUGE_VAL;
        forOverviewSamples(times, count, begin, end, periodDays, [&](int64_t i, double) {
            const double v = (*s.Values)[static_cast<size_t>(i)];
            // An infinite value would stretch the scale without bound and NaN has no order, so
            // neither counts towards the range.
            if (!std::isfinite(v)) return;
            drawnRange.DataMin = std::min(drawnRange.DataMin, v);
            drawnRange.DataMax = std::max(drawnRange.DataMax, v);
        });
        // Bit curves go on without a range, since their height is fixed by BitCurveHeight.
        if (!bits && !(drawnRange.DataMax >= drawnRange.DataMin)) continue;
        const TVerticalMap yMap = navigatorYMap(f, drawnRange);
        const int base = BitCurveBaseY(1, slot, 1, f.Height);
        lines.clear();
        TColumnReducer reducer(lines);
        // Where monitoring was off the overview shows the same gap as the areas.
        const std::vector<TLiveBreak> breaks = LiveBreaksOf(s.Curve->BufferIndex);
        // Minus infinity stands for no sample drawn yet in this slot.
        double drawnBefore = -HUGE_VAL;
        // The curve closes at its last sample or within one sample period of the range's end.
        forOverviewSamples(times, count, begin, end, periodDays, [&](int64_t i, double t) {
            const float v = (*s.Values)[static_cast<size_t>(i)];
            int32_t y = 0;
            const bool drawn = bits ? !std::isnan(v) : yMap.y(v, y);
            if (bits) y = RoundPixel(base - static_cast<double>(BitCurveHeight) * v + 10);
            if (!drawn) return;
            // The stroke is broken before the new point is added, so no line joins the samples on
            // either side of the gap. Because drawnBefore moves on drawn samples only, a break is
            // still found when undrawable samples lie around it.
            if (CrossesLiveBreak(breaks, drawnBefore, t)) reducer.breakStroke();
            drawnBefore = t;
            reducer.addPoint(xMap.x(t), y);
        });
        reducer.finish();
        PaintStrokes(dc, CurvePen(buffer), lines);
        // A slot without a single drawn point has no last y to put the bar at.
        if (!reducer.empty())
            DrawCurveBar(reducer.lastY(), area, f.PlotHeight, f.PlotWidth, 0, dc,
                         RoundPixel(yMap.topMargin()), slot);
    }
    finishNavigator(f, dc);
}

// The marks are brought up to date on every call, as the view can move while the overview itself
// stays valid.
void UpdateNavigator(const TNavigatorDrawer& draw, int markMargin) {
    updateNavigatorMarks(markMargin);
    updateNavigatorOverview(draw);
}

}  // namespace qor
