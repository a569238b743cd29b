#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "OnlineTestSupport.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "online/ClockSteps.h"
#include "online/OnlineData.h"
#include "online/OnlineSide.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

TEST(RingSpan, FramesOfAnAnnouncement) {
    struct Case {
        int32_t lastFrame, index, count;
        bool valid;
        int32_t first, last, n;
    };
    const std::vector<Case> cases = {
        {1899, 1900, 100, true, 1900, 1999, 100},
        {1999, 0, 100, true, 0, 99, 100},
        {1949, 1950, 100, false, 0, 0, 0},          // would reach past the ring's end
        {1900, 1800, 100, true, 1901, 1899, 1999},  // behind the last copy: wraps
        {5, 6, 1, true, 6, 6, 1},
        {5, 2000, 1, false, 0, 0, 0},  // index outside the ring
        {5, -1, 1, false, 0, 0, 0},
        {5, 6, 2001, false, 0, 0, 0},    // more frames than the ring holds
        {-7, 0, 100, true, 0, 99, 100},  // a last frame outside the ring starts over at frame 0
    };
    for (const Case& c : cases) {
        const TRingSpan span = ComputeRingSpan(c.lastFrame, c.index, c.count, 2000);
        EXPECT_EQ(span.Valid, c.valid) << c.lastFrame << " " << c.index << " " << c.count;
        if (!c.valid) continue;
        EXPECT_EQ(std::tie(span.First, span.Last, span.Count), std::tie(c.first, c.last, c.n))
            << c.lastFrame << " " << c.index << " " << c.count;
    }
    EXPECT_FALSE(ComputeRingSpan(0, 0, 1, 0).Valid);
}

// One item of the packed block, found by walking it.
struct Item {
    int32_t number;
    int16_t index;
    uint8_t kind;
    int16_t channel;
    int32_t n;
    const uint8_t* values;
    const uint8_t* stamps;
};

std::vector<Item> Items(const std::vector<uint8_t>& block, uint32_t length,
                        const std::vector<size_t>& widths) {
    std::vector<Item> items;
    size_t p = 0;
    for (size_t w : widths) {
        if (p + 13 > length) break;
        Item item{getLE<int32_t>(block.data(), p),
                  getLE<int16_t>(block.data(), p + 4),
                  block[p + 6],
                  getLE<int16_t>(block.data(), p + 7),
                  getLE<int32_t>(block.data(), p + 9),
                  nullptr,
                  nullptr};
        item.values = block.data() + p + 13;
        item.stamps = item.values + w * static_cast<size_t>(item.n);
        items.push_back(item);
        p += 13 + (w + 8) * static_cast<size_t>(item.n);
    }
    EXPECT_EQ(p, length);
    return items;
}

class RingCopy : public qortest::OnlineTest {
protected:
    static constexpr int32_t kRingFrames = 200;
    // The time stamp `ms` milliseconds after a fixed moment.
    static double At(double ms) { return 45000.0 + ms / kMsPerDay; }

    // Connection 1 at `periodMs`, its ring of kRingFrames mapped and the copy as a program starts it;
    // `madeAnew` leaves every byte of the ring zero first (a ring the server has only just made).
    void StartOneConnectionAt(int32_t periodMs, bool madeAnew = false) {
        Connections[1].PeriodMs = periodMs;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();
        ResetRingCopyState();
        if (madeAnew)
            std::memset(writer->data(), 0, static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames);
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
    }

    void SetUp() override {
        OnlineTest::SetUp();
        ResetRingCopyState();
        ConnectionCount = 2;
        Connections.resize(3);
        TConnection& c = Connections[1];
        c.Number = 12;
        c.Kind = 21;
        c.PeriodMs = 1;
        c.ChannelCount = 4;
        c.Channels.resize(5);
        c.Channels[1].Type = "REAL";
        c.Channels[2].Type = "BIT";
        c.Channels[3].Type = "STRING";
        c.Channels[3].Len = 5;
        c.Channels[4].Type = "REAL";
        TConnection& packet = Connections[2];
        packet.Number = 13;
        packet.Kind = 50;  // frames that do not travel through a ring
        packet.PeriodMs = 1;
        packet.ChannelCount = 1;
        packet.Channels.resize(2);
        packet.Channels[1].Type = "REAL";
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();

        const TConnection& ring = Connections[1];
        writer = TSharedMemory::createOrOpen(ConnectionMapName(12), ring.RingFrameBytes * kRingFrames);
        ASSERT_TRUE(writer);
        for (int32_t j = 0; j < kRingFrames; ++j) {
            uint8_t* frame = writer->data() + j * ring.RingFrameBytes;
            putLE<double>(frame, 6, At(1000.0 + j));
            putLE<float>(frame, ring.Channels[1].FramePosition, 1.5f * j);
            if (j % 2)
                frame[ring.Channels[2].FramePosition] |=
                    static_cast<uint8_t>(1u << ring.Channels[2].BitNumber);
            std::memcpy(frame + ring.Channels[3].FramePosition, ("s" + std::to_string(1000 + j)).data(), 5);
            putLE<float>(frame, ring.Channels[4].FramePosition, -1.0f * j);
        }

        Show(1, 1, 1);
        Show(1, 2, 2);
        Show(1, 3, 3);
        Show(2, 1, 1);  // the same channel in a second area: listed once
        AreaCount = 2;

        MonitoringOn = true;
        RealtimeDataMode = true;
        ViewPaused = false;
        LastRingIndex = -1;
        TakeBlocks();
    }
    // The read cycle's calls: each block the copy packs is kept.
    void TakeBlocks() {
        SetOnlineCycleCalls({[this] {
                                 ++reads;
                                 lostAtRead = FramesLostBeforeBlock(12);
                                 startedAnewAtRead = RunStartedAnewBeforeBlock(12);
                                 announcedAt = OnlineBlockAnnouncedAt;
                                 block.assign(OnlineDataBuffer[0].begin(),
                                              OnlineDataBuffer[0].begin() + OnlineDataLength);
                                 return true;
                             },
                             [this] { ++refreshes; }});
    }
    void TearDown() override {
        SetOnlineCycleCalls({});
        writer.reset();
        second.reset();
        OnlineTest::TearDown();
    }

    void Show(int area, int slot, int channel, int connectionIndex = 1) {
        TCurveSlot& s = CurveSlots[area][slot];
        s = TCurveSlot{};
        s.ConnectionNumber = Connections[connectionIndex].Number;
        s.ConnectionIndex = static_cast<int16_t>(connectionIndex);
        s.ChannelNumber = static_cast<int16_t>(channel);
        AreaCurveCounts[area] = std::max(AreaCurveCounts[area], slot);
    }

    void Stamp(int32_t frame, double time) {
        putLE<double>(writer->data() + frame * Connections[1].RingFrameBytes, 6, time);
    }
    // The time stamps of the block's first item, its items of the widths given (as Items walks them).
    std::vector<double> FirstItemStamps(const std::vector<size_t>& widths = {4, 4, 5}) const {
        std::vector<double> stamps;
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), widths);
        if (!items.empty())
            for (int32_t i = 0; i < items[0].n; ++i) stamps.push_back(getLE<double>(items[0].stamps, i * 8));
        return stamps;
    }
    // A server's announcement in its status map: the ring index of the block's newest frame, and its frames.
    static void AnnounceInTheStatusMap(TSharedMemory& status, int32_t index, uint32_t frames) {
        putLE<int32_t>(status.data(), 0, index);
        putLE<uint32_t>(status.data(), 4, frames << 16);
    }
    // One look of the status map's watch and one round of the copy; the stamps of the block's first item go to
    // `taken`.
    void WatchAndCopy(uint64_t& oldMapsLast, std::vector<double>& taken) {
        ASSERT_TRUE(WatchTheStatusMap(oldMapsLast, true));
        block.clear();
        std::atomic<bool> closing{false};
        RamOnlineCopyRound(closing);
        const std::vector<double> stamps = FirstItemStamps();
        taken.insert(taken.end(), stamps.begin(), stamps.end());
    }
    // The first sample of an item, as frame numbers are written into channel 1 (1.5 per frame).
    static float FirstFrameValue(const Item& item) { return getLE<float>(item.values, 0) / 1.5f; }

    bool Announce(int32_t index, uint32_t frames) {
        ServerRingIndex = index;
        ServerRingInfo = frames << 16;
        std::atomic<bool> closing{false};
        return RamOnlineCopyRound(closing);
    }

    // Frames 150..179 announced while the copy did not look, a run of `frames` of them from `from` on lying
    // `aheadMs` ahead of their true time, or stamped `written` (a stamp that is no time) when it is given:
    // every frame of the span is handed out, in order, none said left out.
    void ExpectAMissedBlockHandedOutWhole(int32_t from, int32_t frames, double aheadMs,
                                          std::optional<double> written = std::nullopt) {
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = 49;
        ASSERT_TRUE(Announce(50, 100));
        const auto damaged = [&](int32_t frame) { return frame >= from && frame < from + frames; };
        const auto stampOf = [&](int32_t frame) {
            return !damaged(frame) ? At(1000.0 + frame) : written ? *written : At(1000.0 + frame + aheadMs);
        };
        for (int32_t frame = 150; frame < 200; ++frame) Stamp(frame, stampOf(frame));
        LastRingFrame = 149;
        ASSERT_TRUE(Announce(180, 20));
        std::vector<double> expected;
        for (int32_t frame = 150; frame < 200; ++frame) expected.push_back(stampOf(frame));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("that do not lead up to the announced block were left out"), 0);
    }

    // Connection 13 made a ring of the same kind as 12 (`second`): the server's last connection, which it
    // writes after the shown one.
    void MakeSecondRing() {
        Connections[2].Kind = Connections[1].Kind;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();
        second = TSharedMemory::createOrOpen(ConnectionMapName(13), Connections[2].RingFrameBytes * kRingFrames);
        ASSERT_TRUE(second);
    }
    void StampSecond(int32_t frame, double time) {
        putLE<double>(second->data() + frame * Connections[2].RingFrameBytes, 6, time);
    }

    // A server whose shown connection (12) is written ahead of its last one (13, MakeSecondRing), both from
    // frame -100 (the lap before) on, each frame stamped by `stampOf`: the copy starts anew, both rings
    // mapped, and WriteUpTo writes each connection up to the frame given.
    struct TLeaderAhead {
        RingCopy* Test;
        std::function<double(int32_t)> StampOf;
        int32_t Leader = -100;  // the next frame each connection writes
        int32_t Last = -100;
        void WriteUpTo(int32_t leader, int32_t last) {
            for (; Leader <= leader; ++Leader) Test->Stamp(PlaceOf(Leader), StampOf(Leader));
            for (; Last <= last; ++Last) Test->StampSecond(PlaceOf(Last), StampOf(Last));
        }
        static int32_t PlaceOf(int32_t frame) { return (frame % kRingFrames + kRingFrames) % kRingFrames; }
    };
    TLeaderAhead StartLeaderAhead(std::function<double(int32_t)> stampOf) {
        ResetRingCopyState();
        EXPECT_TRUE(OpenConnectionFileMap(1));
        EXPECT_TRUE(OpenConnectionFileMap(2));
        return TLeaderAhead{this, std::move(stampOf)};
    }

    // Appends the frames of channel 1 of connections 12 and 13 in the block packed last (connection 12's third
    // channel, text, is 5 bytes wide), as `frameOf` names their stamps.
    template <typename FrameOf>
    void TakeChannelOneFrames(std::array<std::vector<int32_t>, 2>& handed, FrameOf frameOf) const {
        for (size_t p = 0; p + 13 <= block.size();) {
            const auto number = getLE<int32_t>(block.data(), p);
            const auto channel = getLE<int16_t>(block.data(), p + 7);
            const auto n = static_cast<size_t>(getLE<int32_t>(block.data(), p + 9));
            const size_t width = number == 12 && channel == 3 ? 5 : 4;
            const uint8_t* stamps = block.data() + p + 13 + width * n;
            if (channel == 1)
                for (size_t i = 0; i < n; ++i)
                    handed[number == 12 ? 0 : 1].push_back(frameOf(getLE<double>(stamps, i * 8)));
            p += 13 + (width + 8) * n;
        }
    }
    // Where frames handed out leave the order written: " before->after" for each.
    static std::string OrderBreaks(const std::vector<int32_t>& frames) {
        std::string breaks;
        for (size_t i = 1; i < frames.size(); ++i)
            if (frames[i] != frames[i - 1] + 1)
                breaks += " " + std::to_string(frames[i - 1]) + "->" + std::to_string(frames[i]);
        return breaks;
    }

    std::unique_ptr<TSharedMemory> writer;
    std::unique_ptr<TSharedMemory> second;
    std::vector<uint8_t> block;
    int reads = 0;
    int refreshes = 0;
    uint32_t lostAtRead = 0;  // the frames lost before the block, as the last read found them
    bool startedAnewAtRead = false;  // the block begins a run started anew, as the last read found it
    // When the last read's block was known written, as the copy told it.
    std::optional<std::chrono::steady_clock::time_point> announcedAt;
};

TEST_F(RingCopy, PacksTheNewFramesOfEveryShownChannelOnce) {
    // The first round maps the ring and lists its channels.
    LastRingFrame = 49;
    const uint32_t counter = RamOnlineBlockCounter;
    ASSERT_TRUE(Announce(50, 100));
    EXPECT_EQ(RamOnlineBlockCounter, counter + 1);
    EXPECT_TRUE(RamOnlineActive);
    EXPECT_FALSE(OnlineReadBusy);
    EXPECT_EQ(reads, 1);
    EXPECT_GE(refreshes, 1);
    ASSERT_EQ(RamOnlineSignalCount, 3);

    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::tie(items[0].number, items[0].index, items[0].kind, items[0].channel, items[0].n),
              std::make_tuple(12, int16_t{1}, uint8_t{5}, int16_t{1}, 100));
    EXPECT_EQ(items[1].kind, kValueKindBit);
    EXPECT_EQ(items[2].kind, kValueKindText);
    for (int i = 0; i < 100; ++i) {
        const int frame = 50 + i;
        EXPECT_EQ(getLE<float>(items[0].values, i * 4), 1.5f * frame);
        EXPECT_EQ(getLE<double>(items[0].stamps, i * 8), At(1000.0 + frame));
        EXPECT_EQ(getLE<float>(items[1].values, i * 4), frame % 2 ? 1.0f : 0.0f);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(items[2].values) + i * 5, 5),
                  "s" + std::to_string(1000 + frame));
    }
    EXPECT_EQ(LastRingFrame, 149);
    EXPECT_FALSE(Announce(50, 100));  // the same announcement again: nothing
}

TEST_F(RingCopy, BlocksWrapAtTheRingEnd) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    // Frames 0..99 are the server's next lap.
    for (int32_t j = 0; j < 100; ++j) Stamp(j, At(1200.0 + j));
    LastRingFrame = 149;
    ASSERT_TRUE(Announce(0, 100));  // frames 150..199, then 0..99
    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].n, 150);
    EXPECT_EQ(getLE<float>(items[0].values, 0), 1.5f * 150);
    EXPECT_EQ(getLE<float>(items[0].values, 49 * 4), 1.5f * 199);
    EXPECT_EQ(getLE<float>(items[0].values, 50 * 4), 0.0f);
    EXPECT_EQ(getLE<double>(items[0].stamps, 149 * 8), At(1299.0));
}

TEST_F(RingCopy, BadAnnouncementsAndPositionsAreSkippedAndLoggedOnce) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 149;
    EXPECT_FALSE(Announce(150, 100));  // would end past frame 199
    EXPECT_FALSE(Announce(160, 100));
    EXPECT_EQ(LastRingFrame, 149);
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(logLinesWith("announcement skipped"), 1);

    // A channel whose value would lie outside its frame is left out, round after round, with one line; the
    // others are still copied.
    Show(1, 4, 4);
    Connections[1].Channels[4].FramePosition = 10000;
    PublishWorkingConfiguration();
    for (int32_t round = 0; round < 5; ++round) {
        LastRingFrame = 149;
        ASSERT_TRUE(Announce(151 + round, 10));
        EXPECT_EQ(RamOnlineSignalCount, 4);
        EXPECT_EQ(Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5}).size(), 3u);
    }
    EXPECT_EQ(logLinesWith("does not lie inside its ring frame"), 1);
    EXPECT_EQ(logLinesWith("announcement skipped"), 1);
    // Once it is mended and broken again, that is news.
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    SamplesPerMap = kRingFrames;
    PublishWorkingConfiguration();
    for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(2000.0 + j));
    LastRingFrame = 149;
    ASSERT_TRUE(Announce(170, 10));
    EXPECT_EQ(Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5, 4}).size(), 4u);
    Connections[1].Channels[4].FramePosition = 10000;
    PublishWorkingConfiguration();
    LastRingFrame = 179;
    ASSERT_TRUE(Announce(190, 10));
    EXPECT_EQ(logLinesWith("does not lie inside its ring frame"), 2);
}

