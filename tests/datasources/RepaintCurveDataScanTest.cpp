// A scan of the program's sources: the window's repaint never waits long for the curve data. Every paint
// event that takes the curve data lock takes it with LockCurveDataForRepaint (a bounded wait; without it the
// paint keeps the picture shown last), and that bounded wait serves only paint events and the GUI part of the
// online refresh, so no other reader sees a lock it may not get. A function that takes the bounded wait runs
// its area tasks alone (a TAreaTasksOnCallingThread opened before it): the window's turn never waits for the
// area threads, which draw the online refresh meanwhile. The paint events are found by the scan.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "main/CodeOnly.h"
#include "main/SourceFolders.h"

namespace qortest {
namespace {

// The GUI part of the online refresh, which takes the bounded wait outside a paint event.
const std::set<std::string> kRepaintFunctions = {"finishOnlineRefresh"};

const std::regex kFunctionStart(R"(^[\w:<>&*][\w:<>&*\s]*?\b(\w+)\s*\([^;]*\)\s*(const\s*)?(override\s*)?\{\s*$)");
const std::regex kBlockingLock(R"(\bLockCurveData\s*\()");
const std::regex kRepaintLock(R"(\bLockCurveDataForRepaint\s*\()");
const std::regex kTasksAlone(R"(\bTAreaTasksOnCallingThread\s+\w+\s*;)");

struct TScanFindings {
    std::vector<std::string> PaintsFound;
    std::vector<std::string> Faults;
};

// Walks one file function by function (a definition opens at the start of a line and closes with a "}" at
// the start of a line).
void scanFile(const std::filesystem::path& path, const std::string& relative, TScanFindings& findings) {
    std::ifstream file(path);
    ASSERT_TRUE(file.is_open()) << relative;
    std::stringstream source;
    source << file.rdbuf();
    std::istringstream code(CodeOnly(source.str()));
    std::string function;
    bool alone = false;  // the function opened its scope of area tasks on the calling thread
    std::string line;
    for (int number = 1; std::getline(code, line); ++number) {
        std::smatch match;
        if (std::regex_match(line, match, kFunctionStart)) {
            function = match[1];
            alone = false;
            if (function == "paintEvent") findings.PaintsFound.push_back(relative + ":" + std::to_string(number));
        } else if (line.rfind('}', 0) == 0) {
            function.clear();
        }
        const std::string at = relative + ":" + std::to_string(number) + " (" + function + "): " + line;
        const bool repaint = function == "paintEvent" || kRepaintFunctions.count(function) != 0;
        alone = alone || std::regex_search(line, kTasksAlone);
        if (repaint && std::regex_search(line, kRepaintLock) && !alone)
            findings.Faults.push_back("a repaint that may wait for the area threads: " + at);
        if (repaint && std::regex_search(line, kBlockingLock))
            findings.Faults.push_back("a repaint waits for the curve data without a bound: " + at);
        if (!repaint && std::regex_search(line, kRepaintLock) && relative != "datasources/OnlineState.cpp" &&
            relative != "datasources/OnlineState.h")
            findings.Faults.push_back("the repaint's bounded wait used by another reader: " + at);
    }
}

TEST(RepaintCurveDataScan, PaintsTakeTheCurveDataOnlyWithTheBoundedWaitAndNothingElseTakesThatWait) {
    TScanFindings findings;
    for (const TSourceFile& source : ProgramSources())
        if (source.Path.extension() == ".cpp") scanFile(source.Path, source.Relative, findings);
    for (const std::string& fault : findings.Faults) ADD_FAILURE() << fault;
    // The scan sees the program's paint events (the curve panel's among them), so a change of their form that
    // hid them from it would show here.
    bool panelFound = false;
    for (const std::string& place : findings.PaintsFound)
        panelFound = panelFound || place.rfind("curves/panel/PanelA.cpp:", 0) == 0;
    EXPECT_TRUE(panelFound);
}

}  // namespace
}  // namespace qortest
