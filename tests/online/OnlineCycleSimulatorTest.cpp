// The online cycle against the recording-server simulator, on both roads, with the online side started as
// the program starts it and monitoring switched by its switch: a simulator with shared memory feeds the
// rings, which the copy thread packs; one without it (a server on another machine whose folder is shared)
// writes the monitor data file for this client, which the poll thread reads, while the client's own empty
// status map and rings stand beside it. The read cycle appends the blocks to the curve buffers, and a
// refresh on the worker thread and readers on this thread look at the buffers at the same time, every one of
// them under the curve data lock. The buffers then hold the simulator's known signals with their frame times.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCfg.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"
#include "tools/SimulatorSignals.h"

namespace qor {
namespace {

// A panel whose refresh reads every shown buffer, as the drawing does.
class ReadingPanel : public CurvePanelHooks {
public:
    void startOnline() override { ViewPaused = false; }  // as the panel's online start does
    void refreshOnline() override {
        const TCurveDataLock lock = LockCurveData();
        size_t seen = 0;
        for (int area = 1; area <= AreaCount; ++area) {
            const TCurveSlot& slot = CurveSlots[area][1];
            seen += CurveValues[slot.BufferIndex].size() + CurveTimes[slot.BufferIndex].size();
        }
        samplesSeen = seen;
        ++refreshes;
    }
    std::atomic<size_t> samplesSeen{0};
    std::atomic<int> refreshes{0};
};

enum class TRoad { Rings, Remote };

class OnlineCycleSimulator : public qortest::OnlineTest, public ::testing::WithParamInterface<TRoad> {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = scratch.file("server");
        QStringList arguments{"--connection", "1:8:1"};
        if (!rings()) arguments << "--no-shared-memory";
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, arguments))
            << simulator.Output;
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        // Channels 1 (counter), 2 (sawtooth), 3 (sine) and 4 (bit), each in an area of its own.
        for (int16_t channel = 1; channel <= 4; ++channel) qortest::ShowSimulatorChannel(channel, channel);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        SetCurvePanelHooks(&panel);
        ResetRingCopyState();
        LastRingIndex = -1;
        RealtimeDataMode = true;
        online.emplace(folder);
    }
    void TearDown() override {
        online.reset();
        SetCurvePanelHooks(nullptr);
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }
    static bool rings() { return GetParam() == TRoad::Rings; }

    // Waits until the counter's buffer holds `samples` samples and the panel was refreshed a few times,
    // reading the buffers meanwhile as the GUI thread does.
    void waitForSamples(size_t samples) {
        const int counter = CurveSlots[1][1].BufferIndex;
        size_t held = 0;
        EXPECT_TRUE(qortest::WaitFor([&] {
            const TCurveDataLock lock = LockCurveData();
            held = CurveValues[counter].size();
            return held >= samples && panel.refreshes > 2;
        })) << held;
    }

    // Every buffer holds the simulator's signals, frame by frame, with the frames' time stamps.
    void checkBuffers(size_t samples) {
        const TCurveDataLock lock = LockCurveData();
        const int counter = CurveSlots[1][1].BufferIndex;
        const std::vector<float>& sequence = CurveValues[counter];
        const std::vector<double>& times = CurveTimes[counter];
        ASSERT_EQ(sequence.size(), times.size());
        ASSERT_GE(sequence.size(), samples);
        const double start = times[0] - sequence[0] / kMsPerDay;
        for (size_t i = 0; i < sequence.size(); ++i) {
            const auto s = static_cast<uint64_t>(sequence[i]);
            if (i > 0) {
                ASSERT_EQ(s, static_cast<uint64_t>(sequence[i - 1]) + 1) << i;
            }
            ASSERT_NEAR(times[i], qorsim::FrameTime(start, 1.0, s), 1e-9) << i;
        }
        for (int16_t channel = 2; channel <= 4; ++channel) {
            const int buffer = CurveSlots[channel][1].BufferIndex;
            ASSERT_EQ(CurveTimes[buffer], times) << channel;
            const std::vector<float>& values = CurveValues[buffer];
            ASSERT_EQ(values.size(), sequence.size());
            for (size_t i = 0; i < values.size(); ++i) {
                const auto s = static_cast<uint64_t>(sequence[i]);
                ASSERT_EQ(values[i], qorsim::SampleValue(channel, s)) << channel << " " << i;
            }
            EXPECT_EQ(CurveBufferInfos[buffer].SampleCount, static_cast<int32_t>(values.size()));
        }
        EXPECT_GT(panel.samplesSeen.load(), 0u);
    }

    qortest::SimulatorRun simulator;
    std::string folder;
    ReadingPanel panel;
    std::optional<qortest::ProgramOnlineSide> online;
};

