// The live time lines against the recording-server simulator on both roads (the rings; the monitor data
// file of a server without shared memory here), the online side started as the program starts it, with the
// cases side by side in one run: connection 2 (one channel) gets stamps +inf, NaN, -1, 120 s ahead and a
// run 43 min ahead, and then the server's clock is set back 30 s, back an hour and forward 30 s. That
// channel keeps taking the good samples and none of the bad ones enters a curve or an online file; after
// every step each channel follows the new time with the block that holds the step (both connections show
// it), the step is said once, and the online files hold the new time line in order.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/OnlineState.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "online/ClockSteps.h"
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

struct TRoad {
    const char* Name;
    bool Rings;
    // When the bad stamps begin and the three steps come (seconds of the run), and the length of the run 43
    // min ahead: a ring block on the rings, less than one monitor block (1.3 s) on the monitor file.
    double BadAt;
    double Steps[3];
    int BadRun;
    int ResumeMs;  // followed after the last step: a ring block or two; the monitor block that holds it
};

void PrintTo(const TRoad& road, std::ostream* out) {
    *out << road.Name;
}

constexpr double kStepSeconds[3] = {-30, -3600, 30};

class TimeLineSimulator : public qortest::OnlineTest, public ::testing::WithParamInterface<TRoad> {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        const TRoad& road = GetParam();
        folder = scratch.file("server");
        QStringList arguments{"--connection", "1:8:1", "--connection", "2:1:1", "--bad-stamps",
                              QString("%1:2:%2").arg(road.BadAt).arg(road.BadRun)};
        for (int k = 0; k < 3; ++k)
            arguments << "--clock-step" << QString("%1:%2").arg(road.Steps[k]).arg(kStepSeconds[k]);
        if (!road.Rings) arguments << "--no-shared-memory";
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, arguments)) << simulator.Output;
        ASSERT_TRUE(simulator.FrameClock(periodMs, frameZero)) << simulator.Output;
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        show(1, 1, 1);  // the counter
        show(2, 2, 1);  // the damaged connection's one channel
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        ClientSettings.OnlineDataFolder = scratch.file("onlinedata");
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
        ForgetClockSteps();
        ResetRingCopyState();
        LastRingIndex = -1;
        RealtimeDataMode = true;
        ViewPaused = false;  // the view follows, as the panel's online start makes it (no panel here)
        online.emplace(folder);
    }
    void TearDown() override {
        online.reset();
        SwitchOnlineChannelFiles(false);
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }

    static void show(int area, int32_t connection, int16_t channel) {
        TCurveSlot& slot = CurveSlots[area][1];
        slot.ConnectionNumber = connection;
        slot.ConnectionIndex = static_cast<int16_t>(connection);
        slot.ChannelNumber = channel;
        slot.ValueKind = kValueKindNumber;
        slot.Gain = 1;
        slot.SamplePeriodMs = 1;
        slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(slot.ValueKind));
    }

    // The frame of a stamp written under the clock steps done so far (shift in seconds) or, when `other` is
    // given, under that shift; -1 when neither. Only frames written by now count: a whole number of seconds
    // off is a frame too, one that lies ahead.
    int64_t frameOf(double stamp, double shiftSeconds, double other = NAN) const {
        const double written = (NowDateTime() - frameZero) * kMsPerDay / periodMs + 100;
        const auto under = [&](double shift) {
            const int64_t frame = qortest::SimulatorRun::FrameOf(stamp - shift / 86400.0, periodMs, frameZero);
            return static_cast<double>(frame) <= written ? frame : -1;
        };
        const int64_t frame = under(shiftSeconds);
        return frame >= 0 || std::isnan(other) ? frame : under(other);
    }

    // Every sample of the area's buffer is the simulator's of a frame under the newest shift, in order.
    void checkBuffer(int area, double shiftSeconds, double other = NAN) const {
        const TCurveSlot& slot = CurveSlots[area][1];
        const std::vector<float>& values = CurveValues[slot.BufferIndex];
        const std::vector<double>& times = CurveTimes[slot.BufferIndex];
        ASSERT_EQ(values.size(), times.size()) << area;
        ASSERT_FALSE(times.empty()) << area;
        for (size_t i = 0; i < times.size(); ++i) {
            const int64_t frame = frameOf(times[i], shiftSeconds, other);
            ASSERT_GE(frame, 0) << area << " " << i << " " << times[i];
            if (i > 0) {
                ASSERT_GT(times[i], times[i - 1]) << area << " " << i;
            }
            ASSERT_EQ(values[i], qorsim::SampleValue(slot.ChannelNumber, static_cast<uint64_t>(frame)))
                << area << " " << i;
        }
    }

    // The channel's online files: readable, paired, in order from the front, every sample the simulator's.
    void checkFiles(int32_t connection, int16_t channel, double shiftSeconds, double other = NAN) const {
        const std::string name =
            ClientSettings.OnlineDataFolder + "/" + std::to_string(connection) + "CH" + std::to_string(channel);
        const std::string values = qortest::readText(name + ".data");
        const std::string stamps = qortest::readText(name + ".time");
        const auto* v = reinterpret_cast<const uint8_t*>(values.data());
        const auto* t = reinterpret_cast<const uint8_t*>(stamps.data());
        const size_t n = stamps.size() / 8;
        ASSERT_GT(n, 0u) << name;
        ASSERT_EQ(values.size(), static_cast<size_t>(kOnlineChannelHeaderBytes) + 4 * n) << name;
        for (size_t i = 0; i < n; ++i) {
            const double stamp = getLE<double>(t, i * 8);
            const int64_t frame = frameOf(stamp, shiftSeconds, other);
            ASSERT_GE(frame, 0) << name << " " << i << " " << stamp;
            if (i > 0) {
                ASSERT_GT(stamp, getLE<double>(t, (i - 1) * 8)) << name << " " << i;
            }
            ASSERT_EQ(getLE<float>(v, kOnlineChannelHeaderBytes + i * 4),
                      qorsim::SampleValue(channel, static_cast<uint64_t>(frame)))
                << name << " " << i;
        }
    }

    // Buffers and files (written under the curve data lock) as they stand.
    void checkAll(double shiftSeconds, double other = NAN) const {
        const TCurveDataLock lock = LockCurveData();
        checkBuffer(1, shiftSeconds, other);
        checkBuffer(2, shiftSeconds, other);
        checkFiles(1, 1, shiftSeconds, other);
        checkFiles(2, 1, shiftSeconds, other);
    }

    static int countOf(const std::string& text, const std::string& part) {
        int count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
        return count;
    }

    qortest::SimulatorRun simulator;
    std::optional<qortest::ProgramOnlineSide> online;
    std::string folder;
    double periodMs = 0;
    double frameZero = 0;
};

