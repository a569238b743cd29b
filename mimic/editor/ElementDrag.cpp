/*
 * Turns a press and the mouse moves after it into shifts of an element: the press stores two
 * points in the selection, and a move compares the cursor with the stored one.
 */
#include "mimic/editor/ElementDrag.h"

namespace qor {

void AnchorDrag(TMimicSelection& selection, const QPoint& inBody, const QPoint& cursor) {
    selection.DragAnchorX = inBody.x();
    selection.DragAnchorY = inBody.y();
    selection.DragCursorX = cursor.x();
    selection.DragCursorY = cursor.y();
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

bool DragElement(TMimicElement& e, TMimicSelection& selection, const QPoint& cursor) {
    if (selection.DragAnchorX <= 0 || selection.DragAnchorY <= 0) return false;
    const int dx = cursor.x() - selection.DragCursorX, dy = cursor.y() - selection.DragCursorY;
    if (dx == 0 && dy == 0) return false;
    MoveElementTo(e, e.Left + dx, e.Top + dy);
    // The next difference counts from here: a cursor at 100, then 103, then 105 shifts the element
    // by 3 and 2, not by 3 and 5.
    selection.DragCursorX = cursor.x();
    selection.DragCursorY = cursor.y();
    return true;
}

}  // namespace qor
