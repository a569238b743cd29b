/*
 * Draws one curve area onto a caller's painter for a chosen time window and plot size, using the
 * live panel's global settings, buffers and layout as it goes. The public entry points lead to
 * drawArea, which holds the curve data lock for the whole drawing. A first pass over the slots
 * finds the visible samples and the value range of each curve and stores them in its buffer.
 * Background and axes frame the work, and a second pass draws numbers, bits or texts from what the
 * first pass stored, so the two passes cannot be swapped or merged. Captions, legend, time labels
 * and markers follow on top.
 */
#include "mill/AreaPicture.h"

#include <QImage>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/ReportViewLegends.h"
#include "curves/statistics/Cursors.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

std::array<double, 4> StepEventTimes{};

namespace {

// Taken off the picture height to get the plot height: a picture 336 pixels high has a plot of
// 323.
constexpr int kAxisStrip = 13;
constexpr QRgb kMarkerRed = 0xFFFF0000;

// CurveDrawBusy and the busy cursor for one picture, released on every way out.
class TPictureDrawing {
public:
    // The cursor hook is optional, so its presence is folded into busyCursor_ and the destructor
    // undoes the cursor just when it was set here.
    explicit TPictureDrawing(bool busyCursor) : busyCursor_(busyCursor && PanelExtensions.SetBusyCursor) {
        CurveDrawBusy = true;
        if (busyCursor_) PanelExtensions.SetBusyCursor(true);
    }
    // The hook is tested again because it can be replaced or emptied while the picture is being
    // drawn. The flag is set to false, not back to an earlier value, so these objects are not
    // meant to nest.
    ~TPictureDrawing() {
        CurveDrawBusy = false;
        if (busyCursor_ && PanelExtensions.SetBusyCursor) PanelExtensions.SetBusyCursor(false);
    }
    // A copy would release the flag and the cursor a second time, at the end of its own life.
    TPictureDrawing(const TPictureDrawing&) = delete;
    TPictureDrawing& operator=(const TPictureDrawing&) = delete;

private:
    bool busyCursor_;
};

// The panel's routines read the plot width from the layout: the picture's own for the span of a drawing.
class TPlotWidthOverride {
public:
    // saved_ is initialised before the body runs, so it holds the old width when PlotWidth is
    // overwritten.
    explicit TPlotWidthOverride(int32_t w) : saved_(PlotWidth) { PlotWidth = w; }
    ~TPlotWidthOverride() { PlotWidth = saved_; }
    TPlotWidthOverride(const TPlotWidthOverride&) = delete;
    TPlotWidthOverride& operator=(const TPlotWidthOverride&) = delete;

private:
    int32_t saved_;
};

// One slot's samples and visible index range for one drawing. The pointers lead into the shared
// curve storage and own nothing, so they hold just as long as the curve data lock is held. The
// defaults First 0 and Last -1 describe an empty range; a slot that slotData turns down after
// setting Slot keeps them, and the drawing pass skips it for that reason.
struct TSlotData {
    TCurveSlot* Slot = nullptr;
    TCurveBufferInfo* Buffer = nullptr;
    const std::vector<float>* Values = nullptr;       // number and bit samples
    const std::vector<std::string>* Texts = nullptr;  // text samples
    const std::vector<double>* Times = nullptr;       // time stamps (stamped data)
    int64_t Count = 0;
    int64_t First = 0;
    int64_t Last = -1;
};

bool derivedView(const TAreaSettings& s) {
    return s.Acceleration || s.SmoothingView || s.DerivationView || s.SmoothingDerivationView ||
           s.EnergyChart;
}

bool xyMode(const TAreaSettings& s) {
    return s.XYView || s.LengthAlign || s.XYMapView;
}

// A used slot: samples in its buffer, a period, a connection and a channel.
bool slotData(int area, int slot, bool stamped, TSlotData& d) {
    TCurveSlot& curve = CurveSlots[area][slot];
    TCurveBufferInfo* buffer = CurveBufferOf(curve);
    if (buffer == nullptr || buffer->SampleCount <= 0 || !(curve.SamplePeriodMs > 0) ||
        curve.ConnectionNumber < 0 || curve.ChannelNumber <= 0)
        return false;
    const auto index = static_cast<size_t>(curve.BufferIndex);
    d.Slot = &curve;
    d.Buffer = buffer;
    // Count ends as the smallest of the buffer's own count and the lengths of the vectors in use,
    // so an index below it is valid in each of them. A count of 100 with 80 values and 90 stamps
    // gives 80.
    int64_t count = buffer->SampleCount;
    if (curve.ValueKind == kValueKindText) {
        if (index >= CurveStrings.size()) return false;
        d.Texts = &CurveStrings[index];
        count = std::min<int64_t>(count, static_cast<int64_t>(d.Texts->size()));
    } else {
        if (index >= CurveValues.size()) return false;
        d.Values = &CurveValues[index];
        count = std::min<int64_t>(count, static_cast<int64_t>(d.Values->size()));
    }
    if (stamped) {
        d.Times = &CurveTimes[index];
        count = std::min<int64_t>(count, static_cast<int64_t>(d.Times->size()));
    }
    d.Count = count;
    return count > 0;
}

// Derived values stand in for the raw ones in a derived view, and the raw ones are used as long as
// no derived ones exist. The returned vector can differ in length from Count, which is why callers
// limit their last index by its size.
const std::vector<float>* numberSource(int area, const TSlotData& d) {
    const auto index = static_cast<size_t>(d.Slot->BufferIndex);
    if (derivedView(AreaSettings[area]) && !DerivedCurveValues[index].empty())
        return &DerivedCurveValues[index];
    return d.Values;
}

// The visible samples of time-stamped data: from the estimate of ProportionalIndex down to the first stamp
// before t0, and up to the first stamp after t1 (each later than its predecessor).
void stampedWindow(TSlotData& d, double t0, double t1) {
    // The estimate assumes evenly spread stamps, so it is just a starting point and the two walks
    // move outwards from it. With stamps 10, 20, 30, 40, 50 and a window of 25 to 35, the
    // estimates are 1 and 2. Stamp 20 already lies before 25, so First is 1; stamp 30 is not after
    // 35, so the walk goes on to 40 and Last is 3. Count must be at least 1, which slotData
    // ensures.
    const std::vector<double>& t = *d.Times;
    const int64_t n = d.Count;
    const double firstStamp = t[0];
    const double lastStamp = t[static_cast<size_t>(n - 1)];
    int64_t i = ProportionalIndex(0, static_cast<int32_t>(n - 1), lastStamp, firstStamp, t0);
    while (i > 0 &&
           !(t[static_cast<size_t>(i)] < t0 && t[static_cast<size_t>(i)] > t[static_cast<size_t>(i - 1)]))
        --i;
    int64_t j = ProportionalIndex(0, static_cast<int32_t>(n - 1), lastStamp, firstStamp, t1);
    while (j < n - 1 && !(t[static_cast<size_t>(j)] > t1 && j > 0 &&
                          t[static_cast<size_t>(j)] > t[static_cast<size_t>(j - 1)]))
        ++j;
    d.First = i;
    d.Last = j;
}

// A stamp that takes part: later than the one before it.
bool rising(const std::vector<double>& t, int64_t i) {
    // The comparison is with the direct neighbour, so in 5, 5, 6 the second sample is passed over
    // and the third takes part. The first sample has no neighbour and counts as rising.
    return i == 0 || t[static_cast<size_t>(i)] > t[static_cast<size_t>(i - 1)];
}

// Sets a number curve's display range from the visible samples, but just on request from the area,
// its settings or the slot, or for slot 1 in the X-Y modes, where its range scales the x axis.
// Otherwise the range already in the buffer stays in force.
void recomputeRange(int area, int slot, TSlotData& d, bool stamped, double t0, double t1, double spanMs) {
    const TAreaSettings& settings = AreaSettings[area];
    const bool wanted = AreaRescaleRequests[area] != 0 || settings.RescaleOnce != 0 ||
                        d.Slot->RescaleRequest != 0 || (slot == 1 && xyMode(settings));
    if (!wanted || d.Slot->ValueKind != kValueKindNumber) return;
    // The limits start reversed, so the first sample accepted replaces both.
    double max = -3.4e38;
    double min = 3.4e38;
    // For long windows of fixed-period data the scan is saved and the extremes kept with the
    // buffer are used, even if they lie outside the window.
    if (!stamped && spanMs > AutoScaleTimeLimit) {
        max = d.Buffer->DataMax;
        min = d.Buffer->DataMin;
    } else {
        const std::vector<float>& values = *numberSource(area, d);
        const int64_t last = std::min<int64_t>(d.Last, static_cast<int64_t>(values.size()) - 1);
        for (int64_t i = std::max<int64_t>(d.First, 0); i <= last; ++i) {
            if (stamped) {
                const double s = (*d.Times)[static_cast<size_t>(i)];
                // The index range includes a neighbour on either side of the window, and these
                // must not stretch the scale.
                if (s < t0 || s > t1 || !rising(*d.Times, i)) continue;
            }
            const double v = values[static_cast<size_t>(i)];
            if (std::isnan(v)) continue;
            max = std::max(max, v);
            min = std::min(min, v);
        }
    }
    // A flat curve would give a range of zero height. It is opened upwards instead: a constant 5
    // with a fixed period is shown from 5 to 5.001.
    const double least = stamped ? 1e-5 : 0.001;
    if (std::fabs(max - min) < least) max = min + least;
    d.Buffer->DisplayMax = max;
    d.Buffer->DisplayMin = min;
    d.Slot->RescaleRequest = 0;
}

// What stays the same for all curves of one drawing. H and W are the plot's size without the
// strips and X0 is its left edge. T0 is a date-time counted in days while SpanMs is in
// milliseconds, so sums of the two go through kMsPerDay.
struct TPictureContext {
    int Area = 0;
    int H = 0;
    int W = 0;
    int X0 = 0;
    double T0 = 0;
    double SpanMs = 0;
    bool Stamped = false;
    bool Dots = false;
};

// Stamped samples are placed by time: 15 s into a 60 s window on 800 pixels lands at X0 + 200.
// Fixed-period samples are placed by their distance from First: 10 samples of 100 ms at 50 ms per
// pixel land at X0 + 20. DrawnMsPerPixel must therefore be set before fixed-period data are drawn.
int32_t sampleX(const TPictureContext& c, const TSlotData& d, int64_t i) {
    if (c.Stamped)
        return c.X0 + RoundPixel(c.W * ((*d.Times)[static_cast<size_t>(i)] - c.T0) * kMsPerDay / c.SpanMs);
    return c.X0 +
           TruncPixel(static_cast<double>(i - d.First) * d.Slot->SamplePeriodMs / d.Buffer->DrawnMsPerPixel);
}

// The window is half open: a stamp equal to T0 is drawn, one at the end is not. Fixed-period data
// are already bounded by First and Last.
bool drawn(const TPictureContext& c, const TSlotData& d, int64_t i) {
    if (!c.Stamped) return true;
    const double s = (*d.Times)[static_cast<size_t>(i)];
    const double t1 = c.T0 + c.SpanMs / kMsPerDay;
    return s >= c.T0 && s < t1 && rising(*d.Times, i);
}

// A QRect built from two corner points includes both, so the dot spans 5 x 5 pixels around the
// sample.
void dot(QPainter& dc, int x, int y) {
    dc.drawEllipse(QRect(QPoint(x - 2, y - 2), QPoint(x + 2, y + 2)));
}

// Collects the whole curve first and then paints it in one call. Returns the y of the last sample
// drawn, or the stored LastCurveY when there was none, for the bar beside the plot.
int32_t drawNumber(QPainter& dc, const TPictureContext& c, int slot, const TSlotData& d,
                   const std::vector<int32_t>& xyXs) {
    const std::vector<float>& values = *numberSource(c.Area, d);
    const TVerticalMap yMap(c.H, AreaYFactors[c.Area], d.Buffer->DisplayMax, d.Buffer->DisplayMin,
                            d.Slot->VerticalOffset);
    std::vector<QLine> lines;
    TColumnReducer reducer(lines);
    std::vector<QPoint> dots;
    // Time-stamped samples are checked against the channel's limits as the panel's own drawing checks them.
    TCurveAlarmSamples alarms(c.Area, slot, c.Stamped && ChannelAlarmHookInUse().alarmsEnabled());
    int32_t lastY = LastCurveY[c.Area][slot];
    const int64_t last = std::min<int64_t>(d.Last, static_cast<int64_t>(values.size()) - 1);
    for (int64_t i = std::max<int64_t>(d.First, 0); i <= last; ++i) {
        if (!drawn(c, d, i)) continue;
        int32_t y = 0;
        const float v = values[static_cast<size_t>(i)];
        // A value the map turns down is left out altogether: it adds no point, dot or alarm
        // sample, and the last drawn value stays as it was.
        if (!yMap.y(v, y)) continue;
        // In the X-Y modes x comes from the first curve at the same index. When that curve is
        // shorter, its last column is reused instead of reading past the end.
        const int32_t x = xyXs.empty() ? sampleX(c, d, i)
                                       : xyXs[static_cast<size_t>(std::min<int64_t>(i, xyXs.size() - 1))];
        reducer.addPoint(x, y);
        if (c.Dots) dots.emplace_back(x, y);
        lastY = y;
        LastDrawnValue[c.Area][slot] = v;
        if (c.Stamped) alarms.add((*d.Times)[static_cast<size_t>(i)], v);
    }
    alarms.check();
    // The reducer delivers its output into lines, so it has to finish before lines is painted.
    reducer.finish();
    dc.setPen(CurvePen(*d.Buffer));
    dc.drawLines(lines.data(), static_cast<int>(lines.size()));
    // Dots go on after the lines so that these do not cross them. The brush is reset because it
    // would otherwise fill shapes drawn later.
    if (!dots.empty()) {
        dc.setBrush(CurveColor(*d.Buffer));
        for (const QPoint& p : dots) dot(dc, p.x(), p.y());
        dc.setBrush(Qt::NoBrush);
    }
    return lastY;
}

int32_t drawBits(QPainter& dc, const TPictureContext& c, int slot, const TSlotData& d) {
    const int top = LegendRowTop(c.Area, slot, c.H, 0);
    const QColor color = CurveColor(*d.Buffer);
    dc.setPen(CurvePen(*d.Buffer));
    bool have = false;
    int32_t px = 0, py = 0;
    float pv = 0;
    // A 0 lies at top + 10 and a 1 at top + 3, so a bit curve stays within its own legend row.
    const auto yOf = [&](float v) { return RoundPixel(top - 7.0 * v + 10); };
    const int64_t last = std::min<int64_t>(d.Last, d.Count - 1);
    for (int64_t i = std::max<int64_t>(d.First, 0); i <= last; ++i) {
        if (!drawn(c, d, i)) continue;
        const float v = (*d.Values)[static_cast<size_t>(i)];
        // A missing value does not break the trace: the level before it is held until the next
        // valid sample.
        if (std::isnan(v)) continue;
        const int32_t x = sampleX(c, d, i);
        const int32_t y = yOf(v);
        if (have) {
            // The previous level is held up to this x and then a vertical edge leads to the new
            // one. While the held value is 1 or more, the area down to the zero line is filled.
            if (pv >= 1) dc.fillRect(QRect(QPoint(px, py), QPoint(x, yOf(0))), color);
            dc.drawLine(px, py, x, py);
            dc.drawLine(x, py, x, y);
        }
        if (c.Dots) {
            dc.setBrush(color);
            dot(dc, x, y);
            dc.setBrush(Qt::NoBrush);
        }
        have = true;
        px = x, py = y, pv = v;
        LastDrawnValue[c.Area][slot] = v;
    }
    return have ? py : LastCurveY[c.Area][slot];
}

int32_t drawTexts(QPainter& dc, const TPictureContext& c, int slot, const TSlotData& d) {
    const int top = LegendRowTop(c.Area, slot, c.H, 0);
    dc.setPen(CurveColor(*d.Buffer));
    dc.setFont(PanelFonts().Label);
    // A negative length counts as 0, which leaves the texts unpadded.
    const size_t width = static_cast<size_t>(std::max<int16_t>(d.Slot->TextLength, 0));
    const std::string* previous = nullptr;
    const int64_t last = std::min<int64_t>(d.Last, d.Count - 1);
    for (int64_t i = std::max<int64_t>(d.First, 0); i <= last; ++i) {
        if (!drawn(c, d, i)) continue;
        const std::string& text = (*d.Texts)[static_cast<size_t>(i)];
        // A text is written where it first appears and not repeated while it stays the same: A, A,
        // B, A gives three labels. The pointer into the text vector stays valid because the data
        // lock is held.
        if (previous != nullptr && *previous == text) continue;
        previous = &text;
        std::string shown = text;
        if (shown.size() < width) shown.append(width - shown.size(), ' ');  // "%-<width>s"
        DrawTextAt(dc, sampleX(c, d, i), top, PanelText(shown));
    }
    return top;
}

// x of every sample in the X-Y modes: the first curve's value at the same index, over its range.
std::vector<int32_t> xyColumns(const TPictureContext& c, const TSlotData& first) {
    std::vector<int32_t> xs;
    if (first.Values == nullptr) return xs;
    const std::vector<float>& values = *first.Values;
    xs.reserve(values.size());
    for (float v : values)
        xs.push_back(c.X0 + ProportionalIndex(0, c.W, first.Buffer->DisplayMax, first.Buffer->DisplayMin, v));
    return xs;
}

void drawMarker(QPainter& dc, const TPictureContext& c, double t, double t1, bool marks) {
    // A window without length would divide by zero below.
    if (!(t1 != c.T0)) return;
    const int x = TruncPixel(c.X0 + c.W * (t - c.T0) / (t1 - c.T0));
    QPen pen(QColor::fromRgb(kMarkerRed));
    pen.setStyle(Qt::DotLine);
    dc.setPen(pen);
    dc.drawLine(x, 0, x, c.H);
    if (!marks) return;
    // Blocks of 4 x 13 pixels at the top and bottom set the cursor lines apart from the step event
    // lines.
    dc.fillRect(QRect(QPoint(x - 1, 2), QPoint(x + 2, 14)), QColor::fromRgb(kMarkerRed));
    dc.fillRect(QRect(QPoint(x - 1, c.H - 16), QPoint(x + 2, c.H - 4)), QColor::fromRgb(kMarkerRed));
}

void drawArea(int area, QPainter& dc, int32_t width, double t0, double t1, int32_t H, int32_t W,
              bool stepLines, bool stamped) {
    // W must be at least 2 because the fixed-period scale divides by W - 1.
    if (!IsValidArea(area) || W < 2 || H < 1 || width < 1) return;
    // The plot width, the grid step and the buffers are the live drawing's too: the picture is drawn under
    // the curve data lock, which the live drawing holds for its round.
    const TCurveDataLock lock = LockCurveData();
    const TPictureDrawing busy(!stamped && ViewPaused);
    // Destructors run in reverse order, so the plot width is restored and the busy flag cleared
    // while the data lock is still held.
    const TPlotWidthOverride plotWidth(W);
    TAreaSettings& settings = AreaSettings[area];

    double spanMs = (t1 - t0) * kMsPerDay;
    // The negated comparisons also catch NaN. Equal times give a span of 1 ms for stamped data and
    // W * TimeBase otherwise, and the next line covers a time base that is unusable too. From here
    // on spanMs is positive and finite, as the divisions below need.
    if (!(spanMs >= 1e-5)) spanMs = stamped ? 1.0 : W * TimeBase;
    if (!(spanMs > 0) || !std::isfinite(spanMs)) spanMs = W;  // one millisecond per pixel
    // The time that 100 pixels cover: 60 s on 800 pixels gives 7500 ms.
    GridStepMs = spanMs * 100 / W;
    ViewMsPerPixel = (!stamped && RealtimeDataMode) ? TimeBase : spanMs / W;

    TPictureContext c;
    c.Area = area;
    c.H = H;
    c.W = W;
    c.X0 = LeftStripWidth + YScaleWidth;
    c.T0 = t0;
    c.SpanMs = spanMs;
    c.Stamped = stamped;
    // True when samples of slot 1 lie more than 5 pixels apart; that slot decides for the whole
    // area. A period of 1 s in a 60 s window on 800 pixels gives about 13 pixels, so dots are
    // drawn.
    c.Dots = W * CurveSlots[area][1].SamplePeriodMs / 5 > spanMs;

    dc.fillRect(QRect(QPoint(0, 0), QPoint(c.X0, H)), BackgroundColor());
    // Both rectangles include column X0, so this fill has to come second for the plot's colour to
    // win there.
    dc.fillRect(QRect(QPoint(c.X0, 0), QPoint(width, H)), SchemeBackgroundColor(ColorScheme));

    // Indexed by slot number, which starts at 1; element 0 stays unused.
    std::vector<TSlotData> entries(static_cast<size_t>(CountedSlots(area)) + 1);
    for (int slot = 1; slot <= CountedSlots(area); ++slot) {
        TSlotData& d = entries[static_cast<size_t>(slot)];
        if (!slotData(area, slot, stamped, d)) continue;
        if (stamped) {
            stampedWindow(d, t0, t0 + spanMs / kMsPerDay);
        } else {
            d.First = TimeToSampleIndex(area, slot, t0);
            d.Last = TimeToSampleIndex(area, slot, t1);
            // Dividing by W - 1 puts a sample at the very end of the window on the last pixel: 80
            // s on 801 pixels is 100 ms per pixel, and the end falls at X0 + 800.
            d.Buffer->DrawnMsPerPixel = d.First == d.Last ? spanMs : spanMs / (W - 1);
        }
        d.Buffer->FirstDrawnIndex = static_cast<int32_t>(d.First);
        d.Buffer->LastDrawnIndex = static_cast<int32_t>(d.Last);
        recomputeRange(area, slot, d, stamped, t0, t0 + spanMs / kMsPerDay, spanMs);
    }
    // Cleared after the loop, so that each slot of the area still sees the request.
    settings.RescaleOnce = 0;

    ResetAreaCurveRanges(area);
    DrawYAxisScale(area, dc, LeftStripWidth, H);
    DrawCurveLevelLabels(area, dc, LeftStripWidth, H, W);
    if (settings.TimeAlign || settings.LengthAlign)
        DrawVerticalGridLines(area, dc, LeftStripWidth, H, W, YScaleWidth);
    else
        DrawTimeGrid(area, dc, LeftStripWidth, H, W, YScaleWidth, spanMs);

    // In the X-Y modes slot 1 supplies the x axis, so it is not drawn as a curve unless
    // DrawAllXCurves asks for it. The energy chart leaves it out in the same way.
    const bool skipX = (xyMode(settings) || settings.EnergyChart) && DrawAllXCurves == 0;
    std::vector<int32_t> xyXs;
    // This reads slot 1's display range, so it has to follow the first pass.
    if (xyMode(settings) && entries.size() > 1 && entries[1].Slot != nullptr) xyXs = xyColumns(c, entries[1]);
    const double topMargin = AreaTopMargin(H, AreaYFactors[area]);
    for (int slot = skipX ? 2 : 1; slot <= CountedSlots(area); ++slot) {
        const TSlotData& d = entries[static_cast<size_t>(slot)];
        if (d.Slot == nullptr || d.Last < d.First) continue;
        int32_t lastY = LastCurveY[area][slot];
        switch (d.Slot->ValueKind) {
            case kValueKindText:
                lastY = drawTexts(dc, c, slot, d);
                break;
            case kValueKindBit:
                lastY = drawBits(dc, c, slot, d);
                break;
            // slotData supplies Values for each kind except text, so other kinds can be drawn as
            // numbers.
            default:
                lastY = drawNumber(dc, c, slot, d, xyXs);
                break;
        }
        DrawCurveBar(lastY, area, slot, H, W, YScaleWidth, LeftStripWidth, dc, RoundPixel(topMargin));
    }

    DrawGraphModeCaption(area, dc, LeftStripWidth, H, W, YScaleWidth);
    DrawCurveLegend(area, dc, LeftStripWidth, H, W, YScaleWidth);
    DrawTimeAxisLabels(area, dc, width, BackgroundColor(), H, W, YScaleWidth, LeftStripWidth, t0);

    // The step events take the place of the cursors; one picture does not show both.
    if (stepLines) {
        for (double t : StepEventTimes) drawMarker(dc, c, t, t1, false);
    } else if (ShowX1X2 != 0) {
        drawMarker(dc, c, CursorX1Time, t1, true);
        drawMarker(dc, c, CursorX2Time, t1, true);
    }
}

}  // namespace