TEST_F(RingCopy, ABlockNeverGoesBackInTimeNorCarriesPlacesNotWritten) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149 taken, the newest stamped 1149
    // The server starts anew over its kept ring: frames 150..199 are left from an older lap, frames 0..19
    // are new, and frames 20..29 are without data in each of the ways a frame can be: places not written
    // (zero bytes) and stamps written that are no time (bad stamps).
    for (int32_t j = 150; j < kRingFrames; ++j) Stamp(j, At(800.0 + j));
    for (int32_t j = 0; j < 20; ++j) Stamp(j, At(5000.0 + j));
    const double withoutData[] = {0.0, -1.0, std::nan(""), INFINITY, -INFINITY, 0, 0, 0, 0, 0};
    for (int32_t j = 20; j < 30; ++j) Stamp(j, withoutData[j - 20]);
    Stamp(29, At(5100.0));  // the announced block's last frame has data
    // Bytes of another layout read as time stamps: far in the future or the past, never taken.
    Stamp(160, 1e22);
    Stamp(161, 1e-300);
    ASSERT_TRUE(Announce(0, 30));
    // The frames that lead up to the block (162..199 of the older lap, back to the bytes of another layout)
    // and the block's frames the server wrote go to the time lines, which leave out those behind the time
    // line and the bad stamps (counted and said there); the places not written stay out.
    std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].n, 38 + 25);
    for (int i = 0; i < 38; ++i) EXPECT_EQ(getLE<double>(items[0].stamps, i * 8), At(962.0 + i));
    for (int i = 0; i < 20; ++i) {
        const int at = 38 + i;
        EXPECT_EQ(getLE<double>(items[0].stamps, at * 8), At(5000.0 + i));
        EXPECT_EQ(getLE<float>(items[0].values, at * 4), 1.5f * i);
        EXPECT_EQ(getLE<float>(items[1].values, at * 4), i % 2 ? 1.0f : 0.0f);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(items[2].values) + at * 5, 5),
                  "s" + std::to_string(1000 + i));
    }
    for (int i = 0; i < 4; ++i) {
        const double stamp = getLE<double>(items[0].stamps, (58 + i) * 8);
        EXPECT_TRUE(std::memcmp(&stamp, &withoutData[1 + i], 8) == 0) << i;
        EXPECT_EQ(getLE<float>(items[0].values, (58 + i) * 4), 1.5f * (21 + i));
    }
    EXPECT_EQ(getLE<double>(items[0].stamps, 62 * 8), At(5100.0));
    EXPECT_EQ(getLE<float>(items[0].values, 62 * 4), 1.5f * 29);
    EXPECT_EQ(logLinesWith("that do not lead up to the announced block were left out"), 1);

    // The same block announced again (the copy's place set back) is handed again: an announced block holds
    // what the server wrote last, whatever its bytes (the time lines leave a frame read again out); of it
    // only the frames the server wrote.
    LastRingFrame = 19;
    ASSERT_TRUE(Announce(20, 10));
    items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].n, 5);

    // A server whose clock went back: its newest run of rising stamps is taken, and that is said once.
    for (int32_t j = 30; j < 60; ++j) Stamp(j, At(100.0 + j));
    LastRingFrame = 29;
    ASSERT_TRUE(Announce(30, 30));
    items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].n, 30);
    EXPECT_EQ(FirstFrameValue(items[0]), 30.0f);
    // From there on the server goes forward again; frames older than one before them in the block are
    // handed too: the time lines leave them out as outliers.
    for (int32_t j = 60; j < 100; ++j) Stamp(j, At(200.0 + j));
    for (int32_t j = 90; j < 95; ++j) Stamp(j, At(100.0 + j));
    ASSERT_TRUE(Announce(60, 40));
    items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].n, 40);
    EXPECT_EQ(getLE<double>(items[0].stamps, 30 * 8), At(190.0));
    // Whether that was a step of the server's clock is the read cycle's time lines' to say, not the copy's.
    EXPECT_EQ(logLinesWith("clock"), 0);
}

// A copy that missed an announcement hands the frames that lead up to the block, an outlier among them
// too (the time line leaves it out alone): the frames before the outlier are the server's, not left out.
TEST_F(RingCopy, AnOutlierBeforeTheAnnouncedBlockLeavesNoFrameOut) {
    ExpectAMissedBlockHandedOutWhole(160, 1, 1500.0);
}

// Open: a run of frames 43 min ahead (bad stamps of one connection) in a block the copy missed breaks both
// the run that follows on from the frames handed out and the one that leads up to the block: the good frames
// before it are left out with it, said as frames that do not lead up to the block, where the time line would
// tell the excursion.
TEST_F(RingCopy, ABadStampRunInAMissedBlockLeavesNoFrameOut) {
    ExpectAMissedBlockHandedOutWhole(155, 20, 2580000.0);
}

// The same where the damaged frames are the first the copy reads after the frames it handed out (the run that
// follows on from those goes on after them by the ring's order), and where a frame's stamp alone is no time (an
// infinity, -1): every frame goes to the time line, which leaves the damaged ones out and says so. (Before, a
// run of bad stamps right after the frames handed out broke the run that follows on from them, and a frame
// without data before the announced block was lost without a word.)
TEST_F(RingCopy, DamagedFramesOfAMissedBlockAllReachTheTimeLine) {
    const struct {
        int32_t From;
        int32_t Frames;
        double AheadMs;
        std::optional<double> Written;
    } cases[] = {
        {150, 20, 2580000.0, std::nullopt},
        {150, 1, 0.0, INFINITY},
        {160, 1, 0.0, -1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.From) + " for " + std::to_string(c.Frames));
        ResetRingCopyState();
        ExpectAMissedBlockHandedOutWhole(c.From, c.Frames, c.AheadMs, c.Written);
    }
}

// The server's clock stepped in a block that this copy saw no announcement of: the frames written before the
// step, in the earlier blocks of the round, go to the time lines as well as those after it, whatever the size
// of the step (back by one period, back by more than the ring's span, forward).
TEST_F(RingCopy, AStepInAnUnseenEarlierBlockLeavesNoFrameBeforeItOut) {
    for (const double stepMs : {-1.0, -300.0, -30000.0, 30000.0}) {
        SCOPED_TRACE(stepMs);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        LastRingFrame = 49;
        ASSERT_TRUE(Announce(50, 100));  // frames 50..149, the newest stamped 1149
        for (int32_t j = 150; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j + (j >= 170 ? stepMs : 0.0)));
        LastRingFrame = 149;
        ASSERT_TRUE(Announce(180, 20));  // 150..179 were announced meanwhile, unseen; the step at 170
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
        ASSERT_EQ(items.size(), 3u);
        ASSERT_EQ(items[0].n, 50);
        EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(1150.0));
        EXPECT_EQ(getLE<double>(items[0].stamps, 20 * 8), At(1170.0 + stepMs));
        EXPECT_EQ(logLinesWith("were left out"), 0);
    }
}

// Bytes written over a ring in blocks the copy missed: every frame the server wrote since the copy's place goes
// to the time lines, the frames before a run of bytes too (the run goes on after it by the ring's order), and
// of those before the announced block none whose stamp is no plant's time. A frame of the block itself goes
// whatever its stamp: the server announced it, and the time line leaves a stamp that is no time out and says
// so.
TEST_F(RingCopy, BytesWrittenOverTheRingAreNeverTaken) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149, the newest stamped 1149
    for (int32_t j = 150; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
    for (int32_t j = 0; j < 50; ++j) Stamp(j, At(1200.0 + j));
    // Stamps of random bytes: tiny, near day 95, a run far ahead, one a few ms ahead of a ring's span, and
    // the last frame of the announced block itself.
    Stamp(160, 1e-300);
    Stamp(161, 95.3);
    for (int32_t j = 168; j < 175; ++j) Stamp(j, 1e22);
    Stamp(180, At(1149.0 + 400));
    Stamp(49, 0.0001);
    LastRingFrame = 149;
    ASSERT_TRUE(Announce(0, 50));
    // Frames 150..199 and 0..48 with a plant's time go to the time lines (the one frame off the run at 180
    // too: the time line leaves it out alone), in the ring's order, and the block's last frame after them;
    // the bytes that are no time before the block do not, and no frame is left out.
    std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].n, 100 - 2 - 7);
    EXPECT_EQ(getLE<double>(items[0].stamps, (items[0].n - 1) * 8), 0.0001);
    double before = 0;
    for (int i = 0; i < items[0].n - 1; ++i) {
        const double stamp = getLE<double>(items[0].stamps, i * 8);
        if (stamp == At(1549.0)) continue;
        EXPECT_GT(stamp, before) << i;
        EXPECT_GE(stamp, At(1150.0));
        EXPECT_LE(stamp, At(1248.0));
        before = stamp;
    }
    EXPECT_EQ(logLinesWith("were left out"), 0);
    // The next round follows on from frame 48 (1248).
    for (int32_t j = 49; j < 60; ++j) Stamp(j, At(1200.0 + j));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 10));
    items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].n, 10);
    EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(1250.0));
}

// Bytes written over a ring from some frames after the copy's place up to the announced block and over it: the
// frames before them, which follow on from those handed out, were written since and go to the time lines; of
// the bytes only the block's go (the time line leaves their stamps out and says so). A stamp among the bytes
// that happens to be a plant's time does not make them frames: those are said left out, once.
TEST_F(RingCopy, FramesBeforeBytesThatReachTheAnnouncedBlockAreTaken) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149, the newest stamped 1149
    const double bytes[] = {1e-300, 1e22, -3.0, std::nan(""), 95.3, At(99999.0)};
    for (int32_t j = 165; j < kRingFrames; ++j) Stamp(j, bytes[j % 6]);
    LastRingFrame = 149;
    ASSERT_TRUE(Announce(190, 10));
    const std::vector<double> stamps = FirstItemStamps();
    ASSERT_EQ(stamps.size(), 15u + 10u);
    for (int32_t j = 150; j < 165; ++j) EXPECT_EQ(stamps[static_cast<size_t>(j - 150)], At(1000.0 + j)) << j;
    EXPECT_EQ(logLinesWith("were left out"), 1);
    EXPECT_EQ(logLinesWith("that do not lead up to the announced block were left out"), 1);
}

// Frames 150..179 of blocks the copy missed are runs parted by a step of the clock, by the start of an
// excursion, or by bytes that are no frames, and bytes lie over the announced block's first frame or before
// the run that leads up to it: every run goes to the time lines in the ring's order, the block's own frames
// too; bytes before the block do not, and nothing is said left out.
TEST_F(RingCopy, RunsPartedByAStepOrBytesBeforeTheAnnouncedBlockAreTaken) {
    constexpr double kHourMs = 3600000.0;
    const double bytes[] = {-3.0, 1e-300, 1e22, -7e10};
    const struct {
        const char* Name;
        int32_t StepAt;     // the clock goes back an hour from this frame on
        int32_t AheadFrom;  // frames from this one up to the bytes lie 43 min ahead
        int32_t BytesFrom;
        int32_t BytesTo;
    } cases[] = {
        {"a step back, bytes over the block", 165, 200, 180, 200},
        {"a step back at the copy's place, bytes over the block", 150, 200, 180, 200},
        {"a run 43 min ahead up to bytes over the block", 200, 165, 180, 200},
        {"bytes over the block and the frames before it", 160, 200, 170, 200},
        {"bytes between a step and the run that leads up to the block", 160, 200, 165, 175},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        LastRingFrame = 49;
        ASSERT_TRUE(Announce(50, 100));  // frames 50..149, the newest stamped 1149
        const auto isBytes = [&](int32_t j) { return j >= c.BytesFrom && j < c.BytesTo; };
        const auto stampOf = [&](int32_t j) {
            if (isBytes(j)) return bytes[j % 4];
            return At(1000.0 + j - (j >= c.StepAt ? kHourMs : 0.0) + (j >= c.AheadFrom ? 2580000.0 : 0.0));
        };
        std::vector<double> expected;
        for (int32_t j = 150; j < kRingFrames; ++j) {
            Stamp(j, stampOf(j));
            if (!isBytes(j) || j >= 180) expected.push_back(stampOf(j));
        }
        LastRingFrame = 149;
        ASSERT_TRUE(Announce(180, 20));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("were left out"), 0);
    }
}

// A server killed while it wrote frames 150..159 after its last announced block (50..149) starts anew over the
// kept ring, and bytes lie over its first block (0..29): the frames it never announced stay out, though the
// older lap after them runs on up to the bytes.
TEST_F(RingCopy, BytesOverTheFirstBlockOfARunStartedAnewTakeNoFrameNeverAnnounced) {
    for (const double byteStamp : {-3.0, 1e22}) {
        SCOPED_TRACE(byteStamp);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(800.0 + j));
        for (int32_t j = 50; j < 160; ++j) Stamp(j, At(1000.0 + j));
        LastRingFrame = 49;
        ASSERT_TRUE(Announce(50, 100));
        for (int32_t j = 0; j < 30; ++j) Stamp(j, byteStamp);
        ASSERT_TRUE(Announce(0, 30));
        for (const double stamp : FirstItemStamps()) {
            EXPECT_FALSE(stamp >= At(1150.0) && stamp <= At(1159.0)) << stamp;
        }
    }
    EXPECT_EQ(logLinesWith("that do not lead up to the announced block were left out"), 2);
}

// Bytes over a ring, or over the server's announcement, that come and go from round to round are one
// episode: one line each, which does not say that the server started anew.
TEST_F(RingCopy, BytesOverTheRingRoundAfterRoundWriteOneLine) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149, the newest stamped 1149
    double next = 1150.0;
    for (int round = 0; round < 40; ++round) {
        // Ten new frames each round, in every other round one of them written over by bytes that read as a
        // stamp older than those taken.
        const int32_t first = 150 + (round * 10) % 50;
        for (int32_t j = first; j < first + 10; ++j) Stamp(j, At(next++));
        if (round % 2 == 0) Stamp(first + 5, At(500.0 + round));
        // In every third round bytes written over the announcement, read before the server's own.
        if (round % 3 == 0) {
            EXPECT_FALSE(Announce(kRingFrames + 7 * round, 10)) << round;
        }
        LastRingFrame = first - 1;
        ASSERT_TRUE(Announce(first, 10)) << round;
    }
    EXPECT_LE(logLinesWith("were left out"), 1);
    EXPECT_EQ(logLinesWith("announcement skipped"), 1);
    EXPECT_EQ(logLinesWith("started anew"), 0);
}

// The copy held for exactly one ring's worth of announcements sees the index it copied last: when the
// announced frame is a lap newer than the newest taken, the whole ring is new and copied.
TEST_F(RingCopy, ALappedRingIsCopiedWhole) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));   // frames 50..149 up to 1149
    EXPECT_FALSE(Announce(50, 100));  // the same announcement: nothing new
    for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j + (j <= 149 ? kRingFrames : 0)));
    ASSERT_TRUE(Announce(50, 100));  // the same index, a lap later
    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].n, kRingFrames);
    EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(1150.0));
    EXPECT_EQ(getLE<double>(items[0].stamps, (kRingFrames - 1) * 8), At(1349.0));
}

