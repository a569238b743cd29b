// The online cycle against the recording-server simulator, on both roads: the shared-memory copy packs the
// shown channels, or the poll thread reads the monitor data file the simulator writes for this client; the
// read cycle appends them to the curve buffers, and a refresh on the worker thread and readers on this
// thread look at the buffers at the same time, every one of them under the curve data lock. The buffers
// then hold the simulator's known signals with their frame times.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCfg.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/OnlinePollThread.h"
#include "online/RingCopy.h"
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
        EXPECT_TRUE(qortest::WaitFor(
            [&] {
                const TCurveDataLock lock = LockCurveData();
                held = CurveValues[counter].size();
                return held >= samples && panel.refreshes > 2;
            },
            15000))
            << held;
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
    ServerDir = folder + "/";
    MonitorId = MakeMonitorId();
    UpdateMonitorRequestFile();
    MonitorDataFile.SetFileName(ComposeMonitorDataFileName(ServerDir, MonitorId));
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

}  // namespace
}  // namespace qor
