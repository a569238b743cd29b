// The close: stop flags, the bounded wait for a read that never ends, workers stopped and joined newest
// first, and the chosen server folder written back only into an existing QORServer.ini.
#include <atomic>
#include <thread>

#include "app/AppTestSupport.h"
#include "platform/IniFile.h"

namespace qortest::app {
namespace {

// Runs the close with real threads, with a read that stays busy, and with a server list on disk.
// Workers register a stop function, which has to signal its thread and join it; BeginProgramClose
// sets the stop flags, waits a limited time for a running read and then runs those functions. Its
// result tells whether the read ended in time.
class ProgramShutdown : public AppTest {};

TEST_F(ProgramShutdown, WorkersAreStoppedAndJoinedNewestFirst) {
    std::vector<int> order;
    std::atomic<bool> stopA{false}, stopB{false};
    std::thread a([&] {
        while (!stopA) std::this_thread::yield();
    });
    std::thread b([&] {
        while (!stopB) std::this_thread::yield();
    });
    qor::RegisterWorkerStop([&] {
        // The flag comes before the join: the thread loops until it is set, so the other order
        // would wait forever.
        stopA = true;
        a.join();
        order.push_back(1);
    });
    qor::RegisterWorkerStop([&] {
        stopB = true;
        b.join();
        order.push_back(2);
    });
    // Registered last and taken out again, so a 3 in the order would show that a removed stop
    // still ran.
    const int gone = qor::RegisterWorkerStop([&] { order.push_back(3); });
    qor::UnregisterWorkerStop(gone);

    EXPECT_TRUE(qor::BeginProgramClose());
    EXPECT_TRUE(qor::ProgramClosing);
    EXPECT_TRUE(qor::StopOnlinePoll);
    EXPECT_FALSE(a.joinable());
    EXPECT_FALSE(b.joinable());
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    qor::StopAndJoinWorkers();  // each stop runs once
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(ProgramShutdown, CloseGoesOnWhenAReadNeverEnds) {
    bool stopped = false;
    qor::RegisterWorkerStop([&] { stopped = true; });
    // Nothing in this test clears the flag, so the wait has to run out after 30 ms. The close then
    // returns false but still stops the workers.
    qor::OnlineReadBusy = true;
    EXPECT_FALSE(qor::BeginProgramClose(std::chrono::milliseconds(30)));
    EXPECT_TRUE(stopped);
}

TEST_F(ProgramShutdown, ServerFolderGoesOnlyIntoAnExistingServerList) {
    qor::ServerDir = "d:\\server\\";
    EXPECT_FALSE(qor::SaveSelectedServerFolder());
    EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "QORServer.ini"));

    // The name is written in small letters here, so where the file system tells case apart, the
    // file has to be found regardless of case.
    writeText(scratch_.file("qorserver.ini"), "[Path]\r\nServer1=d:\\server\\\r\n");
    EXPECT_TRUE(qor::SaveSelectedServerFolder());
    EXPECT_EQ(qor::getPrivateProfileString(scratch_.file("qorserver.ini"), "Path", "Selected", ""),
              "d:\\server\\");
    // The existing entry must survive when Selected is added.
    EXPECT_EQ(qor::getPrivateProfileString(scratch_.file("qorserver.ini"), "Path", "Server1", ""),
              "d:\\server\\");
}

}  // namespace
}  // namespace qortest::app
