// The online read cycle on crafted blocks: items found by their keys and appended with offset and gain,
// empty and stale blocks, the trimming of the kept history, a channel shown twice, items whose samples
// would reach past the block, the steering of the server clock offset, and the poll thread started anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <span>
#include <sstream>
#include <thread>
#include <vector>

#include "datasources/ChannelAlarmHook.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/FormulaHooks.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/AlarmStartTimes.h"
#include "model/ClientSettings.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/TimeStampRevisions.h"
#include "online/AlarmDetection.h"
#include "online/ClockSteps.h"
#include "online/MonitorFiles.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/OnlinePollThread.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

constexpr double kStart = 45000.5;  // a date-time
constexpr int32_t kConnection = 3000;

// One item of an online data block.
struct TItem {
    int32_t Number = kConnection;
    int16_t Index = 1;
    uint8_t Kind = kValueKindNumber;
    int16_t Channel = 1;
    std::vector<float> Values;
    std::vector<double> Times;
    int32_t Count = -1;  // the count written; -1 = the number of values
};

std::vector<uint8_t> block(const std::vector<TItem>& items) {
    std::vector<uint8_t> bytes;
    for (const TItem& item : items) {
        const size_t at = bytes.size();
        bytes.resize(at + 13 + item.Values.size() * 12);
        putLE<int32_t>(bytes.data(), at, item.Number);
        putLE<int16_t>(bytes.data(), at + 4, item.Index);
        bytes[at + 6] = item.Kind;
        putLE<int16_t>(bytes.data(), at + 7, item.Channel);
        putLE<int32_t>(bytes.data(), at + 9,
                       item.Count >= 0 ? item.Count : static_cast<int32_t>(item.Values.size()));
        for (size_t i = 0; i < item.Values.size(); ++i) {
            putLE<float>(bytes.data(), at + 13 + i * 4, item.Values[i]);
            putLE<double>(bytes.data(), at + 13 + item.Values.size() * 4 + i * 8, item.Times[i]);
        }
    }
    return bytes;
}

std::vector<double> times(size_t n, double first = kStart, double periodMs = 10) {
    std::vector<double> t(n);
    for (size_t i = 0; i < n; ++i) t[i] = first + static_cast<double>(i) * periodMs / kMsPerDay;
    return t;
}

class OnlineCycle : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurveModel();
        // Time lines an earlier test left (of a simulator's clock, on the same connection number) are
        // no step of this test's server.
        ForgetChannelTimeLines();
        Connections.assign(2, TConnection{});
        ConnectionCount = 1;
        TConnection& c = Connections[1];
        c.Number = kConnection;
        c.ChannelCount = 12;
        c.PeriodMs = 10;
        c.Channels.assign(13, TChannelRecord{});
        for (int ch = 1; ch <= 12; ++ch) c.Channels[ch].Name = "ch" + std::to_string(ch);
        PublishWorkingConfiguration();
        OnlineTimeSpan = 600000;
        MonitoringOn = true;
        RealtimeDataMode = true;
        RamOnlineActive = true;
        ViewPaused = true;
        OnlineReadBusy = false;
        LastOnlineBlockCounter = RamOnlineBlockCounter.load();
    }
    void TearDown() override {
        SetChannelAlarmHook(nullptr);
        MonitoringOn = false;
        RealtimeDataMode = false;
        RamOnlineActive = false;
        OnlineDataLength = 0;
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        PublishWorkingConfiguration();
        ResetCurveModel();
    }

    // Shows the channel in a new slot of the area with a buffer of its own.
    int show(int area, int16_t channel, float offset = 0, float gain = 1, uint8_t kind = kValueKindNumber) {
        int slot = 1;
        while (IsCurveSlotUsed(CurveSlots[area][slot])) ++slot;
        TCurveSlot& s = CurveSlots[area][slot];
        s.ConnectionNumber = kConnection;
        s.ConnectionIndex = 1;
        s.ChannelNumber = channel;
        s.ValueKind = kind;
        s.Offset = offset;
        s.Gain = gain;
        s.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(kind));
        CountAreaCurves();
        AreaCount = CountUsedAreas();
        return s.BufferIndex;
    }

    // Publishes the block as the shared-memory copy does and runs one read cycle.
    bool cycle(const std::vector<uint8_t>& bytes) {
        OnlineDataBuffer.assign(1, bytes);
        OnlineDataBuffer[0].resize(bytes.size() + 64);  // the buffer keeps headroom past the block
        OnlineDataLength = static_cast<uint32_t>(bytes.size());
        ++RamOnlineBlockCounter;
        return ReadOnlineData();
    }
};

TEST_F(OnlineCycle, AppendsEveryShownChannelWithOffsetAndGainAndItsTimeStamps) {
    const int plain = show(1, 1);
    const int scaled = show(2, 2, 2.0f, 10.0f);
    const std::vector<double> t = times(3);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {3.5f, 4, 5}, .Times = t},
                             {.Channel = 2, .Values = {3.5f, 2, 1}, .Times = t}})));
    EXPECT_EQ(CurveValues[plain], (std::vector<float>{3.5f, 4, 5}));
    EXPECT_EQ(CurveValues[scaled], (std::vector<float>{15, 0, -10}));
    EXPECT_EQ(CurveTimes[scaled], t);
    EXPECT_EQ(CurveBufferInfos[scaled].SampleCount, 3);
    EXPECT_EQ(CurveBufferInfos[scaled].DataMax, 15);
    EXPECT_EQ(CurveBufferInfos[scaled].DataMin, -10);
    EXPECT_EQ(DataBeginTime, t.front());
    EXPECT_EQ(DataEndTime, t.back());
    EXPECT_FALSE(OnlineReadBusy);

    // The next block is appended behind the first.
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {6}, .Times = times(1, t.back() + 1e-7)}})));
    EXPECT_EQ(CurveValues[plain].size(), 4u);
    EXPECT_EQ(CurveBufferInfos[plain].SampleCount, 4);
}

TEST_F(OnlineCycle, EmptyAndStaleBlocksChangeNothing) {
    const int buffer = show(1, 1);
    // A payload of 13 bytes or less holds no sample.
    std::vector<uint8_t> head = block({{.Channel = 1, .Values = {}, .Times = {}}});
    ASSERT_EQ(head.size(), 13u);
    cycle(head);
    EXPECT_TRUE(CurveValues[buffer].empty());
    // A block whose counter was taken already is not read again.
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1}, .Times = times(1)}})));
    EXPECT_FALSE(ReadOnlineData());
    EXPECT_EQ(CurveValues[buffer].size(), 1u);
    EXPECT_FALSE(OnlineReadBusy);
}

