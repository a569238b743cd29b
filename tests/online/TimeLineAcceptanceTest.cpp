// The live time lines against the recording-server simulator's own record of every frame it wrote (its
// --record files, one per run: tests/online/SimulatorRecord.h), per channel, in the curves, the online files
// and the alarms, for every row of a schedule and for schedules drawn from seeds (ScheduleOfSeed), on both
// roads, the online side started as the program starts it (the shared-memory rings, and a server without
// shared memory here, whose monitor data file feeds the cycle): steps back of one period, 300 ms, 1.9 s,
// 2.5 s, 30 s and an hour, forward 30 s; a clock flapping by 1 s and by 30 s every 5 s; one connection and
// two; periods of 2 ms, 100 ms and 1 s; runs of stamps 43 min ahead on one of two connections for 0.6 s and
// 3 s; one frame per block 1.5 s ahead; random bytes over the rings; a step while monitoring is off; the
// configuration loaded anew while a step waits to be confirmed; a server ended or killed and started anew.
// Every sample held is a frame the simulator wrote with its true stamp, none twice, none missing between the
// first and the last held of the last time line but those the client could not take (written while it was
// switched off or held longer than the road keeps frames, or never announced by a server that ended);
// alarm detection is handed every sample of every time line, the part of a block before a step included;
// every step told once with its true size, no excursion told as a step. The sanitizer passes (which set
// QOR_ONLINE_ROUNDS_SECONDS) run the rows marked for them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "SimulatorRecord.h"
#include "SimulatorRun.h"
#include "datasources/ChannelAlarmHook.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Systems.h"
#include "online/AlarmDetection.h"
#include "online/ClockSteps.h"
#include "online/MonitorFiles.h"
#include "online/NewerSamples.h"
#include "online/OnlineBlock.h"
#include "online/OnlineCfg.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "online/ServerOnlineConfig.h"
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
    // While off the view showed a recorded file (a report job's give-back does the same): the switch-on
    // empties the curves, and their time lines begin anew with what the first round reads.
    bool RecordedViewWhileOff = false;
    // The configuration is loaded anew at this second of the run (as when the server made its objects anew);
    // none when negative.
    double ReloadAt = -1;
    // The client is held (the curve data lock taken, as by a long drawing) from HoldFrom for HoldFor seconds
    // of the run (none when HoldFor is 0).
    double HoldFrom = 0;
    double HoldFor = 0;
    // The hold is the live drawing's (its busy flag set with the curve data held): the ring copy passes its rounds
    // over meanwhile instead of waiting in one, and a configuration load asked for meanwhile runs as the hold
    // ends, as the GUI thread, waiting for the curve data, takes it before the copy's next round.
    bool HeldByTheDrawing = false;
    bool ShortPass = false;  // run by the sanitizer passes too
    // Connection 1 is written a lap less a block ahead of the last one: it writes over the first frames of
    // every announced block one period after the announcement, before any copy can read them. Those (up to a
    // third of a block) may be lost when the log says so; more, where a copy that came late said their count.
    bool LeaderWritesOverTheBlock = false;
    // The server is ended as told (or killed) at RestartAt seconds of the run and started anew RestartPause
    // seconds later with RestartArguments (its connections and block; its clock where the old one was), over
    // its kept objects or new ones; none when RestartAt is negative.
    double RestartAt = -1;
    bool RestartEnded = false;
    bool RestartNewObjects = false;
    double RestartPause = 0;
    std::vector<std::string> RestartArguments{};
    // A configuration load asked for (the server made its objects anew or resized them) runs this many
    // seconds late, as on a main window still busy drawing what came after a hold.
    double ReloadLateBy = 0;
    // The run started anew takes the other road (a server with shared memory started anew without it, or the
    // other way round).
    bool RestartOnTheOtherRoad = false;
    // The run started anew is ended (or killed) as well at AgainAt seconds of the run and started anew once
    // more, RestartPause seconds later, on the first run's road with AgainArguments; none when AgainAt is
    // negative.
    double AgainAt = -1;
    std::vector<std::string> AgainArguments{};
};

// Both roads run as the program runs them: the ring watch and copy over the status map (made when missing)
// and the poll thread with the monitor request file. On the remote road the server writes no shared memory
// (a server on another machine whose folder is shared): the objects are this client's own, and stay empty.
struct TRoadOf {
    const char* Name;
    bool Rings;
};

using TAcceptanceParam = std::tuple<TAcceptanceCase, TRoadOf>;

constexpr double kMonitorFileMs = 1300;  // the time one monitor data file holds
constexpr double kCopyRoundMs = 50;      // the ring copy looks at the rings once in this time
constexpr double kPollRoundMs = 50;      // the poll thread's round, which reads the monitor data file
constexpr double kLoadedMs = 500;        // what a loaded machine may add to a thread's wake-up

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

// The panel's online start as far as the read cycle sees it: the view follows again after a switch-on.
class TFollowingPanel : public CurvePanelHooks {
public:
    void startOnline() override { ViewPaused = false; }
};

class TimeLineAcceptance : public qortest::OnlineTest, public ::testing::WithParamInterface<TAcceptanceParam> {
protected:
    static const TAcceptanceCase& row() { return std::get<0>(GetParam()); }
    static bool rings() { return std::get<1>(GetParam()).Rings; }
    // The road of run `run`: the first run's, but for a run started anew on the other road.
    static bool ringsOf(int run) { return rings() != (run == 1 && row().RestartOnTheOtherRoad); }
    // The road of the run under way.
    bool ringsNow() const { return ringsOf(static_cast<int>(runOutputs.size()) - 1); }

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
        ASSERT_TRUE(startRun(arguments)) << simulator.Output;
        ASSERT_TRUE(simulator.FrameClock(periodMs, frameZero)) << simulator.Output;
        const size_t block = simulator.Output.find(" frames per ring, block ");
        ASSERT_NE(block, std::string::npos) << simulator.Output;
        blockFrames = std::atoll(simulator.Output.c_str() + block + 24);
        runBlocks = {blockFrames};
        runPeriods = {periodMs};
        ringFrames = std::atoll(simulator.Output.c_str() + simulator.Output.rfind(", ", block) + 2);
        runRings = {ringFrames};
        ASSERT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
        ComputeBlockCount();
        ResetCurveModel();
        for (int k = 1; k <= c.Connections; ++k) showChannel(k, k);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        ClientSettings.OnlineDataFolder = scratch.file("onlinedata");
        ASSERT_TRUE(SwitchOnlineChannelFiles(true));
        // A server that made its objects anew or resized them: the configuration is loaded again on the GUI
        // thread (this one), as the main window does.
        SetServerMapChangeHandler([this] { reloadRequested = true; });
        ForgetClockSteps();
        ResetRingCopyState();
        // Nor a stamp left out by the schedule before (each schedule counts the lines its own stamps ask for).
        ForgetLeftOutStampEpisodes();
        // A program that starts: no announcement taken, no place in the ring (a test run before in this
        // process left its own).
        LastRingIndex = -1;
        LastRingFrame = -1;
        LastValues.clear();
        ResetAlarmSlotCache();
        SetChannelAlarmHook(&alarms);
        SetCurvePanelHooks(&panel);
        AlarmsEnabled = true;
        RealtimeDataMode = true;
        ViewPaused = false;
    }
    void TearDown() override {
        online.reset();
        SwitchOnlineChannelFiles(false);
        SetCurvePanelHooks(nullptr);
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

    // Starts a run of the simulator that records every frame it writes into a file of its own.
    bool startRun(QStringList arguments) {
        arguments << "--record" << QString::fromStdString(recordOf(static_cast<int>(runOutputs.size())));
        const bool started = simulator.Start(scratch.path().string(), shmPrefix, folder, arguments);
        runOutputs.push_back(simulator.Output);
        return started;
    }
    std::string recordOf(int run) { return scratch.file("record-" + std::to_string(run)); }

    // What the simulator wrote so far, every run's record read.
    qortest::TSimulatorRecord readRecord() {
        qortest::TSimulatorRecord record;
        for (int run = 0; run < static_cast<int>(runOutputs.size()); ++run)
            EXPECT_TRUE(record.AddRun(recordOf(run))) << recordOf(run);
        return record;
    }

    // The places in the record of connection `connection`'s samples: each a frame the simulator wrote with
    // its true stamp (and, on the rings, no random bytes over it), none twice, in the order written.
    std::vector<int64_t> placesOf(const qortest::TSimulatorRecord& record, int32_t connection,
                                  const std::string& what, const double* stamps, const float* values,
                                  size_t n) const {
        const std::vector<qortest::TRecordedFrame>& frames = record.Frames(connection);
        std::vector<int64_t> places;
        for (size_t i = 0; i < n; ++i) {
            const int64_t place = record.IndexOf(connection, stamps[i], values[i]);
            EXPECT_GE(place, 0) << what << " sample " << i << " (value " << values[i]
                                << ") is no frame the simulator wrote";
            if (place < 0) return places;
            const qortest::TRecordedFrame& frame = frames[static_cast<size_t>(place)];
            EXPECT_TRUE(expected(frame)) << what << " sample " << i << " (run " << frame.Run << ", frame "
                                         << frame.Sequence << ") has a stamp the simulator damaged";
            if (!places.empty()) {
                EXPECT_GT(place, places.back()) << what << " " << i << ": twice or back";
            }
            places.push_back(place);
        }
        return places;
    }

    // Whether the client must take the frame: its stamp is its true one, and on the rings no random bytes
    // went over it (the monitor data files took it before).
    bool expected(const qortest::TRecordedFrame& frame) const {
        return frame.TrueStamp && !(ringsOf(frame.Run) && frame.RingDamaged);
    }

    // Whether the client may have missed the frame at `place` of connection `connection`: while monitoring
    // was off or the client was held longer than the road keeps frames, at a server's end (frames it wrote
    // but never announced, or on the monitor-file road never put into a data file) and at a new run's start
    // (on the monitor-file road what the server collected before it read the request file, on the rings what
    // it wrote over before its first block could be read); or the few a
    // connection written a lap less a block ahead overwrote, where the log says so.
    bool excused(const qortest::TSimulatorRecord& record, int32_t connection, int64_t place) const {
        for (const auto& [from, to] : excuses[connection])
            if (from <= place && place < to) return true;
        const qortest::TRecordedFrame& frame = record.Frames(connection)[static_cast<size_t>(place)];
        const auto& restart = row().RestartArguments;
        const bool leaderInRun =
            frame.Run == 0 || std::find(restart.begin(), restart.end(), "--frame-by-frame") != restart.end();
        const int64_t block = runBlocks[static_cast<size_t>(frame.Run)];
        return row().LeaderWritesOverTheBlock && leaderInRun &&
               ((static_cast<int64_t>(frame.Sequence) - firstPlaceWrittenOver(block)) % block + block) %
                       block <
                   block / 3 &&
               logLinesWith("wrote over the first frames of the block it announced") > 0;
    }

    // Where in a block the leading connection's next lap reaches when the block is announced: at the block's
    // first frame where the leader is a lap less a block ahead; where the block is the whole ring, the
    // leader's distance ahead of the last connection (those places were handed out after the block before).
    int64_t firstPlaceWrittenOver(int64_t block) const {
        const std::vector<std::string>& arguments = row().Arguments;
        const auto lag = std::find(arguments.begin(), arguments.end(), "--frame-by-frame");
        if (block != ringFrames || lag == arguments.end() || lag + 1 == arguments.end()) return 0;
        const auto connections = std::count(arguments.begin(), arguments.end(), "--connection");
        return std::atoll((lag + 1)->c_str()) * (connections - 1) % block;
    }

    // The counts of the frames of `connection` that the ring copy, come late or held, said were written over.
    std::vector<int64_t> framesToldLate(int32_t connection) const {
        std::vector<int64_t> counts;
        const std::string text = logText();
        const std::string of = " frames of connection " + std::to_string(connection) + " ";
        for (size_t at = text.find(of); at != std::string::npos; at = text.find(of, at + 1)) {
            const size_t lineStart = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
            const std::string line = text.substr(lineStart, text.find('\n', at) - lineStart);
            size_t count = at;
            while (count > lineStart && std::isdigit(static_cast<unsigned char>(text[count - 1]))) --count;
            const bool writtenOver = line.find("the copy came late: ") != std::string::npos ||
                                     line.find("the copy was held for ") != std::string::npos;
            if (count < at && writtenOver) counts.push_back(std::atoll(text.c_str() + count));
        }
        return counts;
    }

    // The frames between the first and the last held that the client should have taken, and which they are
    // (run and frame of the first and the last).
    struct TLost {
        int64_t Count = 0;
        std::string Which;
    };
    TLost lost(const qortest::TSimulatorRecord& record, int32_t connection, const std::vector<int64_t>& places) const {
        TLost missing;
        const std::vector<qortest::TRecordedFrame>& frames = record.Frames(connection);
        const auto frameName = [&](int64_t place) {
            const qortest::TRecordedFrame& frame = frames[static_cast<size_t>(place)];
            return "run " + std::to_string(frame.Run) + " frame " + std::to_string(frame.Sequence);
        };
        std::string last;
        const std::vector<int64_t> toldLate = framesToldLate(connection);
        // Frames a late copy found written over, said with their count: the whole gap, to the frame; or the
        // end of them, where the monitor data file brought their first ones before the rings took over (the
        // frames said begin at the block's first place written over and end right before the held frame
        // after the gap).
        const auto toldWrittenOver = [&](int64_t gap, int64_t after) {
            const qortest::TRecordedFrame& frame = frames[static_cast<size_t>(after)];
            const int64_t block = runBlocks[static_cast<size_t>(frame.Run)];
            const int64_t firstOver = static_cast<int64_t>(frame.Sequence) - firstPlaceWrittenOver(block);
            return std::any_of(toldLate.begin(), toldLate.end(), [&](int64_t count) {
                return count == gap || (count > gap && ((firstOver - count) % block + block) % block == 0);
            });
        };
        for (size_t i = 1; i < places.size(); ++i) {
            // A sample held twice or back is a failure of its own (placesOf): no gap before it.
            if (places[i] <= places[i - 1]) continue;
            const auto gap = std::count_if(frames.begin() + places[i - 1] + 1, frames.begin() + places[i],
                                           [&](const auto& frame) { return expected(frame); });
            if (gap > 0 && toldWrittenOver(gap, places[i])) continue;
            for (int64_t place = places[i - 1] + 1; place < places[i]; ++place) {
                if (!expected(frames[static_cast<size_t>(place)]) || excused(record, connection, place)) continue;
                if (missing.Count++ == 0) missing.Which = "lost from " + frameName(place);
                last = frameName(place);
            }
        }
        if (missing.Count > 0) {
            // Where the loss lies among the runs and the places excused (a switch-off, a hold, a run's end).
            missing.Which += " to " + last + "; frames per run:";
            for (int run = 0; run < record.Runs(); ++run) {
                const auto inRun = [&](const auto& frame) { return frame.Run == run; };
                missing.Which += " " + std::to_string(std::count_if(frames.begin(), frames.end(), inRun));
            }
            missing.Which += "; excused places:";
            for (const auto& [from, to] : excuses[connection])
                missing.Which += " " + std::to_string(from) + ".." + std::to_string(to);
        }
        return missing;
    }

    // On the monitor-file road, once a run stopped: per connection, the place in the record of the newest
    // frame in the data file it left (-1: none read). What it wrote after that is in no data file: the frames
    // it collected since it built that block, and a block it built but stopped before writing (its worker
    // writes a block after the build; a kill, or the end, between the two leaves it unwritten).
    void noteFiledAtRunEnd() {
        std::array<int64_t, 4> filed{-1, -1, -1, -1};
        TMonitorDataReader left;
        left.SetFileName(MonitorDataFile.FileName());
        uint32_t counter = ~0u;
        std::vector<uint8_t> block;
        uint32_t length = 0;
        std::chrono::steady_clock::time_point writtenAt;
        if (!ringsNow() && left.ReadBlock(counter, block, length, writtenAt) == TMonitorRead::NewBlock) {
            const qortest::TSimulatorRecord record = readRecord();
            for (int32_t area = 1; area <= row().Connections; ++area) {
                const auto item = FindOnlineItem(block.data(), length,
                                                 TOnlineItemKey{area, static_cast<int16_t>(area), 5, 1}, 4);
                if (!item) continue;
                const size_t last = static_cast<size_t>(item->Count) - 1;
                filed[static_cast<size_t>(area)] =
                    record.IndexOf(area, getLE<double>(block.data(), item->TimesOffset + last * 8),
                                   getLE<float>(block.data(), item->ValuesOffset + last * 4));
            }
        }
        filedAtRunEnd.push_back(filed);
    }

    // On the monitor-file road: the block the read cycle took last reaches, on every shown connection, the
    // frame at which the server's clock stepped last (true when it did not step, and on the rings). The
    // schedule's estimate of when that block is filed cannot know the phase of the server's files: built at
    // a burst once 1.3 s passed since the last one, they come every second burst of 1-s blocks, and a step
    // at the first frame of a burst that began a file is filed two seconds after its block was written.
    bool lastStepRead() {
        const size_t at = simulator.Output.rfind("clock stepped by");
        if (ringsNow() || at == std::string::npos) return true;
        const size_t frame = simulator.Output.find("at frame ", at);
        if (frame == std::string::npos) return true;
        const uint64_t sequence = std::strtoull(simulator.Output.c_str() + frame + 9, nullptr, 10);
        const qortest::TSimulatorRecord record = readRecord();
        const TCurveDataLock lock = LockCurveData();
        const uint8_t* block = OnlineDataBuffer[0].data();
        const size_t length = std::min<size_t>(OnlineDataLength, OnlineDataBuffer[0].size());
        for (int32_t area = 1; area <= row().Connections; ++area) {
            const auto item =
                FindOnlineItem(block, length, TOnlineItemKey{area, static_cast<int16_t>(area), 5, 1}, 4);
            if (!item || item->Count == 0) return false;
            const size_t last = static_cast<size_t>(item->Count) - 1;
            const int64_t newest = record.IndexOf(area, getLE<double>(block, item->TimesOffset + last * 8),
                                                  getLE<float>(block, item->ValuesOffset + last * 4));
            const int64_t step = record.IndexOfSequence(area, record.Runs() - 1, sequence);
            if (step < 0 || newest < step) return false;
        }
        return true;
    }

    // Excuses the frames of every run but the last that the client could not have taken at its end (on the
    // monitor-file road its last data file's, which the new run may write over before it is read, and those
    // after it), and on the monitor-file road those of a new run before its first held sample (up to a data
    // file's time).
    void excuseRunEnds(const qortest::TSimulatorRecord& record, int32_t connection,
                       const std::vector<int64_t>& held) {
        const std::vector<qortest::TRecordedFrame>& frames = record.Frames(connection);
        // One data file's frames at a run's own period (a run started anew may write a hundred times faster).
        const auto monitorFramesOf = [&](int run) {
            return static_cast<int64_t>(std::llround(kMonitorFileMs / runPeriods[static_cast<size_t>(run)])) +
                   runBlocks[static_cast<size_t>(run)];
        };
        // Excused as a run's end, and noted so: those frames were lost to the run's end, not to a hold.
        const auto excuseRunEnd = [&](int64_t from, int64_t to) {
            excuses[connection].emplace_back(from, to);
            runEnds[connection].emplace_back(from, to);
        };
        for (int run = 0; run + 1 < record.Runs(); ++run) {
            int64_t first = -1;
            int64_t end = 0;
            for (size_t i = 0; i < frames.size(); ++i)
                if (frames[i].Run == run) {
                    if (first < 0) first = static_cast<int64_t>(i);
                    end = static_cast<int64_t>(i) + 1;
                }
            // Announced: whole blocks of the last connection, which writes last.
            const int64_t lastConnectionFrames =
                static_cast<int64_t>(std::count_if(record.Frames(row().Connections).begin(),
                                                   record.Frames(row().Connections).end(),
                                                   [&](const auto& frame) { return frame.Run == run; }));
            const int64_t announced = first + lastConnectionFrames / runBlocks[run] * runBlocks[run];
            excuseRunEnd(ringsOf(run) ? announced : std::max(first, end - monitorFramesOf(run)), end);
            // Nor what the run never put into a data file: no client can take it, and none can know of it.
            const int64_t filed = !ringsOf(run) && static_cast<size_t>(run) < filedAtRunEnd.size()
                                      ? filedAtRunEnd[static_cast<size_t>(run)][static_cast<size_t>(connection)]
                                      : -1;
            if (filed >= first) excuseRunEnd(filed + 1, end);
            // The new run's frames before the first held of it. On the monitor-file road (and on the rings
            // where they fell silent so long that the monitor data file fed the curves meanwhile) those its
            // server wrote before it read the request file, up to one data file's time at the new run's
            // period. On the rings the places its connection wrote again before the copy could read the
            // run's first block: a run announces no block before its last connection wrote one (an empty
            // status map names none), and by then a connection written ahead of it is that far on, a block
            // as long as the ring is written over from its first place on as soon as it is announced, and
            // the copy reads it within its round (half a second given to a loaded machine).
            const auto next = std::find_if(held.begin(), held.end(), [&](int64_t place) {
                return frames[static_cast<size_t>(place)].Run == run + 1;
            });
            const auto& restart = row().RestartArguments;
            const auto lag = std::find(restart.begin(), restart.end(), "--frame-by-frame");
            const int64_t ahead =
                lag == restart.end() || lag + 1 == restart.end()
                    ? 0
                    : std::atoll((lag + 1)->c_str()) * (row().Connections - connection);
            const auto newRun = static_cast<size_t>(run + 1);
            const int64_t writtenOverAtFirstBlock = std::max<int64_t>(
                0, ahead + runBlocks[newRun] + std::llround(500 / runPeriods[newRun]) - runRings[newRun]);
            const bool fileRoad = !ringsOf(run + 1) || logLinesWith("the monitor data file feeds the curves") > 0;
            const int64_t unreadable =
                std::max(fileRoad ? monitorFramesOf(run + 1) : 0, ringsOf(run + 1) ? writtenOverAtFirstBlock : 0);
            if (next != held.end() && *next - end <= unreadable) excuseRunEnd(end, *next);
        }
    }

    // The frame being written now.
    int64_t frameNow() const { return std::llround((NowDateTime() - frameZero) * kMsPerDay / periodMs); }

    qortest::SimulatorRun simulator;
    std::vector<std::string> runOutputs;  // what each run of the simulator said
    std::vector<int64_t> runBlocks;       // each run's block, frames
    std::vector<double> runPeriods;       // each run's frame period, ms
    std::vector<std::array<int64_t, 4>> filedAtRunEnd;  // each stopped run's, noteFiledAtRunEnd()
    std::vector<int64_t> runRings;        // each run's ring, frames
    std::atomic<bool> reloadRequested{false};
    std::optional<qortest::ProgramOnlineSide> online;
    std::string folder;
    double periodMs = 0;
    double frameZero = 0;
    TTestedByAlarms alarms;
    TFollowingPanel panel;
    std::string scheduleGo;      // written when the client holds its first samples: the schedule starts
    int64_t scheduleFrame = -1;  // the simulator's first frame of the schedule
    // Per connection, places in the record of frames the client may have missed (excused()).
    std::vector<std::pair<int64_t, int64_t>> excuses[4];
    std::vector<std::pair<int64_t, int64_t>> runEnds[4];  // those of `excuses` that a run's end and start make
    int64_t blockFrames = 100;
    int64_t ringFrames = 100;
};

