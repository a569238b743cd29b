#pragma once
// The pictures the main window hands out: the composed curve view for the clipboard ("Copy view") and
// the main window's screen rectangle for the printer ("Print"), printed landscape on A4, stretched into
// the page inset 200 device units on every side.
#include <QImage>
#include <QRect>
#include <QSize>

class QPrinter;
class QWidget;

namespace qor {

inline constexpr int kPrintInset = 200;

// A picture of the panel's size holding the top-left part of the composed back buffer (plain copy);
// what the buffer does not cover stays black.
QImage CopiedViewPicture(const QImage& backBuffer, QSize panelSize);
// Puts the picture on the clipboard; false for an empty picture.
bool PutPictureOnClipboard(const QImage& picture);

// The window's rectangle as it shows on the screen (the window's own rendering where the screen cannot be
// read, as on an off-screen platform).
QImage WindowScreenPicture(QWidget& window);
// Landscape A4 on the printer, then the picture stretched into the inset page on one page. False (nothing
// printed) for an invalid printer or an empty picture.
void PrepareLandscapeA4(QPrinter& printer);
QRect PrintTargetRect(const QRect& pageRect);
bool PrintPicture(QPrinter& printer, const QImage& picture);

}  // namespace qor
