/*
 * Turns a plot x position into curve values and draws the readouts that show them.
 * CurveValueAtCursor and TextValueAtCursor find the sample under the mouse or a cursor and note
 * its index in the slot; DrawValueDisplay and DrawHeightReadout paint tables from such values into
 * the shared picture ReadoutDC and fill a box saying where they belong. ComposeReadouts runs these
 * draws and copies each result onto the panel's back picture before the next draw, because each
 * one clears ReadoutDC. The legend arrow is separate: its points are stored first and painted
 * later.
 */
#include "curves/statistics/ValueReadouts.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curves/CurveHoldsSamples.h"
#include "curves/PanelState.h"
#include "curves/TransformSeriesHook.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeTexts.h"
#include "curves/statistics/Cursors.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveDataHeld.h"
#include "model/DateTime.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qor {

// The area under the mouse at the last table draw, 0 when the mouse was over none. It is also part
// of the test that lets a paused view reuse the table, so 0 forces a new draw.
uint8_t ValueDisplayArea = 0;
TReadoutBox ValueDisplayBox;
// Pixel width of the last height readout, set by DrawHeightReadout and read by layHeightReadout to
// know how much of ReadoutDC to copy.
int32_t ReadoutTextWidth = 0;
QPoint LastReadoutPos(-1, -1);
double MouseTime = 0;
int16_t Y1ReadoutArea = 0;
int16_t Y2ReadoutArea = 0;
TReadoutBox Y1ReadoutBox;
TReadoutBox Y2ReadoutBox;
// Texts of text curves at the two cursors, indexed by area and slot number from 1, hence the extra
// element. The value display prints them as stored and does not look them up again.
std::array<TSlotTexts, kAreaCount + 1> CursorY1Texts;
std::array<TSlotTexts, kAreaCount + 1> CursorY2Texts;
QPoint ReadoutMousePos;
QPoint Y1CursorPoint;
QPoint Y2CursorPoint;
// Twelve numbers as x, y pairs: the first six are the corners of the head, the last six the points
// of the stem. When none is above zero, no arrow is painted.
TLegendArrow LegendArrow{};

