#pragma once
// The value of a curve at a horizontal position (the mouse, cursor x1 or x2), and the readouts the panel
// draws from it: the value display box that follows the mouse, the Y mark beside the mouse and the readouts
// at the y1 and y2 cursor points. The readouts are drawn into the readout picture and laid over the composed
// view by ComposeReadouts.
#include <QImage>
#include <QPoint>

class QPainter;

#include <array>
#include <cstdint>
#include <string>

#include "model/CurveModel.h"

namespace qor {

inline constexpr int kValueDisplayWidth = 493;
inline constexpr int kReadoutLineHeight = 13;
inline constexpr int kValueDisplayMaxRows = 32;

// Which sample field of the slot receives the index a lookup finds.
enum : uint8_t { kAtMouse = 0, kAtCursor1 = 1, kAtCursor2 = 2 };

struct TReadoutBox {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Height = 0;
};

extern uint8_t ValueDisplayArea;     // area under the mouse for the value display and the Y mark (0 none)
extern TReadoutBox ValueDisplayBox;  // where the value display / Y mark picture goes; width 493
extern int32_t ReadoutTextWidth;     // 6 x the longest text of the last height readout
extern QPoint LastReadoutPos;        // mouse position of the last value display or Y mark
extern double MouseTime;             // date-time at the mouse
extern int16_t Y1ReadoutArea;        // area of the y1 / y2 cursor point (0 none)
extern int16_t Y2ReadoutArea;
extern TReadoutBox Y1ReadoutBox;
extern TReadoutBox Y2ReadoutBox;
using TSlotTexts = std::array<std::string, kSlotsPerArea + 1>;
extern std::array<TSlotTexts, kAreaCount + 1> CursorY1Texts;  // text curves at x1 / x2 (up to 48 characters)
extern std::array<TSlotTexts, kAreaCount + 1> CursorY2Texts;

// Points the mouse code keeps up to date for the readouts (panel coordinates): the mouse and the points
// of the horizontal cursors y1 and y2.
extern QPoint ReadoutMousePos;
extern QPoint Y1CursorPoint;
extern QPoint Y2CursorPoint;

void ResetReadoutState();

// The value of the slot's curve at plot x c (0 when nothing is found); `which` selects the sample field
// that receives the index found. Callers pass the mouse plot x, or CursorX1PlotX / CursorX2PlotX less
// kCursorReadOffset (Cursors.h).
float CurveValueAtCursor(int area, int slot, uint8_t which, int32_t c);
// The same for a text curve; empty when nothing is found.
std::string TextValueAtCursor(int area, int slot, uint8_t which, int32_t c);

// The area whose plot column holds x and whose band (bottom - height .. bottom + 13) holds y, searched
// from the last area to the first; 0 when none.
int AreaAtPoint(int x, int y, bool bottomInclusive);

// The map row (slot) of a flatness or crown map area that holds the map coordinate y at plot x c: the first
// row k of first..last with origin + (k - first + 1) x step in [y, y + step], origin and step being the
// values of the last slot but one and the last slot there; 0 when none.
int MapRowAt(int area, double y, uint8_t which, int32_t c, int first, int last);

// The readouts, drawn into ReadoutDC; each sets its box. False when nothing was drawn.
bool DrawValueDisplay(QPoint mouse);
bool DrawHeightReadout(QPoint point, TReadoutBox& box, int16_t& area);
// Lays the readouts whose switches are on over the composed picture.
void ComposeReadouts(QImage& backBuffer);

// The arrow beside a legend handle under the mouse: the three corners of its triangle and the three points
// of its stem line, x and y in turn (panel coordinates). The mouse code stores it and repaints the panel;
// the panel's paint draws the stored arrow over the picture. All coordinates <= 0: no arrow.
using TLegendArrow = std::array<int32_t, 12>;
extern TLegendArrow LegendArrow;
void DrawLegendArrow(const TLegendArrow& points);
void RedrawLegendArrow(QPainter& painter);

}  // namespace qor
