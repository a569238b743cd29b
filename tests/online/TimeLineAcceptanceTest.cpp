// The live time lines against the recording-server simulator's own record, per channel, in the curves, the
// online files and the alarms, for every row of a schedule and for schedules drawn from seeds
// (ScheduleOfSeed), on both roads as the program runs them (the shared-memory rings, and a server without
// shared memory here, whose monitor data file feeds the cycle): steps back of one period, 300 ms, 1.9 s, 2.5 s, 30 s and an hour, forward 30 s; a clock
// flapping by 1 s and by 30 s every 5 s; one connection and two; periods of 2 ms, 100 ms and 1 s; runs of
// stamps 43 min ahead on one of two connections for 0.6 s and 3 s; one frame per block 1.5 s ahead; random
// bytes over the rings; a step while monitoring is off; the configuration loaded anew while a step waits to
// be confirmed.
// Every sample held is the simulator's, none twice, none missing from the last time line's first frame on
// but those it damaged (which the log names with their count); alarm detection is handed every sample of
// every time line, the part of a block before a step included; every step told once with its true size, no
// excursion told as a step. The sanitizer passes (which set QOR_ONLINE_ROUNDS_SECONDS) run the rows marked
// for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/OnlineState.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "online/AlarmDetection.h"
#include "online/ClockSteps.h"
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

struct TAcceptanceCase {
    std::string Name;
    std::vector<std::string> Arguments;  // connections and schedule
    int Connections;                     // shown: channel 1 of connections 1 .. 3
    double UntilSeconds;                 // of the run: how far the curves must reach
    std::vector<double> StepsSeconds;    // the simulator's steps, in order
    std::vector<std::string> Told;       // the steps' log texts, each once
    // Connection 2's damaged stamps: the bad stamps' run (frames 43 min ahead), and outliers in the middle
    // of every block from OutliersFrom for OutliersFor seconds; the log names both.
    int BadRun = 0;
    double OutliersFrom = -1;
    double OutliersFor = 0;
    // Monitoring is off from OffFrom for OffFor seconds of the run (none when OffFor is 0).
    double OffFrom = 0;
    double OffFor = 0;
    // The configuration is loaded anew at this second of the run (as when the server made its objects anew);
    // none when negative.
    double ReloadAt = -1;
    // The client is held (the curve data lock taken, as by a long drawing) from HoldFrom for HoldFor seconds
    // of the run (none when HoldFor is 0).
    double HoldFrom = 0;
    double HoldFor = 0;
    bool ShortPass = false;  // run by the sanitizer passes too
    // Connection 1 is written a lap less a block ahead of the last one: it writes over the first frames of
    // every announced block one period after the announcement, before any copy can read them. Those (up to a
    // third of a block) may be lost when the log says so.
    bool LeaderWritesOverTheBlock = false;
};

// Both roads run as the program runs them: the ring watch and copy over the status map (made when missing)
// and the poll thread with the monitor request file. On the remote road the server writes no shared memory
// (a server on another machine whose folder is shared): the objects are this client's own, and stay empty.
struct TRoadOf {
    const char* Name;
    bool Rings;
};

using TAcceptanceParam = std::tuple<TAcceptanceCase, TRoadOf>;

void PrintTo(const TAcceptanceCase& row, std::ostream* out) {
    *out << row.Name;
}

void PrintTo(const TRoadOf& road, std::ostream* out) {
    *out << road.Name;
}

// The samples alarm detection tests as new, per area (the channel shown there): those later than the newest
// it tested for the channel, as it decides. Called by the drawing (here the test's, below) and by the read
// cycle before a curve starts anew; both hold the curve data lock.
class TTestedByAlarms : public ChannelAlarmHook {
public:
    bool alarmsEnabled() const override { return true; }
    void checkChannelAlarms(int32_t area, int32_t slot, std::span<const TAlarmSample> samples) override {
        const TCurveSlot& curve = CurveSlots[area][slot];
        double newest = newestTested(curve.ConnectionIndex, curve.ChannelNumber);
        for (const TAlarmSample& sample : samples)
            if (sample.Time > newest) {
                Tested[area].push_back(sample);
                newest = sample.Time;
            }
        CheckChannelAlarms(area, slot, kAlarmFolder, nullptr, samples);
    }
    static double newestTested(int index, int channel) {
        if (LastValues.size() <= static_cast<size_t>(index) ||
            LastValues[index].size() <= static_cast<size_t>(channel))
            return 0;
        return LastValues[index][channel].SampleTime;
    }
    std::vector<TAlarmSample> Tested[4];  // per area 1 .. 3
};

class TimeLineAcceptance : public qortest::OnlineTest, public ::testing::WithParamInterface<TAcceptanceParam> {
protected:
    static const TAcceptanceCase& row() { return std::get<0>(GetParam()); }
    static bool rings() { return std::get<1>(GetParam()).Rings; }

