// The areas of a refresh drawn side by side on several threads, with their columns written straight into
// the pictures, against the plain road: every area on the calling thread and every stroke through the
// painter. The pictures must be equal pixel for pixel.
#include <QImage>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "curves/PanelTestModel.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/ColumnSpans.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "main/TestSupport.h"

namespace qor {
namespace {

using qortest::addTestCurve;
using qortest::bitCurve;
using qortest::numberCurve;
using qortest::textCurve;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const TFrameSize kFrame{900, 700, 700};

// A minute of noise at 3 ms with gaps of NaN of every length, some lone samples between them.
std::vector<float> gappedNoise(unsigned seed) {
    std::vector<float> values(20000);
    uint32_t state = seed;
    float level = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const int dice = static_cast<int>(state >> 24);
        level += static_cast<float>(dice % 9) - 4;
        values[i] = std::fmod(level, 60.0f) - 30.0f;
        if (i % 1500 < 1 + i / 2000) values[i] = kNaN;              // gaps from one sample to several columns
        if (i % 4000 > 3980 && i % 4000 != 3990) values[i] = kNaN;  // a lone sample inside a gap
    }
    return values;
}

std::vector<float> toggles(int period) {
    std::vector<float> values(20000);
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>((i / period) % 2);
    return values;
}

class AreaDrawThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        InitPanelDrawing();
        // Area 1: gapped noise and a wide pen over it.
        addTestCurve(1, numberCurve(gappedNoise(1)).period(3).ranged(30, -30).coloured(0x0000FF));
        addTestCurve(1, numberCurve(gappedNoise(2)).period(3).ranged(40, -40).coloured(0x00FFFF));
        qortest::bufferOf(1, 2).LineWidth = 3;
        // Area 2: one sample alone, two samples, and far and infinite values.
        addTestCurve(2, numberCurve({0.5f}).coloured(0xFF00FF));
        addTestCurve(2, numberCurve({0.2f, 0.9f}).period(59000).coloured(0x00FF00));
        addTestCurve(2, numberCurve({0.5f, kInf, 0.4f, -kInf, 1e30f, 0.6f, -1e30f, 0.5f, kNaN, 0.3f})
                            .period(6000)
                            .coloured(0xFFFF00));
        // Area 3: bit curves toggling slower and faster than a column, over a number curve.
        addTestCurve(3, numberCurve(gappedNoise(3)).period(3).ranged(30, -30).coloured(0x8080FF));
        addTestCurve(3, bitCurve(toggles(500)).period(3).coloured(0x00FF00));
        addTestCurve(3, bitCurve(toggles(3)).period(3).coloured(0xFF8000));
        // Area 4: a text curve (written on the calling thread) beside a number curve.
        std::vector<std::string> texts(20, "A");
        for (size_t i = 10; i < texts.size(); ++i) texts[i] = "B";
        addTestCurve(4, textCurve(texts).period(3000).coloured(0x0000FF));
        addTestCurve(4, numberCurve(gappedNoise(4)).period(3).ranged(30, -30).coloured(0x00FF00));
        // Area 5: so few samples that each is marked.
        addTestCurve(5, numberCurve({0.1f, 0.8f, kNaN, 0.4f, 0.9f, 0.2f}).period(10000).coloured(0x0000FF));
        // Areas 6 to 9: more of the same, so that the threads have areas to share.
        for (int area = 6; area <= 9; ++area)
            addTestCurve(area, numberCurve(gappedNoise(area)).period(3).ranged(30, -30).coloured(0x0080FF));
    }
    void TearDown() override {
        SetAreaDrawThreads(0);
        SetColumnSpanWriting(true);
    }

    // The panel and every area picture after a refresh that draws every area again.
    std::vector<QImage> refresh(int threads, bool spans) {
        SetAreaDrawThreads(threads);
        SetColumnSpanWriting(spans);
        for (int area = 1; area <= kAreaCount; ++area) AreaDirty[area] = 1;
        const int64_t drawnBefore = AreaDrawCounts.Drawn;
        RefreshPanel(kFrame);
        EXPECT_EQ(AreaDrawCounts.Drawn - drawnBefore, AreaCount);
        std::vector<QImage> pictures{PanelBackBuffer.copy()};
        for (int area = 1; area <= 9; ++area) pictures.push_back(AreaImages[area].copy());
        return pictures;
    }
};

TEST_F(AreaDrawThreadsTest, ThreadsAndStraightColumnsDrawThePlainPictures) {
    const std::vector<QImage> plain = refresh(1, false);
    const auto lastDrawn = LastDrawnValue;
    const auto lastY = LastCurveY;
    ASSERT_TRUE(
        plain[0].save(QString::fromStdString((qortest::artifactDir() / "area_threads.png").string())));
    for (int threads : {1, 4}) {
        const std::vector<QImage> fast = refresh(threads, true);
        for (size_t k = 0; k < plain.size(); ++k)
            EXPECT_EQ(fast[k], plain[k]) << threads << " threads, " << k;
        for (int area = 1; area <= 9; ++area)
            for (int slot = 1; slot <= 3; ++slot) {
                EXPECT_EQ(LastCurveY[area][slot], lastY[area][slot]) << area << " " << slot;
                const float a = LastDrawnValue[area][slot], b = lastDrawn[area][slot];
                EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << area << " " << slot;
            }
    }
}

