/*
 * Makes pictures of the curve view and the main window, and hands pictures to the clipboard. An
 * empty panel gives a null image, which PutPictureOnClipboard refuses, leaving the clipboard as it
 * was.
 */
#include "app/ViewPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace qor {

QImage CopiedViewPicture(const QImage& backBuffer, QSize panelSize) {
    if (panelSize.isEmpty()) return {};
    QImage picture(panelSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    // Source mode copies the buffer's pixels instead of blending them with the black fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), backBuffer, QRect(QPoint(0, 0), panelSize));
    return picture;
}

bool PutPictureOnClipboard(const QImage& picture) {
    if (picture.isNull()) return false;
    QGuiApplication::clipboard()->setImage(picture);
    return true;
}

QImage WindowScreenPicture(QWidget& window) {
    const QRect frame = window.frameGeometry();
    if (QScreen* screen = window.screen()) {
        const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        // A shot of another size than the frame is dropped too; grab() then renders the widget
        // without its title bar and borders.
        if (!shot.isNull() && shot.size() == frame.size()) return shot.toImage();
    }
    return window.grab().toImage();
}

}  // namespace qor
