// The online cycle against the recording-server simulator, on both roads: the shared-memory copy packs the
// shown channels, or the poll thread reads the monitor data file the simulator writes for this client; the
// read cycle appends them to the curve buffers, and a refresh on the worker thread and readers on this
// thread look at the buffers at the same time, every one of them under the curve data lock. The buffers
// then hold the simulator's known signals with their frame times.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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
#include "online/OnlinePollThread.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"
#include "tools/SimulatorSignals.h"

namespace qor {
namespace {

// A panel whose refresh reads every shown buffer, as the drawing does.
class ReadingPanel : public CurvePanelHooks {
public:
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

class OnlineCycleSimulator : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = scratch.file("server");
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, {"--connection", "1:8:1"}))
            << simulator.Output;
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        // Channels 1 (counter), 2 (sawtooth), 3 (sine) and 4 (bit), each in an area of its own.
        for (int16_t channel = 1; channel <= 4; ++channel) qortest::ShowSimulatorChannel(channel, channel);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        SetCurvePanelHooks(&panel);
        SetOnlineCycleCalls({ReadOnlineData, RefreshOnlineView});
        MonitoringOn = true;
        RealtimeDataMode = true;
        ViewPaused = false;
    }
    void TearDown() override {
        MonitoringOn = false;
        OnlinePollThread().Stop();
        StopOnlinePoll = false;
        SetOnlineCycleCalls({});
        SetCurvePanelHooks(nullptr);
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }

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
};

TEST_F(OnlineCycleSimulator, TheCurveBuffersFollowTheServersRings) {
    LastRingIndex = -1;
    ASSERT_TRUE(OpenServerFileMap());
    TRamOnlineCopy copy;
    copy.Start();
    OnlinePollThread().Start();
    OnlinePollThread().Release();
    waitForSamples(3000);
    MonitoringOn = false;
    OnlinePollThread().Hold();
    copy.Stop();
    EXPECT_TRUE(RamOnlineActive);
    checkBuffers(3000);
}

TEST_F(OnlineCycleSimulator, TheCurveBuffersFollowTheMonitorDataFile) {
    // No shared memory is watched: the poll thread reads the blocks the simulator writes for this client.
    const std::string oldServerDir = ServerDir;
    qortest::ReadMonitorFileOf(folder);
    OnlinePollThread().Start();
    OnlinePollThread().Release();
    waitForSamples(2000);
    MonitoringOn = false;
    OnlinePollThread().Hold();
    EXPECT_FALSE(RamOnlineActive);
    checkBuffers(2000);
    DeleteMonitorRequestFile();
    MonitorDataFile.Close();
    ServerDir = oldServerDir;
    MonitorId.clear();
}

// Monitoring switched off and on again twice while the server runs, on either road: the curves and the
// per-channel online files never take a sample twice, and their times always rise (the first block after a
// switch-on may be the last one of the run before).
class OnlineCycleSwitching : public OnlineCycleSimulator, public ::testing::WithParamInterface<bool> {};

TEST_P(OnlineCycleSwitching, NoSampleTwiceAcrossOffAndOn) {
    const bool rings = GetParam();
    const std::string oldServerDir = ServerDir;
    const std::string channelFolder = scratch.file("onlinedata");
    ClientSettings.OnlineDataFolder = channelFolder;
    ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    TRamOnlineCopy copy;
    if (rings) {
        LastRingIndex = -1;
        ASSERT_TRUE(OpenServerFileMap());
        copy.Start();
    } else {
        qortest::ReadMonitorFileOf(folder);
    }
    OnlinePollThread().Start();
    size_t held = 0;
    for (int run = 0; run < 3; ++run) {
        MonitoringOn = true;
        OnlinePollThread().Release();
        waitForSamples(held + (rings ? 600 : 1500));
        MonitoringOn = false;
        OnlinePollThread().Hold();
        {
            const TCurveDataLock lock = LockCurveData();
            held = CurveValues[CurveSlots[1][1].BufferIndex].size();
        }
        qortest::LetTimePass(rings ? 150 : 1500);
    }
    if (rings) copy.Stop();
    SwitchOnlineChannelFiles(false);
    EXPECT_EQ(RamOnlineActive.load(), rings);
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
    if (!rings) {
        DeleteMonitorRequestFile();
        MonitorDataFile.Close();
        ServerDir = oldServerDir;
        MonitorId.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, OnlineCycleSwitching, ::testing::Values(true, false),
                         [](const auto& road) { return road.param ? "Rings" : "MonitorFile"; });

}  // namespace
}  // namespace qor
