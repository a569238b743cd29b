// A scan of the sources, the tests' among them: the online side runs as the program starts it. The ring copy
// thread is made by the online side alone (online/OnlineSide.h), and the program's poll thread is started,
// released and held by the monitoring switch alone (online/MonitoringSwitch.cpp), so that a test of a road
// starts both threads through them, as the main window does, and never a road the program does not run.
// Tests of the copy itself keep using it alone, with no poll thread beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

const std::regex kPollThreadMove(R"(\bOnlinePollThread\(\)\s*\.\s*(Start|Release|Hold)\s*\()");
const std::regex kRingCopyObject(R"(\bTRamOnlineCopy\s+\w+\s*[;({])");

// Where the program's poll thread may be moved, each with why.
const std::map<std::string, std::string> kPollThreadPlaces = {
    {"online/MonitoringSwitch.cpp", "the switch"},
};

// Where a ring copy may be made, each with why.
const std::map<std::string, std::string> kRingCopyPlaces = {
    {"online/OnlineSide.h", "the online side"},
    {"tests/online/SimulatorRun.h", "the copy packing a simulator's blocks, no read cycle"},
};

std::vector<std::string> ScannedFolders() {
    std::vector<std::string> folders = ProgramSourceFolders();
    folders.push_back("tests");
    return folders;
}

TEST(OnlineSideScan, BothThreadsStartOnlyAsTheProgramStartsThem) {
    std::vector<std::string> found;
    size_t filesScanned = 0;
    for (const TSourceFile& source : SourceFilesIn(ScannedFolders())) {
        const std::string& relative = source.Relative;
        if (relative == "tests/online/OnlineSideScanTest.cpp") continue;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << relative;
        ++filesScanned;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
            const std::string place = relative + ":" + std::to_string(number) + ": " + line;
            if (line.find("OnlinePollThread") != std::string::npos && std::regex_search(line, kPollThreadMove) &&
                kPollThreadPlaces.count(relative) == 0)
                found.push_back("the poll thread moved past the switch: " + place);
            if (line.find("TRamOnlineCopy") != std::string::npos && std::regex_search(line, kRingCopyObject) &&
                kRingCopyPlaces.count(relative) == 0)
                found.push_back("a ring copy made past the online side: " + place);
        }
    }
    EXPECT_GT(filesScanned, 100u);
    for (const std::string& place : found) ADD_FAILURE() << place;
}

// The patterns find what they are meant to find (a scan that matches nothing passes on anything).
TEST(OnlineSideScan, ThePatternsFindEveryFormOfTheCalls) {
    for (const char* line : {"OnlinePollThread().Start();", "    OnlinePollThread() . Release ();",
                             "if (x) OnlinePollThread().Hold();"})
        EXPECT_TRUE(std::regex_search(std::string(line), kPollThreadMove)) << line;
    EXPECT_FALSE(std::regex_search(std::string("OnlinePollThread().Stop();"), kPollThreadMove));
    for (const char* line :
         {"TRamOnlineCopy copy;", "    qor::TRamOnlineCopy ringCopy_;", "TRamOnlineCopy c{};"})
        EXPECT_TRUE(std::regex_search(std::string(line), kRingCopyObject)) << line;
    EXPECT_FALSE(std::regex_search(std::string("TRamOnlineCopy::~TRamOnlineCopy() {"), kRingCopyObject));
}

}  // namespace
}  // namespace qortest
