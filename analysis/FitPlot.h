#pragma once
// The plot of the two fit windows: the measured points as a red polyline and the fitted curve as a blue
// one over a dotted 5 × 5 grid, with the six axis labels under and beside it.
#include <QImage>

#include <array>
#include <string>
#include <vector>

namespace qor {

inline constexpr int kFitPlotWidth = 550;
inline constexpr int kFitPlotHeight = 361;

struct TFitPlotRange {
    double Min = 0;
    double Max = 0;
};

// Labels 0 .. 5 of an axis: the minimum, four steps of a fifth of the range, the maximum.
std::array<std::string, 6> FitAxisLabels(const TFitPlotRange& range);

// Pixel of a value along an axis of the given length. A range without width places every value in the
// middle. The vertical axis grows upwards (flip).
int FitPlotPixel(double value, const TFitPlotRange& range, int length, bool flip);

// Button-face background, dotted grid at the fifths, solid axes of width 3 along the left and bottom.
void DrawEmptyFitPlot(QImage& image);

// The empty plot, then the red polyline through (xs[i], ys[i]) and, when fitted is not empty, the blue one
// through (xs[i], fitted[i]), both in point order.
void DrawFitPlot(QImage& image, const std::vector<double>& xs, const std::vector<double>& ys,
                 const std::vector<double>& fitted, const TFitPlotRange& xRange, const TFitPlotRange& yRange);

}  // namespace qor
