#pragma once
// The main window's screen picture on the printer: printed landscape on A4, stretched into the page inset
// 200 device units on every side.
#include <QImage>
#include <QRect>

class QPrinter;

namespace qor {

inline constexpr int kPrintInset = 200;

// Landscape A4 on the printer, then the picture stretched into the inset page on one page. False (nothing
// printed) for an invalid printer or an empty picture.
void PrepareLandscapeA4(QPrinter& printer);
QRect PrintTargetRect(const QRect& pageRect);
bool PrintPicture(QPrinter& printer, const QImage& picture);

}  // namespace qor