TEST_F(OnlineCycle, KeepsTheOnlineWindowCuttingHistoriesAfterTheCycleAndInTurns) {
    // 600000 ms at 10 ms: W = 60000 samples. A history is never cut at 1.1 W + 1 samples or less, always
    // past 1.2 W + 1, and between the two by buffer: buffers shown together, which fill together, are not
    // all cut (each a move of its whole window) at once. The cycle only appends, under the curve data lock;
    // the cuts come when its thread refreshes the view, each under the lock on its own. Only a history that
    // was not cut so and has no room left for the append is cut in the cycle.
    std::vector<int> buffers;
    for (int16_t channel = 1; channel <= 12; ++channel) buffers.push_back(show(1, channel));
    struct TCase {
        size_t held;
        bool room;  // the memory a live history takes at once; without it the append would not fit
        size_t cutLeast;
        size_t cutMost;
    };
    for (const TCase c : {TCase{66000, true, 0, 0}, TCase{69000, true, 1, 11}, TCase{72002, true, 12, 12},
                          TCase{72002, false, 12, 12}}) {
        std::vector<TItem> items;
        std::vector<uint64_t> revisions;
        for (size_t k = 0; k < buffers.size(); ++k) {
            const int buffer = buffers[k];
            CurveValues[buffer].assign(c.held, 0.0f);
            CurveTimes[buffer] = times(c.held, kStart - static_cast<double>(c.held) * 10 / kMsPerDay);
            CurveValues[buffer].shrink_to_fit();
            CurveTimes[buffer].shrink_to_fit();
            if (c.room) {
                CurveValues[buffer].reserve(80000);
                CurveTimes[buffer].reserve(80000);
            }
            revisions.push_back(TimeStampsRevision(TimeStampsId(CurveTimes[buffer])));
            items.push_back({.Channel = static_cast<int16_t>(k + 1), .Values = {9}, .Times = times(1)});
        }
        ForgetChannelTimeLines();
        ASSERT_TRUE(cycle(block(items)));
        if (c.room) {
            for (const int buffer : buffers) EXPECT_EQ(CurveValues[buffer].size(), c.held + 1) << c.held;
        }
        RefreshOnlineView();
        size_t cut = 0;
        for (size_t k = 0; k < buffers.size(); ++k) {
            const int buffer = buffers[k];
            const size_t size = CurveValues[buffer].size();
            ASSERT_TRUE(size == (c.room ? 60000 : 60000 + 1) || size == c.held + 1) << c.held << " " << buffer;
            EXPECT_EQ(CurveTimes[buffer].size(), size);
            EXPECT_EQ(CurveBufferInfos[buffer].SampleCount, static_cast<int32_t>(size));
            EXPECT_EQ(CurveValues[buffer].back(), 9);
            EXPECT_EQ(CurveTimes[buffer].back(), kStart);
            // The live view may keep what it learnt of stamps that were only appended to, not of cut ones.
            const bool trimmed = size < c.held;
            EXPECT_EQ(TimeStampsRevision(TimeStampsId(CurveTimes[buffer])) > revisions[k], trimmed) << c.held;
            cut += trimmed ? 1 : 0;
        }
        EXPECT_GE(cut, c.cutLeast) << c.held;
        EXPECT_LE(cut, c.cutMost) << c.held;
    }
}

TEST_F(OnlineCycle, AChannelShownTwiceIsTakenOnceAndCopied) {
    const int first = show(1, 5);
    const int second = show(2, 5);
    const uint64_t revision = TimeStampsRevision(TimeStampsId(CurveTimes[second]));
    ASSERT_TRUE(cycle(block({{.Channel = 5, .Values = {1, 2}, .Times = times(2)}})));
    EXPECT_GT(TimeStampsRevision(TimeStampsId(CurveTimes[second])), revision);
    EXPECT_EQ(CurveValues[second], CurveValues[first]);
    EXPECT_EQ(CurveTimes[second], CurveTimes[first]);
    EXPECT_EQ(CurveBufferInfos[second].SampleCount, 2);
}

TEST_F(OnlineCycle, AnItemWhoseSamplesReachPastTheBlockIsLeftOut) {
    const int broken = show(1, 1);
    const int whole = show(2, 2);
    std::vector<uint8_t> bytes = block({{.Channel = 2, .Values = {7}, .Times = times(1)},
                                        {.Channel = 1, .Values = {1, 2}, .Times = times(2), .Count = 1000}});
    ASSERT_TRUE(cycle(bytes));
    EXPECT_TRUE(CurveValues[broken].empty());
    EXPECT_EQ(CurveValues[whole], std::vector<float>{7});
}

TEST_F(OnlineCycle, FindsItemsByTheirKeyWhenTheWalkCannotReachTheEnd) {
    // A text item of a channel unknown to the configuration stops the walk; the item behind it is still
    // found by its nine bytes.
    const int buffer = show(1, 3);
    std::vector<uint8_t> unknown =
        block({{.Number = 77, .Kind = kValueKindText, .Channel = 1, .Values = {0}, .Times = times(1)}});
    std::vector<uint8_t> bytes = unknown;
    const std::vector<uint8_t> known = block({{.Channel = 3, .Values = {4, 5}, .Times = times(2)}});
    bytes.insert(bytes.end(), known.begin(), known.end());
    ASSERT_TRUE(cycle(bytes));
    EXPECT_EQ(CurveValues[buffer], (std::vector<float>{4, 5}));
}

TEST_F(OnlineCycle, StepsTheServerClockOffsetToKeepTheViewEndTwoToThreeSecondsBehind) {
    const double halfSecond = 500.0 / kMsPerDay;
    struct TCase {
        double behindMs;
        double step;
    };
    for (const TCase c : {TCase{1900, -halfSecond}, TCase{2500, 0}, TCase{3100, halfSecond}})
        EXPECT_DOUBLE_EQ(ClockOffsetCorrection(kStart + c.behindMs / kMsPerDay, kStart), c.step)
            << c.behindMs;

    // Applied by the cycle while the view moves, never while it is paused; nor on the rings, whose view ends
    // at the newest data and not by the offset (the monitor data file may take over later in the same run).
    show(1, 1);
    ViewEndTime = kStart;
    ServerClockOffset = 0;
    ViewPaused = true;
    cycle(block({{.Channel = 1, .Values = {1, 2}, .Times = {kStart, kStart + 1900 / kMsPerDay}}}));
    EXPECT_EQ(ServerClockOffset.load(), 0);
    ViewPaused = false;
    ViewEndTime = kStart;
    for (int k = 0; k < 3; ++k)
        cycle(block({{.Channel = 1, .Values = {3}, .Times = {kStart + (1950 + k) / kMsPerDay}}}));
    EXPECT_EQ(ServerClockOffset.load(), 0);

    // A step of the server's clock moves it at once, the view paused or not.
    for (const bool paused : {false, true}) {
        ForgetClockSteps();
        ServerClockOffset = 0;
        ViewPaused = paused;
        const double newest = CurveTimes[CurveSlots[1][1].BufferIndex].back();
        // One connection: the new run is followed once it lasted 4 s.
        const double back = newest - 30000 / kMsPerDay;
        cycle(block({{.Channel = 1, .Values = {1, 2}, .Times = times(2, back)}}));
        cycle(block({{.Channel = 1, .Values = std::vector<float>(401, 3), .Times = times(401, back + 20 / kMsPerDay)}}));
        EXPECT_NEAR(ServerClockOffset.load() * 86400, -30, 0.1) << paused;
    }
    ForgetClockSteps();
    ServerClockOffset = 0;
}

// A formula engine whose logicals all have channel 1 as their one source and that computes nothing: the
// logical's buffer holds what the test puts there.
class TChannelOneLogical : public FormulaHooks {
public:
    std::string getLogicalExpr(int32_t) override { return "[3000:1]"; }
    std::string expandLogicalRefs(const std::string& expression) override { return expression; }
    std::vector<std::string> collectExprRefs(const std::string&, int) override { return {"[3000:1]"}; }
    void setIntermediateCount(int32_t) override {}
    void evaluateLogicalOffline(const std::string&, int32_t, int32_t, int16_t, double) override {}
};

