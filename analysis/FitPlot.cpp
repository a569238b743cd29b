/*
 * Draws measured and fitted curves into an image the caller owns and makes the matching axis
 * labels. DrawFitPlot repaints the empty plot first, which wipes the previous curves, and then
 * places both polylines with FitPlotPixel, so they share one scale.
 */
#include "analysis/FitPlot.h"

#include <QPainter>
#include <QPalette>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "model/FormatNumber.h"

namespace qor {

namespace {

constexpr float kLabelLimit = 1e8f;
constexpr uint8_t kLabelPrecision = 5;

QPolygon polyline(const std::vector<double>& xs, const std::vector<double>& vs, const TFitPlotRange& xRange,
                  const TFitPlotRange& yRange, int width, int height) {
    QPolygon points;
    // Lists of unequal length are cut to the shorter one; surplus values are not drawn.
    const size_t n = std::min(xs.size(), vs.size());
    points.reserve(static_cast<int>(n));
    for (size_t i = 0; i < n; ++i)
        points << QPoint(FitPlotPixel(xs[i], xRange, width, false),
                         FitPlotPixel(vs[i], yRange, height, true));
    return points;
}

}  // namespace

std::array<std::string, 6> FitAxisLabels(const TFitPlotRange& range) {
    std::array<std::string, 6> labels;
    for (int k = 0; k <= 5; ++k) {
        // The last label takes Max directly, so rounding in the division cannot alter it.
        const double value = k == 5 ? range.Max : range.Min + (range.Max - range.Min) * k / 5;
        labels[k] = FormatByMagnitude(static_cast<float>(value), kLabelLimit, kLabelPrecision);
    }
    return labels;
}

// For a range of 0 to 10 and a length of 550, the value 2.5 gives 137.5 and so pixel 137. With
// flip and a length of 361 it gives 361 - 90.25, pixel 270.
int FitPlotPixel(double value, const TFitPlotRange& range, int length, bool flip) {
    const double span = range.Max - range.Min;
    double offset = span != 0 && std::isfinite(span) ? (value - range.Min) * length / span : length / 2.0;
    // Has to come before the clamp, which lets NaN through to the integer cast.
    if (!std::isfinite(offset)) offset = length / 2.0;
    // Far outside values are kept within what a pixel coordinate can hold.
    offset = std::clamp(offset, -1e6, 1e6);
    return static_cast<int>(std::trunc(flip ? length - offset : offset));
}

void DrawEmptyFitPlot(QImage& image) {
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    painter.fillRect(image.rect(), QPalette().color(QPalette::Button));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int k = 1; k <= 4; ++k) {
        painter.drawLine(0, h * k / 5, w, h * k / 5);
        painter.drawLine(w * k / 5, 0, w * k / 5, h);
    }
    painter.setPen(QPen(Qt::black, 3, Qt::SolidLine));
    // The bottom axis lies at h - 2 so that its 3 pixel width still fits inside the image.
    painter.drawPolyline(QPolygon({QPoint(0, 0), QPoint(0, h - 2), QPoint(w, h - 2)}));
}

void DrawFitPlot(QImage& image, const std::vector<double>& xs, const std::vector<double>& ys,
                 const std::vector<double>& fitted, const TFitPlotRange& xRange,
                 const TFitPlotRange& yRange) {
    // Runs before the painter below is created, because an image can have only one active painter
    // at a time.
    DrawEmptyFitPlot(image);
    QPainter painter(&image);
    const int w = image.width(), h = image.height();
    painter.setPen(QPen(Qt::red, 1));
    painter.drawPolyline(polyline(xs, ys, xRange, yRange, w, h));
    if (!fitted.empty()) {
        painter.setPen(QPen(Qt::blue, 1));
        painter.drawPolyline(polyline(xs, fitted, xRange, yRange, w, h));
    }
}

}  // namespace qor
