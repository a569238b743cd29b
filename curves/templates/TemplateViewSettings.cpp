/*
 * Defines the shared window and 3D camera settings with their start values, which hold until other
 * code, such as applying a template, replaces them.
 */
#include "curves/templates/TemplateViewSettings.h"

namespace qor {

int32_t SavedTreeVisible = 1;
int32_t SavedGridVisible = 1;
int32_t TemplateIs3D = 0;
int32_t ScreenCentreTop = 0;
int32_t ScreenCentreLeft = 0;

int16_t View3DMode = 8;
int32_t View3DRotX = 30;
int32_t View3DRotY = -30;
int32_t View3DRotZ = 0;
int32_t View3DRotXYZ = 45;
double View3DPanX = -0.5;
double View3DPanY = -0.2;
double View3DPanZ = 0;
int32_t View3DAxisMode = 0;
double View3DColorMax = 0;
double View3DColorMin = 0;

}  // namespace qor
