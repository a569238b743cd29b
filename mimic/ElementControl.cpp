/*
 * Puts one pressable element on the screen as a widget: paints go to PaintElement, and mouse
 * events change the element and the selection. A press stores the drag anchor and calls
 * OperatorPress; moves and the release do nothing unless the element's Pressed is set. The
 * element, selection and hooks are held by reference, so they must outlive the control.
 */
#include "mimic/ElementControl.h"

#include <QMouseEvent>
#include <QPainter>

#include "mimic/ElementPainter.h"
#include "mimic/OperatorActions.h"
#include "mimic/editor/ElementDrag.h"

namespace qor {

TElementControl::TElementControl(TMimicElement& element, TMimicSelection& selection,
                                 const TElementMouseHooks& hooks, QWidget* parent)
    : QWidget(parent), element_(element), selection_(selection), hooks_(hooks) {
    setAttribute(Qt::WA_NoSystemBackground);
    syncGeometry();
}

void TElementControl::syncGeometry() {
    // A negative width or height in the model becomes 0.
    setGeometry(element_.Left, element_.Top, std::max(element_.Width, 0), std::max(element_.Height, 0));
    font_ = FontOfSpec(element_.Font);
}

void TElementControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintElement(painter, element_, rect(), font_);
}

void TElementControl::mousePressEvent(QMouseEvent* event) {
    const MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                               : event->button() == Qt::RightButton ? MouseButton::Right
                                                                    : MouseButton::Middle;
    if (static_cast<MimicKind>(element_.Bound.ElementKind) == MimicKind::RadioButtonA) {
        // A press on an item picks it and selects the group; it writes nothing.
        const int item = RadioItemAt(element_, size(), event->position().toPoint());
        // A press on the caption or below the last row gives -1 and goes on as an ordinary press.
        if (item >= 0) {
            element_.ItemIndex = item;
            selection_.Kind = element_.Bound.ElementKind;
            selection_.Index = element_.Bound.id;
            update();
            if (hooks_.selectionChanged) hooks_.selectionChanged();
            return;
        }
    }
    if (button == MouseButton::Left) {
        const QPoint at = event->position().toPoint();
        // The anchor keeps the point in both the control's and the parent's coordinates.
        AnchorDrag(selection_, at, mapToParent(at));
    }
    OperatorPress(element_, button, selection_);
    update();
    if (hooks_.selectionChanged) hooks_.selectionChanged();
    if (button == MouseButton::Right && hooks_.showElementMenu)
        hooks_.showElementMenu(element_, event->globalPosition().toPoint());
}

void TElementControl::mouseMoveEvent(QMouseEvent* event) {
    if (!element_.Pressed) return;
    // The drag is followed in the parent's coordinates, because the control's own shift as it
    // moves under the mouse.
    if (DragElement(element_, selection_, mapToParent(event->position().toPoint()))) {
        syncGeometry();
        if (hooks_.elementMoved) hooks_.elementMoved();
    }
    if (hooks_.selectionChanged) hooks_.selectionChanged();
}

void TElementControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!element_.Pressed) return;
    selection_.DragAnchorX = selection_.DragAnchorY = 0;
    OperatorRelease(element_, event->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right);
    update();
}

}  // namespace qor