TEST_P(TimeLineSimulator, BadStampsAndClockStepsNeverBlindALiveCurve) {
    const TRoad& road = GetParam();
    ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(true));

    // Plays the GUI thread: for each step the simulator said, until every shown channel took samples of the
    // new time (their newest stamp a frame under the new shift).
    double shift = 0;
    int stepsSeen = 0;
    int resumed = 0;
    const auto onNewTime = [&] {
        const TCurveDataLock lock = LockCurveData();
        for (int area = 1; area <= 2; ++area) {
            const std::vector<double>& times = CurveTimes[CurveSlots[area][1].BufferIndex];
            if (times.empty() || frameOf(times.back(), shift) < 0) return false;
        }
        return true;
    };
    const bool done = qortest::WaitFor(
        [&] {
            simulator.WaitForOutput("\n", 0);
            const int said = countOf(simulator.Output, "clock stepped by");
            if (said > stepsSeen && resumed == stepsSeen) {
                // Before the first step the bad stamps are past: none of them is in a curve or a file.
                if (stepsSeen == 0) checkAll(0, kStepSeconds[0]);
                shift += kStepSeconds[stepsSeen++];
            }
            if (resumed < stepsSeen && onNewTime()) ++resumed;
            return resumed == 3;
        },
        static_cast<int>(road.Steps[2] * 1000) + qortest::kWaitBoundMs);
    // The curves go on under the last step's time for a while.
    if (done) qortest::LetTimePass(road.ResumeMs);
    ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(false));
    ASSERT_TRUE(done) << simulator.Output << " steps followed: " << resumed;

    checkAll(shift);
    SwitchOnlineChannelFiles(false);
    // Each step said once, in words that name it; nothing says the server started anew.
    EXPECT_EQ(logLinesWith("the server's clock went back by 30 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went back by 3600 s"), 1);
    EXPECT_EQ(logLinesWith("the server's clock went forward by 30 s"), 1);
    EXPECT_EQ(logLinesWith("started anew"), 0);
    // Stamps left out are said once per kind (no time or far ahead, off the run of their block, a run that
    // came back; on the rings, frames that lead up to no block), however the load cut the blocks.
    for (const char* kind : {"that are no time", "off the run of their block", "left the time line",
                             "do not lead up to the announced block"})
        EXPECT_LE(logLinesWith(kind), 1) << kind;
    EXPECT_NEAR(LastClockStepSeconds(), 30, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Roads, TimeLineSimulator,
                         ::testing::Values(TRoad{"Rings", true, 0.5, {1.5, 2.5, 3.5}, 100, 1000},
                                           TRoad{"Remote", false, 1.0, {4, 7, 10}, 1000, 2000}),
                         [](const auto& road) { return std::string(road.param.Name); });

}  // namespace
}  // namespace qor
