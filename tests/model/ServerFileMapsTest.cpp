// The server's shared memory as the client maps it, while a server (played here by plain objects made the
// way a server written apart from the client makes them) stops, starts anew and changes its objects.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "main/TestSupport.h"
#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"
#include "platform/SharedMemory.h"

namespace qor {
namespace {

constexpr int32_t kRingFrames = 10;

class ServerFileMaps : public ::testing::Test {
protected:
    void SetUp() override {
        static int counter = 0;
        prefix = "qortest" + std::to_string(getpid()) + "_maps" + std::to_string(counter++) + "_";
        SetSharedMemoryPrefix(prefix);
        std::filesystem::create_directory(scratch.path() / "log");
        SetLogFolder((scratch.path() / "log").string());
        SetServerMapChangeHandler([this] { ++changes; });
        UseRealChannels(4);
    }
    void TearDown() override {
        ReleaseConnectionFileMaps();
        CloseServerFileMap();
        SetServerMapChangeHandler({});
        SetLogFolder("");
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                shm_unlink(("/" + entry.path().filename().string()).c_str());
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        FinishConnectionSetup();
    }

    // Connection 7 with `channels` REAL channels as the only connection, rings of 10 frames.
    void UseRealChannels(int channels) {
        ConnectionCount = 1;
        Connections.assign(2, TConnection{});
        TConnection& connection = Connections[1];
        connection.Number = 7;
        connection.Kind = 21;
        connection.PeriodMs = 1;
        connection.ChannelCount = static_cast<int16_t>(channels);
        connection.Channels.resize(channels + 1);
        for (int c = 1; c <= channels; ++c) connection.Channels[c].Type = "REAL";
        ASSERT_TRUE(FinishConnectionSetup().allAccepted());
        SamplesPerMap = kRingFrames;
        PublishWorkingConfiguration();
    }
    size_t RingBytes() const { return static_cast<size_t>(Connections[1].RingFrameBytes) * kRingFrames; }

    // What a server does with its object: makes it anew (or keeps it) at a size, and marks its first byte
    // after the frame header.
    void ServerObject(const std::string& name, size_t bytes, bool recreate, uint8_t marker = 0,
                      mode_t mode = 0600) {
        const std::string objectName = SharedMemoryObjectName(name);
        if (recreate) shm_unlink(objectName.c_str());
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes)), 0);
        ASSERT_EQ(fchmod(fd, mode), 0);
        if (marker != 0) {
            ASSERT_EQ(pwrite(fd, &marker, 1, kFrameHeaderBytes), 1);
        }
        close(fd);
    }
    uint8_t MarkerSeen() const {
        auto lock = LockConnectionMaps();
        const TRingView view = RingViewFor(*TConfigurationRound(), 1);
        return view.Data != nullptr ? view.Data[kFrameHeaderBytes] : 0;
    }
    int LogLinesWith(const std::string& text) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "log")) {
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);)
                if (line.find(text) != std::string::npos) ++count;
        }
        return count;
    }

    qortest::ScratchDir scratch;
    std::string prefix;
    std::atomic<int> changes{0};
};

TEST_F(ServerFileMaps, ARingMadeAnewIsMappedAgainAndOneOfAnotherSizeIsNotRead) {
    const std::string ring = ConnectionMapName(7);
    ServerObject(ring, RingBytes(), false, 1);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 1);

    // The server starts anew with the same configuration and a new object.
    ServerObject(ring, RingBytes(), true, 2);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(LogLinesWith("was made anew by the server; mapped again"), 1);

    // It resizes its object: the frames no longer have our layout. Not read, said once, until the size is
    // back.
    ServerObject(ring, RingBytes() * 2, false);
    for (int round = 0; round < 3; ++round) EXPECT_FALSE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(LogLinesWith("not read until its size or the configuration fits again"), 1);
    ServerObject(ring, RingBytes(), false);
    EXPECT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 2);

    // It starts anew with fewer channels: not read until the configuration is loaded again, which maps the
    // new object with its size.
    ServerObject(ring, static_cast<size_t>(kFrameHeaderBytes + 8) * kRingFrames, true, 3);
    for (int round = 0; round < 3; ++round) EXPECT_FALSE(OpenConnectionFileMap(1));
    EXPECT_EQ(changes, 3);
    UseRealChannels(2);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 3);
    EXPECT_EQ(changes, 3);
    {
        auto lock = LockConnectionMaps();
        EXPECT_EQ(RingViewFor(*TConfigurationRound(), 1).Bytes, RingBytes());
    }

    // Letting go leaves the server's object where it is.
    ReleaseConnectionFileMaps();
    EXPECT_TRUE(std::filesystem::exists("/dev/shm" + SharedMemoryObjectName(ring)));
}

