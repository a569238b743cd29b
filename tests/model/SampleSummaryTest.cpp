// The min/max summary answers a range exactly as a pass over its samples does (NaN runs and infinities
// included), grows with appended samples, stays small, and the summaries of the curve buffers follow every
// change of their samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/SampleSummary.h"
#include "model/TimeStampRevisions.h"

namespace qor {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Noise with NaN runs from one sample to several coarse blocks (one of them holding a lone number) and a
// few infinities.
std::vector<float> gappedSamples(size_t count, unsigned seed) {
    std::vector<float> values(count);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 1);
    float level = 0;
    for (float& v : values) {
        level += noise(random) * 0.1f;
        v = level + noise(random);
    }
    const auto gap = [&](size_t from, size_t length) {
        for (size_t i = from; i < from + length && i < count; ++i) values[i] = kNaN;
    };
    gap(5, 1);
    gap(kSummaryBlock - 1, 2);                        // across a block edge
    gap(3 * kSummaryBlock, kSummaryBlock);            // one whole block
    gap(20 * kSummaryBlock + 7, 40 * kSummaryBlock);  // coarse blocks of NaN alone ...
    if (count > static_cast<size_t>(20 * kSummaryBlock + 3000))
        values[20 * kSummaryBlock + 3000] = 1234.5f;          // ... but for one number
    gap(kSummaryFanOut * kSummaryFanOut * kSummaryBlock, 3);  // at the edge of the second coarse level
    if (count > 9000) {
        values[9000] = kInf;
        values[count - 2] = -kInf;
    }
    return values;
}

bool sameExtent(const TSampleExtent& a, const TSampleExtent& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return a.Low == b.Low && a.High == b.High;
}

// Ranges at and around the block edges of every level, and random ones.
std::vector<std::pair<int64_t, int64_t>> testRanges(int64_t count) {
    std::vector<std::pair<int64_t, int64_t>> ranges = {
        {0, count}, {0, 1}, {1, count - 1}, {0, kSummaryBlock}};
    for (int64_t edge :
         {kSummaryBlock, kSummaryBlock * kSummaryFanOut, kSummaryBlock * kSummaryFanOut * kSummaryFanOut}) {
        for (int64_t a : {edge - 1, edge, edge + 1})
            for (int64_t length : {int64_t{1}, kSummaryBlock - 1, 2 * edge + 1, count})
                if (a < count) ranges.emplace_back(a, std::min(a + length, count));
    }
    std::mt19937 random(3);
    for (int n = 0; n < 3000; ++n) {
        const int64_t a = std::uniform_int_distribution<int64_t>(0, count - 1)(random);
        const int64_t length = std::uniform_int_distribution<int64_t>(1, n % 3 == 0 ? count : 5000)(random);
        ranges.emplace_back(a, std::min(a + length, count));
    }
    return ranges;
}

TEST(SampleSummary, EveryRangeHasTheExtentAndTheNumbersOfItsSamples) {
    const std::vector<float> values = gappedSamples(80000, 1);
    const int64_t count = static_cast<int64_t>(values.size());
    TSampleSummary summary;
    summary.extend(values.data(), count);
    EXPECT_EQ(summary.covered(), count / kSummaryBlock * kSummaryBlock);
    for (const auto& [from, to] : testRanges(count)) {
        int64_t scanned = 0, summarised = 0;
        const TSampleExtent expected = ScanSampleExtent(values.data(), from, to, &scanned);
        EXPECT_TRUE(sameExtent(summary.extent(values.data(), from, to, &summarised), expected))
            << from << ".." << to;
        EXPECT_EQ(summarised, scanned) << from << ".." << to;
    }
    // A range of NaN alone has no extent; one holding a lone number has that number.
    EXPECT_TRUE(summary.extent(values.data(), 3 * kSummaryBlock, 4 * kSummaryBlock).empty());
    const TSampleExtent lone = summary.extent(values.data(), 21 * kSummaryBlock, 59 * kSummaryBlock);
    EXPECT_EQ(lone.Low, 1234.5f);
    EXPECT_EQ(lone.High, 1234.5f);
}

