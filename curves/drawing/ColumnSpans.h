#pragma once
// Writing of a curve's strokes straight into its area picture. A number curve reduced to pixel columns is
// a chain of vertical strokes and of joins between neighbouring columns; with the one-pixel curve pen all of
// them together cover one vertical run of pixels per column. The writer sets those runs in the picture's
// memory, pixel for pixel as the painter's one-pixel lines would, without going through a general line
// painter; any other stroke is handed back for the painter. The level and upright grid lines of the areas
// go the same way.
#include <QImage>
#include <QLine>
#include <QPen>

#include <cstdint>
#include <vector>

class QPainter;

namespace qor {

class TColumnReducer;

// On by default; off, the painter draws every stroke (the plain road the tests hold the writer against).
void SetColumnSpanWriting(bool on);
bool ColumnSpanWriting();

class TColumnSpanWriter {
public:
    // The picture must be of Format_RGB32 (others take no stroke); color is written as it stands.
    TColumnSpanWriter(QImage& image, QRgb color);
    // The same over the pixels of an RGB32 picture taken before (threads that share one picture must not
    // ask it for its pixels themselves: asking counts as a change of the picture).
    TColumnSpanWriter(uchar* bits, qsizetype bytesPerLine, int32_t width, int32_t height, QRgb color);
    ~TColumnSpanWriter() { finish(); }
    TColumnSpanWriter(const TColumnSpanWriter&) = delete;
    TColumnSpanWriter& operator=(const TColumnSpanWriter&) = delete;

    // Only the pixel columns left..right - 1 are written; the strokes taken stay the same. Writers of
    // disjoint column ranges may write one picture side by side.
    void keepToColumns(int32_t left, int32_t right);

    // True for the strokes `add` takes in a picture of that size: a vertical stroke, one between
    // neighbouring columns or a level one inside the picture.
    static bool takes(const QLine& line, int32_t width, int32_t height) {
        const int32_t x1 = line.x1(), y1 = line.y1(), x2 = line.x2(), y2 = line.y2();
        if (x1 == x2) return y1 != y2;  // a point is the painter's business
        // A level stroke or a join between neighbouring columns. Only one that lies wholly inside the picture
        // is taken: the painter clips the others first and then steps from a point between pixels.
        const auto inside = [width, height](int32_t x, int32_t y) {
            return x >= 0 && x < width && y >= 0 && y < height;
        };
        if (!inside(x1, y1) || !inside(x2, y2)) return false;
        return y1 == y2 || x2 - x1 == 1 || x1 - x2 == 1;
    }
    // Takes a stroke that `takes`; false (nothing written) for any other.
    bool add(const QLine& line);
    // Takes what it can of the strokes, in order, and appends the others to `rest`.
    void addAll(const std::vector<QLine>& lines, std::vector<QLine>& rest);
    // A number curve's columns reduced by `reducer` (TColumnReducer::addColumns) and taken as they come,
    // with no stroke list between; the strokes it does not take are appended to `rest`, in order.
    void addColumns(TColumnReducer& reducer, const int32_t* xs, const size_t* columns, const int32_t* ys,
                    const char* breaks, size_t count, std::vector<QLine>& rest);
    // The reducer's last column (TColumnReducer::finish) the same way.
    void finishColumns(TColumnReducer& reducer, std::vector<QLine>& rest);
    // Writes the run still open.
    void finish();

private:
    bool addLine(const QLine& line);
    void addRun(int32_t x, int32_t top, int32_t bottom);
    void writeRun();
    uchar* bits_ = nullptr;
    qsizetype bytesPerLine_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t firstColumn_ = 0;
    int32_t endColumn_ = 0;
    QRgb color_ = 0;
    bool open_ = false;
    int32_t x_ = 0;
    int32_t top_ = 0;
    int32_t bottom_ = 0;
};

// True when strokes in this pen and painter may be written straight into the painter's picture (the
// conditions below).
bool StrokesWritable(const QPainter& dc, const QPen& pen);

// Paints strokes in the pen. Those of a solid one-pixel pen in an opaque colour go straight into the
// painter's RGB32 picture as runs of pixels; the painter takes the rest, and every stroke of any other pen,
// of a painter that transforms, clips, blends other than over, is translucent or smooths, or while the
// writing is off.
void PaintStrokes(QPainter& dc, const QPen& pen, const std::vector<QLine>& lines);

}  // namespace qor
