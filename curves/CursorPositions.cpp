/*
 * Holds the shared positions of the panel's x and y cursors, all zero at start and after a reset,
 * and maps a panel x to the plot of the first column.
 */
#include "curves/CursorPositions.h"

#include "curves/PanelState.h"

namespace qor {

int32_t CursorX1PlotX = 0;
int32_t CursorX2PlotX = 0;
int32_t CursorX1Previous = 0;
int32_t CursorX2Previous = 0;
int32_t CursorY1Pos = 0;
int32_t CursorY2Pos = 0;
int32_t CursorY1X = 0;
int32_t CursorY2X = 0;
int16_t Y1ReadoutArea = 0;
int16_t Y2ReadoutArea = 0;

int32_t FoldPanelXToPlotX(int32_t x) {
    // A column width of 0 (before the first layout) would never end the loop.
    if (AreaColumnWidth > 0) {
        const int64_t first = static_cast<int64_t>(FrameBorder) + AreaColumnWidth;
        // Rounds up: with a border of 2 and columns of 100, x 250 loses (148 + 99) / 100 = 2
        // widths and becomes 50.
        if (x > first)
            x -= static_cast<int32_t>((x - first + AreaColumnWidth - 1) / AreaColumnWidth) * AreaColumnWidth;
    }
    return x - FrameBorder - LeftStripWidth - YScaleWidth;
}

void ResetCursorPositions() {
    CursorX1PlotX = CursorX2PlotX = CursorX1Previous = CursorX2Previous = 0;
    CursorY1Pos = CursorY2Pos = CursorY1X = CursorY2X = 0;
    Y1ReadoutArea = Y2ReadoutArea = 0;
}

}  // namespace qor