// The read cycle's number wraps after 65,536 cycles, a few hours of monitoring: the cycle in which a channel
// was last taken, or in which its time line started anew, is never taken for the current one then.
TEST_F(OnlineCycle, ACycleLongPastIsNeverTakenForTheCurrentOne) {
    TChannelOneLogical formula;
    SetFormulaHooks(&formula);
    const int source = show(1, 1);
    TCurveSlot& slot = CurveSlots[2][1];
    slot.ConnectionNumber = -1;
    slot.SourceKind = kLogicalSourceKind;
    slot.ChannelNumber = 1;
    slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(kValueKindNumber));
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    const int logical = slot.BufferIndex;
    // The server's clock goes back 30 s: the time line starts anew in the third block, once the new run lasted
    // 4 s, with the second block's samples held back, and the logical with it.
    const double back = kStart - 30000 / kMsPerDay;
    std::vector<float> run(403);
    for (size_t i = 0; i < run.size(); ++i) run[i] = static_cast<float>(i + 1);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3}, .Times = times(3, kStart)}})));
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3}, .Times = times(3, back)}})));
    ASSERT_TRUE(cycle(block({{.Channel = 1,
                              .Values = std::vector<float>(run.begin() + 3, run.end()),
                              .Times = times(400, back + 30 / kMsPerDay)}})));
    const int16_t stepped = OnlineReadCycle;
    ASSERT_EQ(CurveTimes[source].size(), 403u);
    ASSERT_EQ(CurveTimes[source].front(), back);
    ASSERT_EQ(CurveValues[source], run);
    // Later rounds computed the logical; 65,534 cycles on, the cycle's number is the step's again.
    CurveValues[logical] = {7, 8};
    CurveTimes[logical] = times(2, back + 30 / kMsPerDay);
    CurveBufferInfos[logical].SampleCount = 2;
    OnlineReadCycle = static_cast<int16_t>(stepped - 1);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {404, 405, 406}, .Times = times(3, back + 4030 / kMsPerDay)}})));
    EXPECT_EQ(OnlineReadCycle, stepped);
    run.insert(run.end(), {404, 405, 406});
    EXPECT_EQ(CurveValues[source], run);
    EXPECT_EQ(CurveValues[logical], (std::vector<float>{7, 8}));
    SetFormulaHooks(nullptr);
}

// A live engine that takes the history of its logical (channel 1 doubled) two samples a read cycle and is
// filling until its curve holds every sample of the source.
class TTwoSamplesACycle : public TChannelOneLogical {
public:
    int Cycles = 0;
    int Taken = -1;  // the cycle of the last slice
    int Source = 0;
    void evaluateLogicalOnline(const std::string&, int32_t target, int64_t, double) override {
        if (Taken == Cycles) return;
        Taken = Cycles;
        const std::vector<float>& values = CurveValues[static_cast<size_t>(Source)];
        std::vector<float>& out = CurveValues[static_cast<size_t>(target)];
        std::vector<double>& stamps = CurveTimes[static_cast<size_t>(target)];
        for (int k = 0; k < 2 && out.size() < values.size(); ++k) {
            stamps.push_back(CurveTimes[static_cast<size_t>(Source)][out.size()]);
            out.push_back(values[out.size()] * 2);
        }
    }
    void onlineCycleBegins() override { ++Cycles; }
    bool liveHistoryFilling(int32_t target) override {
        return CurveValues[static_cast<size_t>(target)].size() < CurveValues[static_cast<size_t>(Source)].size();
    }
};

// Monitoring stops while a logical still fills its history in slices (or before any cycle began it): no
// further cycle comes, so the rest of the history is computed then, slice by slice, from the samples the
// sources hold, and nothing is appended to them again.
TEST_F(OnlineCycle, AHistoryStillFillingIsFinishedWhenMonitoringStops) {
    TTwoSamplesACycle formula;
    SetFormulaHooks(&formula);
    formula.Source = show(1, 1);
    int logical = 0;
    for (int area : {2, 3}) {
        TCurveSlot& slot = CurveSlots[area][1];
        slot.ConnectionNumber = -1;
        slot.SourceKind = kLogicalSourceKind;
        slot.ChannelNumber = 1;
        slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(kValueKindNumber));
        logical = slot.BufferIndex;
    }
    CountAreaCurves();
    AreaCount = 2;  // the logical in area 3 was put there after the last cycle
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3, 4, 5, 6, 7}, .Times = times(7)}})));
    const int first = CurveSlots[2][1].BufferIndex;
    ASSERT_EQ(CurveValues[first], (std::vector<float>{2, 4}));
    AreaCount = 3;
    MonitoringOn = false;
    FinishLiveLogicals();
    for (const int buffer : {first, logical}) {
        EXPECT_EQ(CurveValues[buffer], (std::vector<float>{2, 4, 6, 8, 10, 12, 14})) << buffer;
        EXPECT_EQ(CurveTimes[buffer], times(7)) << buffer;
    }
    EXPECT_EQ(CurveValues[formula.Source], (std::vector<float>{1, 2, 3, 4, 5, 6, 7}));
    SetFormulaHooks(nullptr);
}

// The server's clock went back while a channel's curve was emptied (monitoring switched on again from a
// recorded file, or the channel shown anew): the next block starts the curve as a stream's first, and it
// is a new time line for all that still holds the old one: the online files start anew with it and the
// alarms test its samples. Nothing is said: the curve held nothing, and a server of another clock looks the
// same.
TEST_F(OnlineCycle, AClockSetBackWhileACurveWasEmptiedIsANewTimeLine) {
    qortest::ScratchDir scratch;
    ClientSettings.OnlineDataFolder = scratch.file("onlinedata");
    ASSERT_TRUE(SwitchOnlineChannelFiles(true));
    ForgetClockSteps();
    const int buffer = show(1, 1);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3}, .Times = times(3)}})));
    GrowLastValues();
    LastValues[1][1].SampleTime = CurveTimes[buffer].back();  // the drawing tested them for alarms
    CurveValues[buffer].clear();
    CurveTimes[buffer].clear();
    CurveBufferInfos[buffer].SampleCount = 0;
    const double back = kStart - 3600000 / kMsPerDay;
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {4, 5}, .Times = times(2, back)}})));
    EXPECT_EQ(CurveTimes[buffer], times(2, back));
    SwitchOnlineChannelFiles(false);
    const std::vector<uint8_t> stamps = qortest::readBytes(ClientSettings.OnlineDataFolder + "/3000CH1.time");
    ASSERT_EQ(stamps.size(), 16u);
    EXPECT_EQ(getLE<double>(stamps.data(), 0), back);
    EXPECT_LT(LastValues[1][1].SampleTime, back);
    EXPECT_EQ(LastClockStepSeconds(), 0);
    ClientSettings.OnlineDataFolder.clear();
}