TEST_P(OnlineCycleSimulator, TheCurveBuffersFollowTheServer) {
    ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(true));
    // The monitor data file comes every 1.3 s: more samples on the rings in the same time.
    const size_t samples = rings() ? 3000 : 2000;
    waitForSamples(samples);
    ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(false));
    EXPECT_EQ(RamOnlineActive.load(), rings());
    checkBuffers(samples);
}

INSTANTIATE_TEST_SUITE_P(Roads, OnlineCycleSimulator, ::testing::Values(TRoad::Rings, TRoad::Remote),
                         [](const auto& road) { return road.param == TRoad::Rings ? "Rings" : "Remote"; });

// Monitoring switched off and on again twice while the server runs, on either road: the curves and the
// per-channel online files never take a sample twice, and their times always rise (the first block after a
// switch-on may be the last one of the run before).
class OnlineCycleSwitching : public OnlineCycleSimulator {};

TEST_P(OnlineCycleSwitching, NoSampleTwiceAcrossOffAndOn) {
    const std::string channelFolder = scratch.file("onlinedata");
    ClientSettings.OnlineDataFolder = channelFolder;
    ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    size_t held = 0;
    for (int run = 0; run < 3; ++run) {
        ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(true));
        waitForSamples(held + (rings() ? 600 : 1500));
        ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(false));
        {
            const TCurveDataLock lock = LockCurveData();
            held = CurveValues[CurveSlots[1][1].BufferIndex].size();
        }
        qortest::LetTimePass(rings() ? 150 : 1500);
    }
    SwitchOnlineChannelFiles(false);
    EXPECT_EQ(RamOnlineActive.load(), rings());
    const TCurveDataLock lock = LockCurveData();
    const int counter = CurveSlots[1][1].BufferIndex;
    const std::vector<float>& sequence = CurveValues[counter];
    const std::vector<double>& times = CurveTimes[counter];
    ASSERT_EQ(sequence.size(), times.size());
    for (size_t i = 1; i < times.size(); ++i) {
        ASSERT_GT(times[i], times[i - 1]) << i;
        ASSERT_GT(sequence[i], sequence[i - 1]) << i;  // the counter: never a frame twice
    }
    const std::string values = qortest::readText(channelFolder + "/1CH1.data");
    const std::string stamps = qortest::readText(channelFolder + "/1CH1.time");
    const size_t n = stamps.size() / 8;
    ASSERT_GE(values.size(), 244 + n * 4);
    for (size_t i = 1; i < n; ++i) {
        ASSERT_GT(getLE<double>(reinterpret_cast<const uint8_t*>(stamps.data()), i * 8),
                  getLE<double>(reinterpret_cast<const uint8_t*>(stamps.data()), (i - 1) * 8))
            << i;
        ASSERT_GT(getLE<float>(reinterpret_cast<const uint8_t*>(values.data()), 244 + i * 4),
                  getLE<float>(reinterpret_cast<const uint8_t*>(values.data()), 244 + (i - 1) * 4))
            << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, OnlineCycleSwitching, ::testing::Values(TRoad::Rings, TRoad::Remote),
                         [](const auto& road) { return road.param == TRoad::Rings ? "Rings" : "Remote"; });

}  // namespace
}  // namespace qor