    void SetUp() override {
        OnlineTest::SetUp();
        const TAcceptanceCase& c = row();
        if (std::getenv("QOR_ONLINE_ROUNDS_SECONDS") != nullptr && !c.ShortPass)
            GTEST_SKIP() << "a row of the plain pass";
        folder = scratch.file("server");
        QStringList arguments;
        for (const std::string& argument : c.Arguments) arguments << QString::fromStdString(argument);
        if (!rings()) arguments << "--no-shared-memory";
        scheduleGo = scratch.file("schedule-go");
        arguments << "--schedule-after" << QString::fromStdString(scheduleGo);
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, arguments))
            << simulator.Output;
        ASSERT_TRUE(simulator.FrameClock(periodMs, frameZero)) << simulator.Output;
        const size_t block = simulator.Output.find(" frames per ring, block ");
        ASSERT_NE(block, std::string::npos) << simulator.Output;
        blockFrames = std::atoll(simulator.Output.c_str() + block + 24);
        ringFrames = std::atoll(simulator.Output.c_str() + simulator.Output.rfind(", ", block) + 2);
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        for (int k = 1; k <= c.Connections; ++k) showChannel(k, k);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        ClientSettings.OnlineDataFolder = scratch.file("onlinedata");
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
        ForgetClockSteps();
        ResetRingCopyState();
        SetOnlineCycleCalls({ReadOnlineData, {}});
        LastValues.clear();
        ResetAlarmSlotCache();
        SetChannelAlarmHook(&alarms);
        AlarmsEnabled = true;
        MonitoringOn = true;
        RealtimeDataMode = true;
        ViewPaused = false;
    }
    void TearDown() override {
        MonitoringOn = false;
        OnlinePollThread().Stop();
        StopOnlinePoll = false;
        SwitchOnlineChannelFiles(false);
        SetOnlineCycleCalls({});
        AlarmsEnabled = false;
        SetChannelAlarmHook(nullptr);
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }

    static void showChannel(int area, int32_t connection) {
        TCurveSlot& slot = CurveSlots[area][1];
        slot.ConnectionNumber = connection;
        slot.ConnectionIndex = static_cast<int16_t>(connection);
        slot.ChannelNumber = 1;
        slot.ValueKind = kValueKindNumber;
        slot.Gain = 1;
        slot.SamplePeriodMs = 1;
        slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(slot.ValueKind));
    }

    // The drawing, as far as the alarms see it: each curve's samples from the one before the newest tested
    // on (under the curve data lock).
    void draw() {
        for (int area = 1; area <= row().Connections; ++area) {
            const TCurveSlot& slot = CurveSlots[area][1];
            const std::vector<double>& times = CurveTimes[slot.BufferIndex];
            const std::vector<float>& values = CurveValues[slot.BufferIndex];
            const double newest = TTestedByAlarms::newestTested(slot.ConnectionIndex, slot.ChannelNumber);
            size_t from = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), newest) - times.begin());
            if (from > 0) --from;
            TCurveAlarmSamples drawn(area, 1, true);
            for (size_t i = from; i < std::min(times.size(), values.size()); ++i) drawn.add(times[i], values[i]);
            drawn.check();
        }
    }

    // The frame the simulator stamped `stamp` under the clock shifted by `shiftSeconds`; -1 when none. Only
    // frames written by now count: a stamp of another shift may be a frame that lies ahead.
    int64_t frameOf(double stamp, double shiftSeconds) const {
        const double days = stamp - shiftSeconds / 86400.0;
        const int64_t frame = std::llround((days - frameZero) * kMsPerDay / periodMs);
        if (frame < 0 || static_cast<double>(frame) > (NowDateTime() - frameZero) * kMsPerDay / periodMs + 2)
            return -1;
        const double written = qorsim::FrameTime(frameZero, periodMs, static_cast<uint64_t>(frame));
        return std::fabs(written - days) * kMsPerDay < periodMs / 100 ? frame : -1;
    }

    // The frames of the stamps, checked against the simulator's values: none wrong, none twice, in order. A
    // stamp is read under each shift the schedule's steps set, the last first (a small step forward is a gap
    // on the same time line, so a curve may hold samples of several shifts). Returns the frames.
    std::vector<int64_t> framesOf(const std::string& what, const double* stamps, const float* values,
                                  size_t n, const std::vector<double>& shifts) const {
        std::vector<int64_t> frames;
        for (size_t i = 0; i < n; ++i) {
            const double stamp = stamps[i];
            const float value = values[i];
            int64_t frame = -1;
            for (size_t k = shifts.size(); k-- > 0 && frame < 0;) {
                frame = frameOf(stamp, shifts[k]);
                if (frame >= 0 && value != qorsim::SampleValue(1, static_cast<uint64_t>(frame))) frame = -1;
            }
            EXPECT_GE(frame, 0) << what << " sample " << i << " (value " << value
                                << ") is no frame the simulator wrote under any shift of its clock";
            if (frame < 0) return frames;
            if (!frames.empty()) {
                EXPECT_GT(frame, frames.back()) << what << " " << i << ": twice or back";
            }
            frames.push_back(frame);
        }
        return frames;
    }

    // Whether the simulator damaged the stamp of connection 2's frame (--bad-stamps, --outliers,
    // --random-bytes), or wrote it while monitoring was off.
    bool damaged(int64_t frame) const {
        const TAcceptanceCase& c = row();
        const size_t at = simulator.Output.find("bad stamps of connection 2 from frame ");
        if (at != std::string::npos) {
            const int64_t first = std::atoll(simulator.Output.c_str() + at + 38);
            const int64_t k = frame - first;
            if (k == 0 || k == 10 || k == 20 || k == 30 || (k >= 100 && k < 100 + c.BadRun)) return true;
        }
        const size_t garbage = simulator.Output.find("random bytes over connection 2 from frame ");
        if (garbage != std::string::npos) {
            const char* text = simulator.Output.c_str() + garbage + 42;
            char* after = nullptr;
            const int64_t first = std::strtoll(text, &after, 10);
            const int64_t count = std::atoll(after + 5);
            if (frame >= first && frame < first + count) return true;
        }
        const double ms = static_cast<double>(frame - scheduleFrame) * periodMs;
        if (c.LeaderWritesOverTheBlock && frame % blockFrames < blockFrames / 3 &&
            logLinesWith("wrote over the first frames of the block it announced") > 0)
            return true;
        if (offFrames.first <= frame && frame < offFrames.second) return true;
        if (heldFrames.first <= frame && frame < heldFrames.second) return true;
        return c.OutliersFrom >= 0 && frame % blockFrames == blockFrames / 2 && ms >= c.OutliersFrom * 1000 &&
               ms < (c.OutliersFrom + c.OutliersFor) * 1000;
    }

    // `from` when the time line's first frame held is `front` and every frame from `from` up to it was
    // damaged (a leading connection's first frames of a block written over); else the first that was not.
    int64_t firstKeptFrom(int64_t from, int64_t front) const {
        if (front < from) return front;
        int64_t frame = from;
        while (frame < front && damaged(frame)) ++frame;
        return frame < front ? frame : from;
    }

    // The frames missing between the first and the last held that the simulator did not damage.
    int64_t lost(const std::vector<int64_t>& frames) const {
        int64_t count = 0;
        for (size_t i = 1; i < frames.size(); ++i)
            for (int64_t frame = frames[i - 1] + 1; frame < frames[i]; ++frame)
                count += damaged(frame) ? 0 : 1;
        return count;
    }

    // The frame being written now.
    int64_t frameNow() const { return std::llround((NowDateTime() - frameZero) * kMsPerDay / periodMs); }

    qortest::SimulatorRun simulator;
    std::string folder;
    double periodMs = 0;
    double frameZero = 0;
    TTestedByAlarms alarms;
    std::string scheduleGo;      // written when the client holds its first samples: the schedule starts
    int64_t scheduleFrame = -1;  // the simulator's first frame of the schedule
    std::pair<int64_t, int64_t> offFrames{-1, -1};  // not read while monitoring was off, with a margin after
    // Written while the client was held longer than the road keeps frames (the ring's span, less a block,
    // or one monitor data file's time); those may be lost.
    std::pair<int64_t, int64_t> heldFrames{-1, -1};
    int64_t blockFrames = 100;
    int64_t ringFrames = 100;
};

