// The straight writing of a curve's columns against the painter's own one-pixel lines: both must leave
// the same pixels, whatever the strokes.
#include "curves/drawing/ColumnSpans.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/SideBySideStrokes.h"

namespace qor {
namespace {

constexpr QRgb kBackground = 0xFFFFFFFF;
constexpr QRgb kInk = 0xFF2040C0;

QImage blank() {
    QImage image(40, 400, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

QImage painted(const std::vector<QLine>& lines) {
    QImage image = blank();
    QPainter dc(&image);
    dc.setPen(QPen(QColor::fromRgb(kInk), 0));
    dc.drawLines(lines.data(), static_cast<int>(lines.size()));
    return image;
}

QImage written(const std::vector<QLine>& lines, size_t& handedBack) {
    QImage image = blank();
    QPainter dc(&image);  // the writer works while the area's painter is open, as in the panel
    std::vector<QLine> rest;
    {
        TColumnSpanWriter writer(image, kInk);
        writer.addAll(lines, rest);
    }
    dc.setPen(QPen(QColor::fromRgb(kInk), 0));
    dc.drawLines(rest.data(), static_cast<int>(rest.size()));
    handedBack = rest.size();
    return image;
}

// Samples with runs of NaN (gaps over several columns), lone samples between them and values far
// beyond the range, reduced the way the panel reduces them.
std::vector<QLine> reducedCurve(std::mt19937& random, int64_t count) {
    std::normal_distribution<float> noise(0, 4);
    std::uniform_int_distribution<int> pick(0, 99);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> values(static_cast<size_t>(count));
    float level = 0;
    for (int64_t i = 0; i < count;) {
        const int kind = pick(random);
        const int64_t run = kind < 10 ? 1 + pick(random) % 40 : 1;
        for (int64_t k = 0; k < run && i < count; ++k, ++i) {
            if (kind < 10)
                values[i] = nan;
            else if (kind < 12)
                values[i] = (kind == 10 ? 1 : -1) * std::numeric_limits<float>::infinity();
            else if (kind < 14)
                values[i] = level * 1e7f;
            else if (kind < 18)
                values[i] = level = static_cast<float>(pick(random) - 50) * 0.6f;  // a jump
            else
                values[i] = level = 0.9f * level + noise(random);
        }
    }
    // About the picture's width, sometimes a little more; few samples stand columns apart.
    const double perPixel =
        static_cast<double>(count) / 38 * std::uniform_real_distribution<double>(0.9, 1.1)(random);
    const TSampleXMap xMap(0, 1.0, perPixel, 0);
    const TVerticalMap yMap(400, 0.9, 30, -30, 0);
    std::vector<QLine> lines;
    ReduceNumericCurve(values.data(), 0, count - 1, xMap, yMap, lines);
    return lines;
}

std::string difference(const QImage& a, const QImage& b, const std::vector<QLine>& lines) {
    std::string text;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                text += "(" + std::to_string(x) + "," + std::to_string(y) +
                        (a.pixel(x, y) == kInk ? " written)" : " painted)");
    text += "\n";
    for (const QLine& l : lines)
        text += std::to_string(l.x1()) + "," + std::to_string(l.y1()) + "-" + std::to_string(l.x2()) + "," +
                std::to_string(l.y2()) + " ";
    return text;
}

TEST(ColumnSpans, ReducedCurvesLeaveThePixelsOfThePaintersLines) {
    std::mt19937 random(21);
    size_t handedBack = 0;
    size_t strokes = 0;
    for (int round = 0; round < 300; ++round) {
        const std::vector<QLine> lines = reducedCurve(random, 1 + round * 3);
        strokes += lines.size();
        size_t rest = 0;
        const QImage w = written(lines, rest), p = painted(lines);
        ASSERT_EQ(w, p) << "round " << round << difference(w, p, lines);
        handedBack += rest;
    }
    // Nearly every stroke went straight into the picture; the joins over gaps went to the painter.
    EXPECT_GT(handedBack, 0u);
    EXPECT_LT(handedBack * 4, strokes) << handedBack << " of " << strokes;
}

TEST(ColumnSpans, ColumnsWrittenAsTheyAreReducedLeaveThePixelsAndTheRestOfTheirStrokeList) {
    // Columns at the same x again, side by side and apart, breaks, rows beyond the picture's top and bottom
    // and columns beyond its sides (strokes the writer hands back), columns added before and after: the
    // columns written as they are reduced against their stroke list written afterwards.
    std::mt19937 random(31);
    std::uniform_int_distribution<int> y(-30, 430);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 200; ++round) {
        const size_t count = static_cast<size_t>(round % 50);
        std::vector<int32_t> xs;
        std::vector<size_t> columns;
        std::vector<int32_t> ys;
        std::vector<char> breaks;
        int32_t x = round % 3 - 2;
        for (size_t d = 0; d < count; ++d) {
            const int step = pick(random);
            x += step < 3 ? 0 : step < 8 ? 1 : 3;
            xs.push_back(x);
            columns.push_back(d);
            for (int k = 0; k < 4; ++k) ys.push_back(round % 4 == 0 ? y(random) / 8 + 200 : y(random));
            breaks.push_back(pick(random) == 0 ? 1 : 0);
        }
        std::vector<QLine> lines;
        TColumnReducer listed(lines);
        listed.addPoint(-5, 40);  // a column before, left of the picture
        listed.addColumns(xs.data(), columns.data(), ys.data(), breaks.data(), count);
        listed.finish();
        size_t listedBack = 0;
        const QImage afterwards = written(lines, listedBack);

        QImage image = blank();
        QPainter dc(&image);
        std::vector<QLine> rest, unused;
        {
            TColumnReducer reducer(unused);
            reducer.addPoint(-5, 40);
            TColumnSpanWriter writer(image, kInk);
            writer.addColumns(reducer, xs.data(), columns.data(), ys.data(), breaks.data(), count, rest);
            writer.finishColumns(reducer, rest);
        }
        dc.setPen(QPen(QColor::fromRgb(kInk), 0));
        dc.drawLines(rest.data(), static_cast<int>(rest.size()));
        dc.end();
        EXPECT_TRUE(unused.empty());
        std::vector<QLine> expectedRest;
        for (const QLine& line : lines)
            if (!TColumnSpanWriter::takes(line, image.width(), image.height())) expectedRest.push_back(line);
        ASSERT_EQ(rest, expectedRest) << "round " << round;
        ASSERT_EQ(image, afterwards) << "round " << round << difference(image, afterwards, lines);
        ASSERT_EQ(image, painted(lines)) << "round " << round;
    }
}

TEST(ColumnSpans, AnyStrokeLeavesThePixelsOfThePaintersLine) {
    // Steep (some so steep that the painter's steps never reach the next column), flat over many columns
    // (grid lines), reversed, single points, beyond every edge of the picture.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x(-3, 42);
    std::uniform_int_distribution<int> step(-2, 2);
    std::uniform_int_distribution<int> y(-60, 460);
    for (int round = 0; round < 2000; ++round) {
        std::vector<QLine> lines;
        for (int k = 0; k < 4; ++k) {
            const int x1 = x(random);
            lines.emplace_back(x1, y(random), x1 + step(random), round % 7 == 0 ? 2000000 : y(random));
        }
        const int level = y(random);
        lines.emplace_back(x(random), level, x(random), level);
        size_t rest = 0;
        const QImage w = written(lines, rest), p = painted(lines);
        ASSERT_EQ(w, p) << "round " << round << difference(w, p, lines);
    }
}

TEST(ColumnSpans, StrokesThatTheWriterCannotCopyGoToThePainter) {
    // Pens and painter states the straight writing does not reproduce: the picture is the painter's own.
    const std::vector<QLine> lines = {{3, 10, 3, 300}, {4, 50, 30, 50}, {5, 60, 6, 200}};
    const QColor ink = QColor::fromRgb(kInk);
    struct TCase {
        const char* name;
        QPen pen;
        std::function<void(QPainter&)> setUp;
    };
    const TCase cases[] = {
        {"one pixel", QPen(ink, 0), [](QPainter&) {}},
        {"dashed", QPen(ink, 0, Qt::DashLine), [](QPainter&) {}},
        {"translucent", QPen(QColor(32, 64, 192, 100), 0), [](QPainter&) {}},
        {"wide", QPen(ink, 3), [](QPainter&) {}},
        {"raster op", QPen(ink, 0),
         [](QPainter& dc) { dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }},
        {"smoothed", QPen(ink, 0), [](QPainter& dc) { dc.setRenderHint(QPainter::Antialiasing); }},
        {"clipped", QPen(ink, 0), [](QPainter& dc) { dc.setClipRect(0, 0, 20, 100); }},
        {"moved", QPen(ink, 0), [](QPainter& dc) { dc.translate(2, 3); }},
        {"half opaque", QPen(ink, 0), [](QPainter& dc) { dc.setOpacity(0.5); }},
        {"patterned", QPen(QBrush(ink, Qt::Dense4Pattern), 0), [](QPainter&) {}},
    };
    for (const TCase& c : cases) {
        QImage byPainter = blank();
        {
            QPainter dc(&byPainter);
            c.setUp(dc);
            dc.setPen(c.pen);
            dc.drawLines(lines.data(), static_cast<int>(lines.size()));
        }
        QImage byStrokes = blank();
        {
            QPainter dc(&byStrokes);
            c.setUp(dc);
            PaintStrokes(dc, c.pen, lines);
        }
        EXPECT_EQ(byStrokes, byPainter) << c.name;
    }
}

TEST(ColumnSpans, CurvesWrittenSideBySideLeaveThePixelsOfOneAfterTheOther) {
    // Crossing curves in their own colours, the later over the earlier, split into 1 to 7 column ranges;
    // some with gaps or lone samples, whose joins the writer does not take: then nothing is written.
    std::mt19937 random(8);
    const QRgb inks[] = {0xFF2040C0, 0xFFC02040, 0xFF20C040};
    int sideBySide = 0, refused = 0;
    for (int round = 0; round < 150; ++round) {
        std::vector<std::vector<QLine>> curves;
        for (int k = 0; k < 3; ++k) curves.push_back(reducedCurve(random, 40 + round * 9));
        if (round % 3 != 0)  // without gaps: the joins of neighbouring columns only
            for (std::vector<QLine>& lines : curves)
                std::erase_if(lines, [](const QLine& l) { return !TColumnSpanWriter::takes(l, 40, 400); });
        QImage inTurn = blank();
        std::vector<TCurveStrokes> strokes;
        bool taken = true;
        for (size_t k = 0; k < curves.size(); ++k) {
            TColumnSpanWriter writer(inTurn, inks[k]);
            for (const QLine& line : curves[k]) taken = writer.add(line) && taken;
            strokes.push_back({&curves[k], inks[k]});
        }
        QImage together = blank();
        const int threads = 1 + round % 7;
        const bool written = WriteStrokesSideBySide(together, strokes, threads, 100);
        EXPECT_EQ(written, taken) << "round " << round;
        if (written) {
            ++sideBySide;
            ASSERT_EQ(together, inTurn) << "round " << round << ", " << threads << " threads";
        } else {
            ++refused;
            EXPECT_EQ(together, blank()) << "round " << round;
        }
    }
    EXPECT_GT(sideBySide, 50);
    EXPECT_GT(refused, 10);
    // A stroke at or right of the column given as the end is refused too.
    const std::vector<QLine> reaching = {{3, 10, 3, 300}, {4, 50, 5, 60}};
    QImage picture = blank();
    EXPECT_FALSE(WriteStrokesSideBySide(picture, {{&reaching, kInk}}, 4, 5));
    EXPECT_EQ(picture, blank());
    EXPECT_TRUE(WriteStrokesSideBySide(picture, {{&reaching, kInk}}, 4, 6));
}

TEST(ColumnSpans, OnlyRgb32PicturesAreWrittenStraight) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    TColumnSpanWriter writer(image, kInk);
    EXPECT_FALSE(writer.add(QLine(1, 1, 1, 5)));
}

}  // namespace
}  // namespace qor
