/*
 * Checks how samples are thinned to strokes, against a plain walk over the samples or coordinates
 * worked out by hand. TSampleXMap gives a sample its column and TVerticalMap a number its row;
 * TColumnReducer and ReduceNumericCurve turn these into lines. Bit curves take two steps,
 * CollectBitEvents and then BuildBitStrokes, and texts become runs through CollectTextRuns. A
 * reducer's strokes are compared only after finish(). The random generators have fixed seeds, so a
 * failing round can be repeated.
 */
#include "curves/drawing/CurveReduction.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>
#include <utility>

namespace qor {
namespace {

using TPixels = std::set<std::pair<int, int>>;

// Pixels of the lines, both ends included.
TPixels rasterize(const std::vector<QLine>& lines) {
    TPixels pixels;
    for (const QLine& line : lines) {
        const int dx = line.x2() - line.x1();
        const int dy = line.y2() - line.y1();
        // Stepping along the longer side moves at most one pixel in x and in y, so no hole
        // appears. From (0, 10) to (1, 5) there are 5 steps and 6 pixels, with x turning to 1 at k
        // = 3.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        for (int k = 0; k <= steps; ++k) {
            // A single point has no steps; without this test 0 / 0 would hand a NaN to lround.
            const double f = steps == 0 ? 0 : static_cast<double>(k) / steps;
            pixels.insert({static_cast<int>(std::lround(line.x1() + f * dx)),
                           static_cast<int>(std::lround(line.y1() + f * dy))});
        }
    }
    return pixels;
}

// The stroke sequence of the plain per-sample walk: a stroke to every new extreme of a column, and on a new
// column a stroke back to the last point of the column before and one to the new point.
std::vector<QLine> perSampleStrokes(const std::vector<QPoint>& points) {
    std::vector<QLine> lines;
    if (points.empty()) return lines;
    QPoint pen = points[0];
    QPoint previous = points[0];
    // An extent turned inside out holds no row, so the next point in the first column strokes
    // whatever its y is.
    int low = 100000, high = -100000;
    auto lineTo = [&](QPoint to) {
        lines.emplace_back(pen, to);
        pen = to;
    };
    for (size_t i = 1; i < points.size(); ++i) {
        const QPoint p = points[i];
        // The last point gets a stroke even inside its column's extent. If it is a new extreme
        // too, a stroke of length zero follows, which adds no pixel.
        if (i + 1 == points.size()) lineTo(p);
        if (p.x() == previous.x()) {
            if (p.y() < low || p.y() > high) {
                lineTo(p);
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
        } else {
            low = 10000;
            high = -10000;
            // The pen stands at the last extreme, which need not be the column's last point. After
            // rows 10, 30, 5, 25 it is at 5, and the join has to start from 25.
            lineTo(previous);
            lineTo(p);
        }
        previous = p;
    }
    return lines;
}

// The line runs from the smaller row to the larger although row 50 was added first. Row 35 lies
// between 20 and 50, so the third point moves neither end.
TEST(ColumnReducer, TwoSamplesInAColumnMakeOneStrokeAndAThirdInsideAddsNothing) {
    std::vector<QLine> lines;
    TColumnReducer reducer(lines);
    reducer.addPoint(10, 50);
    reducer.addPoint(10, 20);
    reducer.finish();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], QLine(10, 20, 10, 50));

    std::vector<QLine> withThird;
    TColumnReducer third(withThird);
    third.addPoint(10, 50);
    third.addPoint(10, 20);
    third.addPoint(10, 35);
    third.finish();
    EXPECT_EQ(rasterize(withThird), rasterize(lines));
    EXPECT_EQ(withThird.size(), 1u);
}

// The join leaves from 25, the last row added, and not from an end of the extent 10 to 30. Column
// 1 has a single point, the end of the join, so it gets no line of its own.
TEST(ColumnReducer, ColumnsAreJoinedFromLastToFirstPoint) {
    std::vector<QLine> lines;
    TColumnReducer reducer(lines);
    reducer.addPoint(0, 10);
    reducer.addPoint(0, 30);
    reducer.addPoint(0, 25);  // last point of column 0
    reducer.addPoint(1, 5);
    reducer.finish();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], QLine(0, 10, 0, 30));
    EXPECT_EQ(lines[1], QLine(0, 25, 1, 5));
    EXPECT_EQ(reducer.lastY(), 5);
}

