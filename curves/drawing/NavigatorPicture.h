#pragma once
// The navigator's picture: the curves of area 1 over the whole loaded range, drawn into a picture of the
// navigator's size, with the Y scale at the left and the time labels in the 13 pixels below. However many
// samples fall into one pixel column, a number curve draws at most one vertical stroke there (the extent of
// the column's values) and one join to the column before. The statistics window lays the view frame over it.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <utility>

namespace qor {

// The navigator's picture, made anew at every drawing; the statistics window draws the view frame over it.
extern QImage NavigatorBackground;

// Navigator marks (x of the view's begin and end over the navigator picture) and the request of the
// statistics window to draw the navigator overview again.
extern int32_t NavigatorX1;
extern int32_t NavigatorX2;
extern bool NavigatorRedrawRequested;

// The width of the navigator's Y strip left of its plot: the panel's Y-scale width, or more where the
// navigator's last drawing needed room for a wider level label.
int NavigatorScaleWidth();
// Plot of a navigator of that size: width - NavigatorScaleWidth() - RightStripWidth by height - 13.
int NavigatorPlotWidth(int width);
int NavigatorPlotHeight(int height);

// Curves with a fixed sample period over begin..end (date-times). area is always 1.
void DrawNavigatorTimeBase(int area, int width, int height, double begin, double end);
// Time-stamped curves over begin..end.
void DrawNavigatorRealtime(int area, int width, int height, double begin, double end);

// After the areas were drawn: the marks of the view over the navigator (the plot `markMargin` pixels
// narrower) unless the user drags the frame, then the overview of area 1, drawn anew with `draw` only while
// the navigator page is shown and area 1's curves, the navigator's size, the loaded range or the strip
// widths changed. The drawn indexes of area 1's buffers are given back afterwards.
using TNavigatorDrawer = std::function<void(int area, int width, int height, double begin, double end)>;
inline constexpr int kNavigatorMarkMarginTimeBase = 3;
void UpdateNavigator(const TNavigatorDrawer& draw, int markMargin);

// The x of the view's begin and end over a navigator of that size, in the range it draws (the whole plot
// where the range has no span), for the view as it is now: the frame laid over the overview at every paint.
std::pair<int32_t, int32_t> NavigatorMarksOver(QSize size);

}  // namespace qor
