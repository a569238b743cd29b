#pragma once
// Whether the 3D windows can draw here. Their canvas is an OpenGL widget, which needs an OpenGL context
// and a platform whose windows such a widget can draw into: Qt's offscreen platform (a start without a
// display) and the other platforms without a window system have neither, and a shown OpenGL widget ends
// the program there. Where it cannot draw, a 3D window says so and stays closed.
class QWidget;

namespace qor {

// Checked once for the program's run (a QGuiApplication must exist).
bool OpenGLSurfaceAvailable();

// OpenGLSurfaceAvailable(), or false after a message box owned by `owner` that says the 3D windows
// cannot be shown.
bool CheckOpenGLSurface(QWidget* owner);

}  // namespace qor
