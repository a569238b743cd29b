/*
 * Draws an area as a cross-section of a mold, from the newest sample of each curve in the area's
 * window. A first pass over the slots finds each window and settles the display ranges; after the
 * Y scale is drawn, a second pass reads the newest values, draws the bars and collects up to eight
 * wall positions. MoldSchematic turns those into points and texts without painting, and
 * DrawMoldWidthSchematic paints them. The two entry points at the end differ only in how samples
 * are found for the window. Window, pixel scale and last drawn values are left in shared panel
 * state.
 */
#include "curves/drawing/MoldWidthDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/DrawingAreaGuard.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/SlotSeries.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr double kMoldMinSpanMs = 1e-5;
constexpr int kWallSlots = 8;
constexpr int kCharWidth = 6;
constexpr QRgb kMoldGrey = 0xFFC0C0C0;
constexpr int kWallPenWidth = 7;
constexpr int kMoldHintIndent = 10;
constexpr int kMoldWidthUnsetKey = 962;  // Label 962: what to set when the max width shows nothing

// Pads to at least 9 characters, so 12.5 becomes three spaces and 12.500. The padding counts in
// textLength, which the centring and right alignment of the texts rely on.
std::string widthText(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%9.3f", value);
    return text;
}

int32_t textLength(const std::string& text) {
    return static_cast<int32_t>(text.size());
}

}  // namespace

namespace {

// A negative PlotWidth counts as 0, so the upper bound never falls below the left edge of the
// plot.
int32_t clampToPlot(int32_t x) {
    const int32_t left = YScaleWidth + LeftStripWidth;
    return std::min(std::max(x, left), left + std::max<int32_t>(PlotWidth, 0));
}

int32_t plotMiddle() {
    return YScaleWidth + LeftStripWidth + PlotWidth / 2;
}

}  // namespace

// A position past the middle is drawn at the middle, so a left wall never crosses into the right
// half; ClampRightHalf mirrors this.
int32_t ClampLeftHalf(int32_t x) {
    return x <= plotMiddle() ? clampToPlot(x) : plotMiddle();
}

int32_t ClampRightHalf(int32_t x) {
    return x >= plotMiddle() ? clampToPlot(x) : plotMiddle();
}

TMoldSchematic MoldSchematic(int height, double maxWidth, double offset, const std::array<double, 8>& w) {
    TMoldSchematic m;
    const double shown = maxWidth - 2 * offset;
    // Written as a negated test so that NaN is turned away as well; it also keeps the division by
    // shown from meeting zero.
    if (!(shown > 0)) return m;
    m.Drawn = true;
    // With a max width of 320, an offset of 10 and a plot 600 pixels wide, 300 mm are shown at 2
    // pixels per mm, so a wall value of 110 lies 200 pixels from the centre.
    const double scale = PlotWidth / shown;  // pixels per mm
    m.CenterX = LeftStripWidth + YScaleWidth + PlotWidth / 2;
    // Integer division: a height of 200 gives a unit of 22, and the four wall points lie at rows
    // 66, 88, 132 and 154.
    m.Unit = height / 9;
    const int32_t u = m.Unit;
    const int32_t cx = m.CenterX;
    const int32_t heights[4] = {3 * u, 4 * u, 6 * u, 7 * u};
    // A share of 1 gives the wall itself, 0.5 the point halfway between centre and wall, where its
    // value is written.
    auto leftX = [&](double position, double share) {
        return ClampLeftHalf(cx - TruncPixel((position - offset) * scale * share));
    };
    auto rightX = [&](double position, double share) {
        return ClampRightHalf(cx + TruncPixel((position - offset) * scale * share));
    };
    for (int k = 0; k < 4; ++k) {
        m.LeftWall[static_cast<size_t>(k)] = QPoint(leftX(w[static_cast<size_t>(k)], 1), heights[k]);
        m.RightWall[static_cast<size_t>(k)] = QPoint(rightX(w[static_cast<size_t>(k) + 4], 1), heights[k]);
    }
    auto centred = [&](double value, int32_t y) {
        const std::string text = widthText(value);
        m.Texts.push_back({QPoint(cx - textLength(text) * kCharWidth / 2, y), text});
    };
    // The first four values belong to the left wall and the last four to the right, from top to
    // bottom, so this is the full width at the top and the next line that at the bottom. The
    // offset shifts only the drawing, not the numbers written.
    centred(w[0] + w[4], u);
    centred(w[3] + w[7], 8 * u);
    m.Texts.push_back({QPoint(m.LeftWall[0].x(), 2 * u), widthText(w[0] - w[3])});
    const std::string rightTaper = widthText(w[4] - w[7]);
    // This text ends at the right wall's top point, so its estimated width is taken off; the left
    // one starts at its wall.
    m.Texts.push_back({QPoint(m.RightWall[0].x() - textLength(rightTaper) * kCharWidth, 2 * u), rightTaper});
    for (int k = 0; k < 4; ++k) {
        const std::string left = widthText(w[static_cast<size_t>(k)]);
        m.Texts.push_back({QPoint(leftX(w[static_cast<size_t>(k)], 0.5) - textLength(left) * kCharWidth / 2,
                                  heights[k] - 6),
                           left});
    }
    for (int k = 0; k < 4; ++k) {
        const std::string right = widthText(w[static_cast<size_t>(k) + 4]);
        // Here half the text's width comes off before the clamp, so the text never starts left of
        // the middle.
        const int32_t x = cx + TruncPixel((w[static_cast<size_t>(k) + 4] - offset) * scale / 2) -
                          textLength(right) * kCharWidth / 2;
        m.Texts.push_back({QPoint(ClampRightHalf(x), heights[k] - 6), right});
    }
    return m;
}