// A history given back past its time line (a report job gives back the live history with what the server's
// ring still held after the switch-off) and read on after a while (the server was down meanwhile): those
// samples were written when their stamps say, not at the moment the cycle finds them, so the stamps that
// follow are no step of the server's clock and the history stays. (Taken as written now, the filled-on
// newest would make the frames after it a step of about 2.5 s, and the curve would start anew.)
TEST_F(OnlineCycle, AHistoryGivenBackPastItsTimeLineIsNoStepOfTheServersClock) {
    ForgetClockSteps();
    const int buffer = show(1, 1);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = std::vector<float>(10, 1.0f), .Times = times(10)}})));
    const double taken = CurveTimes[buffer].back();
    const std::vector<double> filled = times(50, taken + 10 / kMsPerDay);
    CurveTimes[buffer].insert(CurveTimes[buffer].end(), filled.begin(), filled.end());
    CurveValues[buffer].resize(CurveTimes[buffer].size(), 2.0f);
    CurveBufferInfos[buffer].SampleCount = static_cast<int32_t>(CurveTimes[buffer].size());
    NoteHistoryGivenBack(buffer);
    // The server's clock goes on while it is down: its next frames lie as far past the newest taken as the
    // time that passed here, farther past the filled ones than a block read late may lie.
    // (At least that much time passes here; more only brings the frames nearer to what the cycle expects.)
    const double passedMs = 3000;
    qortest::LetTimePass(static_cast<int>(passedMs));
    const double resumed = taken + passedMs / kMsPerDay;
    // Longer than a run off the time line takes to be confirmed as a step, in blocks of 1.5 s read at once:
    // none lies further past the newest before it than the time that passed and the slack allow, by its newest
    // stamp as by its first.
    const std::vector<float> values(150, 3.0f);
    for (const double from : {resumed, resumed + 1500 / kMsPerDay, resumed + 3000 / kMsPerDay})
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = values, .Times = times(150, from)}})));
    EXPECT_EQ(CurveTimes[buffer].front(), kStart);
    EXPECT_EQ(CurveTimes[buffer].size(), 10u + 50u + 450u);
    EXPECT_EQ(LastClockStepSeconds(), 0);
}

// The configuration is loaded anew (a server started anew loads it while monitoring runs, a switch-on does)
// while a run 30 s behind the time line waits to be confirmed: the run and the samples held back for it go
// on across the load, so the step is followed from its first frame and told once. When no block goes on from
// the run after the load (monitoring was off meanwhile), its samples are left out, and the log says how many.
TEST_F(OnlineCycle, ARunWaitingForConfirmationOutlastsAConfigurationLoad) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    const double back = kStart - 30000 / kMsPerDay;
    struct TCase {
        const char* Name;
        double ResumeMs;     // where the block after the load begins, in the run's stamps
        double FirstHeldMs;  // the curve's first stamp at the end
        int LeftOutLines;
    } const cases[] = {{"goes on", 1000, 0, 0}, {"monitoring off meanwhile", 3000, 3000, 1}};
    for (const TCase& c : cases) {
        ResetCurveModel();
        ForgetClockSteps();
        const int buffer = show(1, 1);
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3}, .Times = times(3)}})));
        ASSERT_TRUE(
            cycle(block({{.Channel = 1, .Values = std::vector<float>(100, 4), .Times = times(100, back)}})));
        ASSERT_EQ(CurveTimes[buffer].size(), 3u) << c.Name << ": one connection waits for the run to last";
        ClearAlarmStartTimes(WorkingConfiguration);
        PublishWorkingConfiguration();
        for (double at = c.ResumeMs; at < c.ResumeMs + 5000; at += 1000)
            ASSERT_TRUE(cycle(block({{.Channel = 1,
                                      .Values = std::vector<float>(100, 5),
                                      .Times = times(100, back + at / kMsPerDay)}})));
        ASSERT_FALSE(CurveTimes[buffer].empty()) << c.Name;
        EXPECT_EQ(CurveTimes[buffer].front(), back + c.FirstHeldMs / kMsPerDay) << c.Name;
        EXPECT_EQ(CurveTimes[buffer].size(), (c.FirstHeldMs == 0 ? 600u : 500u)) << c.Name;
        EXPECT_NEAR(LastClockStepSeconds(), -30, 3.5) << c.Name;
        const std::string leftOut = "100 samples of connection " + std::to_string(kConnection) +
                                    " (channel " + FormatChannelId(kConnection, 1) + ") held back";
        int lines = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log")))
            lines +=
                static_cast<int>(qortest::readText(entry.path().string()).find(leftOut) != std::string::npos);
        EXPECT_EQ(lines, c.LeftOutLines) << c.Name;
    }
    SetLogFolder("");
}

// The time lines forgotten, as the online side's start forgets them: stamps left out are said afresh, no
// episode of the side before standing (its quiet while not over yet).
TEST_F(OnlineCycle, StampsLeftOutAreSaidAfreshOnceTheTimeLinesAreForgotten) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    const std::string said = "time stamps of connection " + std::to_string(kConnection) + " that are no time";
    for (int round = 1; round <= 2; ++round) {
        ForgetChannelTimeLines();
        ResetCurveModel();
        show(1, 1);
        std::vector<double> stamps = times(3);
        stamps[1] = 0;
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1, 2, 3}, .Times = stamps}})));
        int lines = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
            std::istringstream text(qortest::readText(entry.path().string()));
            for (std::string line; std::getline(text, line);)
                lines += line.find(said) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(lines, round);
    }
    SetLogFolder("");
}

// Monitoring switched on again while a run 2.5 s behind the time line waits to be confirmed: the first block
// after the switch-on may be one the server wrote before the switch-off (the monitor data file's last, read
// before the rings take over again), going on from the run. Its samples were written then, not when read: the
// road that takes over next lies as far past the run as the time that passed since, and goes on from it
// across the frames missed. The step is followed from the run's first sample and told; nothing is left out.
TEST_F(OnlineCycle, AStaleBlockGoingOnFromARunAfterASwitchOnDatesTheRunAsWritten) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    ForgetClockSteps();
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    const int buffer = show(1, 1);
    const auto take = [&](const std::vector<double>& stamps) {
        return cycle(block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}}));
    };
    const auto load = [] {
        ClearAlarmStartTimes(WorkingConfiguration);
        PublishWorkingConfiguration();
    };
    ASSERT_TRUE(take(times(100)));                // up to 990 ms
    ASSERT_TRUE(take(times(100, at(-1500))));     // back 2.5 s, up to -510 ms, held back
    load();                                       // switched off and on
    qortest::LetTimePass(2500);
    ASSERT_TRUE(take(times(10, at(-500))));       // written right after the run's block, read only now
    load();                                       // the other road takes over
    // Where the run stands now; then on until it lasted long enough to be a step.
    ASSERT_TRUE(take(times(20, at(1800))));
    ASSERT_TRUE(take(times(100, at(2000))));
    ASSERT_FALSE(CurveTimes[buffer].empty());
    EXPECT_EQ(CurveTimes[buffer].front(), at(-1500));
    EXPECT_EQ(CurveTimes[buffer].size(), 230u);
    EXPECT_NEAR(LastClockStepSeconds(), -2.5, 0.05);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        const std::string text = qortest::readText(entry.path().string());
        EXPECT_EQ(text.find("left out"), std::string::npos) << text;
    }
    SetLogFolder("");
}