namespace {

constexpr float kReadoutLimit = 1e12f;
// Doubles as the key colour of the height readouts: layHeightReadout leaves out pixels equal to
// it, so clearReadout has to fill with the same colour.
const QColor kReadoutBackground(128, 64, 0);

// Gives the slot's own field by reference, so callers store the found index by assignment. A
// selector other than the two cursors means the mouse.
int32_t& sampleField(TCurveSlot& slot, uint8_t which) {
    if (which == kAtCursor1) return slot.CursorSample1;
    if (which == kAtCursor2) return slot.CursorSample2;
    return slot.MouseSample;
}

// Length alignment counts as an x-y view too: in these areas slot 1 supplies the x values, and a
// position is looked up by x value instead of time.
bool isXYArea(const TAreaSettings& s) {
    return s.XYView || s.LengthAlign || s.XYMapView != 0;
}
bool isSpectrumArea(const TAreaSettings& s) {
    return s.FftAmplitude || s.FftPhase || s.FftDb;
}
bool isFilterArea(const TAreaSettings& s) {
    return s.FftLowPass || s.FftHighPass || s.FftBandPass || s.FftBandStop;
}

// Index j of a time array with t[j] <= t < t[j + 1], found from an interpolated estimate walked down to a
// rising time below t and then forward from three before it; -1 when none.
int64_t timeIndexAt(const std::vector<double>& t, double at) {
    // An interval needs two stamps, so shorter arrays have no answer.
    if (t.size() < 2) return -1;
    const int32_t last = static_cast<int32_t>(std::min<size_t>(t.size() - 1, INT32_MAX));
    int64_t n = ValueToPixel(0, last, t[last], t[0], at);
    // The walk passes over equal or falling stamps, where the estimate cannot be relied on. With
    // stamps 0, 10, 20, 30, 40 and time 25, a start at 2 or 3 stops at 2, since 20 < 25 and 20 >
    // 10.
    for (; n >= 1; --n)
        if (t[n] < at && t[n] > t[n - 1]) break;
    // In the example the scan starts at 0 and returns 2, as 20 <= 25 < 30. The upper end is
    // excluded, so in a rising array the time of the last stamp itself gives -1.
    for (int64_t j = std::max<int64_t>(n - 3, 0); j + 1 <= last; ++j)
        if (t[j] <= at && at < t[j + 1]) return j;
    return -1;
}

// Time views: the element index at plot x c, or -1.
int64_t timeViewIndexAt(int area, const TCurveSlot& slot, const TCurveBufferInfo& info, int32_t c,
                        int32_t plotWidth, int64_t seriesLength) {
    // Fixed-period curves get their index by calculation from the period; realtime data carries a
    // time per sample and has to be searched.
    if (!RealtimeDataMode) return FixedPeriodIndexAt(info, slot.SamplePeriodMs, c, seriesLength);
    // Plot x counts from 1: x 1 is the begin of the view and x plotWidth its end, so with a width
    // of 101, x 51 is the middle. The callers pass a width of at least 2, which keeps the divisor
    // above zero.
    const TAreaSettings& s = AreaSettings[area];
    // The time at plot x c of the area's own view window.
    const double at = s.AreaViewBegin + (s.AreaViewEnd - s.AreaViewBegin) * (c - 1) / (plotWidth - 1);
    const int64_t j = timeIndexAt(SlotTimeArray(slot), at);
    // The time array can be longer than the values or texts being read; an index past their end
    // becomes -1, and a -1 from the search passes through.
    return j < seriesLength ? j : -1;
}

// Reads a curve of an x-y area in three steps: plot x to an x value, x value to the first drawn
// sample where slot 1 crosses it, and the time of that sample to an index in the wanted curve. A
// step that fails returns 0 and leaves the stored sample index as it was.
float xyValueAt(int area, int slotNumber, TCurveSlot& slot, int32_t c, int32_t plotWidth, uint8_t which) {
    const TCurveSlot& xSlot = CurveSlots[area][1];
    const TCurveBufferInfo* xInfo = CurveBufferOf(xSlot);
    if (xInfo == nullptr) return 0;
    const double v = InterpolateByIndex(c + 2, 1, plotWidth, xInfo->DisplayMin, xInfo->DisplayMax);
    // The x curve is its own answer: the interpolated axis value is returned without a search, and
    // no sample index is stored.
    if (slotNumber == 1) return static_cast<float>(v);
    if (xSlot.BufferIndex <= 0 || static_cast<size_t>(xSlot.BufferIndex) >= CurveValues.size()) return 0;
    const std::vector<float>& x = CurveValues[xSlot.BufferIndex];
    const std::vector<float>& series = CurveValues[slot.BufferIndex];
    const TCurveBufferInfo* info = CurveBufferOf(slot);
    int64_t crossing = -1;
    // Finds the first crossing in either direction; later ones are ignored. For v = 5 both the
    // pair 4, 6 and the pair 6, 4 match. The second value of a pair is excluded, so a sample equal
    // to v belongs to the pair it starts.
    for (int64_t i = std::max<int32_t>(xInfo->FirstDrawnIndex, 0);
         i <= xInfo->LastDrawnIndex && i + 1 < static_cast<int64_t>(x.size()); ++i)
        if ((x[i] <= v && v < x[i + 1]) || (x[i + 1] < v && v <= x[i])) {
            crossing = i;
            break;
        }
    if (crossing < 0 || info == nullptr) return 0;
    int64_t j = -1;
    if (!RealtimeDataMode) {
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // periods before the division below.
        if (!(slot.SamplePeriodMs > 0)) return 0;
        // Times are in days, periods in milliseconds. Crossing 500 at 10 ms lies 5000 ms after the
        // x curve's start; a curve with the same start and a 20 ms period is then read at index
        // 250. The two curves may differ in both start and period.
        const double at = crossing * xSlot.SamplePeriodMs / kMsPerDay + xInfo->StartTime;
        const double index = std::floor((at - info->StartTime) * kMsPerDay / slot.SamplePeriodMs);
        // A sample outside the drawn range of the wanted curve does not count, even if the buffer
        // holds it.
        if (index >= info->FirstDrawnIndex && index <= info->LastDrawnIndex) j = static_cast<int64_t>(index);
    } else {
        const std::vector<double>& xt = SlotTimeArray(xSlot);
        if (crossing < static_cast<int64_t>(xt.size())) j = timeIndexAt(SlotTimeArray(slot), xt[crossing]);
    }
    if (j < 0 || j >= static_cast<int64_t>(series.size())) return 0;
    sampleField(slot, which) = static_cast<int32_t>(j);
    return series[j];
}

}  // namespace

