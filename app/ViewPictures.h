#pragma once
// The pictures the main window hands out: the composed curve view for the clipboard ("Copy view") and
// the main window's screen rectangle for the printer ("Print"; the printing itself is in
// app/windows/PrintedPictures.h).
#include <QImage>
#include <QRect>
#include <QSize>

class QWidget;

namespace qor {

// A picture of the panel's size holding the top-left part of the composed back buffer (plain copy);
// what the buffer does not cover stays black.
QImage CopiedViewPicture(const QImage& backBuffer, QSize panelSize);
// Puts the picture on the clipboard; false for an empty picture.
bool PutPictureOnClipboard(const QImage& picture);

// The window's rectangle as it shows on the screen (the window's own rendering where the screen cannot be
// read, as on an off-screen platform).
QImage WindowScreenPicture(QWidget& window);

}  // namespace qor