// Monitoring switched on again 2.5 s later: the first block read holds what the server wrote before the
// switch-off, its sound frames and then a run of bad stamps 43 min ahead, held back off the time line. Its sound
// samples were written then, not when read, whatever run begins after them: the next block, where the server
// stands now, lies within the bound that the time passed since sets, and goes on from the time line across
// the frames missed. Dated when read, it lay beyond that bound by its newest stamp and was taken for a run
// ahead: a step told that did not happen.
TEST_F(OnlineCycle, ALateBlockAfterASwitchOnDatesItsTimeLineAsWrittenWhereARunBeginsAfterIt) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    ForgetClockSteps();
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    const int buffer = show(1, 1);
    const auto take = [&](const std::vector<double>& stamps) {
        return cycle(block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}}));
    };
    ASSERT_TRUE(take(times(100)));  // up to 990 ms
    ClearAlarmStartTimes(WorkingConfiguration);
    PublishWorkingConfiguration();  // switched off and on
    qortest::LetTimePass(2500);
    std::vector<double> late = times(50, at(1000));
    for (const double stamp : times(50, at(1500 + 43 * 60000.0))) late.push_back(stamp);
    ASSERT_TRUE(take(late));                     // written right after the block before, read only now
    ASSERT_TRUE(take(times(100, at(3400))));     // where the server stands now
    EXPECT_EQ(CurveTimes[buffer].size(), 250u);
    EXPECT_EQ(LastClockStepSeconds(), 0.0);
    SetLogFolder("");
}

// Monitoring switched on after the rings fed the cycle: the monitor data file still holds a block built for the
// run before (the server built it while the request file stood), here across a step back the rings already
// told. Read before the rings take over again it held nothing new; judged anew, its frames before the step lay
// ahead of the new time line's newest and those after it behind, said left out. It is passed over, and the next
// block the file brings is taken.
TEST_F(OnlineCycle, TheMonitorFileBlockOfTheRingsRunBeforeIsNotTakenAtTheSwitchOn) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    ForgetClockSteps();
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    const int buffer = show(1, 1);
    const auto items = [](const std::vector<double>& stamps) {
        return block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}});
    };
    // The rings: up to 990 ms, then back 10 s, a run long enough to be the step.
    ASSERT_TRUE(cycle(items(times(100))));
    ASSERT_TRUE(cycle(items(times(400, at(-9000)))));
    cycle(items(times(10, at(-5000))));
    ASSERT_NEAR(LastClockStepSeconds(), -10, 0.05);
    const size_t held = CurveTimes[buffer].size();
    ASSERT_EQ(held, 410u);  // the curve begun anew at the step

    // Switched off and on: the file's block was built across the step, before the switch-off.
    std::vector<double> across = times(50, at(500));
    for (const double t : times(100, at(-9000))) across.push_back(t);
    const std::string file = scratch.file("monitor.dat");
    qortest::writeBytes(file, EncodeMonitorData(items(across), 41));
    MonitorDataFile.SetFileName(file);
    NoteMonitoringSwitchedOn();
    RamOnlineActive = false;
    qortest::LetTimePass(300);
    EXPECT_FALSE(ReadOnlineData());
    EXPECT_EQ(CurveTimes[buffer].size(), held);

    // The server's first block for the new request goes on.
    qortest::writeBytes(file, EncodeMonitorData(items(times(20, at(-4500))), 42));
    EXPECT_TRUE(ReadOnlineData());
    EXPECT_EQ(CurveTimes[buffer].size(), held + 20);
    MonitorDataFile.Close();
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        const std::string text = qortest::readText(entry.path().string());
        EXPECT_EQ(text.find("left out"), std::string::npos) << text;
    }
    SetLogFolder("");
}

// The server's clock is set back 5 s while monitoring is off 4.4 s: the first block written after the
// switch-on ends well short of where the time passed puts the time line. On the rings its stamps lie within
// the slack behind the newest held, on the monitor data file past it: either way it is the step, followed
// from its first sample and told once, nothing left out (before, the rings' block was passed over as showing
// again what the curve holds, the monitor data file's taken as going on, and the step never told). A server
// that fell behind 1.5 s while off ends short within the slack: no step. Nor is the block the monitor data
// file held at the switch-on, built before the switch-off and read only now, a block of frames written since.
TEST_F(OnlineCycle, AStepBackWhileMonitoringIsOffIsToldByWhereTheTimePassedPutsTheTimeLine) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    const std::string file = scratch.file("monitor.dat");
    MonitorDataFile.SetFileName(file);
    // The stamp the server writes `seconds` into the run (its clock as it stood before the switch-off).
    const auto at = [](double seconds) { return kStart + seconds * 1000 / kMsPerDay; };
    const auto items = [](const std::vector<double>& stamps) {
        return block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}});
    };
    struct TCase {
        const char* Name;
        bool Rings;           // after the switch-on; before it the rings fed the cycle
        double BackSeconds;   // the server's clock set back while off (or its frames late by it)
        double FirstRunSeconds;  // the run's second the first block after the switch-on begins at
        double StepSeconds;   // told
    } const cases[] = {
        {"rings, back 5 s, the first block within the slack behind the newest held", true, 5, 5.5, -5},
        {"monitor data file, back 5 s, the first block past the newest held", false, 5, 7.5, -5},
        {"rings, the server 1.5 s behind", true, 1.5, 5.5, 0},
    };
    for (const TCase& c : cases) {
        ResetCurveModel();
        ForgetChannelTimeLines();
        ForgetClockSteps();
        ForgetLeftOutStampEpisodes();
        RamOnlineActive = true;
        const int buffer = show(1, 1);
        // The newest held (the run's second 1.99) was taken this long before the first block after the
        // switch-on ends: dated so that this block, read now (or announced then), ends that long after it.
        const double passedSeconds = c.FirstRunSeconds + 1 - 1.99;
        const auto startedAt = PassedTimeNow();
        const auto newestTakenAt = startedAt - std::chrono::milliseconds(std::lround(passedSeconds * 1000));
        // How much later than meant the first block after the switch-on was read from the monitor data file (the
        // files written before it take their time on a loaded machine): the step is measured by that much long.
        double readLateSeconds = 0;
        OnlineBlockAnnouncedAt = newestTakenAt;
        ASSERT_TRUE(cycle(items(times(200, at(0))))) << c.Name;
        // Off and on again: the monitor data file still holds a block of the run before.
        uint32_t counter = RamOnlineBlockCounter.load() + 1000;
        qortest::writeBytes(file, EncodeMonitorData(items(times(100, at(1))), ++counter));
        MonitorDataFile.Close();
        NoteMonitoringSwitchedOn();
        ClearAlarmStartTimes(WorkingConfiguration);  // the switch-on's load
        PublishWorkingConfiguration();
        size_t run = 0;
        double last = 0;
        // The first block after the switch-on and three more, a second each.
        for (int k = 0; k < 4; ++k) {
            const std::vector<double> stamps = times(100, at(c.FirstRunSeconds + k - c.BackSeconds));
            run += stamps.size();
            last = stamps.back();
            if (c.Rings) {
                OnlineBlockAnnouncedAt = newestTakenAt + std::chrono::milliseconds(std::lround(
                                                             (passedSeconds + k) * 1000));
                ASSERT_TRUE(cycle(items(stamps))) << c.Name;
            } else {
                RamOnlineActive = false;
                if (k == 0) {
                    EXPECT_FALSE(ReadOnlineData()) << c.Name << ": the block of the run before is no block";
                }
                qortest::writeBytes(file, EncodeMonitorData(items(stamps), ++counter));
                ASSERT_TRUE(ReadOnlineData()) << c.Name;
                if (k == 0) readLateSeconds = std::chrono::duration<double>(PassedTimeNow() - startedAt).count();
            }
        }
        EXPECT_LE(LastClockStepSeconds(), c.StepSeconds + 0.05) << c.Name;
        EXPECT_GE(LastClockStepSeconds(), c.StepSeconds - readLateSeconds - 0.05) << c.Name;
        EXPECT_EQ(CurveTimes[buffer].size(), c.StepSeconds != 0 ? run : 200 + run)
            << c.Name << ": the old time line's samples go with a step, nothing else";
        EXPECT_EQ(CurveTimes[buffer].back(), last) << c.Name;
    }
    OnlineBlockAnnouncedAt.reset();
    MonitorDataFile.Close();
    MonitorDataFile.SetFileName("");
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        const std::string text = qortest::readText(entry.path().string());
        EXPECT_EQ(text.find("left out"), std::string::npos) << text;
        EXPECT_EQ(text.find("left the time line"), std::string::npos) << text;
    }
    SetLogFolder("");
}