// A server started anew at once over its kept ring with fewer channels writes its configuration first: the
// client maps the ring for the new layout while the object still has the old size, and then the server resizes
// it to the new one. Until then the ring holds the old run's frames, which are not read through the new layout
// (nor ever, when the server was started anew without shared memory and leaves the killed run's object as it
// was); from then on it is read, not held back until the old size comes again.
TEST_F(ServerFileMaps, AKeptRingIsReadInANewLayoutOnceResizedToIt) {
    const std::string ring = ConnectionMapName(7);
    ServerObject(ring, RingBytes(), false, 1);
    ASSERT_TRUE(OpenConnectionFileMap(1));
    const size_t oldBytes = RingBytes();
    UseRealChannels(2);
    ASSERT_LT(RingBytes(), oldBytes);
    for (int round = 0; round < 3; ++round)
        EXPECT_FALSE(OpenConnectionFileMap(1));  // the new layout, on the object of the old size
    EXPECT_EQ(MarkerSeen(), 0);
    EXPECT_EQ(LogLinesWith("not read until its size or the configuration fits again"), 1);
    ServerObject(ring, RingBytes(), false, 4);
    EXPECT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 4);
    // Resized once more, to another size: not read, as before.
    ServerObject(ring, oldBytes * 2, false);
    EXPECT_FALSE(OpenConnectionFileMap(1));
    EXPECT_EQ(MarkerSeen(), 0);
    EXPECT_EQ(LogLinesWith("not read until its size or the configuration fits again"), 2);
}

TEST_F(ServerFileMaps, TheClientRemovesOnlyWhatItMadeAndNoServerTookOver) {
    // The client starts first and makes the status map and the ring.
    ASSERT_TRUE(OpenServerFileMap());
    ASSERT_TRUE(OpenConnectionFileMap(1));
    const std::string status = "/dev/shm" + SharedMemoryObjectName(kServerStatusMapName);
    const std::string ring = "/dev/shm" + SharedMemoryObjectName(ConnectionMapName(7));
    // A server takes the ring over and writes into it; the status map it has not touched yet.
    ServerObject(ConnectionMapName(7), RingBytes(), false, 9);
    EXPECT_EQ(MarkerSeen(), 9);
    ReleaseConnectionFileMaps();
    CloseServerFileMap();
    EXPECT_TRUE(std::filesystem::exists(ring));
    EXPECT_FALSE(std::filesystem::exists(status));
}

TEST_F(ServerFileMaps, ObjectsThatOthersMayWriteAreRefusedWithOneLine) {
    ServerObject(kServerStatusMapName, kServerStatusMapBytes, false, 0, 0666);
    ServerObject(ConnectionMapName(7), RingBytes(), false, 1, 0666);
    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(OpenServerFileMap());
        EXPECT_FALSE(OpenConnectionFileMap(1));
    }
    EXPECT_FALSE(ServerFileMapOpen());
    EXPECT_EQ(MarkerSeen(), 0);
    EXPECT_EQ(LogLinesWith("others may write it; not mapped"), 2);
}