// Clears the positions, boxes and texts but not the pixels of ReadoutDC. With the area back at 0
// and the last position at -1, -1, the next value display is drawn anew even in a paused view.
void ResetReadoutState() {
    ValueDisplayArea = 0;
    ValueDisplayBox = {};
    ReadoutTextWidth = 0;
    LastReadoutPos = QPoint(-1, -1);
    MouseTime = 0;
    Y1ReadoutArea = Y2ReadoutArea = 0;
    Y1ReadoutBox = Y2ReadoutBox = {};
    for (auto& area : CursorY1Texts) area.fill({});
    for (auto& area : CursorY2Texts) area.fill({});
    ReadoutMousePos = Y1CursorPoint = Y2CursorPoint = QPoint();
    LegendArrow.fill(0);
}

// The area's settings choose the lookup, tested in the order x-y, spectrum, filter, time view. The
// caller must hold the curve data. A result of 0 can be a real value or mean that nothing was
// found. As a side effect the index found is stored in the slot field for the given cursor.
float CurveValueAtCursor(int area, int slotNumber, uint8_t which, int32_t c) {
    ExpectCurveDataHeld("a curve's sample read at a cursor");
    TCurveSlot* slot = CurveSlotAt(area, slotNumber);
    if (slot == nullptr || (MonitoringOn && OnlineReadBusy)) return 0;
    const TCurveBufferInfo* info = CurveBufferOf(*slot);
    // Buffer index 0 stands for no buffer. The last test makes sure the value array is at least as
    // long as the sample count claims.
    if (info == nullptr || slot->BufferIndex <= 0 || info->SampleCount <= 0 ||
        static_cast<size_t>(slot->BufferIndex) >= CurveValues.size() ||
        CurveValues[slot->BufferIndex].size() < static_cast<size_t>(info->SampleCount))
        return 0;
    // At least 2, because the time lookup divides by the width less one.
    const int32_t plotWidth = PlotWidth == 1 ? 2 : std::max(PlotWidth, 2);
    const TAreaSettings& s = AreaSettings[area];
    if (isXYArea(s)) return xyValueAt(area, slotNumber, *slot, c, plotWidth, which);
    const TTransformSeries series =
        TransformSeriesAccess.Series ? TransformSeriesAccess.Series(slot->BufferIndex) : TTransformSeries{};
    if (isSpectrumArea(s)) {
        // Takes the bin before the first frequency above f: with 0, 10, 20 and f = 14 the loop
        // stops at 2 and reads bin 1. Past the last bin the result is 0 and the stored index
        // stays. Half the spectrum length is searched at most.
        const double f = InterpolateByIndex(c, 1, plotWidth, XRangeLow, XRangeHigh);
        const size_t bins = std::min<size_t>(static_cast<size_t>(std::max(info->SpectrumLength, 0)) / 2,
                                             series.FrequencyCount);
        for (size_t i = 0; i < bins; ++i)
            if (f < series.Frequencies[i]) {
                sampleField(*slot, which) = static_cast<int32_t>(i) - 1;
                const auto& value = TransformSeriesAccess.TransformedValue;
                return value ? static_cast<float>(value(area, slotNumber, static_cast<int>(i) - 1)) : 0.0f;
            }
        return 0;
    }
    if (isFilterArea(s)) {
        const double t = InterpolateByIndex(c, 1, plotWidth, ViewBeginTime, ViewEndTime);
        // The shortest of the three lengths bounds the loop, so the same index is valid for both
        // the times and the bins.
        const size_t end = std::min({static_cast<size_t>(std::max(info->SpectrumLength, 0)),
                                     series.FilterTimeCount, series.BinCount});
        for (size_t i = 0; i < end; ++i)
            if (t < series.FilterTimes[i]) {
                sampleField(*slot, which) = static_cast<int32_t>(i) - 1;
                if (i == 0) return 0;  // before the first filtered sample there is no value
                // The filtered value is complex; its magnitude is shown with the sign of the real
                // part, so -3 + 4i reads as -5 and 3 + 4i as 5.
                const std::complex<double>& bin = series.Bins[i - 1];
                const float magnitude = static_cast<float>(std::abs(bin));
                return bin.real() < 0 ? -magnitude : magnitude;
            }
        return 0;
    }
    const std::vector<float>* values = TimeViewSeries(area, *slot);
    if (values == nullptr) return 0;
    // The series' own size is passed as the limit, so an index that is not negative can be used on
    // it directly.
    const int64_t j = timeViewIndexAt(area, *slot, *info, c, plotWidth, static_cast<int64_t>(values->size()));
    if (j < 0) return 0;
    sampleField(*slot, which) = static_cast<int32_t>(j);
    return (*values)[j];
}

