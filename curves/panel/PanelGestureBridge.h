#pragma once
// The panel window's side of the commands and gestures: while it lives, the command hooks that the window
// answers (refresh, composition, area controls, frame height) and the pointer hooks (cursor shape, rubber
// band, pointer grab, focus) point at the panel, and the 100 ms play timer runs the playback ticks.
#include <QCursor>
#include <QPointer>
#include <QRubberBand>
#include <QTimer>

#include <optional>

#include "curves/PanelWindow.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/statistics/ValueReadouts.h"

namespace qor {

// The gesture button of a Qt mouse button; nothing for the other buttons.
std::optional<TMouseButton> GestureButton(Qt::MouseButton button);
// True where a wheel step acts on the panel: a time strip, a Y-scale strip or a plot.
bool IsWheelZone(int x, int y);
// The cursor shown for one of the panel's cursor indexes, for the platform's cursor shapes.
QCursor PanelCursorShape(int cursorIndex);
// The insertion mark left of a legend row as a legend arrow: a small triangle pointing at the row's top
// edge (before) or bottom edge (after) and a bent line leading to it. No arrow (all zero) for row 0 or an
// area or row out of range.
TLegendArrow InsertionMarkArrow(int area, int row, bool before);

class TPanelGestureBridge {
public:
    explicit TPanelGestureBridge(TPanelWindow& panel);
    ~TPanelGestureBridge();
    TPanelGestureBridge(const TPanelGestureBridge&) = delete;
    TPanelGestureBridge& operator=(const TPanelGestureBridge&) = delete;

private:
    void showInsertionMark(int area, int row, bool before);

    TPanelWindow& panel_;
    QTimer playTimer_;
    QPointer<QRubberBand> rubberBand_;
};

}  // namespace qor
