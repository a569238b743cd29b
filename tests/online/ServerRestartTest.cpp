// The shared-memory road against a recording server (the simulator, a process of its own that makes its
// objects as a server written apart from the client does) that is killed and started anew with the same,
// more or fewer channels over its kept objects or new ones, or that cuts its rings under the client. The
// client goes on, says once what happened, loads the server's configuration again when the server's objects
// say that it changed (this thread plays the GUI thread that does that; the online side is started as the
// program starts it), and then shows the new run's values right, without monitoring being switched off and
// on; no sample goes back in time. When the client lets go, the server's objects are still there.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SimulatorRun.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/CurveModel.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "online/ServerOnlineConfig.h"
#include "platform/ByteLayout.h"
#include "tools/SimulatorSignals.h"

namespace qor {
namespace {

// The channels shown, each in an area of its own: the counter first, a channel that a run with fewer
// channels lacks and one that only a run with more channels has.
constexpr int16_t kShownChannels[] = {1, 2, 3, 4, 7, 10};

struct RestartCase {
    const char* Name;
    int Channels;         // of the new run
    const char* Objects;  // keep / recreate
    bool Ended = false;   // the old run ended as told (its objects' names removed), not killed
    int PauseMs = 0;      // before the new run starts
};

class ServerRestart : public qortest::OnlineTest, public ::testing::WithParamInterface<RestartCase> {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        folder = scratch.file("server");
        startServer({"--connection", "1:8:1"});
        ASSERT_TRUE(LoadServerOnlineConfig(folder + "/"));
        ResetCurveModel();
        for (size_t area = 1; area <= std::size(kShownChannels); ++area)
            qortest::ShowSimulatorChannel(static_cast<int>(area), kShownChannels[area - 1]);
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        SetServerMapChangeHandler([this] { reloadRequested = true; });
        ResetRingCopyState();
        LastRingIndex = -1;
        RealtimeDataMode = true;
    }
    void TearDown() override {
        stopClient();
        ResetCurveModel();
        simulator.Stop();
        OnlineTest::TearDown();
    }

    void startServer(QStringList arguments) {
        ASSERT_TRUE(simulator.Start(scratch.path().string(), shmPrefix, folder, arguments))
            << simulator.Output;
    }

    // Plays the GUI thread until the condition holds (under the curve data lock): it loads the server's
    // configuration again whenever the client noticed a change of the server's objects.
    bool runUntil(const std::function<bool()>& condition, int timeoutMs = qortest::kWaitBoundMs) {
        return qortest::WaitFor(
            [&] {
                if (reloadRequested.exchange(false)) LoadServerOnlineConfig(folder + "/");
                const TCurveDataLock lock = LockCurveData();
                return condition();
            },
            timeoutMs);
    }

    // Plays the GUI thread for a while.
    void runFor(int milliseconds) {
        runUntil([] { return false; }, milliseconds);
    }

    const std::vector<float>& values(int16_t channel) const {
        for (size_t area = 0; area < std::size(kShownChannels); ++area)
            if (kShownChannels[area] == channel) return CurveValues[CurveSlots[area + 1][1].BufferIndex];
        return CurveValues[0];
    }
    const std::vector<double>& times(int16_t channel) const {
        for (size_t area = 0; area < std::size(kShownChannels); ++area)
            if (kShownChannels[area] == channel) return CurveTimes[CurveSlots[area + 1][1].BufferIndex];
        return CurveTimes[0];
    }

    // Samples of the counter since the server started anew (its counter starts at 0 again); 0 before.
    size_t samplesOfTheNewRun() const {
        const std::vector<float>& counter = values(1);
        for (size_t i = counter.size(); i-- > 1;)
            if (counter[i] < counter[i - 1]) return counter.size() - i;
        return 0;
    }

