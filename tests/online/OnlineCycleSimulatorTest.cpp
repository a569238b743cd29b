// The online cycle against the recording-server simulator: the shared-memory copy packs the shown channels,
// the read cycle appends them to the curve buffers, and a refresh on the copy thread and readers on this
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
#include "model/SafeParse.h"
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

class OnlineCycleSimulator : public qortest::SimulatorTest {
protected:
    QStringList connections() const override { return {"1:8:1"}; }
    void TearDown() override {
        SetOnlineCycleCalls({});
        SetCurvePanelHooks(nullptr);
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }
};

TEST_F(OnlineCycleSimulator, TheCurveBuffersFollowTheServersRings) {
    ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
    ComputeBlockCount();
    ResetCurveModel();
    // Channels 1 (counter), 2 (sawtooth), 3 (sine) and 4 (bit), each in an area of its own.
    for (int16_t channel = 1; channel <= 4; ++channel) {
        TCurveSlot& slot = CurveSlots[channel][1];
        slot.ConnectionNumber = 1;
        slot.ConnectionIndex = 1;
        slot.ChannelNumber = channel;
        slot.ValueKind =
            static_cast<uint8_t>(qorsim::IsBitChannel(channel) ? kValueKindBit : kValueKindNumber);
        slot.Gain = 1;
        slot.SamplePeriodMs = 1;
        slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(slot.ValueKind));
    }
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    ReadingPanel panel;
    SetCurvePanelHooks(&panel);
    SetOnlineCycleCalls({ReadOnlineData, RefreshOnlineView});
    MonitoringOn = true;
    RealtimeDataMode = true;
    ViewPaused = false;
    LastRingIndex = -1;
    ASSERT_TRUE(OpenServerFileMap());

    TRamOnlineCopy copy;
    copy.Start();
    OnlinePollThread().Start();
    OnlinePollThread().Release();
    const int counter = CurveSlots[1][1].BufferIndex;
    size_t held = 0;
    EXPECT_TRUE(qortest::WaitFor(
        [&] {
            const TCurveDataLock lock = LockCurveData();
            held = CurveValues[counter].size();
            return held >= 3000 && panel.refreshes > 2;
        },
        15000))
        << held;
    MonitoringOn = false;
    OnlinePollThread().Hold();
    copy.Stop();
    OnlinePollThread().Stop();
    StopOnlinePoll = false;

    const TCurveDataLock lock = LockCurveData();
    const std::vector<float>& sequence = CurveValues[counter];
    const std::vector<double>& times = CurveTimes[counter];
    ASSERT_EQ(sequence.size(), times.size());
    ASSERT_GE(sequence.size(), 3000u);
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
            const float expected = qorsim::IsBitChannel(channel)
                                       ? (qorsim::BitValue(channel, s) ? 1.0f : 0.0f)
                                       : qorsim::RealValue(channel, s);
            ASSERT_EQ(values[i], expected) << channel << " " << i;
        }
        EXPECT_EQ(CurveBufferInfos[buffer].SampleCount, static_cast<int32_t>(values.size()));
    }
    EXPECT_GT(panel.samplesSeen.load(), 0u);
}

}  // namespace
}  // namespace qor