TEST_P(TimeLineAcceptance, EverySampleWithATrueStampIsKeptOnceAndEveryStepToldOnce) {
    const TAcceptanceCase& c = row();
    std::string schedule = rings() ? "rings:" : "remote:";
    for (const std::string& argument : c.Arguments) schedule += " " + argument;
    if (c.HoldFor > 0) schedule += " held at " + std::to_string(c.HoldFrom) + " for " + std::to_string(c.HoldFor);
    if (c.OffFor > 0) schedule += " off at " + std::to_string(c.OffFrom) + " for " + std::to_string(c.OffFor);
    if (c.RestartAt >= 0) {
        schedule += std::string(c.RestartEnded ? " ended" : " killed") + " at " + std::to_string(c.RestartAt) +
                    ", after " + std::to_string(c.RestartPause) + " s started anew over " +
                    (c.RestartNewObjects ? "new" : "kept") + " objects with";
        for (const std::string& argument : c.RestartArguments) schedule += " " + argument;
        if (c.RestartOnTheOtherRoad) schedule += " on the other road";
    }
    if (c.AgainAt >= 0) {
        schedule += ", at " + std::to_string(c.AgainAt) + " started anew again on the first road with";
        for (const std::string& argument : c.AgainArguments) schedule += " " + argument;
    }
    SCOPED_TRACE(schedule);
    std::printf("schedule %s\n", schedule.c_str());
    online.emplace(folder);
    ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(true));
    // Until every shown channel holds the frames announced at UntilSeconds of the schedule; the schedule's
    // seconds count from its start (below).
    int64_t until = 0;
    int64_t offAt = 0;
    int64_t onAt = 0;
    int64_t reloadAt = -1;
    int64_t reloadDue = -1;  // the frame from which a configuration load asked for runs
    int64_t holdAt = -1;
    int64_t restartAt = -1;
    int64_t againAt = -1;
    bool off = false;
    bool offDone = false;
    // A server started anew while the client is held is started by the hold, once it began (a hold waits for the
    // last step's block to be read, and may begin after the restart's moment): never before it as well.
    const bool restartWhileHeld =
        c.HoldFor > 0 && c.RestartAt >= c.HoldFrom && c.RestartAt < c.HoldFrom + c.HoldFor;
    std::vector<double> untilStamps;  // per area: the stamp of the frame announced at `until`
    // The run and sequence of that frame: what the wait asks of the client ends there.
    int untilRun = -1;
    int64_t untilSequence = -1;
    // Each connection's frames written so far (places in the record).
    const auto writtenNow = [&] {
        const qortest::TSimulatorRecord record = readRecord();
        std::array<int64_t, 4> written{};
        for (int32_t k = 1; k <= c.Connections; ++k) written[k] = static_cast<int64_t>(record.Frames(k).size());
        return written;
    };
    // The server ended or killed, and started anew; the new run's connections and block. Each connection's
    // frames of the runs before: those written when it stopped.
    std::array<int64_t, 4> stoppedAt{};
    // A hold longer than the road keeps frames (the ring, or the monitor data file that the server writes again
    // every build), or a run started anew while the client was held, may have written over frames before they
    // could be read: those of `heldOver` (per connection, from and to) that the client lost, it says. Whether it
    // lost any depends on where in its block the server was when the hold began (a server that writes whole
    // blocks at once loses none where it wrote no more than a lap after the newest block read).
    bool writtenOverWhileHeld = false;
    std::array<std::vector<std::pair<int64_t, int64_t>>, 4> heldOver;
    // Per connection, the place in the record of its first frame not read when held.
    std::array<int64_t, 4> heldFrom{};
    heldFrom.fill(-1);
    const auto startAnew = [&] {
        restartAt = -1;
        if (c.RestartEnded)
            simulator.End();
        else
            simulator.Kill();
        runOutputs.back() = simulator.Output;
        stoppedAt = writtenNow();
        noteFiledAtRunEnd();
        qortest::LetTimePass(static_cast<int>(std::lround(c.RestartPause * 1000)));
        QStringList arguments;
        const int run = static_cast<int>(runOutputs.size());
        for (const std::string& argument : run == 1 ? c.RestartArguments : c.AgainArguments)
            arguments << QString::fromStdString(argument);
        if (!ringsOf(run)) arguments << "--no-shared-memory";
        arguments << "--objects" << (c.RestartNewObjects ? "recreate" : "keep");
        EXPECT_TRUE(startRun(arguments)) << simulator.Output;
        const size_t block = simulator.Output.find(" frames per ring, block ");
        runBlocks.push_back(block == std::string::npos ? blockFrames
                                                       : std::atoll(simulator.Output.c_str() + block + 24));
        runRings.push_back(block == std::string::npos
                               ? ringFrames
                               : std::atoll(simulator.Output.c_str() + simulator.Output.rfind(", ", block) + 2));
        double runPeriodMs = periodMs;
        double runFrameZero = 0;
        runPeriods.push_back(simulator.FrameClock(runPeriodMs, runFrameZero) ? runPeriodMs : periodMs);
    };
    // Monitoring off, or the client held, waits for the last step's block to be read: the events after it
    // keep their distance from it.
    const auto postponeFrom = [&](int64_t due) {
        const int64_t late = std::max<int64_t>(frameNow() - due, 0);
        for (int64_t* event : {&onAt, &until, &restartAt, &againAt})
            if (*event >= due) *event += late;
    };
    const bool reached = qortest::WaitFor(
        [&] {
            simulator.WaitForOutput("\n", 0);
            if (reloadRequested.exchange(false) && reloadDue < 0)
                reloadDue = frameNow() + std::llround(c.ReloadLateBy * 1000 / periodMs);
            if (reloadDue >= 0 && frameNow() >= reloadDue) {
                reloadDue = -1;
                if (MonitoringOn) LoadServerOnlineConfig(ServerDir);
            }
            if (reloadAt >= 0 && frameNow() >= reloadAt) {
                reloadAt = -1;
                EXPECT_TRUE(LoadOnlineCfg(folder + "/online.cfg"));
            }
            if (c.OffFor > 0 && !off && !offDone && scheduleFrame >= 0 && frameNow() >= offAt &&
                lastStepRead()) {
                // Switched off as the monitoring button does (with the curve data let go, as on the GUI
                // thread), and on again a while later. What the client had not read yet when switched off is
                // not taken: from the frame after the newest it held.
                off = true;
                postponeFrom(offAt);
                EXPECT_TRUE(qortest::ProgramOnlineSide::Switch(false));
                const qortest::TSimulatorRecord record = readRecord();
                const TCurveDataLock lock = LockCurveData();
                for (int area = 1; area <= c.Connections; ++area) {
                    const TCurveSlot& slot = CurveSlots[area][1];
                    const std::vector<double>& times = CurveTimes[slot.BufferIndex];
                    const int64_t newest =
                        times.empty() ? -1
                                      : record.IndexOf(area, times.back(), CurveValues[slot.BufferIndex].back());
                    excuses[area].emplace_back(newest + 1, newest + 1);
                }
            } else if (off && frameNow() >= onAt) {
                // Not taken either: what was written before the switch-on. On the rings nothing after it: the
                // block that stood announced is passed over, and the next span holds every frame written since
                // (or the copy says what was written over). On the monitor-file road the server collects for the
                // client from its first build after the switch-on on, built at a burst once a data file's time
                // passed since the last: up to that time and two bursts (the one under way when that time was
                // up, and the one the build came with) are in no data file.
                off = false;
                offDone = true;
                if (c.RecordedViewWhileOff) RealtimeDataMode = false;
                EXPECT_TRUE(qortest::ProgramOnlineSide::Switch(true));
                const std::array<int64_t, 4> written = writtenNow();
                const int64_t margin = ringsNow() ? 0 : 2 * blockFrames + std::llround(kMonitorFileMs / periodMs);
                for (int area = 1; area <= c.Connections; ++area) excuses[area].back().second = written[area] + margin;
            }
            if (restartAt >= 0 && frameNow() >= restartAt) startAnew();
            if (againAt >= 0 && restartAt < 0 && runOutputs.size() == 2 && frameNow() >= againAt) {
                againAt = -1;
                startAnew();
            }
            if (until > 0 && untilStamps.empty() && frameNow() >= until) {
                // The frames of the last connection's newest whole block now, on every shown connection.
                const qortest::TSimulatorRecord record = readRecord();
                const std::vector<qortest::TRecordedFrame>& last = record.Frames(c.Connections);
                const int run = record.Runs() - 1;
                const auto inRun = std::count_if(last.begin(), last.end(), [&](const auto& f) { return f.Run == run; });
                const int64_t sequence = inRun / runBlocks.back() * runBlocks.back() - 1;
                for (int area = 1; area <= c.Connections && sequence >= 0; ++area) {
                    int64_t place = record.IndexOfSequence(area, run, static_cast<uint64_t>(sequence));
                    // A frame whose stamp the server damaged (a bad stamp, an outlier) is never held: the
                    // newest frame before it with its true stamp is.
                    while (place > 0 && !record.Frames(area)[static_cast<size_t>(place)].TrueStamp) --place;
                    if (place >= 0 && record.Frames(area)[static_cast<size_t>(place)].TrueStamp)
                        untilStamps.push_back(record.Frames(area)[static_cast<size_t>(place)].Stamp);
                }
                if (static_cast<int>(untilStamps.size()) < c.Connections) {
                    untilStamps.clear();
                } else {
                    untilRun = run;
                    untilSequence = sequence;
                }
            }
            TCurveDataLock lock = LockCurveData();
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
                const auto frameAt = [&](double seconds) { return scheduleFrame + std::llround(seconds * 1000 / periodMs); };
                until = frameAt(c.UntilSeconds);
                offAt = frameAt(c.OffFrom);
                onAt = frameAt(c.OffFrom + c.OffFor);
                if (c.ReloadAt >= 0) reloadAt = frameAt(c.ReloadAt);
                if (c.HoldFor > 0) holdAt = frameAt(c.HoldFrom);
                if (c.RestartAt >= 0 && !restartWhileHeld) restartAt = frameAt(c.RestartAt);
                if (c.AgainAt >= 0) againAt = frameAt(c.AgainAt);
            }
            if (holdAt >= 0 && frameNow() >= holdAt && lastStepRead()) {
                // Held under the lock as by a drawing that takes long: both threads wait for it. Written
                // meanwhile and no longer kept by the road at the release (the ring's span, less a block, or
                // one monitor data file's time) may be lost. A server started anew while the client is held
                // takes what its old run wrote meanwhile with it (over new objects its old ring is gone);
                // of the new run, only what its road no longer keeps may be lost.
                postponeFrom(holdAt);
                holdAt = -1;
                if (c.HeldByTheDrawing) RealtimeDrawBusy = true;
                const std::array<int64_t, 4> from = writtenNow();
                const double heldBeforeRestart = restartWhileHeld ? c.RestartAt - c.HoldFrom : 0;
                qortest::LetTimePass(static_cast<int>(std::lround(heldBeforeRestart * 1000)));
                std::array<int64_t, 4> newRunFrom = from;
                // The newest frame the client held when held (the curves do not move while it is held). On the
                // rings, the newest frame the copy read when held: the frame of its place that the leading
                // connection wrote last (the copy looks once a round, and its time lines may hold samples back
                // that the curves do not show yet).
                std::array<int64_t, 4> newestHeld{};
                std::array<int64_t, 4> newestCopied{};
                newestCopied.fill(-1);
                {
                    const qortest::TSimulatorRecord record = readRecord();
                    const std::vector<qortest::TRecordedFrame>& leader = record.Frames(1);
                    const int64_t ring = SamplesPerMap;
                    if (ringsNow() && LastRingFrame >= 0 && ring > 0 && from[1] > 0 &&
                        static_cast<size_t>(from[1]) <= leader.size()) {
                        const qortest::TRecordedFrame& newest = leader[static_cast<size_t>(from[1] - 1)];
                        const auto written = static_cast<int64_t>(newest.Sequence);
                        const int64_t sequence = written - ((written - LastRingFrame) % ring + ring) % ring;
                        for (int area = 1; sequence >= 0 && area <= c.Connections; ++area)
                            newestCopied[area] =
                                record.IndexOfSequence(area, newest.Run, static_cast<uint64_t>(sequence));
                    }
                    for (int area = 1; area <= c.Connections; ++area) {
                        const TCurveSlot& slot = CurveSlots[area][1];
                        const std::vector<double>& times = CurveTimes[slot.BufferIndex];
                        newestHeld[area] = times.empty() ? from[area] - blockFrames
                                                         : record.IndexOf(area, times.back(),
                                                                          CurveValues[slot.BufferIndex].back());
                    }
                }
                // What the client had not read when held was written over in the hold as much as what the server
                // wrote in it: from the frame after the newest it held.
                for (int area = 1; area <= c.Connections; ++area)
                    heldFrom[area] = std::max<int64_t>(std::min(from[area], newestHeld[area] + 1), 0);
                if (restartWhileHeld) {
                    // From the frame after the newest the client held when held. Where the new run writes no
                    // shared memory over the old run's objects, its rings stay as it left them: only what it
                    // wrote over in them before it stopped.
                    startAnew();
                    newRunFrom = stoppedAt;
                    const bool oldRingsKept = ringsOf(0) && !ringsOf(1) && !c.RestartNewObjects;
                    for (int area = 1; area <= c.Connections; ++area)
                        excuses[area].emplace_back(newestHeld[area] + 1,
                                                   oldRingsKept
                                                       ? std::max(newestHeld[area] + 1,
                                                                  newRunFrom[area] - (ringFrames - blockFrames))
                                                       : newRunFrom[area]);
                }
                qortest::LetTimePass(static_cast<int>(std::lround((c.HoldFor - heldBeforeRestart) * 1000)));
                const std::array<int64_t, 4> to = writtenNow();
                // On the rings the copy reads up to the announced block, a block behind the server at most; where
                // the block is the whole ring, its rounds between the announcements read the next lap's frames as
                // they are written, a round behind the server at most.
                const int64_t roundFrames = std::llround(kCopyRoundMs / periodMs);
                const int64_t unreadAtHold = blockFrames < ringFrames ? blockFrames : roundFrames;
                const int64_t keptFrames =
                    ringsNow() ? ringFrames - unreadAtHold : std::llround(kMonitorFileMs / periodMs);
                // Not read yet when held: on the rings the announced block, and what was announced since the
                // copy's last round, from the frame after the newest it read (up to the ring's span: frames
                // older than that were written over before the hold); on the monitor-file road what the server
                // had not put into a data file yet, from the frame after the newest held (up to one file's
                // frames: a 1-s server's file holds two).
                const auto unreadFrom = [&](int area) -> int64_t {
                    if (ringsNow())
                        return newestCopied[area] < 0
                                   ? from[area] - blockFrames
                                   : std::max(std::min(newestCopied[area] + 1, from[area] - unreadAtHold),
                                              from[area] - ringFrames);
                    const int64_t fileFrames =
                        static_cast<int64_t>(std::llround(kMonitorFileMs / periodMs)) + blockFrames;
                    return std::max(newestHeld[area] + 1, from[area] - fileFrames);
                };
                // Up to what the road no longer keeps when the client reads again: on the rings, the server writes
                // on over the oldest frames while the copy's round that waited wakes (a round's time allowed). On
                // the monitor-file road the cycle that waited takes the block it read before the hold, and the
                // poll thread reads the file again only at its next round: a data file built after the release
                // and before that read replaced the one the release found, and the frames of the one before it
                // are gone with it (a round's time allowed, and what a loaded machine adds to its wake-up).
                const int64_t readAgainFrames =
                    2 * blockFrames + std::llround((ringsNow() ? kCopyRoundMs : kPollRoundMs + kLoadedMs) / periodMs);
                // The record counts a connection's frames as the simulator puts them down, a block late or more:
                // what it counts as written during the hold may be more than the hold's frames. Frames are
                // written over, and said, only when the hold itself outlasts what the road keeps.
                // A ring the run started anew gave another frame layout is read again only once the configuration
                // is loaded anew, as late as the main window comes to it: it is held until then.
                const int64_t reloadFrames = restartWhileHeld ? std::llround(c.ReloadLateBy * 1000 / periodMs) : 0;
                const int64_t heldFrames =
                    std::llround((c.HoldFor - heldBeforeRestart) * 1000 / periodMs) + reloadFrames;
                for (int area = 1; area <= c.Connections; ++area)
                    if (to[area] + reloadFrames - newRunFrom[area] > keptFrames) {
                        excuses[area].emplace_back(restartWhileHeld ? newRunFrom[area] : unreadFrom(area),
                                                   to[area] + reloadFrames - keptFrames + readAgainFrames);
                        // (On the monitor-file road within one run: across a run started anew meanwhile the
                        // stamps count the time the server was away too, and its end and start are excused.)
                        if (heldFrames > keptFrames && (ringsNow() || !restartWhileHeld)) {
                            writtenOverWhileHeld = true;
                            heldOver[area].push_back(excuses[area].back());
                        }
                    }
                // Released at once: the rest waits for the next look. A load asked for while the drawing held
                // runs as it lets go.
                if (c.HeldByTheDrawing) {
                    RealtimeDrawBusy = false;
                    lock.unlock();
                    if (reloadRequested.exchange(false) && MonitoringOn) LoadServerOnlineConfig(ServerDir);
                }
                return false;
            }
            if (off || logLinesWith("the server's clock went") < static_cast<int>(c.Told.size()) ||
                untilStamps.empty())
                return false;
            for (int area = 1; area <= c.Connections; ++area) {
                const std::vector<double>& times = CurveTimes[CurveSlots[area][1].BufferIndex];
                if (times.empty() || times.back() < untilStamps[static_cast<size_t>(area - 1)]) return false;
            }
            return true;
        },
        static_cast<int>((c.UntilSeconds + c.HoldFor + c.RestartPause * (c.AgainAt >= 0 ? 2 : 1)) * 1000) +
            2 * qortest::kWaitFloorMs);
    EXPECT_TRUE(qortest::ProgramOnlineSide::Switch(false));
    online.reset();
    SwitchOnlineChannelFiles(false);
    {
        const TCurveDataLock lock = LockCurveData();
        draw();
    }
    simulator.End();
    runOutputs.back() = simulator.Output;
    // A machine that stalled the simulator past what its ring holds leaves frames no reader could take, and
    // no truth to check the client against.
    for (const std::string& output : runOutputs)
        if (const std::string stall = qortest::SimulatorRun::MachineStall(output); !stall.empty())
            GTEST_SKIP() << "the machine stalled the simulator: " << stall;
    ASSERT_TRUE(reached) << simulator.Output << logText();
    // The server ran as often as the schedule says: once, and once more for each start anew.
    EXPECT_EQ(runOutputs.size(), size_t{1} + (c.RestartAt >= 0 ? 1 : 0) + (c.AgainAt >= 0 ? 1 : 0));
    const qortest::TSimulatorRecord record = readRecord();

    // The first frame of the last time line: the first run's last step's (a new run goes on from where the
    // old clock stood), or none.
    int64_t lastStepSequence = -1;
    for (size_t at = runOutputs[0].find("clock stepped by"); at != std::string::npos;
         at = runOutputs[0].find("clock stepped by", at + 1))
        lastStepSequence = std::atoll(runOutputs[0].c_str() + runOutputs[0].find("at frame ", at) + 9);
    int64_t stepsOfTheFirstRun = 0;
    for (size_t at = runOutputs[0].find("clock stepped by"); at != std::string::npos;
         at = runOutputs[0].find("clock stepped by", at + 1))
        ++stepsOfTheFirstRun;
    const bool steppedAtTheRestart = c.RestartAt >= 0 && static_cast<int64_t>(c.Told.size()) > stepsOfTheFirstRun;
    bool heldFramesLost = false;  // an expected frame of `heldOver` missing from its curve
    for (int area = 1; area <= c.Connections; ++area) {
        const TCurveSlot& slot = CurveSlots[area][1];
        const std::string name = "connection " + std::to_string(area);
        const std::vector<int64_t> curve =
            placesOf(record, area, name + " curve", CurveTimes[slot.BufferIndex].data(),
                     CurveValues[slot.BufferIndex].data(), CurveTimes[slot.BufferIndex].size());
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
        const std::vector<int64_t> written = placesOf(record, area, file, fileStamps.data(), fileValues.data(), n);
        ASSERT_FALSE(written.empty()) << file;
        excuseRunEnds(record, area, curve);
        // Nothing of the last time line is missing from its first frame on, but what the log names. (Its curve
        // and online file begin with it: what they miss before its first sample no gap shows.)
        if ((lastStepSequence >= 0 || steppedAtTheRestart) && c.OffFor == 0) {
            // Its first frames may be gone where the log says why (a leading connection's first frames of a
            // block written over), or carry a damaged stamp.
            // A server started anew with its clock elsewhere than the old run's (a step told that the first run
            // did not make) begins the last time line with the new run's first frame.
            const int64_t stepPlace = steppedAtTheRestart
                                          ? record.IndexOfSequence(area, 1, 0)
                                          : record.IndexOfSequence(area, 0, static_cast<uint64_t>(lastStepSequence));
            const auto fromTheStep = [&](int64_t front) {
                int64_t place = stepPlace;
                while (place < front && (excused(record, area, place) ||
                                         !expected(record.Frames(area)[static_cast<size_t>(place)])))
                    ++place;
                return place;
            };
            EXPECT_EQ(curve.front(), fromTheStep(curve.front())) << name << ": the new time line's first samples";
            EXPECT_EQ(written.front(), fromTheStep(written.front())) << file;
        }
        const TLost lostFromCurve = lost(record, area, curve);
        EXPECT_EQ(lostFromCurve.Count, 0) << name << ": " << lostFromCurve.Which;
        const std::set<int64_t> kept(curve.begin(), curve.end());
        // (A frame the server's end or start made unreadable was lost to that, whether held or not.)
        const auto atARunEnd = [&](int64_t place) {
            return std::any_of(runEnds[area].begin(), runEnds[area].end(),
                               [&](const auto& end) { return end.first <= place && place < end.second; });
        };
        for (const auto& [from, to] : heldOver[area])
            for (int64_t place = std::max<int64_t>(from, curve.front()); place < std::min(to, curve.back()); ++place)
                heldFramesLost = heldFramesLost || (expected(record.Frames(area)[static_cast<size_t>(place)]) &&
                                                    !kept.contains(place) && !atARunEnd(place));
        // A hold is said to have lost no more frames of the connection than its curve misses of those it had not
        // read when held (a frame with a damaged stamp among them, never in a curve; the record puts a
        // connection's frames down a block late): never the time a server started anew was away, nor frames read
        // after all.
        int64_t missedSinceTheHold = 0;
        for (int64_t place = heldFrom[area]; heldFrom[area] >= 0 && place < curve.back(); ++place)
            missedSinceTheHold += !kept.contains(place);
        const std::string saidHeld = " frames of connection " + std::to_string(area) + " written meanwhile";
        // A frame lost is said once: the round that says what the hold cost (its lines written within a few
        // milliseconds) does not say the same frames as the first of the announced block written over too.
        const std::string saidFirstOver = "wrote over the first frames of the block it announced";
        const std::string onThisConnection = "on connection " + std::to_string(area) + " ";
        const auto secondsOfDay = [](const std::string& line) {  // "yyyy-mm-dd hh:mm:ss.zzz, ..."
            return line.size() < 23 ? -1.0
                                    : std::atoi(line.c_str() + 11) * 3600.0 + std::atoi(line.c_str() + 14) * 60.0 +
                                          std::atof(line.c_str() + 17);
        };
        std::istringstream heldLines(logText());
        std::string lineBefore;
        for (std::string line; std::getline(heldLines, line); lineBefore = line) {
            const size_t at = line.find(saidHeld);
            if (at == std::string::npos || line.find("held for") == std::string::npos) continue;
            EXPECT_LE(std::atoll(line.c_str() + line.rfind(' ', at - 1) + 1), missedSinceTheHold + blockFrames)
                << line;
            EXPECT_FALSE(lineBefore.find(saidFirstOver) != std::string::npos &&
                         lineBefore.find(onThisConnection) != std::string::npos &&
                         std::fabs(secondsOfDay(line) - secondsOfDay(lineBefore)) < 0.02)
                << lineBefore << "\n" << line;
        }
        // On the monitor-file road, the frames of the data files the server wrote again before the client read
        // them, counted by their stamps: never more than the curve misses since the hold, nor the time a server
        // started anew was away (a block read before the hold is the old run's, however late it is taken).
        int64_t saidNeverRead = 0;
        const std::string neverRead = " frames of connection " + std::to_string(area) + " were written over";
        std::istringstream fileLines(logText());
        for (std::string line; std::getline(fileLines, line);)
            if (const size_t at = line.find(neverRead);
                at != std::string::npos && line.find("the monitor data file was written again") != std::string::npos)
                saidNeverRead += std::atoll(line.c_str() + line.rfind(' ', at - 1) + 1);
        EXPECT_LE(saidNeverRead, missedSinceTheHold) << logText();
        const TLost lostFromFile = lost(record, area, written);
        EXPECT_EQ(lostFromFile.Count, 0) << file << ": " << lostFromFile.Which;
        // Alarm detection was handed every sample of every time line, the part of a block before a step too.
        std::vector<double> testedStamps;
        std::vector<float> testedValues;
        for (const TAlarmSample& sample : alarms.Tested[area]) {
            testedStamps.push_back(sample.Time);
            testedValues.push_back(sample.Value);
        }
        const std::vector<int64_t> testedFrames =
            placesOf(record, area, name + " alarms", testedStamps.data(), testedValues.data(), testedStamps.size());
        ASSERT_FALSE(testedFrames.empty()) << name;
        const TLost lostFromAlarms = lost(record, area, testedFrames);
        EXPECT_EQ(lostFromAlarms.Count, 0) << name << " alarms: " << lostFromAlarms.Which;
    }
    // Each step told once, with its size; no other step, and nothing of a server started anew.
    EXPECT_EQ(logLinesWith("the server's clock went"), static_cast<int>(c.Told.size()))
        << simulator.Output << logText();
    // The lines that tell `told`'s step with a size within `tolerance` seconds of its size (`told` ends "by" and a
    // number of seconds, or its first digits).
    const auto toldWithin = [&](const std::string& told, double tolerance) {
        const size_t by = told.rfind(" by ");
        const int exact = logLinesWith(told);
        if (exact > 0 || by == std::string::npos) return exact;
        const std::string head = "the server's clock " + told.substr(0, by + 4);
        const double seconds = std::atof(told.c_str() + by + 4);
        int lines = 0;
        std::istringstream log(logText());
        for (std::string line; std::getline(log, line);)
            if (const size_t at = line.find(head);
                at != std::string::npos && std::fabs(std::atof(line.c_str() + at + head.size()) - seconds) <= tolerance)
                ++lines;
        return lines;
    };
    // Across a switch-off no stamp tells where the old time line stands: the time that passed here since its
    // newest stamp was read stands for it, and that stamp was as old as the block it came with when read
    // (up to a second and more on a loaded machine): such a step's size is told to within a second.
    const auto toldLines = [&](const std::string& told) {
        return c.OffFor == 0 ? logLinesWith(told) : toldWithin(told, 1.0);
    };
    // So across the time a server started anew was away: the step its first block shows is measured by the
    // time that passed here between two reads, each as late after its block's newest frame as the copy's round
    // or the poll came: told to within a quarter of a second. A monitor data file dates its block later still:
    // the server files what it wrote up to its last burst as the next burst begins, a block of frames behind
    // when it writes whole blocks at once (a frame frame by frame), and a ring block dates from its
    // announcement. The client sees that lag only together with the server's clock, which the step moves, so
    // two runs whose files lag apart (another period or block, or another road) have the step told that much
    // off as well.
    const auto fileLagSeconds = [&](int run) {
        const std::vector<std::string>& arguments = run == 0 ? c.Arguments : c.RestartArguments;
        const bool frameByFrame =
            std::find(arguments.begin(), arguments.end(), "--frame-by-frame") != arguments.end();
        const auto at = static_cast<size_t>(run);
        return ringsOf(run) ? 0.0 : (frameByFrame ? 1 : runBlocks[at]) * runPeriods[at] / 1000;
    };
    const auto toldAcrossTheRestart = [&](const std::string& told) {
        return toldWithin(told, 0.25 + std::fabs(fileLagSeconds(1) - fileLagSeconds(0)));
    };
    for (size_t k = 0; k < c.Told.size(); ++k) {
        const std::string& told = c.Told[k];
        const bool acrossTheRestart = steppedAtTheRestart && static_cast<int64_t>(k) >= stepsOfTheFirstRun;
        EXPECT_EQ(acrossTheRestart ? toldAcrossTheRestart(told) : toldLines(told),
                  std::count_if(c.Told.begin(), c.Told.end(),
                                [&](const std::string& other) { return other == told; }))
            << told << "\n"
            << simulator.Output << logText();
    }
    if (c.RestartAt < 0) {
        EXPECT_EQ(logLinesWith("started anew"), 0);
    }
    // Frames written over while the client was held are lost, and said: in the ring, or in the monitor data file
    // (the server wrote it again before the client read it).
    if (writtenOverWhileHeld && heldFramesLost) {
        EXPECT_GE(logLinesWith("written over before they were read"), 1) << logText();
    }
    // A server that writes a whole block of every connection at once writes no connection's next lap over the
    // first places of a block it announced, and a copy that came late finds whole blocks written over (told as
    // coming late): no frame of a block's first places is said lost (a run of bad stamps there is the block's
    // own, counted by the time line).
    const auto frameByFrame = [](const std::vector<std::string>& arguments) {
        return std::find(arguments.begin(), arguments.end(), "--frame-by-frame") != arguments.end();
    };
    if (!frameByFrame(c.Arguments) && !frameByFrame(c.RestartArguments) &&
        *std::min_element(runBlocks.begin(), runBlocks.end()) >= 10) {
        EXPECT_EQ(logLinesWith("wrote over the first frames of the block it announced"), 0) << logText();
    }
    // The excursion said once with its count, when it reached past a block; a copy that fell behind hands
    // it over within one block, whose stamps that lie far ahead are said instead. (Random bytes may hold a
    // stamp of a plant's time at a block's end, held back and then left out alone as such a run.)
    // Damaged stamps all written while the client did not read (switched off, or held past what the road
    // keeps) need not be said; a run the client did not read whole (cut by those, or by the server's end)
    // is said by what it read of it. Damaged stamps written after the frames the wait asked for (the newest
    // whole block at the schedule's end) may not have been read when it ended: those need not be said either.
    bool damagedStampsRead = false;
    bool damagedStampsAllRead = true;
    int64_t damagedStamps = 0;
    // The run's frames written, and those of them that carry its stamps.
    int64_t runFrames = 0;
    int64_t runStamps = 0;
    const auto pastTheWait = [&](const qortest::TRecordedFrame& frame) {
        return untilRun >= 0 &&
               (frame.Run > untilRun ||
                (frame.Run == untilRun && static_cast<int64_t>(frame.Sequence) > untilSequence));
    };
    // The bad-stamp damage begins at the frame the first run's simulator names (+inf, NaN and -1 at its 1st,
    // 11th and 21st frame, 120 s ahead at its 31st, the run 43 min ahead from its 101st); every other stamp
    // off its own time is an outlier, said as one (below), never as a bad stamp.
    const std::string badSaid = "bad stamps of connection 2 from frame ";
    const size_t badFrom = runOutputs[0].find(badSaid);
    const int64_t firstBad =
        badFrom == std::string::npos ? -1 : std::atoll(runOutputs[0].c_str() + badFrom + badSaid.size());
    // An outlier that falls on one of those frames takes its place: that frame carries the outlier's stamp, not
    // the damage (told by connection 1's stamp of the same frame, its own time: every connection's frame s is
    // stamped alike).
    const auto ofTheRun = [&](const qortest::TRecordedFrame& frame) {
        const int64_t k = static_cast<int64_t>(frame.Sequence) - firstBad;
        return firstBad >= 0 && frame.Run == 0 && k >= 100 && k < 100 + c.BadRun;
    };
    const auto badStamp = [&](const qortest::TRecordedFrame& frame) {
        const int64_t k = static_cast<int64_t>(frame.Sequence) - firstBad;
        if (!(firstBad >= 0 && frame.Run == 0 && (k == 0 || k == 10 || k == 20 || k == 30 || ofTheRun(frame))))
            return false;
        if (k < 30) return !StampCarriesData(frame.Stamp);
        const int64_t own = record.IndexOfSequence(1, 0, frame.Sequence);
        if (own < 0) return true;
        const double ahead = k == 30 ? 120.0 / 86400.0 : 43.0 / 1440.0;
        return std::fabs(frame.Stamp - (record.Frames(1)[static_cast<size_t>(own)].Stamp + ahead)) < 1 / kMsPerDay;
    };
    bool outlierStampsRead = false;
    // Random bytes over connection 2's frames in the ring hold a plant's time now and then: a lone stamp far
    // off the time line, an outlier to it, said once per episode (an episode ends after 10 s without them).
    // The client may see bytes written while it did not read too (monitoring off, held): the ring still holds
    // the last of them when it reads again.
    int64_t ringBytesSeen = 0;
    if (c.Connections >= 2)
        for (size_t place = 0; place < record.Frames(2).size(); ++place) {
            const qortest::TRecordedFrame& frame = record.Frames(2)[place];
            const bool read = !pastTheWait(frame) && !excused(record, 2, static_cast<int64_t>(place));
            ringBytesSeen += ringsOf(frame.Run) && frame.RingDamaged && !pastTheWait(frame) ? 1 : 0;
            if (frame.TrueStamp) continue;
            runFrames += ofTheRun(frame) ? 1 : 0;
            if (!badStamp(frame)) {
                outlierStampsRead = outlierStampsRead || read;
                continue;
            }
            runStamps += ofTheRun(frame) ? 1 : 0;
            ++damagedStamps;
            damagedStampsRead = damagedStampsRead || read;
            damagedStampsAllRead = damagedStampsAllRead && read;
        }
    const int excursions = logLinesWith("left the time line");
    EXPECT_LE(excursions, 1) << logText();
    if (excursions == 1 && c.BadRun > 0) {
        const bool runReadWhole = damagedStampsAllRead && runFrames >= c.BadRun;
        EXPECT_EQ(logLinesWith((runReadWhole ? std::to_string(runStamps) : std::string()) +
                               " time stamps of connection 2 (channel"),
                  1)
            << logText();
    }
    const int farAheadLines = logLinesWith("time stamps of connection 2 that are no time or lie far ahead");
    // A run still held back when a server started anew had its configuration loaded again is said as left out
    // unconfirmed (read at once after a hold, its return lay further ahead than the time that passed here, and
    // the load came before the run's own stamps could decide): the damaged stamps read may all be its own.
    const bool cutByTheLoad = c.RestartAt >= 0 && logLinesWith("samples of connection 2 (channel") == 1;
    if (c.BadRun > 0 && excursions == 0 && damagedStampsRead && !cutByTheLoad) {
        EXPECT_EQ(farAheadLines, 1) << logText();
    } else if (c.BadRun > 0 && excursions == 0) {
        EXPECT_LE(farAheadLines, 1) << logText();
    }
    // Outliers said; of the bad stamps, the one stamp 120 s ahead among good ones may be one.
    const int outlierLines = logLinesWith("of connection 2 off the run of their block");
    if (c.OutliersFrom >= 0) {
        if (outlierStampsRead) {
            EXPECT_GT(outlierLines, 0) << logText();
        }
    } else {
        const int bytesEpisodes =
            ringBytesSeen > 0 ? 1 + static_cast<int>(static_cast<double>(ringBytesSeen) * periodMs / 10000) : 0;
        EXPECT_LE(outlierLines, std::max(c.BadRun > 0 ? 1 : 0, bytesEpisodes)) << logText();
    }
}

