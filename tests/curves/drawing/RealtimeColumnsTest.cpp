// The columns of time-stamped samples: the check that stamps rise, wherever one fails, and the column
// starts against a walk over every sample.
#include "curves/drawing/RealtimeColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qor {
namespace {

constexpr double kBegin = 45000.25;

std::vector<double> risingStamps(size_t count) {
    std::vector<double> times(count);
    for (size_t i = 0; i < count; ++i) times[i] = kBegin + static_cast<double>(i) * 0.05 / kMsPerDay;
    return times;
}

TEST(RealtimeColumns, AWindowMovedByWholeColumnsMovesEverySampleByAsManyPixels) {
    // Windows whose span is the rounding of a difference of date-times, on whole columns or not: a sample's
    // x in a window moved on by k columns in the same day is its x before less k, whatever the stamp; and a
    // begin moved back onto its column stays there, less than a column before where it was.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> offsetMs(-3000, 9000);
    struct TWindow {
        double msPerColumn;
        int32_t width;
    };
    for (const TWindow w : {TWindow{10, 600}, TWindow{0.05, 600}, TWindow{1.0 / 3, 601}, TWindow{250, 480}}) {
        const double spanMs = w.msPerColumn * w.width;
        const double span = spanMs / kMsPerDay;
        for (const double raw : {kBegin + 0.123456789, 45000.999999, 46001.5 + 1e-9}) {
            const double begin = RealtimeWholeColumnBegin(raw, spanMs, w.width);
            EXPECT_LE(begin, raw);
            EXPECT_LT((raw - begin) * kMsPerDay, w.msPerColumn * 1.001) << raw;
            EXPECT_EQ(RealtimeWholeColumnBegin(begin, spanMs, w.width), begin);
            const TRealtimeXMap before(begin, (begin + span - begin) * kMsPerDay, w.width, 70);
            for (const int64_t k : {1, 2, 7, 599, 3000}) {
                const double moved = RealtimeWholeColumnBegin(begin + k * w.msPerColumn / kMsPerDay,
                                                              spanMs, w.width);
                const TRealtimeXMap after(moved, (moved + span - moved) * kMsPerDay, w.width, 70);
                // Columns are counted from the begin's day: a window moved into the next day starts over.
                ASSERT_EQ(after.sameColumns(before), std::floor(moved) == std::floor(begin)) << raw << " " << k;
                if (!after.sameColumns(before)) continue;
                ASSERT_EQ(after.BeginColumn - before.BeginColumn, k) << w.msPerColumn << " " << raw;
                for (int n = 0; n < 200; ++n) {
                    const double t = begin + offsetMs(random) * w.msPerColumn / 10 / kMsPerDay;
                    EXPECT_EQ(after.x(t), before.x(t) - k) << w.msPerColumn << " " << raw << " " << k << " " << t;
                }
            }
        }
    }
}

TEST(RealtimeColumns, StampsRiseUnlessOneStandsStillGoesBackOrIsNaN) {
    const std::vector<double> rising = risingStamps(5000);
    EXPECT_TRUE(TimesRise(rising.data(), 0, 4999));
    EXPECT_TRUE(TimesRise(rising.data(), 17, 17));
    // At the start, inside and at the ends of vectors and blocks, in the tail after the last vector.
    for (const int64_t at : {1, 2, 3, 4, 5, 255, 256, 257, 1000, 4995, 4998, 4999}) {
        for (const double stamp :
             {rising[at - 1], rising[at - 1] - 1e-9, std::numeric_limits<double>::quiet_NaN()}) {
            std::vector<double> times = rising;
            times[at] = stamp;
            EXPECT_FALSE(TimesRise(times.data(), 0, 4999)) << at << " " << stamp;
            // A window that ends before the sample does not see it.
            EXPECT_TRUE(TimesRise(times.data(), 0, at - 1)) << at;
        }
    }
}

TEST(RealtimeColumns, WhatIsKnownToRiseIsCheckedAgainOnlyWhenTheArrayWasRewritten) {
    std::vector<double> times = risingStamps(1000);
    TKnownRise known;
    ASSERT_TRUE(TimesRiseKnown(times.data(), 1000, 10, 500, 1, known));
    EXPECT_EQ(known.From, 10);
    EXPECT_EQ(known.To, 500);

    // Appended: only the new stamps are looked at, so a stamp spoiled among the known ones unseen by the
    // revision goes unnoticed, while the same spoiling with the revision moved is found.
    std::vector<double> more = risingStamps(1200);
    times = more;
    times[300] = times[299];
    EXPECT_TRUE(TimesRiseKnown(times.data(), 1200, 20, 1100, 1, known));
    EXPECT_EQ(known.From, 10);
    EXPECT_EQ(known.To, 1100);
    TKnownRise rewritten = known;
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1200, 20, 1100, 2, rewritten));
    // A window reaching a new stamp that stands still does not rise, and what was known stays known.
    times = more;
    times[1150] = times[1149];
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1200, 20, 1199, 1, known));
    EXPECT_EQ(known.To, 1100);
    // A window starting before the known stamps is checked whole.
    times = more;
    times[5] = times[4];
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1200, 0, 1100, 1, known));

    // A trim the revision missed moves the stamps at the known ends, and so is checked whole.
    times = more;
    times[700] = times[699];
    times.erase(times.begin(), times.begin() + 50);
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1150, 20, 1100, 1, known));
    // Windows outside the array never rise.
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1150, 20, 1150, 1, known));
    EXPECT_FALSE(TimesRiseKnown(times.data(), 1150, -1, 10, 1, known));
}

