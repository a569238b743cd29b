#pragma once
// What an operator's press and release on a button, check box or radio group write into the output
// frame. Only the left button of a writable element writes; every press selects the element.
#include "mimic/MimicElements.h"

namespace qor {

enum class MouseButton { Left, Right, Middle };

// Mouse down on an element: a writable button writes "1" (a momentary contact); a check box remembers
// its state. Selects the element.
void OperatorPress(TMimicElement& element, MouseButton button, TMimicSelection& selection);
// Mouse up: a button writes "0"; a check box returns to the state it had at the press and writes it; a
// radio group writes its item index + 1.
void OperatorRelease(TMimicElement& element, MouseButton button);

}  // namespace qor