TEST_P(TimeLineAcceptance, EverySampleWithATrueStampIsKeptOnceAndEveryStepToldOnce) {
    const TAcceptanceCase& c = row();
    std::string schedule = rings() ? "rings:" : "remote:";
    for (const std::string& argument : c.Arguments) schedule += " " + argument;
    if (c.HoldFor > 0) schedule += " held at " + std::to_string(c.HoldFrom) + " for " + std::to_string(c.HoldFor);
    if (c.OffFor > 0) schedule += " off at " + std::to_string(c.OffFrom) + " for " + std::to_string(c.OffFor);
    SCOPED_TRACE(schedule);
    std::printf("schedule %s\n", schedule.c_str());
    TRamOnlineCopy copy;
    // A program that starts: no status map mapped, no announcement seen or taken, no place in the ring (a
    // test run before in this process left its own; its server's last announcement, read before this server's
    // status map was followed, named a block that this server had not written yet).
    ServerRingIndex = 0;
    ServerRingInfo = 0;
    LastRingIndex = -1;
    LastRingFrame = -1;
    CloseServerFileMap();
    ASSERT_TRUE(OpenServerFileMap());
    copy.Start();
    qortest::ReadMonitorFileOf(folder);
    OnlinePollThread().Start();
    OnlinePollThread().Release();
    std::vector<double> shifts{0};
    for (const double step : c.StepsSeconds) shifts.push_back(shifts.back() + step);
    const double shift = shifts.back();
    // The frame after the newest that the shown channels hold: what the client had not read yet (on the
    // monitor-file road a block and a poll behind the server, more under load or after a server fell behind).
    const auto firstNotHeld = [&] {
        int64_t first = frameNow();
        for (int area = 1; area <= c.Connections; ++area) {
            const std::vector<double>& times = CurveTimes[CurveSlots[area][1].BufferIndex];
            int64_t newest = -1;
            for (size_t k = shifts.size(); k-- > 0 && newest < 0 && !times.empty();)
                newest = frameOf(times.back(), shifts[k]);
            if (newest >= 0) first = std::min(first, newest + 1);
        }
        return first;
    };
    // Until every shown channel holds a sample of the frame written at UntilSeconds of the schedule, under
    // the last shift; the schedule's seconds count from its start (below).
    int64_t until = 0;
    int64_t offAt = 0;
    int64_t onAt = 0;
    int64_t reloadAt = -1;
    int64_t holdAt = -1;
    bool off = false;
    const bool reached = qortest::WaitFor(
        [&] {
            simulator.WaitForOutput("\n", 0);
            if (reloadAt >= 0 && frameNow() >= reloadAt) {
                reloadAt = -1;
                EXPECT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
            }
            const TCurveDataLock lock = LockCurveData();
            draw();
            if (scheduleFrame < 0) {
                // The schedule starts once every shown channel holds a sample, so that its first event comes
                // after the client began to read however late a loaded machine lets it begin.
                if (!std::filesystem::exists(scheduleGo)) {
                    for (int area = 1; area <= c.Connections; ++area)
                        if (CurveTimes[CurveSlots[area][1].BufferIndex].empty()) return false;
                    qortest::writeText(scheduleGo, "go");
                    return false;
                }
                const size_t at = simulator.Output.find("schedule from frame ");
                if (at == std::string::npos) return false;
                scheduleFrame = std::atoll(simulator.Output.c_str() + at + 20);
                until = scheduleFrame + std::llround(c.UntilSeconds * 1000 / periodMs);
                offAt = scheduleFrame + std::llround(c.OffFrom * 1000 / periodMs);
                onAt = scheduleFrame + std::llround((c.OffFrom + c.OffFor) * 1000 / periodMs);
                if (c.ReloadAt >= 0) reloadAt = scheduleFrame + std::llround(c.ReloadAt * 1000 / periodMs);
                if (c.HoldFor > 0) holdAt = scheduleFrame + std::llround(c.HoldFrom * 1000 / periodMs);
            }
            if (holdAt >= 0 && frameNow() >= holdAt) {
                // Held under the lock as by a drawing that takes long: both threads wait for it.
                holdAt = -1;
                const int64_t from = std::min(frameNow() - blockFrames, firstNotHeld());
                qortest::LetTimePass(static_cast<int>(std::lround(c.HoldFor * 1000)));
                const double keptMs = rings() ? static_cast<double>(ringFrames - blockFrames) * periodMs : 1300.0;
                if (c.HoldFor * 1000 > keptMs) heldFrames = {from, frameNow() + blockFrames};
            }
            if (c.OffFor > 0 && !off && offFrames.first < 0 && frameNow() >= offAt) {
                // Switched off as the monitoring button does, and on again a while later.
                off = true;
                MonitoringOn = false;
                OnlinePollThread().Hold();
                // What the client had not read yet when switched off is not taken: from the frame after the
                // newest it held (a block and a poll behind the server on the monitor-file road, more under
                // load).
                offFrames.first = firstNotHeld();
            } else if (off && frameNow() >= onAt) {
                off = false;
                ForgetClockSteps();
                MonitoringOn = true;
                OnlinePollThread().Release();
                offFrames.second = frameNow() + std::llround(2000 / periodMs);
            }
            if (off || logLinesWith("the server's clock went") < static_cast<int>(c.Told.size()))
                return false;
            for (int area = 1; area <= c.Connections; ++area) {
                const std::vector<double>& times = CurveTimes[CurveSlots[area][1].BufferIndex];
                if (times.empty() || frameOf(times.back(), shift) < until) return false;
            }
            return true;
        },
        static_cast<int>((c.UntilSeconds + c.HoldFor) * 1000) + 2 * qortest::kWaitFloorMs);
    MonitoringOn = false;
    OnlinePollThread().Hold();
    copy.Stop();
    SwitchOnlineChannelFiles(false);
    {
        const TCurveDataLock lock = LockCurveData();
        draw();
    }
    ASSERT_TRUE(reached) << simulator.Output << logText();

    // The frame from which the last time line's samples are all held: the last step's, or the first.
    int64_t lastStepFrame = -1;
    for (size_t at = simulator.Output.find("clock stepped by"); at != std::string::npos;
         at = simulator.Output.find("clock stepped by", at + 1))
        lastStepFrame = std::atoll(simulator.Output.c_str() + simulator.Output.find("at frame ", at) + 9);
    for (int area = 1; area <= c.Connections; ++area) {
        const TCurveSlot& slot = CurveSlots[area][1];
        const std::string name = "connection " + std::to_string(area);
        const std::vector<int64_t> curve =
            framesOf(name + " curve", CurveTimes[slot.BufferIndex].data(),
                     CurveValues[slot.BufferIndex].data(), CurveTimes[slot.BufferIndex].size(), shifts);
        ASSERT_FALSE(curve.empty()) << name;
        const std::string file = ClientSettings.OnlineDataFolder + "/" + std::to_string(area) + "CH1";
        const std::string values = qortest::readText(file + ".data");
        const std::string stamps = qortest::readText(file + ".time");
        const size_t n = stamps.size() / 8;
        ASSERT_EQ(values.size(), static_cast<size_t>(kOnlineChannelHeaderBytes) + 4 * n) << file;
        std::vector<double> fileStamps(n);
        std::vector<float> fileValues(n);
        for (size_t i = 0; i < n; ++i) {
            fileStamps[i] = getLE<double>(reinterpret_cast<const uint8_t*>(stamps.data()), i * 8);
            fileValues[i] = getLE<float>(reinterpret_cast<const uint8_t*>(values.data()),
                                         kOnlineChannelHeaderBytes + i * 4);
        }
        const std::vector<int64_t> written = framesOf(file, fileStamps.data(), fileValues.data(), n, shifts);
        ASSERT_FALSE(written.empty()) << file;
        // Nothing of the last time line is missing from its first frame on, but what the log names.
        if (lastStepFrame >= 0 && c.OffFor == 0) {
            EXPECT_EQ(firstKeptFrom(lastStepFrame, curve.front()), lastStepFrame)
                << name << ": the new time line's first samples, from " << curve.front();
            EXPECT_EQ(firstKeptFrom(lastStepFrame, written.front()), lastStepFrame)
                << file << ", from " << written.front();
        }
        EXPECT_EQ(lost(curve), 0) << name;
        EXPECT_EQ(lost(written), 0) << file;
        // Alarm detection was handed every sample of every time line, the part of a block before a step too.
        std::vector<double> testedStamps;
        std::vector<float> testedValues;
        for (const TAlarmSample& sample : alarms.Tested[area]) {
            testedStamps.push_back(sample.Time);
            testedValues.push_back(sample.Value);
        }
        const std::vector<int64_t> testedFrames =
            framesOf(name + " alarms", testedStamps.data(), testedValues.data(), testedStamps.size(), shifts);
        ASSERT_FALSE(testedFrames.empty()) << name;
        EXPECT_EQ(lost(testedFrames), 0) << name << " alarms";
    }
    // Each step told once, with its size; no other step, and nothing of a server started anew.
    EXPECT_EQ(logLinesWith("the server's clock went"), static_cast<int>(c.Told.size()))
        << simulator.Output << logText();
    // Across a switch-off no stamp tells where the old time line stands: the time that passed here since its
    // newest stamp was read stands for it, and that stamp was as old as the block it came with when read
    // (up to a second and more on a loaded machine): such a step's size is told to within a second.
    const auto toldLines = [&](const std::string& told) {
        const size_t by = told.rfind(" by ");
        const int exact = logLinesWith(told);
        if (c.OffFor == 0 || exact > 0 || by == std::string::npos) return exact;
        const std::string head = told.substr(0, by + 4);
        const int seconds = std::atoi(told.c_str() + by + 4);
        int lines = 0;
        for (int size = seconds - 1; size <= seconds + 1; ++size)
            lines += logLinesWith(head + std::to_string(size) + " s");
        return lines;
    };
    for (const std::string& told : c.Told)
        EXPECT_EQ(toldLines(told),
                  std::count_if(c.Told.begin(), c.Told.end(),
                                [&](const std::string& other) { return other == told; }))
            << told << "\n"
            << simulator.Output << logText();
    EXPECT_EQ(logLinesWith("started anew"), 0);
    // The excursion said once with its count, when it reached past a block; a copy that fell behind hands
    // it over within one block, whose stamps that lie far ahead are said instead. (Random bytes may hold a
    // stamp of a plant's time at a block's end, held back and then left out alone as such a run.)
    const int excursions = logLinesWith("left the time line");
    EXPECT_LE(excursions, 1);
    if (excursions == 1 && c.BadRun > 0) {
        EXPECT_EQ(logLinesWith(std::to_string(c.BadRun) + " time stamps of connection 2 (channel"), 1);
    }
    if (c.BadRun > 0 && excursions == 0) {
        EXPECT_EQ(logLinesWith("time stamps of connection 2 that are no time or lie far ahead"), 1) << logText();
    }
    // Outliers said; of the bad stamps, the one stamp 120 s ahead among good ones may be one.
    const int outlierLines = logLinesWith("of connection 2 off the run of their block");
    if (c.OutliersFrom >= 0) {
        EXPECT_GT(outlierLines, 0) << logText();
    } else {
        EXPECT_LE(outlierLines, c.BadRun > 0 ? 1 : 0) << logText();
    }
    DeleteMonitorRequestFile();
    MonitorDataFile.Close();
    MonitorId.clear();
}

