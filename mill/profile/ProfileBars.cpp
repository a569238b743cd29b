/*
 * Turns the curve values at the dragged cursor into bar rectangles, colours and five scale texts.
 * Both picture functions find the first area in their view, read the width start and interval,
 * choose a half width, and let placeBars lay out the zones with a callback that gives height and
 * colour. The bars are first placed from the top edge, so standOnBottom has to run after
 * placeBars. All inputs are shared view state, read anew on each call.
 */
#include "mill/profile/ProfileBars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curves/PanelState.h"
#include "curves/drawing/CurveScaling.h"
#include "curves/drawing/ProfileColors.h"
#include "curves/drawing/ProfileMapDrawing.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

// A zone with exactly this value gets no bar in the flatness picture.
constexpr double kFlatnessHidden = -1;
constexpr int kBarIUnitText = 972;

std::string barText(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The first area in use whose map over time or over length is of that kind; the layout of its curves.
bool profileArea(int kind, int& area, TProfileMapLayout& layout) {
    // Areas count from 1. MapView is tested first in effect: if both views of an area are of this
    // kind, the layout for MapView is taken, as the second argument is true just when MapView
    // differs.
    const int areas = std::min<int>(CountUsedAreas(), kAreaCount);
    for (int a = 1; a <= areas; ++a) {
        const TAreaSettings& s = AreaSettings[a];
        if (s.MapView != kind && s.XYMapView != kind) continue;
        area = a;
        layout = ProfileMapLayout(a, s.MapView != kind);
        return true;
    }
    return false;
}

// The value of a slot at the cursor being dragged (x2 while x2 is dragged, else x1).
double cursorValue(int area, int slot) {
    if (!IsValidSlot(slot)) return std::nan("");
    return X2Grabbed != 0 ? CursorY2Values[area][slot] : CursorY1Values[area][slot];
}

// Follows the same choice of cursor as cursorValue, so the crown limits belong to the sample whose
// values are drawn; -1 stands for a slot without a curve.
int64_t cursorSample(int area, int slot) {
    const TCurveSlot* curve = CurveSlotAt(area, slot);
    if (curve == nullptr) return -1;
    return X2Grabbed != 0 ? curve->CursorSample2 : curve->CursorSample1;
}

double finiteOrZero(double value) {
    return std::isfinite(value) ? value : 0;
}

// The bars of the zones: bar i from the strip position s + i d to the next, across -h .. +h; `height`
// gives a zone's bar height in pixels (false: no bar).
template <typename Bar>
void placeBars(const TProfileMapLayout& layout, int area, int width, double start, double interval,
               double half, TProfileBarPicture& out, Bar bar) {
    // Strip position -half maps to 0 and +half to the width. With width 292, start -900, interval
    // 100 and half 1000, bar 0 begins at 14.6 and ends at 29.2 before TruncPixel. Neighbours use
    // the same edge, so no gap opens between them.
    auto edge = [&](int i) { return TruncPixel(width * (start + i * interval + half) / (2 * half)); };
    for (int i = 0; i < layout.ZoneCount; ++i) {
        const double value = cursorValue(area, layout.FirstZoneSlot + i);
        int height = 0;
        QRgb color = 0;
        // A skipped zone leaves its place empty; the others keep their positions because each edge
        // comes from the zone index.
        if (!std::isfinite(value) || !bar(value, height, color) || height <= 0) continue;
        const int left = edge(i);
        const int right = edge(i + 1);
        // A missing interval has become 0 by now, which makes all edges equal, so no bar is added.
        if (right <= left) continue;
        out.Bars.push_back({QRect(left, 0, right - left, height), color});
    }
}

void standOnBottom(TProfileBarPicture& out, int clientHeight) {
    for (TProfileBar& bar : out.Bars) {
        // Taller bars are cut to the window: in a height of 93, a bar of 120 becomes 93 with top
        // 0, and one of 40 gets top 53.
        const int height = std::min(bar.Rect.height(), clientHeight);
        bar.Rect = QRect(bar.Rect.left(), clientHeight - height, bar.Rect.width(), height);
    }
}

}  // namespace