// A connection written ahead of the others (a server's connection threads) laps the copy's place before
// the block that the last connection finished is announced: the ring is read whole, and the frames at its
// start that the leading connection wrote after that block come with the next block, never before this one.
TEST_F(RingCopy, FramesWrittenAfterTheAnnouncedBlockComeWithTheNextOne) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    const auto write = [this](int32_t firstFrame, int32_t count) {
        // Frames before 0 are those of the lap before: their places count from the ring's end.
        for (int32_t k = firstFrame; k < firstFrame + count; ++k)
            Stamp((k % kRingFrames + kRingFrames) % kRingFrames, At(k));
    };
    // The frames of the block handed out, and frames first .. first + count - 1, by their stamps.
    const auto framesHandedOut = [this] {
        std::vector<long> frames;
        for (const double stamp : FirstItemStamps())
            frames.push_back(std::lround((stamp - At(0)) * kMsPerDay));
        return frames;
    };
    const auto framesFrom = [](int32_t firstFrame, int32_t count) {
        std::vector<long> frames(static_cast<size_t>(count));
        std::iota(frames.begin(), frames.end(), firstFrame);
        return frames;
    };
    write(-100, 200);  // the lap before, then frames 0..99
    LastRingFrame = kRingFrames - 1;
    LastRingIndex = -1;
    ASSERT_TRUE(Announce(0, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(0, 100));
    write(100, 200);  // frames 100..199, and 200..299 of the leading connection over 0..99
    ASSERT_TRUE(Announce(100, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(100, 100));
    ASSERT_TRUE(Announce(0, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(200, 100));
    // Further ahead, it writes over the first frames of the block announced next before the copy reads it
    // (frames 300..309 are gone): the frames in their places come with their own block.
    write(300, 210);
    ASSERT_TRUE(Announce(100, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(310, 90));
    ASSERT_TRUE(Announce(0, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(400, 100));
    write(510, 90);
    ASSERT_TRUE(Announce(100, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(500, 100));
}

// A leading connection written a lap less a block ahead of the last one writes its next lap over the
// announced block's first places before the copy reads the block: those frames go to no time line ahead of
// the block, whatever the server's clock did (a step back there made them look like a run off the time line
// on that connection alone). A step of the clock at the block's first frames, where nothing was written over,
// keeps them.
TEST_F(RingCopy, FramesOfTheNextLapOverTheBlocksFirstPlacesAreNotHandedOutAheadOfIt) {
    struct TCase {
        const char* Name;
        int32_t Over;         // frames of the next lap over the block's first places
        int32_t StepFrom;     // the clock is back 5 s from this frame on
        int32_t FirstHanded;  // the first frame of the block handed out
    };
    const TCase cases[] = {{"written over", 3, 100000, 203},
                           {"written over after a step back", 3, 400, 203},
                           {"written over a lap after a step back", 3, 203, 203},
                           {"a step back at the block's first frames", 0, 200, 200},
                           {"a step back inside the block", 0, 203, 200}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        const auto write = [&](int32_t firstFrame, int32_t count) {
            for (int32_t k = firstFrame; k < firstFrame + count; ++k)
                Stamp((k % kRingFrames + kRingFrames) % kRingFrames, At(k >= c.StepFrom ? k - 5000 : k));
        };
        write(-100, 200);
        LastRingFrame = kRingFrames - 1;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(0, 100));
        write(100, 200);
        ASSERT_TRUE(Announce(100, 100));
        // Frames 200..299 announced; the leader wrote 300..399 and, over the block's first places, 400 on.
        write(300, 100 + c.Over);
        const int saidBefore = logLinesWith("wrote over the first frames of the block");
        const int leftOutBefore = logLinesWith("were left out");
        ASSERT_TRUE(Announce(0, 100));
        std::vector<double> expected;
        for (int32_t k = c.FirstHanded; k < 300; ++k) expected.push_back(At(k >= c.StepFrom ? k - 5000 : k));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("wrote over the first frames of the block") - saidBefore, c.Over > 0 ? 1 : 0);
        EXPECT_EQ(logLinesWith("were left out"), leftOutBefore);
    }
}

// A connection written a lap less a block ahead of the last one (shown alone) writes the frame at the copy's
// place over before each block is announced; the last connection's ring still holds it. The frames it wrote
// after the block lie round the ring from the block's end, its first frames may lie under its next lap. A
// step back of the server's clock at any frame, read at once or a few periods after each announcement, hands
// out every frame of every block once and in the order written, but those written over before they could be
// read.
TEST_F(RingCopy, AStepBackOfALeadingConnectionHandsOutEveryBlockInTheOrderWritten) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    constexpr int32_t kBlock = 100;
    constexpr int32_t kBlocks = 6;
    // Frames from `stepFrom` on are stamped 5 s back; such a stamp is told from the others by its sign.
    const auto frameOf = [](double stamp) {
        const long ms = std::lround((stamp - At(0)) * kMsPerDay);
        return ms < 0 ? ms + 5000 : ms;
    };
    // The frames as runs of consecutive ones ("103-199 300-302").
    const auto runsOf = [](const std::vector<long>& frames) {
        std::string runs;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (i > 0 && frames[i] == frames[i - 1] + 1 &&
                (i + 1 == frames.size() || frames[i + 1] != frames[i] + 1)) {
                runs += "-" + std::to_string(frames[i]);
            } else if (i == 0 || frames[i] != frames[i - 1] + 1) {
                runs += (runs.empty() ? "" : " ") + std::to_string(frames[i]);
            }
        }
        return runs;
    };
    for (const int32_t late : {0, 3, 20}) {
        for (int32_t stepFrom = 195; stepFrom <= 405; stepFrom += 5) {
            SCOPED_TRACE("read " + std::to_string(late) +
                         " periods after each announcement, back 5 s from frame " + std::to_string(stepFrom));
            TLeaderAhead server =
                StartLeaderAhead([&](int32_t frame) { return At(frame >= stepFrom ? frame - 5000 : frame); });
            server.WriteUpTo(kBlock - 1, kBlock - 1);
            LastRingFrame = kRingFrames - 1;
            LastRingIndex = -1;
            ASSERT_TRUE(Announce(0, kBlock));
            std::vector<long> handedOut;
            std::vector<long> expected;
            for (int32_t b = 1; b <= kBlocks; ++b) {
                // Block b announced once the last connection wrote it; the leader is a lap less a block
                // ahead.
                server.WriteUpTo(b * kBlock + kBlock - 1 + kRingFrames - kBlock + late,
                                 b * kBlock + kBlock - 1 + late);
                ASSERT_TRUE(Announce(b * kBlock % kRingFrames, kBlock));
                for (const double stamp : FirstItemStamps()) handedOut.push_back(frameOf(stamp));
                for (long k = b * kBlock + late; k < (b + 1) * kBlock; ++k) expected.push_back(k);
            }
            EXPECT_EQ(runsOf(handedOut), runsOf(expected));
        }
    }
}

// The same server, the copy late once (a machine too busy to run it): the leader wrote over frames of the
// announced block, or of a block whose announcement the copy missed, before they could be read. Those are
// lost, counted for the read cycle and said with their count; every other frame is handed out once, in order.
TEST_F(RingCopy, FramesALeadingConnectionWroteOverBeforeALateCopyAreToldWithTheirCount) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    constexpr int32_t kBlock = 100;
    struct Case {
        int32_t Late;   // periods after block 3 was announced
        bool ToldLate;  // more than the leader writes over in a period's lateness: its own line
    };
    for (const Case c : {Case{20, false}, Case{60, true}, Case{134, true}, Case{170, true}}) {
        SCOPED_TRACE("the copy late " + std::to_string(c.Late) + " periods");
        // The leader a lap less a block ahead.
        TLeaderAhead server = StartLeaderAhead([](int32_t frame) { return At(frame); });
        const auto writeUpTo = [&](int32_t last) { server.WriteUpTo(last + kRingFrames - kBlock, last); };
        writeUpTo(kBlock - 1);
        LastRingFrame = kRingFrames - 1;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(0, kBlock));
        std::vector<long> handedOut;
        const int saidBefore = logLinesWith("frames of connection 12 were written over");
        for (int32_t b = 1; b <= 6; ++b) {
            const int32_t late = b == 3 ? c.Late : 0;
            if (b == 4 && c.Late >= kBlock) continue;  // read late with block 3
            writeUpTo(b * kBlock + kBlock - 1 + late);
            const int32_t announced = (b * kBlock + kBlock + late) / kBlock - 1;
            ASSERT_TRUE(Announce(announced * kBlock % kRingFrames, kBlock));
            if (b == 3) {
                EXPECT_EQ(lostAtRead, static_cast<uint32_t>(c.Late));
            }
            for (const double stamp : FirstItemStamps())
                handedOut.push_back(std::lround((stamp - At(0)) * kMsPerDay));
        }
        std::vector<long> expected;
        for (long k = kBlock; k < 7 * kBlock; ++k)
            if (k < 3 * kBlock || k >= 3 * kBlock + c.Late) expected.push_back(k);
        EXPECT_EQ(handedOut, expected);
        // Told once with the count; a leader's few frames a period late go with its episode's line.
        EXPECT_EQ(logLinesWith("frames of connection 12 were written over") - saidBefore, c.ToldLate ? 1 : 0);
        if (c.ToldLate) {
            EXPECT_EQ(
                logLinesWith("the copy came late: " + std::to_string(c.Late) + " frames of connection 12"),
                1);
        } else {
            EXPECT_GE(logLinesWith("on connection 12 (written a lap less a block ahead"), 1);
        }
    }
}

// A run of damaged stamps at the announced block's first frames of the shown connection (43 min ahead, or 5 s
// behind: off the run of the frame before the block, the block's frame after them going on from it across
// their places): those are the block's own frames where the connection's next lap has not come round to them,
// and go to the time line, which counts them; nothing is said lost. The next lap reaches the block's first
// places only after the place before the block, and only as far as the ring no longer holds the frames the
// copy read there after the round before: a connection written a lap less a block ahead wrote its block long
// before it was announced. By their stamps alone, its damaged ones there look like its next lap stepped at its
// first frame, and a next lap whose first stamp is no time like the block's own.
TEST_F(RingCopy, DamagedStampsAtABlocksFirstFramesAreNoFramesWrittenOver) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    constexpr int32_t kBlock = 100;
    struct TCase {
        const char* Name;
        int32_t Ahead;        // frames the shown connection is written ahead of the last one
        int32_t Late;         // periods after the announcement of block 200..299 that the copy reads it
        int32_t DamagedFrom;  // the first frame with a damaged stamp
        int32_t Damaged;      // frames from it with damaged stamps
        double OffMs;         // how far off their stamps lie
        int32_t Lost;         // frames of the block written over before they could be read
    };
    constexpr double kFarAhead = 43 * 60000.0;
    const TCase cases[] = {
        {"written with the last connection", 0, 0, 200, 20, kFarAhead, 0},
        {"written with the last connection, stamps behind", 0, 0, 200, 3, -5000.0, 0},
        {"written half a lap less a block ahead", 50, 3, 200, 20, kFarAhead, 0},
        {"written a lap less a block ahead, its next lap three frames over the block", 100, 3, 200, 0, 0, 3},
        {"written a lap less a block ahead, read at once", 100, 0, 200, 20, kFarAhead, 0},
        {"written a lap less a block ahead, read at once, stamps behind", 100, 0, 200, 3, -5000.0, 0},
        {"written a lap less a block ahead, its next lap three frames over them", 100, 3, 200, 20, kFarAhead, 3},
        {"written a lap less a block ahead, its next lap stepped at its first frame and three frames over the "
         "block",
         100, 3, 400, 1000, kFarAhead, 3},
        {"written a lap less a block ahead, its next lap stepped back at its first frame and three frames over "
         "the block",
         100, 3, 400, 1000, -5000.0, 3},
        {"written a lap less a block ahead, its next lap's first stamp no time, three frames over the block", 100,
         3, 400, 1, HUGE_VAL, 3},
    };
    const auto msOf = [](double stamp) {
        return std::isfinite(stamp) ? std::lround((stamp - At(0)) * kMsPerDay) : -1L;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto stampOf = [&](int32_t frame) {
            return At(frame >= c.DamagedFrom && frame < c.DamagedFrom + c.Damaged ? frame + c.OffMs : frame);
        };
        TLeaderAhead server = StartLeaderAhead(stampOf);
        server.WriteUpTo(kBlock - 1 + c.Ahead, kBlock - 1);
        LastRingFrame = kRingFrames - 1;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(0, kBlock));
        server.WriteUpTo(2 * kBlock - 1 + c.Ahead, 2 * kBlock - 1);
        ASSERT_TRUE(Announce(kBlock, kBlock));
        const int saidBefore = logLinesWith("wrote over the first frames of the block");
        // Block 200..299 announced; the copy reads it `Late` periods later.
        server.WriteUpTo(3 * kBlock - 1 + c.Ahead + c.Late, 3 * kBlock - 1 + c.Late);
        ASSERT_TRUE(Announce(0, kBlock));
        std::vector<long> expected;
        for (int32_t frame = 2 * kBlock + c.Lost; frame < 3 * kBlock; ++frame)
            expected.push_back(msOf(stampOf(frame)));
        std::vector<long> handedOut;
        for (const double stamp : FirstItemStamps()) handedOut.push_back(msOf(stamp));
        EXPECT_EQ(handedOut, expected);
        EXPECT_EQ(lostAtRead, static_cast<uint32_t>(c.Lost));
        EXPECT_EQ(logLinesWith("wrote over the first frames of the block") - saidBefore, c.Lost > 0 ? 1 : 0);
    }
}

// A server that just started names frame 0 without a count in its status map. Its first connection, written
// frame by frame ahead of the others, may lap the ring before the last one finished the first block: frame
// 0's place then holds frame 200, which no announcement named. The copy's first round waits for the first
// block announced with its count and starts from it; the frames the leader wrote over are lost by its hand.
TEST_F(RingCopy, TheFirstRoundStartsFromABlockAnnouncedWithItsCount) {
    ResetRingCopyState();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    for (int32_t k = 0; k < 230; ++k) Stamp(k % kRingFrames, At(k));
    LastRingFrame = -1;
    LastRingIndex = -1;
    const auto framesHandedOut = [this] {
        std::vector<long> frames;
        for (const double stamp : FirstItemStamps())
            frames.push_back(std::lround((stamp - At(0)) * kMsPerDay));
        return frames;
    };
    const auto framesFrom = [](long firstFrame, size_t count) {
        std::vector<long> frames(count);
        std::iota(frames.begin(), frames.end(), firstFrame);
        return frames;
    };
    EXPECT_FALSE(Announce(0, 0));
    EXPECT_EQ(reads, 0);
    ASSERT_TRUE(Announce(0, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(30, 70));
    for (int32_t k = 230; k < 300; ++k) Stamp(k % kRingFrames, At(k));
    ASSERT_TRUE(Announce(100, 100));
    EXPECT_EQ(framesHandedOut(), framesFrom(100, 100));
}

// A server that announces every frame: the first round takes the announced frame, its run of one, at any
// period (its newest frame lies a whole ring's span above the run's lower bound, to the last bit).
TEST_F(RingCopy, TheFirstRoundTakesABlockOfOneFrameAtAnyPeriod) {
    for (const int32_t periodMs : {1, 10, 20, 100, 1000}) {
        SCOPED_TRACE(periodMs);
        ASSERT_NO_FATAL_FAILURE(StartOneConnectionAt(periodMs));
        for (int32_t k = 0; k < 2; ++k) {
            Stamp(k, At(static_cast<double>(k) * periodMs));
            ASSERT_TRUE(Announce(k, 1));
            EXPECT_EQ(FirstItemStamps(), std::vector<double>{At(static_cast<double>(k) * periodMs)}) << k;
        }
    }
}

// The online side starts as the program does, whatever a side started and stopped before in the same process
// left: its copy's first round starts from the announced block and the run of rising frames that leads up to
// it within the ring's span, not from the place the earlier copy reached.
TEST_F(RingCopy, AnOnlineSideStartsWithNothingOfOneStoppedBefore) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149 handed out
    { const TOnlineSide side; }
    // Its close stopped the poll as the program's close does; the copy's rounds run on here alone.
    StopOnlinePoll = false;
    TakeBlocks();
    MonitoringOn = true;
    ASSERT_TRUE(Announce(150, 50));
    std::vector<double> expected;
    for (int32_t j = 0; j < kRingFrames; ++j) expected.push_back(At(1000.0 + j));
    EXPECT_EQ(FirstItemStamps(), expected);
}

// The server's clock goes back by exactly the ring's span while the copy is a block late: the frames it
// writes then carry the stamps of the frames handed out from their places a lap before, byte for byte or, where
// the server's arithmetic rounds the other way, a last bit off. They are new all the same (the span reaches
// from the copy's place to the block announced): every one is handed out, and the time line tells the step.
TEST_F(RingCopy, AClockBackByTheRingsSpanWhileTheCopyIsABlockLateLosesNothing) {
    struct TCase {
        const char* Name;
        std::vector<int32_t> RoundedOtherwise;  // frames of the lap written again a last bit off
    };
    const TCase cases[] = {{"byte for byte", {}},
                           {"some a last bit off", {203, 230, 246}},
                           {"the frame before the block a last bit off", {249}},
                           {"the first frame after the step a last bit off", {200}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = kRingFrames - 1;
        LastRingIndex = -1;
        // Frame k at its place, stamped k periods on; from frame 200 on, a lap less.
        const auto write = [&](int32_t first, int32_t count) {
            for (int32_t k = first; k < first + count; ++k) {
                const double stamp = At(k < 200 ? k : k - 200);
                const bool off = std::find(c.RoundedOtherwise.begin(), c.RoundedOtherwise.end(), k) !=
                                 c.RoundedOtherwise.end();
                Stamp(k % kRingFrames, off ? std::nextafter(stamp, HUGE_VAL) : stamp);
            }
        };
        for (int32_t block = 0; block < 4; ++block) {
            write(block * 50, 50);
            ASSERT_TRUE(Announce(block * 50, 50));
        }
        write(200, 100);
        ASSERT_TRUE(Announce(50, 50));  // the announcement of frames 200..249 missed
        std::vector<long> handedOut;
        for (const double stamp : FirstItemStamps())
            handedOut.push_back(std::lround((stamp - At(0)) * kMsPerDay));
        std::vector<long> expected(100);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(handedOut, expected);
    }
}

// A round that waits for the curve data after it read the announcement (a drawing holds it): the block's
// frames were written by the time the announcement was read, and the read cycle dates them from then, not
// from the end of the wait, so that the time lines do not take them for younger than they are.
TEST_F(RingCopy, ABlockIsDatedFromTheLookThatReadItsAnnouncement) {
    ASSERT_TRUE(Announce(0, 100));
    for (int32_t j = 100; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
    std::atomic<bool> drawing{false};
    std::chrono::steady_clock::time_point released{};
    std::thread drawer([&] {
        const TCurveDataLock lock = LockCurveData();
        drawing = true;
        qortest::LetTimePass(300);
        released = PassedTimeNow();
    });
    const bool announced = qortest::WaitFor([&] { return drawing.load(); }) && Announce(100, 100);
    drawer.join();
    ASSERT_TRUE(announced);
    ASSERT_TRUE(announcedAt.has_value());
    EXPECT_LT(*announcedAt, released);
    EXPECT_FALSE(OnlineBlockAnnouncedAt.has_value()) << "told for its own block only";
}

// A copy held (the drawing busy) for longer than the ring holds: every frame the ring still holds is handed
// out, and when the server wrote over frames that it had not read, that is said with their count and the cycle
// is told how many were lost. Nothing is lost when the server wrote exactly a lap, nor is anything the copy's
// to read while monitoring was off. A look in between on a reading of the status map from before the server's
// block knows nothing of that block: the hold counts from the reading.
TEST_F(RingCopy, ACopyHeldLongerThanTheRingSaysThatFramesWereWrittenOver) {
    enum class Away { Held, Off, LookedOnAnOldReading, BehindThenHeld };
    struct Case {
        const char* Name;
        int32_t Written;  // frames the server wrote meanwhile
        Away How;
        int Said;
        uint32_t Lost;  // frames written over before they were read
    };
    const Case cases[] = {
        {"a lap and a half", 300, Away::Held, 1, 100},
        {"exactly a lap", 200, Away::Held, 0, 0},
        {"monitoring off", 300, Away::Off, 0, 0},
        {"a look on an old reading", 300, Away::LookedOnAnOldReading, 1, 100},
        // Looks that found nothing new while the server fell behind, then a hold shorter than the ring during
        // which it wrote what it owed at once, and on.
        {"held after the server fell behind", 300, Away::BehindThenHeld, 1, 100},
    };
    int said = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        LastRingFrame = -1;
        LastRingIndex = -1;
        const bool oldReading = c.How == Away::LookedOnAnOldReading;
        // The status map read long before the look (the server's next blocks written after that reading): a
        // look finds the same announcement on it. The round after it comes at once, the ring's time after the
        // reading, not after the look.
        if (oldReading) ServerRingReadAt = std::chrono::steady_clock::time_point{} + std::chrono::nanoseconds(1);
        ASSERT_TRUE(Announce(0, 100));  // frames 0..99
        const bool behind = c.How == Away::BehindThenHeld;
        for (int look = 0; behind && look < 3; ++look) {
            qortest::LetTimePass(50);
            EXPECT_FALSE(Announce(0, 100));
        }
        if (oldReading) {
            EXPECT_FALSE(Announce(0, 100));
        } else {
            (c.How == Away::Off ? MonitoringOn : CurveDrawBusy) = c.How != Away::Off;
            EXPECT_FALSE(Announce(100, 50));
            qortest::LetTimePass(behind ? 150 : 300);  // the ring holds 200 ms
            (c.How == Away::Off ? MonitoringOn : CurveDrawBusy) = c.How == Away::Off;
        }
        int32_t newest = 99 + c.Written;
        for (int32_t frame = 100; frame <= newest; ++frame) Stamp(frame % kRingFrames, At(1000.0 + frame));
        if (c.How == Away::Off) {
            // The block standing announced at the switch-on comes with the next one.
            EXPECT_FALSE(Announce(newest % kRingFrames - 49, 50));
            for (int32_t frame = newest + 1; frame <= newest + 50; ++frame)
                Stamp(frame % kRingFrames, At(1000.0 + frame));
            newest += 50;
        }
        ASSERT_TRUE(Announce(newest % kRingFrames - 49, 50));
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
        ASSERT_EQ(items.size(), 3u);
        ASSERT_EQ(items[0].n, kRingFrames);
        EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(1000.0 + newest - kRingFrames + 1));
        said += c.Said;
        EXPECT_EQ(logLinesWith("were written over before they were read"), said);
        if (c.Said > 0) {
            EXPECT_EQ(logLinesWith(std::to_string(c.Lost) + " frames of connection 12 written meanwhile were "
                                   "written over"),
                      said);
        }
        EXPECT_EQ(lostAtRead, c.Lost);
    }
}