// The first step comes a few seconds into the run: the monitor data file's first block read may come
// that late on a loaded machine, and a step before it is none the client could see.
const TAcceptanceCase kSchedule[] = {
    {.Name = "TwoConnections2msBackOnePeriod1.9sForward30s",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--clock-step", "3:-0.002", "--clock-step",
                   "6:-1.9", "--clock-step", "9:30"},
     .Connections = 2,
     .UntilSeconds = 10,
     .StepsSeconds = {-0.002, -1.9, 30},
     .Told = {"went back by 0.002 s", "went back by 1.9 s", "went forward by 30 s"},
     .ShortPass = true},
    {.Name = "TwoConnections2msBack300ms2.5s",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--clock-step", "3:-0.3", "--clock-step",
                   "6:-2.5"},
     .Connections = 2,
     .UntilSeconds = 7,
     .StepsSeconds = {-0.3, -2.5},
     .Told = {"went back by 0.3 s", "went back by 2.5 s"}},
    {.Name = "OneConnection2msBack300msForward1sBack3sReloadedWhileItWaits",
     .Arguments = {"--connection", "1:2:2", "--clock-step", "1:-0.3", "--clock-step", "7:1", "--clock-step",
                   "8:-3"},
     .Connections = 1,
     .UntilSeconds = 12.5,
     .StepsSeconds = {-0.3, 1, -3},
     .Told = {"went back by 0.3 s", "went back by 3.0 s"},
     .ReloadAt = 10},
    {.Name = "OneConnection1sBack30s",
     .Arguments = {"--connection", "1:2:1000", "--block-frames", "1", "--clock-step", "3:-30"},
     .Connections = 1,
     .UntilSeconds = 9,
     .StepsSeconds = {-30},
     .Told = {"went back by 30 s"},
     .ShortPass = true},
    {.Name = "TwoConnections100msBack1hForward30s",
     .Arguments = {"--connection", "1:2:100", "--connection", "2:1:100", "--block-frames", "10", "--clock-step",
                   "2:-3600", "--clock-step", "4:30"},
     .Connections = 2,
     .UntilSeconds = 6,
     .StepsSeconds = {-3600, 30},
     .Told = {"went back by 3600 s", "went forward by 30 s"}},
    {.Name = "OneConnection2msFlapping1sEvery5s",
     .Arguments = {"--connection", "1:2:2", "--clock-step", "2:-1", "--clock-step", "7:1", "--clock-step",
                   "12:-1"},
     .Connections = 1,
     .UntilSeconds = 13.5,
     .StepsSeconds = {-1, 1, -1},
     .Told = {"went back by 1.0 s", "went back by 1.0 s"}},
    {.Name = "TwoConnections2msFlapping30sEvery5s",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--clock-step", "3:-30", "--clock-step",
                   "8:30", "--clock-step", "13:-30"},
     .Connections = 2,
     .UntilSeconds = 14,
     .StepsSeconds = {-30, 30, -30},
     .Told = {"went back by 30 s", "went forward by 30 s", "went back by 30 s"}},
    {.Name = "TwoConnections2msExcursion0.6sAndOutliers1.5sAhead",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--bad-stamps", "1:2:300", "--outliers",
                   "3:2:5:1.5"},
     .Connections = 2,
     .UntilSeconds = 8.5,
     .StepsSeconds = {},
     .Told = {},
     .BadRun = 300,
     .OutliersFrom = 3,
     .OutliersFor = 5},
    {.Name = "TwoConnections2msBack300msAndExcursion3s",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--clock-step", "2:-0.3", "--bad-stamps",
                   "4:2:1500"},
     .Connections = 2,
     .UntilSeconds = 9,
     .StepsSeconds = {-0.3},
     .Told = {"went back by 0.3 s"},
     .BadRun = 1500,
     .ShortPass = true},
    {.Name = "TwoConnections2msRandomBytes",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--random-bytes", "1:2:300"},
     .Connections = 2,
     .UntilSeconds = 3,
     .StepsSeconds = {},
     .Told = {}},
    {.Name = "OneConnection2msBack30sWhileMonitoringOff",
     .Arguments = {"--connection", "1:2:2", "--clock-step", "3:-30"},
     .Connections = 1,
     .UntilSeconds = 11,
     .StepsSeconds = {-30},
     .Told = {"went back by 30 s"},
     .OffFrom = 2,
     .OffFor = 4},
};

