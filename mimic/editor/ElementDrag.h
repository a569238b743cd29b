#pragma once
// Moving an element with the mouse, as arithmetic: a left press inside an element anchors the grabbed
// point, and every move while the anchor is set puts the element so that the grabbed point stays under the
// cursor. An anchor of 0 (a press on the element's left or top edge) starts no drag.
#include <QPoint>
#include <optional>

#include "mimic/MimicElements.h"

namespace qor {

// Where the element's top-left corner goes for a cursor at `inElement` (coordinates relative to the
// element's body), or nothing when no drag is under way.
std::optional<QPoint> DragTarget(const QPoint& topLeft, const TMimicSelection& selection,
                                 const QPoint& inElement);

// Puts the element's body at the point and takes what it owns along (the labels of a tracking element,
// the place a tracking shape is shown at).
void MoveElementTo(TMimicElement& element, int left, int top);

// A mouse move over the pressed element: moves it when a drag is under way; true when it moved.
bool DragElement(TMimicElement& element, const QPoint& bodyTopLeft, const TMimicSelection& selection,
                 const QPoint& inElement);

}  // namespace qor
