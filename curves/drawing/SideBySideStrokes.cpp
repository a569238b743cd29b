/*
 * Paints the strokes of several curves into one RGB32 image in parallel, splitting the columns
 * they touch into bands. All strokes are checked before the first pixel is written, so after a
 * refusal the caller can still paint them another way. Each band has writers of its own over the
 * shared pixel memory, and as bands do not overlap, the threads need no lock.
 */
#include "curves/drawing/SideBySideStrokes.h"

#include <algorithm>
#include <limits>

#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/ColumnSpans.h"

namespace qor {

namespace {

// Starts inverted, so the first stroke sets both ends and Left above Right still means that none
// was seen.
struct TStrokeColumns {
    int32_t Left = std::numeric_limits<int32_t>::max();
    int32_t Right = std::numeric_limits<int32_t>::min();  // inclusive
};

// The columns the strokes touch, when the writer takes all of them.
bool takenColumns(const std::vector<TCurveStrokes>& curves, int32_t width, int32_t height,
                  TStrokeColumns& columns) {
    for (const TCurveStrokes& curve : curves) {
        if (curve.Lines == nullptr) continue;
        for (const QLine& line : *curve.Lines) {
            if (!TColumnSpanWriter::takes(line, width, height)) return false;
            columns.Left = std::min({columns.Left, line.x1(), line.x2()});
            columns.Right = std::max({columns.Right, line.x1(), line.x2()});
        }
    }
    return true;
}

}  // namespace

bool WriteStrokesSideBySide(QImage& image, const std::vector<TCurveStrokes>& curves, int threads,
                            int32_t endColumn) {
    if (image.isNull() || image.format() != QImage::Format_RGB32) return false;
    const int32_t width = image.width();
    const int32_t height = image.height();
    TStrokeColumns columns;
    if (!takenColumns(curves, width, height, columns) || columns.Right >= endColumn) return false;
    if (columns.Left > columns.Right) return true;  // no stroke at all
    // The pixels are taken here, once: asking the picture for them on each thread would race.
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    const int32_t span = columns.Right - columns.Left + 1;
    const int bands = std::clamp(threads, 1, static_cast<int>(span));
    RunAreaTasks(bands, bands, [&](int band) {
        // A span of 10 columns in 3 bands gives offsets 0-3, 3-6 and 6-10, the right end
        // exclusive; the 64-bit product cannot overflow.
        const int32_t left = columns.Left + static_cast<int32_t>(int64_t{span} * band / bands);
        const int32_t right = columns.Left + static_cast<int32_t>(int64_t{span} * (band + 1) / bands);
        for (const TCurveStrokes& curve : curves) {
            if (curve.Lines == nullptr) continue;
            TColumnSpanWriter writer(bits, bytesPerLine, width, height, curve.Color);
            // A stroke crossing a border is handed to both bands, so each must be held to its own
            // columns.
            writer.keepToColumns(left, right);
            for (const QLine& line : *curve.Lines)
                if (std::max(line.x1(), line.x2()) >= left && std::min(line.x1(), line.x2()) < right)
                    writer.add(line);
        }
    });
    return true;
}

}  // namespace qor