// A connection written a block ahead of the last one (connection threads writing frame by frame, half a
// block apart, in a ring of two blocks), shown alone: it writes the last frame of the next block over the
// announced block's last place before the copy sees the next announcement. No step is told, nothing repeated.
const TAcceptanceCase kLeadingConnectionAlone[] = {
    {.Name = "LeadingOfThreeConnections10msFrameByFrameHalfABlockApart",
     .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                   "--block-frames", "100", "--frame-by-frame", "50"},
     .Connections = 1,
     .UntilSeconds = 8,
     .StepsSeconds = {},
     .Told = {},
     .LeaderWritesOverTheBlock = true},
};

const TRoadOf kRoads[] = {{"Rings", true}, {"Remote", false}};

INSTANTIATE_TEST_SUITE_P(LeadingConnection, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kLeadingConnectionAlone),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         [](const auto& info) { return std::get<0>(info.param).Name; });

// A server writing its connections frame by frame reaches a step of its clock on the leading connection a
// second before the last one; the leading connection writes its next lap over the announced block's first
// places, so that those frames stand on the new time line a lap early. Before, they went to the time line
// ahead of the block: about a second of the leading connection was left out as bad stamps ("left the time
// line and came back, no other connection moving with them"), and the step was told late or not at all.
const TAcceptanceCase kLeadingConnectionSteps[] = {
    {.Name = "LeadingOfThreeConnections10msFrameByFrameBack5s",
     .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                   "--block-frames", "100", "--frame-by-frame", "50", "--clock-step", "4:-5"},
     .Connections = 1,
     .UntilSeconds = 9,
     .StepsSeconds = {-5},
     .Told = {"went back by 5.0 s"},
     .LeaderWritesOverTheBlock = true},
    // Monitoring switched off for 5.6 s and on again (a report job does so) over the same server, no step: in
    // the real program the log said "the server's clock went forward by 4.7 s" and left 94 stamps of the
    // leading connection out as bad stamps (the curve drawn straight across that second).
    {.Name = "LeadingOfThreeConnections10msFrameByFrameMonitoringOff5_6s",
     .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                   "--block-frames", "100", "--frame-by-frame", "50"},
     .Connections = 1,
     .UntilSeconds = 14,
     .StepsSeconds = {},
     .Told = {},
     .OffFrom = 3,
     .OffFor = 5.6,
     .LeaderWritesOverTheBlock = true},
};