void DrawMoldWidthSchematic(int area, QPainter& dc, double maxWidth, double offset,
                            const std::array<double, 8>& w) {
    if (!IsValidArea(area)) return;
    const TMoldSchematic m = MoldSchematic(AreaSettings[area].AreaHeight, maxWidth, offset, w);
    if (!m.Drawn) {
        // Without a width to show the mold cannot be drawn: the area says what to set instead.
        dc.setPen(QColor(Qt::blue));
        dc.setFont(PanelFonts().Caption);
        DrawTextAt(dc, YScaleWidth + LeftStripWidth + kMoldHintIndent, AreaSettings[area].AreaHeight / 2,
                   PanelText(LangText(LangSection::Label, kMoldWidthUnsetKey)));
        return;
    }
    const int32_t u = m.Unit;
    dc.setPen(QPen(QColor(kMoldGrey), 1, Qt::DashLine));
    dc.drawLine(m.CenterX, 2 * u, m.CenterX, 8 * u);
    dc.setPen(QPen(QColor(kMoldGrey), 1, Qt::DotLine));
    for (size_t k = 0; k < 4; ++k) {
        dc.drawLine(QPoint(m.CenterX, m.LeftWall[k].y()), m.LeftWall[k]);
        dc.drawLine(QPoint(m.CenterX, m.RightWall[k].y()), m.RightWall[k]);
    }
    // The walls are painted after the dotted lines, so the wide pen covers the ends of those
    // lines.
    dc.setPen(QPen(QColor(Qt::blue), kWallPenWidth));
    dc.drawPolyline(m.LeftWall.data(), static_cast<int>(m.LeftWall.size()));
    dc.drawPolyline(m.RightWall.data(), static_cast<int>(m.RightWall.size()));
    dc.setPen(QColor(Qt::blue));
    dc.setFont(PanelFonts().Caption);
    for (const TMoldText& text : m.Texts)
        DrawTextAt(dc, text.At.x(), text.At.y(), QString::fromStdString(text.Text));
}

