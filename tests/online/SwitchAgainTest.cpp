// Monitoring switched off and on twice in a row on the rings, after the server's clock went back and forward
// again: the curves go on from where each switch-on finds the ring, in order, every sample the simulator's,
// with no gap but the one the ring could no longer cover, and the log says nothing was left out.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "online/ClockSteps.h"
#include "online/OnlineCfg.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "tools/SimulatorSignals.h"

namespace qor {
namespace {

class SwitchAgain : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = scratch.file("server");
        // Rings of 1000 frames (2 s), connections written 20 frames apart; the clock back 30 s at 1 s of the
        // run and forward again at 4 s.
        const QStringList arguments{"--connection", "1:200:2", "--connection", "2:200:2", "--frame-by-frame", "20",
                                    "--clock-step", "1:-30", "--clock-step", "4:30"};
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, arguments)) << simulator.Output;
        ASSERT_TRUE(simulator.FrameClock(periodMs, frameZero)) << simulator.Output;
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        // As a user shows them: the first connection's four signals, forty of the second's.
        for (int16_t channel = 1; channel <= 4; ++channel) show(1, channel, 1, channel);
        for (int16_t channel = 1; channel <= 40; ++channel) show(2, channel, 2, channel);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        ForgetClockSteps();
        ResetRingCopyState();
        LastRingIndex = -1;
        RealtimeDataMode = true;
        ViewPaused = false;
        online.emplace(folder);
    }
    void TearDown() override {
        online.reset();
        // The side's end said the poll to stop: the online reads of the tests after this one must not find it
        // set (a program starting its side clears it).
        StopOnlinePoll = false;
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }

    static void show(int area, int slotNumber, int32_t connection, int16_t channel) {
        TCurveSlot& slot = CurveSlots[area][slotNumber];
        slot.ConnectionNumber = connection;
        slot.ConnectionIndex = static_cast<int16_t>(connection);
        slot.ChannelNumber = channel;
        slot.ValueKind = qorsim::IsBitChannel(channel) ? kValueKindBit : kValueKindNumber;
        slot.Gain = 1;
        slot.SamplePeriodMs = 2;
        slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(slot.ValueKind));
    }

    qortest::SimulatorRun simulator;
    std::optional<qortest::ProgramOnlineSide> online;
    std::string folder;
    double periodMs = 0;
    double frameZero = 0;
};

// The switch as the tool button presses it: the panel's online start lets the view follow again.
bool switchMonitoring(bool on) {
    if (!qortest::ProgramOnlineSide::Switch(on)) return false;
    if (on) ViewPaused = false;
    return true;
}

// The monitor data file keeps the block the server wrote for an earlier switch-on while the rings serve; taken
// at that switch-on, it is not taken again at the next one, before the rings take over (before, it was judged anew
// there: its samples said "held back on a run off the time line" and "off the run of their block", left out,
// while every frame was in the curves).
TEST_F(SwitchAgain, TwoSwitchOnsInARowAfterStepsSayNothingLeftOut) {
    ASSERT_TRUE(switchMonitoring(true));
    ASSERT_TRUE(qortest::WaitFor([&] { return logLinesWith("went forward by 30 s") == 1; })) << logText();
    qortest::LetTimePass(2000);
    ASSERT_TRUE(switchMonitoring(false));
    qortest::LetTimePass(3000);  // longer than the ring holds
    ASSERT_TRUE(switchMonitoring(true));
    qortest::LetTimePass(1600);
    ASSERT_TRUE(switchMonitoring(false));
    qortest::LetTimePass(500);  // the ring still holds every frame written meanwhile
    ASSERT_TRUE(switchMonitoring(true));
    qortest::LetTimePass(3000);
    ASSERT_TRUE(switchMonitoring(false));

    EXPECT_EQ(logLinesWith("held back on a run off the time line were left out"), 0) << logText();
    EXPECT_EQ(logLinesWith("off the run of their block were left out"), 0) << logText();
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= 2; ++area) {
        const std::vector<float>& values = CurveValues[CurveSlots[area][1].BufferIndex];
        const std::vector<double>& times = CurveTimes[CurveSlots[area][1].BufferIndex];
        ASSERT_EQ(values.size(), times.size());
        ASSERT_FALSE(times.empty());
        std::vector<std::pair<int64_t, int64_t>> gaps;
        for (size_t i = 0; i < times.size(); ++i) {
            const int64_t frame = qortest::SimulatorRun::FrameOf(times[i], periodMs, frameZero);
            ASSERT_EQ(values[i], qorsim::SampleValue(1, static_cast<uint64_t>(frame))) << area << " " << i;
            if (i == 0) continue;
            ASSERT_GT(times[i], times[i - 1]) << area << " " << i;
            const int64_t before = qortest::SimulatorRun::FrameOf(times[i - 1], periodMs, frameZero);
            if (frame != before + 1) gaps.emplace_back(before, frame);
        }
        std::string said;
        for (const auto& [from, to] : gaps) said += " " + std::to_string(from) + ".." + std::to_string(to);
        EXPECT_LE(gaps.size(), 1u) << area << ":" << said;
    }
}

}  // namespace
}  // namespace qor
