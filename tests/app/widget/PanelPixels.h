#pragma once
// What the composed panel picture shows inside the plot of an area, counted by colour.
#include <QImage>

#include "curves/PanelState.h"

namespace qortest::app {

inline bool SameColour(QRgb pixel, QRgb colour) {
    return (pixel | 0xFF000000u) == (colour | 0xFF000000u);
}

// Pixels of the colour inside the plot of the area.
inline int PlotPixels(const QImage& picture, int area, QRgb colour) {
    const qor::TPixelRect& plot = qor::AreaPlotRects[area];
    int count = 0;
    for (int y = plot.Top; y < plot.Bottom; ++y)
        for (int x = plot.Left; x < plot.Right; ++x)
            if (picture.valid(x, y) && SameColour(picture.pixel(x, y), colour)) ++count;
    return count;
}

// Columns of the plot of the area that hold the colour: how far across the plot a curve of that colour
// reaches. The area's texts in the curve's colour (its legend, its scale) cover a short stretch only, so a
// curve is told from them by this count, not by its pixels.
inline int PlotColumnsWith(const QImage& picture, int area, QRgb colour) {
    const qor::TPixelRect& plot = qor::AreaPlotRects[area];
    int columns = 0;
    for (int x = plot.Left; x < plot.Right; ++x)
        for (int y = plot.Top; y < plot.Bottom; ++y)
            if (picture.valid(x, y) && SameColour(picture.pixel(x, y), colour)) {
                ++columns;
                break;
            }
    return columns;
}

}  // namespace qortest::app