// The text counterpart of CurveValueAtCursor. It uses the time lookup whatever view the area has,
// and an empty string means nothing was found.
std::string TextValueAtCursor(int area, int slotNumber, uint8_t which, int32_t c) {
    ExpectCurveDataHeld("a curve's text read at a cursor");
    TCurveSlot* slot = CurveSlotAt(area, slotNumber);
    if (slot == nullptr || (MonitoringOn && OnlineReadBusy)) return {};
    const TCurveBufferInfo* info = CurveBufferOf(*slot);
    if (info == nullptr || slot->BufferIndex <= 0 ||
        static_cast<size_t>(slot->BufferIndex) >= CurveStrings.size())
        return {};
    const std::vector<std::string>& texts = CurveStrings[slot->BufferIndex];
    // Curves with fewer than three samples or texts yield no text.
    if (info->SampleCount < 3 || texts.size() < 3) return {};
    const int32_t plotWidth = std::max(PlotWidth, 2);
    const int64_t j = timeViewIndexAt(area, *slot, *info, c, plotWidth, static_cast<int64_t>(texts.size()));
    if (j < 0) return {};
    sampleField(*slot, which) = static_cast<int32_t>(j);
    return texts[j];
}

int AreaAtPoint(int x, int y, bool bottomInclusive) {
    // Goes from the highest area number down, so where two bands overlap the higher number wins.
    // The result 0 means no area.
    for (int area = std::min(AreaCount, kAreaCount); area >= 1; --area) {
        const int left = AreaPlotLefts[area];
        if (x < left || x >= left + PlotWidth) continue;
        const int bottom = AreaBottoms[area];
        const int top = bottom - AreaSettings[area].AreaHeight;
        // The flag changes only the top row; the bottom and the time strip below it count either
        // way. With bottom 200 and height 100, y = 100 is a hit when the flag is false and a miss
        // when it is true.
        const bool inBand = bottomInclusive ? (y > top && y <= bottom + kTimeStripHeight)
                                            : (y >= top && y <= bottom + kTimeStripHeight);
        if (inBand) return area;
    }
    return 0;
}

namespace {

bool nearPictureEdge(QPoint p) {
    const QSize panel = PanelBackBufferSize();
    return p.x() < FrameBorder || p.y() < FrameBorder || p.x() > panel.width() - FrameBorder ||
           p.y() > panel.height() - FrameBorder;
}

std::string padded(const std::string& text, int width) {
    // Longer text is returned uncut; the size test also keeps the unsigned subtraction from
    // wrapping round.
    return text.size() >= static_cast<size_t>(width) ? text : text + std::string(width - text.size(), ' ');
}

std::string valueText(const TCurveSlot& slot, float value) {
    // Bit curves are shown without decimals, left-aligned in 12 characters.
    if (slot.ValueKind == kValueKindBit) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%-12.0f", static_cast<double>(value));
        return buffer;
    }
    return FormatByMagnitude(value, kReadoutLimit, slot.Decimals);
}

void clearReadout() {
    if (!ReadoutDC.isNull()) ReadoutDC.fill(kReadoutBackground);
}

// The value a slot's scale gives the height y of its area.
double valueAtHeight(int area, const TCurveSlot& slot, int y) {
    const TAreaSettings& s = AreaSettings[area];
    const TCurveBufferInfo* info = CurveBufferOf(slot);
    if (info == nullptr) return 0;
    // Spectrum and filter areas are scaled by the range of the transformed data, so their heights
    // must be read back with that range.
    const bool transformed = isSpectrumArea(s) || isFilterArea(s);
    const double max = transformed ? info->SpectrumMax : info->DisplayMax;
    const double min = transformed ? info->SpectrumMin : info->DisplayMin;
    const double height = s.AreaHeight;
    const double factor = AreaYFactors[area];
    // Heights count upwards from the area's bottom, while y grows downwards.
    const double fromBottom = AreaBottoms[area] - y;
    // The factor shrinks or stretches the curve about the middle of the area. For range 0 to 100,
    // height 200, factor 0.5 and no offset, 50 pixels above the bottom gives 0 and 150 gives 100.
    // The vertical offset is in ten-thousandths of the height, so 500 means 10 pixels here.
    return (max - min) / height / factor *
               (fromBottom - (1 - factor) / 2 * height - slot.VerticalOffset * height / 10000) +
           min;
}

