#pragma once
// The main window's commands that act on the view: stop, the Y mark and value read-out pair, the bar graph
// selection, auto scaling, the fixed Y range of an area, the area grid and height commands, the edits of
// the curve under the curve pop-up, the found-time recentring, line widths, the bit-curve size and the
// setup toggles. Each is a plain function over the curve model and the panel state, so that the menus,
// the tool bar and the key map call the same code and the tests reach it without a window.
#include <cstdint>
#include <string>

namespace qor {

// "Stop play": while monitoring only the paused state flips; otherwise the play stop code.
void StopPlayCommand();
// The Y mark and the value read-out are never on together; each returns its new state.
bool ToggleYMark();
bool ToggleValueDisplayCommand();
// "Select Bar graph": switches the bar graph on first when it is off, then advances its style.
void SelectBarGraph();
// The colour scheme 2 button: scheme 1, then the scheme step, which lands on scheme 2.
void SelectColorScheme2();

// Auto scaling of one area, of every area in use (the panel's double-click) and off for every area.
// MarkAreaForAutoScale does the area's part without the refresh.
void MarkAreaForAutoScale(int area);
void AutoScaleArea(int area);
void AutoScaleAll();
void AutoScaleOff();

// "Set area max and min": the texts the dialog starts with (the display range of the area's first curve on
// its Y axis, "%.3f"), and the accepted texts applied to every used slot on the Y axis (tolerant parse: no
// number gives 0). Where slot 1 is the X axis (X-Y, length-aligned and X-Y map views) it keeps its range.
struct TAreaRangeTexts {
    std::string Max;
    std::string Min;
};
TAreaRangeTexts AreaRangeTexts(int area);
void ApplyAreaRange(int area, const std::string& maxText, const std::string& minText);
// The curves whose range that sets (the used slots with data on the Y axis); 0 when the area is not valid
// or shows none.
int AreaRangeCurveCount(int area);

// The area pop-up's grid and height commands.
void ToggleAreaGrid(int area);
void ToggleFixedAreaHeight(int area);  // redraws only when the area is no longer fixed
// Height every area in use gets from "Space graphs equally" for the frame's client height: at least 60.
int EqualAreaHeight(int frameClientHeight, int areaCount, int columnCount);
void SpaceGraphsEqually(int frameClientHeight);
void FixAllGraphsToHeightOf(int area);

// Edits of the samples of the curve the curve pop-up was opened on (PopupCurveArea, PopupCurveSlot,
// PopupArea): nothing unless all three are positive and the curve is no text curve. False when nothing
// was changed (then nothing is redrawn).
bool NegatePopupCurve();
bool ReversePopupCurve();

// "Find data": the view window around a found time t (days) for a curve with the sample period, five
// periods on either side, held inside the loaded data. False (view unchanged) for t = 0 or t equal to the
// view's begin.
bool ApplyFoundTime(double t, double samplePeriodMs);
// The sample period of the pop-up curve's slot; 0 when there is none.
double PopupCurvePeriodMs();

// The line-width button: the widest buffer decides, so that repeated clicks cycle 1, 2, 3, 1.
uint8_t NextLineWidth(uint8_t widest);
void CycleLineWidths();
// The bit-curve size button: 6/3 <-> 16/16.
void SwitchBitCurveSize();

// Setup toggles; each returns the new state for the menu check.
bool ToggleRealtimeClock(
    std::uintptr_t owner);  // reloads the curves (messages owned by it) when files are open
bool ToggleOnlineRefreshPausing();
bool ToggleDynamicStat();
bool ToggleDynamicStatGridRefresh();
bool ToggleEnableUpa();
bool ToggleShowMicroseconds();  // refreshes the statistics while the cursors are shown

}  // namespace qor
