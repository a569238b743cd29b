#pragma once
// Where the cursors stand beyond CursorX1Pos and CursorX2Pos (curves/PanelState.h): the x cursors folded
// onto the plot, their positions at the last toggle, and the points of the horizontal cursors y1 and y2.
// Written by the view toggles and the mouse; read by the composition and the readouts.
#include <cstdint>

namespace qor {

extern int32_t CursorX1PlotX;  // CursorX1Pos folded onto the plot of the first column
extern int32_t CursorX2PlotX;
extern int32_t CursorX1Previous;  // one less than the x positions at the last toggle of the x cursors
extern int32_t CursorX2Previous;
extern int32_t CursorY1Pos;  // panel y of the y1 and y2 cursors
extern int32_t CursorY2Pos;
extern int32_t CursorY1X;  // panel x where their lines start
extern int32_t CursorY2X;
extern int16_t Y1ReadoutArea;  // area of the y1 / y2 cursor point (0 none)
extern int16_t Y2ReadoutArea;

// Folds a panel x onto the plot of the first area column: whole column widths are taken off while x lies
// right of the first column, then the frame border and the strips left of the plot.
int32_t FoldPanelXToPlotX(int32_t x);

void ResetCursorPositions();

}  // namespace qor