    // The new run is held whole: its counter starts at the first frame offered (frame 0 in the rings) and
    // misses no frame up to the newest.
    void checkTheNewRunIsWhole(float firstOffered = 0) {
        const TCurveDataLock lock = LockCurveData();
        const std::vector<float>& counter = values(1);
        const size_t newRun = samplesOfTheNewRun();
        ASSERT_GT(newRun, 0u);
        const size_t first = counter.size() - newRun;
        EXPECT_EQ(counter[first], firstOffered) << "frames of the new run before this one are missing";
        for (size_t i = first + 1; i < counter.size(); ++i)
            ASSERT_EQ(counter[i], counter[i - 1] + 1) << "frames missing after counter " << counter[i - 1];
    }

    // No sample goes back in time, and every sample of every channel is the simulator's value of the frame
    // that the counter names at the same time stamp.
    void checkBuffers() {
        const TCurveDataLock lock = LockCurveData();
        const std::vector<float>& counter = values(1);
        const std::vector<double>& counterTimes = times(1);
        ASSERT_EQ(counter.size(), counterTimes.size());
        std::map<double, uint64_t> sequenceAt;
        for (size_t i = 0; i < counter.size(); ++i) {
            if (i > 0) {
                ASSERT_GT(counterTimes[i], counterTimes[i - 1]) << i;
            }
            sequenceAt[counterTimes[i]] = static_cast<uint64_t>(counter[i]);
        }
        for (const int16_t channel : kShownChannels) {
            const std::vector<float>& samples = values(channel);
            const std::vector<double>& stamps = times(channel);
            ASSERT_EQ(samples.size(), stamps.size()) << channel;
            for (size_t i = 0; i < samples.size(); ++i) {
                const auto frame = sequenceAt.find(stamps[i]);
                ASSERT_NE(frame, sequenceAt.end()) << channel << " " << i;
                ASSERT_EQ(samples[i], qorsim::SampleValue(channel, frame->second)) << channel << " " << i;
            }
        }
    }

    // The lines in which the client said what happened to the server's objects or frames.
    int linesAboutTheServer() const {
        return logLinesWith("was made anew by the server") + logLinesWith("not read until") +
               logLinesWith("needed") + logLinesWith("were left out (") +
               logLinesWith("lost bytes while its frames were copied");
    }

    // The online side started as the program starts it, and monitoring switched on.
    void startClient() {
        online.emplace(folder);
        ASSERT_TRUE(qortest::ProgramOnlineSide::Switch(true));
        ViewPaused = false;  // the view follows, as the panel's online start makes it (no panel here)
    }

    // Monitoring switched off and the online side stopped, as at the program's close.
    void stopClient() {
        if (!online) return;
        EXPECT_TRUE(qortest::ProgramOnlineSide::Switch(false));
        online.reset();
    }

    // After the client lets go, the server's objects are where the server put them.
    void checkTheServersObjectsOutliveTheClient() {
        stopClient();
        for (const std::string& name : {std::string(kServerStatusMapName), ConnectionMapName(1)})
            EXPECT_TRUE(std::filesystem::exists("/dev/shm" + SharedMemoryObjectName(name))) << name;
    }