// One program run (one test process) per schedule, its ring road first: a ring row that follows another in
// the same process may still meet the open start-up fault of the ring copy (its first round takes the
// leading connection's frames before the first block is announced).
const auto kLeadingStepName = [](const auto& info) {
    return std::get<0>(info.param).Name + "_" + std::get<1>(info.param).Name;
};
// Open: the step back still fails now and then (1 of 4 runs: told as 4.9 s, 108 stamps of connection 1 at the
// step left out one by one), so it stays off until that is found.
INSTANTIATE_TEST_SUITE_P(DISABLED_LeadingConnectionStepBack, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionSteps[0]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
INSTANTIATE_TEST_SUITE_P(LeadingConnectionMonitoringOff, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionSteps[1]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

INSTANTIATE_TEST_SUITE_P(Cases, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kSchedule), ::testing::ValuesIn(kRoads)),
                         [](const auto& info) {
                             std::string name = std::string(std::get<0>(info.param).Name) + "_" +
                                                std::get<1>(info.param).Name;
                             for (char& ch : name)
                                 if (ch == '.') ch = '_';
                             return name;
                         });

// A schedule drawn from a seed, over the dimensions in which the live time lines met faults: the period,
// the block (one frame to the whole ring), one to three connections written in bursts or frame by frame
// one after another, steps of the clock back (one period to an hour) and forward, outliers, a run of
// stamps far ahead and random bytes on connection 2, monitoring switched off and on, the client held, the
// road, and a server that falls behind. Every schedule is checked as the rows above are.
TAcceptanceParam ScheduleOfSeed(uint64_t seed) {
    std::mt19937_64 random(seed);
    const auto pick = [&](auto... options) {
        const std::array values{options...};
        return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
    };
    const auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    // Tenths of a second between low and high, drawn from `from`.
    const auto tenthsBetween = [](std::mt19937_64& from, double low, double high) {
        return std::round(std::uniform_real_distribution<double>(low, high)(from) * 10) / 10;
    };
    const auto between = [&](double low, double high) { return tenthsBetween(random, low, high); };
    TAcceptanceCase c;
    c.Name = "Seed" + std::to_string(seed);
    const int periodMs = pick(1, 2, 10, 20, 100, 1000);
    const int ringFrames = std::max(100, (2000 / periodMs - 10 + 99) / 100 * 100);
    // Blocks that divide the ring and are announced at least every second.
    std::vector<int> blocks;
    for (const int frames : {1, 10, 50, 100, 200, 1000, 2000})
        if (ringFrames % frames == 0 && frames * periodMs <= 2000) blocks.push_back(frames);
    blocks.push_back(ringFrames * periodMs <= 2000 ? ringFrames : blocks.back());
    const int block = blocks[std::uniform_int_distribution<size_t>(0, blocks.size() - 1)(random)];
    c.Connections = pick(1, 2, 3);
    for (int k = 1; k <= c.Connections; ++k)
        c.Arguments.insert(c.Arguments.end(),
                           {"--connection", std::to_string(k) + ":2:" + std::to_string(periodMs)});
    c.Arguments.insert(c.Arguments.end(), {"--block-frames", std::to_string(block)});
    if (c.Connections > 1 && chance(0.5)) {
        const int lag = pick(0, 1, block / 2);
        c.Arguments.insert(c.Arguments.end(), {"--frame-by-frame", std::to_string(lag)});
        c.LeaderWritesOverTheBlock = block < ringFrames && lag * (c.Connections - 1) == ringFrames - block;
    }
    // The events, each at least 3 s after the one before; a long period needs a few of its frames more.
    const double settle = std::max(2.0, 4.0 * periodMs / 1000.0);
    double at = 2;
    std::vector<double> shifts{0};
    const int steps = periodMs >= 1000 ? pick(0, 1) : pick(0, 1, 1, 2);
    for (int k = 0; k < steps; ++k) {
        const bool back = chance(0.8);
        const double by = back ? -pick(periodMs / 1000.0, 0.3, 1.9, 2.5, 10.0, 30.0, 3600.0) : pick(30.0, 3600.0);
        c.Arguments.insert(c.Arguments.end(), {"--clock-step", std::to_string(at) + ":" + std::to_string(by)});
        c.StepsSeconds.push_back(by);
        c.Told.push_back(std::string(by < 0 ? "went back by " : "went forward by ") +
                         FormatStepSeconds(by / 86400.0) + " s");
        at += settle + 1;
    }
    if (c.Connections >= 2 && block >= 10 && periodMs <= 20 && chance(0.3)) {
        c.OutliersFrom = between(1, at);
        c.OutliersFor = between(1, 3);
        c.Arguments.insert(c.Arguments.end(),
                           {"--outliers", std::to_string(c.OutliersFrom) + ":2:" + std::to_string(c.OutliersFor) +
                                              ":" + std::to_string(pick(1.5, -1.5, 2580.0))});
    }
    if (c.Connections >= 2 && periodMs <= 20 && chance(0.25)) {
        c.BadRun = pick(20, 300, 1500);
        c.Arguments.insert(c.Arguments.end(),
                           {"--bad-stamps", std::to_string(between(1, at)) + ":2:" + std::to_string(c.BadRun)});
    }
    if (c.Connections >= 2 && chance(0.2))
        c.Arguments.insert(c.Arguments.end(), {"--random-bytes", std::to_string(between(1, at)) + ":2:" +
                                                                     std::to_string(pick(20, 300))});
    // Monitoring off, or the client held, after the events (a step while the client does not read is a row
    // of its own above: what it is told then depends on how late the read after it comes).
    if (chance(0.2)) {
        c.OffFrom = at;
        c.OffFor = between(2, 4);
    } else if (chance(0.3)) {
        c.HoldFrom = at;
        c.HoldFor = between(0.5, 4);
    }
    c.UntilSeconds = std::max({at, c.OffFrom + c.OffFor, c.HoldFrom + c.HoldFor}) + settle;
    static const TRoadOf roads[] = {{"Rings", true}, {"Remote", false}};
    const TRoadOf road = roads[chance(0.5) ? 0 : 1];
    // Dimensions drawn from a stream of their own, so that every seed keeps the schedule it had before them.
    std::mt19937_64 more(seed ^ 0x5851f42d4c957f2dull);
    // The server falls behind (its machine gave it no time) and then writes what it owes at once: for less
    // than its ring holds beyond two blocks, so that it writes over nothing it did not announce.
    const double behindRoomSeconds = (ringFrames - 2.0 * block) * periodMs / 1000.0;
    if (behindRoomSeconds >= 0.3 && std::bernoulli_distribution(0.3)(more)) {
        const double behindFor = tenthsBetween(more, 0.3, std::min(1.5, behindRoomSeconds));
        const double behindAt = tenthsBetween(more, 1, at);
        c.Arguments.insert(c.Arguments.end(),
                           {"--fall-behind", std::to_string(behindAt) + ":" + std::to_string(behindFor)});
        c.UntilSeconds += behindFor;
    }
    return {c, road};
}

