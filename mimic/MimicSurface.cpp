/*
 * Paints the screen's elements on one widget and turns mouse input on them into selection,
 * dragging and operator actions. rebuild() collects raw pointers from the model in paint order and
 * must run after elements are added or removed, before the next paint or mouse event. After that,
 * elementsChanged() compares each element's recorded bounds with its present ones and requests a
 * repaint of both. Painting skips elements by the same recorded bounds, while hit testing walks
 * the order backwards. A press remembers its element until the release or the next rebuild.
 */
#include "mimic/MimicSurface.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "mimic/ElementPainter.h"
#include "mimic/OperatorActions.h"
#include "mimic/editor/ElementDrag.h"

namespace qor {
namespace {

// The painted B variants and zone displays lie beneath the elements that stand on the screen like
// controls; among those, the order of creation.
constexpr MimicKind kSurfacePaintOrder[] = {
    MimicKind::RMTraceB,      MimicKind::FMTraceB,      MimicKind::DCTraceB, MimicKind::RMTraceShapeB,
    MimicKind::FMTraceShapeB, MimicKind::DCTraceShapeB, MimicKind::CircleB,  MimicKind::LabelTraceIdB,
    MimicKind::LabelA,        MimicKind::BevelA,        MimicKind::EditA,    MimicKind::RectangleA,
    MimicKind::RectangleB,    MimicKind::RectangleC,    MimicKind::ShapeA,   MimicKind::RMTraceShapeA,
    MimicKind::FMTraceShapeA, MimicKind::DCTraceShapeA, MimicKind::CircleA,  MimicKind::LabelTraceIdA,
    MimicKind::LineA};

// Codes from 50 up take their geometry and painting from the tracking functions instead of Left,
// Top, Width and Height.
bool IsTracking(const TMimicElement& e) {
    return e.Bound.ElementKind >= 50;
}

}  // namespace

// Model, selection and hooks are kept as references, so all three must outlive the widget.
TMimicSurface::TMimicSurface(TMimicScreenModel& model, TMimicSelection& selection,
                             const TElementMouseHooks& hooks, QWidget* parent)
    : QWidget(parent), model_(model), selection_(selection), hooks_(hooks) {
    // Qt does not clear the widget before painting, so paintScreen has to cover the whole area
    // with the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName("MimicSurface");
}

void TMimicSurface::rebuild() {
    order_.clear();
    // Both caches are keyed by element address, and a new element may reuse the address of a
    // destroyed one. Clearing them also makes a changed font take effect.
    fonts_.clear();
    painted_.clear();
    for (MimicKind kind : kSurfacePaintOrder)
        for (const auto& element : model_.list(kind))
            if (element) {
                order_.push_back(element.get());
                painted_[element.get()] = elementBounds(*element);
            }
    // The pressed element may be gone from the model, so a drag in progress ends here.
    pressed_ = nullptr;
    update();
}

void TMimicSurface::setBackground(const QPixmap& picture) {
    background_ = picture;
    update();
}

QRect TMimicSurface::elementGeometry(const TMimicElement& e) const {
    if (IsTracking(e)) return TrackingBody(e);
    return QRect(e.Left, e.Top, std::max(e.Width, 0), std::max(e.Height, 0));
}

QRect TMimicSurface::elementBounds(const TMimicElement& e) const {
    if (IsTracking(e)) return TrackingBounds(e);
    // A line's pen and a shape's border may reach past the element's rectangle.
    const int pen = std::max<int>({e.LineWidth, DrawnBorderWidth(e.BorderWidth, elementGeometry(e)), 1});
    // With a pen of 3, a 50 by 50 element at (10, 10) gets bounds of 56 by 56 at (7, 7).
    return elementGeometry(e).adjusted(-pen, -pen, pen, pen);
}

void TMimicSurface::elementsChanged(const std::vector<TMimicElement*>& changed) {
    QRegion dirty;
    for (TMimicElement* element : changed) {
        // Tested before painted_ is touched, so elements shown by their own control get no entry
        // there.
        if (HasOwnControl(element->Bound.ElementKind)) continue;
        // An element not seen before gets a null rectangle here, and uniting that with the new
        // bounds gives just the new bounds.
        QRect& before = painted_[element];
        const QRect now = elementBounds(*element);
        dirty += before.united(now);
        before = now;
    }
    if (!dirty.isEmpty()) update(dirty);
}

TMimicElement* TMimicSurface::elementAt(const QPoint& point) const {
    // Backwards, because the element painted last is on top. The body is tested, not the bounds,
    // so a click on a tracking element's outside labels does not hit it.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        if (elementGeometry(**it).contains(point)) return *it;
    return nullptr;
}

const QFont& TMimicSurface::fontOf(const TMimicElement& element) {
    auto found = fonts_.find(&element);
    // The font is built on first use and then kept until rebuild(); a change to element.Font alone
    // is not noticed.
    if (found == fonts_.end()) found = fonts_.emplace(&element, FontOfSpec(element.Font)).first;
    return found->second;
}

void TMimicSurface::paintScreen(QPainter& painter, const QRect& area) {
    if (background_.isNull())
        painter.fillRect(area, ColourFromBgr(kLightGrey));
    else
        painter.drawTiledPixmap(area, background_, area.topLeft());
    const QFont& screenFont = font();
    for (TMimicElement* element : order_) {
        const auto found = painted_.find(element);
        // The recorded bounds decide, so an element moved without a call to elementsChanged() can
        // be skipped at its new place.
        if (found != painted_.end() && !found->second.intersects(area)) continue;
        if (IsTracking(*element))
            PaintTrackingElement(painter, *element, screenFont, fontOf(*element));
        else
            PaintElement(painter, *element, elementGeometry(*element), fontOf(*element));
    }
}

void TMimicSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintScreen(painter, event->rect());
}

void TMimicSurface::mousePressEvent(QMouseEvent* event) {
    TMimicElement* element = elementAt(event->position().toPoint());
    if (!element) {
        event->ignore();  // the window's own press: its menu
        return;
    }
    const MouseButton button = event->button() == Qt::LeftButton    ? MouseButton::Left
                               : event->button() == Qt::RightButton ? MouseButton::Right
                                                                    : MouseButton::Middle;
    if (button == MouseButton::Left) {
        const QPoint at = event->position().toPoint();
        // The first point is the cursor's offset inside the body: with the body at (100, 40) and
        // the cursor at (130, 45) it is (30, 5).
        AnchorDrag(selection_, at - elementGeometry(*element).topLeft(), at);
    }
    OperatorPress(*element, button, selection_);
    // Set before the hooks run, so that a rebuild() made by one of them clears it again instead of
    // leaving a pointer to a removed element.
    pressed_ = element;
    if (hooks_.selectionChanged) hooks_.selectionChanged();
    if (button == MouseButton::Right && hooks_.showElementMenu)
        hooks_.showElementMenu(*element, event->globalPosition().toPoint());
}

void TMimicSurface::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return event->ignore();
    if (DragElement(*pressed_, selection_, event->position().toPoint())) {
        // Repaints both the place the element left and the one it now covers.
        elementsChanged({pressed_});
        if (hooks_.elementMoved) hooks_.elementMoved();
    }
    if (pressed_->Pressed && hooks_.selectionChanged) hooks_.selectionChanged();
}

void TMimicSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_) return event->ignore();
    selection_.DragAnchorX = selection_.DragAnchorY = 0;
    OperatorRelease(*pressed_, event->button() == Qt::LeftButton ? MouseButton::Left : MouseButton::Right);
    pressed_ = nullptr;
}

}  // namespace qor