// The first step comes a few seconds into the run: the monitor data file's first block read may come
// that late on a loaded machine, and a step before it is none the client could see.
const TAcceptanceCase kSchedule[] = {
    {.Name = "TwoConnections2msBackOnePeriod1.9sForward30s",
     .Arguments = {"--connection", "1:2:2", "--connection", "2:1:2", "--clock-step", "3:-0.002",
                   "--clock-step", "6:-1.9", "--clock-step", "9:30"},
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
     .Arguments = {"--connection", "1:2:100", "--connection", "2:1:100", "--block-frames", "10",
                   "--clock-step", "2:-3600", "--clock-step", "4:30"},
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
    // The same with the curves emptied at the switch-on: the first round's frames of the leading connection,
    // written before the switch-off, begin the new time line; taken as written then, the next block lay the
    // whole switch-off ahead ("went forward by 5 s").
    {.Name = "LeadingOfThreeConnections10msFrameByFrameMonitoringOff5_6sOverARecordedView",
     .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                   "--block-frames", "100", "--frame-by-frame", "50"},
     .Connections = 1,
     .UntilSeconds = 14,
     .StepsSeconds = {},
     .Told = {},
     .OffFrom = 3,
     .OffFor = 5.6,
     .RecordedViewWhileOff = true,
     .LeaderWritesOverTheBlock = true},
};