// Blocks whose quarters test the coarse quarter bounds: a spike at a quarter's first or last sample, values
// on and next to the bounds' steps, a range too wide for a float, an infinity, a quarter of NaN alone, tiny
// numbers and signed zeros, and narrow blocks far from zero.
std::vector<float> quarterTestSamples() {
    std::vector<float> values;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> noise(-1, 1);
    const auto block = [&](const auto& sample) {
        for (int64_t i = 0; i < kSummaryBlock; ++i) values.push_back(sample(i));
    };
    for (const int64_t spikeAt :
         {int64_t{0}, kQuarterSamples - 1, kQuarterSamples, 3 * kQuarterSamples - 1, kSummaryBlock - 1}) {
        block([&](int64_t i) { return i == spikeAt ? 9.0f : noise(random); });
        block([&](int64_t i) { return i == spikeAt ? -9.0f : noise(random); });
    }
    // Every sample on a step of a block from 0 to 15, or one ulp beside it.
    block([&](int64_t i) {
        const float step = static_cast<float>(i % 16);
        return i % 3 == 0 ? step : std::nextafter(step, i % 3 == 1 ? 0.0f : 16.0f);
    });
    block([&](int64_t i) { return i / kQuarterSamples == 2 ? 3e38f * noise(random) : -3e38f; });
    block([&](int64_t i) { return i == 70 ? kInf : noise(random); });
    block([&](int64_t i) { return i / kQuarterSamples == 1 ? kNaN : noise(random); });
    block([&](int64_t i) { return i % 2 == 0 ? -0.0f : 1e-42f * static_cast<float>(i % 5); });
    block([&](int64_t i) { return i == 100 ? 0.5f : noise(random) * 1e-3f; });
    // A block from 0 to 3 whose second and third quarters reach one ulp beyond the steps 1 and 14 of its
    // bounds, between blocks that reach those steps exactly: only exact bounds read those two samples.
    const float lowStep = 3.0f * (1.0f / 15);
    const float highStep = 3.0f * (14.0f / 15);
    const auto cut = [&](int64_t i) {
        if (i == kSummaryBlock - 2) return 0.0f;
        if (i == kSummaryBlock - 1) return 3.0f;
        if (i == 2 * kQuarterSamples - 1) return std::nextafter(lowStep, 0.0f);
        if (i == 3 * kQuarterSamples - 1) return std::nextafter(highStep, 3.0f);
        return 1.0f;
    };
    block(cut);
    for (int n = 0; n < 2; ++n) block([&](int64_t i) { return i == 7 ? lowStep : i == 9 ? highStep : 1.0f; });
    block(cut);
    // Quarters that all span their block (each holds the block's smallest and largest value), next to
    // blocks where only some do: beside narrow quarters, beside a quarter of NaN alone, and one where the
    // two outer quarters span the block around two narrow ones.
    const auto spans = [](int64_t i) {
        return i % kQuarterSamples == 3 ? -2.0f : i % kQuarterSamples == 20 ? 2.0f : 0.0f;
    };
    const auto narrow = [&](int64_t) { return 0.1f * noise(random); };
    block([&](int64_t i) { return spans(i) + 0.5f * noise(random); });
    block([&](int64_t i) { return i < 2 * kQuarterSamples ? spans(i) : narrow(i); });
    block([&](int64_t i) { return i / kQuarterSamples == 2 ? kNaN : spans(i); });
    block([&](int64_t i) {
        return i / kQuarterSamples == 1 || i / kQuarterSamples == 2 ? narrow(i) : spans(i);
    });
    block([&](int64_t i) { return i / kQuarterSamples == 3 ? kNaN : i == 5 ? -kInf : spans(i); });
    block([&](int64_t i) { return i < 3 * kQuarterSamples ? kNaN : spans(i); });
    // A spike in an inner quarter, the other way in the next block, between narrow blocks: a cut part
    // must read that quarter alone.
    for (int n = 0; n < 2; ++n) block(narrow);
    block([&](int64_t i) { return i == 40 ? 3.0f : narrow(i); });
    block([&](int64_t i) { return i == 80 ? -3.0f : narrow(i); });
    for (int n = 0; n < 2; ++n) block(narrow);
    // Narrow blocks far from zero, where the steps' own arithmetic rounds: bounds one ulp apart.
    for (int n = 0; n < 40; ++n) {
        const float offset = std::ldexp(1.0f + noise(random), n % 24);
        const float scale = std::ldexp(offset, -(n % 23));
        block([&](int64_t) { return offset + scale * noise(random); });
    }
    return values;
}

