#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "MimicTestSupport.h"
#include "main/TestSupport.h"
#include "mimic/HmiFrameImage.h"
#include "model/ConfigurationSnapshot.h"
#include "model/ProgramFolders.h"
#include "model/ServerFileMaps.h"
#include "online/OnlineTestSupport.h"
#include "platform/ByteLayout.h"

namespace qor {
namespace {

class HmiImage : public qortest::ServerObjectsTest {
protected:
    static constexpr int32_t kRingFrames = 50;
    void SetUp() override {
        ServerObjectsTest::SetUp();
        mimic_test::ConfigureConnection(7);
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();
        frame = Connections[1].RingFrameBytes;
        ring = TSharedMemory::createOrOpen(ConnectionMapName(7), frame * kRingFrames);
        ASSERT_TRUE(ring);
        for (int r = 0; r < kRingFrames; ++r) std::memset(ring->data() + r * frame, r + 1, frame);
    }
    uint8_t blockByte() {
        uint8_t value = 0;
        image.read([&](const uint8_t* bytes, size_t size) {
            if (size > static_cast<size_t>(Connections[1].FrameOffset))
                value = bytes[Connections[1].FrameOffset + 20];
        });
        return value;
    }
    THmiFrameImage image;
    THmiSources sources;
    size_t frame = 0;
    std::unique_ptr<TSharedMemory> ring;
};

TEST_F(HmiImage, SnapshotFileOfAtLeastTheFrameSize) {
    const std::string path = scratch.file("snap.nls");
    qortest::writeBytes(path, std::vector<uint8_t>(AllFramesSize - 1, 9));
    EXPECT_FALSE(image.loadSnapshot(*TConfigurationRound(), path));
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 500);
    EXPECT_EQ(blockByte(), 0);
    qortest::writeBytes(path, std::vector<uint8_t>(AllFramesSize, 9));
    EXPECT_TRUE(image.loadSnapshot(*TConfigurationRound(), path));
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 500);
    EXPECT_EQ(blockByte(), 9);
    EXPECT_FALSE(image.loadSnapshot(*TConfigurationRound(), scratch.file("missing.nls")));
    EXPECT_EQ(blockByte(), 9);
}

// A snapshot file that another program made huge (a sparse terabyte) is read only as far as the frames of
// any configuration reach.
TEST_F(HmiImage, ASnapshotIsReadNoFurtherThanItsFormatReaches) {
    const std::string path = scratch.file("snap.nls");
    qortest::writeBytes(path, std::vector<uint8_t>(AllFramesSize, 9));
    std::filesystem::resize_file(path, uint64_t{1} << 40);
    EXPECT_TRUE(image.loadSnapshot(*TConfigurationRound(), path));
    EXPECT_EQ(image.size(), kMaxSnapshotBytes + kSnapshotMargin);
    EXPECT_EQ(blockByte(), 9);
}

TEST_F(HmiImage, MessagesCopyRecordsInsideTheRingOnly) {
    HandleRealtimeDataMessage(image, sources, 3);
    EXPECT_EQ(blockByte(), 4);
    EXPECT_TRUE(sources.DataByMessage);
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 100);
    for (int64_t outside : {int64_t{kRingFrames}, int64_t{-1}, int64_t{1} << 40}) {
        HandleRealtimeDataMessage(image, sources, outside);
        EXPECT_EQ(blockByte(), 4) << outside;
    }
    THmiSources fresh;
    for (int64_t index : {0, 2, -1}) EXPECT_FALSE(HandleHmiDataMessage(image, fresh, index)) << index;
    EXPECT_FALSE(fresh.DataByMessage);
    EXPECT_TRUE(HandleHmiDataMessage(image, fresh, 1));
    EXPECT_EQ(blockByte(), 1);
}

TEST_F(HmiImage, SharedMemoryReaderCopiesTheNewestRecordOnce) {
    sources.NewestRingIndex = 5;
    SharedMemoryCycle(image, sources);
    EXPECT_EQ(blockByte(), 6);
    EXPECT_TRUE(sources.SharedDataPresent);
    std::memset(ring->data() + 5 * frame, 77, frame);
    SharedMemoryCycle(image, sources);  // the index did not move: nothing is copied
    EXPECT_EQ(blockByte(), 6);
    sources.NewestRingIndex = kRingFrames + 3;  // beyond the ring
    SharedMemoryCycle(image, sources);
    EXPECT_EQ(blockByte(), 6);
    sources.DataByMessage = true;
    sources.NewestRingIndex = 1;
    SharedMemoryCycle(image, sources);
    EXPECT_EQ(blockByte(), 6);
}