// One program run (one test process) per schedule, its ring road first. A ring row that follows another in
// the same process meets more often the race of the server's first monitor data file against its first
// announced block: the file brings the first frames, and a copy come late at the rings' second block finds
// the leader's frames after them written over, said with the ring's count (lost() excuses the rest of them).
const auto kLeadingStepName = [](const auto& info) {
    return std::get<0>(info.param).Name + "_" + std::get<1>(info.param).Name;
};
INSTANTIATE_TEST_SUITE_P(LeadingConnectionStepBack, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionSteps[0]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
INSTANTIATE_TEST_SUITE_P(LeadingConnectionMonitoringOff, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionSteps[1]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
// Over a recorded view only the rings hold frames of the leading connection written before the switch-off.
INSTANTIATE_TEST_SUITE_P(LeadingConnectionMonitoringOffOverARecordedView, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionSteps[2]),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);

// Two connections, the leading one a lap less a block ahead with damaged stamps of its own: its next lap writes
// a stamp that is no time (+inf), and then 20 stamps 43 min ahead, over the first places of the blocks
// announced before the damaged ones. Before, the next lap's frames after a stamp that is no time were taken for
// the block's own and went to the time line ahead of it, a lap early: the true frames of the blocks after them
// were left out as "190 time stamps ... left the time line for 1.9 s and came back".
const TAcceptanceCase kLeadingConnectionDamaged = {
    .Name = "LeadingOfTwoConnections2msFrameByFrameWithBadStamps",
    .Arguments = {"--connection", "1:2:2", "--connection", "2:2:2", "--block-frames", "100", "--frame-by-frame",
                  "900", "--bad-stamps", "2:1:20"},
    .Connections = 2,
    .UntilSeconds = 8,
    .StepsSeconds = {},
    .Told = {},
    .LeaderWritesOverTheBlock = true};
INSTANTIATE_TEST_SUITE_P(LeadingConnectionDamaged, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingConnectionDamaged),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);

// A 20-ms server of two connections whose block is its whole ring, the first written a second ahead, whose
// clock is set back 30 s while monitoring runs: the leading connection is on its next lap, on the new time
// line, when each block is announced. Before, the ring road handed that lap out ahead of the block and left
// 50 stamps of it out as bad stamps, lost a second of the new time line and told "went back by 29 s".
const TAcceptanceCase kLeadingOfTwo20msBack30s = {
    .Name = "LeadingOfTwoConnections20msFrameByFrameBack30s",
    .Arguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--block-frames", "100",
                  "--frame-by-frame", "50", "--clock-step", "4:-30"},
    .Connections = 1,
    .UntilSeconds = 12,
    .StepsSeconds = {-30},
    .Told = {"went back by 30 s"},
    .LeaderWritesOverTheBlock = true};
INSTANTIATE_TEST_SUITE_P(LeadingOfTwoStepBack, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kLeadingOfTwo20msBack30s),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

// A 20-ms server whose block is its whole ring (announced every 2 s), stepped back 30 s while monitoring is
// off: the ring road told "32 s" when the block that stood announced at the switch-on, up to 2 s old, was
// read as if just written. On the monitor-file road the step was told twice now and then (both connections,
// the same millisecond): a step is matched against every step told.
const TAcceptanceCase kWholeRingBack30sWhileOff = {
    .Name = "TwoConnections20msBack30sWhileMonitoringOff",
    .Arguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--clock-step", "5:-30"},
    .Connections = 2,
    .UntilSeconds = 14,
    .StepsSeconds = {-30},
    .Told = {"went back by 30 s"},
    .OffFrom = 2,
    .OffFor = 8};
INSTANTIATE_TEST_SUITE_P(WholeRingStepWhileOff, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kWholeRingBack30sWhileOff),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

// A 20-ms server of three connections written frame by frame, a block that is its whole ring (announced every
// 2 s), connection 1 six frames ahead of connection 3, all shown; monitoring off for a while and on again a
// little before the next announcement, the clock stepped near it. Forward by 0.5 s at the first frame of the
// next lap (connection 1 has written its first frames over the block announced after the switch-on): a gap,
// nothing told. Before, the log said "went back by 2.5 s" and the curves and online files began anew there.
// Back by 3 s while off, the switch-on 1.2 s after the step: before, told as "1.4 s" or "1.5 s": the time passed
// since the newest held (3.3 s) less the whole-ring block's 2-s run was under the 2-s slack, so the old time line
// stood a period past its newest, as within one run of the server.
const TAcceptanceCase kWholeRingFrameByFrameStepNearTheSwitchOn[] = {
    {.Name = "ThreeConnections20msFrameByFrameForward500msAfterMonitoringOff1_3s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3", "--clock-step", "8:0.5"},
     .Connections = 3,
     .UntilSeconds = 13,
     .StepsSeconds = {0.5},
     .Told = {},
     .OffFrom = 6,
     .OffFor = 1.3,
     .LeaderWritesOverTheBlock = true},
    {.Name = "ThreeConnections20msFrameByFrameBack3sWhileMonitoringOff2_5s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3", "--clock-step", "8:-3"},
     .Connections = 3,
     .UntilSeconds = 14,
     .StepsSeconds = {-3},
     .Told = {"went back by 3.0 s"},
     .OffFrom = 6.7,
     .OffFor = 2.5,
     .LeaderWritesOverTheBlock = true},
};
INSTANTIATE_TEST_SUITE_P(WholeRingFrameByFrameStepNearTheSwitchOn, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kWholeRingFrameByFrameStepNearTheSwitchOn),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
// The same switch-off, the clock set back 0.5 s at the next lap's first frame. The first block after the
// switch-on holds the leading connections' first frames of the next lap over its first places; no round between
// the announcements handed them out ahead of it, so their bytes cannot tell them, and their stamps, behind the
// block's last frame, look like the block's own first frames before a step back inside it. The frame noted at
// the switch-on, the one before the block, tells them apart. Before, the ring road told "went back by 1.5 s" and
// then "0.3 s", and the alarms missed the frames from the switch-on to the step.
const TAcceptanceCase kWholeRingFrameByFrameBackAfterTheSwitchOn =
    {.Name = "ThreeConnections20msFrameByFrameBack500msAfterMonitoringOff1_3s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3", "--clock-step", "8:-0.5"},
     .Connections = 3,
     .UntilSeconds = 13,
     .StepsSeconds = {-0.5},
     .Told = {"went back by 0.5 s"},
     .OffFrom = 6,
     .OffFor = 1.3,
     .LeaderWritesOverTheBlock = true};
INSTANTIATE_TEST_SUITE_P(WholeRingFrameByFrameStepBackAfterTheSwitchOn, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kWholeRingFrameByFrameBackAfterTheSwitchOn),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);

// A 20-ms server of two connections, its clock set back 3 s at the block where connection 1's stamps turn bad
// (no time at the step's frame, then a run 43 min ahead a block later), connection 1 shown alone. Before, the
// step was told, then "went forward by 1.2 s" (the run's length), and the curve began anew after the run: the
// true frames between the step and the run were lost, nothing said.
const TAcceptanceCase kBadStampsAsTheClockStepsBack = {
    .Name = "TwoConnections20msBack3sAsBadStampsBeginOnTheOneShown",
    .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--clock-step", "10:-3", "--bad-stamps",
                  "9.5:1:60"},
    .Connections = 1,
    .UntilSeconds = 17,
    .StepsSeconds = {-3},
    .Told = {"went back by 3.0 s"}};
INSTANTIATE_TEST_SUITE_P(BadStampsAsTheClockStepsBack, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kBadStampsAsTheClockStepsBack),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

// A 1-ms server of two 8-channel connections stepped back 5 s while monitoring is off 4.4 s: the first frames
// after the switch-on lie about half a second behind the newest held (on the monitor-file road past it), well
// short of where the time passed puts the time line; the step is told once, and the time line goes on from the
// step. Before, nothing was told, and the curves never reached the run's end as the step places it: on the
// rings the switch-on's first block was passed over up to the newest held as a block showing again what the
// curve holds, and the rest went on after it as if the time off had not passed; on the monitor-file road the
// first block, past the newest held within the bound the time passed allows, went on from the time line.
const TAcceptanceCase kOffAboutAsLongAsAStepBack = {
    .Name = "TwoConnections1msBack5sWhileMonitoringOff4_4s",
    .Arguments = {"--connection", "1:8:1", "--connection", "2:8:1", "--clock-step", "6:-5"},
    .Connections = 2,
    .UntilSeconds = 13,
    .StepsSeconds = {-5},
    .Told = {"went back by 5"},
    .OffFrom = 3,
    .OffFor = 4.4};
INSTANTIATE_TEST_SUITE_P(OffAboutAsLongAsAStepBack, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kOffAboutAsLongAsAStepBack),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

