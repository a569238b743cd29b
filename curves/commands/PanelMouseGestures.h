#pragma once
// What the mouse does on the curve panel: selection, the popup menus, the cursors x1/x2 and y1/y2, the
// rubber-band zoom, panning on a time strip, shifting a curve on its Y scale, resizing an area, the
// double-click and the wheel. Each gesture's arithmetic is a plain function; the handlers below take panel
// coordinates and run the whole press, move, release, double-click or wheel step, calling the window only
// through PanelPointer (popups, pointer grab, rubber band, cursor shape, focus). The panel window translates
// its Qt events into these calls.
#include <QPoint>
#include <QRect>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "curves/PanelState.h"
#include "datasources/ViewRange.h"  // TViewWindow

namespace qor {

enum class TMouseButton { Left, Right, Middle };

// ---- Interaction state ----
extern int32_t AreaUnderMouse;  // area whose plot held the last press
extern int32_t LegendHitArea;   // area and row of the legend handle pressed
extern int32_t LegendHitSlot;
extern int32_t StatGridArea;  // area and curve row the statistics grid selects
extern int32_t StatGridRow;
extern int32_t MouseDownX;
extern int16_t MouseDownY;
extern int16_t ResizeArea;  // area whose lower border is dragged
extern int32_t ResizeStartHeight;
extern bool ResizingArea;
extern QPoint RubberBandStart;
extern QRect RubberBandRect;
extern int32_t TimeDragActive;  // -1 while the view is panned on a time strip
extern int32_t TimeDragLastX;
extern int32_t TimeDragPlotWidth;
extern double TimeDragViewBegin;
extern double TimeDragViewEnd;
extern uint8_t YScaleHit;
extern int16_t YScaleDragArea;
extern int16_t YScaleDragCurve;
extern int32_t YScaleDragLastY;
extern bool InsertionMarkShown;
extern int32_t InsertionMarkArea;  // area whose legend shows the insertion mark
// The rectangle the pointer is held in while a rubber band is drawn; empty when it moves freely.
extern QRect PointerClip;

// The panel's cursor shapes: indexes of the application's cursor list, 0 = the default arrow.
enum TPanelCursor : int {
    kCursorDefault = 0,
    kCursorHeight = 11,
    kCursorMove = 16,
};

// What the gestures ask of the window.
struct TPanelPointerHooks {
    std::function<void(int area, int slot)> PopupCurveMenu;  // at the press position
    // At the press position, with the check marks of the area menu (caption, checked).
    std::function<void(int area, const std::vector<std::pair<std::string, bool>>& checks)> PopupAreaMenu;
    std::function<void(int cursorIndex)> SetPanelCursor;
    std::function<void(const QRect& rect)> ShowRubberBand;  // an empty rectangle hides it
    // The insertion mark left of a legend row while a curve is dragged: at the row's top edge (before)
    // or its bottom edge (after); row 0 erases the mark of the area.
    std::function<void(int area, int row, bool before)> ShowInsertionMark;
    std::function<void(bool grab)> GrabPointer;
    std::function<void()> TakeFocus;
    std::function<void()> ClearDragTipList;
    std::function<void(const std::string& item)> AddDragTipItem;
    std::function<void()> RepaintStatGrid;
    // A release that drops signals marked in a signal tree; true when it was such a drop and was handled.
    std::function<bool(TMouseButton button, int x, int y)> DropFromTree;
};
extern TPanelPointerHooks PanelPointer;

// ---- Arithmetic of the gestures ----
// Height after a border drag from downY to y: at least 60.
int ResizedAreaHeight(int startHeight, int y, int downY);
// Change of a Y offset (1/10000 of the area height) for a Y-scale drag from lastY to y; dragging up is
// positive.
int32_t YScaleOffsetStep(int lastY, int y, int height);
// The window moved by a pan from lastX to x with the span and plot width of the press, then held inside
// the loaded range with its span unchanged.
TViewWindow PannedWindow(TViewWindow view, double spanAtPress, int lastX, int x, int plotWidth);
TViewWindow HeldInsideData(TViewWindow view, double span);
// Time base after one wheel step on a time strip.
double WheelTimeBase(double timeBase, int delta);
// The window around the time under plot x m for the current time base, not beyond the loaded range.
TViewWindow WheelZoomWindow(int m);
// Y factor after one wheel step on a Y scale, within [0.01, 100].
float WheelYFactor(float factor, int delta);
// Display range of one curve after a rubber band from y to downY in an area (panel coordinates).
void VerticalZoomRange(int area, int y, int downY, double& max, double& min, int32_t verticalOffset);
// Cursor shape for a hover at the point.
int HoverCursorAt(int x, int y);
// The legend row a dragged curve would be inserted at: the first row whose upper half holds the point
// (before it), else the first whose lower half holds it (after it); row 0 when none.
struct TInsertionPlace {
    int Row = 0;
    bool Before = false;
};
TInsertionPlace InsertionPlaceAt(int area, int x, int y);
// Check marks of the area menu for the area's settings.
std::vector<std::pair<std::string, bool>> AreaMenuChecks(int area);

// ---- The handlers ----
void PanelMouseDown(TMouseButton button, int x, int y);
void PanelMouseMove(int x, int y);
void PanelMouseUp(TMouseButton button, int x, int y);
void PanelMouseUpA(TMouseButton button, int x, int y, bool isLast);
void PanelDblClick();
// A wheel step at panel position (x, y); a positive delta turns away from the user.
void PanelMouseWheel(int x, int y, int delta);

void ResetMouseGestureState();

}  // namespace qor
