// The column reduction through a buffer's min/max summary against the reduction that reads every sample:
// the same strokes, columns on block edges or not, tall and flat areas, NaN runs, and the same count of
// numbers for the live view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curves/commands/AreaTimeShift.h"
#include "curves/drawing/CurveReduction.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"

namespace qor {
namespace {

constexpr int kSummaryTestBuffer = 3;

// A random walk with noise, NaN runs from one sample to many columns, a lone number inside one of them.
std::vector<float> walkWithGaps(size_t count) {
    std::vector<float> values(count);
    std::mt19937 random(17);
    std::normal_distribution<float> noise(0, 1);
    float level = 0;
    for (float& v : values) {
        level += noise(random) * 0.2f;
        v = level + noise(random);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t i = 1000; i < 1003; ++i) values[i] = nan;
    for (size_t i = 40000; i < 95000; ++i) values[i] = nan;
    values[60001] = 3.0f;
    for (size_t i = 150000; i < std::min<size_t>(count, 150000 + 4 * kSummaryBlock); ++i) values[i] = nan;
    values[count - 1] = nan;
    return values;
}

struct TReductionCase {
    double SamplesPerColumn;  // 256 and 128: the columns start on block edges
    int64_t First;
    int Height;
};

// The walk with a spike every 61 samples, so that the quarters of the blocks at the columns' edges differ
// in the pixels they may widen.
std::vector<float> walkWithSpikes(size_t count) {
    std::vector<float> values = walkWithGaps(count);
    for (size_t i = 30; i < count; i += 61) values[i] += (i / 61) % 2 == 0 ? 6.0f : -6.0f;
    return values;
}

// The reduction of a sample window through the buffer's summary against the one reading every sample.
void expectSameReduction(const std::vector<float>& values, int64_t last, const TReductionCase& c) {
    const TSampleXMap xMap(c.First, 1.0, c.SamplesPerColumn, 40);
    const TVerticalMap yMap(c.Height, 0.96, 40, -40, 0);
    const TColumnStarts columns = ComputeColumnStarts(xMap, c.First, last);
    std::vector<QLine> plain, summarised;
    const TReducedCurve a = ReduceNumericColumns(values.data(), columns, last, yMap, plain);
    const TCurveSummaryLease lease = CurveSummaryOf(values);
    ASSERT_NE(lease.summary(), nullptr);
    const TReducedCurve b = ReduceNumericColumns(values.data(), columns, last, yMap, summarised, &lease);
    EXPECT_EQ(summarised, plain) << c.SamplesPerColumn << " " << c.First << " " << c.Height;
    EXPECT_EQ(b.Drawn, a.Drawn);
    EXPECT_EQ(b.LastX, a.LastX);
    EXPECT_EQ(b.LastY, a.LastY);
    EXPECT_EQ(b.LastValue, a.LastValue);

    // The live view counts the numbers it reduced.
    const size_t count = columns.Starts.size();
    std::vector<TColumnExtent> plainExtents(count), summaryExtents(count);
    int64_t plainNumbers = 0, summaryNumbers = 0;
    ColumnExtents(values.data(), columns.Starts.data(), count, last + 1, plainExtents.data(), &plainNumbers);
    ColumnExtents(lease, values.data(), columns.Starts.data(), count, last + 1, summaryExtents.data(),
                  &summaryNumbers, &yMap);
    EXPECT_EQ(summaryNumbers, plainNumbers) << c.SamplesPerColumn;
    // Without a vertical map the extents are the values themselves.
    ColumnExtents(lease, values.data(), columns.Starts.data(), count, last + 1, summaryExtents.data());
    for (size_t k = 0; k < count; ++k) {
        const bool empty = !(plainExtents[k].Low <= plainExtents[k].High);
        EXPECT_EQ(!(summaryExtents[k].Low <= summaryExtents[k].High), empty) << k;
        if (empty) continue;
        EXPECT_EQ(summaryExtents[k].Low, plainExtents[k].Low) << k;
        EXPECT_EQ(summaryExtents[k].High, plainExtents[k].High) << k;
    }
}

TEST(SummaryReduction, StrokesAndNumbersAreThoseOfEverySample) {
    ResetCurveModel();
    ASSERT_TRUE(EnsureCurveBufferIndex(kSummaryTestBuffer));
    std::vector<float>& values = CurveValues[kSummaryTestBuffer];
    const TReductionCase cases[] = {{256.0, 0, 30},  {128.0, 0, 400}, {300.7, 0, 30},  {300.7, 77, 400},
                                    {1999.3, 5, 20}, {55.5, 12, 30},  {129.0, 128, 8}, {40000.0, 0, 300},
                                    {548.2, 3, 25},  {547.9, 0, 700}};
    // Whole blocks only, and a tail short of a block that the summary does not hold.
    for (const size_t count : {size_t{400000}, size_t{399963}})
        for (const auto make : {walkWithGaps, walkWithSpikes}) {
            SCOPED_TRACE(testing::Message() << (make == walkWithGaps ? "gaps " : "spikes ") << count);
            values = make(count);
            const int64_t last = static_cast<int64_t>(values.size()) - 1;
            for (const TReductionCase& c : cases) expectSameReduction(values, last, c);
        }
    ResetCurveModel();
}

TEST(SummaryReduction, TheAutoScaleRangeSkipsNaNAndInfinityLikeThePass) {
    ResetCurveModel();
    ASSERT_TRUE(EnsureCurveBufferIndex(kSummaryTestBuffer));
    std::vector<float>& values = CurveValues[kSummaryTestBuffer];
    values = walkWithGaps(100000);
    values[70000] = std::numeric_limits<float>::infinity();
    const TCurveSummaryLease lease = CurveSummaryOf(values);
    for (const auto& [first, last] : std::vector<std::pair<int64_t, int64_t>>{
             {0, 99999}, {0, 69999}, {40000, 94999}, {60001, 60001}, {41000, 59000}, {5, 99998}}) {
        double max = 0, min = 0, expectedMax = 0, expectedMin = 0;
        const bool expected = FiniteRange(values.data(), first, last, expectedMax, expectedMin);
        ASSERT_EQ(FiniteRange(lease, values.data(), first, last, max, min), expected) << first << " " << last;
        if (!expected) continue;
        EXPECT_EQ(max, expectedMax) << first << " " << last;
        EXPECT_EQ(min, expectedMin) << first << " " << last;
    }
    ResetCurveModel();
}

TEST(SummaryReduction, TheCutAndSpanShiftsAreSeen) {
    // The area's time shifts move the samples in place: the summary is taken anew.
    ResetCurveModel();
    ASSERT_TRUE(EnsureCurveBufferIndex(kSummaryTestBuffer));
    std::vector<float>& values = CurveValues[kSummaryTestBuffer];
    values = walkWithGaps(200000);
    TCurveSlot slot;
    slot.ConnectionNumber = 1;
    slot.ChannelNumber = 1;
    slot.ValueKind = kValueKindNumber;
    slot.BufferIndex = kSummaryTestBuffer;
    CurveBufferInfos[kSummaryTestBuffer].SampleCount = static_cast<int32_t>(values.size());
    const int64_t count = static_cast<int64_t>(values.size());
    for (const TShiftDirection direction : {TShiftDirection::Earlier, TShiftDirection::Later}) {
        ASSERT_NE(CurveSummaryOf(values).summary(), nullptr);
        ShiftCurveSamples(slot, 70001, direction);
        for (const auto& [from, to] :
             std::vector<std::pair<int64_t, int64_t>>{{0, count}, {0, 60000}, {120000, count}}) {
            const TSampleExtent expected = ScanSampleExtent(values.data(), from, to);
            const TSampleExtent summarised = CurveSummaryOf(values).extent(from, to);
            EXPECT_EQ(summarised.Low, expected.Low) << from << ".." << to;
            EXPECT_EQ(summarised.High, expected.High) << from << ".." << to;
        }
    }
    ResetCurveModel();
}

}  // namespace
}  // namespace qor
