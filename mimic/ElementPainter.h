#pragma once
// Painting one element of a mimic screen. The drawing surface paints the display elements and the
// tracking elements this way, and the operator controls paint themselves with the same routines.
#include <QColor>
#include <QFont>
#include <QRect>

#include "mimic/MimicElements.h"

class QPainter;

namespace qor {

// Colour of a stored blue-green-red value.
QColor ColourFromBgr(uint32_t bgr);
QFont FontOfSpec(const TFontSpec& spec);

// Paints an element of the static, display and operator kinds into the rectangle (its own size, at the
// painter's origin for a control of its own).
void PaintElement(QPainter& painter, const TMimicElement& element, const QRect& bounds, const QFont& font);

// Paints a tracking element in screen coordinates: its body where it stands now and its owned labels.
// Labels take the font given (the screen's), trace-id labels their own.
void PaintTrackingElement(QPainter& painter, const TMimicElement& element, const QFont& labelFont,
                          const QFont& elementFont);

// The border a shape of the rectangle is drawn with: the stored width up to the widest border, and no
// wider than half the shape's smaller side (a screen file may hold any width; it is kept as it is).
int DrawnBorderWidth(int borderWidth, const QRect& shape);

// Where a tracking element's body stands now (a zone display has none).
QRect TrackingBody(const TMimicElement& element);
// Everything a tracking element paints: its body and its labels.
QRect TrackingBounds(const TMimicElement& element);

// True for the kinds a control of its own shows (the operator types or presses on them).
bool HasOwnControl(uint8_t code);

// The radio item under a point of the group's own rectangle, or -1 for its frame and caption.
int RadioItemAt(const TMimicElement& element, const QSize& size, const QPoint& point);

}  // namespace qor
