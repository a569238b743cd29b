// The server folder's configuration as the online start meets it: the Config.csv reader's messages reach
// the user when there is a window to own them (and only the log otherwise), and monitoring switched on
// for a folder without a configuration says so once and goes off again instead of running on nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "OnlineTestSupport.h"
#include "datasources/MessageBoxHook.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/ServerFileMaps.h"
#include "model/UnitLang.h"
#include "online/CommandEndpoints.h"
#include "online/MonitoringSwitch.h"
#include "online/OnlinePollThread.h"
#include "online/ServerConfigWatch.h"
#include "online/ServerOnlineConfig.h"

namespace qor {
namespace {

constexpr TOwnerWindow kOwner = 0x5E12;

class RecordedBoxes : public MessageBoxSink {
public:
    void showMessageBox(TOwnerWindow owner, const std::string& caption, const std::string& text,
                        TMessageIcon) override {
        boxes.push_back({owner, caption, text});
    }
    struct TBox {
        TOwnerWindow Owner;
        std::string Caption;
        std::string Text;
    };
    std::vector<TBox> boxes;
};

class ServerOnlineConfig : public qortest::OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        InitLanguageTexts();
        SetMessageBoxSink(&boxes);
        std::filesystem::create_directory(scratch.path() / "log");
        SetLogFolder((scratch.path() / "log").string());
        folder = scratch.file("server");
        std::filesystem::create_directory(folder);
        ServerDir = folder + "\\";
    }
    void TearDown() override {
        UninstallMonitoringSwitch();
        OnlinePollThread().Stop();
        StopOnlinePoll = false;
        SetMessageBoxSink(nullptr);
        SetLogFolder("");
        ServerDir.clear();
        OnlineTest::TearDown();
    }

    std::string logText() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "log")) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    RecordedBoxes boxes;
    std::string folder;
};

TEST_F(ServerOnlineConfig, TheReadersMessagesReachTheOwnerWindowAndOnlyTheLogWithoutOne) {
    // Two refused sections: one box for the file.
    qortest::writeText(folder + "/Config.csv",
                       "[1,8CH,0.005ms,,21]\r\n[2,8CH,0.005ms,,21]\r\n[3,1CH,10ms,,21]\r\nCH1=,ok\r\n");
    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir));
    EXPECT_TRUE(boxes.boxes.empty());

    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir, kOwner));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Owner, kOwner);
    EXPECT_NE(boxes.boxes[0].Text.find("The sample period is error!"), std::string::npos)
        << boxes.boxes[0].Text;
    EXPECT_EQ(ConnectionCount, 1);
    EXPECT_EQ(Connections[1].Number, 3);
}

TEST_F(ServerOnlineConfig, MonitoringWithoutAConfigurationSaysSoOnceAndStaysOff) {
    std::vector<bool> states;
    InstallMonitoringSwitch({[&](bool on) { states.push_back(on); }, [] {}, kOwner});
    ToggleMonitoringSwitch();
    EXPECT_FALSE(MonitoringOn);
    EXPECT_TRUE(ViewPaused);
    EXPECT_EQ(states, std::vector<bool>{false}) << "the controls never showed monitoring";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].Owner, kOwner);
    EXPECT_EQ(boxes.boxes[0].Caption, "System information");
    EXPECT_NE(boxes.boxes[0].Text.find("online.cfg or Config.csv"), std::string::npos);
    EXPECT_NE(boxes.boxes[0].Text.find("\r" + folder + "/\r\r"), std::string::npos) << boxes.boxes[0].Text;
    EXPECT_NE(boxes.boxes[0].Text.find("Set paths of QORServer"), std::string::npos);

    // Without a window: one log line for the press, no box.
    InstallMonitoringSwitch({[&](bool on) { states.push_back(on); }, [] {}, 0});
    ToggleMonitoringSwitch();
    EXPECT_FALSE(MonitoringOn);
    EXPECT_EQ(boxes.boxes.size(), 1u);
    const std::string log = logText();
    const std::string line = "needs the acquisition configuration";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;

    // With a configuration in the folder the same press switches monitoring on.
    qortest::writeText(folder + "/Config.csv", "[3,1CH,10ms,,21]\r\nCH1=,ok\r\n");
    ToggleMonitoringSwitch();
    EXPECT_TRUE(MonitoringOn);
    EXPECT_EQ(states.back(), true);
    ToggleMonitoringSwitch();
    EXPECT_FALSE(MonitoringOn);
}

