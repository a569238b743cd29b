#pragma once
// What the parts around the curve panel ask of its window: the full refresh, the composition, the area
// controls and the frame's size, besides what every widget offers (its thread, repaint, cursor, pointer grab
// and focus). TPanelA (curves/panel/PanelA.h) is the window; its data hooks, its gesture bridge and the
// statistics window hold it as this, so that none of them needs the window's own header.
#include <QWidget>

#include "curves/PanelLayout.h"

namespace qor {

class TPanelWindow : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // The single full refresh after any change of data, layout or settings.
    virtual void AllRefresh() = 0;
    // Composes the back buffer and shows it; with true also refreshes the navigator.
    virtual void ComposeView(bool toNavigator) = 0;
    // The same for the part of the panel the window shows: a live refresh (ComposeShownPanel).
    virtual void ComposeShownView() = 0;
    virtual void RecomposeIfIdle() = 0;
    virtual void PlaceAreaControls(int count) = 0;
    virtual void HighlightSelectedArea() = 0;
    virtual void ClearDragTip() = 0;
    virtual TFrameSize FrameSize() const = 0;
};

}  // namespace qor
