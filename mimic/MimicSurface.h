#pragma once
// The drawing surface of a mimic screen: one widget over the whole window that paints the background and
// every element that has no control of its own (labels, bevels, value fields, shapes, lines and all the
// tracking elements), repaints only where a refresh changed something, and finds the element under a
// point. The screen editor places and moves elements through elementAt() and elementGeometry().
#include <QPixmap>
#include <QWidget>
#include <unordered_map>
#include <vector>

#include "mimic/ElementMouse.h"
#include "mimic/MimicElements.h"

namespace qor {

class TMimicSurface : public QWidget {
    Q_OBJECT
public:
    TMimicSurface(TMimicScreenModel& model, TMimicSelection& selection, const TElementMouseHooks& hooks,
                  QWidget* parent);

    // Takes the elements of the model again (after a load, a removal, an addition or a move).
    void rebuild();
    // Repaints what the elements painted before and what they paint now.
    void elementsChanged(const std::vector<TMimicElement*>& changed);
    void setBackground(const QPixmap& picture);

    // The topmost element painted here whose body holds the point; null for none.
    TMimicElement* elementAt(const QPoint& point) const;
    // Where the element's body stands now (a zone display has none).
    QRect elementGeometry(const TMimicElement& element) const;
    // Everything the element paints, its labels included.
    QRect elementBounds(const TMimicElement& element) const;
    // The elements in the order they are painted (the last is on top).
    const std::vector<TMimicElement*>& paintOrder() const { return order_; }

    // Paints the part of the screen into any painter (the widget, an image).
    void paintScreen(QPainter& painter, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const QFont& fontOf(const TMimicElement& element);

    TMimicScreenModel& model_;
    TMimicSelection& selection_;
    const TElementMouseHooks& hooks_;
    std::vector<TMimicElement*> order_;
    std::unordered_map<const TMimicElement*, QRect> painted_;  // bounds at the last repaint request
    std::unordered_map<const TMimicElement*, QFont> fonts_;
    QPixmap background_;
    TMimicElement* pressed_ = nullptr;
};

}  // namespace qor