std::string format2(const char* pattern, double value) {
    // The pattern must take exactly one double.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

// "Tx=", "Tx1=" and "Tx2=" on an opaque background; the cursor times only when asked.
void drawTimeLine(QPainter& dc, int y, bool cursorTimes) {
    // Opaque mode paints behind the padding blanks as well; save and restore keep it from
    // affecting what the caller draws next.
    dc.save();
    dc.setBackgroundMode(Qt::OpaqueMode);
    dc.setBackground(kReadoutBackground);
    const std::array<std::tuple<int, QColor, std::string>, 3> times{
        {{0, QColor(0, 255, 0), "Tx=" + FormatMouseTime(MouseTime)},
         {180, QColor(255, 255, 0), "Tx1=" + (cursorTimes ? FormatTimeLabel(CursorX1Time) : std::string())},
         {353, QColor(Qt::white), "Tx2=" + (cursorTimes ? FormatTimeLabel(CursorX2Time) : std::string())}}};
    for (const auto& [x, color, text] : times) {
        dc.setPen(color);
        DrawTextAt(dc, x, y, PanelText(padded(text, 45)));
    }
    dc.restore();
}

void placeValueDisplay(QPoint mouse) {
    // Needs the box height set beforehand. Near the right side the table goes left of the mouse,
    // and where it would pass the lower end it goes above: height 105 at mouse y 500 with a draw
    // height of 600 gives Y = 395.
    ValueDisplayBox.X = mouse.x() > 492 ? mouse.x() - kValueDisplayWidth : mouse.x();
    ValueDisplayBox.Y =
        mouse.y() + ValueDisplayBox.Height > PanelDrawHeight ? mouse.y() - ValueDisplayBox.Height : mouse.y();
}

// The value display of a flatness or crown map: the map coordinate at the mouse height and the map rows
// there at the mouse, x1 and x2. Returns the height drawn.
int drawMapReadout(QPainter& dc, int area, QPoint mouse, int plotX) {
    const TAreaSettings& s = AreaSettings[area];
    const bool xyMap = s.XYMapView != 0;
    const bool crown = s.MapView == 2 || s.XYMapView == 2;
    const int n = CountedSlots(area);
    // The last slots of a map are not rows: n - 1 holds the origin, n the step, and in crown maps
    // n - 2 the reference row. In an x-y map slot 1 is the x curve. With n = 12 the rows are 1 to
    // 10, for a crown map 1 to 9, and an x-y map starts at 2.
    const int first = xyMap ? 2 : 1;
    const int last = n - (crown ? 3 : 2);
    // The map coordinate is read on the scale of the first map row.
    const double y = valueAtHeight(area, CurveSlots[area][first], mouse.y());
    dc.setPen(QColor(255, 0, 0));
    DrawTextAt(dc, 16, 0, PanelText(format2("Y=  %.2f", y)));
    dc.setPen(Qt::white);
    const std::array<std::pair<int, const char*>, 6> header{
        {{0, "Name"}, {170, "Z"}, {245, "Z1"}, {320, "Z2"}, {395, "Z2-Z1"}, {470, "Unit"}}};
    for (const auto& [x, text] : header) DrawTextAt(dc, x, kReadoutLineHeight, QString::fromLatin1(text));
    const bool cursors = ShowX1X2 != 0;
    const std::array<std::pair<uint8_t, int32_t>, 3> at{{{kAtMouse, plotX},
                                                         {kAtCursor1, CursorX1PlotX - kCursorReadOffset},
                                                         {kAtCursor2, CursorX2PlotX - kCursorReadOffset}}};
    std::array<double, 3> z{};
    std::array<bool, 3> found{};
    int line = 2 * kReadoutLineHeight;
    // Without cursors only the mouse position is read. Origin and step are read anew at each
    // position, so the three can land in different rows of the map.
    for (int i = 0; i < 3 && (i == 0 || cursors); ++i) {
        const int row = MapRowAt(area, y, at[i].first, at[i].second, first, last);
        // A position outside the map takes up no line, so the table can be shorter than three
        // rows.
        if (row == 0) continue;
        const TCurveSlot& slot = CurveSlots[area][row];
        z[i] = CurveValueAtCursor(area, row, at[i].first, at[i].second);
        // The crown maps show the difference to the reference row.
        if (crown) z[i] -= CurveValueAtCursor(area, n - 2, at[i].first, at[i].second);
        found[i] = true;
        const TCurveBufferInfo* info = CurveBufferOf(slot);
        dc.setPen(ColorFromColorRef(info != nullptr ? info->Color : 0));
        DrawTextAt(dc, 0, line, PanelText(slot.Name.str()));
        DrawTextAt(dc, 170 + 75 * i, line, PanelText(format2("%.2f", z[i])));
        // The difference needs both cursors inside the map; with Z1 missing the column stays
        // empty.
        if (i == 2 && found[1]) DrawTextAt(dc, 395, line, PanelText(format2("%.2f", z[2] - z[1])));
        DrawTextAt(dc, 470, line, PanelText(slot.Unit.str()));
        line += kReadoutLineHeight;
    }
    auto xText = [&](const char* label, uint8_t which, int32_t c, bool shown) {
        return PanelText(label +
                         (shown ? format2("  %.2f", CurveValueAtCursor(area, 1, which, c)) : std::string()));
    };
    // Only x-y maps have an x value to show; in the others the X1 and X2 labels stand without
    // numbers.
    if (xyMap) {
        dc.setPen(QColor(0, 255, 0));
        DrawTextAt(dc, 5, line, xText("X=", kAtMouse, plotX, true));
    }
    dc.setPen(Qt::black);
    DrawTextAt(dc, 185, line, xText("X1=", kAtCursor1, CursorX1PlotX - kCursorReadOffset, cursors && xyMap));
    dc.setPen(QColor(255, 0, 0));
    DrawTextAt(dc, 358, line, xText("X2=", kAtCursor2, CursorX2PlotX - kCursorReadOffset, cursors && xyMap));
    line += kReadoutLineHeight;
    drawTimeLine(dc, line, cursors);
    return line + kReadoutLineHeight;
}

}  // namespace