// A coarse cover, as a drawing asks it: values are told apart by the eighths they fall in only, so that
// a part may be passed over although it would widen the extent within an eighth.
class TEighthsCover {
public:
    static float eighth(float value) { return std::floor(value * 8.0f); }
    bool covers(const TSampleExtent& known, const TSampleExtent& part) const {
        return eighth(part.Low) >= eighth(known.Low) && eighth(part.High) <= eighth(known.High);
    }
};

TEST(SampleSummary, TheQuarterBoundsNeverHideASample) {
    const std::vector<float> values = quarterTestSamples();
    const int64_t count = static_cast<int64_t>(values.size());
    TSampleSummary summary;
    summary.extend(values.data(), count);
    const TEighthsCover eighths;
    // Ranges from every sample, of lengths that cut blocks at every offset: exact in value, and in the
    // eighths where a coarse cover is asked.
    for (int64_t from = 0; from < count; ++from)
        for (const int64_t length : {3 * kSummaryBlock - 1, 2 * kSummaryBlock + 45, 4 * kSummaryBlock + 97}) {
            const int64_t to = std::min(count, from + length);
            const TSampleExtent expected = ScanSampleExtent(values.data(), from, to);
            EXPECT_TRUE(sameExtent(summary.extent(values.data(), from, to), expected)) << from << ".." << to;
            const TSampleExtent coarse = summary.extentWith(values.data(), from, to, nullptr, eighths);
            EXPECT_TRUE(expected.empty()
                            ? coarse.empty()
                            : TEighthsCover::eighth(coarse.Low) == TEighthsCover::eighth(expected.Low) &&
                                  TEighthsCover::eighth(coarse.High) == TEighthsCover::eighth(expected.High))
                << from << ".." << to;
        }
}

// Blocks of arbitrary bit patterns (NaN, infinities, subnormals among them) and of values spread over a few
// steps of their block at every scale, where the rounding of the steps' estimates decides.
std::vector<float> roadTestSamples() {
    std::vector<float> values;
    std::mt19937 random(17);
    for (int64_t i = 0; i < 64 * kSummaryBlock; ++i) {
        const uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        values.push_back(value);
    }
    std::uniform_real_distribution<float> unit(0, 1);
    for (const float scale : {1e-40f, 1e-20f, 3.0f, 7e10f, 1e37f, 3e38f})
        for (int n = 0; n < 64; ++n) {
            const float base = scale * (unit(random) - 0.5f);
            for (int64_t i = 0; i < kSummaryBlock; ++i)
                values.push_back(base + scale * std::round(unit(random) * 15) / 15 *
                                            (n % 2 == 0 ? 1 : unit(random)));
        }
    // Quarters that lie on a step's bound as it is rounded in two roundings, where one fused rounding gives
    // another float: only a step taken as the reads take it agrees with the other roads.
    int placed = 0;
    while (placed < 256) {
        const float low = 100 * (unit(random) - 0.5f);
        const float high = low + 50 * unit(random);
        const int step = 1 + static_cast<int>(random() % 14);
        const float fraction = static_cast<float>(step) / 15;
        const float plain = low + (high - low) * fraction;
        const float fused = std::fma(high - low, fraction, low);
        if (plain == fused) continue;
        for (int64_t i = 0; i < kSummaryBlock; ++i)
            values.push_back(i == 0                     ? low
                             : i == 1                   ? high
                             : i / kQuarterSamples == 1 ? std::min(plain, fused)
                             : i / kQuarterSamples == 2 ? std::max(plain, fused)
                                                        : (low + high) / 2);
        ++placed;
    }
    return values;
}

