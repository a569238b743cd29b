// The pictures drawn through the buffers' min/max summaries against those drawn from every sample: curves
// with a fixed period and time-stamped curves, NaN runs, columns on block edges and off them, after samples
// were appended and the oldest trimmed as the live view does. Equal pixel for pixel.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/panel/PanelA.h"
#include "main/TestSupport.h"
#include "model/CurveSummaries.h"
#include "model/TimeStampRevisions.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::numberCurve;

constexpr size_t kManySamples = 300000;  // hundreds of samples to a pixel column
const TFrameSize kSummaryFrame{900, 600, 600};

// A random walk with noise and NaN runs from one sample to many columns, lone numbers inside some.
std::vector<float> walkWithNaNRuns(size_t count, unsigned seed) {
    std::vector<float> values(count);
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, 1);
    float level = 0;
    for (float& v : values) {
        level += noise(random) * 0.3f;
        v = std::fmod(level, 40.0f) + noise(random);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (size_t start = 7000; start + 1 < count; start += 61000) {
        const size_t length = 1 + (start / 61000) * 9000;  // from one sample to tens of columns
        for (size_t i = start; i < std::min(count, start + length); ++i) values[i] = nan;
        if (length > 5000) values[start + length / 2] = 33.0f;
    }
    return values;
}

// Pictures of every drawn area and of the whole panel.
std::vector<QImage> areaPictures(int areas) {
    std::vector<QImage> pictures{PanelBackBuffer.copy()};
    for (int area = 1; area <= areas; ++area) pictures.push_back(AreaImages[area].copy());
    return pictures;
}

class SummaryPicturesTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetCurveSummariesUsed(true);
        RealtimeDataMode = false;
    }
    // The drawing of `draw` on both roads, with what it leaves per curve.
    template <typename TDraw>
    void expectSamePictures(TDraw draw, int areas, const char* step) {
        SetCurveSummariesUsed(false);
        ClearAllAreaCaches();
        const std::vector<QImage> plain = draw();
        const auto plainLastY = LastCurveY;
        const auto plainLastValue = LastDrawnValue;
        SetCurveSummariesUsed(true);
        ClearAllAreaCaches();
        const std::vector<QImage> summarised = draw();
        ASSERT_EQ(summarised.size(), plain.size());
        for (size_t k = 0; k < plain.size(); ++k)
            EXPECT_TRUE(summarised[k] == plain[k]) << step << ", picture " << k;
        for (int area = 1; area <= areas; ++area)
            for (int slot = 1; slot <= 2; ++slot) {
                EXPECT_EQ(LastCurveY[area][slot], plainLastY[area][slot])
                    << step << " " << area << " " << slot;
                const float a = LastDrawnValue[area][slot], b = plainLastValue[area][slot];
                EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << step << " " << area << " " << slot;
            }
    }
};

