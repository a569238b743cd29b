#pragma once
// The commands that change the time window and the vertical compression of the areas: Y compress and
// expand, the time base up, down, to its minimum and to the whole data, the recentring of the window after
// a time-base change, the hints of the time-base buttons, the zoom history (back, all, forward) and the
// grab tests of the cursors.
#include <array>
#include <cstdint>
#include <string>

#include "curves/transforms/AreaTransforms.h"  // TimeAxisActive, MaxSpectrumFrequency

namespace qor {

// The window is never built finer than this, ms per pixel: the time base field's rule starts here, so a time
// base it accepts is the one the view is built with.
inline constexpr double kLowestTimeBase = 0.1;
extern double MinTimeBase;  // smallest time base the commands allow, ms per pixel (0.03)
extern uint8_t Y1Grabbed;   // 1 while cursor y1 is dragged
extern uint8_t Y2Grabbed;

// Codes of ScaleCommand.
enum TScaleCode : int {
    kScaleYCompress = 1,
    kScaleYExpand = 2,
    kScaleTimeBaseUp = 3,
    kScaleTimeBaseMin = 4,
    kScaleTimeBaseDown = 5,
    kScaleTimeBaseMax = 6,
};
inline constexpr int kAllAreas = 33;  // area argument of the Y codes for every area

// Codes of Zoom.
enum TZoomCode : int { kZoomBack = 1, kZoomAll = 2, kZoomForward = 3 };

// Area factor after one compress or expand step (unchanged when the step does not apply).
float CompressedYFactor(float factor);
float ExpandedYFactor(float factor);
// The time base that puts the whole loaded range on the plot; 86,400,000 (a day per pixel) without data.
double WholeDataTimeBase();

void ScaleCommand(int area, int code);
void ApplyTimeBase();
// The hints of the buttons increase, decrease, set to minimum and increase to max.
std::array<std::string, 4> TimeBaseHints();
void ShowTimeBase();
void Zoom(int code);
// Stores the current view as the current history entry, applies the new view and enters it as the next
// entry (the rubber-band zoom).
void PushZoomStep(double begin, double end, double xLow, double xHigh);

void HitTestXCursors(int x, int y);
void HitTestYCursors(int x, int y);
// Which y cursor's handle lies at the point: 1, 2 or 0 (the hover test; the grab flags stay).
int YCursorHandleAt(int x, int y);

void ResetScaleCommandState();

}  // namespace qor