// A 20-ms server of three connections written frame by frame, its block the whole ring (2 s), connection 1
// written 6 frames ahead of connection 3, the client held a little longer than the ring. The round after the
// hold told the frames the hold cost twice on every connection: as the first frames of the announced block
// written over, and as frames written over while the copy was held (2N said, N lost).
const TAcceptanceCase kWholeRingFrameByFrameHeld[] = {
    {.Name = "ThreeConnections20msFrameByFrameWholeRingHeld2_1s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3"},
     .Connections = 3,
     .UntilSeconds = 9,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 3,
     .HoldFor = 2.1,
     .LeaderWritesOverTheBlock = true},
    // The same server held 3 s across a step of its clock 3 s forward. Before, the first frame handed out past
    // the step lay at another place than its stamp says, taken for a run started anew: "2 frames" said of some
    // 55 lost, the step told as 4.1 s. A connection whose ring held the announced block's last frame alone under
    // the next lap had that lap handed out before it: "went back by 2.0 s" told, a frame handed to the alarms
    // twice. And a connection that read the step inside its block took it for a gap, the time passed in the
    // hold leaving room for it: its curve never began anew.
    {.Name = "ThreeConnections20msFrameByFrameWholeRingHeld3sAcrossAStepForward3s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3", "--clock-step", "4:3"},
     .Connections = 3,
     .UntilSeconds = 10,
     .StepsSeconds = {3},
     .Told = {"went forward by 3"},
     .HoldFrom = 3,
     .HoldFor = 3,
     .LeaderWritesOverTheBlock = true},
    // Held 10 s, five laps of the ring, across the same step (a hold meant to be short that a loaded machine
    // drew out). Before, the poll thread took the rings for silent after twice their span without a block of
    // the copy's, and the monitor data file fed the cycle at the release, the step told as 2.3 s; and the
    // frames the hold cost, counted by the ring's places, were counted a lap short (306 of 406).
    {.Name = "ThreeConnections20msFrameByFrameWholeRingHeld10sAcrossAStepForward3s",
     .Arguments = {"--connection", "1:8:20", "--connection", "2:8:20", "--connection", "3:16:20",
                   "--frame-by-frame", "3", "--clock-step", "6:3"},
     .Connections = 3,
     .UntilSeconds = 16,
     .StepsSeconds = {3},
     .Told = {"went forward by 3"},
     .HoldFrom = 3,
     .HoldFor = 10,
     .LeaderWritesOverTheBlock = true},
};
// Held longer than the monitor data file keeps frames: the server writes it again at every build (1.3 s), and
// the files written during the hold are written again before the client reads them. Their frames are lost, and
// said with their count. (Before, nothing was said: the file road counts no block it never saw.)
const TAcceptanceCase kHeldPastTheMonitorDataFile[] = {
    {.Name = "TwoConnections20msHeld3s",
     .Arguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--block-frames", "10"},
     .Connections = 2,
     .UntilSeconds = 9,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 3,
     .HoldFor = 3},
};
INSTANTIATE_TEST_SUITE_P(HeldPastTheMonitorDataFile, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kHeldPastTheMonitorDataFile),
                                            ::testing::Values(TRoadOf{"Remote", false})),
                         [](const auto& info) { return std::get<0>(info.param).Name; });
INSTANTIATE_TEST_SUITE_P(WholeRingFrameByFrameHeld, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kWholeRingFrameByFrameHeld),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);

// A frame-by-frame server on the rings, all three connections shown, run after another schedule in the same
// process (the online side stopped and started again, as the tests before it leave it). Its connections write
// a second of frames before the first block is announced, and the server answers the monitor request file
// within that second: the monitor data file fed the first frames, and the rings' first block, which starts
// behind them, was taken as the server's clock going back (the frames before it handed to the alarms twice,
// "went back by 1.3 s" told, the curve started anew).
const TAcceptanceCase kFrameByFrameStart = {
    .Name = "ThreeConnections10msFrameByFrameHalfABlockApart",
    .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10", "--block-frames",
                  "100", "--frame-by-frame", "50"},
    .Connections = 3,
    .UntilSeconds = 5,
    .StepsSeconds = {},
    .Told = {},
    .LeaderWritesOverTheBlock = true};

INSTANTIATE_TEST_SUITE_P(StartAfterAnotherSchedule, TimeLineAcceptance,
                         ::testing::Values(TAcceptanceParam{*std::find_if(std::begin(kSchedule), std::end(kSchedule),
                                                                          [](const TAcceptanceCase& row) {
                                                                              return row.Name == "TwoConnections2msRandomBytes";
                                                                          }),
                                                             kRoads[1]},
                                           TAcceptanceParam{kFrameByFrameStart, kRoads[0]}),
                         [](const auto& info) {
                             return std::to_string(info.index) + "_" + std::get<0>(info.param).Name + "_" +
                                    std::get<1>(info.param).Name;
                         });

// A server ended and started anew over new objects while the client is held (a drawing that takes 4 s): its
// old ring is gone with what the old run wrote meanwhile, but the new run's frames that its road still keeps
// when the client goes on are taken, those it no longer keeps are said to be lost, and no step of the clock
// is told. The new run starts late in the hold (its first block still in its ring) or early (it writes more
// than its ring, or one monitor data file, keeps).
const TAcceptanceCase kStartedAnewWhileHeld[] = {
    {.Name = "LeadingOfThreeConnections10msStartedAnewOverNewObjectsLateWhileHeld4s",
     .Arguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                   "--block-frames", "100", "--frame-by-frame", "50"},
     .Connections = 1,
     .UntilSeconds = 9,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 4,
     .LeaderWritesOverTheBlock = true,
     .RestartAt = 5,
     .RestartEnded = true,
     .RestartNewObjects = true,
     .RestartArguments = {"--connection", "1:2:10", "--connection", "2:2:10", "--connection", "3:2:10",
                          "--block-frames", "100", "--frame-by-frame", "50"}},
    {.Name = "OneConnection10msStartedAnewOverNewObjectsEarlyWhileHeld4s",
     .Arguments = {"--connection", "1:2:10", "--block-frames", "100"},
     .Connections = 1,
     .UntilSeconds = 9,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 4,
     .RestartAt = 3,
     .RestartEnded = true,
     .RestartNewObjects = true,
     .RestartArguments = {"--connection", "1:2:10", "--block-frames", "100"}},
    {.Name = "OneConnection10msStartedAnewAfterAPauseLateWhileHeld4s",
     .Arguments = {"--connection", "1:2:10", "--block-frames", "100"},
     .Connections = 1,
     .UntilSeconds = 11.5,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 4,
     .RestartAt = 5,
     .RestartEnded = true,
     .RestartNewObjects = true,
     .RestartPause = 2.5,
     .RestartArguments = {"--connection", "1:2:10", "--block-frames", "100"}},
    {.Name = "TwoConnections1msKilledStartedAnewOverKeptObjectsWithFewerChannelsWhileHeld",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:16:1", "--block-frames", "100"},
     .Connections = 2,
     .UntilSeconds = 7,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 2,
     .RestartAt = 2.5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:1:1", "--connection", "2:16:1", "--block-frames", "100"},
     .ReloadLateBy = 1},
    {.Name = "TwoConnections1msKilledStartedAnewOverKeptObjectsWithMoreChannelsWhileHeld",
     .Arguments = {"--connection", "1:1:1", "--connection", "2:16:1", "--block-frames", "100"},
     .Connections = 2,
     .UntilSeconds = 7,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 2,
     .RestartAt = 2.5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:2:1", "--connection", "2:16:1", "--block-frames", "100"},
     .ReloadLateBy = 1},
    {.Name = "FirstOfTwoConnections1msKilledStartedAnewOverKeptObjectsWithFewerChannelsWhileHeld",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:16:1", "--block-frames", "100"},
     .Connections = 1,
     .UntilSeconds = 7,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 2,
     .RestartAt = 2.5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:1:1", "--connection", "2:16:1", "--block-frames", "100"},
     .ReloadLateBy = 1},
    {.Name = "TwoConnections1msKilledStartedAnewWithoutSharedMemoryWithFewerChannelsWhileTheDrawingHolds",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:16:1", "--block-frames", "100"},
     .Connections = 2,
     .UntilSeconds = 9,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 2,
     .HeldByTheDrawing = true,
     .RestartAt = 2.5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:1:1", "--connection", "2:16:1", "--block-frames", "100"},
     .RestartOnTheOtherRoad = true},
    {.Name = "TwoConnections1msKilledStartedAnewOverKeptObjectsWithFewerChannelsWhileTheDrawingHolds",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:16:1", "--block-frames", "100"},
     .Connections = 2,
     .UntilSeconds = 7,
     .StepsSeconds = {},
     .Told = {},
     .HoldFrom = 2,
     .HoldFor = 2,
     .HeldByTheDrawing = true,
     .RestartAt = 2.5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:1:1", "--connection", "2:16:1", "--block-frames", "100"}},
};

// On the rings the round at the release may read the old run's last lap through its old view: dated the release
// rather than when the server wrote it, the time line stood 3 s short, and the new run's first block, read a moment
// later, was told as "the server's clock went forward by 1.1 s"; its first frames, written over before the new
// ring was read, then went unsaid (the round that read the old lap used the hold up).
INSTANTIATE_TEST_SUITE_P(StartedAnewWhileHeld, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[1]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
// On the rings a round that read the old run's last announcement before the hold took it for the new run's
// once it had the curve data: the leading connection's next lap over the new ring went out a lap ahead of the
// frames it follows (a frame handed out after one 199 frames newer), told as "the server's clock went back by
// 2.0 s".
INSTANTIATE_TEST_SUITE_P(StartedAnewLateWhileHeld, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[0]),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
// A server killed while the client is held and started anew over its kept objects with another channel
// count: the ring of the connection whose layout changed is read again only once the configuration is loaded
// anew, here a second after the release (the last row shows only that connection, as the simulator's
// analysis template does). The new run's first frames written over meanwhile are said with their count.
// Before, the count reached back to the old run's last frame read: "held for 2.7 s ... 1776 frames of
// connection 1 ... lost" where 500 were (the time the server was away counted as frames).
INSTANTIATE_TEST_SUITE_P(StartedAnewWithAnotherLayoutWhileHeld, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[3], kStartedAnewWhileHeld[4],
                                                              kStartedAnewWhileHeld[5]),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);
// The same held by the drawing, whose rounds the copy passes over: the configuration load asked for meanwhile
// runs as the drawing lets go, before the copy's next round, and waits for that round to read what the rings
// announced, in the layout it was written in. Over kept objects the new run resized the ring of the connection
// whose channels changed before that round: the round misses it, and it is read again in the new layout.
INSTANTIATE_TEST_SUITE_P(StartedAnewWithAnotherLayoutWhileTheDrawingHolds, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[7]),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);
// Open: started anew without shared memory. The old run's last block, announced before the kill, is read now
// (before, the load came first, and the ring, still the old run's size, was read no more: ServerRestartTest's
// TheBlockAnnouncedBeforeARestartWithAnotherLayoutIsReadInItsOwn), but read at the release it is dated from then,
// 1.5 s after the server wrote it: "the server's clock went back by 2.1 s" is told, and the new run's first 4 s,
// filed while the rings' silence is judged, are missing from the curves.
INSTANTIATE_TEST_SUITE_P(DISABLED_StartedAnewWithoutSharedMemoryWithAnotherLayoutWhileTheDrawingHolds,
                         TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[6]),
                                            ::testing::Values(TRoadOf{"Rings", true})),
                         kLeadingStepName);
// On the monitor-file road the old run's last data file waited in the folder through the rest of the hold
// and was read at the release, the new run's first one a moment later: measured from their reads, the
// stamps between them (the old run's unfiled frames, the pause, the new run's frames before its first file)
// were told as "the server's clock went forward". Here the server is down 2.5 s within the hold.
INSTANTIATE_TEST_SUITE_P(StartedAnewAfterAPauseWhileHeld, TimeLineAcceptance,
                         ::testing::Combine(::testing::Values(kStartedAnewWhileHeld[2]),
                                            ::testing::Values(TRoadOf{"Remote", false})),
                         kLeadingStepName);

// A server whose clock was set back, killed or ended and started anew with its clock unset (as a server's
// machine keeps it): the new run's clock stands the step ahead of the old run's. The new run's first block is
// measured against where the old time line stands by the time that passed here: a step within the slack is a
// gap (as a run going on would show it), a larger one is told once with its size. Before, a 1-ms server back
// 5 s, ended and started anew a second later, was told as "went forward by 6.1 s": the time it was away, less
// than the slack, was counted into the step.
const TAcceptanceCase kStartedAnewUnstepped[] = {
    {.Name = "TwoConnections20msBack1_9sKilledStartedAnewAt1ms",
     .Arguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--block-frames", "100", "--clock-step",
                   "4:-1.9"},
     .Connections = 2,
     .UntilSeconds = 20,
     .StepsSeconds = {-1.9},
     .Told = {"went back by 1.9 s"},
     .RestartAt = 16,
     .RestartPause = 0.3,
     .RestartArguments = {"--connection", "1:2:1", "--connection", "2:2:1", "--block-frames", "100"}},
    {.Name = "TwoConnections1msBack5sEndedStartedAnew",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:2:1", "--block-frames", "100", "--clock-step",
                   "3:-5"},
     .Connections = 2,
     .UntilSeconds = 11,
     .StepsSeconds = {-5, 5},
     .Told = {"went back by 5.0 s", "went forward by 5.0 s"},
     .RestartAt = 7,
     .RestartEnded = true,
     .RestartPause = 1,
     .RestartArguments = {"--connection", "1:2:1", "--connection", "2:2:1", "--block-frames", "100"}},
    {.Name = "TwoConnections20msBack3sKilledStartedAnew",
     .Arguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--block-frames", "100", "--clock-step",
                   "4:-3"},
     .Connections = 2,
     .UntilSeconds = 14,
     .StepsSeconds = {-3, 3},
     .Told = {"went back by 3.0 s", "went forward by 3.0 s"},
     .RestartAt = 10,
     .RestartArguments = {"--connection", "1:2:20", "--connection", "2:2:20", "--block-frames", "100"}},
};

INSTANTIATE_TEST_SUITE_P(StartedAnewUnstepped, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kStartedAnewUnstepped), ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);
// The 20-ms run started anew at once had its first block of 2 s read 4 s after the old run's newest frame held
// (the old run's last block was never announced or filed): its first stamp lay within the bound, its newest 1 s
// beyond it. Before, only the first stamp was bounded, and the 3-s step went on as a gap, never told.
// The 20-ms run on the monitor-file road started anew at 1 ms was told "went forward by 3.8 s": the old run's
// 2-s blocks reach their data files later after their newest frame than the new run's do, and the time passed
// between the two files' moments falls short of that between the frames by the difference. Across the load
// the old time line stands anywhere within the slack of where the time passed puts it.

