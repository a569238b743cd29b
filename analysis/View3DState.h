#pragma once
// The 3D view's logic outside its window: the settings that are not part of the analysis template, the
// stand view, the track bars, the mouse drag, the area choice, the legend, the timer's question whether the
// view moved, and the preparation of one frame under the curve data lock. The camera, the style and the
// colour range are the template's values (curves/TemplateViewSettings.h).
#include <cstdint>
#include <string>

#include "analysis/View3DFrame.h"
#include "analysis/View3DRenderer.h"

namespace qor {

extern int32_t View3DReady;       // the track bars redraw only while it is set
extern double LastViewBeginTime;  // the panel's view window as the timer saw it last
extern double LastViewEndTime;

namespace view3d {

inline constexpr double kDepth = 0.5;
inline constexpr int kRotationLimit = 360;  // track bars run from -360 to 360
inline constexpr int kLegendSlots = 116;

// "Redraw to stand view": angles 30, -30, 0, 45 and shifts -0.5, -0.2, 0.
void ApplyStandView();

// A track bar (1..4: x, y, z, slanted) moved to `position`. Nothing changes while View3DReady is clear;
// otherwise the angle is taken, the slanted bar alone turns the slanted-axis mode on (the other three turn
// it off), and true asks for a redraw.
bool ApplyRotation(int bar, int position);
int RotationOf(int bar);
// The track bar's caption: the language text of its axis followed by the angle.
std::string RotationCaption(int bar, int angle, int language);

// The camera for the next drawing.
TCamera3D CurrentCamera();

// A drag with the left button: the shifts when it started and where.
struct TDrag {
    bool Active = false;
    double X = 0, Y = 0;
    double ShiftX = 0, ShiftY = 0;
};
TDrag StartDrag(double x, double y);
// Moves the picture with the mouse: the shifts follow the pointer by 2 per window width and height.
void DragTo(const TDrag& drag, double x, double y, int windowWidth, int windowHeight);

// The area of a combo box entry (entry 0 is area 1); 0 for an entry beyond the areas in use.
int AreaOfEntry(int entry);
// The area the window shows when it opens: SelectedArea cut to the areas in use, 1 when not positive.
int AreaToShow();

// One legend label of slot i: its text ("- name[unit]", 8-bit as the slot holds it) and its place.
struct TLegendLabel {
    std::string Text;
    int Left = 10, Top = 0, Width = 0;
    int32_t Color = 0;  // the curve's colour, 0x00BBGGRR
};
TLegendLabel LegendLabelOf(int area, int slot);

// The timer's question: did the panel's view window or the area's data move since the last call? Stores
// what it saw. `dataMark` is the area's data mark (DataMarkOf) from the last call, updated too.
bool ViewMoved(int area, int64_t& dataMark);
int64_t DataMarkOf(int area);

// One frame of the area in the current style, prepared under the curve data lock: the colour range of the
// area first (written to the template's colour range), time-stamped data when the buffers carry time
// stamps. A time-stamped drawing is skipped (not presented) while monitoring is on and an online read
// runs, and marks itself busy meanwhile.
TFrame3D Draw3D(int area);

}  // namespace view3d
}  // namespace qor