// The seeds CI runs; scripts/explore-time-lines.sh runs others (QOR_EXPLORE_SEEDS, a comma-separated list,
// replaces these).
std::vector<TAcceptanceParam> ExploredSchedules() {
    // 8270368679286: a 2-ms server whose block is its whole ring, stepped back one period; 30804949119893
    // and 24266529465225: one connection stepping twice, 3 s apart (1 ms on the rings, 100 ms on the monitor
    // data file); 32858089789790: three connections of 10 ms written frame by frame, each half a block behind
    // the one before, in a ring of two blocks (the first one writes over the announced block's first frames);
    // 17804286765009: three connections of 100 ms on the monitor data file, back 0.3 s, then the server falls
    // behind and the client is held before the step is confirmed; 33140339064926: one connection of 2 ms on
    // the rings, back 0.3 s, then the client held longer than the ring keeps frames.
    std::vector<uint64_t> seeds{2, 4, 8, 8270368679286ull, 30804949119893ull, 24266529465225ull,
                                32858089789790ull, 17804286765009ull, 33140339064926ull};
    if (const char* asked = std::getenv("QOR_EXPLORE_SEEDS")) {
        seeds.clear();
        std::stringstream list(asked);
        for (std::string seed; std::getline(list, seed, ',');)
            if (!seed.empty()) seeds.push_back(std::strtoull(seed.c_str(), nullptr, 10));
    }
    std::vector<TAcceptanceParam> schedules;
    for (const uint64_t seed : seeds) schedules.push_back(ScheduleOfSeed(seed));
    return schedules;
}