int32_t ProportionalIndex(int32_t low, int32_t high, double max, double min, double value) {
    if (!(value > min)) return low;
    if (value >= max) return high;
    if (!(min < max)) return low;
    // The returns above keep the offset between 0 and high - low. The difference is taken in
    // double, so a wide integer range cannot overflow.
    const double offset = (value - min) * (static_cast<double>(high) - low) / (max - min);
    return low + TruncPixel(offset);
}

void DrawAreaToDC(int16_t area, QPainter& dc, int32_t width, double t0, double t1, int32_t H, int32_t W,
                  bool stepLines) {
    drawArea(area, dc, width, t0, t1, H, W, stepLines, false);
}

// The stamped path finds its window by searching the stamps, places samples by time and can check
// them against the channel's limits.
void DrawAreaToDCStamped(int16_t area, QPainter& dc, int32_t width, double t0, double t1, int32_t H,
                         int32_t W, bool stepLines) {
    drawArea(area, dc, width, t0, t1, H, W, stepLines, true);
}

QImage AreaPicture(int16_t area, int32_t width, int32_t height, double t0, double t1, bool stepLines) {
    // A size of at least 1 x 1 gives the painter a valid image. If the plot then turns out too
    // small, drawArea returns at once and the picture stays white.
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter dc(&picture);
    const int32_t W = width - LeftStripWidth - YScaleWidth - RightStripWidth;
    const int32_t H = height - kAxisStrip;
    if (RealtimeDataMode)
        DrawAreaToDCStamped(area, dc, width, t0, t1, H, W, stepLines);
    else
        DrawAreaToDC(area, dc, width, t0, t1, H, W, stepLines);
    return picture;
}

}  // namespace qor
