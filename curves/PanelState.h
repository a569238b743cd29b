#pragma once
// Panel-wide state of the curve panel: the geometry the layout computes, the display options the drawing
// reads, the per-curve outputs of the drawing (last drawn values, legend rectangles) and the flags by which
// panel commands keep out of each other's way. The curve model itself lives in model/CurveModel.h; these are
// the panel's own globals, shared by the drawing, mouse, cursor and command code of the panel.
//
// Arrays indexed by area keep element 0 unused so that areas 1..32 index them directly; per-slot arrays
// likewise keep slot 0 unused.
#include <QColor>

#include <array>
#include <atomic>
#include <cstdint>

#include "model/CurveModel.h"

namespace qor {

// ---- Geometry, written by LayoutAreas (curves/PanelLayout.h) ----
inline constexpr int kTimeStripHeight = 13;  // strip under every area that holds the horizontal-axis labels
inline constexpr int kMinAreaHeight = 60;
inline constexpr int kMinPlotWidth = 2;
inline constexpr int kYScaleWidthOneScale = 60;
inline constexpr int kYScaleWidthPerScale = 22;
inline constexpr int kMaxColumns = 4;

struct TPixelRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TPixelRect&) const = default;
};

extern int32_t FrameBorder;  // border around the drawing; 30 before InitDrawing, 1 after
extern int32_t PanelWidth;   // the panel's size at the last layout
extern int32_t PanelHeight;
extern int32_t PanelDrawWidth;   // PanelWidth - 2 x FrameBorder
extern int32_t PanelDrawHeight;  // PanelHeight - 2 x FrameBorder
extern int32_t LeftStripWidth;   // strip left of every area with its "X" button and move bars (16)
extern int32_t YScaleWidth;      // Y-scale column of every area; 0 while ShowYCoordinate is off
extern int32_t RightStripWidth;  // bar-graph strip right of the plot; 0 unless BarGraphOn
extern int32_t PlotWidth;        // plot width of every area, at least 2
extern int32_t PlotWidthSixth;
extern int32_t AreaColumnWidth;  // LeftStripWidth + YScaleWidth + PlotWidth + RightStripWidth
extern std::array<int32_t, kAreaCount + 1> AreaYScaleModes;  // Y-scale groups per area
extern int32_t MaxYScaleCount;
extern int32_t MaxAreaCurveCount;
extern int16_t ColumnCount;                                    // area columns 1..4
extern int16_t RowsPerColumn;                                  // rows per column in the several-column layout
extern std::array<uint8_t, kMaxColumns + 1> ColumnAreaCounts;  // areas per column 1..4
extern std::array<int32_t, kMaxColumns + 1> ColumnPlotLefts;   // x of the plots of column 1..4
extern std::array<int32_t, kMaxColumns + 1> ColumnLefts;       // x where column 1..4 begins
extern std::array<int32_t, kAreaCount + 1> AreaPlotLefts;
extern std::array<int32_t, kAreaCount + 1> AreaColumnLefts;
extern std::array<int32_t, kAreaCount + 1> AreaTops;
extern std::array<int32_t, kAreaCount + 1> AreaBottoms;  // element 0 = FrameBorder
extern std::array<TPixelRect, kAreaCount + 1> AreaPlotRects;
extern std::array<int32_t, kAreaCount + 1> CursorLineTops;
extern std::array<int32_t, kAreaCount + 1> CursorLineBottoms;
extern int16_t VScrollBarWidth;  // width of the frame's vertical scroll bar (17 until the window sets it)

// ---- Display options ----
extern uint8_t ShowYCoordinate;                         // Y scales and level labels shown (1 at start)
extern uint8_t ShowVariableName;                        // legend captions shown (1 at start)
extern uint8_t ShowX1X2;                                // cursors x1 and x2 shown
extern uint8_t ShowY1Y2;                                // cursors y1 and y2 shown
extern uint8_t ValueDisplayOn;                          // value display box shown
extern uint8_t YMarkOn;                                 // Y mark shown
extern int32_t BarGraphOn;                              // bar column right of the plots (-1 = on)
extern int16_t BarGraphStyle;                           // 1..5, 3 at start
extern int32_t ColorScheme;                             // 1..4, 4 at start
extern std::array<float, kAreaCount + 1> AreaYFactors;  // share of the area height the curves use (0.96)
extern uint8_t ShowMicroseconds;
extern int32_t ReciprocalFrequency;  // frequency labels as periods
extern uint8_t BitCurveHeight;       // height of a bit curve's 1 level (6 at start)
extern uint8_t BitCurveInterval;     // gap between two bit or text rows (3 at start)
extern uint8_t EnableUPA;            // markers at every drawn sample
extern uint8_t LegendRowPitch;       // 16; 20 with the large variable-name font
extern uint8_t LargeNameFont;        // the larger curve-name (label) font is chosen
extern bool LegendFixedWidth;        // legend rectangles keep 50 pixels
extern uint8_t UiCharset;            // font character set of the windows: 1 default, 134 GB2312
extern uint8_t DrawAllXCurves;       // X-Y views also draw the first curve

