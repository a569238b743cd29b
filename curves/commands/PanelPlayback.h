#pragma once
// The view toggles (Y coordinates, variable names, value display, cursors, grid, bar graph, colour scheme,
// column count) and playback: the view played through the data like a recorder, forward or backward,
// faster or slower, to either end or step by step, one step per tick of the 100 ms play timer.
#include <cstdint>

namespace qor {

extern double PlayStep;            // ms of data the view advances per tick (150)
extern double PlayStepBase;        // ms by which accelerate and decelerate change PlayStep (25)
extern uint8_t PlayBackward;       // 1 while playing backwards
extern double PlayBasePeriodSeen;  // the base sample period the timer saw last

// Codes of ToggleViewOption.
enum TViewOptionCode : int {
    kToggleYCoordinate = 1,
    kToggleVariableName = 2,
    kToggleValueDisplay = 3,
    kToggleX1X2 = 4,
    kToggleGrid = 5,
    kToggleBarGraph = 6,
    kNextBarStyle = 7,
    kNextColorScheme = 8,
    kNextColumnCount = 9,
    kToggleY1Y2 = 13,
};

// Codes of PlayCommand.
enum TPlayCode : int {
    kPlayToBegin = 1,
    kPlayBackwardFaster = 2,
    kPlayBackwardSlower = 3,
    kPlayStop = 4,
    kPlayForwardSlower = 5,
    kPlayForwardFaster = 6,
    kPlayToEnd = 7,
    kPlayStepBack = 8,
    kPlayStepForward = 9,
};

// PlayStep after one accelerate or decelerate step.
double AcceleratedPlayStep(double step, double base);
double DeceleratedPlayStep(double step, double base);
// Rows per column and the column of the i-th used area (counted from 0) for that many columns.
int RowsForColumns(int areaCount, int columns);

void ToggleViewOption(int code);
void PlayCommand(int code);
// The view moved one play step back (kPlayStepBack) or forward (kPlayStepForward) and paused, not drawn:
// false, and nothing changed, while the data is busy or when the view cannot go that way. A view closer
// than one step to the data begin stays where it is, and still counts as moved (it is drawn again).
bool MoveViewOneStep(int code);
void PlayTick();
// While the view shows all data, playing it would show nothing new: the time base becomes five base
// periods per pixel.
void ApplyPlayTimeBaseRule();
// What the play timer runs every 100 ms: the playback defaults follow a changed base sample period, then
// one tick.
void PlayTimerTick();

// Curve colours of every used area for the colour scheme: schemes 2 and 4 start every area at the first
// colour, 1 and 3 run one index through all curves.
void ApplyColorScheme();

// The main window's buttons: place the x cursors at a quarter and three quarters of the plot when they are
// off, then toggle them; put y1 and y2 100 and 300 pixels below the frame's scroll position, then toggle.
void ToggleXCursorsFromButton();
void ToggleYCursorsFromButton(int frameScrollY);

void ResetPlaybackState();

}  // namespace qor