// Finds the map row whose band holds y, counting bands from the origin. With origin 0, step 10 and
// first 2, row 2 covers 10 to 20 and row 3 covers 20 to 30, so y = 25 gives 3. Both ends count, so
// y = 20 goes to row 2. A negative step matches no row; 0 means none.
int MapRowAt(int area, double y, uint8_t which, int32_t c, int first, int last) {
    const int n = CountedSlots(area);
    if (n < 2) return 0;
    const double origin = CurveValueAtCursor(area, n - 1, which, c);
    const double step = CurveValueAtCursor(area, n, which, c);
    for (int k = std::max(first, 1); k <= std::min(last, n); ++k) {
        const double at = origin + (k - first + 1) * step;
        if (at >= y && at <= y + step) return k;
    }
    return 0;
}

// Paints the table for the mouse position into ReadoutDC and places ValueDisplayBox. True tells
// the caller that the picture is ready to be copied.
bool DrawValueDisplay(QPoint mouse) {
    if (OnlineReadBusy || ReadoutDC.isNull()) return false;
    // With the view paused an unchanged mouse needs no new table, unless another readout used the picture.
    if (ViewPaused && mouse == LastReadoutPos && !YMarkOn && !ShowY1Y2 && ValueDisplayArea != 0) return true;
    LastReadoutPos = mouse;
    const int area = AreaAtPoint(mouse.x(), mouse.y(), false);
    ValueDisplayArea = static_cast<uint8_t>(area);
    if (area == 0 || nearPictureEdge(mouse)) return false;
    clearReadout();
    QPainter dc(&ReadoutDC);
    dc.setFont(PanelFonts().ReadoutPlain);
    dc.setPen(Qt::white);
    const int plotX = PanelXToPlotX(mouse.x());
    MouseTime = InterpolateByIndex(plotX, 1, PlotWidth, ViewBeginTime, ViewEndTime);
    const TAreaSettings& settings = AreaSettings[area];
    const bool map =
        settings.MapView == 1 || settings.MapView == 2 || settings.XYMapView == 1 || settings.XYMapView == 2;
    if (map) {
        ValueDisplayBox.Height = drawMapReadout(dc, area, mouse, plotX);
        placeValueDisplay(mouse);
        return true;
    }
    const std::array<std::pair<int, const char*>, 6> header{
        {{0, "Name"}, {170, "Y"}, {245, "Y1"}, {320, "Y2"}, {395, "Y2-Y1"}, {470, "Unit"}}};
    for (const auto& [x, text] : header) DrawTextAt(dc, x, 0, QString::fromLatin1(text));
    int line = 15, rows = 0;
    // Unused slots are passed over and do not count towards the row limit.
    for (int slotNumber = 1; slotNumber <= CountedSlots(area) && rows < kValueDisplayMaxRows; ++slotNumber) {
        TCurveSlot& slot = CurveSlots[area][slotNumber];
        if (!IsCurveSlotUsed(slot)) continue;
        ++rows;
        const TCurveBufferInfo* info = CurveBufferOf(slot);
        dc.setPen(ColorFromColorRef(info != nullptr ? info->Color : 0));
        char name[256];
        std::snprintf(name, sizeof name, "%-28s", slot.Name.str().c_str());
        DrawTextAt(dc, 0, line, PanelText(name));
        std::string atMouse, y1, y2, diff;
        if (!CurveHoldsSamples(slot)) {
            // No value to show: blank columns, the unit still beside them.
            atMouse = y1 = y2 = std::string(12, ' ');
            diff = std::string(16, ' ');
        } else if (slot.ValueKind == kValueKindText) {
            auto text12 = [](const std::string& t) { return padded(t, 12); };
            atMouse = text12(TextValueAtCursor(area, slotNumber, kAtMouse, plotX));
            y1 = text12(CursorY1Texts[area][slotNumber]);
            y2 = text12(CursorY2Texts[area][slotNumber]);
            diff = std::string(16, ' ');
        } else {
            // The cursor columns come from stored values, so these have to be up to date before
            // the draw; only the mouse column is looked up here.
            const float a = CursorY1Values[area][slotNumber], b = CursorY2Values[area][slotNumber];
            atMouse = valueText(slot, CurveValueAtCursor(area, slotNumber, kAtMouse, plotX));
            y1 = valueText(slot, a);
            y2 = valueText(slot, b);
            diff = valueText(slot, b - a);
        }
        DrawTextAt(dc, 170, line, PanelText(atMouse));
        DrawTextAt(dc, 245, line, PanelText(y1));
        DrawTextAt(dc, 320, line, PanelText(y2));
        DrawTextAt(dc, 395, line, PanelText(diff));
        DrawTextAt(dc, 470, line, PanelText(padded(slot.Unit.str(), 4)));
        line += kReadoutLineHeight;
    }
    dc.setPen(Qt::white);
    dc.drawLine(0, line + 1, kValueDisplayWidth, line + 1);
    drawTimeLine(dc, line + 3, true);
    // The time line starts at 18 pixels plus the rows, which leaves it 12 pixels of this height.
    // The height must be set before the box is placed.
    ValueDisplayBox.Height = kReadoutLineHeight * rows + 30;
    placeValueDisplay(mouse);
    return true;
}

