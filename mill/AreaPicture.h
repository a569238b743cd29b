#pragma once
// Pictures of one curve area for the reports: the area drawn with the look of the panel's time view, but
// for a picture width, plot size and time window the report chooses. The caller owns the painter (on a
// picture of e.g. 1050 x 336) and the picture's height is H + 13: the strip under the plot holds the time
// labels. DrawAreaToDC is for data with a fixed sample period, DrawAreaToDCStamped for data that carry a
// time stamp per sample.
#include <QPainter>

#include <array>
#include <cstdint>

namespace qor {

// The four event times (date-times) the step-response test marks in its pictures.
extern std::array<double, 4> StepEventTimes;

// low when value is not above min, high when it is at or above max, else the linear position between
// them (truncated); low when the range is empty or reversed.
int32_t ProportionalIndex(int32_t low, int32_t high, double max, double min, double value);

void DrawAreaToDC(int16_t area, QPainter& dc, int32_t width, double t0, double t1, int32_t H, int32_t W,
                  bool stepLines);
void DrawAreaToDCStamped(int16_t area, QPainter& dc, int32_t width, double t0, double t1, int32_t H,
                         int32_t W, bool stepLines);

// The picture of an area as the reports take it: width x height pixels, plot height height - 13.
QImage AreaPicture(int16_t area, int32_t width, int32_t height, double t0, double t1, bool stepLines);

}  // namespace qor
