// The watchdog without a window: the memory-error line in the log writer's own format (also when written
// from inside a crash), the handler that writes it for a real fatal signal, the state items of the
// three-second timer and the texts that make a box an error box.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppTestSupport.h"
#include "app/CrashLog.h"
#include "app/MainWindowTimers.h"
#include "curves/PanelState.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "model/LogWriter.h"
#include "model/SystemSettings.h"

namespace qortest::app {
namespace {

// Checks the watchdog's parts without opening a window: the memory-error text, the crash log line
// and file name, the handler for fatal signals, the state items of the timer and the sorting of
// error-box texts. The crash formatters fill buffers given by the caller, and their results are
// compared with those of the ordinary log writer, so the two must change together. The view flags
// are program-wide; TearDown clears three of them before the base class does its own part. The
// real signal is raised in a forked child, and the parent reads the log that the child leaves.
class Watchdog : public AppTest {
protected:
    void TearDown() override {
        qor::ShowX1X2 = 0;
        qor::DynamicStatEnabled = 0;
        qor::DynamicStatGridRefresh = 0;
        AppTest::TearDown();
    }

    std::string logText() const { return FolderFilesText(scratch_.path() / "log"); }
};

TEST_F(Watchdog, MemoryErrorTextNamesTheViewState) {
    EXPECT_EQ(qor::MemoryErrorText(),
              "memory error!OnLineStatus=0,x1x2Show=0,dynamicStatEnable=0,dynamicStatGridRefreshEnable=0.");
    qor::MonitoringOn = true;
    qor::ShowX1X2 = 1;
    // DynamicStatEnabled stays 0 while its neighbour becomes 1, so mixing up the two flags would
    // show in the text.
    qor::DynamicStatGridRefresh = 1;
    EXPECT_EQ(qor::MemoryErrorText(),
              "memory error!OnLineStatus=1,x1x2Show=1,dynamicStatEnable=0,dynamicStatGridRefreshEnable=1.");
    char small[20];
    // The buffer of 20 takes 19 characters and the closing zero. The result is the length really
    // written, unlike snprintf, which would return the length of the whole text.
    EXPECT_EQ(qor::MemoryErrorText(small, sizeof small), 19u);  // cut, still terminated
    EXPECT_STREQ(small, "memory error!OnLine");
}

TEST(CrashLogLine, MatchesTheLogWritersLineAndFileName) {
    using namespace std::chrono;
    // Moments across years, leap days, month ends and milliseconds, each with the local offset it has.
    const std::vector<int64_t> moments = {0,
                                          951782400123,    // 2000-02-29
                                          1709251199999,   // 2024-02-29 23:59:59.999 UTC
                                          1735689599500,   // 2024-12-31 23:59:59.500 UTC
                                          4102444800001};  // 2100-01-01
    for (const int64_t ms : moments) {
        const system_clock::time_point when{milliseconds(ms)};
        const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
        std::tm local{};
        // Gives the offset that applies at this very moment, summer time included. The crash
        // formatter takes it as a plain number, since localtime_r is not among the functions that
        // may be called in a signal handler.
        localtime_r(&seconds, &local);
        char line[256];
        const size_t length = qor::FormatCrashLogLine(line, sizeof line, ms, local.tm_gmtoff, "QORClient",
                                                      1000, "memory error!");
        EXPECT_EQ(std::string(line, length), qor::FormatLogLine(when, "QORClient", 1000, "memory error!"))
            << ms;
        char name[128];
        // The crash side takes its prefix and suffix ready for use, with the blanks and the
        // extension in them, while DailyLogFileName gets the bare words and adds these itself.
        qor::FormatCrashLogFileName(name, sizeof name, ms, local.tm_gmtoff, "Plant ", " A.log");
        EXPECT_EQ(std::string(name), qor::DailyLogFileName(when, "Plant", "A")) << ms;
    }
    char line[64];
    // With neither a name nor a number nothing is written and the length is 0. With the number 7
    // alone the line is made, and the empty name is left out together with its comma.
    EXPECT_EQ(qor::FormatCrashLogLine(line, sizeof line, 0, 0, "", 0, "x"), 0u);
    qor::FormatCrashLogLine(line, sizeof line, 0, 0, "", 7, "x");
    EXPECT_STREQ(line, "1970-01-01 00:00:00.000, 7, x");
}

TEST_F(Watchdog, AFatalSignalLeavesOneLineAndStillEndsTheProgram) {
    qor::DataFilePrefix = "  Mill ";
    qor::DataFileSuffix = "";
    // The child has its own copy of the program's state, so the flag and the handler set there do
    // not reach the parent, whose test run goes on.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qor::ShowX1X2 = 1;
        qor::InstallCrashHandler();
        std::raise(SIGABRT);
        _exit(0);  // not reached
    }
    int status = 0;
    // Waiting for the child's end also makes sure that its log line is complete before the folder
    // is read.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The handler must let the signal end the process after writing. A child that left through an
    // ordinary exit would fail here.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const std::string log = logText();
    const std::string fileName =
        qor::DailyLogFileName(std::chrono::system_clock::now(), qor::DataFilePrefix, qor::DataFileSuffix);
    // The helper puts a file's name before its text, so this position shows that the line went
    // into the day's usual log file.
    EXPECT_EQ(log.rfind(fileName + "\n", 0), 0u) << log;
    EXPECT_NE(log.find(", QORClient, 1000, memory error!OnLineStatus=0,x1x2Show=1,dynamicStatEnable=0,"
                       "dynamicStatGridRefreshEnable=0.\r\n"),
              std::string::npos)
        << log;
    // Every line ends in CR LF, so a single CR means that the failure was logged once.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 1);
}

TEST(StateTimer, TimeAxisItemsFollowTheLoadedTable) {
    const auto timeStamped = [](int) { return false; };
    // Stands for the test that a connection is of a framed kind; here only connection 2 is.
    const auto framed = [](int connection) { return connection == 2; };
    using V = std::vector<uint8_t>;
    // The table must cover every connection, else both items keep their state.
    EXPECT_FALSE(qor::TimeAxisChecks(2, V{1, 1}, timeStamped).PacketAlone.has_value());
    EXPECT_FALSE(qor::TimeAxisChecks(2, V{}, timeStamped).Common.has_value());
    qor::TTimeAxisChecks all = qor::TimeAxisChecks(2, V{1, 1, 1}, timeStamped);
    EXPECT_EQ(all.PacketAlone, true);
    EXPECT_EQ(all.Common, true);
    EXPECT_EQ(qor::TimeAxisChecks(2, V{0, 1, 1}, framed).PacketAlone, false);  // a framed kind
    // Connection 2 is not loaded, and one such connection is enough to turn both items off.
    EXPECT_EQ(qor::TimeAxisChecks(2, V{0, 1, 0}, timeStamped).PacketAlone, false);
    EXPECT_EQ(qor::TimeAxisChecks(2, V{0, 1, 0}, timeStamped).Common, false);
    // One element: the common axis is not looked at.
    all = qor::TimeAxisChecks(0, V{1}, timeStamped);
    EXPECT_EQ(all.PacketAlone, true);
    EXPECT_FALSE(all.Common.has_value());
}

TEST_F(Watchdog, AutoScaleItemNeedsEveryUsedArea) {
    qor::AreaCount = 0;
    // With no area in use there is none that could fail the test, so the answer is true.
    EXPECT_TRUE(qor::AllAreasAutoScaled());
    qor::AreaCount = 2;
    qor::AreaRescaleRequests[1] = 1;
    qor::AreaRescaleRequests[2] = 0;
    qor::AreaRescaleRequests[3] = 0;
    EXPECT_FALSE(qor::AllAreasAutoScaled());
    qor::AreaRescaleRequests[2] = 1;
    EXPECT_TRUE(qor::AllAreasAutoScaled());  // area 3 is not in use
}

TEST(ErrorBoxes, TextsAreClassifiedInAnyLetterCase) {
    using K = qor::TErrorBoxKind;
    // Reading and writing both count as memory errors, and the address and module name may be
    // anything, since only the fixed phrases are looked for.
    EXPECT_EQ(qor::ClassifyErrorBoxText(
                  "Access violation at address 0040F00D in module 'x.exe'. Read of address 0"),
              K::MemoryError);
    EXPECT_EQ(qor::ClassifyErrorBoxText("ACCESS VIOLATION AT ADDRESS 1 IN MODULE A. WRITE OF ADDRESS 2"),
              K::MemoryError);
    EXPECT_EQ(qor::ClassifyErrorBoxText("Access violation at address 1 in module a"),
              K::None);  // one phrase missing
    EXPECT_EQ(qor::ClassifyErrorBoxText("Invalid pointer operation."), K::InvalidPointer);
    // Differs from the text above in both its first letter and the missing full stop, so this pair
    // alone does not show which of them decides.
    EXPECT_EQ(qor::ClassifyErrorBoxText("invalid pointer operation"), K::None);
    EXPECT_EQ(qor::ClassifyErrorBoxText(""), K::None);
}

}  // namespace
}  // namespace qortest::app
