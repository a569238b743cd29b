#pragma once
// Draws a prepared 3D frame with the fixed-function pipeline into the current (compatibility-profile)
// OpenGL context: no projection, viewport setup, lighting or depth test, so the cube -1..1 fills the
// target, colours blend smoothly between vertices and later primitives paint over earlier ones.
#include "analysis/View3DFrame.h"

namespace qor::view3d {

struct TCamera3D {
    double ShiftX = -0.5, ShiftY = -0.2;
    int RotateX = 30, RotateY = -30, RotateZ = 0, RotateXYZ = 45;
    bool XYZMode = false;  // rotate about the slanted axis only
};

// Clears to white and draws the frame; does nothing for a frame that is not drawn (area not in use).
void RenderFrame3D(const TFrame3D& frame, const TCamera3D& camera);

}  // namespace qor::view3d
