#include "curves/drawing/ColumnSpans.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "curves/drawing/CurveReduction.h"

namespace qor {

namespace {
std::atomic<bool> spanWriting{true};
}

void SetColumnSpanWriting(bool on) {
    spanWriting = on;
}

bool ColumnSpanWriting() {
    return spanWriting.load();
}

TColumnSpanWriter::TColumnSpanWriter(QImage& image, QRgb color) : color_(color) {
    if (image.format() != QImage::Format_RGB32 || image.isNull()) return;
    bits_ = image.bits();
    bytesPerLine_ = image.bytesPerLine();
    width_ = image.width();
    height_ = image.height();
    endColumn_ = width_;
}

TColumnSpanWriter::TColumnSpanWriter(uchar* bits, qsizetype bytesPerLine, int32_t width, int32_t height,
                                     QRgb color)
    : bits_(bits),
      bytesPerLine_(bytesPerLine),
      width_(width),
      height_(height),
      endColumn_(width),
      color_(color) {}

void TColumnSpanWriter::keepToColumns(int32_t left, int32_t right) {
    finish();
    firstColumn_ = std::max(left, 0);
    endColumn_ = std::min(right, width_);
}

namespace {

// Whether a stroke running right over `rows` rows reaches the next column on its last row (below).
bool reachesNextColumn(int64_t rows) {
    const int64_t step = 65536 / rows;
    return step * (rows + 1) - (step >> 1) >= 65536;
}

// The same, looked up for the strokes of an area's height.
bool reachesNextColumnFast(int64_t rows) {
    static const auto known = [] {
        std::array<bool, 4096> table{};
        for (size_t k = 1; k < table.size(); ++k) table[k] = reachesNextColumn(static_cast<int64_t>(k));
        return table;
    }();
    return rows < static_cast<int64_t>(known.size()) ? known[static_cast<size_t>(rows)]
                                                     : reachesNextColumn(rows);
}

}  // namespace

__attribute__((always_inline)) inline bool TColumnSpanWriter::addLine(const QLine& line) {
    if (bits_ == nullptr || !takes(line, width_, height_)) return false;
    int32_t x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
    if (x1 == x2) {
        addRun(x1, std::min(y1, y2), std::max(y1, y2));
        return true;
    }
    if (y1 == y2) {
        // All strokes are of one colour: the row is written at once, beside the column run still open.
        auto* row = reinterpret_cast<QRgb*>(bits_ + y1 * bytesPerLine_);
        const int32_t left = std::max(std::min(x1, x2), firstColumn_);
        const int32_t right = std::min(std::max(x1, x2) + 1, endColumn_);
        for (int32_t x = left; x < right; ++x) row[x] = color_;
        return true;
    }
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // The painter steps down the rows in 16.16 fixed point. Running left, the upper end's column keeps
    // its own row alone.
    if (x2 < x1) {
        addRun(x2, y1 + 1, y2);
        addRun(x1, y1, y1);
        return true;
    }
    // Running right, the upper end's column goes down to the row before the lower end, which alone lies
    // in the next column - unless x, advancing by a truncated 1/rows, falls short of the next column even
    // on the last row, which then stays in the upper column too.
    const bool reaches = reachesNextColumnFast(y2 - y1);
    addRun(x1, y1, reaches ? y2 - 1 : y2);
    if (reaches) addRun(x2, y2, y2);
    return true;
}

bool TColumnSpanWriter::add(const QLine& line) {
    return addLine(line);
}

void TColumnSpanWriter::addAll(const std::vector<QLine>& lines, std::vector<QLine>& rest) {
    for (const QLine& line : lines)
        if (!addLine(line)) rest.push_back(line);
}

__attribute__((always_inline)) inline void TColumnSpanWriter::addRun(int32_t x, int32_t top, int32_t bottom) {
    // Runs of one column that touch or overlap are written as one.
    if (open_ && x == x_ && top <= bottom_ + 1 && bottom >= top_ - 1) {
        top_ = std::min(top_, top);
        bottom_ = std::max(bottom_, bottom);
        return;
    }
    writeRun();
    open_ = true;
    x_ = x;
    top_ = top;
    bottom_ = bottom;
}

void TColumnSpanWriter::writeRun() {
    if (!open_) return;
    open_ = false;
    if (x_ < firstColumn_ || x_ >= endColumn_) return;
    const int32_t top = std::max(top_, 0);
    const int32_t bottom = std::min(bottom_, height_ - 1);
    uchar* pixel = bits_ + top * bytesPerLine_ + static_cast<qsizetype>(x_) * 4;
    for (int32_t y = top; y <= bottom; ++y, pixel += bytesPerLine_) *reinterpret_cast<QRgb*>(pixel) = color_;
}

namespace {

// The reducer's strokes into the writer, one by one.
template <typename Take>
struct TTakenStrokes {
    Take take;
    std::vector<QLine>& rest;
    void column(int32_t x, int32_t top, int32_t bottom) { pass(QLine(x, top, x, bottom)); }
    void join(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { pass(QLine(x1, y1, x2, y2)); }
    void pass(const QLine& line) {
        if (!take(line)) rest.push_back(line);
    }
};

}  // namespace

void TColumnSpanWriter::addColumns(TColumnReducer& reducer, const int32_t* xs, const size_t* columns,
                                   const int32_t* ys, const char* breaks, size_t count, std::vector<QLine>& rest) {
    const auto take = [this](const QLine& line) { return addLine(line); };
    TTakenStrokes<decltype(take)> strokes{take, rest};
    reducer.addColumnsTo(strokes, xs, columns, ys, breaks, count);
}

void TColumnSpanWriter::finishColumns(TColumnReducer& reducer, std::vector<QLine>& rest) {
    const auto take = [this](const QLine& line) { return addLine(line); };
    TTakenStrokes<decltype(take)> strokes{take, rest};
    reducer.finishTo(strokes);
}

void TColumnSpanWriter::finish() {
    writeRun();
}

bool StrokesWritable(const QPainter& dc, const QPen& pen) {
    const QPaintDevice* device = dc.device();
    return pen.isCosmetic() && pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern &&
           pen.color().alpha() == 255 && ColumnSpanWriting() && device != nullptr &&
           device->devType() == QInternal::Image &&
           static_cast<const QImage*>(device)->format() == QImage::Format_RGB32 &&
           dc.transform().isIdentity() && !dc.hasClipping() && dc.opacity() == 1.0 &&
           dc.compositionMode() == QPainter::CompositionMode_SourceOver &&
           !dc.testRenderHint(QPainter::Antialiasing);
}

void PaintStrokes(QPainter& dc, const QPen& pen, const std::vector<QLine>& lines) {
    dc.setPen(pen);
    QPaintDevice* device = dc.device();
    if (!StrokesWritable(dc, pen)) {
        dc.drawLines(lines.data(), static_cast<int>(lines.size()));
        return;
    }
    thread_local std::vector<QLine> rest;  // kept from call to call: no stroke list pays for fresh memory
    rest.clear();
    TColumnSpanWriter writer(*static_cast<QImage*>(device), pen.color().rgb());
    writer.addAll(lines, rest);
    writer.finish();
    dc.drawLines(rest.data(), static_cast<int>(rest.size()));
}

}  // namespace qor