// The two lists are compared line by line, so order and direction count, not just the pixels.
// Round 0 has no columns: a count of 0 must leave the strokes around it unchanged.
TEST(ColumnReducer, ColumnsAddedAtOnceGiveTheStrokesOfColumnsAddedOneByOne) {
    // Columns at the same x again, columns apart, breaks before the first column, inside a column and
    // between columns, strokes carried on from columns added before and after.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> y(-20, 300);
    std::uniform_int_distribution<int> pick(0, 9);
    for (int round = 0; round < 50; ++round) {
        const size_t count = static_cast<size_t>(round * 7);
        std::vector<int32_t> xs;
        std::vector<size_t> columns;
        std::vector<int32_t> ys;
        std::vector<char> breaks;
        int32_t x = 5;
        for (size_t d = 0; d < count; ++d) {
            const int step = pick(random);
            x += step < 3 ? 0 : step < 8 ? 1 : 4;
            // Only the odd entries of xs are wanted: for d = 3 columns holds 7, and xs[7] is the x
            // to use. Rows and breaks go by d itself, so a mixed-up index shows as a wrong stroke.
            xs.push_back(-1);  // a column no curve asks for
            xs.push_back(x);
            columns.push_back(2 * d + 1);
            // The four rows are drawn independently, so the first and last need not lie between
            // the two extremes.
            for (int k = 0; k < 4; ++k) ys.push_back(y(random));
            breaks.push_back(pick(random) == 0 ? 1 : 0);
        }
        std::vector<QLine> one, all;
        TColumnReducer oneByOne(one), atOnce(all);
        oneByOne.addPoint(3, 40);
        atOnce.addPoint(3, 40);
        for (size_t d = 0; d < count; ++d) {
            if (breaks[d]) oneByOne.breakStroke();
            const int32_t* column = ys.data() + 4 * d;
            oneByOne.addColumn(xs[columns[d]], column[0], column[1], column[2], column[3]);
        }
        atOnce.addColumns(xs.data(), columns.data(), ys.data(), breaks.data(), count);
        oneByOne.addPoint(x + 1, 7);
        atOnce.addPoint(x + 1, 7);
        oneByOne.finish();
        atOnce.finish();
        ASSERT_EQ(all, one) << round;
    }
}

// Checks nextColumnStart against x() from both sides: the samples before next share one x, and
// next itself lies further right. Periods and scales are random, so columns may hold many samples
// or samples may stand many columns apart.
TEST(SampleXMap, ColumnStartsMatchTheSampleByTruncation) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> period(0.01, 50.0);
    std::uniform_real_distribution<double> perPixel(0.05, 80.0);
    for (int round = 0; round < 40; ++round) {
        const int64_t first = round * 13;
        const TSampleXMap map(first, period(random), perPixel(random), 76);
        const int64_t last = first + 3000;
        for (int64_t i = first; i <= last;) {
            const int64_t next = map.nextColumnStart(i, last);
            // The loop goes on from next, so an answer not beyond i would keep it running for
            // ever.
            ASSERT_GT(next, i);
            for (int64_t j = i; j < next; ++j) {
                ASSERT_EQ(map.x(j), map.x(i)) << round << " " << j;
            }
            if (next <= last) {
                ASSERT_GT(map.x(next), map.x(i));
            }
            i = next;
        }
    }
    // Sample 9 comes 4 samples after the first: 4 * 10 / 20 = 2 columns, so its x is 76 + 2 = 78.
    EXPECT_EQ(TSampleXMap(5, 10, 20, 76).x(5), 76);  // the first sample sits at the plot's left edge
    EXPECT_EQ(TSampleXMap(5, 10, 20, 76).x(9), 78);
}

// 200000 samples fall into 1000 columns, so at most 2000 lines may remain: one over a column's
// extent and one joining it to its neighbour. The reference walk gives a different list of lines,
// hence the comparison by pixels.
TEST(NumericReduction, AtMostTwoStrokesPerColumnWithTheSamePixelsAsEverySample) {
    const int64_t count = 200000;
    std::vector<float> values(count);
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0, 1);
    float level = 0;
    for (float& v : values) v = level += noise(random);
    const TSampleXMap xMap(0, 1.0, 200.0, 0);  // 200 samples per column, 1000 columns
    const TVerticalMap yMap(400, 0.96, 400, -400, 0);

    std::vector<QLine> lines;
    const TReducedCurve reduced = ReduceNumericCurve(values.data(), 0, count - 1, xMap, yMap, lines);
    ASSERT_TRUE(reduced.Drawn);
    const int columns = xMap.x(count - 1) + 1;
    EXPECT_LE(static_cast<int>(lines.size()), 2 * columns);
    EXPECT_EQ(reduced.LastValue, values.back());

    std::vector<QPoint> points;
    for (int64_t i = 0; i < count; ++i) {
        int32_t y = 0;
        yMap.y(values[i], y);
        points.emplace_back(xMap.x(i), y);
    }
    EXPECT_EQ(rasterize(lines), rasterize(perSampleStrokes(points)));
}

