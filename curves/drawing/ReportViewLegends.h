#pragma once
// The furniture of the areas that the report views draw themselves, laid out like the panel's areas but
// with every position from the arguments ("left": the left strip's width, "scale": the Y-scale column's
// width, H: the height of the curve part, over the 13-pixel time strip): the rows of bit and text curves,
// the graph-mode caption and the curve legend. Each has a plain companion that tests reach.
#include <QLine>
#include <QPainter>

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

// Top of the row of a bit or text curve: rows stack upward from `bottom`, 10 pixels apart, the area's last
// non-numeric slot lowest: bottom - (N + extraRows - r) x 10 - 13, N the non-numeric slots of the area and
// r the rank of this slot among them (0 for a numeric slot).
int32_t LegendRowTop(int area, int slot, int bottom, int extraRows);

// The caption of the area's graph mode ("FFT:Amplitude", "X - Y", ...); empty in the plain time view.
std::string GraphModeCaptionText(int area);
// In red at the plot's bottom right: x = left + scale + plot width - 80 (- 120 for 21 characters or more),
// y = the area's height - 15.
void DrawGraphModeCaption(int area, QPainter& dc, int left, int H, int plotWidth, int scale);

// One legend row: its text (at most plot width / 6 characters), where it goes, and the mark that joins
// curves sharing a scale (a tick for the first of its curve number, a bracket up to the one before).
struct TLegendLine {
    int Slot = 0;
    int X = 0;
    int Y = 0;
    std::string Text;
    std::vector<QLine> Mark;  // numeric curves only
};
std::vector<TLegendLine> CurveLegendLines(int area, int left, int H, int plotWidth, int scale);
void DrawCurveLegend(int area, QPainter& dc, int left, int H, int plotWidth, int scale);

}  // namespace qor
