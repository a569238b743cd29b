/*
 * Checks how commands from other processes reach the program. A text of a code and an argument is
 * parsed by ParseCopyDataCommand and carried out by ExecuteCopyDataCommand on a CommandTarget,
 * first directly and then through the socket of TCommandEndpoints; TMonitorPipe is a separate way
 * in that runs a callback for one client. RecordingTarget notes the calls in order, and the flags
 * MonitoringOn and ViewPaused are shared with the code under test. Socket and pipe work is
 * finished some time after the send, so those tests wait for an effect before they check.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "OnlineTestSupport.h"
#include "online/CommandEndpoints.h"
#include "platform/LocalPipe.h"

namespace qor {
namespace {

// Records what the commands ask of the main window; the monitoring switch deletes a request file as the
// real one does.
class RecordingTarget : public CommandTarget {
public:
    void enableMainWindow() override { calls.push_back("enable"); }
    bool openDataFile(const std::string& fileName) override {
        calls.push_back("open " + fileName);
        // Reports failure, yet the cases below still expect "clear pick" after "open": the curve
        // is unpicked whatever the result.
        return false;
    }
    void clearPickedCurve() override { calls.push_back("clear pick"); }
    void setUpaEnabled(bool on) override { calls.push_back(on ? "upa on" : "upa off"); }
    void toggleMonitoring() override {
        calls.push_back("toggle");
        // Flips the real flag, because the handling of command 3 depends on it: a second "3" must
        // find monitoring off.
        MonitoringOn = !MonitoringOn;
        // Tests that set no requestFile leave it empty, and nothing is removed.
        if (!requestFile.empty()) std::filesystem::remove(requestFile);
    }
    void applyAnalysisTemplate(const std::string& fileName) override {
        calls.push_back("template " + fileName);
    }

    std::vector<std::string> calls;
    std::string requestFile;
};

TEST(CopyDataCommand, TextsAreBoundedByTheirLength) {
    struct Case {
        std::string block;
        int32_t code;
        std::string argument;
    };
    // The argument ends at the second comma and loses its surrounding blanks, and a code that is
    // not a number gives 0. The length 13 is spelled out because a std::string made from the bare
    // literal would stop at the \0 and leave out ",junk".
    const std::vector<Case> cases = {
        {"1,a.dat,b.dat", 1, "a.dat"},
        {"0", 0, ""},
        {"x,1", 0, "1"},
        {"2, 1 ", 2, "1"},
        {std::string("5,t.qor\0,junk", 13), 5, "t.qor"},  // a terminator inside the block ends the text
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const TCopyDataCommand command = ParseCopyDataCommand(c.block);
        EXPECT_EQ(command.Code, c.code) << c.block;
        EXPECT_EQ(command.Argument, c.argument) << c.block;
    }
}

class CommandEndpoints : public qortest::OnlineTest {};

TEST_F(CommandEndpoints, CommandsReachTheirTargets) {
    RecordingTarget target;
    // "2" without an argument counts as off, and the unknown code 100 calls nothing.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"0", {"enable"}},   {"1,a.dat,b.dat", {"open a.dat", "clear pick"}},
        {"2,1", {"upa on"}}, {"2,0", {"upa off"}},
        {"2", {"upa off"}},  {"5,view.qor", {"template view.qor"}},
        {"100,7", {}},       {"3", {}},  // monitoring is off: nothing
    };
    for (const auto& [text, calls] : cases) {
        target.calls.clear();
        ExecuteCopyDataCommand(ParseCopyDataCommand(text), target);
        EXPECT_EQ(target.calls, calls) << text;
    }
    // Code 4 acts on the ViewPaused flag and not through the target, so the flag is set to a known
    // state first.
    ViewPaused = false;
    ExecuteCopyDataCommand(ParseCopyDataCommand("4"), target);
    EXPECT_TRUE(ViewPaused);
}

TEST_F(CommandEndpoints, SocketCommandThreeSwitchesOffOnlyWhileOn) {
    qortest::EnsureCoreApplication();
    RecordingTarget target;
    target.requestFile = scratch.file("client.mon");
    int64_t realtimeIndex = -1;
    // target and realtimeIndex are declared before the endpoints and so are destroyed after them,
    // while the callback may still refer to them.
    TCommandEndpoints endpoints(target, [&](int64_t index, int64_t) { realtimeIndex = index; });
    ASSERT_TRUE(endpoints.isOpen());
    // Exactly one window of the class is found, the one just opened, so the messages below cannot
    // go elsewhere.
    ASSERT_EQ(FindWindows(kMainWindowClass), std::vector<std::string>{endpoints.socketPath()});

    auto send = [&](const std::string& text) {
        TWindowMessage message;
        message.kind = TWindowMessage::CopyData;
        message.data = text;
        return SendWindowMessage(endpoints.socketPath(), message, TSendMode::MustArrive);
    };
    qortest::writeText(target.requestFile, "x");
    MonitoringOn = true;
    ASSERT_TRUE(send("3"));
    // A successful send only means the message was delivered; the command itself runs later.
    ASSERT_TRUE(qortest::WaitFor([&] { return !target.calls.empty(); }));
    EXPECT_FALSE(MonitoringOn);
    EXPECT_FALSE(std::filesystem::exists(target.requestFile));

    ASSERT_TRUE(send("3"));
    // Serves as a marker: once the calls of this command are there, the "3" sent before it has
    // been dealt with, and the list shows that it toggled nothing.
    ASSERT_TRUE(send("1,a.dat,b.dat"));
    ASSERT_TRUE(qortest::WaitFor([&] { return target.calls.size() >= 3; }));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"toggle", "open a.dat", "clear pick"}));
    EXPECT_FALSE(MonitoringOn);

    TWindowMessage realtime;
    realtime.name = kRealtimeDataMessage;
    realtime.wParam = 1900;
    ASSERT_TRUE(SendWindowMessage(endpoints.socketPath(), realtime, TSendMode::Droppable));
    EXPECT_TRUE(qortest::WaitFor([&] { return realtimeIndex == 1900; }));
}

TEST_F(CommandEndpoints, ThePipeServesItsFirstClientOnly) {
    // Atomic because the callback counts on the pipe's thread while the test reads here.
    std::atomic<int> toggles{0};
    TMonitorPipe pipe;
    ASSERT_TRUE(pipe.Start([&] { ++toggles; }, "QORMonitorCmd"));
    struct stat info {};
    ASSERT_EQ(stat(LocalPipePath("QORMonitorCmd").c_str(), &info), 0);
    // Only the owner may read and write the pipe; the mask removes the file type bits from the
    // mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(WriteLocalPipe("QORMonitorCmd", "anything"));
    ASSERT_TRUE(qortest::WaitFor([&] { return toggles == 1; }));
    // The pipe's path disappears after its first client, which is why the next write has to fail.
    EXPECT_TRUE(qortest::WaitFor([&] { return !std::filesystem::exists(LocalPipePath("QORMonitorCmd")); }));
    EXPECT_FALSE(WriteLocalPipe("QORMonitorCmd", "again"));
    // Stopped before the last count, so no thread can still add to it.
    pipe.Stop();
    EXPECT_EQ(toggles, 1);
}

// A client connection held open: it writes when the test says so.
int ConnectToPipe(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = LocalPipePath(name);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // A failed connection closes its descriptor here; otherwise the caller owns the one returned
    // and must close it.
    if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

TEST_F(CommandEndpoints, ThePipeWaitsForASlowClientAndOutlivesOneThatSendsNothing) {
    std::atomic<int> toggles{0};
    TMonitorPipe pipe;
    ASSERT_TRUE(pipe.Start([&] { ++toggles; }, "QORMonitorCmd"));
    // A client that leaves without a command does not use up the pipe.
    ASSERT_TRUE(WriteLocalPipe("QORMonitorCmd", ""));
    // One that takes well over a second to write is still heard.
    const int slow = ConnectToPipe("QORMonitorCmd");
    ASSERT_GE(slow, 0);
    // Longer than a second with the client connected but silent. It also shows that the empty
    // client before it did not trigger the callback.
    EXPECT_TRUE(qortest::HoldsFor([&] { return toggles == 0; }, 1500));
    // Without MSG_NOSIGNAL, a pipe already closed at the other end would raise SIGPIPE and end the
    // whole test program.
    ASSERT_EQ(send(slow, "on", 2, MSG_NOSIGNAL), 2);
    EXPECT_TRUE(qortest::WaitFor([&] { return toggles == 1; }));
    close(slow);
    EXPECT_TRUE(qortest::WaitFor([&] { return !std::filesystem::exists(LocalPipePath("QORMonitorCmd")); }));
    pipe.Stop();
    EXPECT_EQ(toggles, 1);

    // A client that connects and never writes does not keep the program from closing.
    TMonitorPipe waiting;
    // The name can be used again because the first pipe's path is gone by now.
    ASSERT_TRUE(waiting.Start([&] { ++toggles; }, "QORMonitorCmd"));
    const int silent = ConnectToPipe("QORMonitorCmd");
    ASSERT_GE(silent, 0);
    // Gives the pipe's thread time to take the client, so that Stop meets it waiting for data.
    qortest::LetTimePass(200);
    // Stop has to return while the client is still connected, so silent is closed only afterwards.
    waiting.Stop();
    close(silent);
    // Still the 1 from the slow client; the silent one added nothing.
    EXPECT_EQ(toggles, 1);
    EXPECT_FALSE(std::filesystem::exists(LocalPipePath("QORMonitorCmd")));
}

TEST_F(CommandEndpoints, ThePipeThreadEndsAtShutdownWithoutAClient) {
    std::atomic<int> toggles{0};
    {
        // Stop is not called: leaving the block has to end the thread and remove the path through
        // the destructor alone.
        TMonitorPipe pipe;
        ASSERT_TRUE(pipe.Start([&] { ++toggles; }, "QORMonitorCmd"));
    }
    EXPECT_EQ(toggles, 0);
    EXPECT_FALSE(std::filesystem::exists(LocalPipePath("QORMonitorCmd")));
}

}  // namespace
}  // namespace qor
