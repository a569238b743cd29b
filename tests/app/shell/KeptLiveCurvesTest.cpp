// A live view's curves kept over a job and given back: the kept history first, then what the read
// cycle appended since the switch-on where it is newer, with a break between them and the kept breaks.
#include "app/shell/KeptLiveCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::app {
namespace {

constexpr double kStart = 46000.5;
constexpr double kOneMs = 1 / qor::kMsPerDay;

class KeptLiveCurves : public ::testing::Test {
protected:
    void SetUp() override {
        qor::ResetCurveModel();
        buffer_ = qor::AllocateCurveBuffer(5);
        ASSERT_GT(buffer_, 0);
        qor::TCurveSlot& slot = qor::CurveSlots[1][1];
        slot.ConnectionNumber = 1;
        slot.ChannelNumber = 2;
        slot.ValueKind = 5;
        slot.BufferIndex = static_cast<int16_t>(buffer_);
        slot.SamplePeriodMs = 1;
        qor::AreaCount = 1;
        qor::AreaCurveCounts[1] = 1;
        qor::ForgetLiveBreaks(buffer_);
    }
    void TearDown() override {
        qor::ForgetLiveBreaks(buffer_);
        qor::ResetCurveModel();
    }

    // Samples a millisecond apart from `firstMs` after the start, each valued by its number.
    void fill(int firstMs, int count, float value) {
        std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer_)];
        std::vector<float>& values = qor::CurveValues[static_cast<size_t>(buffer_)];
        times.clear();
        values.clear();
        for (int i = 0; i < count; ++i) {
            times.push_back(kStart + (firstMs + i) * kOneMs);
            values.push_back(value + static_cast<float>(i));
        }
        qor::CurveBufferInfos[static_cast<size_t>(buffer_)].SampleCount = count;
        qor::CurveBufferInfos[static_cast<size_t>(buffer_)].DataMax =
            count > 0 ? values.back() : qor::kNoDataMax;
        qor::CurveBufferInfos[static_cast<size_t>(buffer_)].DataMin =
            count > 0 ? values.front() : qor::kNoDataMin;
    }

    int32_t buffer_ = 0;
};

TEST_F(KeptLiveCurves, TheKeptHistoryComesBackBeforeWhatWasReadSince) {
    struct TCase {
        const char* What;
        int SinceFirstMs;  // the first stamp read since the switch-on
        int SinceCount;
        size_t Expected;  // samples after the give-back
        bool BrokenAtKeptNewest;
    };
    // Kept: 100 samples, 0..99 ms.
    const TCase cases[] = {
        {"no round since the switch-on", 0, 0, 100, false},
        {"a round after a 3 s job", 3000, 50, 150, true},
        {"a block that shows again the kept newest ones", 90, 20, 110, false},
    };
    for (const TCase& c : cases) {
        fill(0, 100, 1000);
        qor::NoteLiveBreak(buffer_, kStart + 10 * kOneMs, 30, 1, kStart);  // an earlier pause
        std::vector<qor::TKeptLiveCurve> kept = qor::KeepLiveCurves();
        ASSERT_EQ(kept.size(), 1u) << c.What;
        // Taken out of the buffer, not copied.
        EXPECT_TRUE(qor::CurveTimes[static_cast<size_t>(buffer_)].empty()) << c.What;
        EXPECT_TRUE(qor::CurveValues[static_cast<size_t>(buffer_)].empty()) << c.What;
        EXPECT_EQ(qor::CurveBufferInfos[static_cast<size_t>(buffer_)].SampleCount, 0) << c.What;
        // The job's file empties the buffers; the switch-on's rounds read anew.
        qor::ForgetLiveBreaks(buffer_);
        fill(c.SinceFirstMs, c.SinceCount, 5000);
        qor::GiveBackLiveCurves(std::move(kept));

        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer_)];
        const std::vector<float>& values = qor::CurveValues[static_cast<size_t>(buffer_)];
        ASSERT_EQ(times.size(), c.Expected) << c.What;
        ASSERT_EQ(values.size(), c.Expected) << c.What;
        EXPECT_EQ(qor::CurveBufferInfos[static_cast<size_t>(buffer_)].SampleCount,
                  static_cast<int32_t>(c.Expected))
            << c.What;
        EXPECT_EQ(times.front(), kStart) << c.What;
        EXPECT_EQ(values[99], 1099) << c.What;
        EXPECT_TRUE(std::is_sorted(times.begin(), times.end())) << c.What;
        const std::vector<qor::TLiveBreak> breaks = qor::LiveBreaksOf(buffer_);
        EXPECT_TRUE(qor::CrossesLiveBreak(breaks, kStart + 10 * kOneMs, kStart + 40 * kOneMs)) << c.What;
        if (c.Expected > 100) {
            EXPECT_EQ(qor::CrossesLiveBreak(breaks, times[99], times[100]), c.BrokenAtKeptNewest) << c.What;
            EXPECT_EQ(qor::CurveBufferInfos[static_cast<size_t>(buffer_)].DataMax, values.back()) << c.What;
        }
    }
}

TEST_F(KeptLiveCurves, ASlotShowingAnotherChannelKeepsItsOwnSamples) {
    fill(0, 100, 1000);
    std::vector<qor::TKeptLiveCurve> kept = qor::KeepLiveCurves();
    fill(3000, 10, 5000);
    qor::CurveSlots[1][1].ChannelNumber = 3;
    qor::GiveBackLiveCurves(std::move(kept));
    EXPECT_EQ(qor::CurveTimes[static_cast<size_t>(buffer_)].size(), 10u);
    EXPECT_EQ(qor::CurveValues[static_cast<size_t>(buffer_)].front(), 5000);
}

}  // namespace
}  // namespace qortest::app