TEST_F(SummaryPicturesTest, FixedPeriodCurvesOnAndOffBlockEdgesAndAfterAppends) {
    qortest::resetPanelModel();
    InitPanelDrawing();
    const double periodMs = 60000.0 / kManySamples;
    for (int area = 1; area <= 3; ++area) {
        addTestCurve(area, numberCurve(walkWithNaNRuns(kManySamples, area)).period(periodMs).ranged(45, -45));
        addTestCurve(area, numberCurve(walkWithNaNRuns(kManySamples, area + 10))
                               .period(periodMs)
                               .ranged(10, -10)
                               .coloured(0x00FF00));
    }
    const auto refresh = [] {
        for (int area = 1; area <= kAreaCount; ++area) AreaDirty[area] = 1;
        RefreshPanel(kSummaryFrame);
        return areaPictures(3);
    };
    expectSamePictures(refresh, 3, "whole range");
    // A window of exactly 256 samples to a column (the columns start on block edges), and one just off it.
    for (const double samplesPerColumn : {256.0, 256.37}) {
        ViewBeginTime = DataBeginTime + 1000 * periodMs / kMsPerDay;
        ViewEndTime = ViewBeginTime + samplesPerColumn * periodMs * (PlotWidth - 1) / kMsPerDay;
        expectSamePictures(refresh, 3, samplesPerColumn == 256.0 ? "aligned" : "not aligned");
    }
    // Samples appended at the end (as a file still being written is read on), shown at once.
    for (int area = 1; area <= 3; ++area)
        for (int slot = 1; slot <= 2; ++slot) {
            std::vector<float>& values = CurveValues[CurveSlots[area][slot].BufferIndex];
            const std::vector<float> more = walkWithNaNRuns(kManySamples / 3, 40 + area);
            values.insert(values.end(), more.begin(), more.end());
            qortest::bufferOf(area, slot).SampleCount = static_cast<int32_t>(values.size());
        }
    DataEndTime = DataBeginTime + 80000.0 / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    expectSamePictures(refresh, 3, "appended");

    // The navigator over the whole range.
    const auto navigator = [] {
        DrawNavigatorTimeBase(1, 700, 100, DataBeginTime, DataEndTime);
        return std::vector<QImage>{NavigatorBackground.copy()};
    };
    expectSamePictures(navigator, 0, "navigator");
}

TEST_F(SummaryPicturesTest, TimeStampedCurvesAfterLiveAppendsAndTrims) {
    qortest::resetPanelModel();
    RealtimeDataMode = true;
    TPanelA panel;
    panel.SetFrameSize(kSummaryFrame);
    panel.InitDrawing();
    // A sample every 0.2 ms: some 300 samples to a column of the minute shown.
    const double stepDays = 0.2 / kMsPerDay;
    std::vector<double> stamps(kManySamples);
    for (size_t i = 0; i < stamps.size(); ++i) stamps[i] = ViewBeginTime + stepDays * static_cast<double>(i);
    for (int slot = 1; slot <= 2; ++slot) {
        addTestCurve(
            1, numberCurve(walkWithNaNRuns(kManySamples, slot)).ranged(45, -45).coloured(0x0000FF * slot));
        CurveTimes[CurveSlots[1][slot].BufferIndex] = stamps;
    }
    const auto redraw = [&panel] {
        AreaDirty[1] = 1;
        panel.AllRefresh();
        return areaPictures(1);
    };
    expectSamePictures(redraw, 1, "first");

    // Live rounds: new samples at the end, the oldest trimmed with their stamps (which are marked), the
    // window moved on.
    for (int round = 0; round < 3; ++round) {
        for (int slot = 1; slot <= 2; ++slot) {
            const int buffer = CurveSlots[1][slot].BufferIndex;
            std::vector<float>& values = CurveValues[buffer];
            std::vector<double>& times = CurveTimes[buffer];
            const std::vector<float> more = walkWithNaNRuns(30000, 50 + round * 2 + slot);
            const double last = times.back();
            for (size_t i = 0; i < more.size(); ++i) {
                values.push_back(more[i]);
                times.push_back(last + stepDays * static_cast<double>(i + 1));
            }
            values.erase(values.begin(), values.begin() + 20000);
            times.erase(times.begin(), times.begin() + 20000);
            MarkTimeStampsRewritten(times);
            qortest::bufferOf(1, slot).SampleCount = static_cast<int32_t>(values.size());
        }
        ViewBeginTime += 30000 * stepDays;
        ViewEndTime += 30000 * stepDays;
        const int64_t before = RealtimeDrawCounts.Samples;
        SetCurveSummariesUsed(false);
        redraw();
        const int64_t plainSamples = RealtimeDrawCounts.Samples - before;
        expectSamePictures(redraw, 1, "live round");
        SetCurveSummariesUsed(true);
        const int64_t again = RealtimeDrawCounts.Samples;
        redraw();
        EXPECT_EQ(RealtimeDrawCounts.Samples - again, plainSamples) << round;
    }
    panel.FreeDrawing();
}

}  // namespace
}  // namespace qor
