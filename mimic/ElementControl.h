#pragma once
// The control that shows one element of a mimic screen. It paints the element from its model fields and
// shown state, and passes the operator's presses to the element's write rules.
#include <QWidget>
#include <functional>

#include "mimic/MimicElements.h"

namespace qor {

class TElementControl : public QWidget {
    Q_OBJECT
public:
    TElementControl(TMimicElement& element, TMimicSelection& selection, QWidget* parent);
    TMimicElement& element() { return element_; }
    // Takes the element's bounds and font again (after a move, a load or an edit).
    void syncGeometry();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The radio item under a point, or -1 for the group's frame and caption.
    int radioItemAt(const QPoint& point) const;

    TMimicElement& element_;
    TMimicSelection& selection_;
    QFont font_;  // made once: a font lookup per paint would dominate the refresh
};

// Colour of a stored blue-green-red value.
QColor ColourFromBgr(uint32_t bgr);

}  // namespace qor
