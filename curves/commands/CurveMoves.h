#pragma once
// Rearranging the panel by drag: a curve released after a drag of its legend handle changes its row,
// joins another area, becomes a new area below another or at the end; an area dragged by its move bar
// merges into another area or moves below another one. The row arithmetic is plain functions; the two
// entry points carry out a whole release or area move.
#include <cstdint>

namespace qor {

// Where a release over the legend rows lands: the row under the point and whether the point lies on its
// upper half (insert before) or its lower half (insert after). Row 0 when no row is under the point.
struct TLegendDrop {
    int Area = 0;
    int Row = 0;
    bool Before = false;
};
TLegendDrop LegendDropAt(int x, int y);

// Moves the curve of row `from` to row `to` of the area; the rows between close up.
void MoveRowWithinArea(int area, int from, int to);
// Gives a number curve at `row` the curve number of the neighbour row when that is a number curve, else
// the smallest number no other curve of the area carries. Bit and text curves keep theirs.
void JoinCurveNumber(int area, int row, int neighbourRow);

// The release of a legend handle dragged from row `slot` of area `sourceArea` (pressed in area
// `pressedArea`) at panel point (x, y).
void MoveCurveByDrag(int sourceArea, int slot, int pressedArea, int x, int y);
// The area whose move bar was pressed (0 none); the next panel mouse move moves it and clears this.
extern int32_t AreaMovePending;
// The first panel mouse move after the move bar of area `sourceArea` was pressed.
void MoveAreaByDrag(int sourceArea, int x, int y);

}  // namespace qor