// A server started anew with another table, without shared memory over the rings its killed run left: its
// connection 7 has one channel now, and connection 8 comes after it, its frame where 7's was. The image's bytes
// were copied in the layout before, and 7's ring holds the old run's frames at the old size: nothing of either
// is read through the new layout. The values are blank until a block is announced, which is read in the new
// layout from the rings that have it (8's, of its own size).
TEST_F(HmiImage, AnotherLayoutReadsNothingOfTheOneBefore) {
    const auto configure = [](int16_t channelsOf7) {
        mimic_test::ConfigureConnection(7);
        Connections[1].ChannelCount = channelsOf7;
        Connections[1].Channels.resize(channelsOf7 + 1);
        Connections.push_back(Connections[1]);
        TConnection& second = Connections[2];
        second.Number = 8;
        second.ChannelCount = 4;
        second.Channels.assign(5, TChannelRecord{});
        for (int c = 1; c <= 4; ++c) second.Channels[c].Type = "REAL";
        ConnectionCount = 2;
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();
    };
    // The first value byte of connection `index`'s frame in the image, as the table in force lays it out.
    const auto valueByte = [this](int32_t index) {
        const size_t at = static_cast<size_t>(Connections[index].FrameOffset) + kFrameHeaderBytes;
        uint8_t value = 0;
        image.read([&](const uint8_t* bytes, size_t size) {
            if (at < size) value = bytes[at];
        });
        return value;
    };
    configure(7);
    ASSERT_EQ(Connections[1].RingFrameBytes, frame);
    const size_t frame8 = Connections[2].RingFrameBytes;
    const auto ring8 = TSharedMemory::createOrOpen(ConnectionMapName(8), frame8 * kRingFrames);
    ASSERT_TRUE(ring8);
    for (int r = 0; r < kRingFrames; ++r) std::memset(ring8->data() + r * frame8, 100 + r, frame8);
    sources.NewestRingIndex = 5;
    SharedMemoryCycle(image, sources);
    ASSERT_EQ(valueByte(1), 6);
    ASSERT_EQ(valueByte(2), 105);

    configure(1);
    ASSERT_LT(static_cast<size_t>(Connections[1].RingFrameBytes), frame);
    ASSERT_LT(Connections[2].FrameOffset, Connections[1].FrameOffset + static_cast<int32_t>(frame));
    SharedMemoryCycle(image, sources);  // the announcement of the layout before still stands
    EXPECT_EQ(valueByte(1), 0);
    EXPECT_EQ(valueByte(2), 0);
    sources.NewestRingIndex = 6;
    SharedMemoryCycle(image, sources);
    EXPECT_EQ(valueByte(1), 0) << "connection 7's ring still has the old layout's size";
    EXPECT_EQ(valueByte(2), 106);
}

TEST_F(HmiImage, DisabledKindsAreTakenFromRecordZeroAndItsTimeStamp) {
    Connections[1].Kind = 50;  // a self-timed packet kind: no ring index applies
    PublishWorkingConfiguration();
    ASSERT_FALSE(ConnectionTypeEnabled[50]);
    std::memset(ring->data(), 0, frame);
    sources.NewestRingIndex = 5;
    SharedMemoryCycle(image, sources);
    EXPECT_EQ(blockByte(), 0);
    EXPECT_FALSE(sources.SharedDataPresent);
    putLE<double>(ring->data(), 6, 45000.5);
    sources.NewestRingIndex = 6;
    SharedMemoryCycle(image, sources);
    EXPECT_TRUE(sources.SharedDataPresent);
}

TEST_F(HmiImage, SnapshotCycleCopiesFromTheServerFolder) {
    const std::string oldExe = ExeDir, oldServer = ServerDir;
    ExeDir = (scratch.path() / "exe").string();
    std::filesystem::create_directories(ExeDir);
    std::filesystem::create_directories(scratch.path() / "server");
    ServerDir = (scratch.path() / "server").string() + "\\";
    qortest::writeBytes(scratch.file("server/mqoa.nls"), std::vector<uint8_t>(AllFramesSize + 3, 5));
    SnapshotCycle(image, sources);
    EXPECT_EQ(blockByte(), 5);
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 503);
    EXPECT_TRUE(std::filesystem::exists(ExeDir + "/mqoa.nls"));
    ExeDir = oldExe;
    ServerDir = oldServer;
}

// A sleep of no time returns, and the flag ends a sleep of an hour, set before it or while it sleeps: a
// routine that slept anyway would hang the test.
TEST(SleepWithBreak, ReturnsAtOnceForNoTimeAndOnTheFlag) {
    std::atomic<bool> flag{false};
    for (int ms : {0, -5}) SleepWithBreak(ms, flag);
    flag = true;
    SleepWithBreak(3600 * 1000, flag);
    std::atomic<bool> later{false};
    std::thread setter([&] { later = true; });
    SleepWithBreak(3600 * 1000, later);
    setter.join();
    EXPECT_TRUE(later);
}

}  // namespace
}  // namespace qor
