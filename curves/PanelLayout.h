#pragma once
// Layout of the curve panel: the heights of the areas, their columns, the widths of the strips and plots
// and the positions of every area, computed from the size of the scrolling frame that holds the panel.
// Writes the geometry globals of curves/PanelState.h and the height, fixed-height and column fields of the
// areas' settings.
#include <cstdint>

#include "curves/PanelState.h"

namespace qor {

// The scrolling frame the panel sits in: its outer size and the height of its visible client part.
struct TFrameSize {
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ClientHeight = 0;
};

// AreaYScaleModes (Y-scale groups per area: runs of used slots with the same curve number above 0),
// MaxYScaleCount and MaxAreaCurveCount.
void CountAreaYScales();
// ColumnAreaCounts[c] := the used areas whose column is c (1..4).
void CountColumnAreas();
// Computes the whole layout for the frame; the areas in use are 1..AreaCount.
void LayoutAreas(const TFrameSize& frame);

// Column 1..4 under panel x, or 0 with one column or left of every column's plot.
int ColumnAtX(int x);
// True when the area draws its own 13-pixel time strip: the lowest area of its column in a view whose
// horizontal axis is the time.
bool AreaShowsOwnTimeStrip(int area);
// True when the composition copies the area's time strip (its own, or any view with a non-time X axis).
bool AreaStripIsComposed(int area);
// True when any view flag other than the standard time view is set.
bool AreaHasNonStandardView(int area);

// Where the per-area controls go: the "X" button (a square of LeftStripWidth - 4 at its top left) and the
// two move bars (3 pixels wide, under the button).
struct TAreaControlPlacement {
    TPixelRect CloseButton;
    TPixelRect MoveBar1;
    TPixelRect MoveBar2;
};
TAreaControlPlacement AreaControlPlacement(int area);
// Where the controls of areas that are not in use are parked.
inline constexpr int kParkedControlY = -6000;

// Statistics-grid row that belongs to the selected area (its last curve, or its first when the grid is
// shorter); -1 when neither fits the grid's row count.
int StatGridRowForArea(int selectedArea, int rowCount);

}  // namespace qor