// NaN samples leave no point and do not break the stroke, so the numbers on either side are joined
// straight across. The value 1 is the middle of the range 0 to 2, hence row 50 of 100.
TEST(NumericReduction, NotANumberNeverBecomesAPoint) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {1, nan, 1, nan, nan, 1, nan};
    const TSampleXMap xMap(0, 10.0, 10.0, 0);  // one sample per column
    const TVerticalMap yMap(100, 1.0, 2, 0, 0);
    std::vector<QLine> lines;
    const TReducedCurve reduced = ReduceNumericCurve(values.data(), 0, 6, xMap, yMap, lines);
    EXPECT_EQ(reduced.LastX, 5);
    for (const QLine& line : lines) {
        EXPECT_EQ(line.y1(), 50);
        EXPECT_EQ(line.y2(), 50);
    }
    ASSERT_EQ(lines.size(), 2u);  // 0 -> 2 -> 5
    EXPECT_EQ(lines[1], QLine(2, 50, 5, 50));

    const std::vector<float> allNaN(10, nan);
    lines.clear();
    EXPECT_FALSE(ReduceNumericCurve(allNaN.data(), 0, 9, xMap, yMap, lines).Drawn);
    EXPECT_TRUE(lines.empty());
}

TEST(NumericReduction, ColumnsOfEveryLengthWithNaNTakeTheirNumbersOnly) {
    // Columns of 1 to 70 samples, NaN alone, NaN at their ends and inside: every column strokes from the
    // smallest to the largest of its numbers, joined from its last number to the next column's first.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> dice(0, 99);
    std::normal_distribution<float> noise(0, 30);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (double samplesPerColumn : {1.0, 3.0, 7.5, 16.0, 17.0, 33.3, 70.0}) {
        std::vector<float> values(3000);
        for (float& v : values) v = dice(random) < 15 ? nan : noise(random);
        // Even at 70 samples a column, the columns 560 to 629 and 630 to 699 hold nothing but NaN.
        for (size_t i = 500; i < 700; ++i) values[i] = nan;  // whole columns of NaN
        const TSampleXMap xMap(0, 1.0, samplesPerColumn, 5);
        const TVerticalMap yMap(400, 1.0, 100, -100, 0);
        std::vector<QLine> lines;
        ReduceNumericCurve(values.data(), 0, 2999, xMap, yMap, lines);

        std::vector<QLine> expected;
        TColumnReducer reducer(expected);
        for (int64_t i = 0; i < 3000;) {
            const int64_t next = xMap.nextColumnStart(i, 2999);
            float low = INFINITY, high = -INFINITY, first = nan, last = nan;
            for (int64_t j = i; j < next; ++j) {
                if (std::isnan(values[j])) continue;
                if (std::isnan(first)) first = values[j];
                last = values[j];
                low = std::min(low, values[j]);
                high = std::max(high, values[j]);
            }
            // A column of NaN alone adds nothing, so the column after it is joined to the last one
            // that had a number.
            if (!std::isnan(first)) {
                int32_t firstY = 0, lastY = 0, lowY = 0, highY = 0;
                yMap.y(first, firstY);
                yMap.y(last, lastY);
                yMap.y(low, lowY);
                yMap.y(high, highY);
                // The rows go in as first, smallest value, largest value, last. Rows grow
                // downwards, so the smallest value has the largest row: -100 lies at row 400 and
                // 100 at row 0.
                reducer.addColumn(xMap.x(i), firstY, lowY, highY, lastY);
            }
            i = next;
        }
        reducer.finish();
        EXPECT_EQ(lines, expected) << samplesPerColumn;
    }
}

// Infinite samples count as points, unlike NaN. Their rows need the limit because converting an
// infinity to an integer has no defined result in C++.
TEST(NumericReduction, InfiniteSamplesAreClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {0.5f, inf, -inf, 0.5f};
    const TSampleXMap xMap(0, 10.0, 10.0, 0);
    const TVerticalMap yMap(100, 1.0, 1, 0, 0);
    std::vector<QLine> lines;
    ReduceNumericCurve(values.data(), 0, 3, xMap, yMap, lines);
    for (const QLine& line : lines) {
        EXPECT_LE(std::abs(line.y1()), kPixelLimit);
        EXPECT_LE(std::abs(line.y2()), kPixelLimit);
    }
}