// A copy held longer than the ring of a server whose block is its whole ring: the frames written over while
// it was held are said once, with their count, those of the announced block that its next lap wrote over
// among them (before, the same frames were said twice, as the block's first frames written over too).
TEST_F(RingCopy, FramesAHoldCostAreSaidOnceWhereTheNextLapWroteOverTheBlock) {
    struct Case {
        const char* Name;
        int32_t NextLap;  // frames of the next lap over the announced block's first places
        uint32_t Lost;
    };
    const Case cases[] = {{"no next lap yet", 0, 200}, {"three frames of the next lap", 3, 203}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        const std::string heldSaid =
            std::to_string(c.Lost) + " frames of connection 12 written meanwhile were written over";
        const int heldBefore = logLinesWith(heldSaid);
        const int firstOverBefore = logLinesWith("wrote over the first frames of the block");
        CurveDrawBusy = true;
        EXPECT_FALSE(Announce(0, kRingFrames));
        qortest::LetTimePass(300);  // the ring holds 200 ms
        CurveDrawBusy = false;
        // Two laps written meanwhile, the last block whole, and the next lap's first frames.
        const int32_t newest = 1599 + c.NextLap;
        for (int32_t frame = 1200; frame <= newest; ++frame) Stamp((frame - 1000) % kRingFrames, At(frame));
        ASSERT_TRUE(Announce(0, kRingFrames));
        EXPECT_EQ(FirstItemStamps().front(), At(1400.0 + c.NextLap));
        EXPECT_EQ(logLinesWith(heldSaid) - heldBefore, 1) << logText();
        EXPECT_EQ(logLinesWith("wrote over the first frames of the block") - firstOverBefore, 0);
        EXPECT_EQ(lostAtRead, c.Lost);
    }
}

// A server whose block is its whole ring (a period of 20 ms or more fills a ring of 100 frames) announces
// frame 0 every time. Its frames are read when its first block follows its empty status map (frame 0
// announced without a count) and when the round that sees it is the first after a switch-on (its ring not
// mapped before); each later block is read once, a lap after the one before.
TEST_F(RingCopy, AServerWhoseBlockIsItsWholeRingIsRead) {
    const auto firstAndLast = [this] {
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
        if (items.size() != 3u || items[0].n != kRingFrames) return std::pair(0.0, 0.0);
        return std::pair(getLE<double>(items[0].stamps, 0),
                         getLE<double>(items[0].stamps, (kRingFrames - 1) * 8));
    };
    for (const bool emptyStatusMapFirst : {true, false}) {
        SCOPED_TRACE(emptyStatusMapFirst ? "after its empty status map"
                                         : "the first round after a switch-on");
        ResetRingCopyState();
        ReleaseConnectionFileMaps();
        LastRingFrame = -1;
        LastRingIndex = -1;
        if (emptyStatusMapFirst) {
            ASSERT_TRUE(OpenConnectionFileMap(1));
            for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, 0.0);
            EXPECT_FALSE(Announce(0, 0));
        }
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        EXPECT_EQ(firstAndLast(), std::pair(At(1000.0), At(1199.0)));
        EXPECT_FALSE(Announce(0, kRingFrames));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1200.0 + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        EXPECT_EQ(firstAndLast(), std::pair(At(1200.0), At(1399.0)));
        // The next lap's first frames, written before the copy read the block announced before them, come
        // after the block, in their order: the ring holds them for one lap only, and the next announcement
        // comes when the server writes over them again. The next block does not hand them out again.
        const auto blockThenNextLap = [this](double blockFirst, double lapFirst) {
            std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
            ASSERT_EQ(items.size(), 3u);
            ASSERT_EQ(items[0].n, kRingFrames);
            EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(blockFirst + 3));
            EXPECT_EQ(getLE<double>(items[0].stamps, (kRingFrames - 4) * 8), At(blockFirst + kRingFrames - 1));
            EXPECT_EQ(getLE<double>(items[0].stamps, (kRingFrames - 3) * 8), At(lapFirst));
            EXPECT_EQ(getLE<double>(items[0].stamps, (kRingFrames - 1) * 8), At(lapFirst + 2));
        };
        const auto restOfTheLap = [this](double lapFirst) {
            std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
            ASSERT_EQ(items.size(), 3u);
            ASSERT_EQ(items[0].n, kRingFrames - 3);
            EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(lapFirst + 3));
            EXPECT_EQ(getLE<double>(items[0].stamps, (kRingFrames - 4) * 8), At(lapFirst + kRingFrames - 1));
        };
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1400.0 + j));
        for (int32_t j = 0; j < 3; ++j) Stamp(j, At(1600.0 + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        blockThenNextLap(1400.0, 1600.0);
        for (int32_t j = 3; j < kRingFrames; ++j) Stamp(j, At(1600.0 + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        restOfTheLap(1600.0);
        // The server's clock went back 30 s: each block is still read once as it comes, the next lap's first
        // frames after the block before theirs.
        const double back = -30000.0;
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1800.0 + back + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        EXPECT_EQ(firstAndLast(), std::pair(At(1800.0 + back), At(1999.0 + back)));
        EXPECT_FALSE(Announce(0, kRingFrames));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(2000.0 + back + j));
        for (int32_t j = 0; j < 3; ++j) Stamp(j, At(2200.0 + back + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        blockThenNextLap(2000.0 + back, 2200.0 + back);
        for (int32_t j = 3; j < kRingFrames; ++j) Stamp(j, At(2200.0 + back + j));
        ASSERT_TRUE(Announce(0, kRingFrames));
        restOfTheLap(2200.0 + back);
        EXPECT_EQ(logLinesWith("left out"), 0);
    }
}

// A connection of a server whose block is its whole ring, written ahead of the last one: each block's first
// frames were handed out after the block before, and its next lap is over them when the block is announced.
// A step of the clock back on that next lap, at its first frame or among the frames handed out before, the
// copy as late after each announcement as before, earlier or later: every frame is handed out once, in the
// order written, but those of a block that its next lap wrote over before the copy came, which are said.
TEST_F(RingCopy, ANextLapOverAWholeRingBlockComesAfterItWhereverTheClockStepped) {
    struct TCase {
        const char* Name;
        int32_t StepFrom;                // the clock is back 30 s from this frame on
        std::array<int32_t, 4> NextLap;  // frames of the next lap written when the copy reads each block
    };
    const TCase cases[] = {{"back at the next lap's first frame", 600, {50, 50, 50, 50}},
                           {"back among the frames handed out before", 620, {50, 50, 50, 50}},
                           {"back at the next lap's first frame, the copy late", 600, {53, 53, 53, 53}},
                           {"back at the next lap's first frame, the copy earlier", 600, {53, 50, 47, 45}},
                           {"no step", 100000, {50, 50, 47, 45}},
                           {"back at the next lap's first frame, the copy later", 600, {47, 50, 53, 53}},
                           {"no step, the copy later", 100000, {47, 50, 53, 53}}};
    const auto stampOf = [](const TCase& c, int32_t frame) {
        return At(1000.0 + frame - (frame >= c.StepFrom ? 30000.0 : 0.0));
    };
    const auto msOf = [](double stamp) { return std::lround((stamp - At(0)) * kMsPerDay); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
        int32_t written = 0;
        int32_t handed = 0;
        bool writtenOver = false;
        const int saidBefore = logLinesWith("wrote over the first frames of the block");
        for (size_t block = 0; block < c.NextLap.size(); ++block) {
            const int32_t upTo = static_cast<int32_t>(block + 1) * kRingFrames + c.NextLap[block];
            for (; written < upTo; ++written) Stamp(written % kRingFrames, stampOf(c, written));
            ASSERT_TRUE(Announce(0, kRingFrames));
            // Written over before they were read: the block's frames under its next lap, past those handed
            // out after the block before.
            const int32_t nextLapOver = static_cast<int32_t>(block) * kRingFrames + c.NextLap[block];
            writtenOver = writtenOver || (block > 0 && nextLapOver > handed);
            handed = std::max(handed, nextLapOver);
            std::vector<long> expected;
            for (; handed < upTo; ++handed) expected.push_back(msOf(stampOf(c, handed)));
            std::vector<long> stamps;
            for (const double stamp : FirstItemStamps()) stamps.push_back(msOf(stamp));
            EXPECT_EQ(stamps, expected) << "block " << block;
        }
        EXPECT_EQ(logLinesWith("wrote over the first frames of the block") - saidBefore, writtenOver ? 1 : 0);
        EXPECT_EQ(logLinesWith("left out"), 0);
    }
}

// A server whose block is its whole ring writes its next lap over the block as soon as it announced it, and
// announces that lap only when it is done. The rounds between the two announcements take the next lap's
// frames as they are written: however late after its announcement each block is read, every frame is handed
// out once, in the order written, and nothing is said lost (the newest one may be left to the next round,
// as the server may be writing its values still). A step of the clock on the next lap ends those
// rounds' frames there; the block that holds it goes on from it. Bytes that are no time over the next lap's
// first places come after the block as well, and the rounds after them go on.
TEST_F(RingCopy, TheNextLapOfAWholeRingBlockIsTakenBetweenTheAnnouncements) {
    struct TCase {
        const char* Name;
        int32_t StepFrom;             // the clock is back BackMs from this frame on
        std::vector<int32_t> Rounds;  // the copy looks when this many frames are written
        std::pair<int32_t, int32_t> Damaged{0, 0};  // frames whose stamps are bytes that are no time
        double BackMs = 30000;
        std::pair<int32_t, int32_t> Lost{};  // frames written over before any round could read them
    };
    const TCase cases[] = {
        {"a block read later after its announcement than the one before", 100000,
         {200, 203, 250, 300, 350, 399, 411, 450, 600, 604, 700, 800}},
        {"each block read at once, rounds between", 100000, {200, 270, 340, 400, 470, 540, 600, 601}},
        {"a round every few frames", 100000, {}},
        {"back at the next lap's first frame", 400, {200, 203, 250, 300, 350, 399, 411, 450, 600, 604, 700}},
        {"back inside the next lap", 430, {200, 203, 250, 300, 350, 399, 411, 450, 600, 604, 700}},
        // Its block read a few frames after the next lap wrote over the block's first places: the frames
        // from the step on come with the rounds before it, by the ring's order alone.
        {"back at the next lap's first frame, its block read late", 400,
         {200, 250, 300, 350, 400, 450, 500, 550, 604, 650, 700}},
        // Over the next lap's first 60 places, 19 of them written before its block was read; the clock back
        // at the lap after, whose block is read 42 frames late.
        {"bytes that are no time over the next lap's first frames", 600,
         {200, 250, 300, 350, 399, 419, 450, 500, 550, 642, 700, 800}, {400, 460}},
        // Its block read only after its next lap wrote over the block's first places (no round between the
        // announcements): those frames of the block are lost, said; the next lap goes out after the block, for
        // the step moved it with the block (by less than a lap, or by more).
        {"back 30 ms at a lap's first frame, its block read after the next lap's first 15 frames", 400,
         {200, 400, 615, 650, 700}, {}, 30, {400, 415}},
        {"back 30 s at a lap's first frame, its block read after the next lap's first 15 frames", 400,
         {200, 400, 615, 650, 700}, {}, 30000, {400, 415}},
    };
    const auto stampOf = [](const TCase& c, int32_t frame) {
        if (frame >= c.Damaged.first && frame < c.Damaged.second) return -1.0 - frame;
        return At(1000.0 + frame - (frame >= c.StepFrom ? c.BackMs : 0.0));
    };
    const auto msOf = [](double stamp) { return std::lround((stamp - At(0)) * kMsPerDay); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
        std::vector<int32_t> rounds = c.Rounds;
        if (rounds.empty())
            for (int32_t upTo = 200; upTo <= 820; upTo += 7) rounds.push_back(upTo);
        int32_t written = 0;
        std::vector<long> handedOut;
        const int saidBefore = logLinesWith("wrote over the first frames");
        const int leftOutBefore = logLinesWith("left out");
        for (const int32_t upTo : rounds) {
            for (; written < upTo; ++written) Stamp(written % kRingFrames, stampOf(c, written));
            if (Announce(0, kRingFrames))
                for (const double stamp : FirstItemStamps()) handedOut.push_back(msOf(stamp));
        }
        // Up to the newest frame, which a round between the announcements leaves to the next one (the server
        // may be writing its values still).
        std::vector<long> expected;
        for (int32_t frame = 0; frame < written; ++frame)
            if (frame < c.Lost.first || frame >= c.Lost.second) expected.push_back(msOf(stampOf(c, frame)));
        if (handedOut.size() + 1 == expected.size()) expected.pop_back();
        EXPECT_EQ(handedOut, expected);
        EXPECT_EQ(logLinesWith("left out") - leftOutBefore, 0);
        EXPECT_EQ(logLinesWith("wrote over the first frames") - saidBefore, c.Lost.second > c.Lost.first ? 1 : 0);
    }
}

// A server whose block is its whole ring, bytes that are no time where the rounds between its announcements
// go on from: over the next lap's first places before the copy read the block (no round between came to take
// them ahead), which the block's round cannot tell from damaged stamps of its own and hands out with it; or the
// block's own last frames (its announced frame among them, which is written again all the same; its next lap,
// written over its first places before its round, goes on from its newest frame with data). The rounds
// after it go on past them where the next lap is written after them (the server writes its places in order):
// the next block, read 40 frames after its announcement, loses none of its frames under its own next lap, nor
// hands those bytes out again. The block's frames under the next lap's bytes were written over before its
// round: said lost.
TEST_F(RingCopy, BytesWhereTheNextLapGoesOnFromHoldNoRoundBack) {
    struct TCase {
        const char* Name;
        std::pair<int32_t, int32_t> Damaged;  // frames whose stamps are bytes that are no time
        std::pair<int32_t, int32_t> Lost;     // frames written over before any round could read them
        int32_t BlockRead;                    // when the second block's round came
        bool BytesWithTheBlock = false;       // the next lap's bytes go out with the block, before its frames
    };
    const TCase cases[] = {{"over the next lap's first places", {400, 419}, {200, 219}, 419, true},
                           {"the block's own last frames", {395, 400}, {}, 400},
                           {"the block's own last frames, its round after the next lap's first frames",
                            {395, 400}, {200, 219}, 419}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto damaged = [&](long frame) { return frame >= c.Damaged.first && frame < c.Damaged.second; };
        const auto stampOf = [&](int32_t frame) { return damaged(frame) ? -1.0 - frame : At(frame); };
        const auto frameOf = [](double stamp) {
            return stamp < 0 ? std::lround(-1.0 - stamp) : std::lround((stamp - At(0)) * kMsPerDay);
        };
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
        int32_t written = 0;
        std::vector<long> handedOut;
        const int saidBefore = logLinesWith("wrote over the first frames");
        for (const int32_t upTo : {200, c.BlockRead, 450, 500, 640, 690}) {
            for (; written < upTo; ++written) Stamp(written % kRingFrames, stampOf(written));
            if (Announce(0, kRingFrames))
                for (const double stamp : FirstItemStamps()) handedOut.push_back(frameOf(stamp));
        }
        // Every frame once, in the order written, but the newest, left to the next round; the next lap's bytes
        // that its block's round took for its own come with that block.
        std::vector<long> expected;
        for (long frame = 0; frame < 689; ++frame) {
            if (frame == c.Lost.second && c.BytesWithTheBlock)
                for (long over = c.Damaged.first; over < c.Damaged.second; ++over) expected.push_back(over);
            const bool lost = frame >= c.Lost.first && frame < c.Lost.second;
            if (!lost && !(c.BytesWithTheBlock && damaged(frame))) expected.push_back(frame);
        }
        EXPECT_EQ(handedOut, expected);
        EXPECT_EQ(logLinesWith("wrote over the first frames") - saidBefore, c.Lost.second > 0 ? 1 : 0);
        EXPECT_EQ(logLinesWith("left out"), 0);
    }
}

// A server whose block is its whole ring killed in the middle of a lap and started anew over its kept ring
// and status map: the new run writes from the ring's first place on, over the place of the newest frame
// handed out and past it, while the last run's announcement still stands. Nothing of it goes out between the
// announcements (the frames after that place are not the next lap of what was handed out); its first block
// comes whole, in the order written.
TEST_F(RingCopy, ARunStartedAnewOverAKeptWholeRingWaitsForItsFirstBlock) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(Announce(0, kRingFrames));  // frames 0..199 of the run that is killed
    for (int32_t frame = 200; frame < 260; ++frame) Stamp(frame % kRingFrames, At(1000.0 + frame));
    ASSERT_TRUE(Announce(0, kRingFrames));  // its next lap, up to frame 258
    std::vector<double> taken;
    for (int32_t j = 0; j < 120; ++j) Stamp(j, At(2000.0 + j));  // the new run
    block.clear();
    if (Announce(0, kRingFrames)) taken = FirstItemStamps();
    for (int32_t j = 120; j < kRingFrames; ++j) Stamp(j, At(2000.0 + j));
    ASSERT_TRUE(Announce(0, kRingFrames));  // its first block
    const std::vector<double> first = FirstItemStamps();
    taken.insert(taken.end(), first.begin(), first.end());
    std::vector<double> expected;
    for (int32_t j = 0; j < kRingFrames; ++j) expected.push_back(At(2000.0 + j));
    EXPECT_EQ(taken, expected);
}

// The same server started anew over its kept ring with fewer channels: the ring, resized, still holds the last
// run's frames, which the new layout reads as other bytes (at the announced frame's place the stamp of an older
// frame, elsewhere parts of values) while the last run's announcement stands. Nothing goes out before the new
// run's first block, which comes whole.
TEST_F(RingCopy, ARunStartedAnewOverAKeptRingWithAnotherLayoutWaitsForItsFirstBlock) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(Announce(0, kRingFrames));  // frames 0..199 of the run that is killed, the newest stamped 1199
    Connections[1].ChannelCount = 3;
    Connections[1].Channels.resize(4);
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    SamplesPerMap = kRingFrames;
    PublishWorkingConfiguration();
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(Connections[1].RingFrameBytes) * kRingFrames), 0);
    close(fd);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    Stamp(kRingFrames - 1, At(1170.0));
    block.clear();
    EXPECT_FALSE(Announce(0, kRingFrames));
    EXPECT_TRUE(block.empty());
    for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(3000.0 + j));  // the new run's first block
    ASSERT_TRUE(Announce(0, kRingFrames));
    std::vector<double> expected;
    for (int32_t j = 0; j < kRingFrames; ++j) expected.push_back(At(3000.0 + j));
    EXPECT_EQ(FirstItemStamps({4, 4, 5}), expected);
}

