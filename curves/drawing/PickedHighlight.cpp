/*
 * Draws one curve a second time into its area's picture and later puts the earlier picture back.
 * PickCurve copies the picture, then RealtimeDataMode chooses the drawer for time-stamped or for
 * fixed-period data. Both drawers gather the curve through curveOf and hand drawSamples a walk
 * that yields (sample index, x) pairs, so only the x calculation differs between them and the
 * drawing by value kind is shared. HighlightArea and HighlightedSaved carry the state from the
 * pick to RestorePickedHighlight, which has to run before the next pick, because the copy is taken
 * from the picture as it stands.
 */
#include "curves/drawing/PickedHighlight.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelSurfaces.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

int16_t HighlightArea = 0;
QImage HighlightedSaved;

namespace {

constexpr int kHighlightPenWidth = 3;

// An area with none of these views set gets no highlight: PickCurve then returns before it saves a
// picture or sets HighlightArea.
bool areaShowsCurves(const TAreaSettings& s) {
    return s.StandardTimeView || s.TimeAlign || s.LengthAlign || s.XYView || s.Acceleration ||
           s.SmoothingView || s.DerivationView || s.SmoothingDerivationView || s.EnergyChart ||
           s.IntegralFirstCurve;
}

// Decides which samples curveOf reads for a number curve: the derived ones in these views, the
// plain ones in the others.
bool usesDerivedValues(const TAreaSettings& s) {
    return s.SmoothingView || s.DerivationView || s.SmoothingDerivationView || s.Acceleration ||
           s.IntegralFirstCurve || s.EnergyChart;
}

// Everything a drawer needs of one curve, or nothing when the curve cannot be drawn.
struct THighlightCurve {
    int Area = 0;
    int Slot = 0;
    const TCurveSlot* Slot_ = nullptr;
    // Not const, since HighlightCurveTimeBase writes its scale back into the buffer.
    TCurveBufferInfo* Buffer = nullptr;
    // Either Values or Texts is set, never both: Texts for a text curve, Values for the other
    // kinds.
    const std::vector<float>* Values = nullptr;
    const std::vector<std::string>* Texts = nullptr;
    int64_t Count = 0;
    int Height = 0;
    double Factor = 0;
    double Margin = 0;
    double Min = 0;
    double Range = 1;
    int32_t OffsetPixels = 0;
    int PlotLeft = 0;
    QColor Color;
};

std::optional<THighlightCurve> curveOf(int area, int slot) {
    const TCurveSlot* s = CurveSlotAt(area, slot);
    // A connection number of -1 is still accepted, anything lower is not; channel numbers count
    // from 1.
    if (s == nullptr || !(s->SamplePeriodMs > 0) || s->ConnectionNumber < -1 || s->ChannelNumber <= 0)
        return std::nullopt;
    TCurveBufferInfo* buffer = CurveBufferOf(*s);
    if (buffer == nullptr || s->BufferIndex <= 0) return std::nullopt;
    THighlightCurve c;
    c.Area = area;
    c.Slot = slot;
    c.Slot_ = s;
    c.Buffer = buffer;
    const size_t index = static_cast<size_t>(s->BufferIndex);
    if (s->ValueKind == kValueKindText) {
        if (index >= CurveStrings.size()) return std::nullopt;
        c.Texts = &CurveStrings[index];
        c.Count = static_cast<int64_t>(c.Texts->size());
    } else {
        // Bit curves keep their plain samples even in a derived view.
        const bool derived = s->ValueKind == kValueKindNumber && usesDerivedValues(AreaSettings[area]);
        if (derived) {
            c.Values = &DerivedCurveValues[index];
        } else {
            if (index >= CurveValues.size()) return std::nullopt;
            c.Values = &CurveValues[index];
        }
        c.Count = static_cast<int64_t>(c.Values->size());
    }
    // The array and the buffer's own count may differ, so the smaller one bounds the walk. A
    // negative SampleCount becomes 0, which puts the last index at -1 and leaves the drawers'
    // loops empty.
    c.Count = std::min<int64_t>(c.Count, std::max(buffer->SampleCount, 0));
    c.Height = AreaSettings[area].AreaHeight;
    c.Factor = AreaYFactors[area];
    // The part of the height that the factor leaves free, split evenly between top and bottom:
    // height 500 and factor 0.8 give 50 pixels each.
    c.Margin = (1 - c.Factor) / 2 * c.Height;
    c.Min = buffer->DisplayMin;
    c.Range = buffer->DisplayMax - buffer->DisplayMin;
    // A flat or reversed display range would divide by zero or turn the curve over; 1 takes its
    // place.
    if (c.Range < 1e-10) c.Range = 1;
    // The offset counts ten-thousandths of the area height: 500 in an area 400 high is 20 pixels.
    // The product is formed in 64 bits so that it cannot overflow before the division.
    c.OffsetPixels = static_cast<int32_t>(static_cast<int64_t>(s->VerticalOffset) * c.Height / 10000);
    c.PlotLeft = LeftStripWidth + YScaleWidth;
    c.Color = ColorFromColorRef(buffer->Color);
    return c;
}

// DisplayMin lands on the lower margin and DisplayMax on the upper one: with height 500, factor
// 0.8 and margin 50 they get y 450 and 50. A positive offset moves the curve up.
int32_t numberY(const THighlightCurve& c, double v) {
    return RoundPixel(c.Height - (v - c.Min) * c.Height / c.Range * c.Factor - c.Margin) - c.OffsetPixels;
}

// Connects the points of a number curve, drawing within one pixel column only what extends the range
// already drawn there.
class TColumnThinner {
public:
    explicit TColumnThinner(QPainter& dc) : dc_(dc) {}
    // The first point is only remembered, so a curve with a single sample draws no line. For y
    // values 10, 20, 15, 25 in one column, lines go 10 to 20 and 20 to 25; 15 is left out.
    void add(int x, int y) {
        if (!started_) {
            started_ = true;
            x_ = x;
            last_ = QPoint(x, y);
            low_ = high_ = y;
            return;
        }
        if (x == x_) {
            // A point left out does not become last_, so the next line starts from the last point
            // really drawn.
            if (y >= low_ && y <= high_) return;
            low_ = std::min(low_, y);
            high_ = std::max(high_, y);
        } else {
            x_ = x;
            low_ = high_ = y;
        }
        dc_.drawLine(last_, QPoint(x, y));
        last_ = QPoint(x, y);
    }

private:
    QPainter& dc_;
    bool started_ = false;
    int x_ = 0;
    int low_ = 0;
    int high_ = 0;
    QPoint last_;
};

// x of a sample in the X-Y and length-aligned views: the first curve's value at the sample's time.
std::optional<int> xFromFirstCurve(const THighlightCurve& c, int64_t i, double viewBegin, double viewEnd) {
    const TCurveSlot& xSlot = CurveSlots[c.Area][1];
    const TCurveBufferInfo* xBuffer = CurveBufferOf(xSlot);
    const size_t xIndex = static_cast<size_t>(xSlot.BufferIndex);
    if (xBuffer == nullptr || xIndex >= CurveValues.size()) return std::nullopt;
    const std::vector<float>& xValues = CurveValues[xIndex];
    // The two curves need not share sample indexes, so the way goes through time: index i becomes
    // a time in the window, and that time becomes index j of slot 1.
    const double t = InterpolateByIndex(static_cast<double>(i), c.Buffer->FirstDrawnIndex,
                                        c.Buffer->LastDrawnIndex, viewBegin, viewEnd);
    const int32_t j = TimeToSampleIndex(c.Area, 1, t);
    // Without a first-curve sample at that time there is no x, and the drawers skip the sample.
    if (j < 0 || static_cast<size_t>(j) >= xValues.size()) return std::nullopt;
    double range = xBuffer->DisplayMax - xBuffer->DisplayMin;
    if (range < 1e-10) range = 1;
    return RoundPixel((xValues[static_cast<size_t>(j)] - xBuffer->DisplayMin) * PlotWidth / range) +
           c.PlotLeft;
}

// Draws the samples given by (index, x) pairs in the curve's kind.
template <typename Samples>
void drawSamples(const THighlightCurve& c, QPainter& dc, const Samples& samples) {
    const TCurveSlot& s = *c.Slot_;
    if (s.ValueKind == kValueKindNumber) {
        TColumnThinner line(dc);
        samples([&](int64_t i, int x) {
            const double v = (*c.Values)[static_cast<size_t>(i)];
            // A NaN leaves no gap: the line joins the samples on either side of it.
            if (std::isnan(v)) return;
            const int32_t y = numberY(c, v);
            line.add(x, y);
            // Noted for samples the thinner leaves out too, so it ends as the last sample walked
            // that is not NaN. Bit and text curves do not touch it.
            LastDrawnValue[c.Area][c.Slot] = static_cast<float>(v);
        });
        return;
    }
    const int base = BitCurveBaseY(c.Area, c.Slot, 0, c.Height);
    if (s.ValueKind == kValueKindBit) {
        // The y of value 0 by the formula below, and so the foot of the filled stretches.
        const int zeroY = RoundPixel(base + 10.0);
        bool have = false;
        int lastX = 0;
        int lastY = 0;
        float lastV = 0;
        samples([&](int64_t i, int x) {
            const float v = (*c.Values)[static_cast<size_t>(i)];
            const int y = RoundPixel(base - static_cast<double>(BitCurveHeight) * v + 10);
            // Each sample draws the stretch that ends at it, using the value before it; the last
            // sample therefore only closes a stretch.
            if (have) {
                // A set bit is filled from its level down to the zero line, a cleared one is a
                // plain line. The fill takes the colour directly and is solid, as the dotted pen
                // applies to lines only.
                if (lastV >= 0.5f)
                    dc.fillRect(QRect(QPoint(lastX, lastY), QPoint(x, zeroY)), c.Color);
                else
                    dc.drawLine(lastX, lastY, x, lastY);
                if (y != lastY) dc.drawLine(x, lastY, x, y);
            }
            have = true;
            lastX = x;
            lastY = y;
            lastV = v;
        });
        return;
    }
    // Text: each new text once, padded to the slot's display width.
    const std::string* shown = nullptr;
    dc.setFont(PanelFonts().Label);
    // The upper bound keeps the padded text well within the 512 bytes below.
    const int width = std::clamp<int>(s.TextLength, 0, 250);
    samples([&](int64_t i, int x) {
        const std::string& text = (*c.Texts)[static_cast<size_t>(i)];
        // Compared with the text drawn last only: A, A, B, A draws A, B and then A again.
        if (shown != nullptr && *shown == text) return;
        shown = &text;
        char padded[512];
        std::snprintf(padded, sizeof padded, "%-*s", width, text.c_str());
        // The padding only lengthens, so the cut to width is made here: at width 5, "ab" gets
        // three spaces and "abcdefg" becomes "abcde".
        DrawTextAt(dc, x, base, PanelText(std::string(padded, std::min<size_t>(std::strlen(padded), width))));
    });
}

void preparePen(QPainter& dc, const QColor& color) {
    QPen pen(color, kHighlightPenWidth, Qt::DotLine);
    dc.setPen(pen);
}

bool alignsOnFirstCurve(int area) {
    return AreaSettings[area].XYView || AreaSettings[area].LengthAlign;
}

}  // namespace