// Lists the value each Y scale gives the point's height. The area is written even when the result
// is false, and the box is filled only once the lines are drawn.
bool DrawHeightReadout(QPoint point, TReadoutBox& box, int16_t& areaOut) {
    const int area = AreaAtPoint(point.x(), point.y(), true);
    areaOut = static_cast<int16_t>(area);
    if (area == 0 || nearPictureEdge(point) || CountedSlots(area) == 0 || ReadoutDC.isNull()) return false;
    clearReadout();
    QPainter dc(&ReadoutDC);
    dc.setFont(PanelFonts().ReadoutPlain);
    int lines = 0;
    size_t longest = 0;
    int16_t previousCurve = 0;
    for (int slotNumber = 1; slotNumber <= CountedSlots(area); ++slotNumber) {
        const TCurveSlot& slot = CurveSlots[area][slotNumber];
        // One line per Y scale.
        if (slot.CurveNumber <= 0 || slot.CurveNumber == previousCurve) continue;
        // Compares with the last numbered slot only, so curves sharing a scale merge when they are
        // neighbours: numbers 3, 3, 5 give two lines, but 3, 5, 3 give three.
        previousCurve = slot.CurveNumber;
        const TCurveBufferInfo* info = CurveBufferOf(slot);
        if (info == nullptr) continue;
        const double value = valueAtHeight(area, slot, point.y());
        const std::string text = FormatByMagnitude(static_cast<float>(value), kReadoutLimit, slot.Decimals);
        dc.setPen(ColorFromColorRef(info->Color));
        DrawTextAt(dc, 0, lines * kReadoutLineHeight, PanelText(text));
        longest = std::max(longest, text.size());
        ++lines;
    }
    // Six pixels are allowed per character, so a longest text of 8 gives 48.
    ReadoutTextWidth = static_cast<int32_t>(6 * longest);
    // The box stands on the point: its lower edge is at the point's height and it grows upwards
    // with the number of lines.
    box = {point.x(), point.y() - kReadoutLineHeight * lines, kReadoutLineHeight * lines};
    return lines > 0;
}