TEST(RealtimeColumns, ColumnsStartWhereTheSamplesMoveToAColumnFurtherRight) {
    // Uneven stamps with gaps of many columns: every column starts at the first sample whose x lies right
    // of the sample before, and lies at that x.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> step(0.01, 0.2);
    std::uniform_int_distribution<int> gap(0, 300);
    std::vector<double> times(60000);
    double t = kBegin;
    for (double& stamp : times) stamp = t += (gap(random) == 0 ? 80.0 : step(random)) / kMsPerDay;
    const TRealtimeXMap xMap{kBegin + 5.0 / kMsPerDay, (times.back() - kBegin) * kMsPerDay * 0.9, 600, 70};
    TColumnStarts columns;
    ComputeRealtimeColumns(xMap, times.data(), 100, 59000, columns);
    std::vector<int64_t> starts;
    std::vector<int32_t> xs;
    for (int64_t i = 100; i <= 59000; ++i)
        if (i == 100 || xMap.x(times[i]) > xMap.x(times[i - 1])) {
            starts.push_back(i);
            xs.push_back(xMap.x(times[i]));
        }
    EXPECT_EQ(columns.Starts, starts);
    EXPECT_EQ(columns.Xs, xs);
    EXPECT_EQ(columns.Last, 59000);
}

TEST(RealtimeColumns, TheCacheGivesTheColumnsOfStampsThatEndEveryColumnAlikeMovedToTheAskedIndexes) {
    // One array of uneven stamps; the others hold the same stamps behind other samples, so the same window
    // lies at other indexes.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> step(0.01, 0.2);
    std::vector<double> times(8000);
    double t = kBegin;
    for (double& stamp : times) stamp = t += step(random) / kMsPerDay;
    std::vector<double> later(300, kBegin - 1);
    later.insert(later.end(), times.begin(), times.end());
    const TRealtimeXMap xMap{kBegin + 5.0 / kMsPerDay, (times[7000] - kBegin) * kMsPerDay, 600, 70};
    // The sample that starts a column, moved to just after the one before it: still rising, but the column
    // starts a sample later.
    TColumnStarts direct;
    ComputeRealtimeColumns(xMap, later.data(), 400, 7300, direct);
    const size_t moved = static_cast<size_t>(direct.Starts[300]);
    std::vector<double> nudged = later;
    nudged[moved] = std::nextafter(nudged[moved - 1], nudged[moved]);
    TColumnStarts other;
    ComputeRealtimeColumns(xMap, nudged.data(), 400, 7300, other);
    ASSERT_NE(other.Starts, direct.Starts);
    // A stamp between the first and the last of its column moved within it: the same columns.
    size_t k = 0;
    while (direct.Starts[k + 1] - direct.Starts[k] < 3) ++k;
    std::vector<double> inner = later;
    const size_t within = static_cast<size_t>(direct.Starts[k] + 1);
    inner[within] = (inner[within - 1] + inner[within]) / 2;

    struct TAsk {
        const char* What;
        const std::vector<double>* Times;
        bool Shifted;  // the map's window begins a little later
        int64_t First;
        int64_t Last;
        int Id = -1;  // the array's id and revision, where given
        uint64_t Revision = 0;
    };
    const TAsk asks[] = {
        {"first", &times, false, 100, 7000},
        {"the same again", &times, false, 100, 7000},
        {"the same stamps further on", &later, false, 400, 7300},
        {"one stamp in the column before", &nudged, false, 400, 7300},
        {"back to the stamps before", &later, false, 400, 7300},
        {"a stamp moved inside its column", &inner, false, 400, 7300},
        {"a window one sample shorter", &later, false, 400, 7299},
        {"another map", &later, true, 400, 7299},
        {"a window that starts later", &times, true, 150, 6999},
        // Given with the id and revision of their array: the same array at a new revision is another
        // array, and so is one with another id at the same revision.
        {"an array with an id", &later, true, 400, 7299, 3, 1},
        {"the same id at the same revision", &later, true, 400, 7299, 3, 1},
        {"the same id rewritten", &nudged, true, 400, 7299, 3, 2},
        {"another id at the same revision", &inner, true, 400, 7299, 4, 2},
        {"back to the first id", &later, true, 400, 7299, 3, 3},
        {"the same id, a window that starts later", &later, true, 450, 7349, 3, 3},
    };
    // Some eleven samples a column, and under two.
    for (const int32_t width : {600, 4000}) {
        TRealtimeColumnCache cache;
        for (const TAsk& ask : asks) {
            TRealtimeXMap map = xMap;
            map.PlotWidth = width;
            if (ask.Shifted) map.Begin += 0.01 / kMsPerDay;
            TColumnStarts expected;
            ComputeRealtimeColumns(map, ask.Times->data(), ask.First, ask.Last, expected);
            const TColumnStarts& got =
                cache.columns(map, ask.Times->data(), ask.First, ask.Last, ask.Id, ask.Revision);
            EXPECT_EQ(got.Starts, expected.Starts) << width << " " << ask.What;
            EXPECT_EQ(got.Xs, expected.Xs) << width << " " << ask.What;
            EXPECT_EQ(got.Last, expected.Last) << width << " " << ask.What;
        }
    }
}

}  // namespace
}  // namespace qor
