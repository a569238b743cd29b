#pragma once
// View settings of the windows around the curve panel that analysis templates carry: which docked windows
// were shown, where the main window centres its small windows, and the 3D view's camera. The panel's own
// options (columns, colour scheme, time base, ...) live in curves/PanelState.h and model/CurveModel.h.
#include <cstdint>

namespace qor {

extern int32_t SavedTreeVisible;  // the signal-tree dock was shown when the template was saved (1 / 0)
extern int32_t SavedGridVisible;  // the statistics-grid dock was shown
extern int32_t TemplateIs3D;      // 1 when the template was saved from the 3D view, else 0
extern int32_t ScreenCentreTop;   // (screen height - 410) div 2, set when the main window is first shown
extern int32_t ScreenCentreLeft;  // (screen width - 993) div 2

// The 3D view's camera and colour range.
extern int16_t View3DMode;    // item of the 3D view's mode group
extern int32_t View3DRotX;    // degrees about x
extern int32_t View3DRotY;    // degrees about y
extern int32_t View3DRotZ;    // degrees about z
extern int32_t View3DRotXYZ;  // degrees about the combined axis
extern double View3DPanX;     // shifts of the scene
extern double View3DPanY;
extern double View3DPanZ;
extern int32_t View3DAxisMode;  // 1 = turns about the combined axis, 0 = about x, y and z
extern double View3DColorMax;   // top of the 3D colour range
extern double View3DColorMin;   // bottom

}  // namespace qor