namespace {

// Copies the readout picture with its background left out, and marks the point's height across the plot.
void layHeightReadout(QImage& back, const TReadoutBox& box, int area, int y) {
    const QRect from(0, 0, std::max(ReadoutTextWidth, 1), box.Height);
    const QImage picture = ReadoutDC.copy(from);
    QPainter dc(&back);
    for (int row = 0; row < picture.height(); ++row)
        for (int col = 0; col < picture.width(); ++col) {
            const QRgb pixel = picture.pixel(col, row);
            // Only an exact match is left out; pixels blended at the edges of letters are copied.
            if (pixel != kReadoutBackground.rgb()) {
                const QPoint at(box.X + col, box.Y + row);
                // The box can reach past the top or right of the picture, where there is no pixel
                // to set.
                if (back.rect().contains(at)) back.setPixel(at, pixel);
            }
        }
    // A bar three pixels high, centred on y.
    dc.fillRect(QRect(AreaPlotLefts[area], y - 1, PlotWidth, 3), kReadoutBackground);
}

}  // namespace

void ComposeReadouts(QImage& back) {
    if (back.isNull()) return;
    if (ValueDisplayOn && DrawValueDisplay(ReadoutMousePos)) {
        QPainter dc(&back);
        dc.drawImage(QPoint(ValueDisplayBox.X, ValueDisplayBox.Y), ReadoutDC,
                     QRect(0, 0, kValueDisplayWidth, ValueDisplayBox.Height));
    }
    int16_t area = 0;
    // Reuses ValueDisplayBox, which is possible because the table above has already been copied.
    // The area goes to a local variable, so ValueDisplayArea keeps the table's area.
    if (YMarkOn && DrawHeightReadout(ReadoutMousePos, ValueDisplayBox, area))
        layHeightReadout(back, ValueDisplayBox, area, ReadoutMousePos.y());
    if (ShowY1Y2) {
        if (DrawHeightReadout(Y1CursorPoint, Y1ReadoutBox, Y1ReadoutArea))
            layHeightReadout(back, Y1ReadoutBox, Y1ReadoutArea, Y1CursorPoint.y());
        if (DrawHeightReadout(Y2CursorPoint, Y2ReadoutBox, Y2ReadoutArea))
            layHeightReadout(back, Y2ReadoutBox, Y2ReadoutArea, Y2CursorPoint.y());
    }
}

// Only stores the points; they appear when RedrawLegendArrow next runs with a painter.
void DrawLegendArrow(const TLegendArrow& points) {
    LegendArrow = points;
}

void RedrawLegendArrow(QPainter& painter) {
    // The zeros left by ResetReadoutState also end here, so a reset removes the arrow from later
    // paints.
    if (std::all_of(LegendArrow.begin(), LegendArrow.end(), [](int32_t c) { return c <= 0; })) return;
    const TLegendArrow& a = LegendArrow;
    const QPoint triangle[3] = {{a[0], a[1]}, {a[2], a[3]}, {a[4], a[5]}};
    const QPoint stem[3] = {{a[6], a[7]}, {a[8], a[9]}, {a[10], a[11]}};
    painter.save();
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawPolygon(triangle, 3);
    painter.drawPolyline(stem, 3);
    painter.restore();
}

}  // namespace qor