// A 1-ms run whose last block ended at the ring's last place, killed and started anew over its kept ring at a
// 5-ms period (its ring resized to 100 frames, or kept at 200) and its clock set back: its first block lies at
// the places after the copy's, which the copy read after its last span. There the new run's tenth frame has,
// bit for bit, the stamp the old run's frame had (their runs of stamps cross): it is no frame kept from then,
// and the block comes whole, nothing said lost. (Before, where the ring was resized, the copy took the new run's
// first ten frames for the next lap written over the block: they were lost, said as written over. Where it was
// kept, the place before the block holds the old frame still, and the next lap is not taken to have passed it.)
TEST_F(RingCopy, ARunStartedAnewAtAnotherPeriodLosesNoFrameWhoseStampTheOldRunHadThere) {
    // The server's object, sized for `frames` frames.
    const auto resizeRing = [&](int32_t frames) {
        const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, static_cast<off_t>(Connections[1].RingFrameBytes) * frames), 0);
        close(fd);
    };
    for (const int32_t newRingFrames : {100, kRingFrames}) {
        SCOPED_TRACE(newRingFrames);
        resizeRing(kRingFrames);
        Connections[1].PeriodMs = 1;
        StartOneConnectionAt(1, true);
        for (int32_t block = 0; block < kRingFrames; block += 50) {  // its last block ends at the last place
            for (int32_t j = block; j < block + 50; ++j) Stamp(j, At(1000.0 + j));
            ASSERT_TRUE(Announce(block, 50));
        }
        Connections[1].PeriodMs = 5;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = newRingFrames;
        PublishWorkingConfiguration();
        resizeRing(newRingFrames);
        ASSERT_TRUE(OpenConnectionFileMap(1));
        // Frame k of the new run at place k, stamped 960 + 5k ms: frame 10 carries 1010 ms, as the old run's
        // frame there did.
        std::vector<double> expected;
        for (int32_t j = 0; j < 50; ++j) {
            Stamp(j, At(960.0 + 5.0 * j));
            expected.push_back(At(960.0 + 5.0 * j));
        }
        block.clear();
        const auto saidLost = [&] {
            return logLinesWith("wrote over the first frames of the block") +
                   logLinesWith("were written over in the ring before they could be read");
        };
        const int saidBefore = saidLost();
        ASSERT_TRUE(Announce(0, 50));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(lostAtRead, 0u);
        EXPECT_EQ(saidLost(), saidBefore);
    }
}

// The block that stands announced when monitoring is switched on again was announced while the copy did not
// look, at a moment it cannot know: it comes with the next announcement's span, read within a round of that
// announcement, so that the time that passed here since the last frames taken before the switch-off tells
// where the server's old time line stands.
TEST_F(RingCopy, ABlockStandingAnnouncedAtASwitchOnComesWithTheNextOne) {
    ASSERT_TRUE(Announce(0, 100));
    MonitoringOn = false;
    EXPECT_FALSE(Announce(100, 100));
    NoteAnnouncementAtSwitchOn();
    MonitoringOn = true;
    EXPECT_FALSE(Announce(100, 100));
    EXPECT_EQ(reads, 1);
    for (int32_t j = 0; j < 100; ++j) Stamp(j, At(1200.0 + j));
    ASSERT_TRUE(Announce(0, 100));
    std::vector<double> expected;
    for (int32_t frame = 100; frame < 300; ++frame) expected.push_back(At(1000.0 + frame));
    EXPECT_EQ(FirstItemStamps(), expected);
    EXPECT_EQ(logLinesWith("left out"), 0);
}

// A server whose block is its whole ring, written ahead of the last connection: the first block announced
// after a switch-on holds its next lap's first frames over its first places, and no round between the
// announcements handed any out ahead of it. They come after the block, in the order written, also where the
// server's clock went forward at the lap's first frame by less than a time line takes as a gap. (Before, a
// step of 0.5 s there sent them ahead of the block: the block's own frames then lay 2.5 s behind them, told
// as the clock going back.)
TEST_F(RingCopy, TheNextLapOverTheFirstBlockAfterASwitchOnComesAfterItWhereverTheClockStepped) {
    // Back by 500 ms, the lap's first frames lie behind the block's last, as a step back inside the block would
    // put the block's own: the frame noted at the switch-on, the one before the block's first place, tells.
    for (const double forwardMs : {0.0, 500.0, 1900.0, -500.0}) {
        SCOPED_TRACE(forwardMs);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        // Frame f at place f % kRingFrames, stamped At(1000 + f), forward from frame 800 on.
        const auto stampOf = [&](int32_t frame) { return At(1000.0 + frame + (frame >= 800 ? forwardMs : 0.0)); };
        int32_t written = 0;
        const auto writeUpTo = [&](int32_t end) {
            for (; written < end; ++written) Stamp(written % kRingFrames, stampOf(written));
        };
        writeUpTo(kRingFrames);
        LastRingFrame = -1;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(0, kRingFrames));
        MonitoringOn = false;
        writeUpTo(600);
        EXPECT_FALSE(Announce(0, kRingFrames));
        NoteAnnouncementAtSwitchOn();
        MonitoringOn = true;
        writeUpTo(806);
        ASSERT_TRUE(Announce(0, kRingFrames));
        std::vector<double> expected;
        for (int32_t frame = 606; frame < 806; ++frame) expected.push_back(stampOf(frame));
        EXPECT_EQ(FirstItemStamps(), expected);
    }
}

// Only the block that stood announced at the switch-on is passed over. A copy whose first look after the switch
// comes late (a machine too busy to run it) finds a block announced since: its frames were written while
// monitoring was on, and it is read then, before the server writes over them; a server whose block is its whole
// ring announces the same index every lap, told apart by the stamp at the block's last frame. A first look later
// than the ring's span finds frames written since the switch-on written over: they are said with their count.
TEST_F(RingCopy, ABlockAnnouncedSinceTheSwitchOnIsReadByALateFirstLook) {
    struct Case {
        const char* Name;
        int32_t Block;
        int32_t AnnouncedAtLook;  // the newest block announced when the copy first looks ends before this frame
        int32_t WrittenAtLook;    // and the server wrote up to here (600 when switched on)
        bool Read;                // the first look reads a block
        int32_t Next;             // the next announcement's block ends before this frame
        int32_t FirstTaken;       // from here on every frame is handed out once
        bool LaterThanTheRing = false;  // the first look comes longer than the ring's span after the switch-on
    };
    const Case cases[] = {
        {"whole ring, a lap announced since", kRingFrames, 800, 800, true, 1000, 600},
        {"whole ring, nothing announced since", kRingFrames, 600, 700, false, 800, 600},
        {"blocks of 50, the same index a lap on", 50, 800, 800, true, 850, 600},
        {"blocks of 50, nothing announced since", 50, 600, 620, false, 650, 600},
        {"blocks of 50, a look later than the ring", 50, 900, 900, true, 950, 700, true},
    };
    int said = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        // Frame f at place f % kRingFrames, stamped At(1000 + f).
        int32_t written = 0;
        const auto writeUpTo = [&](int32_t end) {
            for (; written < end; ++written) Stamp(written % kRingFrames, At(1000.0 + written));
        };
        const auto announceUpTo = [&](int32_t end) {
            return Announce((end - 1) % kRingFrames - c.Block + 1, static_cast<uint32_t>(c.Block));
        };
        const auto framesTaken = [&] {
            std::vector<int32_t> frames;
            for (const double stamp : FirstItemStamps())
                frames.push_back(static_cast<int32_t>(std::lround((stamp - At(1000.0)) * kMsPerDay)));
            return frames;
        };
        writeUpTo(kRingFrames);
        LastRingFrame = -1;
        LastRingIndex = -1;
        ASSERT_TRUE(announceUpTo(written));
        MonitoringOn = false;
        writeUpTo(600);
        EXPECT_FALSE(announceUpTo(written));
        NoteAnnouncementAtSwitchOn();
        MonitoringOn = true;
        if (c.LaterThanTheRing) qortest::LetTimePass(300);  // longer than the ring's 200 ms
        std::vector<int32_t> taken;
        writeUpTo(c.WrittenAtLook);
        EXPECT_EQ(announceUpTo(c.AnnouncedAtLook), c.Read);
        if (c.Read) taken = framesTaken();
        writeUpTo(c.Next);
        ASSERT_TRUE(announceUpTo(c.Next));
        const std::vector<int32_t> next = framesTaken();
        taken.insert(taken.end(), next.begin(), next.end());
        std::vector<int32_t> expected(static_cast<size_t>(c.Next - c.FirstTaken));
        std::iota(expected.begin(), expected.end(), c.FirstTaken);
        EXPECT_EQ(taken, expected);
        // Frames 600..699, written while monitoring was on.
        if (c.LaterThanTheRing) ++said;
        EXPECT_EQ(logLinesWith("100 frames of connection 12 written meanwhile were written over"), said);
        EXPECT_EQ(logLinesWith("written over"), said);
    }
}

// Two connections of a server whose block is its whole ring, both shown. The rounds between the announcements
// had taken part of the next lap when monitoring was switched off; the clock went back 30 s meanwhile, and
// monitoring came on again in the middle of a lap. The server writes its connections one after the other, a
// frame's bytes cleared before its stamp, and may run a connection a few frames ahead of the last one. A look
// while it writes the ring's last place: the last connection's frame there still the old lap's, cleared for the
// frame it is about to write, or written while the leading one went on into its next lap; a lap on, the leading
// connection done with the lap and the last one a few frames short of its end. Every frame of both connections
// from the block after the switch-on on is handed out once, in the order written (the newest left to the next
// round), but those of the leading connection that it wrote over before the block was announced.
TEST_F(RingCopy, AWholeRingBlockIsTakenOnceEveryConnectionWroteItsLastPlace) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    Show(2, 2, 1, 2);
    enum class TLast { Old, Cleared, Written };
    struct TCase {
        const char* Name;
        int32_t HandedAhead;      // frames of the next lap written when monitoring was switched off
        TLast LastAtTheLook;      // the last connection's frame at the ring's last place when the copy looks
        int32_t LeaderAtTheLook;  // the leading connection wrote up to here then
        bool FirstLookThen = false;  // the copy's first look after the switch-on comes only then
    };
    const TCase cases[] = {
        {"the last connection's place still the old lap's", 58, TLast::Old, 1200},
        {"the last connection's place cleared for its frame", 58, TLast::Cleared, 1200},
        {"the last connection's place cleared, the leader on its next lap", 58, TLast::Cleared, 1203},
        {"the last connection's place written, the leader on its next lap", 58, TLast::Written, 1203},
        {"the last connection's place cleared, nothing handed ahead before the switch-off", 0, TLast::Cleared, 1200},
        {"the first look after the switch-on then, the last connection's place still the old lap's", 58, TLast::Old,
         1200, true},
        {"the first look after the switch-on then, the last connection's place cleared", 58, TLast::Cleared, 1200,
         true},
    };
    const auto stampOf = [](int32_t frame) { return At(1000.0 + frame - (frame >= 500 ? 30000.0 : 0.0)); };
    const auto frameOf = [&](double stamp) {
        for (int32_t frame = 0; frame < 1800; ++frame)
            if (stampOf(frame) == stamp) return frame;
        return -1;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        ASSERT_TRUE(OpenConnectionFileMap(2));
        LastRingFrame = -1;
        LastRingIndex = -1;
        MonitoringOn = true;
        std::array<int32_t, 2> written{0, 0};  // the next frame of each connection
        const auto writeUpTo = [&](int32_t leader, int32_t last) {
            for (; written[0] < leader; ++written[0]) Stamp(written[0] % kRingFrames, stampOf(written[0]));
            for (; written[1] < last; ++written[1]) StampSecond(written[1] % kRingFrames, stampOf(written[1]));
        };
        std::array<std::vector<int32_t>, 2> handed;
        const auto look = [&] {
            block.clear();
            if (!Announce(0, kRingFrames)) return false;
            TakeChannelOneFrames(handed, frameOf);
            return true;
        };
        writeUpTo(kRingFrames, kRingFrames);
        ASSERT_TRUE(look());
        for (const int32_t upTo : {kRingFrames + c.HandedAhead / 2, kRingFrames + c.HandedAhead}) {
            writeUpTo(upTo, upTo);
            look();
        }
        MonitoringOn = false;
        EXPECT_FALSE(look());
        writeUpTo(1104, 1104);
        NoteAnnouncementAtSwitchOn();
        MonitoringOn = true;
        handed = {};
        if (!c.FirstLookThen) {
            EXPECT_FALSE(look());
        }
        writeUpTo(c.LeaderAtTheLook, 1199);
        if (c.LastAtTheLook == TLast::Cleared) StampSecond(kRingFrames - 1, 0.0);
        if (c.LastAtTheLook == TLast::Written) writeUpTo(c.LeaderAtTheLook, 1200);
        look();
        for (const int32_t upTo : {1200, 1230, 1260, 1330}) {
            writeUpTo(upTo, upTo);
            look();
        }
        // A lap on: the leading connection wrote the ring's last place, the last one is three frames short of it.
        writeUpTo(1400, 1397);
        look();
        for (const int32_t upTo : {1400, 1430, 1500, 1600, 1620}) {
            writeUpTo(upTo, upTo);
            look();
        }
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "the leading connection" : "the last connection");
            ASSERT_FALSE(handed[k].empty());
            const int32_t first = 1000 + (k == 0 ? c.LeaderAtTheLook - 1200 : 0);
            std::vector<int32_t> expected(static_cast<size_t>(std::max(handed[k].back() - first + 1, 0)));
            std::iota(expected.begin(), expected.end(), first);
            const std::string breaks = OrderBreaks(handed[k]);
            EXPECT_EQ(handed[k], expected) << breaks;
            EXPECT_GE(handed[k].back(), 1618);
        }
    }
}