TEST(SampleSummary, EveryInstructionSetTakesTheSameBlocks) {
    std::vector<float> values = quarterTestSamples();
    for (const std::vector<float>& more : {gappedSamples(40001, 4), roadTestSamples()})
        values.insert(values.end(), more.begin(), more.end());
    // An odd count of blocks, so that a pass of two blocks a step ends on a block of its own.
    const int64_t blocks = static_cast<int64_t>(values.size()) / kSummaryBlock / 2 * 2 + 1;
    values.resize(static_cast<size_t>(blocks * kSummaryBlock));
    struct TBlocks {
        std::vector<TSampleExtent> Extents;
        std::vector<uint32_t> Steps;
        std::unique_ptr<bool[]> NaNs;
    };
    const auto take = [&](TSummaryWidth width) {
        TBlocks taken{std::vector<TSampleExtent>(static_cast<size_t>(blocks)),
                      std::vector<uint32_t>(static_cast<size_t>(blocks)),
                      std::make_unique<bool[]>(static_cast<size_t>(blocks))};
        SummarizeBlocksWith(width, values.data(), blocks, taken.Extents.data(), taken.Steps.data(),
                            taken.NaNs.get());
        return taken;
    };
    const TBlocks four = take(TSummaryWidth::Sse);
    for (const TSummaryWidth width : {TSummaryWidth::Avx2, TSummaryWidth::Avx512}) {
        if (!CanSummarizeWith(width)) continue;
        const TBlocks wide = take(width);
        for (int64_t b = 0; b < blocks; ++b) {
            const auto k = static_cast<size_t>(b);
            EXPECT_TRUE(sameExtent(wide.Extents[k], four.Extents[k]))
                << static_cast<int>(width) << " block " << b;
            EXPECT_EQ(wide.Steps[k], four.Steps[k]) << static_cast<int>(width) << " block " << b;
            EXPECT_EQ(wide.NaNs[k], four.NaNs[k]) << static_cast<int>(width) << " block " << b;
        }
    }
}

TEST(SampleSummary, GrowsWithAppendedSamplesAsIfBuiltWhole) {
    const std::vector<float> values = gappedSamples(70001, 2);
    const int64_t count = static_cast<int64_t>(values.size());
    TSampleSummary whole, grown;
    whole.extend(values.data(), count);
    for (int64_t done = 0; done < count;) {
        done = std::min(count, done + 1 + done / 3);  // uneven appends, most not on a block edge
        grown.extend(values.data(), done);
    }
    EXPECT_EQ(grown.covered(), whole.covered());
    for (const auto& [from, to] : testRanges(count))
        EXPECT_TRUE(sameExtent(grown.extent(values.data(), from, to), whole.extent(values.data(), from, to)));
}

// Samples changed from an index on (a live logical computes its newest samples again): the summary forgets
// the blocks from there, and extended over the changed samples it is the summary built whole.
TEST(SampleSummary, SamplesChangedFromAnIndexOnAreTakenAnew) {
    const std::vector<float> values = gappedSamples(70001, 2);
    const int64_t count = static_cast<int64_t>(values.size());
    for (const int64_t from : {int64_t{0}, int64_t{1}, kSummaryBlock - 1, kSummaryBlock, int64_t{2048},
                               int64_t{33333}, kSummaryBlock * kSummaryFanOut * kSummaryFanOut, count - 1}) {
        SCOPED_TRACE(from);
        std::vector<float> changed = values;
        for (auto i = static_cast<size_t>(from); i < changed.size(); ++i) changed[i] = -3 * changed[i] + 1;
        TSampleSummary summary;
        summary.extend(values.data(), count);
        summary.forgetFrom(from);
        EXPECT_LE(summary.covered(), from);
        summary.extend(changed.data(), count);
        TSampleSummary whole;
        whole.extend(changed.data(), count);
        EXPECT_EQ(summary.covered(), whole.covered());
        for (const auto& [begin, end] : testRanges(count))
            EXPECT_TRUE(sameExtent(summary.extent(changed.data(), begin, end),
                                   whole.extent(changed.data(), begin, end)))
                << begin << ".." << end;
    }
}

TEST(SampleSummary, HoldsLessThanThreePercentOfItsSamples) {
    const std::vector<float> values(10'000'000, 1.0f);
    TSampleSummary summary;
    summary.extend(values.data(), static_cast<int64_t>(values.size()));
    EXPECT_LT(static_cast<double>(summary.memoryBytes()),
              0.03 * static_cast<double>(values.size() * sizeof(float)));
    summary.release();
    EXPECT_EQ(summary.memoryBytes(), 0u);
}

class CurveSummariesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurveModel();
        ASSERT_TRUE(EnsureCurveBufferIndex(kBuffer));
        CurveValues[kBuffer] = gappedSamples(60000, 4);
    }
    void TearDown() override {
        SetCurveSummariesUsed(true);
        ResetCurveModel();
    }
    // The whole-array extent through the buffer's summary equals a pass over its samples.
    static void expectInStep(const std::vector<float>& values, const char* step) {
        const TCurveSummaryLease lease = CurveSummaryOf(values);
        const int64_t count = static_cast<int64_t>(values.size());
        for (const auto& [from, to] :
             std::vector<std::pair<int64_t, int64_t>>{{0, count}, {0, count / 2}, {count / 3, count}})
            EXPECT_TRUE(sameExtent(lease.extent(from, to), ScanSampleExtent(values.data(), from, to)))
                << step;
    }
    static constexpr int kBuffer = 7;
};

TEST_F(CurveSummariesTest, FollowTheirBufferThroughEveryKindOfChange) {
    std::vector<float>& values = CurveValues[kBuffer];
    ASSERT_NE(CurveSummaryOf(values).summary(), nullptr);
    expectInStep(values, "first");

    values.push_back(9999.0f);  // appended: followed without a mark
    values.insert(values.end(), 3 * kSummaryBlock, -9999.0f);
    expectInStep(values, "appended");

    values[30000] = 5e6f;  // rewritten in place, marked
    MarkCurveSamplesRewritten(values);
    expectInStep(values, "marked");

    // The live view's trim: the oldest samples dropped, new ones appended, its stamps marked.
    values.erase(values.begin(), values.begin() + 20000);
    values.insert(values.end(), 25000, 7.0f);
    MarkTimeStampsRewritten(CurveTimes[kBuffer]);
    expectInStep(values, "trimmed");

    // Unmarked changes the summary sees for itself: a shorter array, another first sample.
    values.resize(values.size() / 2);
    values.back() = -5e6f;
    expectInStep(values, "shorter");
    values.front() = -6e6f;
    expectInStep(values, "first sample");

    // Samples computed anew from an index on with their stamps kept (a live logical's newest samples): two
    // blocks there take a new largest value, the first and last summarised samples keep theirs, so only the
    // mark tells the change.
    {
        const int64_t covered = CurveSummaryOf(values).summary()->covered();
        const int64_t from = 100 * kSummaryBlock;
        ASSERT_LT(from + 2 * kSummaryBlock, covered);
        std::fill(values.begin() + from, values.begin() + from + 2 * kSummaryBlock, 9e6f);
        MarkCurveSamplesRewrittenFrom(values, from);
        expectInStep(values, "rewritten from an index");
        EXPECT_EQ(CurveSummaryOf(values).summary()->covered(), covered);
    }

    // The graph modes' series have summaries of their own.
    DerivedCurveValues[kBuffer] = gappedSamples(30000, 5);
    expectInStep(DerivedCurveValues[kBuffer], "derived");
    DerivedCurveValues[kBuffer][100] = 8e6f;
    MarkCurveSamplesRewritten(DerivedCurveValues[kBuffer]);
    expectInStep(DerivedCurveValues[kBuffer], "derived marked");
}

TEST_F(CurveSummariesTest, OtherArraysAndTheSampleRoadReadEverySample) {
    const std::vector<float> local = gappedSamples(5000, 6);
    EXPECT_EQ(CurveSummaryOf(local).summary(), nullptr);
    expectInStep(local, "local");
    SetCurveSummariesUsed(false);
    EXPECT_EQ(CurveSummaryOf(CurveValues[kBuffer]).summary(), nullptr);
    expectInStep(CurveValues[kBuffer], "sample road");
}

TEST_F(CurveSummariesTest, AResetReleasesTheirMemory) {
    SummarizeCurveSamples(CurveValues[kBuffer]);
    EXPECT_GT(CurveSummaryBytes(CurveValues[kBuffer]), 0u);
    ResetCurveModel();
    EnsureCurveBufferIndex(kBuffer);
    EXPECT_EQ(CurveSummaryBytes(CurveValues[kBuffer]), 0u);
}

}  // namespace
}  // namespace qor