void PickCurve(int area, int slot) {
    if (!IsValidArea(area) || !areaShowsCurves(AreaSettings[area])) return;
    // Set before the drawer runs, so the restore also works when the drawer returns without
    // drawing anything.
    HighlightArea = static_cast<int16_t>(area);
    const QImage& picture = AreaImages[area];
    // A copy of its own, with the time strip below the plot, so drawing into the area's picture
    // does not change it.
    HighlightedSaved = picture.copy(0, 0, picture.width(), AreaSettings[area].AreaHeight + kTimeStripHeight);
    if (RealtimeDataMode)
        HighlightCurveStamped(area, slot, ViewEndTime, ViewBeginTime);
    else
        HighlightCurveTimeBase(area, slot, ViewEndTime, ViewBeginTime);
    RequestComposeView(true);
}

void HighlightCurveTimeBase(int area, int slot, double viewEnd, double viewBegin) {
    const auto curve = curveOf(area, slot);
    if (!curve || AreaImages[area].isNull()) return;
    const THighlightCurve& c = *curve;
    TCurveBufferInfo& buffer = *c.Buffer;
    const double spanMs = (viewEnd - viewBegin) * kMsPerDay;
    // With several samples the span is spread over PlotWidth - 1 steps: 10000 ms on 1001 pixels is
    // 10 ms per pixel, and samples 50 ms apart stand 5 pixels apart. The inner maximum avoids a
    // division by zero on a plot of one pixel or less.
    const double scale =
        buffer.FirstDrawnIndex == buffer.LastDrawnIndex ? spanMs : spanMs / std::max(PlotWidth - 1, 1);
    buffer.DrawnMsPerPixel = scale;
    // The negated test stops an empty or reversed window and a NaN alike.
    if (!(scale > 0)) return;
    QPainter dc(&AreaImages[area]);
    preparePen(dc, c.Color);
    const bool onFirstCurve = alignsOnFirstCurve(area) && c.Slot_->ValueKind == kValueKindNumber;
    // Only the loop start is raised to 0; x still counts from FirstDrawnIndex. If that is -20, at
    // 50 ms per sample and 10 ms per pixel, sample 0 stands 100 pixels right of the plot's left
    // edge.
    const int64_t first = std::max<int64_t>(buffer.FirstDrawnIndex, 0);
    const int64_t last = std::min<int64_t>(buffer.LastDrawnIndex, c.Count - 1);
    drawSamples(c, dc, [&](auto&& draw) {
        for (int64_t i = first; i <= last; ++i) {
            int x = RoundPixel((i - buffer.FirstDrawnIndex) * c.Slot_->SamplePeriodMs / scale) + c.PlotLeft;
            if (onFirstCurve) {
                const auto aligned = xFromFirstCurve(c, i, viewBegin, viewEnd);
                if (!aligned) continue;
                x = *aligned;
            }
            draw(i, x);
        }
    });
}

