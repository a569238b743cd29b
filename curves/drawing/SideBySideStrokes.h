#pragma once
// Writing the strokes of several curves into one picture on several threads. Each thread takes a range of
// the picture's pixel columns and writes every curve's strokes there, the curves in their order, so every
// pixel ends up as the curves written one after the other would leave it.
#include <QImage>
#include <QLine>

#include <cstdint>
#include <vector>

namespace qor {

struct TCurveStrokes {
    const std::vector<QLine>* Lines = nullptr;
    QRgb Color = 0;
};

// Writes the curves' strokes as TColumnSpanWriter writes them, curve after curve, with the columns split
// over up to `threads` threads. Only where every stroke is one the writer takes and lies left of
// `endColumn`; otherwise nothing is written and false is returned.
bool WriteStrokesSideBySide(QImage& image, const std::vector<TCurveStrokes>& curves, int threads,
                            int32_t endColumn);

}  // namespace qor