// The same server, its writes and the copy's looks interleaved as they fall: each connection's frames in bursts
// of one to six (a server that fell behind writes what is due connection after connection), a frame's bytes
// cleared before its stamp, the copy looking before or after any write; monitoring switched off while the
// rounds between the announcements take the second lap, and on again laps later, the clock back 30 s
// meanwhile. Of each connection every frame from the first block after the switch-on on is handed out once, in
// the order written, up to the newest but one. Schedules drawn from fixed seeds.
TEST_F(RingCopy, EveryFrameIsHandedOutOnceInOrderWhereverTheLooksFallAmongTheServersWrites) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    Show(2, 2, 1, 2);
    constexpr int32_t kFrames = 1700;
    const auto stampOf = [](int32_t frame) { return At(1000.0 + frame - (frame >= 700 ? 30000.0 : 0.0)); };
    const auto frameOf = [&](double stamp) {
        for (int32_t frame = 0; frame < kFrames + 20; ++frame)
            if (stampOf(frame) == stamp) return frame;
        return -1;
    };
    for (unsigned seed = 0; seed < 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
        ResetRingCopyState();
        ReleaseConnectionFileMaps();
        for (int32_t j = 0; j < kRingFrames; ++j) {
            Stamp(j, 0.0);
            StampSecond(j, 0.0);
        }
        ASSERT_TRUE(OpenConnectionFileMap(1));
        ASSERT_TRUE(OpenConnectionFileMap(2));
        LastRingFrame = -1;
        LastRingIndex = -1;
        MonitoringOn = true;
        const int32_t offAt = std::uniform_int_distribution<int32_t>(210, 390)(random);
        const int32_t onAt = std::uniform_int_distribution<int32_t>(900, 1190)(random);
        const double lookChance = std::uniform_real_distribution<double>(0.01, 0.2)(random);
        std::array<int32_t, 2> written{0, 0};  // the next frame of each connection
        std::array<std::vector<int32_t>, 2> handed;
        // The status map names the whole ring once the last connection wrote its first lap.
        const auto look = [&] {
            block.clear();
            if (!Announce(0, written[1] >= kRingFrames ? kRingFrames : 0)) return;
            TakeChannelOneFrames(handed, frameOf);
        };
        bool off = false;
        bool on = false;
        while (written[1] < kFrames) {
            const int32_t burst = chance(0.7) ? 1 : std::uniform_int_distribution<int32_t>(2, 6)(random);
            for (size_t k = 0; k < 2; ++k) {
                for (int32_t b = 0; b < burst; ++b) {
                    const int32_t place = written[k] % kRingFrames;
                    const auto stamp = [&](double time) { k == 0 ? Stamp(place, time) : StampSecond(place, time); };
                    stamp(0.0);
                    if (chance(lookChance)) look();
                    stamp(stampOf(written[k]++));
                    if (chance(lookChance)) look();
                }
            }
            if (!off && written[1] >= offAt) {
                off = true;
                look();
                MonitoringOn = false;
                look();
            }
            if (!on && written[1] >= onAt) {
                on = true;
                ServerRingIndex = 0;
                ServerRingInfo = static_cast<uint32_t>(kRingFrames) << 16;
                NoteAnnouncementAtSwitchOn();
                MonitoringOn = true;
                handed = {};
            }
        }
        look();
        look();
        for (size_t k = 0; k < 2; ++k) {
            SCOPED_TRACE(k == 0 ? "the leading connection" : "the last connection");
            ASSERT_FALSE(handed[k].empty());
            const std::string breaks = OrderBreaks(handed[k]);
            EXPECT_EQ(breaks, "") << "off at " << offAt << ", on at " << onAt;
            EXPECT_LE(handed[k].front(), onAt + kRingFrames);
            EXPECT_GE(handed[k].back(), written[k] - 2);
        }
    }
}

// The copy's place in the ring moves only over frames it read: frames announced while no ring could be read
// (the server made its objects anew and the configuration is not loaded again yet), or not written yet when
// they were announced (an empty status map that a server just made reads as frame 0 announced), come with
// the next announcement's block.
TEST_F(RingCopy, FramesNotReadWhenAnnouncedComeWithTheNextBlock) {
    struct Case {
        const char* Name;
        std::function<void()> HideFrames;    // then frames 150..199 are announced
        std::function<void()> RevealFrames;  // then frames 0..49 are announced
    };
    const auto placeShownChannels = [](int32_t position) {
        for (int16_t channel = 1; channel <= 3; ++channel)
            Connections[1].Channels[channel].FramePosition = position;
        PublishWorkingConfiguration();
    };
    // Frames of the lap that begins with frame `lapFirst`, stamped a millisecond apart.
    const auto writeFrames = [this](int32_t from, int32_t to, int32_t lapFirst = 0) {
        for (int32_t j = from; j < to; ++j) {
            Stamp(j, At(1000.0 + lapFirst + j));
            putLE<float>(writer->data() + j * Connections[1].RingFrameBytes,
                         Connections[1].Channels[1].FramePosition, 1.5f * j);
        }
    };
    const int32_t counterPosition = Connections[1].Channels[1].FramePosition;
    const std::vector<Case> cases = {
        {"no ring readable", [&] { placeShownChannels(100000); },
         [&] {
             ASSERT_TRUE(FinishConnectionSetup().allAccepted());
             SamplesPerMap = kRingFrames;
             PublishWorkingConfiguration();
             ASSERT_EQ(Connections[1].Channels[1].FramePosition, counterPosition);
         }},
        {"not written yet",
         [&] {
             std::memset(writer->data() + 150 * Connections[1].RingFrameBytes, 0,
                         50 * Connections[1].RingFrameBytes);
         },
         [&] { writeFrames(150, kRingFrames); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        writeFrames(0, kRingFrames);
        LastRingFrame = 49;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(50, 100));  // frames 50..149
        c.HideFrames();
        Announce(150, 50);
        EXPECT_EQ(OnlineDataLength, 0u);
        EXPECT_EQ(LastRingFrame, 149);
        c.RevealFrames();
        writeFrames(0, 50, kRingFrames);
        ASSERT_TRUE(Announce(0, 50));
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
        ASSERT_EQ(items.size(), 3u);
        ASSERT_EQ(items[0].n, 100);
        EXPECT_EQ(FirstFrameValue(items[0]), 150.0f);
        EXPECT_EQ(getLE<double>(items[0].stamps, 99 * 8), At(1249.0));
        EXPECT_EQ(LastRingFrame, 49);
    }
}

// A server that starts anew writes its ring from frame 0 again, where the copy's place may lie anywhere:
// ahead of the new run's first readable block (the rings could not be read until the configuration was
// loaded again), or on the index that the last run announced last (the new run's first announcement is then
// the same as the last one copied, its frame written again). The frames written over at the copy's place tell
// it: the span is then the whole ring, and every frame of the new run is handed out once.
TEST_F(RingCopy, ARingWrittenOverAtTheCopysPlaceIsReadWhole) {
    struct Case {
        const char* Name;
        int32_t OldFirst, OldFrames;  // the last block the copy took of the old run
        int32_t NewFrames;            // frames 0.. that the new run wrote
        double NewStartMs;            // the stamp of its frame 0, a little after the old run's last
        bool SameIndexFirst;          // the new run announced its first block at the old run's last index
        int32_t Announced, Count;     // the announcement the copy then reads
    };
    const Case cases[] = {
        {"first readable block past the place", 50, 100, 200, 1160, false, 150, 50},
        {"the last index announced again", 0, 50, 100, 1060, true, 50, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        // The old run's last lap up to its last block; the frames after it are of the lap before.
        const int32_t oldEnd = c.OldFirst + c.OldFrames;
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j - (j >= oldEnd ? kRingFrames : 0)));
        LastRingFrame = c.OldFirst - 1;
        LastRingIndex = -1;
        ASSERT_TRUE(Announce(c.OldFirst, static_cast<uint32_t>(c.OldFrames)));
        for (int32_t j = 0; j < c.NewFrames; ++j) Stamp(j, At(c.NewStartMs + j));
        // The stamps of the blocks the copy hands out from here on, one after the other.
        std::vector<double> stamps;
        const auto takeBlock = [&] {
            const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
            ASSERT_EQ(items.size(), 3u);
            for (int32_t i = 0; i < items[0].n; ++i) stamps.push_back(getLE<double>(items[0].stamps, i * 8));
        };
        if (c.SameIndexFirst) {
            // Its frame written again by the new run, the same announcement is a new block.
            ASSERT_TRUE(Announce(c.OldFirst, static_cast<uint32_t>(c.OldFrames)));
            takeBlock();
        }
        ASSERT_TRUE(Announce(c.Announced, static_cast<uint32_t>(c.Count)));
        takeBlock();
        ASSERT_GE(stamps.size(), static_cast<size_t>(c.NewFrames));
        // The new run's frames end what was handed out, from its frame 0 on, each once (older frames before
        // them go to the time line, which leaves them out).
        const size_t from = stamps.size() - static_cast<size_t>(c.NewFrames);
        for (int32_t j = 0; j < c.NewFrames; ++j) ASSERT_EQ(stamps[from + j], At(c.NewStartMs + j)) << j;
        EXPECT_EQ(LastRingFrame, c.NewFrames - 1);
    }
}

// The fixture's values are the same in every lap (they depend on the place in the ring only), as a view of
// constant or bit channels shows them. A lap that the server wrote after its clock went back by exactly the
// ring's span holds the bytes of the lap before, place for place: the server wrote it, and it goes to the
// time lines, which tell the step. A server started anew over its kept ring after a channel was added to the
// view: the older lap it still holds was handed out before, and is not handed again.
TEST_F(RingCopy, AFrameIsHandedOutOnceWhateverTheViewShows) {
    const auto stamps = [this] { return FirstItemStamps({4, 4, 5, 4}); };
    const auto stamped = [](double fromMs, int32_t frames) {
        std::vector<double> expected;
        for (int32_t j = 0; j < frames; ++j) expected.push_back(At(fromMs + j));
        return expected;
    };
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = -1;
    ASSERT_TRUE(Announce(0, 100));
    ASSERT_TRUE(Announce(100, 100));  // a whole lap handed out, 1000..1199
    {
        SCOPED_TRACE("the clock went back by the ring's span");
        // The lap after it, written with the same bytes as the one handed out.
        ASSERT_TRUE(Announce(0, 100));
        EXPECT_EQ(stamps(), stamped(1000.0, 100));
        ASSERT_TRUE(Announce(100, 100));
        EXPECT_EQ(stamps(), stamped(1100.0, 100));
        for (int32_t j = 0; j < 50; ++j) Stamp(j, At(1200.0 + j));
        ASSERT_TRUE(Announce(0, 50));
        EXPECT_EQ(stamps(), stamped(1200.0, 50));
    }
    {
        SCOPED_TRACE("started anew over the kept ring after a channel was added to the view");
        Show(1, 4, 4);
        for (int32_t j = 0; j < 60; ++j) Stamp(j, At(5000.0 + j));
        ASSERT_TRUE(Announce(0, 60));
        EXPECT_EQ(stamps(), stamped(5000.0, 60));
        EXPECT_EQ(logLinesWith("left out"), 0);
    }
}

// A server ended as told and started anew a while later with new objects: the copy first sees its new
// status map announce nothing (frame 0 without a count, as zeros read), then the same while the new run has
// written frame 0 and more: no block yet. Its first block comes with the frames before it, and frames written
// after the announced frame are the next span's, not frames left out.
TEST_F(RingCopy, ARunStartedAnewAfterAPauseIsTakenWholeAndNothingIsSaidLeftOut) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // the old run, frames 50..149 up to 1149
    for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, 0.0);
    Announce(0, 0);  // nothing written yet: nothing taken
    std::vector<double> taken;
    const auto take = [&] {
        const std::vector<double> stamps = FirstItemStamps();
        taken.insert(taken.end(), stamps.begin(), stamps.end());
    };
    block.clear();
    for (int32_t j = 0; j < 40; ++j) Stamp(j, At(5000.0 + j));
    EXPECT_FALSE(Announce(0, 0));  // the same map, a lap after the newest frame taken
    for (int32_t j = 40; j < 100; ++j) Stamp(j, At(5000.0 + j));
    ASSERT_TRUE(Announce(0, 50));  // the first block: frames 0..49
    take();
    ASSERT_TRUE(Announce(50, 50));
    take();
    ASSERT_EQ(taken.size(), 100u);
    for (int32_t j = 0; j < 100; ++j) ASSERT_EQ(taken[static_cast<size_t>(j)], At(5000.0 + j)) << j;
    EXPECT_EQ(logLinesWith("left out"), 0);
}

// A server killed and started anew over its kept ring writes it from its first place again: the read cycle is
// told that the block's first frames begin a new run where they lie there and neither follow on from the newest
// frame handed out nor lie as many places on as their stamps lie periods past it, whatever their stamps. A lap
// of the same run, a block after frames the server wrote over before they were read, and a run whose newest
// frame handed out lay at the ring's last place (the place tells nothing there) are no run started anew.
TEST_F(RingCopy, AServerStartedAnewOverItsKeptRingIsToldByItsFirstPlace) {
    struct TCase {
        const char* Name;
        int32_t OldLast;  // the old run's last frame announced (its block of 50 ends there; none written after)
        double FirstMs;   // the stamp of the frame written next at place 0, in ms after the fixed moment
        bool StartedAnew;
    };
    const TCase cases[] = {
        {"started anew with its clock set back", 149, 500, true},
        {"started anew with its clock set forward", 149, 5010, true},
        {"started anew with its clock where the old one stood, a second later", 149, 2149, true},
        {"the same run's next lap", 199, 1200, false},
        {"the same run, as many places on as periods (the places between carry no data)", 149, 1200, false},
        {"the old run's newest at the ring's last place", 199, 500, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOneConnectionAt(1, true);
        for (int32_t j = 0; j <= c.OldLast; ++j) Stamp(j, At(1000.0 + j));
        ASSERT_TRUE(Announce(c.OldLast - 49, 50));
        ASSERT_FALSE(startedAnewAtRead);
        for (int32_t j = 0; j < 50; ++j) Stamp(j, At(c.FirstMs + j));
        ASSERT_TRUE(Announce(0, 50));
        const std::vector<double> stamps = FirstItemStamps();
        ASSERT_FALSE(stamps.empty());
        EXPECT_EQ(stamps.front(), At(c.FirstMs));
        EXPECT_EQ(startedAnewAtRead, c.StartedAnew);
    }
}

// A round that read an announcement of a server's run and then waited for the curve data (a long drawing)
// while the server ended and started anew over new objects: it goes on with what stands announced once it
// has the curve data, the new run's empty status map, and so hands out nothing; the new run's frames come
// with its first block, each once and in order.
TEST_F(RingCopy, ARoundHeldAcrossAServerStartedAnewTakesWhatStandsAnnouncedThen) {
    ASSERT_TRUE(Announce(0, 100));  // the old run, frames 0..99
    ServerRingIndex = 100;          // its last block, announced while the round waits for the curve data
    ServerRingInfo = 100u << 16;
    std::atomic<bool> handed{false};
    std::thread round;
    {
        const TCurveDataLock drawing = LockCurveData();
        round = std::thread([&] {
            std::atomic<bool> closing{false};
            handed = RamOnlineCopyRound(closing);
        });
        qortest::LetTimePass(300);  // the drawing's hold, while the server starts anew
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, j < 120 ? At(5000.0 + j) : 0.0);
        ServerRingIndex = 0;
        ServerRingInfo = 0;
    }
    round.join();
    EXPECT_FALSE(handed);
    EXPECT_EQ(reads, 1);
    ASSERT_TRUE(Announce(0, 100));
    std::vector<double> expected;
    for (int32_t j = 0; j < 100; ++j) expected.push_back(At(5000.0 + j));
    EXPECT_EQ(FirstItemStamps(), expected);
    for (int32_t j = 120; j < 200; ++j) Stamp(j, At(5000.0 + j));
    ASSERT_TRUE(Announce(100, 100));
    expected.clear();
    for (int32_t j = 100; j < 200; ++j) expected.push_back(At(5000.0 + j));
    EXPECT_EQ(FirstItemStamps(), expected);
}

// A server ended a moment after its last block and started anew over new objects before the copy went by
// that block: the watch finds the status map made anew. The block is read all the same, from the ring of the
// run that wrote it, and the new run is followed from its first block on, read from its own ring.
TEST_F(RingCopy, TheLastBlockOfARunThatEndedIsReadFromItsOwnRing) {
    std::unique_ptr<TSharedMemory> status = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    ASSERT_TRUE(status);
    ASSERT_TRUE(OpenServerFileMap());
    ASSERT_TRUE(OpenConnectionFileMap(1));
    const auto announce = [&](int32_t index, uint32_t frames) { AnnounceInTheStatusMap(*status, index, frames); };
    uint64_t oldMapsLast = 0;
    std::vector<double> taken;
    const auto look = [&] { WatchAndCopy(oldMapsLast, taken); };
    std::vector<double> expected;
    for (int32_t j = 0; j < 150; ++j) expected.push_back(At(1000.0 + j));
    announce(0, 50);
    look();
    announce(50, 50);
    look();
    announce(100, 50);  // the old run's last block
    const size_t ringBytes = static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames;
    ASSERT_TRUE(TSharedMemory::unlink(kServerStatusMapName));
    ASSERT_TRUE(TSharedMemory::unlink(ConnectionMapName(12)));
    std::unique_ptr<TSharedMemory> oldStatus = std::exchange(status, nullptr);
    std::unique_ptr<TSharedMemory> oldRing = std::exchange(writer, nullptr);
    status = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    writer = TSharedMemory::createOrOpen(ConnectionMapName(12), ringBytes);
    ASSERT_TRUE(status && writer);
    look();
    EXPECT_EQ(taken.size(), 150u);
    EXPECT_EQ(taken, expected);
    look();  // the new run's empty status map
    for (int32_t j = 0; j < 50; ++j) {
        Stamp(j, At(5000.0 + j));
        expected.push_back(At(5000.0 + j));
    }
    announce(0, 50);
    look();
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(logLinesWith("left out"), 0);
}

