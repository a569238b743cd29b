// The stand-ins for named shared memory, window messages and the named pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "platform/LocalPipe.h"
#include "platform/PeerSend.h"
#include "platform/SharedMemory.h"
#include "platform/WindowMessages.h"

namespace qor {
namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

// Each test runs with its own runtime folder and shared-memory prefix.
class Ipc : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = old ? old : "";
        hadRuntime_ = old != nullptr;
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
        SetSharedMemoryPrefix("qortest" + std::to_string(getpid()) + "_");
    }
    void TearDown() override {
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    qortest::ScratchDir scratch;
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

TEST_F(Ipc, SharedMemoryIsSizedByItsCreatorAndRemovedOnlyByIt) {
    std::string error;
    auto first = TSharedMemory::createOrOpen("Ring 1", 4096, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_TRUE(first->created());
    const std::string path = "/dev/shm" + SharedMemoryObjectName("Ring 1");
    EXPECT_EQ(ModeOf(path), 0600u);
    first->data()[4095] = 42;

    auto second = TSharedMemory::createOrOpen("Ring 1", 4096);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->created());
    EXPECT_EQ(second->data()[4095], 42);
    // Never mapped past the object's end.
    EXPECT_FALSE(TSharedMemory::createOrOpen("Ring 1", 8192, &error));
    EXPECT_NE(error.find("4096 bytes"), std::string::npos);

    // The creator leaves an object that another still holds; one that did not make it never removes it.
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
    second.reset();
    EXPECT_TRUE(std::filesystem::exists(path));
    auto third = TSharedMemory::openExisting("Ring 1");
    ASSERT_TRUE(third);
    third.reset();
    EXPECT_TRUE(std::filesystem::exists(path));

    // A creator that lets go alone removes its object.
    ASSERT_TRUE(TSharedMemory::unlink("Ring 1"));
    auto own = TSharedMemory::createOrOpen("Ring 1", 4096);
    ASSERT_TRUE(own && own->created());
    own.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(TSharedMemory::openExisting("Ring 1"));
}

TEST_F(Ipc, SharedMemoryThatOthersMayWriteIsRefused) {
    const std::string objectName = SharedMemoryObjectName("Status");
    for (const mode_t mode : {0666, 0620, 0602}) {
        const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 200), 0);
        ASSERT_EQ(fchmod(fd, mode), 0);  // as another user's server could have left it
        close(fd);
        std::string error;
        EXPECT_FALSE(TSharedMemory::createOrOpen("Status", 200, &error)) << std::oct << mode;
        EXPECT_NE(error.find("others may write it"), std::string::npos) << error;
        EXPECT_FALSE(TSharedMemory::openExisting("Status"));
        ASSERT_EQ(shm_unlink(objectName.c_str()), 0);
    }
}

TEST_F(Ipc, SharedMemoryChangedUnderItsMappingIsNoticedAndSurvived) {
    auto server = TSharedMemory::createOrOpen("Ring 2", 8192);
    auto client = TSharedMemory::openExisting("Ring 2");
    ASSERT_TRUE(server && client);
    std::memset(server->data(), 7, 8192);
    std::vector<uint8_t> copy(8192);
    EXPECT_TRUE(CopyMappedBytes(copy.data(), client->data(), 8192));
    EXPECT_EQ(copy[8191], 7);
    TSharedMemory::TCheck check = client->check();
    EXPECT_TRUE(check.Readable);
    EXPECT_EQ(check.Bytes, 8192u);
    EXPECT_EQ(check.Name, TSharedMemory::TCheck::TName::Same);

    // The owner cuts the object: the check says so, and a copy that reaches past the new end fails instead
    // of ending the program, on any thread.
    const int fd = shm_open(SharedMemoryObjectName("Ring 2").c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    check = client->check();
    EXPECT_FALSE(check.Readable);
    EXPECT_EQ(check.Bytes, 4096u);
    EXPECT_TRUE(CopyMappedBytes(copy.data(), client->data(), 4096));
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            std::vector<uint8_t> target(8192);
            for (int i = 0; i < 50; ++i)
                if (!CopyMappedBytes(target.data(), client->data(), 8192)) ++failed;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failed, 200);
    EXPECT_TRUE(CopyMappedBytes(copy.data(), client->data(), 4096));  // and the next copy works again
    ASSERT_EQ(ftruncate(fd, 8192), 0);
    close(fd);
    EXPECT_TRUE(client->check().Readable);

    // The name given to a new object, or taken away.
    ASSERT_TRUE(TSharedMemory::unlink("Ring 2"));
    EXPECT_EQ(client->check().Name, TSharedMemory::TCheck::TName::Gone);
    auto restarted = TSharedMemory::createOrOpen("Ring 2", 8192);
    ASSERT_TRUE(restarted && restarted->created());
    EXPECT_EQ(client->check().Name, TSharedMemory::TCheck::TName::Replaced);
    EXPECT_EQ(restarted->check().Name, TSharedMemory::TCheck::TName::Same);
}