// Both ends of the index range are included, so the 7 at index 4 is the maximum. NaN and infinity
// are passed over, and a range without a finite number, here sample 0 alone, gives false.
TEST(SampleRange, FiniteSamplesOnly) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {nan, 3, -2, std::numeric_limits<float>::infinity(), 7};
    double max = 0, min = 0;
    ASSERT_TRUE(FiniteRange(values.data(), 0, 4, max, min));
    EXPECT_EQ(max, 7);
    EXPECT_EQ(min, -2);
    EXPECT_FALSE(FiniteRange(values.data(), 0, 0, max, min));
}

// ---- Bit curves ----

constexpr int kBitHeight = 6;
constexpr int kBase = 100;  // 0 at y 110, 1 at y 104

// A steady level has no change, so only the two end samples are kept. At 10 samples a pixel sample
// 4999 falls at 20 + 499 = 519, where the block ends.
TEST(BitReduction, OneThroughoutIsOneFilledBlock) {
    const std::vector<float> ones(5000, 1.0f);
    const TSampleXMap xMap(0, 1.0, 10.0, 20);
    const std::vector<TBitEvent> events = CollectBitEvents(ones.data(), 0, 4999, xMap, kBase, kBitHeight);
    ASSERT_EQ(events.size(), 2u);  // the first and the last sample
    const TBitStrokes strokes = BuildBitStrokes(events, kBitHeight);
    ASSERT_EQ(strokes.Blocks.size(), 1u);
    EXPECT_TRUE(strokes.Lines.empty());
    EXPECT_TRUE(strokes.Clears.empty());
    EXPECT_EQ(strokes.Blocks[0], EdgeRect(20, 104, xMap.x(4999), 110));
}

// The block's right edge is 20, the x of the first 0 after the pulse. The 0-level line lies at
// 109, one row above the 110 a 0 maps to, and the rising edge ends at 103, one above the 104 of a
// 1.
TEST(BitReduction, PulseIsALineABlockAndAClearedBand) {
    std::vector<float> values(30, 0.0f);
    for (int i = 10; i < 20; ++i) values[i] = 1.0f;
    const TSampleXMap xMap(0, 1.0, 1.0, 0);  // one sample per pixel
    const TBitStrokes strokes =
        BuildBitStrokes(CollectBitEvents(values.data(), 0, 29, xMap, kBase, kBitHeight), kBitHeight);
    ASSERT_EQ(strokes.Blocks.size(), 1u);
    EXPECT_EQ(strokes.Blocks[0], EdgeRect(10, 104, 20, 110));
    // The 0-level line up to the rising edge, the edge itself, then the 0-level after the fall.
    ASSERT_GE(strokes.Lines.size(), 3u);
    EXPECT_EQ(strokes.Lines[0], QLine(0, 109, 10, 109));
    EXPECT_EQ(strokes.Lines[1], QLine(10, 109, 10, 103));
    EXPECT_EQ(strokes.Lines.back(), QLine(20, 109, 29, 109));
    ASSERT_FALSE(strokes.Clears.empty());
    EXPECT_EQ(strokes.Clears[0], EdgeRect(0, 107, 10, 109));  // band of half the height above the 0-run
}

// Switching at every sample would give 100000 events; with 100 samples to a column, 1000 columns
// allow at most 4002.
TEST(BitReduction, FastTogglingKeepsAtMostFourChangesPerColumn) {
    std::vector<float> values(100000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 2);
    const TSampleXMap xMap(0, 1.0, 100.0, 0);  // 100 samples per column
    const std::vector<TBitEvent> events = CollectBitEvents(values.data(), 0, 99999, xMap, kBase, kBitHeight);
    const int columns = xMap.x(99999) + 1;
    EXPECT_LE(static_cast<int>(events.size()), 4 * columns + 2);  // the first change and the last three
    const TBitStrokes strokes = BuildBitStrokes(events, kBitHeight);
    EXPECT_LE(strokes.Lines.size() + strokes.Blocks.size(), 4u * columns + 4);
}

// The first sample, every change of level and the last sample (when it is no change): the picture unreduced.
std::vector<TBitEvent> everyBitChange(const std::vector<float>& values, const TSampleXMap& xMap) {
    std::vector<TBitEvent> events;
    TBitEvent last;
    bool lastKept = false;
    for (int64_t i = 0; i < static_cast<int64_t>(values.size()); ++i) {
        const float v = values[static_cast<size_t>(i)];
        if (std::isnan(v)) continue;
        last = {xMap.x(i), static_cast<int32_t>(std::lround(kBase - kBitHeight * v + 10)), v};
        lastKept = events.empty() || events.back().Y != last.Y;
        if (lastKept) events.push_back(last);
    }
    // Closes the last run at its end: for 0, 1, 1 the changes are samples 0 and 1, and sample 2 is
    // added here. At least one value must be a number, or the event added stems from no sample.
    if (!lastKept) events.push_back(last);
    return events;
}