// A server started anew with another configuration (another period) over a road that shows no change of its
// objects (the monitor data file, or kept rings) writes its configuration file again: the poll thread hands
// that to the handler of the server's changes, which loads it again, and reads no monitor data file until
// then. The same configuration written again is nothing to load.
TEST_F(ServerOnlineConfig, AConfigurationWrittenAnewWithOtherContentIsHandedOnForALoad) {
    std::atomic<int> changes{0};
    SetServerMapChangeHandler([&] { ++changes; });
    const std::string text = "[3,1CH,10ms,,21]\r\nCH1=,ok\r\n";
    qortest::writeText(folder + "/Config.csv", text);
    InstallMonitoringSwitch({[](bool) {}, [] {}, 0});
    ToggleMonitoringSwitch();
    ASSERT_TRUE(MonitoringOn);
    EXPECT_EQ(Connections[1].PeriodMs, 10);

    qortest::writeText(folder + "/Config.csv", text);
    const long rounds = OnlinePollThread().Rounds();
    ASSERT_TRUE(qortest::WaitFor([&] { return OnlinePollThread().Rounds() > rounds + 2; }));
    EXPECT_EQ(changes, 0) << "the same configuration written again";

    qortest::writeText(folder + "/Config.csv", "[3,1CH,1ms,,21]\r\nCH1=,ok\r\n");
    ASSERT_TRUE(qortest::WaitFor([&] { return changes > 0; }));
    EXPECT_TRUE(ServerConfigAwaitsLoad()) << "the monitor data file waits for the load";
    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir));
    EXPECT_FALSE(ServerConfigAwaitsLoad());
    EXPECT_EQ(Connections[1].PeriodMs, 1);
    const long after = OnlinePollThread().Rounds();
    ASSERT_TRUE(qortest::WaitFor([&] { return OnlinePollThread().Rounds() > after + 2; }));
    EXPECT_EQ(changes, 1) << "told once";
    ToggleMonitoringSwitch();
    SetServerMapChangeHandler({});
}

// Every writing of the configuration file again is a run the server started anew, for the read cycle, with the
// same bytes as well as others (a server started anew as it ran writes them again); the poll thread's looks for
// a configuration to load and the loads themselves count none and take none away.
TEST_F(ServerOnlineConfig, EveryWritingOfTheConfigurationAgainIsARunStartedAnew) {
    const std::string path = folder + "/Config.csv";
    const std::string text = "[3,1CH,10ms,,21]\r\nCH1=,ok\r\n";
    qortest::writeText(path, text);
    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir));
    const uint64_t before = ServerConfigWrittenAgain();
    EXPECT_EQ(ServerConfigWrittenAgain(), before) << "nothing written";
    // Each writing a second later than the one before (a write time of its own, however coarse the file
    // system's clock).
    const auto writeAgain = [&](const std::string& bytes, int seconds) {
        qortest::writeText(path, bytes);
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
    };
    writeAgain(text, 1);
    EXPECT_FALSE(ServerConfigChanged()) << "the same configuration: nothing to load";
    EXPECT_EQ(ServerConfigWrittenAgain(), before + 1);
    writeAgain("[3,1CH,1ms,,21]\r\nCH1=,ok\r\n", 2);
    EXPECT_TRUE(ServerConfigChanged());
    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir));
    EXPECT_EQ(ServerConfigWrittenAgain(), before + 2);
    EXPECT_EQ(ServerConfigWrittenAgain(), before + 2);
}

// A file the server wrote (a block of the monitor data file) counts the writings of the configuration that came
// before it, however late it is looked at: one written before the latest writing is the old run's.
TEST_F(ServerOnlineConfig, AFileCountsTheWritingsOfTheConfigurationBeforeIt) {
    const std::string path = folder + "/Config.csv";
    const std::string text = "[3,1CH,10ms,,21]\r\nCH1=,ok\r\n";
    qortest::writeText(path, text);
    ASSERT_TRUE(LoadServerOnlineConfig(ServerDir));
    const uint64_t before = ServerConfigWrittenAgain();
    const auto writtenAt = [&] {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return std::chrono::nanoseconds(std::chrono::seconds(info.st_mtim.tv_sec)) +
               std::chrono::nanoseconds(info.st_mtim.tv_nsec);
    };
    const std::chrono::nanoseconds first = writtenAt();
    const auto writeAgain = [&](int seconds) {
        qortest::writeText(path, text);
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
        ServerConfigWrittenAgain();  // each writing seen by a cycle of its own
        return writtenAt();
    };
    const std::chrono::nanoseconds second = writeAgain(10);
    const std::chrono::nanoseconds third = writeAgain(20);
    const struct {
        std::chrono::nanoseconds FileWrittenAt;
        uint64_t Writings;
    } cases[] = {{first, before},
                 {second - std::chrono::seconds(1), before},
                 {second, before + 1},
                 {third - std::chrono::seconds(1), before + 1},
                 {third + std::chrono::seconds(1), before + 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ServerConfigWritesBefore(c.FileWrittenAt), c.Writings) << c.FileWrittenAt.count();
    EXPECT_EQ(ServerConfigWrittenAgain(), before + 2) << "the count itself stays";
}

}  // namespace
}  // namespace qor
