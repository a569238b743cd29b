#include "analysis/OpenGLSurface.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QWidget>

#include <algorithm>
#include <array>
#include <string_view>

#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr int kNoOpenGLKey = 961;  // Label: the 3D windows cannot be shown without OpenGL

// Platforms whose windows an OpenGL widget cannot draw into (their windows are images in memory or on a
// frame buffer), whatever context the system offers.
constexpr std::array<std::string_view, 4> kPlatformsWithoutOpenGLWidgets = {"offscreen", "minimal", "linuxfb",
                                                                            "vnc"};

bool probeOpenGLSurface() {
    if (QGuiApplication::instance() == nullptr) return false;
    const QByteArray platform = QGuiApplication::platformName().toLatin1();
    if (std::find(kPlatformsWithoutOpenGLWidgets.begin(), kPlatformsWithoutOpenGLWidgets.end(),
                  std::string_view(platform.constData(), static_cast<size_t>(platform.size()))) !=
        kPlatformsWithoutOpenGLWidgets.end())
        return false;
    QOpenGLContext context;
    if (!context.create()) return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface)) return false;
    context.doneCurrent();
    return true;
}

}  // namespace

bool OpenGLSurfaceAvailable() {
    static const bool available = probeOpenGLSurface();
    return available;
}

bool CheckOpenGLSurface(QWidget* owner) {
    if (OpenGLSurfaceAvailable()) return true;
    ShowMessageBox(reinterpret_cast<TOwnerWindow>(owner), MessageBoxText(LangSection::Message, 0),
                   MessageBoxText(LangSection::Label, kNoOpenGLKey), TMessageIcon::Warning);
    return false;
}

}  // namespace qor