// The refusal is told to the user's side once when it begins, with its reason, and once when it is over.
TEST_F(ServerFileMaps, ARefusedSharedMemoryIsToldOnceWithItsReason) {
    ASSERT_TRUE(OpenServerFileMap());  // made by the client: no refusal stands
    ASSERT_EQ(ServerMapRefusal().Kind, TMapRefusal::None);
    int told = 0;
    SetServerMapRefusalHandler([&told] { ++told; });
    ServerObject(ConnectionMapName(7), RingBytes(), false, 1, 0666);
    for (int round = 0; round < 3; ++round) EXPECT_FALSE(OpenConnectionFileMap(1));
    EXPECT_EQ(told, 1);
    EXPECT_EQ(ServerMapRefusal().Kind, TMapRefusal::Untrusted);
    ServerObject(ConnectionMapName(7), RingBytes(), true, 1, 0600);
    EXPECT_TRUE(OpenConnectionFileMap(1));
    EXPECT_EQ(told, 2);
    EXPECT_EQ(ServerMapRefusal().Kind, TMapRefusal::None);
    SetServerMapRefusalHandler({});
}

// A server killed and started anew over new objects: the rings read are those of the run whose status map is
// mapped, each in the layout it was mapped for. The new run's configuration may be loaded before its status
// map is followed (it writes its configuration files first); its ring, of another layout, is mapped only
// then, and the old run's ring is never read in the new layout meanwhile.
TEST_F(ServerFileMaps, TheRingsReadAreThoseOfTheRunWhoseStatusMapIsMapped) {
    struct Case {
        const char* what;
        int newChannels;       // the new run's channels (4: the layout of the run before)
        uint8_t beforeFollow;  // the marker seen until the status map is followed (0: no view)
    };
    const Case cases[] = {
        {"the same layout", 4, 1},
        {"fewer channels", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseRealChannels(4);
        const std::string ring = ConnectionMapName(7);
        ServerObject(kServerStatusMapName, kServerStatusMapBytes, true);
        ServerObject(ring, RingBytes(), true, 1);
        ASSERT_TRUE(OpenServerFileMap());
        ASSERT_TRUE(OpenConnectionFileMap(1));
        EXPECT_EQ(MarkerSeen(), 1);

        ServerObject(kServerStatusMapName, kServerStatusMapBytes, true);
        ServerObject(ring, static_cast<size_t>(kFrameHeaderBytes + 4 * c.newChannels) * kRingFrames, true, 2);
        UseRealChannels(c.newChannels);
        EXPECT_EQ(MarkerSeen(), c.beforeFollow);
        for (int round = 0; round < 3; ++round) {
            EXPECT_EQ(OpenConnectionFileMap(1), c.beforeFollow != 0);
            EXPECT_EQ(MarkerSeen(), c.beforeFollow);
        }
        ASSERT_TRUE(FollowServerFileMap());
        EXPECT_TRUE(OpenConnectionFileMap(1));
        EXPECT_EQ(MarkerSeen(), 2);
        ReleaseConnectionFileMaps();
        CloseServerFileMap();
    }
}

TEST_F(ServerFileMaps, AStatusMapMadeAnewIsFollowed) {
    // The client comes first and makes the status map; the server takes it, then starts anew.
    ASSERT_TRUE(OpenServerFileMap());
    EXPECT_FALSE(FollowServerFileMap());
    const std::string objectName = SharedMemoryObjectName(kServerStatusMapName);
    ServerObject(kServerStatusMapName, kServerStatusMapBytes, true);
    const int fd = shm_open(objectName.c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    const uint8_t words[8] = {5, 0, 0, 0, 0, 0, 100, 0};
    ASSERT_EQ(pwrite(fd, words, 8, 0), 8);
    close(fd);
    EXPECT_TRUE(FollowServerFileMap());
    EXPECT_FALSE(FollowServerFileMap());
    TServerRingStatus status;
    ASSERT_TRUE(ReadServerRingStatus(status));
    EXPECT_EQ(status.Index, 5);
    EXPECT_EQ(status.frameCount(), 100);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(LogLinesWith("was made anew by the server; mapped again"), 1);
    // The client's own first map is gone with the client; the server's stays.
    CloseServerFileMap();
    EXPECT_TRUE(std::filesystem::exists("/dev/shm" + objectName));
}

}  // namespace
}  // namespace qor
