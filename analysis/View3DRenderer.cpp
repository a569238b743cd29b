/*
 * Replays a prepared frame's primitive list through immediate-mode OpenGL under the camera's
 * transform, drawing into whichever context is current and leaving the buffer swap to the caller.
 */
#include "analysis/View3DRenderer.h"

#include <GL/gl.h>

namespace qor::view3d {

namespace {

GLenum glKind(TPrimitiveKind kind) {
    switch (kind) {
        case TPrimitiveKind::LineLoop:
            return GL_LINE_LOOP;
        case TPrimitiveKind::Quads:
            return GL_QUADS;
        case TPrimitiveKind::Polygon:
            return GL_POLYGON;
        case TPrimitiveKind::Lines:
            break;
    }
    return GL_LINES;
}

}  // namespace

void RenderFrame3D(const TFrame3D& frame, const TCamera3D& camera) {
    if (!frame.Drawn) return;
    // Paired with the pop at the end, so the camera transform does not accumulate from frame to
    // frame.
    glPushMatrix();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // OpenGL applies these calls to a vertex in reverse: rotation about Z, Y, then X, next the
    // depth squash (an unrotated z of 0.5 becomes 0.3), and the shift last, so the shift is
    // neither turned nor scaled.
    glTranslated(camera.ShiftX, camera.ShiftY, 0);
    glScalef(1, 1, 0.6f);
    if (camera.XYZMode) {
        glRotated(camera.RotateXYZ, 1, -1, -0.288);
    } else {
        glRotated(camera.RotateX, 1, 0, 0);
        glRotated(camera.RotateY, 0, 1, 0);
        glRotated(camera.RotateZ, 0, 0, 1);
    }
    for (const TPrimitive3D& p : frame.Primitives) {
        glBegin(glKind(p.Kind));
        for (uint32_t i = p.First; i < p.First + p.Count; ++i) {
            const TVertex3D& v = frame.Vertices[i];
            // The colour must precede its vertex, because glVertex takes the current colour.
            glColor3f(v.R, v.G, v.B);
            glVertex3f(v.X, v.Y, v.Z);
        }
        glEnd();
    }
    glPopMatrix();
}

}  // namespace qor::view3d
