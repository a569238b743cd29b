#pragma once
// The small controls of every area of the curve panel that the main window owns: an "X" button that
// removes the area and two thin move bars by which the whole area is dragged onto another area (merge) or
// onto the time strip below another one (reorder). The bars only arm the move and mark the place under the
// pointer; the panel carries the move out at the next mouse move over it.
#include <QObject>
#include <QPolygon>

#include <array>

#include "curves/panel/PanelA.h"

namespace qor {

// The outline the move bars show while the pointer (panel coordinates) is over an area's plot (the merge
// target) or its time strip (the place below it); empty elsewhere. The tests are strict, so a pointer on
// a plot's border marks nothing.
QPolygon AreaMoveMarker(int x, int y);
// Moving over the tool bar, the signal tree or the statistics grid disarms a pending area move: a move bar
// released there and the pointer brought back over the panel moves nothing.
void DisarmAreaMove();
// Disarms a pending area move whenever the pointer enters or moves over the widget or its children.
void DisarmAreaMoveOver(QWidget* widget);

class TAreaButtons : public QObject {
    Q_OBJECT

public:
    explicit TAreaButtons(TPanelA* panel, QObject* parent = nullptr);

    // The area's three controls, created the first time and handed out again afterwards.
    TPanelA::TAreaControls CreateAreaButtons(int area);
    // The "X" button: removes the area named by the button.
    void AreaDelete(int area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void areaMoveMouseMove(QPoint global);
    void showMarker(const QPolygon& marker);

    TPanelA* panel_;
    std::array<TPanelA::TAreaControls, kAreaCount + 1> controls_{};
};

}  // namespace qor