TEST_F(Ipc, WindowMessageWireFormIsCheckedWhole) {
    TWindowMessage message;
    message.kind = TWindowMessage::CopyData;
    message.name = "x";
    message.wParam = -7;
    message.lParam = 1ll << 40;
    message.data = std::string("3,\0tail", 7);
    const std::string bytes = EncodeWindowMessage(message);
    ASSERT_EQ(DecodeWindowMessage(bytes), message);
    EXPECT_FALSE(DecodeWindowMessage(bytes.substr(0, bytes.size() - 1)));
    EXPECT_FALSE(DecodeWindowMessage(bytes + "x"));
    EXPECT_FALSE(DecodeWindowMessage("QWM1"));
    std::string badKind = bytes;
    badKind[4] = 9;
    EXPECT_FALSE(DecodeWindowMessage(badKind));
}

TEST_F(Ipc, WindowsAreFoundByClassAndReachedOneByOneOrAll) {
    TWindowEndpoint server("TQORServerForm", nullptr, false);
    TWindowEndpoint client("TForm1", nullptr, false);
    ASSERT_TRUE(server.isOpen()) << server.errorText();
    EXPECT_EQ(ModeOf(server.path()), 0600u);
    EXPECT_EQ(ModeOf(WindowSocketFolder()), 0700u);
    ASSERT_EQ(FindWindows("TQORServerForm"), std::vector<std::string>{server.path()});
    {
        // A second window of the class in the same program keeps its own socket and leaves the first alone.
        TWindowEndpoint second("TQORServerForm", nullptr, false);
        EXPECT_TRUE(second.isOpen());
        EXPECT_NE(second.path(), server.path());
    }
    ASSERT_EQ(FindWindows("TQORServerForm"), std::vector<std::string>{server.path()});

    TWindowMessage message;
    message.name = "Relvex_realtime_data_Message";
    message.wParam = 1900;
    message.lParam = 100 << 16;
    ASSERT_TRUE(SendWindowMessage(server.path(), message, TSendMode::MustArrive));
    EXPECT_EQ(server.receive(1000), message);
    EXPECT_FALSE(client.receive(0));

    EXPECT_EQ(BroadcastWindowMessage(message, TSendMode::Droppable, client.path()), 1);
    EXPECT_EQ(server.receive(1000), message);
    EXPECT_FALSE(client.receive(0));

    // A socket left by a program that ended is dropped by the first sender that finds nobody there.
    const std::string stale = WindowSocketFolder() + "/TForm1.999999999";
    {
        TWindowEndpoint gone("Gone", nullptr, false);
        std::filesystem::rename(gone.path(), stale);
    }
    EXPECT_FALSE(SendWindowMessage(stale, message, TSendMode::MustArrive));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

TEST_F(Ipc, PipeServesItsClientAndIsGoneWhenClosed) {
    TLocalPipeServer pipe;
    ASSERT_TRUE(pipe.create("TestPipe")) << pipe.errorText();
    EXPECT_EQ(ModeOf(pipe.path()), 0600u);
    TLocalPipeServer second;
    EXPECT_FALSE(second.create("TestPipe"));  // a live pipe keeps its name

    ASSERT_TRUE(WriteLocalPipe("TestPipe", "toggle"));
    std::atomic<bool> stop{false};
    ASSERT_TRUE(pipe.waitForClient(stop));
    char buffer[256];
    EXPECT_EQ(pipe.read(buffer, sizeof buffer, stop), 6);
    EXPECT_TRUE(pipe.disconnect());
    pipe.close();
    EXPECT_FALSE(WriteLocalPipe("TestPipe", "again"));
}

// The lines the undelivered reporter hears while the object lives.
class HeardUndelivered {
public:
    HeardUndelivered() {
        SetUndeliveredReporter([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~HeardUndelivered() { SetUndeliveredReporter({}); }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// How long a call took, in milliseconds: the sends' own bounds are what these tests look at.
long MillisecondsTaken(const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();  // own wait: the time of a send is the subject
    call();
    const auto end = std::chrono::steady_clock::now();  // own wait: as above
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

// Sends droppable messages until the receiver's queue is full; returns how many it took.
int FillQueue(const std::string& socketPath) {
    TWindowMessage filler;
    filler.name = "filler";
    int taken = 0;
    while (taken < 10000 && SendWindowMessage(socketPath, filler, TSendMode::Droppable)) ++taken;
    return taken;
}

TEST_F(Ipc, DroppableMessagesToAReceiverThatNeverReadsReturnAtOnce) {
    HeardUndelivered heard;
    TWindowEndpoint stopped("TForm1", nullptr, false);  // a client that does not read (stopped, loading)
    ASSERT_TRUE(stopped.isOpen());
    TWindowMessage cursor;
    cursor.name = "qorPlayer_synchronization_datetime";
    constexpr int kSends = 200;
    int reached = 0;
    const long taken = MillisecondsTaken([&] {
        for (int k = 0; k < kSends; ++k) {
            cursor.wParam = k;
            reached += SendWindowMessage(stopped.path(), cursor, TSendMode::Droppable) ? 1 : 0;
            reached += BroadcastWindowMessage(cursor, TSendMode::Droppable);
        }
    });
    // Sends that waited for the receiver would take up to a must-arrive bound each once its queue is full:
    // for the hundreds sent here, well over the floor of the tests' waits.
    EXPECT_LT(taken, qortest::kWaitFloorMs) << "a droppable send waited for the receiver";
    // The queue holds the first ones; the rest are dropped without a word.
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 2 * kSends);
    const std::optional<TWindowMessage> first = stopped.receive(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->wParam, 0);
    EXPECT_TRUE(heard.lines().empty());
    EXPECT_TRUE(std::filesystem::exists(stopped.path()));  // a full queue is no reason to remove the socket
}

// Every road a must-arrive message takes to another program waits its bound at most for a receiver that
// does not take it, then says so.
TEST_F(Ipc, MustArriveSendsToAReceiverThatNeverTakesThemEndWithinTheBoundAndAreReported) {
    HeardUndelivered heard;
    TWindowEndpoint stopped("TForm1", nullptr, false);
    ASSERT_GT(FillQueue(stopped.path()), 0);
    TLocalPipeServer pipe;  // a server that never accepts: its few waiting places fill up
    ASSERT_TRUE(pipe.create("TestPipe")) << pipe.errorText();

    struct Road {
        const char* name;
        std::function<bool()> send;
        std::string where;
    };
    const std::vector<Road> roads = {
        {"window message",
         [&] {
             TWindowMessage close;
             close.kind = TWindowMessage::Close;
             return SendWindowMessage(stopped.path(), close, TSendMode::MustArrive);
         },
         stopped.path()},
        {"named pipe",
         [] {
             for (int k = 0; k < 8; ++k)
                 if (!WriteLocalPipe("TestPipe", "toggle")) return false;
             return true;
         },
         pipe.path()},
    };
    for (const Road& road : roads) {
        const size_t before = heard.lines().size();
        bool sent = true;
        const long waited = MillisecondsTaken([&] { sent = road.send(); });
        EXPECT_FALSE(sent) << road.name;
        // It waited for room, and gave up: within its bound on an idle machine, later on a loaded one.
        EXPECT_GE(waited, kMustArriveWaitMs / 2) << road.name << ": it did not wait for room";
        EXPECT_LT(waited, kMustArriveWaitMs + qortest::kWaitFloorMs) << road.name;
        const std::vector<std::string> lines = heard.lines();
        ASSERT_EQ(lines.size(), before + 1) << road.name;
        EXPECT_EQ(lines.back(), road.where + ": the receiver did not take it within " +
                                    std::to_string(kMustArriveWaitMs) + " ms")
            << road.name;
    }
    // Nobody there at all is reported as well.
    std::string error;
    EXPECT_FALSE(SendWindowMessage(WindowSocketFolder() + "/TForm1.999999999", TWindowMessage{},
                                   TSendMode::MustArrive, &error));
    EXPECT_EQ(error, "nobody listens there");
    EXPECT_EQ(heard.lines().back(), WindowSocketFolder() + "/TForm1.999999999: nobody listens there");
}

TEST_F(Ipc, AMustArriveMessageWaitsForTheReceiverToMakeRoom) {
    HeardUndelivered heard;
    TWindowEndpoint slow("TForm1", nullptr, false);
    const int held = FillQueue(slow.path());
    std::thread reader([&] {
        // own wait: the room comes after the send began (a fifth of its bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(kMustArriveWaitMs / 5));
        slow.receive(0);
    });
    TWindowMessage command;
    command.kind = TWindowMessage::CopyData;
    command.data = "3,";
    const bool sent = SendWindowMessage(slow.path(), command, TSendMode::MustArrive);
    reader.join();
    EXPECT_TRUE(sent);
    for (int k = 1; k < held; ++k) ASSERT_EQ(slow.receive(0).value_or(TWindowMessage{}).name, "filler");
    EXPECT_EQ(slow.receive(0), command);
    EXPECT_TRUE(heard.lines().empty());
}

}  // namespace
}  // namespace qor
