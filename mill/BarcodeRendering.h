#pragma once
// Measuring and painting an element string: the bars and spaces as filled polygons, optionally with one
// line of human-readable text, at any position, bar height and rotation (degrees, counter-clockwise on
// the screen). The origin is the top-left corner of the unrotated box (element width x bar height); the
// rotated box is moved so that it stays right of and below that origin.
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPoint>

#include <string>

#include "mill/BarcodeSymbologies.h"

namespace qor {

struct TElement {
    int32_t Width = 0;
    int Kind = 0;  // 0 space, 1 bar, 2 short bar
};
// Throws BarcodeError("Internal Error.") for a character outside the element alphabet.
TElement ElementWidth(char element);

int32_t BarcodeElementsWidth(int barType, const std::string& text, int32_t module, double ratio,
                             TCheckSum checkSum);

QPoint RotatePoint(QPoint p, double radians);
QPoint AddPoints(QPoint a, QPoint b);
QPoint RotatedBoxOffset(QPoint origin, QSize size, double radians);

void DrawBarcodeElements(const std::string& elements, QPainter& canvas, QColor barColor, QColor spaceColor,
                         int left, int top, int width, int barHeight, double angle);

// The text font and the colour of its characters (the background takes the text colour).
struct TBarcodeFont {
    QFont Font;
    QColor Color = Qt::black;
};
// The corner where the text is written, before the rotated output; exposed for the layout checks.
QPoint BarcodeTextCorner(const std::string& text, const QFont& font, int left, int top, int width,
                         int barHeight, double angle, TTextPosition position);
void DrawBarcodeText(const std::string& text, QPainter& canvas, QColor textColor, const TBarcodeFont& font,
                     int left, int top, int width, int barHeight, double angle, TTextPosition position);

// Encodes and draws; an encoding failure throws before anything is painted. The caller's ratio is not
// changed. The painter's font, pen and brush are restored.
void DrawBarcodeImage(QPainter& canvas, int barType, const std::string& text, int32_t module, double ratio,
                      TCheckSum checkSum, int left, int top, int barHeight, const TBarcodeFont& font,
                      TTextShow textShow, TTextPosition textPosition, QColor barColor, QColor spaceColor,
                      QColor textColor, double angle);

}  // namespace qor
