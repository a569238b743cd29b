#pragma once
// The whole panel as a composition gives it, painted by hand: the area pictures and the time strips the panel
// shows over the panel grey, then what `layOver` draws (nothing when empty).
#include <QImage>
#include <QPainter>

#include <functional>

#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"

namespace qor {

inline QImage ComposedByHand(QSize size, const std::function<void(QImage&)>& layOver = {}) {
    QImage expected(size, QImage::Format_RGB32);
    expected.fill(BackgroundColor());
    {
        QPainter painter(&expected);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (int area = 1; area <= AreaCount; ++area) {
            const int height = AreaSettings[area].AreaHeight;
            painter.drawImage(QPoint(AreaColumnLefts[area], AreaTops[area]), AreaImages[area],
                              QRect(0, 0, AreaColumnWidth, height));
            if (!AreaStripIsComposed(area)) continue;
            const int stripLeft = LeftStripWidth + YScaleWidth;
            painter.drawImage(QPoint(AreaColumnLefts[area] + stripLeft, AreaTops[area] + height),
                              AreaImages[area], QRect(stripLeft, height, PlotWidth, kTimeStripHeight));
        }
    }
    if (layOver) layOver(expected);
    return expected;
}

}  // namespace qor
