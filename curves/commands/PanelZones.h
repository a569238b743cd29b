#pragma once
// Which place of the curve panel a panel position hits: the plot of an area, its time strip, the band under
// it that resizes it or moves the view, its Y scales and the legend handles of its curves. Every test uses
// the layout of the last refresh (curves/PanelState.h) and strict bounds unless said otherwise.
#include <cstdint>

namespace qor {

// First area in use whose zone holds the point; 0 when none.
int AreaWithPlotAt(int x, int y);
int AreaWithPlotOrStripAt(int x, int y);  // the plot and the time strip under it
int AreaWithTimeStripAt(int x, int y);
int AreaWithResizeBandAt(int x, int y);   // the 5 rows under the area, across its whole column
int AreaWithMoveBandAt(int x, int y);     // the rows under those, where the view is moved
int AreaWithYScaleStripAt(int x, int y);  // the Y-scale column left of the plot, as high as the area
// True when the point lies below the last area (inside the last area's plot range, below the drawn picture
// and below that area).
bool BelowLastArea(int x, int y);

// The i-th distinct non-zero curve number of the area in slot order (a number counted again only when it
// differs from the previous slot's); 0 when there is none.
int NthCurveNumber(int area, int i);

struct TYScaleHit {
    int Area = 0;
    int CurveNumber = 0;
};
// The Y scale under the point: the common scale of a one-scale area picks the area's first curve number,
// else the i-th scale column picks the i-th curve number.
TYScaleHit YScaleAt(int x, int y);

// Row 1..AreaCurveCounts of the legend handle under the point (bounds included for a press, strict for a
// hover); 0 when none or while the variable names are hidden.
int LegendHandleAt(int area, int x, int y, bool press);

}  // namespace qor
