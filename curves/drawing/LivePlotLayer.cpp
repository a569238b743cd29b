#include "curves/drawing/LivePlotLayer.h"

#include <algorithm>
#include <cstring>

namespace qor {

std::array<TLivePlotLayer, kAreaCount + 1> LivePlotLayers;

void ForgetLivePlotLayer(int area) {
    if (area == 0) {
        for (TLivePlotLayer& layer : LivePlotLayers) layer.Valid = false;
        return;
    }
    if (area > 0 && area <= kAreaCount) LivePlotLayers[static_cast<size_t>(area)].Valid = false;
}

void MoveColumnsLeft(QImage& picture, int left, int width, int by) {
    if (picture.format() != QImage::Format_RGB32 || by <= 0 || by >= width || left < 0 ||
        left + width > picture.width())
        return;
    uchar* bits = picture.bits();
    const qsizetype line = picture.bytesPerLine();
    const size_t bytes = static_cast<size_t>(width - by) * sizeof(QRgb);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits + y * line) + left;
        std::memmove(row, row + by, bytes);
    }
}

void CopyColumns(QImage& to, const QImage& from, int fromColumn, int toColumn) {
    fromColumn = std::max(fromColumn, 0);
    toColumn = std::min(toColumn, to.width());
    if (to.size() != from.size() || to.format() != QImage::Format_RGB32 || from.format() != to.format() ||
        fromColumn >= toColumn)
        return;
    uchar* target = to.bits();
    const uchar* source = from.constBits();
    const qsizetype targetLine = to.bytesPerLine();
    const qsizetype sourceLine = from.bytesPerLine();
    const size_t bytes = static_cast<size_t>(toColumn - fromColumn) * sizeof(QRgb);
    for (int y = 0; y < to.height(); ++y)
        std::memcpy(target + y * targetLine + fromColumn * sizeof(QRgb),
                    source + y * sourceLine + fromColumn * sizeof(QRgb), bytes);
}

bool CopyPicture(QImage& to, const QImage& from) {
    if (from.isNull() || from.format() != QImage::Format_RGB32) return false;
    if (to.size() != from.size() || to.format() != from.format() || to.bytesPerLine() != from.bytesPerLine()) {
        to = from.copy();
        return true;
    }
    std::memcpy(to.bits(), from.constBits(), static_cast<size_t>(from.sizeInBytes()));
    return true;
}

}  // namespace qor
