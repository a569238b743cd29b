#pragma once
// What surrounds the curves of an area: the Y scales left of the plot, the horizontal level lines with
// their value labels, the vertical grid, the labels of the horizontal axis, the bar column right of the
// plot. Positions are in area-picture coordinates: x from the left edge of the area column, y from the top
// of the area; the plot spans x = left + YScaleWidth .. + plot width and y = 0 .. H, and the 13-pixel strip
// under y = H holds the axis labels.
//
// Each drawing routine has a plain companion that computes the positions and texts, so that the layout of
// the decorations can be checked without painting.
#include <QColor>
#include <QPainter>
#include <QPen>

#include <climits>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

// ---- Curve look ----
QColor CurveColor(const TCurveBufferInfo& buffer);
QPen CurvePen(const TCurveBufferInfo& buffer);  // solid, the buffer's line width (1..8)

// ---- Views ----
bool AreaUsesSpectrumRange(int area);  // FFT amplitude, phase, dB and the FFT filter views
bool AreaXFromFirstCurve(int area);    // X-Y, length-aligned and X-Y map views: slot 1 is the X axis
bool AreaIsTimeView(int area);         // the horizontal axis shows the view time
// The display range a scale or label shows for a slot: the spectrum range in the spectrum views.
void SlotScaleRange(int area, const TCurveBufferInfo& buffer, double& max, double& min);

// ---- Y scales ----
struct TScaleTick {
    int Y = 0;
    std::string Text;
};
struct TScaleGroup {
    int Slot = 0;  // first slot of the group
    int X = 0;     // x of the scale line
    std::vector<TScaleTick> Ticks;
};
// The scale groups DrawYAxisScale draws; empty when the area gets no scales.
std::vector<TScaleGroup> YScaleGroups(int area, int left, int height);
void DrawYAxisScale(int area, QPainter& dc, int left, int height);

// ---- Horizontal level lines and their labels ----
struct TLevelLabel {
    int X = 0;  // start of the text
    int Y = 0;
    int Slot = 0;
    std::string Text;
};
std::vector<TLevelLabel> LevelLabels(int area, int left, int height);
// The level lines across the plot (DrawLevelGridLines), then their labels left of it (DrawCurveLevelTexts).
void DrawCurveLevelLabels(int area, QPainter& dc, int left, int height, int plotWidth);
// The level lines over the plot's columns fromColumn..toColumn only, where given.
void DrawLevelGridLines(int area, QPainter& dc, int left, int height, int plotWidth, int fromColumn = 0,
                        int toColumn = INT_MAX);
void DrawCurveLevelTexts(int area, QPainter& dc, int left, int height);
// The room the widest of those labels takes in the font they are drawn in; 0 when none is drawn. A label
// ends where the plot begins, so a strip left of the plot narrower than this cuts its first digits.
int LevelLabelsWidth(int area, int height);

// ---- Vertical grid ----
// x of the grid lines of a time view (every 50 pixels, moving with GridPhaseMs), strictly inside the plot.
std::vector<int> TimeGridLineXs(int left, int plotWidth, double spanMs);
// The time grid lines over the plot's columns fromColumn..toColumn only, where given.
void DrawTimeGridLines(int area, QPainter& dc, int height, int plotWidth, int left, double viewBegin,
                       double viewEnd, double spanMs, int fromColumn = 0, int toColumn = INT_MAX);
void DrawPlainGridLines(int area, QPainter& dc);
// The same with every position from the arguments (scale: the width of the Y-scale column), for views that
// lay their areas out themselves, such as the report pictures: the time grid from y = H up, and the grid
// every 50 pixels from the area's height up.
std::vector<int> TimeGridLineXs(int left, int scale, int plotWidth, double spanMs);
void DrawTimeGrid(int area, QPainter& dc, int left, int H, int plotWidth, int scale, double spanMs,
                  int fromColumn = 0, int toColumn = INT_MAX);
std::vector<int> VerticalGridLineXs(int left, int plotWidth, int scale);
void DrawVerticalGridLines(int area, QPainter& dc, int left, int H, int plotWidth, int scale);

// ---- Horizontal axis labels ----
struct TAxisLabel {
    int X = 0;
    std::string Text;
};
std::vector<TAxisLabel> TimeLabels(int area, int left, int plotWidth, double viewBegin);
std::vector<TAxisLabel> TimeLabels(int area, int left, int scale, int plotWidth, double viewBegin);
// Blue; green in time align, red in X-Y, yellow in X-Y align (a later one wins).
QColor TimeAxisLabelColor(int area);
void DrawTimeLabels(int area, QPainter& dc, QColor background, int height, int plotWidth, int left,
                    int columnWidth, double viewBegin, double viewEnd);
// The labels of the time strip (13 pixels under H, filled with the background over stripWidth) with the
// label font and every position from the arguments.
void DrawTimeAxisLabels(int area, QPainter& dc, int stripWidth, QColor background, int H, int plotWidth,
                        int scale, int left, double viewBegin);
// Labels every 100 pixels at the column centres 100 i + 50, for the aligned, X-Y and spectrum views.
enum class TAxisKind { AlignedTime, Value, Frequency };
std::vector<TAxisLabel> HundredPixelLabels(int area, TAxisKind kind, double first, double second);
void DrawAlignedTimeLabels(int area, QPainter& dc, double begin, double end);
void DrawValueAxisLabels(int area, QPainter& dc, double min, double max);
void DrawFrequencyLabels(int area, QPainter& dc, double low, double high);

// ---- Bar column ----
// Stores LastCurveY / CurveTopMargin of the slot and, while BarGraphOn, draws its bar.
void DrawCurveBar(int y, int area, int height, int plotWidth, int left, QPainter& dc, int topMargin,
                  int slot);
// The same with the Y-scale column's width from the arguments.
void DrawCurveBar(int y, int area, int slot, int height, int plotWidth, int scale, int left, QPainter& dc,
                  int topMargin);

}  // namespace qor