// A server killed and started anew with its clock set back from where the old one stood (the new run's first frame
// stands the step behind where the old clock would stand by then): the step is told once with its size and every
// frame kept, the new run's first on. The road tells the run started anew (its configuration written again, its
// ring written from its first place again): the old time line ended with the old run, and the new run's first
// block is measured by the time that passed, however short the server was away. Before, that time counted only
// once it was longer than the slack: a 4-s step across a pause of 1.5 s after a 1-ms run was told as 2.4 s, after
// a 0.5-s pause (started anew at 5 ms) as 3.3 s; a 1-ms run started anew at 5 ms had its first blocks, behind the
// newest held, passed over as shown again after the configuration load; and on the monitor-file road a 5-ms run's
// first filed stamps, a few frames past the old newest held, went on as a gap, nothing told. And on a loaded
// machine, where the 1-ms run started anew at 5 ms came a few tenths of a second late, its run of stamps crossed
// the old run's in the ring's first block: the ring copy took its first 23 to 82 frames for the next lap written
// over the block, lost to the curve and the online file (which begin with the new time line, so only the alarms
// showed it) and to the alarms.
const TAcceptanceCase kStartedAnewStepped[] = {
    {.Name = "TwoConnections5msKilledStartedAnewBack4s",
     .Arguments = {"--connection", "1:2:5", "--connection", "2:2:5"},
     .Connections = 2,
     .UntilSeconds = 12,
     .StepsSeconds = {-4},
     .Told = {"went back by 4.0 s"},
     .RestartAt = 6,
     .RestartPause = 1.5,
     .RestartArguments = {"--connection", "1:2:5", "--connection", "2:2:5", "--clock-step", "0:-4"}},
    {.Name = "TwoConnections1msKilledStartedAnewAt5msBack4s",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:2:2"},
     .Connections = 2,
     .UntilSeconds = 12,
     .StepsSeconds = {-4},
     .Told = {"went back by 4.0 s"},
     .RestartAt = 6,
     .RestartPause = 1.5,
     .RestartArguments = {"--connection", "1:2:5", "--connection", "2:2:5", "--clock-step", "0:-4"}},
    {.Name = "TwoConnections1msKilledStartedAnewAt5msAfterAHalfSecondBack4s",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:2:2"},
     .Connections = 2,
     .UntilSeconds = 11,
     .StepsSeconds = {-4},
     .Told = {"went back by 4.0 s"},
     .RestartAt = 6,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:2:5", "--connection", "2:2:5", "--clock-step", "0:-4"}},
    {.Name = "TwoConnections1msKilledStartedAnewBack4s",
     .Arguments = {"--connection", "1:2:1", "--connection", "2:2:2"},
     .Connections = 2,
     .UntilSeconds = 12,
     .StepsSeconds = {-4},
     .Told = {"went back by 4.0 s"},
     .RestartAt = 6,
     .RestartPause = 1.5,
     .RestartArguments = {"--connection", "1:2:1", "--connection", "2:2:2", "--clock-step", "0:-4"}},
};
INSTANTIATE_TEST_SUITE_P(StartedAnewStepped, TimeLineAcceptance,
                         ::testing::Values(TAcceptanceParam{kStartedAnewStepped[0], kRoads[0]},
                                           TAcceptanceParam{kStartedAnewStepped[0], kRoads[1]},
                                           TAcceptanceParam{kStartedAnewStepped[1], kRoads[0]},
                                           TAcceptanceParam{kStartedAnewStepped[2], kRoads[0]},
                                           TAcceptanceParam{kStartedAnewStepped[3], kRoads[0]},
                                           TAcceptanceParam{kStartedAnewStepped[3], kRoads[1]}),
                         kLeadingStepName);
// A 1-ms run started anew at 5 ms on the monitor-file road, 1.5 s or 0.5 s later, is told 0.4 s long ("went back
// by 4.4 s", in every run): the old time line's newest dates from the old run's last data file, the new run's
// first block from its own, and the two lag their newest frames by different times. The server writes its frames
// a block of 100 at a time and files as a burst begins: a file's date lies 0.11 to 0.18 s past its newest stamp
// in the 1-ms run, 0.51 to 0.58 s in the 5-ms run (measured, the step taken off). No file tells that lag apart
// from the server's clock, which the step moves, and the new run's first block comes with one file of that run:
// the row allows the difference of the two runs' blocks (toldAcrossTheRestart).
INSTANTIATE_TEST_SUITE_P(StartedAnewSteppedAtAnotherPeriodOnTheMonitorFile, TimeLineAcceptance,
                         ::testing::Values(TAcceptanceParam{kStartedAnewStepped[1], kRoads[1]},
                                           TAcceptanceParam{kStartedAnewStepped[2], kRoads[1]}),
                         kLeadingStepName);
// The same while the client is held across the restart (1.85 s: the server killed as the hold begins and started
// anew a second later over its kept objects with more channels, its clock set back 3 s): the configuration is
// loaded anew after the release, and the new run's first block is measured by the time that passed since the old
// run's newest was taken, the hold with it. (Before, the test started the server anew twice when the restart fell
// on the hold's first moment: once as its moment came, not yet held, and once more by the hold, with no
// arguments. The run the client read had its clock unset, its stamps lay where the time passed put the time
// line, and no step was there to tell.)
const TAcceptanceCase kStartedAnewSteppedWhileHeld = {
    .Name = "OneConnection1msKilledStartedAnewWithMoreChannelsBack3sWhileHeld",
    .Arguments = {"--connection", "1:8:1"},
    .Connections = 1,
    .UntilSeconds = 10,
    .StepsSeconds = {-3},
    .Told = {"went back by 3.0 s"},
    .HoldFrom = 4,
    .HoldFor = 0.85,  // after the pause, which the hold takes in
    .RestartAt = 4,
    .RestartPause = 1,
    .RestartArguments = {"--connection", "1:12:1", "--clock-step", "0:-3"},
    .ReloadLateBy = 0.5};
INSTANTIATE_TEST_SUITE_P(StartedAnewSteppedWhileHeld, TimeLineAcceptance,
                         ::testing::Values(TAcceptanceParam{kStartedAnewSteppedWhileHeld, TRoadOf{"Rings", true}}),
                         kLeadingStepName);

// A server whose clock was set back, ended and started anew on the other road with its clock unset (a
// server with shared memory started without it, or the other way round), and in the later rows started anew
// once more on the first road, in the last with the client held (a long drawing) as that run begins. The road
// change tells the forward step as a restart on one road does, and the rings taken back after a run on the
// monitor data file lose nothing. Before, the step to the monitor-file road went untold (the online files went
// on across it as across a gap); and the rings taken back by a round the hold made late said "the copy was held
// for 17.9 s, longer than the ring holds: 14000 frames of connection 1 ... lost" of a new run that had written
// a few hundred, as in the program against the simulator (8 and 16 channels at 1 and 2 ms). From the rings to the
// monitor-file road the new run's first data files, written while the rings' silence was judged, go onto the
// time line when the file takes over; before, its first 2.4 to 3 s were dropped without a line (the later rows
// kill the server and start it anew with another layout). Back on the rings at a longer period over the kept
// objects, the old run's frames that the new run has not written over yet are never handed out; before, the
// copy chose the rings' frames after those it handed out before the file took over, and handed 500 of the old
// run's out as new, said "off the run of their block" (now and then "the server's clock went back by 0.2 s").
const TAcceptanceCase kStartedAnewOnTheOtherRoad[] = {
    {.Name = "TwoConnections1and2msBack4sEndedStartedAnewOnTheOtherRoad",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:16:2", "--clock-step", "4:-4"},
     .Connections = 2,
     .UntilSeconds = 14,
     .StepsSeconds = {-4, 4},
     .Told = {"went back by 4.0 s", "went forward by 4.0 s"},
     .RestartAt = 8,
     .RestartEnded = true,
     .RestartPause = 1,
     .RestartArguments = {"--connection", "1:8:1", "--connection", "2:16:2"},
     .RestartOnTheOtherRoad = true},
    {.Name = "TwoConnections1and2msBack4sEndedStartedAnewOnTheOtherRoadAndBack",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:16:2", "--clock-step", "4:-4"},
     .Connections = 2,
     .UntilSeconds = 30,
     .StepsSeconds = {-4, 4},
     .Told = {"went back by 4.0 s", "went forward by 4.0 s"},
     .RestartAt = 8,
     .RestartEnded = true,
     .RestartPause = 1,
     .RestartArguments = {"--connection", "1:8:1", "--connection", "2:16:2"},
     .RestartOnTheOtherRoad = true,
     .AgainAt = 24,
     .AgainArguments = {"--connection", "1:8:1", "--connection", "2:16:2"}},
    {.Name = "TwoConnections1and2msBack4sEndedStartedAnewOnTheOtherRoadAndBackHeldAsItIsBack",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:16:2", "--clock-step", "4:-4"},
     .Connections = 2,
     .UntilSeconds = 30,
     .StepsSeconds = {-4, 4},
     .Told = {"went back by 4.0 s", "went forward by 4.0 s"},
     .HoldFrom = 25,
     .HoldFor = 0.5,
     .RestartAt = 8,
     .RestartEnded = true,
     .RestartPause = 1,
     .RestartArguments = {"--connection", "1:8:1", "--connection", "2:16:2"},
     .RestartOnTheOtherRoad = true,
     .AgainAt = 24,
     .AgainArguments = {"--connection", "1:8:1", "--connection", "2:16:2"}},
    {.Name = "TwoConnections1and2msKilledStartedAnewOnTheOtherRoadWithFewerChannels",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:16:2"},
     .Connections = 2,
     .UntilSeconds = 14,
     .StepsSeconds = {},
     .Told = {},
     .RestartAt = 6,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:4:1", "--connection", "2:16:2"},
     .RestartOnTheOtherRoad = true},
    {.Name = "TwoConnections1and2msOnTheOtherRoadWithFewerChannelsAndBackAtLongerPeriods",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:16:2"},
     .Connections = 2,
     .UntilSeconds = 24,
     .StepsSeconds = {},
     .Told = {},
     .RestartAt = 5,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:4:1", "--connection", "2:16:2"},
     .RestartOnTheOtherRoad = true,
     .AgainAt = 14,
     .AgainArguments = {"--connection", "1:8:2", "--connection", "2:16:4"}},
    {.Name = "TwoConnections1msOnTheOtherRoadWithFewerChannelsAndBackAt2ms",
     .Arguments = {"--connection", "1:8:1", "--connection", "2:8:1"},
     .Connections = 2,
     .UntilSeconds = 24,
     .StepsSeconds = {},
     .Told = {},
     .RestartAt = 4.4,
     .RestartPause = 0.5,
     .RestartArguments = {"--connection", "1:4:1", "--connection", "2:8:1"},
     .RestartOnTheOtherRoad = true,
     .AgainAt = 14,
     .AgainArguments = {"--connection", "1:8:2", "--connection", "2:8:2"}},
};
INSTANTIATE_TEST_SUITE_P(StartedAnewOnTheOtherRoad, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kStartedAnewOnTheOtherRoad),
                                            ::testing::ValuesIn(kRoads)),
                         kLeadingStepName);

// Open: a server on the rings killed and started anew without shared memory with another layout some seconds
// later, killed again and started anew on the rings with the first layout, over its kept objects or new ones,
// the table of its rings loaded a second late (as on a main window busy drawing). The new run's frames all
// reach the time line, but the round that reads its rings once their table is loaded says "the copy was held
// for 15.0 s, longer than the ring holds: 6000 frames of connection 1 ... lost" of frames that were not lost:
// the hold of a ring that missed the copy's place, measured from a moment before the file's run. Over new
// objects the new status map bounds that hold now (the time a server was away is no hold), and that row
// passes; over kept objects the status map stands, and nothing yet tells the copy when the new run began. In
// the program, the same schedule lost the new run's first block now and then without a line; these rows have
// not shown that yet.
const TAcceptanceCase kFromTheFileOntoOtherRings[] = {
    {.Name = "TwoConnections2msKilledOntoTheFileWithThreeAt5msAndBackOnKeptRingsWithTwoAt2ms",
     .Arguments = {"--connection", "1:8:2", "--connection", "2:8:2"},
     .Connections = 2,
     .UntilSeconds = 22,
     .StepsSeconds = {},
     .Told = {},
     .RestartAt = 4.75,
     .RestartPause = 6,
     .RestartArguments = {"--connection", "1:4:5", "--connection", "2:6:5", "--connection", "3:8:5"},
     .ReloadLateBy = 1,
     .RestartOnTheOtherRoad = true,
     .AgainAt = 12.5,
     .AgainArguments = {"--connection", "1:8:2", "--connection", "2:8:2"}},
    {.Name = "TwoConnections2msKilledOntoTheFileWithThreeAt5msAndBackOnNewRingsWithTwoAt2ms",
     .Arguments = {"--connection", "1:8:2", "--connection", "2:8:2"},
     .Connections = 2,
     .UntilSeconds = 22,
     .StepsSeconds = {},
     .Told = {},
     .RestartAt = 4.75,
     .RestartNewObjects = true,
     .RestartPause = 6,
     .RestartArguments = {"--connection", "1:4:5", "--connection", "2:6:5", "--connection", "3:8:5"},
     .ReloadLateBy = 1,
     .RestartOnTheOtherRoad = true,
     .AgainAt = 12.5,
     .AgainArguments = {"--connection", "1:8:2", "--connection", "2:8:2"}},
};
INSTANTIATE_TEST_SUITE_P(DISABLED_StartedAnewFromTheFileOntoOtherRings, TimeLineAcceptance,
                         ::testing::Combine(::testing::ValuesIn(kFromTheFileOntoOtherRings),
                                            ::testing::Values(TRoadOf{"Rings", true})),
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
// road, a server that falls behind, and a server ended or killed and started anew. Every schedule is checked
// as the rows above are.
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
    bool frameByFrame = false;
    if (c.Connections > 1 && chance(0.5)) {
        frameByFrame = true;
        const int lag = pick(0, 1, block / 2);
        c.Arguments.insert(c.Arguments.end(), {"--frame-by-frame", std::to_string(lag)});
        c.LeaderWritesOverTheBlock =
            (block < ringFrames && lag * (c.Connections - 1) == ringFrames - block) ||
            (block == ringFrames && lag > 0);
    }
    // The events, each at least 3 s after the one before; a long period needs a few of its frames more.
    const double settle = std::max(2.0, 4.0 * periodMs / 1000.0);
    double at = 2;
    double lastStepAt = -1;
    double shift = 0;  // where the server's clock stands against the time, by the steps so far
    double shiftBefore = 0;  // and where it stood before the last step
    const int steps = periodMs >= 1000 ? pick(0, 1) : pick(0, 1, 1, 2);
    for (int k = 0; k < steps; ++k) {
        const bool back = chance(0.8);
        // A step back of less than a period leaves the stamps rising, a frame a little early: none that a
        // client could tell. Steps are of one period or more.
        const double by = back ? -std::max(pick(periodMs / 1000.0, 0.3, 1.9, 2.5, 10.0, 30.0, 3600.0), periodMs / 1000.0)
                               : pick(30.0, 3600.0);
        // A lone connection's clock stepped and stepped back to within the slack of where it stood before
        // the confirmation came is a run of bad stamps to any reader (no other connection tells otherwise):
        // the step back comes once the first was confirmed.
        if (c.Connections == 1 && lastStepAt >= 0 && std::fabs(shift + by - shiftBefore) <= kTimeLineSlackMs / 1000)
            at = std::max(at, lastStepAt + kStepConfirmMs / 1000 + 1);
        shiftBefore = shift;
        shift += by;
        c.Arguments.insert(c.Arguments.end(), {"--clock-step", std::to_string(at) + ":" + std::to_string(by)});
        c.StepsSeconds.push_back(by);
        lastStepAt = at;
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
        // A server's run of bad stamps lasts 3 s at most (the time lines confirm a lone run after 3.5 s).
        c.BadRun = std::min(pick(20, 300, 1500), 3000 / periodMs);
        c.Arguments.insert(c.Arguments.end(),
                           {"--bad-stamps", std::to_string(between(1, at)) + ":2:" + std::to_string(c.BadRun)});
    }
    // Random bytes last 6 s at most, as long as 300 frames of 20 ms: they end within a few seconds of the
    // schedule's end, and the curve of the connection they cover reaches its end frame soon after (drawn as
    // 300 frames of 1 s, they lasted past any wait).
    if (c.Connections >= 2 && chance(0.2))
        c.Arguments.insert(c.Arguments.end(),
                           {"--random-bytes", std::to_string(between(1, at)) + ":2:" +
                                                  std::to_string(std::min(pick(20, 300), 6000 / periodMs))});
    // Monitoring off, or the client held, after the events (a step while the client does not read is a row
    // of its own above: what it is told then depends on how late the read after it comes).
    if (chance(0.2)) {
        c.OffFrom = at;
        c.OffFor = between(2, 4);
    } else if (chance(0.3)) {
        c.HoldFrom = at;
        c.HoldFor = between(0.5, 4);
    }
    static const TRoadOf roads[] = {{"Rings", true}, {"Remote", false}};
    const TRoadOf road = roads[chance(0.5) ? 0 : 1];
    if (lastStepAt >= 0) {
        // A step reaches the client at the end of its block: it comes at the first block from its second on
        // (the schedule counts from a block's first frame), and that block is announced on the rings once
        // written. The monitor data file has it later still: the block is written at its end when written in
        // a burst, and the server files what it collected at its next file, no sooner than its next burst.
        // Monitoring off, or the client held, comes after the client could read it (a step the client could
        // not read before is a row of its own above); one moved for it comes 2 s later still, for the
        // server's files and the client's reads that come late on a loaded machine. The run waits besides
        // until the client read it (lastStepRead): when the server's files come no schedule knows.
        const double blockSeconds = block * periodMs / 1000.0;
        const double stepBlockAt = std::ceil(lastStepAt / blockSeconds - 1e-9) * blockSeconds;
        const double fileSeconds = kMonitorFileMs / 1000;
        const double filedAt = frameByFrame ? stepBlockAt + fileSeconds
                                            : stepBlockAt + blockSeconds + std::max(fileSeconds, blockSeconds);
        const double readable = (road.Rings ? stepBlockAt + blockSeconds : filedAt) + 0.5;
        const auto after = [&](double from) { return from < readable ? readable + 2 : from; };
        if (c.OffFor > 0) c.OffFrom = after(c.OffFrom);
        if (c.HoldFor > 0) c.HoldFrom = after(c.HoldFrom);
    }
    c.UntilSeconds = std::max({at, c.OffFrom + c.OffFor, c.HoldFrom + c.HoldFor}) + settle;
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
    // The server ended or killed after the rest of the schedule and started anew, over its kept objects or
    // new ones, with its period or channels changed or not, its clock where the old one stood (drawn from a
    // stream of its own too).
    std::mt19937_64 restart(seed ^ 0x9e3779b97f4a7c15ull);
    if (std::bernoulli_distribution(0.35)(restart)) {
        const auto pickOf = [&](auto... options) {
            const std::array values{options...};
            return values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(restart)];
        };
        c.RestartAt = c.UntilSeconds;
        c.RestartEnded = std::bernoulli_distribution(0.5)(restart);
        c.RestartNewObjects = std::bernoulli_distribution(0.5)(restart);
        c.RestartPause = pickOf(0.0, 0.0, 0.5, 2.5);
        const bool newPeriod = std::bernoulli_distribution(0.3)(restart);
        const int newPeriodMs = newPeriod ? pickOf(1, 2, 10, 20) : periodMs;
        const int newChannels = std::bernoulli_distribution(0.3)(restart) ? pickOf(1, 4) : 2;
        for (int k = 1; k <= c.Connections; ++k)
            c.RestartArguments.insert(c.RestartArguments.end(),
                                      {"--connection", std::to_string(k) + ":" + std::to_string(newChannels) + ":" +
                                                           std::to_string(newPeriodMs)});
        const int newRing = std::max(100, (2000 / newPeriodMs - 10 + 99) / 100 * 100);
        const int newBlock = newRing % block == 0 && block * newPeriodMs <= 2000 ? block : 10;
        c.RestartArguments.insert(c.RestartArguments.end(), {"--block-frames", std::to_string(newBlock)});
        const auto lag = std::find(c.Arguments.begin(), c.Arguments.end(), "--frame-by-frame");
        if (lag != c.Arguments.end() && newPeriodMs == periodMs && newBlock == block)
            c.RestartArguments.insert(c.RestartArguments.end(), {"--frame-by-frame", *(lag + 1)});
        const double shift = std::accumulate(c.StepsSeconds.begin(), c.StepsSeconds.end(), 0.0);
        if (shift != 0) c.RestartArguments.insert(c.RestartArguments.end(), {"--clock-step", "0:" + std::to_string(shift)});
        c.UntilSeconds += c.RestartPause + std::max(3.0, 4.0 * newPeriodMs * newBlock / 1000.0);
    }
    return {c, road};
}