// Auto-scaling.
extern double AutoScaleTimeLimit;                                // ms; 600000 at start
extern std::array<uint8_t, kAreaCount + 1> AreaRescaleRequests;  // standing auto-scale switch per area

// ---- Time grid of the current view (written by the drawers and by playback) ----
extern double GridStepMs;      // time that 100 pixels cover (2000 at start)
extern double ViewMsPerPixel;  // ms per pixel of the current view
extern double GridPhaseMs;     // offset of the first vertical grid line from the view begin
extern double XRangeLow;       // X range of the spectrum views, Hz
extern double XRangeHigh;

// ---- Per-curve outputs of the drawing ----
using TSlotInts = std::array<int16_t, kSlotsPerArea + 1>;
using TSlotFloats = std::array<float, kSlotsPerArea + 1>;
extern std::array<TSlotInts, kAreaCount + 1> LastCurveY;      // y of the last drawn sample
extern std::array<TSlotInts, kAreaCount + 1> CurveTopMargin;  // rounded top margin when the curve was drawn
extern std::array<TSlotFloats, kAreaCount + 1> LastDrawnValue;
extern std::array<TSlotFloats, kAreaCount + 1> CursorY1Values;  // curve values at cursor x1
extern std::array<TSlotFloats, kAreaCount + 1> CursorY2Values;  // curve values at cursor x2

// Legend row of one slot in panel coordinates: [0..3] the upper half (left, top, right, bottom), [4..7]
// the lower half; [8], [9] are not written by the legend.
using TLegendRowRect = std::array<int32_t, 10>;
extern std::array<std::array<TLegendRowRect, kSlotsPerArea + 1>, kAreaCount + 1> LegendRowRects;

// ---- Cursor positions read by the composition ----
extern int32_t CursorX1Pos;  // panel x of cursor x1
extern int32_t CursorX2Pos;
extern int32_t SelectedArea;

// ---- Flags ----
extern std::atomic<bool> ProgramClosing;    // the main window is closing: refreshes return at once
extern std::atomic<bool> ComposeBusy;       // ComposeView runs
extern std::atomic<bool> AreaRemoveBusy;    // an area is being removed
extern std::atomic<bool> ViewResetBusy;     // the view is being reloaded after opening data
extern std::atomic<bool> ColumnSwitchBusy;  // the column count is being switched
extern std::atomic<bool> AreaMoveBusy;      // an area is being moved by the mouse
extern std::atomic<bool> RubberBandActive;  // a zoom rectangle is being dragged
extern bool DragButtonDown;                 // a mouse button is held on the panel
extern int32_t X1Grabbed;                   // -1 while cursor x1 is dragged
extern int32_t X2Grabbed;
extern uint8_t StatGridDirty;  // the statistics grid must be refilled

// ---- Start values the panel gives the mold-width setup ----
extern float MoldWidthOffset;  // mm; kDefaultMoldWidthOffset after InitDrawing
extern float MoldMaxWidth;     // mm; kDefaultMoldMaxWidth after InitDrawing
inline constexpr float kDefaultMoldWidthOffset = 500.0f;
inline constexpr float kDefaultMoldMaxWidth = 2000.0f;

// ---- Colours ----
inline constexpr QRgb kPanelGrey = 0xFFCDCDCD;  // RGB(205,205,205): the background brush of the panel
QColor BackgroundColor();
QColor SchemeBackgroundColor(int scheme);    // plot background of colour scheme 1..4
QColor SchemeGridColor(int scheme);          // grid pen of colour scheme 1..4
QColor ColorFromColorRef(int32_t colorRef);  // 0x00BBGGRR

// Every global of this file back to its start value.
void ResetPanelState();

}  // namespace qor
