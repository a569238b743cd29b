#pragma once
// What the OpenGL tests share: whether the platform gives a compatibility-profile context at all, and a
// picture's count of pixels that are not the background.
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

namespace qortest {

inline QSurfaceFormat CompatibilityFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    return format;
}

inline bool HaveOpenGL() {
    static const bool have = [] {
        QOpenGLContext context;
        context.setFormat(CompatibilityFormat());
        return context.create();
    }();
    return have;
}

inline int PixelsOtherThan(const QImage& image, QRgb background) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF)) ++count;
    return count;
}

}  // namespace qortest