TEST_F(AreaDrawThreadsTest, AreasSharingABufferAreDrawnInTurn) {
    // Area 10 shows area 1's first buffer aligned to its last rise through 0: each area draws the buffer
    // in its own window.
    CurveSlots[10][1] = CurveSlots[1][1];
    AreaSettings[10].TimeView = 1;
    AreaSettings[10].TimeAlign = 1;
    AreaSettings[10].AlignCondition = 1;
    AreaSettings[10].AlignLevel = 0;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    const std::vector<QImage> plain = refresh(1, false);
    const QImage aligned = AreaImages[10].copy();
    const std::vector<QImage> fast = refresh(4, true);
    for (size_t k = 0; k < plain.size(); ++k) EXPECT_EQ(fast[k], plain[k]) << k;
    EXPECT_EQ(AreaImages[10], aligned);
}

// Waves of many samples a column that cross each other, so that the order of the curves shows.
std::vector<float> crossingWave(int phase) {
    std::vector<float> values(200000);
    uint32_t state = static_cast<uint32_t>(phase) + 11;
    for (size_t i = 0; i < values.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        values[i] = 18.0f * std::sin(static_cast<float>(i) * 4e-5f + static_cast<float>(phase)) +
                    static_cast<float>(state >> 29);
    }
    return values;
}

TEST(AreaCurvesSideBySide, OneAreaOnSeveralThreadsDrawsThePlainPicture) {
    // One area alone: its number curves reduced a curve a thread and written a range of columns a thread.
    // With a gap in a curve or a wide pen, the strokes are painted in order instead.
    struct TCase {
        const char* name;
        bool gap;
        int wideSlot;
        bool sideBySide;
    } const cases[] = {{"plain curves", false, 0, true},
                       {"a curve with gaps", true, 0, false},
                       {"a wide pen", false, 2, false}};
    for (const TCase& c : cases) {
        qortest::resetPanelModel();
        InitPanelDrawing();
        const int32_t colors[] = {0x0000FF, 0xFF0000, 0x00A000, 0xFF00FF};
        for (int slot = 1; slot <= 4; ++slot)
            addTestCurve(1, numberCurve(c.gap && slot == 3 ? gappedNoise(5) : crossingWave(slot))
                                .period(c.gap && slot == 3 ? 30 : 3)
                                .ranged(30, -30)
                                .coloured(colors[slot - 1]));
        if (c.wideSlot > 0) qortest::bufferOf(1, c.wideSlot).LineWidth = 2;
        ViewPaused = true;
        SetAreaDrawThreads(1);
        SetColumnSpanWriting(false);
        AreaDirty[1] = 1;
        RefreshPanel(kFrame);
        const QImage plain = PanelBackBuffer.copy();
        const auto lastY = LastCurveY[1];
        SetColumnSpanWriting(true);
        for (int threads : {2, 3, 8}) {
            SetAreaDrawThreads(threads);
            AreaDirty[1] = 1;
            const int64_t before = AreaDrawCounts.WrittenSideBySide;
            RefreshPanel(kFrame);
            EXPECT_EQ(PanelBackBuffer, plain) << c.name << ", " << threads << " threads";
            EXPECT_EQ(AreaDrawCounts.WrittenSideBySide - before, c.sideBySide ? 1 : 0) << c.name;
            EXPECT_EQ(LastCurveY[1], lastY) << c.name;
        }
        SetAreaDrawThreads(0);
    }
}

TEST(AreaDrawThreadsTasks, AThreadThatRunsItsTasksAloneHandsNoneToTheHelpers) {
    // The helpers exist (a call before started them) and would join a call of tasks this long; within the
    // scope, nested or not, every task runs on the calling thread all the same.
    const auto taskThreads = [](int count) {
        std::mutex lock;
        std::set<std::thread::id> threads;
        RunAreaTasks(count, 8, [&](int) {
            volatile double work = 0;  // a task long enough for the helpers to wake and join
            for (int step = 0; step < 400000; ++step) work = work + step;
            const std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
        });
        return threads;
    };
    taskThreads(16);
    {
        const TAreaTasksOnCallingThread alone;
        { const TAreaTasksOnCallingThread nested; }
        EXPECT_EQ(taskThreads(64), std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST(AreaDrawThreadsTasks, EveryTaskRunsOnceInCallsInAndOutOfABurst) {
    // Within a burst the helpers look for the next call's tasks instead of sleeping; a helper that joins
    // a call late, or twice, would show as a task run twice or not at all. The first failure is thrown
    // again once the other tasks ended.
    for (bool burst : {true, false}) {
        const TAreaTaskBurst looking(burst);
        for (int call = 0; call < 200; ++call) {
            const int count = 1 + call % 11;
            std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
            RunAreaTasks(count, 8, [&](int k) { ++runs[static_cast<size_t>(k)]; });
            for (int k = 0; k < count; ++k) ASSERT_EQ(runs[static_cast<size_t>(k)], 1) << call << ", " << k;
        }
        std::atomic<int> ran{0};
        EXPECT_THROW(RunAreaTasks(6, 4,
                                  [&](int k) {
                                      ++ran;
                                      if (k == 2) throw std::runtime_error("task 2");
                                  }),
                     std::runtime_error);
        EXPECT_EQ(ran, 6);
    }
}

}  // namespace
}  // namespace qor