// On the monitor data file alone, the block the file holds at the switch-on was built before the switch-off,
// of frames not read then; read only now, 3 s later, it ends short of where the time passed puts the time line,
// as a step back would. It goes on from the time line: no step, nothing held back.
TEST_F(OnlineCycle, TheMonitorFileBlockHeldAtTheSwitchOnGoesOnFromTheTimeLine) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    ForgetClockSteps();
    const std::string file = scratch.file("monitor.dat");
    MonitorDataFile.SetFileName(file);
    RamOnlineActive = false;
    uint32_t counter = RamOnlineBlockCounter.load() + 1000;
    const auto items = [](const std::vector<double>& stamps) {
        return block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}});
    };
    const int buffer = show(1, 1);
    qortest::writeBytes(file, EncodeMonitorData(items(times(200)), ++counter));
    ASSERT_TRUE(ReadOnlineData());
    qortest::writeBytes(file, EncodeMonitorData(items(times(50, kStart + 2000 / kMsPerDay)), ++counter));
    MonitorDataFile.Close();  // switched off
    qortest::LetTimePass(3000);
    NoteMonitoringSwitchedOn();
    ClearAlarmStartTimes(WorkingConfiguration);  // the switch-on's load
    PublishWorkingConfiguration();
    ASSERT_TRUE(ReadOnlineData());
    EXPECT_EQ(CurveTimes[buffer].size(), 250u);
    EXPECT_EQ(LastClockStepSeconds(), 0);
    MonitorDataFile.Close();
    MonitorDataFile.SetFileName("");
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        const std::string text = qortest::readText(entry.path().string());
        EXPECT_EQ(text.find("left out"), std::string::npos) << text;
    }
    SetLogFolder("");
}

// A server steps back 1.9 s, and is started anew at another period before one connection's run lasted long
// enough to be a step, its clock where the old one stood. On the monitor data file the new run files its frames
// sooner after they were written than the old one filed its blocks: its first block, read right after the run's,
// lies 1.9 s past where the run stands by the time passed, where the old time line would stand. It goes on from
// the run, and the step is followed from the run's first sample and told once the run lasted; nothing is left
// out. Ring blocks date from their announcements, alike for both runs: there the block is the old time line's.
TEST_F(OnlineCycle, AServerStartedAnewAtAnotherPeriodGoesOnFromTheRunItsClockMadeOnTheMonitorDataFile) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    const std::string file = scratch.file("monitor.dat");
    MonitorDataFile.SetFileName(file);
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    struct TCase {
        bool Rings;
        double FirstHeldMs;
        double StepSeconds;
        bool LeftOut;
    } const cases[] = {{false, -900, -1.9, false}, {true, 0, 0, true}};
    for (const TCase& c : cases) {
        ResetCurveModel();
        ForgetChannelTimeLines();
        ForgetClockSteps();
        ForgetLeftOutStampEpisodes();
        Connections[1].PeriodMs = 10;
        PublishWorkingConfiguration();
        RamOnlineActive = c.Rings;
        // The file's counters are none the cycle took before.
        uint32_t counter = RamOnlineBlockCounter.load() + 1000;
        LastOnlineBlockCounter = RamOnlineBlockCounter.load();
        const int buffer = show(1, 1);
        const auto take = [&](const std::vector<double>& stamps) {
            const std::vector<uint8_t> bytes =
                block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}});
            if (c.Rings) return cycle(bytes);
            qortest::writeBytes(file, EncodeMonitorData(bytes, ++counter));
            return ReadOnlineData();
        };
        ASSERT_TRUE(take(times(100)));            // up to 990 ms
        ASSERT_TRUE(take(times(100, at(-900))));  // back 1.9 s, up to 90 ms, held back
        ASSERT_EQ(CurveTimes[buffer].size(), 100u);
        Connections[1].PeriodMs = 1;  // started anew at 1 ms
        ClearAlarmStartTimes(WorkingConfiguration);
        PublishWorkingConfiguration();
        ASSERT_TRUE(take(times(400, at(1590), 1)));  // up to 1989 ms
        ASSERT_TRUE(take(times(1000, at(1990), 1)));
        ASSERT_FALSE(CurveTimes[buffer].empty());
        EXPECT_EQ(CurveTimes[buffer].front(), at(c.FirstHeldMs)) << c.Rings;
        EXPECT_EQ(CurveTimes[buffer].size(), 1500u) << c.Rings;
        EXPECT_NEAR(LastClockStepSeconds(), c.StepSeconds, 0.05) << c.Rings;
        std::string log;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log")))
            log += qortest::readText(entry.path().string());
        EXPECT_EQ(log.find("100 samples of connection") != std::string::npos, c.LeftOut) << c.Rings << log;
    }
    MonitorDataFile.SetFileName("");
    SetLogFolder("");
}

// The rings fell silent and the monitor data file feeds the cycle; its first block lies ahead of where the time
// passed puts the time line the rings left. That time line's newest was dated by a ring block's announcement,
// which lags its frames no more than the file's block does: a block further ahead than the slack is a step
// of the server's clock (a server started anew without shared memory, its clock elsewhere), told with its
// size; one within the slack is a gap. Before, the change of road widened the bound by a second slack, and
// the 3.5-s step went on as a gap, untold.
TEST_F(OnlineCycle, AStepWhereTheMonitorFileTakesOverFromTheRingsIsToldBeyondTheSlack) {
    qortest::ScratchDir scratch;
    const std::string file = scratch.file("monitor.dat");
    MonitorDataFile.SetFileName(file);
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    struct TCase {
        double AheadMs;     // the file's first block lies this far past the ring's next frame
        size_t GoingOn;     // the samples of the file's block after it (a step lasts long enough to be one)
        double StepSeconds;
    } const cases[] = {{3500, 400, 3.5}, {1500, 10, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.AheadMs);
        ResetCurveModel();
        ForgetChannelTimeLines();
        ForgetClockSteps();
        RamOnlineActive = true;
        OnlineBlockAnnouncedAt.reset();
        uint32_t counter = RamOnlineBlockCounter.load() + 1000;
        LastOnlineBlockCounter = RamOnlineBlockCounter.load();
        const int buffer = show(1, 1);
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = std::vector<float>(100, 1), .Times = times(100)}})));
        RamOnlineActive = false;  // the rings announced nothing for long: the monitor data file feeds the cycle
        // A short block first (its newest as far ahead as its first), then one that goes on from it.
        for (const auto& [n, fromMs] : {std::pair<size_t, double>(10, 1000), std::pair(c.GoingOn, 1100.0)}) {
            const std::vector<double> stamps = times(n, at(fromMs + c.AheadMs));
            qortest::writeBytes(file, EncodeMonitorData(block({{.Channel = 1,
                                                                .Values = std::vector<float>(stamps.size(), 1),
                                                                .Times = stamps}}),
                                                        ++counter));
            ASSERT_TRUE(ReadOnlineData());
        }
        ASSERT_FALSE(CurveTimes[buffer].empty());
        EXPECT_EQ(CurveTimes[buffer].back(), at(1100 + c.AheadMs + 10.0 * static_cast<double>(c.GoingOn - 1)));
        EXPECT_NEAR(LastClockStepSeconds(), c.StepSeconds, 0.05);
    }
    MonitorDataFile.SetFileName("");
}

