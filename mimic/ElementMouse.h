#pragma once
// What the screen does around a press, a drag and a release on an element, beyond the element's own rules:
// the screen editor pops up its element menu, follows the selection in its property editor and counts a
// move by the mouse as an edit. Each hook may be empty.
#include <QPoint>
#include <functional>

#include "mimic/MimicElements.h"

namespace qor {

struct TElementMouseHooks {
    std::function<void(TMimicElement& element, const QPoint& globalPos)> showElementMenu;
    // After a press, and after every move while an element is pressed.
    std::function<void()> selectionChanged;
    // A drag moved the element: the screen holds a new place for it.
    std::function<void()> elementMoved;
};

}  // namespace qor