void HighlightCurveStamped(int area, int slot, double viewEnd, double viewBegin) {
    const auto curve = curveOf(area, slot);
    if (!curve || AreaImages[area].isNull()) return;
    const THighlightCurve& c = *curve;
    // Curves of an enabled connection type share one array of stamps; the others have an array per
    // buffer.
    const std::vector<double>& times = IsConnectionTypeEnabled(c.Slot_->ConnectionIndex)
                                           ? CommonTimeStamps[0]
                                           : CurveTimes[static_cast<size_t>(c.Slot_->BufferIndex)];
    double spanMs = (viewEnd - viewBegin) * kMsPerDay;
    if (spanMs < 1e-5) spanMs = 1;
    QPainter dc(&AreaImages[area]);
    preparePen(dc, c.Color);
    const bool onFirstCurve = alignsOnFirstCurve(area) && c.Slot_->ValueKind == kValueKindNumber;
    const int64_t first = std::max<int64_t>(c.Buffer->FirstDrawnIndex, 0);
    // The stamps may be fewer than the values, so they bound the index as well.
    const int64_t last = std::min<int64_t>({static_cast<int64_t>(c.Buffer->LastDrawnIndex), c.Count - 1,
                                            static_cast<int64_t>(times.size()) - 1});
    drawSamples(c, dc, [&](auto&& draw) {
        double previous = -1e300;
        for (int64_t i = first; i <= last; ++i) {
            const double t = times[static_cast<size_t>(i)];
            // The window includes its begin but not its end. Stamps that repeat or step back are
            // passed over: 1, 2, 2, 1.5, 3 draws the samples at 1, 2 and 3.
            if (!(t >= viewBegin && t < viewEnd && t > previous)) continue;
            previous = t;
            int x = RoundPixel((t - viewBegin) * kMsPerDay * PlotWidth / spanMs) + c.PlotLeft;
            if (onFirstCurve) {
                const auto aligned = xFromFirstCurve(c, i, viewBegin, viewEnd);
                if (!aligned) continue;
                x = *aligned;
            }
            draw(i, x);
        }
    });
}

void RestorePickedHighlight() {
    if (HighlightArea <= 0) return;
    const int area = HighlightArea;
    // Cleared before the checks, so a second call does nothing.
    HighlightArea = 0;
    if (!IsValidArea(area) || HighlightedSaved.isNull()) return;
    // Changes the area's picture only; unlike PickCurve, this asks for no new composition of the
    // view.
    CopySurface(AreaImages[area], QPoint(0, 0), HighlightedSaved, HighlightedSaved.rect());
    HighlightedSaved = QImage();
}

}  // namespace qor