// A server killed and started anew over new objects with another layout (a channel fewer) writes its
// configuration files first, and the client loads them before the watch follows the new status map: the old
// run's rings, read in the new layout, may show a stamp a lap past at the announced frame, and the rings of
// that name are the new run's. Neither is read with the old run's announcement: the new run is read from its
// first frame on, once its status map is followed, and nothing is left out.
TEST_F(RingCopy, ANewRunsConfigurationLoadedBeforeItsStatusMapLosesNoneOfItsFirstFrames) {
    std::unique_ptr<TSharedMemory> status =
        TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    ASSERT_TRUE(status);
    ASSERT_TRUE(OpenServerFileMap());
    ASSERT_TRUE(OpenConnectionFileMap(1));
    const auto announce = [&](int32_t index, uint32_t frames) { AnnounceInTheStatusMap(*status, index, frames); };
    uint64_t oldMapsLast = 0;
    std::vector<double> taken;
    const auto look = [&] { WatchAndCopy(oldMapsLast, taken); };
    std::vector<double> expected;
    for (int32_t j = 0; j < 100; ++j) expected.push_back(At(1000.0 + j));
    announce(0, 50);
    look();
    announce(50, 50);
    look();
    ASSERT_EQ(taken, expected);

    ASSERT_TRUE(TSharedMemory::unlink(kServerStatusMapName));
    ASSERT_TRUE(TSharedMemory::unlink(ConnectionMapName(12)));
    std::unique_ptr<TSharedMemory> oldStatus = std::exchange(status, nullptr);
    std::unique_ptr<TSharedMemory> oldRing = std::exchange(writer, nullptr);
    status = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    ASSERT_TRUE(status);
    Connections[1].ChannelCount = 3;
    Connections[1].Channels.resize(4);
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    SamplesPerMap = kRingFrames;
    PublishWorkingConfiguration();
    const size_t frameBytes = Connections[1].RingFrameBytes;
    writer = TSharedMemory::createOrOpen(ConnectionMapName(12), frameBytes * kRingFrames);
    ASSERT_TRUE(writer);
    // The old ring's bytes where the new layout looks for the stamp of the announced frame: a lap past.
    putLE<double>(oldRing->data() + 99 * frameBytes, 6, At(1099.0 + kRingFrames));
    for (int32_t j = 0; j < 4; ++j) Stamp(j, At(5000.0 + j));
    look();
    look();  // the new run's empty status map
    for (int32_t j = 4; j < 6; ++j) Stamp(j, At(5000.0 + j));
    announce(5, 1);
    look();
    for (int32_t j = 0; j < 6; ++j) expected.push_back(At(5000.0 + j));
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(logLinesWith("left out"), 0);
}

// A server killed and started anew over new objects a while later (longer than the ring holds), the copy
// looking all along and finding the old run's last announcement; the round that reads the new run's first block
// comes a little late (a busy machine), far less than the ring holds after the new run's objects were made. The
// time the server was away is no hold: its new run wrote nothing before its status map was made, and every
// frame it wrote is read.
// So too where the new run's ring is not sized yet when a round takes an announcement (the ring missed it): the
// round that reads it again holds it no longer than the copy. Before, the late round was held from the old run's
// last frames taken: "held for 2.7 s, longer than the ring holds: 300 frames ... written over" of frames all
// handed out.
class RingCopyAfterAServerAway : public RingCopy, public testing::WithParamInterface<bool> {};

TEST_P(RingCopyAfterAServerAway, IsNoHoldOfTheRoundThatReadsItsNewRun) {
    const bool ringNotSizedYet = GetParam();
    StartOneConnectionAt(10);  // a ring of 2 s
    std::unique_ptr<TSharedMemory> status =
        TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    ASSERT_TRUE(status);
    ASSERT_TRUE(OpenServerFileMap());
    const auto announce = [&](int32_t index, uint32_t frames) { AnnounceInTheStatusMap(*status, index, frames); };
    uint64_t oldMapsLast = 0;
    std::vector<double> taken;
    const auto look = [&] { WatchAndCopy(oldMapsLast, taken); };
    std::vector<double> expected;
    for (int32_t j = 0; j < 100; ++j) {
        Stamp(j, At(1000.0 + 10.0 * j));
        expected.push_back(At(1000.0 + 10.0 * j));
    }
    announce(0, 100);
    look();
    ASSERT_EQ(taken, expected);

    // Killed: the copy looks on, round after round, at the old run's last announcement.
    for (int k = 0; k < 50; ++k) {
        qortest::LetTimePass(50);
        look();
    }
    // Started anew over new objects: the watch follows its status map once the copy went by the old one's.
    ASSERT_TRUE(TSharedMemory::unlink(kServerStatusMapName));
    ASSERT_TRUE(TSharedMemory::unlink(ConnectionMapName(12)));
    std::unique_ptr<TSharedMemory> oldStatus = std::exchange(status, nullptr);
    std::unique_ptr<TSharedMemory> oldRing = std::exchange(writer, nullptr);
    status = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
    writer = TSharedMemory::createOrOpen(ConnectionMapName(12),
                                         static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames);
    ASSERT_TRUE(status && writer);
    look();
    look();  // the new run's empty status map
    ASSERT_EQ(taken, expected);
    const size_t ringBytes = static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames;
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    if (ringNotSizedYet) {
        ASSERT_EQ(ftruncate(fd, 0), 0);
        announce(50, 10);
        look();
        ASSERT_EQ(logLinesWith(" holds 0 bytes"), 1) << logText();  // not read in that round
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(ringBytes)), 0);
    }
    close(fd);
    // The new run's first block, read by a round that comes 150 ms after the look before it.
    for (int32_t j = 0; j < 115; ++j) {
        Stamp(j, At(5000.0 + 10.0 * j));
        if (j < 100) expected.push_back(At(5000.0 + 10.0 * j));
    }
    announce(0, 100);
    qortest::LetTimePass(150);
    look();
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(logLinesWith("were written over before they were read"), 0) << logText();
}

INSTANTIATE_TEST_SUITE_P(RingCopy, RingCopyAfterAServerAway, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ItsRingNotSizedYet") : std::string("ItsRingSized");
                         });

// A server ended and started anew over new objects while the copy did not read (a drawing held it): the watch
// found the new run's status map, and the round that reads the old run's last block through its old views comes
// later. The old run wrote nothing after the watch found that map, whether or not its last lap wrote over the
// copy's place (`lapPast`): the block dates from then at the latest, not from the round (the time lines measure
// the new run's first block against it).
class RingCopyOfARunThatEnded : public RingCopy {
protected:
    void ExpectTheLastBlockDatedWhenTheNewRunWasFound(bool lapPast) {
        const size_t ringBytes = static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames;
        std::unique_ptr<TSharedMemory> status =
            TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
        ASSERT_TRUE(status);
        ASSERT_TRUE(OpenServerFileMap());
        ASSERT_TRUE(OpenConnectionFileMap(1));
        const auto announce = [&](int32_t index, uint32_t frames) {
            AnnounceInTheStatusMap(*status, index, frames);
        };
        uint64_t oldMapsLast = 0;
        std::atomic<bool> closing{false};
        announce(0, 100);
        ASSERT_TRUE(WatchTheStatusMap(oldMapsLast, true));
        ASSERT_TRUE(RamOnlineCopyRound(closing));
        // The old run's last block: frames 100..199, or 250..299 over the ring's places 50..99.
        const int32_t last = lapPast ? 300 : 200;
        for (int32_t j = 200; j < last; ++j) Stamp(j % kRingFrames, At(1000.0 + j));
        if (lapPast)
            announce(50, 50);
        else
            announce(100, 100);
        ASSERT_TRUE(TSharedMemory::unlink(kServerStatusMapName));
        ASSERT_TRUE(TSharedMemory::unlink(ConnectionMapName(12)));
        std::unique_ptr<TSharedMemory> oldStatus = std::exchange(status, nullptr);
        std::unique_ptr<TSharedMemory> oldRing = std::exchange(writer, nullptr);
        status = TSharedMemory::createOrOpen(kServerStatusMapName, kServerStatusMapBytes);
        writer = TSharedMemory::createOrOpen(ConnectionMapName(12), ringBytes);
        ASSERT_TRUE(status && writer);
        ASSERT_TRUE(WatchTheStatusMap(oldMapsLast, true));
        const auto found = PassedTimeNow();
        qortest::LetTimePass(300);
        announcedAt.reset();
        ASSERT_TRUE(RamOnlineCopyRound(closing));
        std::vector<double> expected;
        for (int32_t j = 100; j < last; ++j) expected.push_back(At(1000.0 + j));
        EXPECT_EQ(FirstItemStamps(), expected);
        ASSERT_TRUE(announcedAt.has_value());
        const std::chrono::duration<double, std::milli> after = *announcedAt - found;
        EXPECT_LE(after.count(), 0.0) << "ms after the watch found the new run";
    }
};

TEST_F(RingCopyOfARunThatEnded, ItsLastBlockDatesFromWhenItsNewRunWasFound) {
    ExpectTheLastBlockDatedWhenTheNewRunWasFound(false);
}

TEST_F(RingCopyOfARunThatEnded, ItsLastLapOverTheCopysPlaceDatesFromWhenItsNewRunWasFound) {
    ExpectTheLastBlockDatedWhenTheNewRunWasFound(true);
}

// A round that read an announcement and then waited for the curve data (a drawing held it) while the server
// wrote on for more than a lap, its stamps off the old time from the newest block on (a run far ahead, a step
// back): the round takes the block announced when it has the curve data, and hands out what the ring still
// holds in the order written. The next lap's frames written after that block come with the next one.
TEST_F(RingCopy, ARoundHeldPastItsAnnouncementTakesWhatStandsAnnouncedThen) {
    struct Case {
        const char* Name;
        double OffMs;  // from frame 200 on, every stamp this far off its true time
    };
    const Case cases[] = {{"a run far ahead", 43 * 60000.0}, {"the clock set back", -10000.0}};
    int said = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOneConnectionAt(1);
        const auto stampOf = [&](int32_t frame) { return At(1000.0 + frame + (frame >= 200 ? c.OffMs : 0.0)); };
        for (int32_t frame = 0; frame < kRingFrames; ++frame) Stamp(frame, stampOf(frame));
        ASSERT_TRUE(Announce(0, 100));  // frames 0..99
        const int before = reads;
        ServerRingIndex = 100;  // frames 100..199, announced as the round looks
        ServerRingInfo = 100u << 16;
        std::atomic<bool> handed{false};
        std::thread round;
        {
            const TCurveDataLock drawing = LockCurveData();
            round = std::thread([&] {
                std::atomic<bool> closing{false};
                handed = RamOnlineCopyRound(closing);
            });
            qortest::LetTimePass(300);  // the drawing's hold, longer than the ring's 200 ms
            for (int32_t frame = 200; frame < 360; ++frame) Stamp(frame % kRingFrames, stampOf(frame));
            ServerRingIndex = 0;  // frames 200..299; the server is 60 frames into the next block
        }
        round.join();
        ASSERT_TRUE(handed);
        EXPECT_EQ(reads, before + 1);
        std::vector<double> expected;
        for (int32_t frame = 160; frame < 300; ++frame) expected.push_back(stampOf(frame));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("were written over before they were read"), ++said);
        for (int32_t frame = 360; frame < 400; ++frame) Stamp(frame % kRingFrames, stampOf(frame));
        ASSERT_TRUE(Announce(100, 100));
        expected.clear();
        for (int32_t frame = 300; frame < 400; ++frame) expected.push_back(stampOf(frame));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("do not lead up to the announced block"), 0);
    }
}

// A round held longer than the ring while the server was killed and started anew over its kept ring, from the
// ring's first place, after being away for a while: of the new run, the frames before the oldest the ring
// still holds were written over, and are said with their count; the time the server was away holds no frames.
// A hold within one run says every frame between (the places agree with the stamps there). The new run's
// stamps lie no further on than the time that passed: it wrote its frames within the hold.
TEST_F(RingCopy, AHeldRoundCountsTheFramesWrittenOverNotTheTimeBetweenTwoRuns) {
    struct Case {
        const char* Name;
        double NewRunMs;   // the new run's frame j stamped at this plus j; none when negative: the run goes on
        int32_t Written;   // frames the server wrote during the hold, from the new run's first (or frame 200)
        const char* Said;  // the count said
    };
    const Case cases[] = {{"started anew 30 ms on", 1130.0, 260, " 60 frames of connection"},
                          {"one run", -1, 260, " 160 frames of connection"}};
    int said = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOneConnectionAt(1);
        for (int32_t frame = 0; frame < kRingFrames; ++frame) Stamp(frame, At(1000.0 + frame));
        ASSERT_TRUE(Announce(0, 100));  // frames 0..99
        ServerRingIndex = 100;          // frames 100..199, announced as the round looks
        ServerRingInfo = 100u << 16;
        const int32_t firstWritten = c.NewRunMs < 0 ? 200 : 0;
        const auto stampOf = [&](int32_t j) { return At((c.NewRunMs < 0 ? 1000.0 : c.NewRunMs) + j); };
        std::atomic<bool> handed{false};
        std::thread round;
        {
            const TCurveDataLock drawing = LockCurveData();
            round = std::thread([&] {
                std::atomic<bool> closing{false};
                handed = RamOnlineCopyRound(closing);
            });
            qortest::LetTimePass(300);  // the drawing's hold, longer than the ring's 200 ms
            for (int32_t j = firstWritten; j < firstWritten + c.Written; ++j) Stamp(j % kRingFrames, stampOf(j));
            // The block before the one the server is 10 frames into.
            ServerRingIndex = (firstWritten + c.Written - 60) % kRingFrames;
            ServerRingInfo = 50u << 16;
        }
        round.join();
        ASSERT_TRUE(handed);
        // The oldest frame the ring holds on to the announced block.
        const int32_t oldest = firstWritten + c.Written - kRingFrames;
        std::vector<double> expected;
        for (int32_t j = oldest; j < firstWritten + c.Written - 10; ++j) expected.push_back(stampOf(j));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("were written over before they were read"), ++said);
        EXPECT_EQ(logLinesWith(c.Said), 1) << logText();
    }
}

// A round held longer than the ring while the server wrote one lap past the copy's place and ended: the round
// the hold ended hands that lap out whole (nothing lost), and the server, started anew right after over its ring,
// has written more than the ring holds when the next round reads it: those of its first frames are said lost with
// their count. Before, the round that found nothing lost used up the hold, and the new run's loss went unsaid.
TEST_F(RingCopy, AHoldWhoseRoundLostNothingCountsForTheNewRunAfterIt) {
    StartOneConnectionAt(10);  // a ring of 2 s
    for (int32_t frame = 0; frame < kRingFrames; ++frame) Stamp(frame, At(1000.0 + 10.0 * frame));
    ASSERT_TRUE(Announce(0, 100));  // frames 0..99
    ServerRingIndex = 100;          // frames 100..199, announced as the round looks
    ServerRingInfo = 100u << 16;
    std::atomic<bool> handed{false};
    std::thread round;
    {
        const TCurveDataLock drawing = LockCurveData();
        round = std::thread([&] {
            std::atomic<bool> closing{false};
            handed = RamOnlineCopyRound(closing);
        });
        qortest::LetTimePass(2100);  // the drawing's hold, longer than the ring's 2 s
        for (int32_t j = 200; j < 300; ++j) Stamp(j % kRingFrames, At(1000.0 + 10.0 * j));  // the old run's last lap
        ServerRingIndex = 50;  // frames 250..299, its last block
        ServerRingInfo = 50u << 16;
    }
    round.join();
    ASSERT_TRUE(handed);
    std::vector<double> expected;
    for (int32_t j = 100; j < 300; ++j) expected.push_back(At(1000.0 + 10.0 * j));
    EXPECT_EQ(FirstItemStamps(), expected);
    EXPECT_EQ(logLinesWith("were written over before they were read"), 0) << logText();
    // The new run's frames 0..259 from the ring's first place, begun right after the old run's last; its block
    // 200..249 announced.
    for (int32_t j = 0; j < 260; ++j) Stamp(j % kRingFrames, At(4000.0 + 10.0 * j));
    ASSERT_TRUE(Announce(0, 50));
    expected.clear();
    for (int32_t j = 60; j < 250; ++j) expected.push_back(At(4000.0 + 10.0 * j));
    EXPECT_EQ(FirstItemStamps(), expected);
    EXPECT_EQ(logLinesWith("were written over before they were read"), 1) << logText();
    EXPECT_EQ(logLinesWith(" 60 frames of connection"), 1) << logText();
}

