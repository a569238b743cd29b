/*
 * Computes and paints what surrounds an area's curves: value scales, level lines and their texts,
 * vertical grids, horizontal axis labels and the bar of each slot. The layout functions turn the
 * shared model state (view flags, curve slots, buffer ranges, grid step and phase) into positions
 * and texts, and the Draw functions call them and put the result on the painter. The view flags in
 * AreaSettings choose between the time, X-Y and spectrum variants. That state is read afresh on
 * each call, so it must not change between measuring labels and drawing them. Apart from painting,
 * the bar routine also stores the slot's last y and top margin.
 */
#include "curves/drawing/AreaAxes.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "curves/CurveHoldsSamples.h"
#include "curves/PanelState.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/LabelTextCache.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeTexts.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace qor {

namespace {

// Grid loops never run past this many steps, whatever the step and phase say.
constexpr int kMaxGridSteps = 10000;

const QColor kLabelBlue(0, 0, 255);
const QColor kAlignedGreen(0, 128, 0);
const QColor kXYRed(255, 0, 0);
const QColor kLengthYellow(255, 255, 0);
const QColor kMapMagenta(255, 0, 255);
const QColor kFrequencyCyan(0, 158, 158);
// Used for a Y scale whose slot has no buffer to take a colour from.
const QColor kAxisGrey(80, 80, 80);

// Each byte becomes one character, so the byte count from numberOfDigits is also the number of
// characters drawn.
QString latin(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Folds "no such slot" and "slot not in use" into one null result, so callers need a single test.
const TCurveSlot* usedSlot(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    return curve != nullptr && IsCurveSlotUsed(*curve) ? curve : nullptr;
}

// Where slot 1 supplies the X axis, its values have no place on a vertical scale, so the search
// for Y curves starts at slot 2.
int firstSlotTakenIntoAccount(int area) {
    return AreaXFromFirstCurve(area) ? 2 : 1;
}

// Returns the last step index, not a count: callers loop k = 0..steps, so 0 still gives one
// position and -1 gives none. With phase 0, 600 pixels at 10 ms each and a 500 ms step, the result
// is 12, hence 13 positions. The size of the phase is added so that a grid shifted to the left
// still reaches the right edge.
int gridSteps(int plotWidth) {
    // Written as !(x > 0) so that NaN is turned away along with zero and negative values. The -1
    // also keeps callers from dividing by ViewMsPerPixel.
    if (!(GridStepMs > 0) || !(ViewMsPerPixel > 0)) return -1;
    const double steps = std::nearbyint((std::fabs(GridPhaseMs) + plotWidth * ViewMsPerPixel) / GridStepMs);
    if (std::isnan(steps)) return -1;
    // The clamp has to come before the cast, because converting a double outside the range of int
    // is undefined.
    return static_cast<int>(std::clamp(steps, 0.0, static_cast<double>(kMaxGridSteps)));
}

// Width 0 is Qt's cosmetic pen: one device pixel, whatever the painter's scaling.
QPen gridPen() {
    return QPen(SchemeGridColor(ColorScheme), 0);
}

// The grid lines of a drawing thread, kept from area to area.
std::vector<QLine>& gridLines() {
    // One list per thread lets areas be drawn in parallel without a lock. Callers clear it before
    // filling, which keeps its capacity, and must be done with it before anything else on the same
    // thread asks for it.
    thread_local std::vector<QLine> lines;
    return lines;
}

// Grid lines are one pixel wide and level or upright: written straight into the picture where it can be.
void paintGridLines(QPainter& dc, const std::vector<QLine>& lines) {
    PaintStrokes(dc, gridPen(), lines);
}

void drawTimeAxisLabels(int area, QPainter& dc, int stripWidth, QColor background, int H, int plotWidth,
                        int scale, int left, double viewBegin, const QFont& font) {
    // Without a valid grid the function leaves before the fill, so the strip keeps its former
    // content.
    if (!IsValidArea(area) || !(GridStepMs > 0) || !(ViewMsPerPixel > 0)) return;
    // The fill comes before the labels, which are drawn over it. An area that is neither a time
    // nor an X-Y view gets the fill alone, since TimeLabels returns nothing for it.
    dc.fillRect(EdgeRect(0, H, stripWidth, H + kTimeStripHeight), background);
    dc.save();
    dc.setFont(font);
    dc.setPen(TimeAxisLabelColor(area));
    for (const TAxisLabel& label : TimeLabels(area, left, scale, plotWidth, viewBegin))
        DrawTextAt(dc, label.X, H, latin(label.Text));
    dc.restore();
}

void fillStrip(QPainter& dc, int height, int width, QColor color) {
    dc.fillRect(EdgeRect(0, height, width, height + kTimeStripHeight), color);
}

// Counts every character, including sign and decimal point, as input for the estimates of text
// width.
int numberOfDigits(const std::string& text) {
    return static_cast<int>(text.size());
}

}  // namespace

QColor CurveColor(const TCurveBufferInfo& buffer) {
    return ColorFromColorRef(buffer.Color);
}

QPen CurvePen(const TCurveBufferInfo& buffer) {
    const int width = std::clamp<int>(buffer.LineWidth, 1, 8);
    // Width 1 becomes the cosmetic width 0, so a thin curve stays one device pixel wide under
    // scaling. A LineWidth of 0 is raised to 1 first and ends the same way; 3 stays 3 and 20
    // becomes 8.
    return QPen(CurveColor(buffer), width <= 1 ? 0 : width);
}

bool AreaUsesSpectrumRange(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.FftAmplitude || s.FftPhase || s.FftDb || s.FftLowPass || s.FftHighPass || s.FftBandPass ||
           s.FftBandStop;
}

bool AreaXFromFirstCurve(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.XYView || s.LengthAlign || s.XYMapView;
}

// The four FFT filter flags appear here and in AreaUsesSpectrumRange: those views have a time axis
// but take their value range from the spectrum fields. Amplitude, phase and dB views are in the
// other list only.
bool AreaIsTimeView(int area) {
    if (!IsValidArea(area)) return false;
    const TAreaSettings& s = AreaSettings[area];
    return s.StandardTimeView || s.TimeAlign || s.MapView > 0 || s.SmoothingView || s.DerivationView ||
           s.SmoothingDerivationView || s.MultiPositionWidth || s.FftLowPass || s.FftHighPass ||
           s.FftBandPass || s.FftBandStop || s.Acceleration || s.IntegralFirstCurve || s.EnergyChart;
}

// Max comes before min, the order in which TVerticalMap is given them below. Both are plain
// doubles, so a swapped call would compile and turn the scale upside down.
void SlotScaleRange(int area, const TCurveBufferInfo& buffer, double& max, double& min) {
    if (AreaUsesSpectrumRange(area)) {
        max = buffer.SpectrumMax;
        min = buffer.SpectrumMin;
    } else {
        max = buffer.DisplayMax;
        min = buffer.DisplayMin;
    }
}

// ---- Y scales ----

std::vector<TScaleGroup> YScaleGroups(int area, int left, int height) {
    std::vector<TScaleGroup> groups;
    if (!IsValidArea(area) || !(AreaYFactors[area] > 0) || height <= 0) return groups;
    const int modes = AreaYScaleModes[area];
    const int first = firstSlotTakenIntoAccount(area);
    // More than one scale mode is needed for separate scales. Where slot 1 is the X axis, the test
    // depends on slots 1 and 2: with different curve numbers at least three modes are needed, with
    // the same number two modes and two curves are enough. LevelLabels takes the case of two modes
    // with different numbers.
    bool drawn = modes > 1;
    if (AreaXFromFirstCurve(area)) {
        const bool sameNumber = CurveSlots[area][1].CurveNumber == CurveSlots[area][2].CurveNumber;
        drawn = (modes > 1 && !sameNumber && modes >= 3) ||
                (modes > 1 && sameNumber && AreaCurveCounts[area] >= 2);
    }
    if (!drawn || ShowYCoordinate == 0) return groups;

    int lastNumber = 0;
    for (int slot = first; slot <= kSlotsPerArea; ++slot) {
        const TCurveSlot* curve = usedSlot(area, slot);
        // Only neighbouring used slots with the same curve number share a scale: numbers 5, 5, 7
        // give two groups, but 5, 7, 5 give three. The number is remembered before the buffer is
        // looked up, so a run whose first slot has no buffer is skipped as a whole.
        if (curve == nullptr || curve->CurveNumber <= 0 || curve->CurveNumber == lastNumber) continue;
        lastNumber = curve->CurveNumber;
        const TCurveBufferInfo* buffer = CurveBufferOf(*curve);
        if (buffer == nullptr) continue;
        const int g = static_cast<int>(groups.size()) + 1;
        TScaleGroup group;
        group.Slot = slot;
        // The first group stands next to the plot, and each further one moves kYScaleWidthPerScale
        // to the left.
        group.X = left + YScaleWidth - kYScaleWidthPerScale * (g - 1) - 2;
        double max = 0, min = 0;
        SlotScaleRange(area, *buffer, max, min);
        const TVerticalMap map(height, AreaYFactors[area], max, min, curve->VerticalOffset);
        // The larger end of the range is passed along for every tick, so the whole scale is
        // formatted for the same magnitude; a range of -200 to 50 gives 200.
        const double magnitude = std::max(std::fabs(max), std::fabs(min));
        const int odd = g % 2;
        // Odd and even groups are staggered by 20 pixels so that neighbouring texts do not stand
        // side by side. At height 100 an odd group has ticks at 20, 60 and 100, an even one at 40
        // and 80. The two extra rows make up for the 20 pixels subtracted below and still keep the
        // last tick within the height.
        const int rows = height / 10 + (odd ? 2 : 0);
        for (int i = 4; i <= rows; i += 4) {
            const int y = 10 * i - 20 * odd;
            group.Ticks.push_back({y, FormatScaleValue(map.valueAt(y), magnitude)});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

void DrawYAxisScale(int area, QPainter& dc, int left, int height) {
    const std::vector<TScaleGroup> groups = YScaleGroups(area, left, height);
    if (groups.empty()) return;
    dc.save();
    dc.setFont(PanelFonts().Vertical);
    for (const TScaleGroup& group : groups) {
        // The buffer is looked up again because a group carries only its slot number, and the pen
        // takes that curve's colour and line width.
        const TCurveBufferInfo* buffer = CurveBufferOf(CurveSlots[area][group.Slot]);
        const QPen pen = buffer != nullptr ? CurvePen(*buffer) : QPen(kAxisGrey, 2);
        for (const TScaleTick& tick : group.Ticks) {
            dc.setPen(pen);
            dc.drawLine(group.X, tick.Y, group.X - 5, tick.Y);
            // The text runs upwards and is centred on its tick: 3 pixels per character below it.
            dc.save();
            dc.translate(group.X - 17, tick.Y + 3 * numberOfDigits(tick.Text));
            dc.rotate(-90);
            DrawTextAt(dc, 0, 0, latin(tick.Text));
            dc.restore();
        }
        dc.setPen(pen);
        dc.drawLine(group.X, 0, group.X, height);
    }
    dc.restore();
}

// ---- Level lines ----

std::vector<TLevelLabel> LevelLabels(int area, int left, int height) {
    std::vector<TLevelLabel> labels;
    if (!IsValidArea(area) || ShowYCoordinate == 0 || height <= 0) return labels;
    const TAreaSettings& settings = AreaSettings[area];
    const int modes = AreaYScaleModes[area];
    // One set of level texts can serve the area only if a single scale applies: map views, one
    // scale mode, or two modes where one belongs to the X axis in slot 1.
    const bool singleScale =
        settings.MapView > 0 || settings.XYMapView > 0 || modes == 1 ||
        (modes == 2 && CurveSlots[area][1].CurveNumber != CurveSlots[area][2].CurveNumber &&
         AreaXFromFirstCurve(area));
    if (!singleScale) return labels;

    int slot = 0;
    // The first used slot that holds numbers and has a buffer supplies both the scale and the
    // colour for all labels of the area.
    for (int s = firstSlotTakenIntoAccount(area); s <= CountedSlots(area); ++s) {
        const TCurveSlot* curve = usedSlot(area, s);
        if (curve != nullptr && curve->ValueKind == kValueKindNumber && CurveBufferOf(*curve) != nullptr) {
            slot = s;
            break;
        }
    }
    if (slot == 0) return labels;
    const TCurveSlot& curve = CurveSlots[area][slot];
    double max = 0, min = 0;
    SlotScaleRange(area, *CurveBufferOf(curve), max, min);
    const TVerticalMap map(height, AreaYFactors[area], max, min, curve.VerticalOffset);
    // Labels go to every second level line, at y = 10, 30, 50 and so on. The text's Y is 6 pixels
    // above its line, and its X allows 6 pixels a character, so a text of 5 characters starts 30
    // pixels left of the plot.
    for (int i = 1; i <= height / 10; i += 2) {
        const std::string text = FormatLevelValue(map.valueAt(10 * i));
        if (text.empty()) continue;
        labels.push_back({left + YScaleWidth - 6 * numberOfDigits(text), 10 * i - 6, slot, text});
    }
    return labels;
}

namespace {

// The room a label takes: its advance, or its ink where that reaches further.
int labelWidth(const QFont& font, const QString& text) {
    const TTextExtent extent = KeptTextExtent(font, text);
    // right() is the last inked column, so one is added to make it a width: ink that ends in
    // column 29 needs 30 pixels.
    return std::max(extent.Advance, extent.Bounds.right() + 1);
}

}  // namespace

// Uses left = 0 because only the texts matter here, not their position. The font must stay the one
// DrawCurveLevelTexts sets, or the measured room will not fit the drawn labels.
int LevelLabelsWidth(int area, int height) {
    int widest = 0;
    for (const TLevelLabel& label : LevelLabels(area, 0, height))
        widest = std::max(widest, labelWidth(PanelFonts().Caption, latin(label.Text)));
    return widest;
}

void DrawCurveLevelLabels(int area, QPainter& dc, int left, int height, int plotWidth) {
    DrawLevelGridLines(area, dc, left, height, plotWidth);
    DrawCurveLevelTexts(area, dc, left, height);
}

void DrawLevelGridLines(int area, QPainter& dc, int left, int height, int plotWidth, int fromColumn,
                        int toColumn) {
    if (!IsValidArea(area) || AreaSettings[area].GridHidden != 0) return;
    const int x0 = left + YScaleWidth;
    const int from = x0 + std::max(fromColumn, 0);
    // The minimum is taken before x0 is added, so the default INT_MAX cannot overflow. A column
    // range that lies outside the plot ends up with from > to and draws nothing.
    const int to = x0 + std::min(toColumn, plotWidth - 1);
    if (from > to) return;
    dc.save();
    std::vector<QLine>& lines = gridLines();
    lines.clear();
    // There is a line every 10 pixels, twice as many as there are labels.
    for (int i = 1; i <= height / 10; ++i) lines.emplace_back(from, 10 * i, to, 10 * i);
    paintGridLines(dc, lines);
    dc.restore();
}

void DrawCurveLevelTexts(int area, QPainter& dc, int left, int height) {
    if (!IsValidArea(area)) return;
    dc.save();
    dc.setFont(PanelFonts().Caption);
    // A label ends where the plot begins. Its start allows 6 pixels a character, which is about what a
    // digit takes; a text that is wider in the font at hand starts further left rather than run into
    // the plot, where the curves would cover its last digit.
    const QFontMetrics metrics(dc.font());
    const int plotLeft = left + YScaleWidth;
    for (const TLevelLabel& label : LevelLabels(area, left, height)) {
        const QString text = latin(label.Text);
        const int width = labelWidth(dc.font(), text);
        // The buffer can be dereferenced without a test because LevelLabels picks only a slot that
        // has one.
        dc.setPen(CurveColor(*CurveBufferOf(CurveSlots[area][label.Slot])));
        // The lowest label would reach into the strip below the area, which the time labels fill.
        DrawTextAt(dc, std::min(label.X, plotLeft - width), std::min(label.Y, height - metrics.height()),
                   text);
    }
    dc.restore();
}

// ---- Vertical grid ----

std::vector<int> TimeGridLineXs(int left, int plotWidth, double spanMs) {
    return TimeGridLineXs(left, YScaleWidth, plotWidth, spanMs);
}

// The result is neither sorted nor free of duplicates, because the half-step lines of neighbouring
// steps meet. With 600 pixels, 10 ms per pixel, a 6000 ms span, a 1000 ms step and phase 0, k = 1
// gives offsets 100, 50 and 150, and k = 2 gives 200, 150 and 250.
std::vector<int> TimeGridLineXs(int left, int scale, int plotWidth, double spanMs) {
    std::vector<int> xs;
    if (!(spanMs > 0)) return xs;
    const int steps = gridSteps(plotWidth);
    const int plotLeft = left + scale;
    auto add = [&](double offset) {
        const int x = plotLeft + TruncPixel(offset);
        // Both edges of the plot are left out, so positions from a negative phase or past the last
        // column are dropped here.
        if (x > plotLeft && x < plotLeft + plotWidth) xs.push_back(x);
    };
    for (int k = 0; k <= steps; ++k) {
        const double at = k * GridStepMs + GridPhaseMs;
        add(at / ViewMsPerPixel);
        // Whole steps are placed by ViewMsPerPixel, half steps by the span over the plot width.
        // The two spacings agree only while spanMs equals plotWidth * ViewMsPerPixel.
        add(plotWidth * (at - GridStepMs / 2) / spanMs);
        add(plotWidth * (at + GridStepMs / 2) / spanMs);
    }
    return xs;
}

// The view's begin and end play no part, since the grid moves with GridPhaseMs. Mind the order of
// the ints: left comes last here but first in DrawTimeGrid, and the compiler would not notice a
// swap.
void DrawTimeGridLines(int area, QPainter& dc, int height, int plotWidth, int left, double, double,
                       double spanMs, int fromColumn, int toColumn) {
    DrawTimeGrid(area, dc, left, height, plotWidth, YScaleWidth, spanMs, fromColumn, toColumn);
}

void DrawTimeGrid(int area, QPainter& dc, int left, int H, int plotWidth, int scale, double spanMs, int fromColumn,
                  int toColumn) {
    if (!IsValidArea(area) || AreaSettings[area].GridHidden != 0) return;
    std::vector<QLine>& lines = gridLines();
    lines.clear();
    const int plotLeft = left + scale;
    for (int x : TimeGridLineXs(left, scale, plotWidth, spanMs))
        if (x - plotLeft >= fromColumn && x - plotLeft <= toColumn) lines.emplace_back(x, H, x, -1);
    dc.save();
    paintGridLines(dc, lines);
    dc.restore();
}

void DrawPlainGridLines(int area, QPainter& dc) {
    if (!IsValidArea(area)) return;
    DrawVerticalGridLines(area, dc, LeftStripWidth, AreaSettings[area].AreaHeight, PlotWidth, YScaleWidth);
}

// Fixed 50-pixel spacing, independent of grid step and phase: a plot 120 pixels wide gets lines at
// 50 and 100.
std::vector<int> VerticalGridLineXs(int left, int plotWidth, int scale) {
    std::vector<int> xs;
    for (int c = 1; c <= plotWidth / 50; ++c) xs.push_back(left + scale + 50 * c);
    return xs;
}

void DrawVerticalGridLines(int area, QPainter& dc, int left, int, int plotWidth, int scale) {
    if (!IsValidArea(area) || AreaSettings[area].GridHidden != 0) return;
    // The lines start at the area's own AreaHeight; the height a caller passes has no effect.
    const int height = AreaSettings[area].AreaHeight;
    dc.save();
    dc.setFont(PanelFonts().Scale);
    dc.setPen(gridPen());
    for (int x : VerticalGridLineXs(left, plotWidth, scale)) dc.drawLine(x, height, x, -1);
    dc.restore();
}

// ---- Horizontal axis labels ----

std::vector<TAxisLabel> TimeLabels(int area, int left, int plotWidth, double viewBegin) {
    return TimeLabels(area, left, YScaleWidth, plotWidth, viewBegin);
}

// The time test comes first, so an area with both kinds of flag gets time texts. Unlike the grid
// lines, labels are not clipped to the plot: with a negative phase the first one can start well
// left of it.
std::vector<TAxisLabel> TimeLabels(int area, int left, int scale, int plotWidth, double viewBegin) {
    std::vector<TAxisLabel> labels;
    const int steps = gridSteps(plotWidth);
    if (steps < 0 || !IsValidArea(area)) return labels;
    const bool timeView = AreaIsTimeView(area);
    const bool xyView = AreaSettings[area].XYView != 0;
    // If slot 1 has no buffer the range stays 0 to 0, and every X-Y label shows zero.
    double max1 = 0, min1 = 0;
    if (xyView) {
        const TCurveSlot* first = usedSlot(area, 1);
        const TCurveBufferInfo* buffer = first != nullptr ? CurveBufferOf(*first) : nullptr;
        if (buffer != nullptr) {
            max1 = buffer->DisplayMax;
            min1 = buffer->DisplayMin;
        }
    }
    const int plotLeft = left + scale;
    for (int k = 0; k <= steps; ++k) {
        const double at = k * GridStepMs + GridPhaseMs;
        if (timeView) {
            const std::string text = FormatTimeLabelAt(viewBegin, at);
            labels.push_back(
                {TruncPixel(at / ViewMsPerPixel - 40) + plotLeft, FixedLengthText(text, kTimeLabelLength)});
        } else if (xyView) {
            // Linear from min1 at the plot's left edge to max1 at its right: with a range of 10 to
            // 30, pixel 300 of 600 gives 20. The lower bound of 1 prevents a division by zero.
            const double value = at / ViewMsPerPixel * (max1 - min1) / std::max(plotWidth, 1) + min1;
            labels.push_back({TruncPixel(at / ViewMsPerPixel - 20) + plotLeft, FormatFixed(value, 3)});
        }
    }
    return labels;
}

QColor TimeAxisLabelColor(int area) {
    QColor color = kLabelBlue;
    if (!IsValidArea(area)) return color;
    const TAreaSettings& s = AreaSettings[area];
    if (s.TimeAlign) color = kAlignedGreen;
    if (s.XYView) color = kXYRed;
    if (s.LengthAlign) color = kLengthYellow;
    return color;
}

// Differs from DrawTimeAxisLabels in the caption font and in taking the scale width from
// YScaleWidth. The view's end is not needed, as the labels follow from its begin and the grid
// step.
void DrawTimeLabels(int area, QPainter& dc, QColor background, int height, int plotWidth, int left,
                    int columnWidth, double viewBegin, double) {
    drawTimeAxisLabels(area, dc, columnWidth, background, height, plotWidth, YScaleWidth, left, viewBegin,
                       PanelFonts().Caption);
}

void DrawTimeAxisLabels(int area, QPainter& dc, int stripWidth, QColor background, int H, int plotWidth,
                        int scale, int left, double viewBegin) {
    drawTimeAxisLabels(area, dc, stripWidth, background, H, plotWidth, scale, left, viewBegin,
                       PanelFonts().Label);
}

// Reads PlotWidth, LeftStripWidth and YScaleWidth from the shared state, so it fits only the
// panel's own layout. For a PlotWidth of 250 and a range of 0 to 500, the centres 50, 150 and 250
// give 100, 300 and 500.
std::vector<TAxisLabel> HundredPixelLabels(int area, TAxisKind kind, double first, double second) {
    std::vector<TAxisLabel> labels;
    if (PlotWidth <= 0 || !IsValidArea(area)) return labels;
    std::string unit;
    if (kind == TAxisKind::Value) {
        const TCurveSlot* curve = usedSlot(area, 1);
        if (curve != nullptr) unit = curve->Unit.str();
    }
    for (int i = 0; i <= PlotWidth / 100; ++i) {
        const int centre = 100 * i + 50;
        double w = first + (second - first) * centre / PlotWidth;
        std::string text;
        int shift = 0;
        switch (kind) {
            case TAxisKind::AlignedTime:
                text = FixedLengthText(
                    FormatTimeLabelAt(first, (second - first) * kMsPerDay * centre / PlotWidth),
                    kTimeLabelLength);
                shift = 40;
                break;
            case TAxisKind::Value:
                text = FormatFixed(w, 3) + " " + unit;
                shift = 30;
                break;
            case TAxisKind::Frequency:
                if (ReciprocalFrequency != 0) {
                    // A frequency of zero has no period, so it is shown as if it were 1, that is
                    // 1000 ms. Otherwise 50 Hz becomes 20 ms.
                    if (w == 0) w = 1.0;
                    text = FormatFixed(1000.0 / w, 1) + " ms";
                } else {
                    text = FormatFixed(w, 3) + " Hz";
                }
                shift = 20;
                break;
        }
        labels.push_back({LeftStripWidth + YScaleWidth + centre - shift, text});
    }
    return labels;
}

namespace {

void drawHundredPixelLabels(int area, QPainter& dc, TAxisKind kind, double first, double second,
                            QColor color) {
    if (PlotWidth <= 0 || !IsValidArea(area)) return;
    const int height = AreaSettings[area].AreaHeight;
    // The strip is cleared over the whole column, not just the plot, because the shifted texts may
    // begin left of it.
    fillStrip(dc, height, AreaColumnWidth, BackgroundColor());
    dc.save();
    dc.setFont(PanelFonts().Label);
    dc.setPen(color);
    for (const TAxisLabel& label : HundredPixelLabels(area, kind, first, second))
        DrawTextAt(dc, label.X, height, PanelText(label.Text));
    dc.restore();
}

}  // namespace

void DrawAlignedTimeLabels(int area, QPainter& dc, double begin, double end) {
    drawHundredPixelLabels(area, dc, TAxisKind::AlignedTime, begin, end, kAlignedGreen);
}

void DrawValueAxisLabels(int area, QPainter& dc, double min, double max) {
    if (!IsValidArea(area)) return;
    const TAreaSettings& s = AreaSettings[area];
    // Later tests overwrite earlier ones, so X-Y red wins over map magenta, which wins over the
    // yellow of length align.
    QColor color = kLabelBlue;
    if (s.LengthAlign) color = kLengthYellow;
    if (s.XYMapView > 0) color = kMapMagenta;
    if (s.XYView) color = kXYRed;
    drawHundredPixelLabels(area, dc, TAxisKind::Value, min, max, color);
}

void DrawFrequencyLabels(int area, QPainter& dc, double low, double high) {
    drawHundredPixelLabels(area, dc, TAxisKind::Frequency, low, high, kFrequencyCyan);
}

// ---- Bar column ----

void DrawCurveBar(int y, int area, int height, int plotWidth, int left, QPainter& dc, int topMargin,
                  int slot) {
    DrawCurveBar(y, area, slot, height, plotWidth, YScaleWidth, left, dc, topMargin);
}

void DrawCurveBar(int y, int area, int slot, int height, int plotWidth, int scale, int left, QPainter& dc,
                  int topMargin) {
    if (!IsValidArea(area) || !IsValidSlot(slot)) return;
    // Both values are stored before the test of BarGraphOn, so they stay current while no bars are
    // shown. Clamping keeps a far-off y from wrapping round to the other sign in 16 bits.
    LastCurveY[area][slot] = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    CurveTopMargin[area][slot] = static_cast<int16_t>(std::clamp(topMargin, -32768, 32767));
    const TCurveSlot& curve = CurveSlots[area][slot];
    const TCurveBufferInfo* buffer = CurveBufferOf(curve);
    if (BarGraphOn == 0 || curve.ValueKind != kValueKindNumber || !CurveHoldsSamples(curve)) return;

    // Each slot gets 6 pixels, a bar of 5 and a gap of 1, starting one pixel past the plot; slot 3
    // begins 12 pixels after slot 1.
    const int x0 = left + scale + plotWidth + 1 + 6 * (slot - 1);
    // Keeps the mark between the margins: with height 200 and margin 10, a y of 250 becomes 190
    // and -5 becomes 10. The outer max lets the top margin win if the height is under twice the
    // margin, a case std::clamp does not allow.
    const int yb = std::max(topMargin, std::min(y, height - topMargin));
    const QColor background = SchemeBackgroundColor(ColorScheme);
    const QColor color = CurveColor(*buffer);
    dc.save();
    const int style = BarGraphStyle;
    // Styles 1 and 3 clear a plain bar, 2 and 4 a framed one. On top of that, 1 and 2 draw a
    // two-pixel mark at the value, 3 and 4 fill from the value down. Style 5 is a solid bar with a
    // white mark, and other values paint nothing. The clearing must come first, or it would wipe
    // out the mark.
    if (style == 1 || style == 3) dc.fillRect(EdgeRect(x0, 0, x0 + 5, height), background);
    if (style == 2 || style == 4) {
        // A one-pixel frame in the curve's colour around the background, inside the bar's own 5 pixels:
        // a stroked rectangle (with the curve's pen, up to 8 pixels wide) would paint the gap and the
        // neighbouring bar.
        dc.fillRect(EdgeRect(x0, topMargin - 1, x0 + 5, height - topMargin + 1), color);
        dc.fillRect(EdgeRect(x0 + 1, topMargin, x0 + 4, height - topMargin), background);
    }
    if (style == 1 || style == 2) dc.fillRect(EdgeRect(x0, yb - 1, x0 + 5, yb + 1), color);
    if (style == 3 || style == 4) dc.fillRect(EdgeRect(x0, yb, x0 + 5, height - topMargin), color);
    if (style == 5) {
        dc.fillRect(EdgeRect(x0, topMargin - 1, x0 + 5, height - topMargin + 1), color);
        dc.fillRect(EdgeRect(x0, yb - 1, x0 + 5, yb + 1), QColor(Qt::white));
    }
    dc.restore();
}

}  // namespace qor
