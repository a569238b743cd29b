#pragma once
// What the online tests share: a runtime folder and a shared-memory prefix of their own per test, so that
// test runs (and the simulators they start) never meet; the program's texts; the connection table put back
// afterwards (ServerObjectsTest, for the tests of the server's objects without the online side); the online
// side as the program starts it (OnlineTest); a core application for the tests whose sockets deliver through
// Qt's event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "online/OnlineSide.h"
#include "platform/SharedMemory.h"

namespace qortest {

inline void EnsureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "test_online";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// Makes connection 3000 (kind 21, 10 ms) the only connection, with channels of the given types; the
// caller finishes the setup after any further changes of its channels.
inline qor::TConnection& UseConnection3000(const std::vector<std::string>& types) {
    qor::ConnectionCount = 1;
    qor::Connections.resize(2);
    qor::TConnection& c = qor::Connections[1];
    c = qor::TConnection{};
    c.Number = 3000;
    c.Kind = 21;
    c.PeriodMs = 10;
    c.ChannelCount = static_cast<int16_t>(types.size());
    c.Channels.resize(types.size() + 1);
    for (size_t k = 0; k < types.size(); ++k) c.Channels[k + 1].Type = types[k];
    return c;
}

// A test of the server's objects (maps, rings, files) in a runtime folder and shared-memory prefix of its own.
class ServerObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's texts, read at its start: a message is the one the program shows.
        static const bool textsLoaded = [] {
            qor::InitLanguageTexts();
            return true;
        }();
        (void)textsLoaded;
        qor::CurrentLang = 0;
        static std::atomic<int> counter{0};
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = old != nullptr;
        oldRuntime_ = old ? old : "";
        setenv("XDG_RUNTIME_DIR", scratch.path().c_str(), 1);
        shmPrefix = "qortest" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_";
        qor::SetSharedMemoryPrefix(shmPrefix);
        std::filesystem::create_directory(scratch.path() / "log");
        qor::SetLogFolder((scratch.path() / "log").string());
        qor::Connections.assign(1, qor::TConnection{});
        qor::ConnectionCount = 0;
        qor::MonitoringOn = false;
        qor::RealtimeDataMode = false;
        qor::RamOnlineActive = false;
        qor::OnlineReadBusy = false;
        qor::ViewPaused = true;
    }
    void TearDown() override {
        qor::ReleaseConnectionFileMaps();
        qor::CloseServerFileMap();
        qor::SetServerMapChangeHandler({});
        qor::SetLogFolder("");
        // What a killed simulator or the test itself left behind (a client leaves the server's objects).
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error))
            if (entry.path().filename().string().rfind(shmPrefix, 0) == 0)
                shm_unlink(("/" + entry.path().filename().string()).c_str());
        qor::Connections.assign(1, qor::TConnection{});
        qor::ConnectionCount = 0;
        qor::FinishConnectionSetup();
        qor::AreaCount = 0;
        qor::AreaCurveCounts.fill(0);
        qor::MonitoringOn = false;
        qor::RealtimeDataMode = false;
        qor::RamOnlineActive = false;
        qor::ViewPaused = true;
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // The test's log files, one after the other (for a failure's message).
    std::string logText() const {
        std::string text;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "log", error))
            text += readText(entry.path().string());
        return text;
    }

    // The lines of the test's log files that contain the text.
    int logLinesWith(const std::string& text) const {
        int count = 0;
        std::istringstream lines(logText());
        for (std::string line; std::getline(lines, line);)
            if (line.find(text) != std::string::npos) ++count;
        return count;
    }

    ScratchDir scratch;
    std::string shmPrefix;

private:
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

// A test of the online side, which starts as the program starts it: nothing of an earlier test's side judges
// this test's blocks.
class OnlineTest : public ServerObjectsTest {
protected:
    void SetUp() override {
        ServerObjectsTest::SetUp();
        qor::StartOnlineSideAfresh();
    }
};

}  // namespace qortest