namespace {

// The mold width view of an area: the newest sample of each curve in the window gives the wall positions
// and the bar of the curve; no curve line is drawn.
void drawMoldWidth(int area, bool stamped) {
    if (!IsValidArea(area)) return;
    PrepareAreaSurfaces(area);
    QImage& image = AreaImages[area];
    if (image.isNull()) return;
    const TDrawingArea drawing;
    TAreaSettings& settings = AreaSettings[area];
    const double begin = settings.AreaViewBegin;
    const double end = settings.AreaViewEnd;
    double span = (end - begin) * kMsPerDay;
    // A window too short, reversed or NaN counts as 1 ms, which keeps the scales computed from
    // span positive.
    if (!(span >= kMoldMinSpanMs)) span = 1;
    const int height = settings.AreaHeight;
    const int left = LeftStripWidth + YScaleWidth;
    // The grid step is the time of 100 pixels: a span of 60000 ms over 600 pixels gives a step of
    // 10000 ms and 100 ms per pixel. Without a plot width both keep their earlier values.
    if (PlotWidth > 0) {
        GridStepMs = span * 100 / PlotWidth;
        ViewMsPerPixel = span / PlotWidth;
    }
    QPainter dc(&image);
    dc.fillRect(EdgeRect(0, 0, left, height), BackgroundColor());
    dc.fillRect(EdgeRect(left, 0, AreaColumnWidth, height), SchemeBackgroundColor(ColorScheme));

    const int count = CountedSlots(area);
    // Slots are numbered from 1, so entry 0 stays unused.
    std::vector<TSlotSeries> series(static_cast<size_t>(count) + 1);
    std::vector<TSeriesWindow> windows(static_cast<size_t>(count) + 1);
    for (int slot = 1; slot <= count; ++slot) {
        TSlotSeries& s = series[static_cast<size_t>(slot)];
        if (!SlotSeriesOf(area, slot, stamped, s)) continue;
        TSeriesWindow& w = windows[static_cast<size_t>(slot)];
        if (stamped) {
            w = StampedWindow(s, begin, end);
        } else {
            w.First = TimeToSampleIndex(area, slot, begin);
            w.Last = TimeToSampleIndex(area, slot, end);
        }
        s.Buffer->FirstDrawnIndex = static_cast<int32_t>(std::clamp<int64_t>(w.First, 0, INT32_MAX));
        s.Buffer->LastDrawnIndex = static_cast<int32_t>(std::clamp<int64_t>(w.Last, 0, INT32_MAX));
        // The span is divided over the gaps between pixel columns, 60000 ms over 601 columns
        // giving 100 ms; below 2 columns there is no gap to divide by.
        s.Buffer->DrawnMsPerPixel = w.First == w.Last || PlotWidth < 2 ? span : span / (PlotWidth - 1);
        // The second pass reads Values[w.Last], so the index must stay within the samples. A count
        // of 0 gives -1, which that pass skips.
        w.Last = std::min(w.Last, s.Count - 1);
        const bool asked = AreaRescaleRequests[area] || settings.RescaleOnce || s.Slot->RescaleRequest;
        // An empty display range is refilled even when nobody asked. If SampleWindowRange finds no
        // range the old one stays, but the slot's request is cleared all the same.
        if ((asked && w.Last > 0) || IsEmptyDisplayRange(s.Buffer->DisplayMax, s.Buffer->DisplayMin)) {
            double max = 0;
            double min = 0;
            if (SampleWindowRange(s.Values, s.Count, std::max<int64_t>(w.First, 0), w.Last, max, min)) {
                s.Buffer->DisplayMax = max;
                s.Buffer->DisplayMin = min;
            }
            s.Slot->RescaleRequest = 0;
        }
    }
    // Cleared only after the loop, because the test there reads it for one slot after another.
    settings.RescaleOnce = 0;
    ResetAreaCurveRanges(area);
    DrawYAxisScale(area, dc, LeftStripWidth, height);

    // A slot without a sample in the window leaves its wall value at 0, which with an offset of 0
    // or more is drawn on the centre line.
    std::array<double, kWallSlots> walls{};
    const int topMargin = RoundPixel(AreaTopMargin(height, AreaYFactors[area]));
    for (int slot = 1; slot <= count; ++slot) {
        const TSlotSeries& s = series[static_cast<size_t>(slot)];
        const TSeriesWindow& w = windows[static_cast<size_t>(slot)];
        if (s.Slot == nullptr || w.Last < std::max<int64_t>(w.First, 0)) continue;
        const float newest = s.Values[w.Last];
        const TVerticalMap map(height, AreaYFactors[area], s.Buffer->DisplayMax, s.Buffer->DisplayMin,
                               s.Slot->VerticalOffset);
        int32_t y = LastCurveY[area][slot];
        map.y(newest, y);
        LastDrawnValue[area][slot] = newest;
        // Slots 1 to 4 give the left wall and 5 to 8 the right; a slot above 8 still gets its bar
        // but no wall point.
        if (slot <= kWallSlots) walls[static_cast<size_t>(slot) - 1] = newest;
        DrawCurveBar(y, area, height, PlotWidth, LeftStripWidth, dc, topMargin, slot);
    }
    DrawMoldWidthSchematic(area, dc, MoldMaxWidth, MoldWidthOffset, walls);
    GraphModeTitle(area, dc);
    DrawTimeLabels(area, dc, BackgroundColor(), height, PlotWidth, LeftStripWidth, AreaColumnWidth, begin,
                   end);
}

}  // namespace

// Takes the window's sample indices from TimeToSampleIndex.
void DrawMoldWidthTimeBase(int area) {
    drawMoldWidth(area, false);
}

// Takes the window from StampedWindow, by the series' own time stamps.
void DrawMoldWidthRealtime(int area) {
    drawMoldWidth(area, true);
}

}  // namespace qor