// The first block after a load may show again what the curve holds: the block taken last before the
// switch-off, served again, or the monitor data file's, a whole block of 2 s behind the ring (its stamps a
// microsecond's rounding further), which may hold the time line's end and the first frames of a run held
// back behind it (the step lay within it). It decides nothing: a run waiting behind the newest held goes on and is
// confirmed by the next block, and no step back or run off the time line is made of it.
TEST_F(OnlineCycle, ABlockShownAgainAfterALoadDecidesNothing) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    const auto roundedDown = [](std::vector<double> stamps) {
        for (double& stamp : stamps) stamp = std::nextafter(stamp, 0.0);
        return stamps;
    };
    // The time line's last second up to its newest, then the run's first second: one block of 2 s, read again.
    const auto lineThenRun = [&] {
        const std::vector<double> line = times(200);
        std::vector<double> stamps(line.begin() + 100, line.end());
        const std::vector<double> run = times(100, at(-30000));
        stamps.insert(stamps.end(), run.begin(), run.end());
        return stamps;
    };
    // A run 43 min ahead, then the time line's second before the second up to its newest.
    const auto badThenLine = [&] {
        std::vector<double> stamps = times(100, at(1000 + 2580000));
        const std::vector<double> line = times(100, at(2000));
        stamps.insert(stamps.end(), line.begin(), line.end());
        return stamps;
    };
    struct TCase {
        const char* Name;
        std::vector<std::vector<double>> Before;  // the blocks taken before the load
        std::vector<double> ShownAgain;
        std::vector<std::vector<double>> After;
        double StepSeconds;
    } const cases[] = {
        {"the last block again, a run 32 s back waiting",
         {times(200), times(100, at(-30000))},
         times(200),
         {times(100, at(-29000)), times(100, at(-28000)), times(100, at(-27000))},
         -32},
        {"the time line's end and the run's first second again, a run 32 s back waiting",
         {times(200), times(100, at(-30000))},
         lineThenRun(),
         {times(100, at(-29000)), times(100, at(-28000)), times(100, at(-27000))},
         -32},
        {"the monitor data file a block behind",
         {times(200), times(200, at(2000))},
         roundedDown(times(200)),
         {times(200, at(4000))},
         0},
        {"the monitor data file's last block from before the switch-off, a run of bad stamps left out then and "
         "the time line up to a second before its newest",
         {times(200), times(200, at(2000))},
         badThenLine(),
         {times(200, at(4000))},
         0},
        {"the old time line's last block again, written before a step back 5 s that lasted",
         {times(200), times(200, at(-3000)), times(200, at(-1000))},
         times(200),
         {times(200, at(1000))},
         -5},
    };
    for (const TCase& c : cases) {
        ResetCurveModel();
        ForgetChannelTimeLines();
        ForgetClockSteps();
        const int buffer = show(1, 1);
        size_t written = 0;
        const auto take = [&](const std::vector<double>& stamps) {
            written += stamps.size();
            return cycle(block({{.Channel = 1, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps}}));
        };
        for (const std::vector<double>& stamps : c.Before) ASSERT_TRUE(take(stamps)) << c.Name;
        ClearAlarmStartTimes(WorkingConfiguration);  // a load, as a switch-on makes
        PublishWorkingConfiguration();
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = std::vector<float>(200, 1), .Times = c.ShownAgain}})));
        for (const std::vector<double>& stamps : c.After) ASSERT_TRUE(take(stamps)) << c.Name;
        EXPECT_EQ(CurveTimes[buffer].size(), written - (c.StepSeconds != 0 ? c.Before.front().size() : 0))
            << c.Name << ": the old time line's samples go with a step, nothing else";
        EXPECT_EQ(CurveTimes[buffer].back(), c.After.back().back()) << c.Name;
        if (c.StepSeconds != 0) {
            EXPECT_EQ(CurveTimes[buffer].front(), c.Before[1].front()) << c.Name << ": the run held back first";
        }
        EXPECT_NEAR(LastClockStepSeconds(), c.StepSeconds, 0.01) << c.Name;
    }
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        const std::string text = qortest::readText(entry.path().string());
        EXPECT_EQ(text.find("left out"), std::string::npos) << text;
        EXPECT_EQ(text.find("left the time line"), std::string::npos) << text;
    }
    SetLogFolder("");
}

// The samples of a step that waited to be confirmed (3.5 s of a single connection's run, held back) go on the
// curve at once, more than the drawing's window may ever show when it follows the newest sample: they are
// handed to alarm detection as they go on, after the old time line's samples, each once and in order.
TEST_F(OnlineCycle, SamplesHeldBackForAStepAreTestedForAlarmsAsTheyGoOnTheCurve) {
    struct TTested : ChannelAlarmHook {
        std::vector<double> Times;
        bool alarmsEnabled() const override { return true; }
        void checkChannelAlarms(int32_t, int32_t, std::span<const TAlarmSample> samples) override {
            for (const TAlarmSample& sample : samples) Times.push_back(sample.Time);
        }
    } tested;
    SetChannelAlarmHook(&tested);
    const int buffer = show(1, 1);
    ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = std::vector<float>(10, 1), .Times = times(10)}})));
    const double back = kStart - 30000 / kMsPerDay;
    std::vector<double> expected = times(10);
    for (int second = 0; second < 4; ++second) {
        const std::vector<double> run = times(100, back + second * 1000 / kMsPerDay);
        ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = std::vector<float>(100, 7), .Times = run}})));
        expected.insert(expected.end(), run.begin(), run.end());
    }
    ASSERT_EQ(CurveTimes[buffer].size(), 400u) << "the step was confirmed, with what it held back";
    ASSERT_EQ(tested.Times.size(), expected.size());
    EXPECT_EQ(tested.Times, expected);
}

