#pragma once
// The drawing surfaces of the curve panel and the fonts it writes with. Every surface is a QImage of
// Format_RGB32 sized to what it shows: the back buffer to the panel, each area picture to its column width
// and height plus the 13-pixel time strip. Copies between surfaces are clipped to both, so no copy ever
// reads or writes past an image.
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "model/CurveModel.h"

namespace qor {

extern QImage PanelBackBuffer;                               // the composed panel picture
extern std::array<QImage, kAreaCount + 1> AreaImages;        // one area with its time strip
extern std::array<QImage, kAreaCount + 1> AreaOverlays;      // per-area overlay, white = transparent
extern std::array<QImage, kAreaCount + 1> CursorLineImages;  // vertical cursor line of an area (3 wide)
extern QImage HorizontalCursorImage;                         // horizontal cursor line (plot wide, 3 high)
extern QImage ReadoutDC;                                     // value display and readout boxes

inline constexpr QRgb kWhite = 0xFFFFFFFF;
inline constexpr int kReadoutWidth = 493;
inline constexpr int kReadoutHeight = 600;

// The panel's fonts. Needs a QGuiApplication; created by InitDrawing or on first use.
struct TPanelFonts {
    QFont Scale;              // Arial 12 (GB2312 interface) or 14
    QFont Label;              // legends and captions: LabelFontHeight
    QFont Vertical;           // Verdana 12, written at 90 degrees (Y-scale values)
    QFont Caption;            // Arial 14
    QFont ReadoutUnderlined;  // Arial 12 or 14, underlined
    QFont ReadoutPlain;
};
// Cell heights of the label font (larger with the large name font) and of the readout fonts: the GB2312
// interface writes smaller.
int LabelFontHeight(int charset, bool largeNames);
int ReadoutFontHeight(int charset);
// A font of the family whose line height (QFontMetrics::height(), ascent plus descent) does not exceed
// `cellHeight` pixels: the heights the panel's layout gives its texts are line heights, not em sizes.
QFont CellHeightFont(const QString& family, int cellHeight);

const TPanelFonts& PanelFonts();
// Creates the fonts anew for the current UiCharset and LargeNameFont.
void CreatePanelFonts();
void FreePanelFonts();

// A surface of that size filled with one colour; a null image for a size below 1.
QImage NewSurface(int width, int height, QColor fill);
// Makes the target an unshared copy of the source, reusing the target's pixel memory when it already has
// the source's size and format.
void CopyImageInto(QImage& target, const QImage& source);

// Copies between surfaces and fills of them, gathered on the calling thread and made later, side by side on
// the area threads where they write apart (the pictures of a refresh's areas are filled or copied at once,
// not one after the other). The result is that of the writes made in the order they were added: a write
// whose pixels meet one still waiting, or one that needs the painter, first makes those waiting. Sources
// and targets must stay as they are until run() (or the end of the batch), and no write may read a picture
// that another write of the batch writes.
class TSurfaceWrites {
public:
    TSurfaceWrites() = default;
    TSurfaceWrites(const TSurfaceWrites&) = delete;
    TSurfaceWrites& operator=(const TSurfaceWrites&) = delete;
    ~TSurfaceWrites() { run(); }
    // As CopyImageInto.
    void addWhole(QImage& target, const QImage& source);
    // As CopySurface; returns the target's pixels that will be written.
    QRect addCopy(QImage& target, QPoint at, const QImage& source, QRect from);
    // As FillSurfaceRect.
    void addFill(QImage& surface, QRect rect, QColor fill);
    // Makes the writes waiting.
    void run();

private:
    // Rows of one write, taken on the calling thread: asking a picture for its rows counts as a change of
    // it.
    struct TRows {
        const QImage* Target = nullptr;
        QRect Placed;  // in the target
        uchar* To = nullptr;
        const uchar* From = nullptr;  // none: a fill with `Fill`
        qsizetype ToStride = 0;
        qsizetype FromStride = 0;
        size_t RowBytes = 0;
        QRgb Fill = 0;
    };
    void addRows(const TRows& rows);
    std::vector<TRows> waiting_;
};
// Fills the part of `rect` inside the surface with one colour, as a fill of the whole surface would.
void FillSurfaceRect(QImage& surface, QRect rect, QColor fill);
// Gives the surface the size and fills it, reusing its memory when it has that size already. Rows before
// `firstRow` of a reused surface are left as they are (the caller paints them over); a new surface is filled
// whole.
void ResetSurface(QImage& surface, QSize size, QColor fill, int firstRow = 0);

// Size of an area's picture: AreaColumnWidth x (AreaHeight + 13).
QSize AreaSurfaceSize(int area);
bool AreaSurfaceReady(int area);  // the area picture exists at its layout size
// Recreates the area's picture and overlay at AreaSurfaceSize and sets its StandardTimeView flag exactly
// when no other view flag is set. `paintedRows`: the caller paints the picture's first rows whole itself, so
// they are not filled first. An overlay nothing touched since it was made white is kept as it is.
void PrepareAreaSurfaces(int area, int paintedRows = 0);
// Releases every surface.
void FreeSurfaces();

// Copies `from` of the source to `at` in the target, clipped to both images; returns the target's pixels
// written.
QRect CopySurface(QImage& target, QPoint at, const QImage& source, QRect from);
// The same, leaving out white source pixels (white is the transparent colour of overlays).
void OverlayWhiteTransparent(QImage& target, QPoint at, const QImage& source, QRect from);

// Writes text with its top left corner at (x, y), as the panel's text positions are given.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text);
// A model text (8-bit, in the code page of the current language and character set) for the painter.
QString PanelText(const std::string& text);

}  // namespace qor
