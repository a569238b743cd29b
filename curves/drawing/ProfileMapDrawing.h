#pragma once
// The flatness and crown colour maps: an area whose zone curves measure the strip across its width is shown
// as one band per zone, coloured by the zone's value, over time or over a length curve (the X-Y maps), for
// data with a fixed sample period and for time-stamped data. The bands are written straight into the
// area picture one pixel column at a time: the samples that fall into one column only raise its maximum,
// so the cost is one pass over the shown samples and one rectangle per column and zone.
//
// Curve roles by slot (n = the area's curve count): zones first (from slot 2 over a length curve in slot
// 1), then the crown target (crown maps only), the width start position and the width interval in the last
// two slots. Zone z covers the strip positions start + (z - 1) x interval .. start + z x interval.
#include <QImage>

#include <cstdint>

namespace qor {

struct TProfileMapLayout {
    int Kind = 0;             // 0 no map, 1 flatness, 2 crown
    bool OverLength = false;  // X-Y map: slot 1 is the length curve, the horizontal axis
    int ZoneCount = 0;        // 0 or less: no zones
    int FirstZoneSlot = 1;
    int TargetSlot = 0;  // crown target; 0 in the flatness maps
    int StartSlot = 0;
    int IntervalSlot = 0;
};
// The roles of the area's curves in its map over time (MapView) or over length (XYMapView).
TProfileMapLayout ProfileMapLayout(int area, bool overLength);

// The top of the flatness colour scale of an area: its FlatnessMax, or 150 when that is below 0.01.
double FlatnessScaleMax(int area);

// The four drawers; they draw the area for its window AreaViewBegin..AreaViewEnd.
void DrawMapTimeBase(int area);
void DrawXYMapTimeBase(int area);
void DrawMapRealtime(int area);
void DrawXYMapRealtime(int area);

// On by default: where sample positions rise, the bands are found column by column. Off, every sample is
// walked one by one (the plain road the tests hold the column search against).
void SetProfileColumnRuns(bool on);

// Installs the map and mold-width drawers into the panel's graph-mode hooks.
void InstallProfileDrawers();

// Fills the rectangle of columns x0..x1 - 1 and rows y0..y1 - 1 (either order) of an RGB32 picture, clipped
// to `clip`; a rectangle without width or height writes nothing.
void FillPictureRect(QImage& image, int32_t x0, int32_t x1, int32_t y0, int32_t y1, QRgb color,
                     const QRect& clip);

// The largest of n samples, NaN left out; -3.4e38 when there is none.
float ColumnMaximum(const float* values, int64_t n);

}  // namespace qor
