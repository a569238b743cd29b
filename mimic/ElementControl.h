#pragma once
// The control of an element the operator presses or types on (button, check box, radio group, labelled
// field). It paints the element from its model fields and shown state, and passes the operator's presses
// to the element's write rules. Every other element is painted by the screen's drawing surface.
#include <QWidget>

#include "mimic/ElementMouse.h"
#include "mimic/MimicElements.h"

namespace qor {

class TElementControl : public QWidget {
    Q_OBJECT
public:
    TElementControl(TMimicElement& element, TMimicSelection& selection, const TElementMouseHooks& hooks,
                    QWidget* parent);
    TMimicElement& element() { return element_; }
    // Takes the element's bounds and font again (after a move, a load or an edit).
    void syncGeometry();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TMimicElement& element_;
    TMimicSelection& selection_;
    const TElementMouseHooks& hooks_;
    QFont font_;  // made once: a font lookup per paint would dominate the refresh
};

}  // namespace qor