// The rings fell silent (their server ended) and the monitor data file fed the cycle for longer than a ring
// holds, the copy looking all along; a server started anew over the kept ring then writes its first block,
// which the copy reads a round late (a drawing held it). The time the file fed the cycle is no hold: the copy
// had nothing of the rings to read then. Only what the new run wrote over during the late round itself is
// said lost. Before, the hold ran from the old run's last frames taken: "held for 0.5 s ... 200 frames ...
// lost" of a run that had written 100.
TEST_F(RingCopy, TheTimeTheMonitorFileFedTheCycleIsNoHoldOfTheCopy) {
    struct Case {
        const char* Name;
        int LateMs;        // the round that reads the new run's first block comes this late
        int32_t Written;   // the frames the new run wrote by then, from the ring's first place
        const char* Said;  // the count said lost; none when null
    };
    const Case cases[] = {{"a block written", 150, 100, nullptr},
                          {"more than the ring written", 300, 260, " 60 frames of connection"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StartOneConnectionAt(1, true);
        const int said = logLinesWith("were written over before they were read");
        for (int32_t frame = 0; frame < 100; ++frame) Stamp(frame, At(1000.0 + frame));
        ASSERT_TRUE(Announce(0, 100));  // the old run's last block
        RamOnlineActive = false;  // the rings announced nothing for long: the monitor data file feeds the cycle
        for (int k = 0; k < 6; ++k) {
            qortest::LetTimePass(50);
            EXPECT_FALSE(Announce(0, 100));
        }
        qortest::LetTimePass(c.LateMs);
        // The new run began while the monitor data file fed the cycle, its clock where the old one stood.
        const auto stampOf = [](int32_t j) { return At(1451.0 + j); };
        for (int32_t j = 0; j < c.Written; ++j) Stamp(j % kRingFrames, stampOf(j));
        // The block before the one the server is 10 frames into.
        ASSERT_TRUE(Announce((c.Written - 60) % kRingFrames, 50));
        EXPECT_TRUE(RamOnlineActive);
        std::vector<double> expected;
        for (int32_t j = std::max(0, c.Written - kRingFrames); j < c.Written - 10; ++j)
            expected.push_back(stampOf(j));
        EXPECT_EQ(FirstItemStamps(), expected);
        EXPECT_EQ(logLinesWith("were written over before they were read"), said + (c.Said ? 1 : 0)) << logText();
        if (c.Said) {
            EXPECT_EQ(logLinesWith(c.Said), 1) << logText();
        }
    }
}

// A server whose block is its whole ring, written at once: the rounds between its announcements find nothing
// new, and a round that comes a little late after the next one is held from the round that took the block
// before. What it says is counted by the ring's places from the newest frame handed out, whatever the first
// stamps handed out after it say: bytes that are no time there, or stamps a whole number of laps ahead (43 min
// at 1 ms is 12900 laps of 200 frames), make no count of frames written over.
TEST_F(RingCopy, ALateRoundOnAWholeRingBlockCountsTheFramesWrittenOverByTheRingsPlaces) {
    constexpr double kAheadMs = 43 * 60 * 1000.0;
    struct Case {
        const char* Name;
        int32_t Written;                    // frames written after the first block (0..199) when the round comes
        std::pair<int32_t, int32_t> Bytes;  // frames whose stamps are bytes that are no time
        std::pair<int32_t, int32_t> Ahead;  // frames stamped 43 min ahead
        uint32_t Lost;                      // frames written over before they were read, said
    };
    const Case cases[] = {
        {"the next lap whole", 200, {0, 0}, {0, 0}, 0},
        {"the next lap's first half bytes, the rest 43 min ahead", 200, {200, 300}, {300, 400}, 0},
        {"the next lap's first frame 43 min ahead", 200, {0, 0}, {200, 201}, 0},
        // A lap and a half: frames 200..299 were written over by 400..499; the first frame the ring holds
        // after them lies 43 min ahead.
        {"a lap and a half, the first frame kept 43 min ahead", 300, {0, 0}, {300, 301}, 100},
    };
    int said = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        LastRingFrame = -1;
        LastRingIndex = -1;
        const auto stampOf = [&](int32_t frame) {
            if (frame >= c.Bytes.first && frame < c.Bytes.second) return -1.0 - frame;
            return At(1000.0 + frame + (frame >= c.Ahead.first && frame < c.Ahead.second ? kAheadMs : 0.0));
        };
        for (int32_t frame = 0; frame < kRingFrames; ++frame) Stamp(frame, stampOf(frame));
        ASSERT_TRUE(Announce(0, kRingFrames));
        EXPECT_FALSE(Announce(0, kRingFrames));  // a look between the announcements: nothing written yet
        for (int32_t frame = kRingFrames; frame < kRingFrames + c.Written; ++frame)
            Stamp(frame % kRingFrames, stampOf(frame));
        qortest::LetTimePass(250);  // longer than the ring's 200 ms since the round that took the block
        ASSERT_TRUE(Announce(0, kRingFrames));
        said += c.Lost > 0 ? 1 : 0;
        EXPECT_EQ(logLinesWith("were written over before they were read"), said) << logText();
        if (c.Lost > 0) {
            EXPECT_EQ(logLinesWith(" " + std::to_string(c.Lost) + " frames of connection 12 written meanwhile"), 1)
                << logText();
        }
        EXPECT_EQ(lostAtRead, c.Lost);
    }
}

// Of two rings, one that could not be read for some rounds (cut under the copy, or made anew with another
// size by a server that started anew, until the configuration is loaded again) while the other was read: the
// copy's place moved on over the other ring's frames, and the frames written into the unread ring meanwhile
// lie before it. They reach the block once that ring is read again.
TEST_F(RingCopy, FramesOfARingNotReadWhileAnotherWasReachTheBlock) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    const size_t frameBytes = Connections[2].RingFrameBytes;
    const auto stampBoth = [&](int32_t from, int32_t to, double ms) {
        for (int32_t j = from; j < to; ++j) {
            Stamp(j, At(ms + j));
            StampSecond(j, At(ms + j));
        }
    };
    stampBoth(0, kRingFrames, 1000.0);
    Show(1, 4, 1, 2);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(OpenConnectionFileMap(2));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // both rings, frames 50..149
    ASSERT_EQ(Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5, 4}).size(), 4u);

    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(13)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames / 2), 0);
    ASSERT_TRUE(Announce(150, 50));  // the first ring only
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames), 0);
    close(fd);
    stampBoth(100, kRingFrames, 1000.0);
    stampBoth(0, 50, 1200.0);
    ASSERT_TRUE(Announce(0, 50));  // the second ring is mapped again, and read in the same round
    std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5, 4});
    ASSERT_EQ(items.size(), 4u);
    // Every frame of the second ring since the last one it gave ends its item (frames read before go to
    // the time line too, which leaves them out).
    ASSERT_GE(items[3].n, 100);
    const int32_t from = items[3].n - 100;
    for (int32_t k = 0; k < 100; ++k)
        ASSERT_EQ(getLE<double>(items[3].stamps, (from + k) * 8), At(1150.0 + k)) << k;
    stampBoth(50, 60, 1200.0);
    ASSERT_TRUE(Announce(50, 10));
    items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5, 4});
    ASSERT_EQ(items.size(), 4u);
    // Then both rings' new frames make their items.
    for (const size_t ring : {size_t{0}, size_t{3}}) {
        ASSERT_EQ(items[ring].n, 10) << ring;
        EXPECT_EQ(getLE<double>(items[ring].stamps, 0), At(1250.0)) << ring;
    }
    EXPECT_EQ(LastRingFrame, 59);
}

// A ring that could not be read for longer than it holds while the copy read the others, round after round
// (made anew with another size by a server that started anew, until the configuration is loaded again) was
// held as a copy is by a drawing: the frames the server wrote over meanwhile are said with their count.
TEST_F(RingCopy, ARingNotReadForLongerThanItHoldsSaysTheFramesWrittenOver) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    const size_t frameBytes = Connections[2].RingFrameBytes;
    const auto stampBoth = [&](int32_t from, int32_t to) {
        for (int32_t j = from; j < to; ++j) {
            Stamp(j % kRingFrames, At(1000.0 + j));
            StampSecond(j % kRingFrames, At(1000.0 + j));
        }
    };
    stampBoth(0, kRingFrames);
    Show(1, 4, 1, 2);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(OpenConnectionFileMap(2));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // both rings, frames 50..149
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(13)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames / 2), 0);
    // The first ring alone, a block every round, for longer than the rings' 200 ms.
    for (int32_t last = 199; last < 500; last += 50) {
        stampBoth(last - 49, last + 1);
        ASSERT_TRUE(Announce((last - 49) % kRingFrames, 50));
        qortest::LetTimePass(60);
    }
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames), 0);
    close(fd);
    stampBoth(500, 550);
    ASSERT_TRUE(Announce(100, 50));  // frames 500..549: the second ring is read again
    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5, 4});
    ASSERT_EQ(items.size(), 4u);
    // It holds frames 350..549; 150..349 were written over.
    ASSERT_GE(items[3].n, 200);
    const int32_t from = items[3].n - 200;
    for (int32_t k = 0; k < 200; ++k) ASSERT_EQ(getLE<double>(items[3].stamps, (from + k) * 8), At(1350.0 + k)) << k;
    EXPECT_EQ(logLinesWith("were written over before they were read"), 1) << logText();
    EXPECT_EQ(logLinesWith(" 200 frames of connection 13 written meanwhile"), 1) << logText();
}

// A server killed while the client was held and started anew over its kept objects with the shown connection's
// layout changed: the first round after the hold takes the old run's last announcement again (its frame written
// anew) before the status map's new one reaches it, and cannot read the shown ring (its size no longer the
// configuration's). The ring not shown, read as it is, holds the new run's stamp at the copy's place; the shown
// ring's new frames before that place are the copy's all the same once the configuration fits again.
TEST_F(RingCopy, ARingNotReadWhenAnAnnouncementWasTakenLosesNoFramesBeforeTheCopysPlace) {
    ASSERT_NO_FATAL_FAILURE(MakeSecondRing());
    const size_t frameBytes = Connections[1].RingFrameBytes;
    for (int32_t j = 0; j < 150; ++j) {
        Stamp(j, At(1000.0 + j));
        StampSecond(j, At(1000.0 + j));
    }
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(OpenConnectionFileMap(2));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));  // frames 50..149 of the shown ring
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames / 2), 0);
    for (int32_t j = 0; j < 180; ++j) StampSecond(j, At(1700.0 + j));  // the new run
    Announce(50, 100);  // the old run's last announcement, its frame written anew
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(frameBytes) * kRingFrames), 0);
    close(fd);
    for (int32_t j = 0; j < 180; ++j) Stamp(j, At(1700.0 + j));
    ASSERT_TRUE(Announce(150, 30));  // the new run's block
    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[0].n, 180);
    for (int32_t j = 0; j < 180; ++j) ASSERT_EQ(getLE<double>(items[0].stamps, j * 8), At(1700.0 + j)) << j;
    EXPECT_EQ(logLinesWith("were written over before they were read"), 0) << logText();
}

// A server whose block is its whole ring announces frame 0 with the whole ring every lap. Started anew over
// its kept objects with a channel fewer, it announces the same again; the configuration loaded, the look maps
// the ring for the new layout before it asks whether that frame was written again, and reads the new run's
// lap.
TEST_F(RingCopy, AWholeRingRunStartedAnewOverItsKeptObjectsWithAnotherLayoutIsRead) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = -1;
    ASSERT_TRUE(Announce(0, kRingFrames));
    ASSERT_EQ(FirstItemStamps().size(), static_cast<size_t>(kRingFrames));
    Connections[1].ChannelCount = 3;
    Connections[1].Channels.resize(4);
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    SamplesPerMap = kRingFrames;
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(Connections[1].RingFrameBytes) * kRingFrames), 0);
    close(fd);
    PublishWorkingConfiguration();
    std::vector<double> expected;
    for (int32_t j = 0; j < kRingFrames; ++j) {
        Stamp(j, At(5000.0 + j));
        expected.push_back(At(5000.0 + j));
    }
    block.clear();
    ASSERT_TRUE(Announce(0, kRingFrames));
    EXPECT_EQ(FirstItemStamps(), expected);
}

TEST_F(RingCopy, FramesThatTheServerNeverAnnouncedAreLeftOut) {
    // A server was killed while it wrote frames 150..159 after its last announced block (50..149): frame 159
    // has its time stamp but not its values. It starts anew over the kept ring at frame 0, where what lies
    // between was never written or is left from an older lap.
    struct Between {
        const char* Name;
        double Stamp;  // of frames 160..199, plus the frame number
    };
    for (const Between& between : {Between{"never written", -1000.0}, Between{"an older lap", 800.0}}) {
        SCOPED_TRACE(between.Name);
        ResetRingCopyState();
        ASSERT_TRUE(OpenConnectionFileMap(1));
        for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(1000.0 + j));
        LastRingFrame = 49;
        ASSERT_TRUE(Announce(50, 100));
        const TConnection& connection = Connections[1];
        uint8_t* halfWritten = writer->data() + 159 * connection.RingFrameBytes;
        std::memset(halfWritten + kFrameHeaderBytes, 0, connection.RingFrameBytes - kFrameHeaderBytes);
        for (int32_t j = 160; j < kRingFrames; ++j) Stamp(j, between.Stamp < 0 ? 0.0 : At(between.Stamp + j));
        for (int32_t j = 0; j < 30; ++j) Stamp(j, At(5000.0 + j));
        ASSERT_TRUE(Announce(0, 30));
        // The older lap's frames that lead up to the block go to the time lines (which leave them out as
        // behind the time line); the frames the server never announced, the half-written one among them,
        // never.
        const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
        ASSERT_EQ(items.size(), 3u);
        const int older = between.Stamp < 0 ? 0 : 40;
        ASSERT_EQ(items[0].n, older + 30);
        for (int i = 0; i < 30; ++i) {
            EXPECT_EQ(getLE<double>(items[0].stamps, (older + i) * 8), At(5000.0 + i));
            EXPECT_EQ(getLE<float>(items[0].values, (older + i) * 4), 1.5f * i);
        }
    }
    EXPECT_EQ(logLinesWith("do not lead up to the announced block were left out"), 2);
}

TEST_F(RingCopy, ARingCutUnderTheCopyCostsARoundNotTheProgram) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    LastRingFrame = 49;
    ASSERT_TRUE(Announce(50, 100));
    for (int32_t j = 0; j < kRingFrames; ++j) Stamp(j, At(3000.0 + j));
    // The server cuts the ring to half between the round's check and its copy.
    const int fd = shm_open(SharedMemoryObjectName(ConnectionMapName(12)).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(Connections[1].RingFrameBytes) * kRingFrames / 2), 0);
    TRingSpan span = ComputeRingSpan(149, 199, 1, kRingFrames);
    int32_t lastFrameRead = 149;
    EXPECT_EQ(PackRamOnlineBlock(span, lastFrameRead), kPackFaulted);
    EXPECT_EQ(OnlineDataLength, 0u);
    EXPECT_EQ(lastFrameRead, 149);

    // The rounds check the ring, leave it out and say so once; the program goes on.
    for (int round = 0; round < 3; ++round) {
        LastRingFrame = 149;
        EXPECT_TRUE(Announce(150 + round, 10));
        EXPECT_TRUE(block.empty());
    }
    EXPECT_EQ(RingViewFor(*TConfigurationRound(), 1).Data, nullptr);
    EXPECT_EQ(logLinesWith("not read until its size or the configuration fits again"), 1);
    // The ring back at its size is read again, in the round that finds it so.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(Connections[1].RingFrameBytes) * kRingFrames), 0);
    close(fd);
    for (int32_t j = 150; j < kRingFrames; ++j) Stamp(j, At(4000.0 + j));
    LastRingFrame = 149;
    ASSERT_TRUE(Announce(160, 10));
    const std::vector<Item> items = Items(block, static_cast<uint32_t>(block.size()), {4, 4, 5});
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].n, 20);
    EXPECT_EQ(getLE<double>(items[0].stamps, 0), At(4150.0));
}

TEST_F(RingCopy, ANeededPacketConnectionHandsBackToTheMonitorFile) {
    ASSERT_TRUE(OpenConnectionFileMap(1));
    ASSERT_TRUE(OpenConnectionFileMap(2));
    Show(1, 4, 1, 2);
    RamOnlineActive = true;
    const uint32_t counter = RamOnlineBlockCounter;
    EXPECT_FALSE(Announce(50, 100));
    EXPECT_FALSE(RamOnlineActive);
    EXPECT_FALSE(OnlineReadBusy);
    EXPECT_EQ(RamOnlineBlockCounter, counter);
}

TEST_F(RingCopy, RingMapsAreSizedOnceAndKept) {
    Connections.resize(2);
    ConnectionCount = 1;
    Connections[1].Channels.resize(9);
    Connections[1].ChannelCount = 8;
    for (int c = 1; c <= 8; ++c) Connections[1].Channels[c] = TChannelRecord{};
    for (int c = 1; c <= 8; ++c) Connections[1].Channels[c].Type = "REAL";
    Connections[1].Number = 77;
    ASSERT_TRUE(FinishConnectionSetup().allAccepted());
    EXPECT_EQ(Connections[1].RingFrameBytes, 46);
    SamplesPerMap = 2000;
    PublishWorkingConfiguration();
    ASSERT_TRUE(OpenConnectionFileMap(1));
    struct stat info {};
    ASSERT_EQ(stat(("/dev/shm" + SharedMemoryObjectName(ConnectionMapName(77))).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 92000);
    const uint8_t* view = RingViewFor(*TConfigurationRound(), 1).Data;
    ASSERT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(RingViewFor(*TConfigurationRound(), 1).Data, view);
    EXPECT_EQ(RingViewFor(*TConfigurationRound(), 1).Bytes, 92000u);
    ReleaseConnectionFileMaps();
    EXPECT_EQ(RingViewFor(*TConfigurationRound(), 1).Data, nullptr);
}

// A slow server writing a ring made anew (every place still zero bytes), announcing every frame: each
// announcement hands its frame out, from the first on, long before the ring went round once.
TEST_F(RingCopy, ASlowServerOnARingMadeAnewIsReadFromItsFirstFrame) {
    for (const int32_t periodMs : {100, 500, 1000}) {
        SCOPED_TRACE(periodMs);
        ASSERT_NO_FATAL_FAILURE(StartOneConnectionAt(periodMs, true));
        EXPECT_FALSE(Announce(0, 0));
        std::vector<double> before;
        for (int32_t k = 0; k < 10; ++k) {
            before.push_back(At(static_cast<double>(k) * periodMs));
            Stamp(k, before.back());
        }
        ASSERT_TRUE(Announce(9, 1));
        EXPECT_EQ(FirstItemStamps(), before);
        for (int32_t k = 10; k < 14; ++k) {
            Stamp(k, At(static_cast<double>(k) * periodMs));
            ASSERT_TRUE(Announce(k, 1)) << k;
            EXPECT_EQ(FirstItemStamps(), std::vector<double>{At(static_cast<double>(k) * periodMs)}) << k;
        }
    }
}

}  // namespace
}  // namespace qor
