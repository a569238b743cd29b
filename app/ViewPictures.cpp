#include "app/ViewPictures.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QWidget>

namespace qor {

QImage CopiedViewPicture(const QImage& backBuffer, QSize panelSize) {
    if (panelSize.isEmpty()) return {};
    QImage picture(panelSize, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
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
        if (!shot.isNull() && shot.size() == frame.size()) return shot.toImage();
    }
    return window.grab().toImage();
}

void PrepareLandscapeA4(QPrinter& printer) {
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
}

QRect PrintTargetRect(const QRect& pageRect) {
    const QRect inset = pageRect.adjusted(kPrintInset, kPrintInset, -kPrintInset, -kPrintInset);
    // A page too small for the margin gets the picture on the whole page rather than nothing.
    return inset.isValid() ? inset : pageRect;
}

bool PrintPicture(QPrinter& printer, const QImage& picture) {
    if (!printer.isValid() || picture.isNull()) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // A screen picture keeps its thin lines and plain colours: no lossy compression when it goes to a file.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(PrintTargetRect(QRect(QPoint(0, 0), page.size())), picture);
    return painter.end();
}

}  // namespace qor
