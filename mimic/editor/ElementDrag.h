#pragma once
// Moving an element with the mouse, as arithmetic: a left press inside an element anchors the grabbed
// point, and every move while the anchor is set moves the element by as much as the cursor moved since the
// press or the move before, so that the grabbed point stays under the cursor. An anchor of 0 (a press on the
// element's left or top edge) starts no drag. The move follows the cursor, not the body: the refresh puts
// the body of a tracking shape back on its zone while the labels it owns stay where the drag put them.
#include <QPoint>

#include "mimic/MimicElements.h"

namespace qor {

// A left press at `inBody` (relative to the element's body), the cursor at `cursor` on the screen.
void AnchorDrag(TMimicSelection& selection, const QPoint& inBody, const QPoint& cursor);

// Puts the element's body at the point and takes what it owns along (the labels of a tracking element,
// the place a tracking shape is shown at).
void MoveElementTo(TMimicElement& element, int left, int top);

// A mouse move over the pressed element, the cursor at `cursor` on the screen: moves it when a drag is
// under way; true when it moved.
bool DragElement(TMimicElement& element, TMimicSelection& selection, const QPoint& cursor);

}  // namespace qor
