#pragma once
// The legend at the top left of every area (one row per curve: its channel reference, name and comment,
// and while the x1/x2 cursors are shown the curve's values at the cursors), the rectangles of the legend
// rows that the mouse handling hit-tests, and the title of the area's graph mode at the bottom right.
#include <QPainter>

#include <string>

#include "curves/PanelState.h"

namespace qor {

// Width of a legend row: 50, or 5 pixels per character (at least 50) unless LegendFixedWidth.
int32_t LegendTextWidth(const std::string& text);

// True when slot s of the area gets a legend row: a used slot with a buffer above 0, and 12 x s < H.
bool LegendRowApplies(int area, int slot);
// The row's rectangle in panel coordinates with the fixed width of 50.
TLegendRowRect LegendRowGeometry(int area, int slot);
// Widens the rectangle to the width of the row's text.
void SetLegendRowWidth(TLegendRowRect& rect, const std::string& text);

// "[port:channel]name" (with the leading number of the data file in side-by-side mode) and ":comment"
// when there is a comment.
std::string PlainCaption(int area, int slot);
// The plain caption followed by the cursor values of a number or bit curve.
std::string FullCaption(int area, int slot);
// The text ComputeLegendRows measures: the caption with the last drawn value of a number curve.
std::string LegendRowText(int area, int slot);
// The unit shown with a number curve's values: "Hz", "Degree", "DB" in the spectrum views, else its own.
std::string LegendUnit(int area, int slot);

// Draws the legend into the area picture (and the legend with cursor values into the overlay while the
// x1/x2 cursors are shown); fills LegendRowRects.
void DrawAreaCaption(int area);
// Fills LegendRowRects only.
void ComputeLegendRows(int area);

// The graph-mode title of the area; empty in the standard time view.
std::string GraphModeTitleText(int area);
void GraphModeTitle(int area, QPainter& dc);

}  // namespace qor