// A 100-ms server in one-frame blocks set back one period after 2 s (the stamp written again), 3 s later back
// 1.9 s, and a stamp 1.5 s behind in place of one frame of that run: both steps are told, each curve begun
// anew holds its run whole from the step on, the run's first frame behind the run before it too, the stamp
// behind left out, and the alarms are handed every other frame.
TEST_F(OnlineCycle, ARunThatStampsLeaveForAnotherBehindItInBlocksOfOneFrameIsAStepAndNothingHeldBackIsLost) {
    Connections[1].PeriodMs = 100;
    PublishWorkingConfiguration();
    struct TTested : ChannelAlarmHook {
        std::vector<double> Times;
        bool alarmsEnabled() const override { return true; }
        void checkChannelAlarms(int32_t, int32_t, std::span<const TAlarmSample> samples) override {
            for (const TAlarmSample& sample : samples) Times.push_back(sample.Time);
        }
    } tested;
    SetChannelAlarmHook(&tested);
    ForgetClockSteps();
    int told = 0;
    SetClockStepHandler([&] { ++told; });
    const int buffer = show(1, 1);
    const auto at = [](int ms) { return kStart + ms / kMsPerDay; };
    std::vector<double> written;
    std::vector<double> secondRun;
    const auto frame = [&](int ms) {
        written.push_back(at(ms));
        return cycle(block({{.Channel = 1, .Values = {1}, .Times = {at(ms)}}}));
    };
    for (int ms = 0; ms <= 2000; ms += 100) ASSERT_TRUE(frame(ms));
    for (int ms = 2000; ms <= 4900; ms += 100) ASSERT_TRUE(frame(ms));
    EXPECT_EQ(told, 0);
    for (int ms = 3100; ms <= 6600; ms += 100) {
        if (ms == 3700) {
            ASSERT_TRUE(cycle(block({{.Channel = 1, .Values = {1}, .Times = {at(2200)}}})));
            continue;
        }
        ASSERT_TRUE(frame(ms));
        secondRun.push_back(at(ms));
        if (ms == 3200) {
            EXPECT_EQ(told, 1) << "the first step, once the block after the lone stamp went on from it";
        }
    }
    EXPECT_EQ(told, 2);
    // In ms, to read.
    const auto ms = [](const std::vector<double>& stamps) {
        std::vector<long> out;
        for (const double stamp : stamps) out.push_back(std::lround((stamp - kStart) * kMsPerDay));
        return out;
    };
    EXPECT_EQ(ms(CurveTimes[buffer]), ms(secondRun));
    // Every frame reaches the alarms (a curve begun anew hands what it holds again: detection passes over what
    // it tested), and nothing else does.
    const std::vector<long> handed = ms(tested.Times);
    const std::vector<long> frames = ms(written);
    for (const long stamp : frames)
        EXPECT_GE(std::count(handed.begin(), handed.end(), stamp), std::count(frames.begin(), frames.end(), stamp))
            << stamp;
    for (const long stamp : handed) EXPECT_NE(std::count(frames.begin(), frames.end(), stamp), 0) << stamp;
    SetClockStepHandler(nullptr);
}

// A stamp that jumped ahead at a block's end is held back; the next block goes on from it (a gap in the
// server's frames) and then steps with the server's clock on both connections. The held sample and the
// part before the step are the old time line's: tested for alarms before it ends, never on the new one,
// and the step is told once.
TEST_F(OnlineCycle, ASampleHeldBackAsAJumpStaysOnTheOldTimeLineWhenTheNextBlockSteps) {
    Connections.resize(3);
    Connections[2] = Connections[1];
    Connections[2].Number = kConnection + 1;
    ConnectionCount = 2;
    PublishWorkingConfiguration();
    struct TTested : ChannelAlarmHook {
        std::vector<double> Times[3];
        bool alarmsEnabled() const override { return true; }
        void checkChannelAlarms(int32_t area, int32_t, std::span<const TAlarmSample> samples) override {
            for (const TAlarmSample& sample : samples) Times[area].push_back(sample.Time);
        }
    } tested;
    SetChannelAlarmHook(&tested);
    ForgetClockSteps();
    int told = 0;
    SetClockStepHandler([&] { ++told; });
    show(1, 1);
    const int jumped = show(2, 1);
    CurveSlots[2][1].ConnectionNumber = kConnection + 1;
    CurveSlots[2][1].ConnectionIndex = 2;
    const auto at = [](double ms) { return kStart + ms / kMsPerDay; };
    const auto both = [](const std::vector<double>& first, const std::vector<double>& second) {
        return block({{.Values = std::vector<float>(first.size(), 1), .Times = first},
                      {.Number = kConnection + 1, .Index = 2, .Values = std::vector<float>(second.size(), 2),
                       .Times = second}});
    };
    const auto joined = [](std::vector<double> stamps, const std::vector<double>& more) {
        stamps.insert(stamps.end(), more.begin(), more.end());
        return stamps;
    };
    const std::vector<double> stepped = times(10, at(650 + 3600000));
    std::vector<double> oldLine = joined(times(10), joined(times(9, at(100)), {at(590)}));
    ASSERT_TRUE(cycle(both(times(10), times(10))));
    ASSERT_TRUE(cycle(both(times(10, at(100)), joined(times(9, at(100)), {at(590)}))));
    ASSERT_EQ(CurveTimes[jumped].back(), at(180)) << "the jump waits for the next block";
    ASSERT_TRUE(cycle(both(joined(times(45, at(200)), stepped), joined(times(5, at(600)), stepped))));
    oldLine = joined(oldLine, times(5, at(600)));
    EXPECT_EQ(CurveTimes[jumped], stepped);
    EXPECT_EQ(tested.Times[2], oldLine);
    EXPECT_EQ(told, 1);
    SetClockStepHandler(nullptr);
}

// Stamps that are no time come with a connection's frames, for all its channels at once and round after
// round: one line for the connection and the episode, however many of its channels are shown.
TEST_F(OnlineCycle, StampsLeftOutAreOneLinePerConnectionAndEpisode) {
    qortest::ScratchDir scratch;
    std::filesystem::create_directory(scratch.file("log"));
    SetLogFolder(scratch.file("log"));
    std::vector<int> buffers;
    for (int16_t channel = 1; channel <= 12; ++channel) buffers.push_back(show(1, channel));
    const auto everyChannel = [](const std::vector<double>& stamps) {
        std::vector<TItem> items;
        for (int16_t channel = 1; channel <= 12; ++channel)
            items.push_back({.Channel = channel, .Values = std::vector<float>(stamps.size(), 1), .Times = stamps});
        return block(items);
    };
    ASSERT_TRUE(cycle(everyChannel(times(3))));
    for (int round = 1; round <= 5; ++round)
        ASSERT_TRUE(cycle(everyChannel({HUGE_VAL, std::nan(""), -1, kStart + (20 + round * 40) / kMsPerDay})));
    for (const int buffer : buffers) EXPECT_EQ(CurveTimes[buffer].size(), 8u);
    int lines = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.file("log"))) {
        std::istringstream text(qortest::readText(entry.path().string()));
        for (std::string line; std::getline(text, line);)
            if (line.find("were left out") != std::string::npos) {
                ++lines;
                EXPECT_NE(line.find("connection 3000"), std::string::npos) << line;
            }
    }
    EXPECT_EQ(lines, 1);
    SetLogFolder("");
}

// A window's end stops the poll thread twice (its worker stop, then its destructor); the next window's
// thread must still run its rounds once released.
TEST_F(OnlineCycle, APollThreadStoppedTwiceRunsAgainWhenStartedAnew) {
    {
        TOnlinePollThread poll;
        poll.Start();
        poll.Stop();
        poll.Stop();
        StopOnlinePoll = false;  // as the next main window starts
        poll.Start();
        poll.Release();
        EXPECT_TRUE(qortest::WaitFor([&] { return poll.Rounds() >= 2; }));
    }
    // The thread's end (its destructor stops it once more) sets the flag: the online reads of the tests after
    // this one must not find it set.
    StopOnlinePoll = false;
}

}  // namespace
}  // namespace qor