    qortest::SimulatorRun simulator;
    std::string folder;
    std::optional<qortest::ProgramOnlineSide> online;
    std::atomic<bool> reloadRequested{false};
};

TEST_P(ServerRestart, TheClientFollowsTheNewRunWithoutASwitch) {
    const RestartCase& restart = GetParam();
    startClient();
    // The server runs until its rings are full (2000 frames), as a server does that has run for a while.
    ASSERT_TRUE(runUntil([&] { return values(1).size() >= 2500; })) << values(1).size();
    EXPECT_EQ(values(10).size(), 0u);
    EXPECT_EQ(linesAboutTheServer(), 0);

    if (restart.Ended)
        simulator.End();
    else
        simulator.Kill();
    runFor(restart.PauseMs);
    startServer({"--connection", QString("1:%1:1").arg(restart.Channels), "--objects", restart.Objects});
    ASSERT_TRUE(runUntil([&] {
        return samplesOfTheNewRun() >= 1500 && (restart.Channels < 10 || values(10).size() >= 1000);
    })) << samplesOfTheNewRun()
        << " " << values(10).size();
    // Said, and said once (a second more of rounds adds no line): objects made anew, or kept ones of another
    // size. The same layout over kept objects loses nothing, and no line says otherwise.
    const int said = linesAboutTheServer();
    EXPECT_EQ(said > 0, restart.Ended || std::string(restart.Objects) == "recreate" || restart.Channels != 8)
        << said;
    const size_t before = values(1).size();
    ASSERT_TRUE(runUntil([&] { return values(1).size() >= before + 1000; }));
    EXPECT_EQ(linesAboutTheServer(), said);
    // New objects hold no frame of the old run: none is left out. Kept ones hold an older lap of it, which
    // was handed out before: no sample of it is said to be left out either.
    if (restart.Ended) {
        EXPECT_EQ(logLinesWith("were left out ("), 0);
    }
    EXPECT_EQ(logLinesWith("off the run of their block were left out"), 0);
    stopClient();
    checkTheNewRunIsWhole();
    checkBuffers();
    checkTheServersObjectsOutliveTheClient();
}

INSTANTIATE_TEST_SUITE_P(Runs, ServerRestart,
                         ::testing::Values(RestartCase{"SameChannelsKeptObjects", 8, "keep"},
                                           RestartCase{"MoreChannelsKeptObjects", 12, "keep"},
                                           RestartCase{"FewerChannelsKeptObjects", 6, "keep"},
                                           RestartCase{"MoreChannelsNewObjects", 12, "recreate"},
                                           RestartCase{"FewerChannelsNewObjects", 6, "recreate"},
                                           RestartCase{"MoreChannelsAfterAnEnd", 10, "recreate", true},
                                           RestartCase{"SameChannelsAfterAnEndAndAPause", 8, "keep", true,
                                                       2500}),
                         [](const ::testing::TestParamInfo<RestartCase>& info) { return info.param.Name; });

TEST_F(ServerRestart, ARingCutUnderTheClientIsSaidOnceAndAFreshRunReadAgain) {
    startClient();
    ASSERT_TRUE(runUntil([&] { return values(1).size() >= 500; }));
    simulator.Kill();
    startServer({"--connection", "1:8:1", "--truncate-after", "1"});
    ASSERT_TRUE(simulator.WaitForOutput("rings truncated")) << simulator.Output;
    ASSERT_TRUE(runUntil([&] { return logLinesWith("not read until its size") > 0; }));
    // The client goes on without reading the cut ring, round after round, with that one line.
    runFor(200);
    size_t held = 0;
    {
        const TCurveDataLock lock = LockCurveData();
        held = values(1).size();
    }
    runFor(1000);
    EXPECT_EQ(logLinesWith("not read until its size"), 1);
    EXPECT_TRUE(runUntil([&] { return values(1).size() == held; }, 0));

    simulator.Kill();
    startServer({"--connection", "1:8:1", "--objects", "recreate"});
    ASSERT_TRUE(runUntil([&] { return samplesOfTheNewRun() >= 1000; })) << samplesOfTheNewRun();
    stopClient();
    checkTheNewRunIsWhole();
    checkBuffers();
    checkTheServersObjectsOutliveTheClient();
}

// A server killed while the live drawing holds the curve data (the copy passes its rounds over meanwhile) and
// started anew without shared memory, with fewer channels, over the objects its killed run left: its
// configuration, found written anew meanwhile, is loaded as the drawing lets go, before the copy's next round.
// The block the old run announced last before the kill is read first, in the layout it was written in: the
// counter's frames up to that block's last are all held. (Before, the load came first; the ring, still the old
// run's size, was read no more, and that server never writes it again: those frames were lost without a word.)
TEST_F(ServerRestart, TheBlockAnnouncedBeforeARestartWithAnotherLayoutIsReadInItsOwn) {
    startClient();
    ASSERT_TRUE(runUntil([&] { return values(1).size() >= 500; }));
    const int32_t ring = SamplesPerMap;
    float newestHeld = -1;
    TServerRingStatus lastAnnounced;
    bool announcementRead = false;
    bool reloadAsked = false;
    {
        TCurveDataLock lock = LockCurveData();
        RealtimeDrawBusy = true;
        newestHeld = values(1).back();
        qortest::LetTimePass(300);
        simulator.Kill();
        announcementRead = ReadServerRingStatus(lastAnnounced);
        startServer({"--connection", "1:6:1", "--no-shared-memory", "--objects", "keep"});
        reloadAsked = qortest::WaitFor([&] { return reloadRequested.load(); });
        RealtimeDrawBusy = false;
        lock.unlock();
        if (reloadRequested.exchange(false)) LoadServerOnlineConfig(folder + "/");
    }
    ASSERT_TRUE(announcementRead);
    ASSERT_TRUE(reloadAsked) << "the server's configuration written anew was not noticed";
    // The counter of the old run's last announced frame: the ring place it names, past the newest held when the
    // drawing began (the server wrote less than a ring since).
    const int64_t lastPlace = (lastAnnounced.Index + lastAnnounced.frameCount() - 1) % ring;
    const auto held = static_cast<int64_t>(newestHeld);
    const int64_t lastOfTheOldRun = held + ((lastPlace - held % ring) % ring + ring) % ring;
    ASSERT_GT(lastOfTheOldRun, held) << "the old run announced nothing while the drawing held";
    EXPECT_TRUE(runUntil([&] {
        const std::vector<float>& counter = values(1);
        return std::find(counter.begin(), counter.end(), static_cast<float>(lastOfTheOldRun)) != counter.end();
    })) << "the old run's last announced frame " << lastOfTheOldRun << " was never read";
    stopClient();
    const TCurveDataLock lock = LockCurveData();
    const std::vector<float>& counter = values(1);
    for (int64_t frame = held + 1; frame <= lastOfTheOldRun; ++frame)
        ASSERT_NE(std::find(counter.begin(), counter.end(), static_cast<float>(frame)), counter.end())
            << "frame " << frame << " of the old run is missing";
}

// The monitor-file road: the first block that the restarted server writes into the monitor data file is held
// from its first frame on (what the server's feeder collected before it read the client's request is not in
// any block, and not the client's to keep). This thread plays the read cycle, so that it sees every block
// read; no online side runs.
TEST_F(ServerRestart, TheMonitorFileRoadHoldsTheNewRunsFirstBlockWhole) {
    // As in a program that starts: an online side stopped before in this process said the poll to stop.
    StopOnlinePoll = false;
    MonitoringOn = true;
    ViewPaused = false;
    SetOnlineCycleCalls({ReadOnlineData, RefreshOnlineView});
    RamOnlineActive = false;
    qortest::ReadMonitorFileOf(folder);
    // The counter's values in the blocks read (this thread plays the poll thread too).
    float firstOfTheNewRun = -1;
    bool restarted = false;
    const auto readAndLook = [&] {
        if (!ReadOnlineData() || !restarted) return;
        const uint8_t* block = OnlineDataBuffer[0].data();
        for (size_t at = 0; at + kOnlineItemHeadBytes <= OnlineDataLength;) {
            const int16_t channel = getLE<int16_t>(block, at + 7);
            const auto n = static_cast<size_t>(getLE<int32_t>(block, at + 9));
            const size_t width = block[at + 6] == kValueKindText ? 0 : 4;  // no text channel is shown
            if (channel == 1 && n > 0 && firstOfTheNewRun < 0)
                firstOfTheNewRun = getLE<float>(block, at + kOnlineItemHeadBytes);
            at += kOnlineItemHeadBytes + (width + 8) * n;
        }
    };
    ASSERT_TRUE(runUntil([&] {
        readAndLook();
        return values(1).size() >= 1000;
    })) << values(1).size();
    simulator.Kill();
    startServer({"--connection", "1:8:1", "--objects", "recreate"});
    restarted = true;
    ASSERT_TRUE(runUntil([&] {
        readAndLook();
        return samplesOfTheNewRun() >= 1000;
    })) << samplesOfTheNewRun();
    ASSERT_GE(firstOfTheNewRun, 0.0f);
    checkTheNewRunIsWhole(firstOfTheNewRun);
    checkBuffers();
    DeleteMonitorRequestFile();
    MonitorDataFile.Close();
    MonitorId.clear();
    MonitoringOn = false;
    SetOnlineCycleCalls({});
}

}  // namespace
}  // namespace qor