// The seeds CI runs; scripts/explore-time-lines.sh runs others (QOR_EXPLORE_SEEDS, a comma-separated list,
// replaces these).
std::vector<TAcceptanceParam> ExploredSchedules() {
    // 8270368679286: a 2-ms server whose block is its whole ring, stepped back one period; 30804949119893
    // and 24266529465225: one connection stepping twice, 3 s apart (1 ms on the rings, 100 ms on the monitor
    // data file). Servers started anew: 7043677495052 (rings, 100 ms ended after a switch-off and
    // started at 1 ms over its kept objects), 27477211912642 (rings, three 10-ms connections written frame by
    // frame in one-frame blocks, killed and started over new objects), 9406604764847 (monitor data file, 2 ms
    // killed and started at 10 ms), 18028934886267 (rings, 20 ms an hour ahead with random bytes, ended and
    // started over its kept objects with four channels a connection).
    // 17804286765009: three connections of 100 ms on the monitor data file, back 0.3 s, then the server falls
    // behind and the client is held before the step is confirmed; 33140339064926: one connection of 2 ms on
    // the rings, back 0.3 s, then the client held longer than the ring keeps frames.
    // 4865026560910: two 1-ms connections written frame by frame on the monitor data file, stepped an hour
    // ahead, outliers 1.5 s behind, then the client held 2.7 s (real frames were left out around the
    // outliers); 17795789265198: one 100-ms connection on the monitor data file stepping twice, switched off
    // and on (a stale first block told a third step at the switch-on), then ended and started over its kept
    // objects. 9570099804225: two 20-ms connections on the rings whose block is the whole ring, the client held
    // 2.9 s (the first frames of a lap, written after the block over its first places, were left to the next
    // block, and written over before it came). 32674739227255: one 100-ms connection on the monitor data file,
    // back 1.9 s, switched off 3 s later, before the step was confirmed (its samples were let go at the
    // switch-on and the step never told). 32858089789790: three 10-ms connections written frame by frame half
    // a block apart, ended and started anew over its kept objects (its first rounds, run after another
    // schedule in one process, took the monitor data file's first frames and then the rings' first block
    // behind them as a step back). 26148891967987 (one 100-ms connection on the monitor data file, switched off
    // and on, killed and started over its kept objects at 1 ms) and 20804833562762 (two 1-s connections on
    // the monitor data file, ended and started over new objects at 10 ms): read with the old period, 1.3 to
    // 2.6 s of the new run were left out; later, under load, the frames the new run wrote before its server
    // read the request file (never in a data file) were counted lost by the old run's period.
    // 12287946051080: two 1-ms connections on the monitor data file written frame by frame, forward 30 s with
    // damaged stamps on connection 2 right after the step (one 120 s ahead, 20 stamps 43 min ahead): its new
    // time line began behind them, 120 frames late, and the step was told twice. 33790978604731: two 1-s
    // connections on the monitor data file written frame by frame, the client held 3.8 s: the data file the
    // server wrote during the hold, written over before it was read, held frames from before the hold, which
    // were counted lost. 9603885484414: three 20-ms connections on the monitor data file whose block (2 s) is
    // the whole ring, back 0.3 s, a bad-stamp run, switched off, killed and started over its kept objects (the
    // switch-off came before the server had filed the step's block: it was never read, and never told; the
    // bad-stamp run, cut by the switch-off and the kill, is said by what the client read of it).
    // 17725427891005: one 2-ms connection on the rings whose block is the whole ring, back one period,
    // switched off before the step was confirmed (its samples were left out, judged by the old block the
    // switch-on served first, and the step never told). 9811964125069: two 20-ms connections on the rings
    // in blocks of 50, back 10 s and an hour, then bad stamps of connection 2 (the copy passed the block's
    // frames whose stamp is no time over in silence: never said). 22365834099784: three 2-ms connections
    // on the monitor data file whose block is the whole ring, back 2.5 s, outliers 43 min ahead, 300 bad
    // stamps, random bytes (the explorer took a lone outlier, said as one, for a bad stamp of the run and
    // asked for the bad stamps' line; and asked for bad stamps written after the frames its wait ended at).
    // 10524323666079: two 10-ms connections on the rings
    // whose block is the whole ring, back 2.5 s and 1.9 s, then switched off (the monitor data file's block
    // from before the switch-off, served first at the switch-on, was judged against the run held back and
    // the run's 200 samples of each connection were left out; and the switch-off came as the step's block
    // was announced, before the client could read it).
    // 31473053304751: one 100-ms connection on the rings in 10-frame blocks, back 30 s, switched off before
    // the step was confirmed (the monitor data file's block read at the switch-on, before the rings took
    // over again, held the old time line's last second and the run's first: the run's 20 samples were left
    // out, 10 stamps said as outliers and the step told as 35 s). 7150256887980: one 1-s connection on the
    // monitor data file, back 1.9 s, switched off 2.3 s, ended and started over new objects (the run's three
    // stamps were too few to be followed across the switch-off, and the one-stamp block after it was taken
    // for a return: the step never told). 35092507941552: one 100-ms connection on the monitor data file,
    // back an hour, ended and started over new objects at 20 ms (the run was judged by the new period across
    // the restart: its 30 samples left out, the step told as 3598 s, the new time line begun late).
    // 10346014842907: two 10-ms connections on the monitor data file a second apart, forward an hour, 300 bad
    // stamps, switched off (the wait asked for a frame whose stamp the server damaged, never held).
    // 31833455440984: two 1-ms connections on the rings in 200-frame blocks, a run of 1500 stamps 43 min ahead
    // on connection 2 that the server's clock, set back an hour, moved with it (the run was told as a step
    // forward by 2580 s, the hour twice and the return as a step back). 32304848285112: two 20-ms connections
    // on the monitor data file, back an hour and one period, outliers 1.5 s ahead, bad stamps, killed and
    // started over new objects at 2 ms (an outlier among the run one period back cut it short on connection 2,
    // and connection 1's run, judged by the new run's period, was left out as held back: the step never told).
    // Held longer than the ring on the rings, where the copy had not read the frames of its last round's time (its
    // round is 50 ms) when held, nor read the ring at the very moment of the release (the explorer asked it to have
    // read up to the announced block, and to read again within two blocks): 5681742304762 (one 1-ms connection in
    // one-frame blocks, back 10 s twice, the server falling behind 1 s, held 3.8 s), 29780476277731 (two 10-ms
    // connections in blocks of 10 frames, outliers 43 min ahead, held 3.1 s, killed and started over its kept objects),
    // 10759429901348 (two 2-ms connections written frame by frame, outliers 43 min ahead and a bad-stamp run, held 4 s;
    // besides, connection 2's run one period back went on across an outlier by two periods, taken for its return: 14
    // stamps said as bad stamps, the step followed late) and 3085399732056 (two 1-ms connections in one-frame blocks,
    // back 2.5 s and an hour, random bytes, held 2.1 s; besides, a round that found connection 2's good frames, then
    // random bytes up to and over the announced block, left the good frames out).
    // 9513972193994: two 10-ms connections on the monitor data file in 10-frame blocks, back 1.9 s, forward an
    // hour, outliers 1.5 s ahead, a run of bad stamps 43 min ahead on connection 2 0.7 s after the hour (drawn
    // 15 s long before runs were held to 3 s, it lasted past kStepConfirmMs and was told as a step; the
    // outliers among connection 2's new time line before the run made it begin anew behind each: 26 frames
    // late, the hour told twice; a jump held back at a block's end, a gap, went with the part of the next
    // block before the step on the new time line). 4564527150456: two 10-ms connections on the monitor data
    // file, back 1.9 s, forward an hour, bad stamps, switched off (where the step's block was read only after
    // the switch-on, connection 1's first data file began 27 frames after connection 2's: the hour told
    // twice). 28414386632820: two 2-ms connections on the rings, back one period, outliers 1.5 s behind, a
    // bad-stamp run while the server fell behind and the client was held (the explorer counted the run's
    // frames that carry an outlier's stamp as bad stamps, and asked for 300 where the client said 297).
    // 5973146372967: three 2-ms connections on the monitor data file in 1000-frame blocks, forward an hour and
    // 30 s, an outlier 1.5 s ahead in the middle of the block that begins 30 s ahead (it joined the run off the
    // time line as its newest, and the frames after it began the run anew: connection 2's new time line began
    // 500 frames late and the step was told three times). 21610594414698: three 2-ms connections on the monitor
    // data file written frame by frame, back 0.3 s, 1500 bad stamps of connection 2 that the server's clock,
    // set back one period, moved with it (that block counted as on the old time line for the other
    // connections: the run was cut at the step, 539 of its stamps left out without a word, and connection 2's
    // time line never stepped; later, under load, where the client's first read came a block later and the run
    // began in the block that confirmed the 0.3 s, nothing had refuted it by the one-period step: taken as a step
    // forward by 2580 s that the stamps left for another).
    // 4678459453411: three 100-ms connections on the monitor data file in 10-frame
    // blocks, back 30 s and 10 s, the server falling behind 1.3 s, killed and started over its kept objects 40 s
    // back (the explorer asked for frames 110..116, 7 frames more than one data file's time before the kill: a
    // server killed between building a block and writing it leaves that block's 20 frames and the 10 it
    // collected after in no data file; it now asks for what the data file left at the kill held).
    // 340591845291: two 20-ms connections on the rings written frame by frame whose block is the whole ring,
    // back 2.5 s with a bad-stamp run, killed and started over new objects (the frames of a lap after the
    // step, or after a stamp that is no time, were left to their block and written over when its round came
    // late; and a new run's first frames that the ring no longer held at its first block were asked for).
    // 502747735207: two 20-ms connections on the rings a second apart whose block is the whole ring, back 10 s
    // and an hour, ended and started over new objects (the new run's frames written over before its first
    // block was announced were asked for, and those before the monitor data file's first block where the
    // rings fell silent that long).
    // 25395650164217: one 1-ms connection on the rings in one-frame blocks, back 2.5 s, the server falling
    // behind, switched off before the step was confirmed (under load the run's 1900 to 2800 samples were left
    // out as held back and the step never told: the monitor data file's last block from before the switch-off,
    // read first at the switch-on, and a ring block read after a long wait for the curve data each dated the
    // run later than the server wrote it, and the rings after the switch-off no longer went on from it).
    // 17791201308948: two 2-ms connections on the rings written frame by frame in 200-frame blocks, back 1.9 s
    // and 10 s, outliers 1.5 s ahead (an outlier in the middle of the block that begins 10 s back joined the run
    // off the time line, as for 5973146372967: the step told twice, as 10 s and 9.8 s, 100 frames lost).
    // 22865577076597: three 1-ms connections on the rings in one-frame blocks, back 0.3 s and 2.5 s, 300 bad
    // stamps on connection 2 that end as the clock goes back 0.3 s, held, ended and started over its kept
    // objects (connection 2's stamps came back a period after its newest and refuted the step the others
    // showed: their 3000 samples left out as an excursion, the 0.3 s never told).
    // 16495985526203: one 100-ms connection on the rings in 10-frame blocks, back 1.9 s twice, switched off
    // 2.9 s (the second step was once never told; no mend of its own: it passed 20 of 20 runs, two at once on
    // the shared machine, ten of them beside a build of the program, load 4 to 9).
    // 3: two 20-ms connections on the rings written frame by frame in one-frame blocks, back 1.9 s, random
    // bytes (now and then the good frame before the bytes, which reached up to the announced block, was left
    // out as one that does not lead up to it). 5598118869866: two 10-ms connections on the rings whose block
    // is the whole ring, back 2.5 s at a lap's first frame (the rounds between the announcements stopped at
    // the step, and a round that read the next block late, under load, found the lap's first frames written
    // over: the new time line began late and those frames never reached the alarms).
    // 15550691434435: three 1-ms connections on the rings written frame by frame in 10-frame blocks, forward
    // 30 s, outliers 1.5 s ahead, 20 bad stamps, switched off (an outlier followed by the run 43 min ahead was
    // taken: the time line stood 1.5 s ahead, outliers went to the alarms, a false step told; the run's stamps
    // of no time in blocks the copy missed were lost unsaid). 9163146633254: two 10-ms connections on the rings
    // in blocks of 10, a run of bad stamps 43 min ahead on connection 2, switched off, killed and started over
    // its kept objects (drawn 15 s long before runs were held to 3 s, the time line rightly took it as a new
    // time line after 3.5 s).
    // 15660284871204: three 1-ms connections on the monitor data file in 200-frame blocks, back 2.5 s in a block's
    // first frame, outliers 1.5 s behind on connection 2 in the middle of every block (the run of the step took
    // the second outlier after it, with the first, for its own: connection 2's step told as 3.9 s, from frame
    // 3900). 31458249296246: two 20-ms connections on the rings in one-frame blocks, forward an hour, 20 bad
    // stamps on connection 2, the server falling behind (the stamp 120 s ahead, at a block's end, was told as
    // one stamp that left the time line and came back, and the run of the same episode never by its count).
    // 29836382516298: two 1-ms connections on the rings whose block is the whole ring, back 1.9 s and 2.5 s at
    // laps' first frames, random bytes over connection 2's next lap, switched off, ended and started over new
    // objects (the random bytes over the next lap's first places went out as the block's own: the rounds
    // between the announcements stopped, and the lap after the step lost its first frames).
    // 5749298904277: three 100-ms connections on the rings written frame by frame in one-frame blocks, back
    // 1.9 s, forward an hour, killed and started over new objects at 20 ms (the first round never took the
    // lone announced frame: its stamp lay a whole ring's span above the run's lower bound, which the last bit
    // of the stamps rounded to just beyond; no frame was ever read).
    // 16675503511274: one 10-ms connection on the monitor data file, back 2.5 s and 3 s later back 0.3 s (the
    // second run lay past the old newest and was taken for the old time line coming back: the first run's 3 s
    // left out as stamps that "left the time line", neither step told); 28503149700395: the same on the rings,
    // one 1-ms connection back 0.3 s twice, falling behind, switched off, started anew over kept objects.
    // 2793083356995: three 2-ms connections on the rings in one-frame blocks, back 10 s while connection 2 wrote
    // 300 stamps 43 min ahead, the server falling behind (the step fell among the last stamps a round read, too
    // few to rise steadily: left out as outliers of the run, the run told as 298 or 299). 6868961768931: three
    // 1-ms connections on the rings in 200-frame blocks, back 1.9 s at a block's first frame while connection 2
    // wrote 1500 stamps 43 min ahead, switched off, killed and started anew (a step within the 2 s beneath the
    // run was not taken: told as 100, the 1400 after the step left out unsaid; then the monitor data file's last
    // block from before the switch-off, the run's end and 0.6 s of the time line behind the newest, held that
    // back as a run, "600 samples ... left out").
    // 11482700504991 (one 100-ms connection on the monitor data file in 10-frame blocks, back 2.5 s and 3 s later
    // back one period, switched off at 8 s for 2 s) and 13127692292496 (one 20-ms connection on the monitor data
    // file in 50-frame blocks, back an hour and 3 s later back 2.5 s, switched off at 8 s for 3 s): the server
    // builds its files at every second burst of 1-s blocks, and filed the second step's block as monitoring went
    // off; never read, the step (back by less than the time not read) could not be told, nor the end reached.
    // 8861361: two 2-ms connections on the rings in 100-frame blocks, 20 bad stamps at a block's first frames
    // (said lost, as frames a leading connection wrote over before they could be read: they were the block's own).
    // 32134989789685: two 20-ms connections on the monitor data file written frame by frame, back 0.3 s 15
    // frames before the end of a data file's block, outliers 43 min ahead, 150 bad stamps, falling behind, held
    // 0.8 s (the run after the step ended on the newest stamp its own block took before it, and was dropped as
    // a block read again: 15 frames of each connection lost, the step never told, the end never reached).
    // 31077989061270: two 2-ms connections on the monitor data file written frame by frame, back an hour at the
    // frame where connection 2 began 1500 stamps 43 min ahead, the server falling behind (that run, 1020 s
    // behind the old time line, was taken for a step when it left for where connection 1 stood: told as 1020 s
    // and 2580 s besides the hour, its bad stamps drawn until the second and handed to the alarms).
    // 24788833025778: two 20-ms connections on the rings written frame by frame in one-frame blocks, back 30 s
    // and 2.5 s, random bytes over connection 2 from the second step for 6 s, the server falling behind 0.3 s
    // (connection 2's stamps came back 3.5 s past its newest, within the time that passed: taken as a gap on
    // its old time line, its curve and online file not begun anew at the step; and a byte's stamp that held a
    // plant's time was said as an outlier, which the explorer asked of no schedule without outliers).
    // 3586665517091: three 1-s connections on the rings in one-frame blocks, the clock set back one period (the
    // frame after the step repeats its predecessor's stamp, alone in its block: taken for a block read again and
    // dropped quietly, the step never told); so were 433089384436 and 17965497771140 on the rings (two 1-s
    // connections in one-frame blocks, the server falling behind, the first also held 3.1 s), and 6608920990636
    // (rings, one 100-ms connection in one-frame blocks, back one period and 1.9 s, switched off: besides, the
    // 1.9-s run's first frames, each alone in its block behind the run, were left out as outliers, and neither
    // step was told); 30050264891259 (monitor data file, two 100-ms connections in 10-frame blocks, falling
    // behind, held, started anew over kept objects: the step's frames were written over during the hold, before
    // the hold waited for the last step's data file to be read).
    // 9329140920451: two 1-s connections on the rings, back one period, random bytes, switched off (as
    // 3586665517091: the step never told, the end never reached).
    // 26140313790011: three 20-ms connections on the rings in 50-frame blocks, back 10 s, outliers 1.5 s ahead,
    // a run of 150 stamps 43 min ahead on connection 2, held 3.6 s, ended and started over its kept objects (the
    // round held took the block announced before the hold, which the server had written past by more than the
    // block after it: connection 2's run went out before the older frames the ring still held, out of the order
    // written; the run, read at once at the release and cut by the configuration loaded anew, is said as held
    // back and left out, not as stamps far ahead).
    // 6929657479423: two 2-ms connections on the monitor data file written frame by frame, back 30 s in the first
    // tenth of a second of 1500 stamps 43 min ahead on connection 2, held 2.5 s, ended and started over its kept
    // objects (connection 2's stamps left that run for where connection 1's run back 30 s stood, held back until
    // it lasted 3.5 s: told as 2550 s forward and 2580 s back besides the 30 s, 1450 bad stamps in the alarms).
    // 18013745657110: three 1-s connections on the rings in one-frame blocks, back one period, random bytes
    // over connection 2, switched off 4 s (drawn as 300 frames, the bytes lasted 300 s, long past the wait's
    // end: connection 2's curve could not reach the end frame; random bytes now last 6 s at most, which left
    // 2 and 9329140920451 6 frames of bytes where they had 20).
    // 11537641624771: two 20-ms connections on the rings in 100-frame blocks, a run of bad stamps, switched off,
    // killed and started anew over kept objects with one channel where they had two (the last run's
    // announcement still standing, the whole ring was read in the new layout before the new run wrote a frame:
    // seven old stamps it happened to find said as having "left the time line" on connection 1, which wrote no
    // bad stamp). 30631144938056: three 10-ms connections on the rings whose block is the whole ring, back an
    // hour and 1.9 s, random bytes over connection 2 across the hour, ended and started anew over new objects
    // (connection 2's stamps came back behind its old time line, where the others stood: held back as a run,
    // then said as an excursion at the 1.9-s step, 100 frames missing from the alarms; after the restart that
    // connection told its step as 3602 s, and the third connection then told the 1.9 s a second time).
    // 1510606388363: two 10-ms connections on the rings in 100-frame blocks, random bytes over connection 2,
    // switched off while they went on (the ring still held the last of them at the switch-on, and a byte's stamp
    // that held a plant's time was said as an outlier: the explorer counted only the bytes written while the
    // client read, none). 11575718491575: three 1-s connections on the monitor data file in one-frame blocks,
    // switched off, killed and started anew over new objects at 2 ms (the one frame read after the switch-on,
    // where the time line stood by the time that passed, was left out as an outlier on every connection: the
    // new run's first block lay a little nearer to the time line carried on than to that frame).
    // 25852290877873 and 28494598012028: one 20-ms connection on the monitor data file in 2-s blocks, back 1.9 s
    // (killed) or 2.5 s (ended), started anew at 1 ms before the run lasted, its clock where the old one stood
    // (the new run files its frames sooner after they were written than the old one filed its blocks: its first
    // block was taken for the old time line coming back, the run's 100 samples left out, the step never told and
    // the end never reached).
    // 32234523162861: one 20-ms connection on the rings whose block is the whole ring, written at once, held
    // 3.1 s, started anew (the block written as the hold began was lost, said without a count, and the hold's
    // excuse began a lap late: frames 100..196 missing from the curve, the online file and the alarms; or, when
    // the copy's last look read the watch's reading from before that block, the hold measured from the look
    // came out under the ring's span, and nothing was said). 13871348432264 (two 20-ms connections in 50-frame
    // blocks, back 1.9 s, forward an hour, 20 bad stamps, held 2 s, the ring's span, started anew over kept
    // objects) and 13698250839905 (three 20-ms connections in 100-frame blocks, back 30 s and 1.9 s, outliers,
    // bad stamps, random bytes, held 3 s): blocks written at once lose nothing in a hold that ends before the
    // server wrote a lap past the newest block read, yet the line of frames written over was asked for.
    // A clock set back one period beneath bad stamps or random bytes on connection 2: 25799798289485 (monitor data
    // file, two 1-ms connections in 2000-frame blocks, 300 bad stamps) and 34218695229042 (monitor data file, two
    // 20-ms connections written frame by frame, back 30 s first, 150 bad stamps and random bytes): connection 2's
    // frame of the step +inf, its next a period after its newest, taken on the old time line across that place;
    // 34247689113540 (rings, three 100-ms connections written frame by frame in 10-frame blocks, back one period
    // and an hour, random bytes over connection 2 from a second before the hour to past the wait's end): its
    // curve and online file not begun anew at the step.
    // 3262440906799 (one 2-ms connection on the rings whose 1000-frame block is the whole ring, back 2.5 s and
    // 30 s, held 2.1 s, ended and started anew over new objects at 4 ms) and 31311202470803 (three 20-ms
    // connections on the rings in 50-frame blocks, back one period, held 1.5 s): the line of frames written over
    // during the hold was asked for where nothing was lost (found by a random run; mended with 32234523162861).
    // 26899559720846: three 1-ms connections on the rings written frame by frame, the server falling 1 s behind,
    // the client held 2.1 s from 0.8 s into that (the hold was measured from the looks that found nothing new
    // while the server was behind, under the ring's 2 s, while the server wrote 2.9 s of frames: some 1020
    // frames of each connection written over before they were read, without a line).
    // 34149414837511 (three 10-ms connections on the rings written in bursts, whose block is the whole ring,
    // back 10 s, switched off 2 s later for 3.3 s): at the switch-on, before the rings fed the cycle again, the
    // monitor data file road took the server's last data file, written before the switch-off with the 200
    // frames before the step; its stamps, of the old time line, lay within the bound ahead of the new one's
    // newest, and went onto the curves, online files and alarms a second time, after the step's frames.
    // 33364425996680 (monitor data file, two 2-ms connections written frame by frame in 10-frame blocks, back an
    // hour, connection 2 a stamp 1.5 s behind in the middle of each block from before the step to after it,
    // random bytes): connection 2 began its new time line at such a stamp after the step, its frames from the
    // step to there lost (found by a random run).
    // 31970316804690 (three 1-ms connections on the rings in 1000-frame blocks, back 2.5 s at 2 s, switched off
    // at 5 s for 2.8 s): after the switch-on every connection said 501 stamps "off the run of their block" where
    // none were damaged, and 1000 samples of each "held back on a run off the time line" were left out (the
    // monitor data file's block built before the switch-off, across the step, read first at the switch-on).
    // 4435379628212 (two 10-ms connections on the rings whose 200-frame block is the whole ring, back 1.9 s,
    // outliers 43 min ahead, 20 bad stamps and 300 frames of random bytes over connection 2 from the block after
    // the step): connection 2's
    // run back 1.9 s, held back a block as a step within the slack, was followed by a block of bytes alone and
    // then by bytes, 20 stamps 43 min ahead and its true frames; their places were not counted from the run, nor
    // those of the bytes whose values lie before 1990, and the run was said as 200 stamps that "left the time line
    // for 2.0 s and came back": its frames 400-599 lost to the curve, the online file and the alarms.
    // 18044561727557 (three 10-ms connections on the rings in 100-frame blocks, back 0.3 s, random bytes over
    // connection 2, held 0.7 s, killed and started anew over new objects): the bytes held days before 1990, taken
    // for stamps with data where a block's going on from the run held back was asked, so connection 2 held its
    // block's 80 true frames back as yet another run, "went forward by 0.2 s", its new time line 120 frames late.
    // 5482240781357 (three 1-s connections on the rings written frame by frame, each a frame behind the one before,
    // in one-frame blocks, back 2.5 s, held 3.4 s, killed and started anew at once over new objects at 20 ms): the
    // old run's blocks, announced three periods after their frames, were read 3 s late; the new run's first block,
    // read at once, lay beyond the bound of the new period: "went forward by 3.0 s", the new time line begun there.
    // 34811693113379 (two 100-ms connections on the rings in 10-frame blocks, back 1.9 s and an hour, random bytes
    // over connection 2, held 0.8 s, ended and started anew over new objects): connection 2's frames were bytes for
    // two whole blocks across the 1.9 s, and its stamps came back going on on its old time line (places were counted
    // within a block only); then its run, waiting a block, was let go when the hour came: the end never reached.
    // 33454764727404 (three 1-ms connections on the rings in one-frame blocks, back 0.3 s and an hour, 1500 stamps
    // 43 min ahead over connection 2, falling behind, ended and started anew over kept objects): where the copy's
    // round began at the step, the run jumped back within its own span and was taken for a block read again, not
    // moved with the clock: "400 time stamps ... left the time line" said at the step, the other 1100 apart.
    // 15771933913164 (monitor data file, one 2-ms connection in one-frame blocks, back one period at 2 s and at
    // 5 s, falling behind 1.1 s at 8 s): the second run's first stamp, the first run's newest written again, lay
    // within a jump short of where the old time line stood and was taken for its return: the first run said as
    // 1500 stamps that "left the time line for 3.0 s and came back", neither step told, the end never reached.
    // 13404530204067 (two 1-ms connections on the monitor data file, written frame by frame in 50-frame blocks,
    // back 0.3 s with a stamp 1.5 s behind in the middle of every block of connection 2, falling behind 0.5 s):
    // connection 2's new time line began at that stamp, frame 4775, the step's frames 4750-4774 lost to the curve,
    // the online file and the alarms.
    // 10759429901348 (described above) again, where connection 2's run of 20 stamps 43 min ahead was read across two
    // blocks: its first ten ended a block and were held back, and the stamp 43 min ahead that the server writes at
    // every tenth frame, five frames after the run came back, went on from it across their places and cut the true
    // frames that came back short (5 or 14 of them lost to the curve, the online file and the alarms, as 1130-1144,
    // the run said as 21 or 22 stamps).
    // 32523188828522 (three 100-ms connections on the rings in 10-frame blocks written frame by frame, back 10 s
    // and 0.3 s, random bytes over connection 2 from a second before the 0.3 s for 6 s, the client held 3.7 s
    // until they had ended): connection 2's stamps came back in the block read at the release, where the others
    // stood with that block, not where they stood before it: taken on its old time line, its curve and online
    // file not begun anew at the step (found by a random run).
    // 17407808362548 (three 100-ms connections on the rings in one-frame blocks, back an hour and 1.9 s, random
    // bytes over connection 2 from 2.6 s before the 1.9 s for 6 s, across a switch-off of 3 s): its newest lay
    // further than the slack before where the old time line ended, so the step was not taken for it: its stamps
    // after the switch-on were held back as a run of its own, and the step told twice (found by a random run).
    // 6178419418544 (three 1-ms connections on the monitor data file in 10-frame blocks, written frame by frame,
    // back 0.3 s at 2 s, connection 2's stamps 43 min ahead for 1.5 s from 4.3 s, monitoring off at 5 s for 2.5 s):
    // the file that stood at the switch-on gave connection 2 its last sound samples before the run, dated when
    // read, 2.5 s late, since the run began after them; the first block written since lay beyond its bound by its
    // newest stamp and "went forward by 2.9 s" was told, a step that did not happen.
    // 25143354739430 (one 20-ms connection on the rings in one-frame blocks, forward 30 s at 2 s and back 30 s
    // at 5 s): the schedule's fault, not the client's: a lone connection 3 s off its time line and back is a run
    // of bad stamps to any reader (the two steps were said as a run that "left the time line for 3.0 s and came
    // back"); the step back now comes once the first was confirmed (found by a random run).
    // 30327761145067 (three 10-ms connections on the rings in 200-frame blocks, back 1.9 s at a block's first
    // frame as connection 2's bad stamps begin there: +inf at the step's frame, NaN, -1 and 120 s ahead after it,
    // a run 43 min ahead from the block's middle; held 3.2 s, ended and started anew over kept objects): the run
    // back 1.9 s that the run ahead cut short was left out as stamps off the run of their block, and only the run
    // ahead held back: connection 2 never began the new time line, its frames 401..499 lost to the curve, the
    // online file and the alarms (found by a random run).
    // 11941497488821 (three 10-ms connections on the monitor-file road in 100-frame blocks, back 10 s, held 1.9 s,
    // killed and started anew at once over new objects): the test's fault: the frames of the old run that no data
    // file held when it was killed were counted as lost to the hold, which had lost none (found by a random run).
    // 9001527728488 (three 10-ms connections on the rings in one-frame blocks written frame by frame, forward 30 s
    // at 2 s and back one period at 5 s, inside connection 2's run of 300 stamps 43 min ahead; ended and started
    // anew over kept objects): the run's stamp written again by the step back ended a block as the run's tail,
    // and the next block, within a jump of the run's newest as well, was taken as the run's and the tail as an
    // outlier of it; the run was said as 298 or 299 stamps and connection 2's time line never stepped, its curve
    // keeping the old time line's samples (found by a random run).
    // 23062686850537 (three 1-s connections on the rings written frame by frame in one-frame blocks,
    // forward 30 s, killed and started anew over new objects at 10 ms with a channel fewer, its clock 30 s
    // on from where the old one stood): the new run's configuration, written before its objects, was loaded
    // before the watch followed its status map; the old run's last announcement, found written again in the
    // old rings read in the new layout, was read through the new run's rings, mapped by their names: its
    // frames 0..3 left out as frames that do not lead up to the announced block, and lost to the curve, the
    // online file and the alarms (found by a random run).
    std::vector<uint64_t> seeds{2, 4, 8, 8270368679286ull, 30804949119893ull, 24266529465225ull,
                                7043677495052ull, 27477211912642ull, 9406604764847ull, 18028934886267ull,
                                17804286765009ull, 33140339064926ull, 4865026560910ull, 17795789265198ull,
                                9570099804225ull, 32674739227255ull, 32858089789790ull, 26148891967987ull,
                                20804833562762ull, 12287946051080ull, 33790978604731ull, 9603885484414ull,
                                17725427891005ull, 9811964125069ull, 22365834099784ull,
                                10524323666079ull, 31473053304751ull, 7150256887980ull, 35092507941552ull,
                                10346014842907ull, 31833455440984ull, 32304848285112ull, 5681742304762ull,
                                29780476277731ull, 3085399732056ull, 9513972193994ull,
                                4564527150456ull, 28414386632820ull, 5973146372967ull, 21610594414698ull,
                                4678459453411ull, 340591845291ull, 502747735207ull, 25395650164217ull,
                                17791201308948ull, 22865577076597ull, 16495985526203ull, 3ull, 5598118869866ull,
                                15550691434435ull, 9163146633254ull, 15660284871204ull, 31458249296246ull,
                                29836382516298ull, 5749298904277ull, 31987677639453ull,
                                12262450115099ull, 29742389827356ull, 14196498343818ull, 16675503511274ull,
                                28503149700395ull, 2793083356995ull, 6868961768931ull, 11482700504991ull,
                                13127692292496ull, 8861361ull, 32134989789685ull, 31077989061270ull,
                                24788833025778ull, 3586665517091ull, 433089384436ull, 17965497771140ull,
                                6608920990636ull, 30050264891259ull, 9329140920451ull,
                                26140313790011ull, 6929657479423ull, 18013745657110ull, 11537641624771ull,
                                30631144938056ull, 1510606388363ull, 11575718491575ull, 25852290877873ull,
                                28494598012028ull, 32234523162861ull, 13871348432264ull, 13698250839905ull,
                                25799798289485ull, 34218695229042ull, 34247689113540ull, 3262440906799ull,
                                31311202470803ull, 26899559720846ull, 34149414837511ull, 33364425996680ull,
                                31970316804690ull, 4435379628212ull, 18044561727557ull, 5482240781357ull,
                                34811693113379ull, 33454764727404ull, 15771933913164ull, 13404530204067ull,
                                10759429901348ull, 32523188828522ull, 17407808362548ull, 6178419418544ull,
                                25143354739430ull, 30327761145067ull, 11941497488821ull,
                                9001527728488ull, 23062686850537ull};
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

// Seeds that found a fault not mended yet (run with --gtest_also_run_disabled_tests), each described here; each
// moves to the fixed seeds above with its mend.
// 34390786876329 (three 20-ms connections on the rings, whole-ring blocks written frame by frame, each connection
// 50 frames behind the one before; monitoring off at 2 s for 3.1 s): after the switch-on each connection's two
// frames right after those written while off are lost to the curve, the online file and the alarms, unsaid
// (found by a random run).
// 26113523007669 (three 20-ms connections written frame by frame, remote, forward steps of 30 s and 1 h, off at
// 8 s for 3.1 s, then killed and started anew with the clock 3,630 s ahead): an extra "went forward by 3601 s",
// and 54 samples said held back and left out.
// 17078881672050 (two 2-ms connections on the rings in 100-frame blocks, one period back at 2 s, a server that
// falls behind, the copy held 3 s, killed and started anew): connection 2's new time line does not begin at the
// step (its curve and file start at place 0, not 1200).
std::vector<TAcceptanceParam> OpenSchedules() {
    const std::vector<uint64_t> open{34390786876329ull, 26113523007669ull, 17078881672050ull};
    std::vector<TAcceptanceParam> schedules;
    for (const uint64_t seed : open)
        schedules.push_back(ScheduleOfSeed(seed));
    return schedules;
}

INSTANTIATE_TEST_SUITE_P(DISABLED_Open, TimeLineAcceptance, ::testing::ValuesIn(OpenSchedules()), kSeedName);

}  // namespace
}  // namespace qor
