#include "app/windows/PrintedPictures.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace qor {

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