// The strokes painted as the time-base drawing paints them: lines in a 1-pixel pen, blocks, cleared bands.
QImage paintedBits(const std::vector<TBitEvent>& events) {
    // The width follows from the last event, so two pictures can be equal only if both lists end
    // at the same x. An empty list is not allowed, because back() needs an element.
    QImage image(events.back().X + 8, 130, QImage::Format_RGB32);
    image.fill(Qt::white);
    const TBitStrokes strokes = BuildBitStrokes(events, kBitHeight);
    QPainter dc(&image);
    dc.setPen(QPen(Qt::red, 1));
    dc.drawLines(strokes.Lines.data(), static_cast<int>(strokes.Lines.size()));
    for (const QRect& block : strokes.Blocks) dc.fillRect(block, Qt::red);
    // White laid last wins where it overlaps red, so clearing before the lines or blocks could
    // give a different picture.
    for (const QRect& clear : strokes.Clears) dc.fillRect(clear, Qt::white);
    return image;
}

TEST(BitReduction, TheReducedPictureIsThePictureOfEveryChange) {
    // A view that stands keeps of each column the changes the live drawing keeps: switching every 1 to 64
    // samples, at random, with NaN samples, from 1 to 40 samples a column, ending on a change or on a level.
    std::mt19937 random(17);
    std::uniform_real_distribution<float> unit(0, 1);
    int compared = 0;
    for (int pattern = 0; pattern < 9; ++pattern)
        for (const double samplesPerColumn : {1.0, 2.5, 3.0, 4.0, 7.0, 40.0}) {
            std::vector<float> values(4000);
            for (size_t i = 0; i < values.size(); ++i) {
                // Patterns 0 to 6 switch every 2^pattern samples, from each sample up to every 64.
                // Patterns 7 and 8 draw 0 or 1 at random, and 8 then turns about one in ten into
                // NaN.
                values[i] =
                    pattern < 7 ? static_cast<float>((i >> pattern) & 1u) : (unit(random) < 0.5f ? 0.f : 1.f);
                if (pattern == 8 && unit(random) < 0.1f) values[i] = std::numeric_limits<float>::quiet_NaN();
            }
            const TSampleXMap xMap(0, 1.0, samplesPerColumn, 3);
            for (const int64_t last : {3999, 3998, 1234, 1}) {
                const std::vector<float> shown(values.begin(), values.begin() + last + 1);
                // With a number at both ends, everyBitChange has an event at the first and at the
                // last sample shown.
                if (std::isnan(shown.back()) || std::isnan(shown.front())) continue;
                SCOPED_TRACE(testing::Message() << "pattern " << pattern << ", " << samplesPerColumn
                                                << " samples a column, last " << last);
                const std::vector<TBitEvent> reduced =
                    CollectBitEvents(shown.data(), 0, last, xMap, kBase, kBitHeight);
                EXPECT_TRUE(paintedBits(reduced) == paintedBits(everyBitChange(shown, xMap)));
                ++compared;
            }
        }
    // Patterns 0 to 7 hold no NaN and give 8 * 6 * 4 = 192 comparisons; the bound notices a loop
    // that skips too much.
    EXPECT_GT(compared, 150);
}

// ---- Text curves ----

TEST(TextReduction, ARunOfEqualTextsIsWrittenOnceAtItsStart) {
    // Runs start at index 2, 5 and 6: the empty texts give no run and a repeated text adds none.
    const std::vector<std::string> texts = {"", "", "A", "A", "A", "B", "C", "C"};
    const TSampleXMap perPixel(0, 10.0, 1.0, 0);  // 10 pixels per sample
    const std::vector<TTextRun> runs = CollectTextRuns(texts, 0, 7, perPixel);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].Index, 2);
    EXPECT_EQ(runs[0].X, 20);
    EXPECT_EQ(runs[1].Index, 5);
    EXPECT_EQ(runs[2].Index, 6);

    // All in one column: every change is still written, in order, so a longer text written first is
    // not lost under a shorter one.
    const TSampleXMap crowded(0, 1.0, 100.0, 0);
    const std::vector<TTextRun> crowdedRuns = CollectTextRuns(texts, 0, 7, crowded);
    ASSERT_EQ(crowdedRuns.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(crowdedRuns[k].X, 0);
        EXPECT_EQ(crowdedRuns[k].Index, runs[k].Index);
    }
}

}  // namespace
}  // namespace qor