double ProfileHalfWidth(double start, double interval, int zones, bool flatness) {
    const double s = std::fabs(finiteOrZero(start));
    // Start -900, interval 100 and 19 zones give max(900, 1800 - 900) = 900, raised to 1000. The
    // comparison is strict, so exactly 1000 becomes 1200. A value of 1300 becomes 1600 for
    // flatness but stays 1300 for crown. The result is at least 500, so placeBars can divide by
    // it.
    double half = std::max(s, (zones - 1) * finiteOrZero(interval) - s);
    for (const double standard : {500.0, 800.0, 1000.0, 1200.0, 1600.0}) {
        if (standard == 1600.0 && !flatness) break;
        if (standard > half) return standard;
    }
    return half;
}

bool FlatnessBarPicture(int clientWidth, int clientHeight, TProfileBarPicture& out) {
    int area = 0;
    TProfileMapLayout layout;
    // Tested before out is reset, so a false result leaves the caller's picture untouched.
    if (!profileArea(1, area, layout)) return false;
    out = TProfileBarPicture{};
    const double start = finiteOrZero(cursorValue(area, layout.StartSlot));
    const double interval = finiteOrZero(cursorValue(area, layout.IntervalSlot));
    const double half = ProfileHalfWidth(start, interval, layout.ZoneCount, true);
    const double scaleMax = FlatnessScaleMax(area);
    const double scaleMin = AreaSettings[area].FlatnessMin;
    placeBars(layout, area, clientWidth, start, interval, half, out,
              [&](double value, int& height, QRgb& color) {
                  if (value == kFlatnessHidden) return false;
                  // A value of 20 on a maximum of 50 in a window 93 high gives 37.2 before
                  // TruncPixel.
                  height = TruncPixel(clientHeight * value / scaleMax);
                  color = FlatnessColor(scaleMin, scaleMax, value);
                  return true;
              });
    standOnBottom(out, clientHeight);
    const std::string unit = " " + LangText(LangSection::Label, kBarIUnitText);
    // The order is that of the labels in the window: middle, left edge, right edge, top, bottom.
    out.Labels = {barText("%.0f", scaleMax / 2) + unit, barText("-%.0f", half), barText("+%.0f", half),
                  barText("%.0f", scaleMax) + unit, barText("%.0f", scaleMin) + unit};
    return true;
}

bool CrownBarPicture(int clientWidth, int clientHeight, TProfileBarPicture& out) {
    int area = 0;
    TProfileMapLayout layout;
    if (!profileArea(2, area, layout)) return false;
    out = TProfileBarPicture{};
    const double start = finiteOrZero(cursorValue(area, layout.StartSlot));
    const double interval = finiteOrZero(cursorValue(area, layout.IntervalSlot));
    const double half = ProfileHalfWidth(start, interval, layout.ZoneCount, false);
    const double target = cursorValue(area, layout.TargetSlot);
    const TCrownLimits limits =
        CrownLimits(cursorSample(area, layout.TargetSlot), area, layout.TargetSlot, finiteOrZero(target));
    const double range = limits.Upper - limits.Lower;
    // Equal limits leave no scale to stand a bar on: the window shows the texts without bars.
    if (std::isfinite(range) && range != 0)
        placeBars(layout, area, clientWidth, start, interval, half, out,
                  [&](double value, int& height, QRgb& color) {
                      // Measured from the lower limit: with limits 20 and 60, a value of 45 in a
                      // height of 93 gives 93 * 25 / 40, about 58. With the upper limit above the
                      // lower one, a value below the lower limit comes out negative and placeBars
                      // leaves it out.
                      height = TruncPixel(clientHeight * (value - limits.Lower) / range);
                      color = CrownColor(limits.Lower, target, limits.Upper, value);
                      return true;
                  });
    standOnBottom(out, clientHeight);
    out.Labels = {barText("%.0f", target), barText("-%.0f", half), barText("+%.0f", half),
                  barText("%.2f", limits.Upper), barText("%.2f", limits.Lower)};
    return true;
}

// Integer division drops fractions: a height of 93 gives lines at 23, 46 and 69, a width of 292
// gives 73, 146 and 219.
TProfileBarFrame ProfileBarFrame(int clientWidth, int clientHeight, int label1Height) {
    TProfileBarFrame f;
    f.Shape1Top = clientHeight / 2;
    f.Shape3Top = 3 * clientHeight / 4;
    f.Shape4Top = clientHeight / 4;
    f.Shape2Left = clientWidth / 2;
    f.Shape5Left = clientWidth / 4;
    f.Shape6Left = 3 * clientWidth / 4;
    f.Label1Top = f.Shape1Top - label1Height / 2;
    f.LabelLeft = f.Shape2Left + 2;
    return f;
}

}  // namespace qor
