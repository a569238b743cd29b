#include "mimic/editor/ElementDrag.h"

namespace qor {

std::optional<QPoint> DragTarget(const QPoint& topLeft, const TMimicSelection& selection,
                                 const QPoint& inElement) {
    if (selection.DragAnchorX <= 0 || selection.DragAnchorY <= 0) return std::nullopt;
    return QPoint(topLeft.x() + inElement.x() - selection.DragAnchorX,
                  topLeft.y() + inElement.y() - selection.DragAnchorY);
}

void MoveElementTo(TMimicElement& e, int left, int top) {
    const int dx = left - e.Left, dy = top - e.Top;
    e.Left = left;
    e.Top = top;
    e.ShownLeft += dx;
    for (TOwnedLabel& label : e.Labels) {
        label.Left += dx;
        label.Top += dy;
    }
}

bool DragElement(TMimicElement& e, const QPoint& bodyTopLeft, const TMimicSelection& selection,
                 const QPoint& inElement) {
    const std::optional<QPoint> target = DragTarget(bodyTopLeft, selection, inElement);
    if (!target || *target == bodyTopLeft) return false;
    // The body of a tracking shape may stand away from its Left (the refresh places it on its zone).
    MoveElementTo(e, e.Left + target->x() - bodyTopLeft.x(), e.Top + target->y() - bodyTopLeft.y());
    return true;
}

}  // namespace qor
