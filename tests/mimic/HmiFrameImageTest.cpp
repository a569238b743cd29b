#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "MimicTestSupport.h"
#include "main/TestSupport.h"
#include "mimic/HmiFrameImage.h"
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
    EXPECT_FALSE(image.loadSnapshot(path));
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 500);
    EXPECT_EQ(blockByte(), 0);
    qortest::writeBytes(path, std::vector<uint8_t>(AllFramesSize, 9));
    EXPECT_TRUE(image.loadSnapshot(path));
    EXPECT_EQ(image.size(), static_cast<size_t>(AllFramesSize) + 500);
    EXPECT_EQ(blockByte(), 9);
    EXPECT_FALSE(image.loadSnapshot(scratch.file("missing.nls")));
    EXPECT_EQ(blockByte(), 9);
}

// A snapshot file that another program made huge (a sparse terabyte) is read only as far as the frames of
// any configuration reach.
TEST_F(HmiImage, ASnapshotIsReadNoFurtherThanItsFormatReaches) {
    const std::string path = scratch.file("snap.nls");
    qortest::writeBytes(path, std::vector<uint8_t>(AllFramesSize, 9));
    std::filesystem::resize_file(path, uint64_t{1} << 40);
    EXPECT_TRUE(image.loadSnapshot(path));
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
