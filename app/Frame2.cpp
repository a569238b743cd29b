#include "app/Frame2.h"

namespace qor {

void TFrame2::AutoScrollInView(QWidget* control) {
    if (ScrollOnFocus && control != nullptr) ensureWidgetVisible(control);
}

bool TFrame2::focusNextPrevChild(bool next) {
    // QScrollArea would bring the newly focused child into view; that is AutoScrollInView's decision.
    const bool moved = QWidget::focusNextPrevChild(next);
    if (moved) AutoScrollInView(focusWidget());
    return moved;
}

}  // namespace qor
