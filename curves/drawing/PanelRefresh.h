#pragma once
// The full refresh and the composition of the curve panel, without a window: the layout, the drawing of
// every area, the legends, the cursor-line images, the snapshot that lets the next refresh skip unchanged
// areas, and the composition of the back buffer that the window then shows. TPanelA (curves/panel/PanelA.h)
// is the thin window around these.
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "curves/PanelLayout.h"

namespace qor {

// What InitDrawing creates once: the fonts and the readout surface; sets FrameBorder to 1 and the
// mold-width start values.
void InitPanelDrawing();
// Releases every surface, font and kept picture.
void FreePanelDrawing();

// Refresh steps up to the placing of the area controls: counts the areas, lays them out for the frame and
// sizes the back buffer to the panel (cleared when no area is in use). False while the program closes.
bool LayoutPanel(const TFrameSize& frame);
// Refresh steps after the placing of the area controls: draws the areas (while the view is paused), the
// statistics, the legends and the cursor images, takes the snapshot and composes the back buffer.
void DrawPanel();
// Both, for a refresh without a window.
void RefreshPanel(const TFrameSize& frame);

// Composes PanelBackBuffer from the area pictures, their overlays and strips, the readouts and the cursor
// lines. False (nothing composed) while the program closes, no area is in use or curves are being drawn.
bool ComposePanel(bool toNavigator);
// The same for the rows of `shown` (the part of the panel its window shows) only: the other rows are left
// out of date until they are painted (PaintPanel composes them) or read (WholePanelPicture). A live refresh
// composes this way: most of a panel of many areas is scrolled out of sight. Readouts or cursor lines laid
// over the picture make it a whole composition.
bool ComposeShownPanel(bool toNavigator, const QRect& shown);
// The only road to the whole back buffer for what reads it (the clipboard's copy, reports, printing) or
// draws over it: composes the rows the last compositions left out of date, then gives the buffer, as a
// whole composition would have left it.
QImage& WholePanelPicture();
// The back buffer's size (without composing anything).
QSize PanelBackBufferSize();
// The window's parts of an online refresh besides the composition: the statistics between the cursors, the
// captions and the navigator (its overview and its mark of the view, moved by each round).
void DrawOnlineWindowParts();
// What the panel's window paints of the exposed region: the back buffer inside the frame border (its rows
// left out of date composed first), the background elsewhere.
void PaintPanel(QPainter& painter, const QRegion& exposed);

void DrawCursorLineImages();
void DrawHorizontalCursorImage();
// Overlays the vertical lines of the x1 and x2 cursors over every area of the column they stand in.
void DrawX1X2Lines(QImage& target);

}  // namespace qor
