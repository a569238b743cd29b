#pragma once
// What the screen does around a press, a drag and a release on an element, beyond the element's own rules:
// the screen editor pops up its element menu and follows the selection in its property editor. Each hook
// may be empty.
#include <QPoint>
#include <functional>

#include "mimic/MimicElements.h"

namespace qor {

struct TElementMouseHooks {
    std::function<void(TMimicElement& element, const QPoint& globalPos)> showElementMenu;
    // After a press, and after every move while an element is pressed.
    std::function<void()> selectionChanged;
};

}  // namespace qor
