/*
 * Stores plot columns of an RGB32 picture in a ring and copies them back in plot order.
 * KeepPlotPicture fills the ring and sets its width, MovePlotColumns turns it by changing the
 * offset alone, and TakePlotColumns overwrites the columns drawn anew. PutPlotColumns and
 * LayPlotColumnsOver share one walk over the ring and differ only in how they write a run of
 * pixels. A picture must match the kept one in size, format and line length, or nothing is copied.
 */
#include "curves/drawing/LivePlotLayer.h"

#include <algorithm>
#include <cstring>

namespace qor {

std::array<TLivePlotLayer, kAreaCount + 1> LivePlotLayers;

namespace {

// Only the Valid flags fall; the pictures stay allocated, so the next KeepPlotPicture of the same
// size copies into them instead of allocating.
void forget(TLivePlotLayer& layer) {
    layer.Valid = false;
    for (TLivePlotLayer& bits : layer.BitCurves) bits.Valid = false;
}

bool samePicture(const QImage& a, const QImage& b) {
    return a.size() == b.size() && a.format() == QImage::Format_RGB32 && b.format() == QImage::Format_RGB32 &&
           a.bytesPerLine() == b.bytesPerLine();
}

}  // namespace

void ForgetLivePlotLayer(int area) {
    if (area == 0) {
        for (TLivePlotLayer& layer : LivePlotLayers) forget(layer);
        return;
    }
    if (area > 0 && area <= kAreaCount) forget(LivePlotLayers[static_cast<size_t>(area)]);
}

bool KeepPlotPicture(TLivePlotLayer& layer, const QImage& picture, int plotLeft, int columns, int rows) {
    if (picture.format() != QImage::Format_RGB32 || plotLeft < 0 || columns <= 0 ||
        plotLeft + columns > picture.width())
        return false;
    if (samePicture(layer.Picture, picture)) {
        // Only the plot's columns of the rows taken: the rest of a picture kept every refresh is never read.
        uchar* kept = layer.Picture.bits();
        // constBits reads without detaching; bits() on a shared source would copy the whole image
        // first.
        const uchar* source = picture.constBits();
        const qsizetype line = picture.bytesPerLine();
        const qsizetype offset = static_cast<qsizetype>(plotLeft) * static_cast<qsizetype>(sizeof(QRgb));
        rows = std::clamp(rows, 0, picture.height());
        for (int y = 0; y < rows; ++y)
            std::memcpy(kept + y * line + offset, source + y * line + offset,
                        static_cast<size_t>(columns) * sizeof(QRgb));
    } else {
        layer.Picture = picture.copy();
    }
    layer.Columns = columns;
    // The columns just taken are in plot order, so the ring starts at its first column again.
    layer.Offset = 0;
    return true;
}

void MovePlotColumns(TLivePlotLayer& layer, int by) {
    // With 100 columns and offset 98, moving by 5 gives offset 3: plot column 0 is then read where
    // column 5 lay before, at (5 + 98) % 100 = 3.
    if (layer.Columns > 0 && by > 0) layer.Offset = (layer.Offset + by) % layer.Columns;
}

void TakePlotColumns(TLivePlotLayer& layer, const QImage& picture, int plotLeft, int from, int to, int rows) {
    const int columns = layer.Columns;
    from = std::max(from, 0);
    to = std::min(to, columns);
    // This also returns for a layer of 0 columns, since to is then at most 0, which keeps the
    // modulo below from dividing by zero.
    if (!samePicture(layer.Picture, picture) || from >= to) return;
    uchar* kept = layer.Picture.bits();
    const uchar* source = picture.constBits();
    const qsizetype line = picture.bytesPerLine();
    // The ring's columns from .. to - 1: up to its end, then from its start.
    const int at = (from + layer.Offset) % columns;
    // With 100 columns, offset 30 and columns 60 to 89 taken, the run starts at ring column 90: 10
    // pixels go to the ring's end and the other 20 to its start.
    const int first = std::min(to - from, columns - at);
    const int second = to - from - first;
    rows = std::min(rows, picture.height());
    for (int y = 0; y < rows; ++y) {
        QRgb* keptRow = reinterpret_cast<QRgb*>(kept + y * line) + plotLeft;
        const QRgb* row = reinterpret_cast<const QRgb*>(source + y * line) + plotLeft + from;
        std::memcpy(keptRow + at, row, static_cast<size_t>(first) * sizeof(QRgb));
        if (second > 0) std::memcpy(keptRow, row + first, static_cast<size_t>(second) * sizeof(QRgb));
    }
}

namespace {

// Hands `write` each of the rows from .. to - 1 of the picture its kept ring's columns in plot order: those
// from the ring's offset to its end, then those from its start, each run as (kept, picture's, count).
template <class TWrite>
void forKeptColumnsInOrder(const TLivePlotLayer& layer, QImage& picture, int plotLeft, int from, int to,
                           TWrite write) {
    const int columns = layer.Columns;
    if (!samePicture(layer.Picture, picture) || columns <= 0) return;
    uchar* target = picture.bits();
    const uchar* kept = layer.Picture.constBits();
    const qsizetype line = picture.bytesPerLine();
    const int offset = layer.Offset;
    to = std::min(to, picture.height());
    for (int y = std::max(from, 0); y < to; ++y) {
        const QRgb* keptRow = reinterpret_cast<const QRgb*>(kept + y * line) + plotLeft;
        QRgb* row = reinterpret_cast<QRgb*>(target + y * line) + plotLeft;
        // With 100 columns and offset 30, ring columns 30 to 99 become plot columns 0 to 69, and
        // ring columns 0 to 29 become 70 to 99.
        write(keptRow + offset, row, columns - offset);
        write(keptRow, row + columns - offset, offset);
    }
}

}  // namespace

void PutPlotColumns(const TLivePlotLayer& layer, QImage& picture, int plotLeft, int rows) {
    forKeptColumnsInOrder(layer, picture, plotLeft, 0, rows, [](const QRgb* from, QRgb* to, int count) {
        std::memcpy(to, from, static_cast<size_t>(count) * sizeof(QRgb));
    });
}

void LayPlotColumnsOver(const TLivePlotLayer& layer, QImage& picture, int plotLeft, int rows) {
    // Each pixel chosen without a branch: the kept one where its curve wrote it.
    const QRgb blank = 0xFF000000u | layer.Blank;
    // Rows outside layer.Rows are left out, so an empty range lays nothing over the picture.
    forKeptColumnsInOrder(layer, picture, plotLeft, layer.Rows.From, std::min(rows, layer.Rows.To),
                          [blank](const QRgb* from, QRgb* to, int count) {
                              for (int x = 0; x < count; ++x) to[x] = from[x] != blank ? from[x] : to[x];
                          });
}

}  // namespace qor