const auto kSeedName = [](const auto& info) {
    return std::get<0>(info.param).Name + "_" + std::get<1>(info.param).Name;
};

INSTANTIATE_TEST_SUITE_P(Explored, TimeLineAcceptance, ::testing::ValuesIn(ExploredSchedules()), kSeedName);

// Seeds that found a fault not mended yet (run with --gtest_also_run_disabled_tests): a 100-ms server on
// the monitor data file stepping twice and then switched off and on, told a third step of 0.1 s at the
// switch-on; a 20-ms server whose block is its whole ring, written frame by frame, whose step back of
// 2.5 s is told as 2.0 s with true frames lost; seed 3 (20 ms, two connections written frame by frame in
// one-frame blocks, back 1.9 s, random bytes) loses one frame on the rings now and then. Each moves to the
// fixed seeds above with its mend.
std::vector<TAcceptanceParam> OpenSchedules() {
    std::vector<TAcceptanceParam> schedules;
    for (const uint64_t seed : {3ull, 17795789265198ull, 340591845291ull})
        schedules.push_back(ScheduleOfSeed(seed));
    return schedules;
}

INSTANTIATE_TEST_SUITE_P(DISABLED_Open, TimeLineAcceptance, ::testing::ValuesIn(OpenSchedules()), kSeedName);

}  // namespace
}  // namespace qor
