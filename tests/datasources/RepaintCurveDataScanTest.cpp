// A scan of the program's sources: the window's repaint never waits long for the curve data. Every paint
// event that takes the curve data lock takes it with LockCurveDataForRepaint (a bounded wait; without it the
// paint keeps the picture shown last), and that bounded wait serves only paint events and the GUI part of the
// online refresh, so no other reader sees a lock it may not get. A function that takes the bounded wait runs
// its area tasks alone (a TAreaTasksOnCallingThread opened before it): the window's turn never waits for the
// area threads, which draw the online refresh meanwhile. The paint events are found by the scan.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// The GUI part of the online refresh, which takes the bounded wait outside a paint event.
const std::set<std::string> kRepaintFunctions = {"finishOnlineRefresh"};

// A definition's head starts its line and ends it with its "{".
const TScanPattern kFunctionStart(
    {"{"}, R"(^[\w:<>&*][\w:<>&*\s]*?\b(\w+)\s*\([^;]*\)\s*(const\s*)?(override\s*)?\{\s*$)");
const TScanPattern kBlockingLock({"LockCurveData"}, R"(\bLockCurveData\s*\()");
const TScanPattern kRepaintLock({"LockCurveDataForRepaint"}, R"(\bLockCurveDataForRepaint\s*\()");
const TScanPattern kTasksAlone({"TAreaTasksOnCallingThread"}, R"(\bTAreaTasksOnCallingThread\s+\w+\s*;)");

struct TScanFindings {
    std::vector<std::string> PaintsFound;
    std::vector<std::string> Faults;
};

// Walks one file function by function (a definition opens at the start of a line and closes with a "}" at
// the start of a line).
void scanFile(const TScannedSource& source, TScanFindings& findings) {
    const std::string& relative = source.Relative;
    ASSERT_TRUE(source.Read()) << relative;
    std::string function;
    bool alone = false;  // the function opened its scope of area tasks on the calling thread
    const std::vector<std::string> lines = LinesOf(source.Code());
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const int number = static_cast<int>(i) + 1;
        std::smatch match;
        if (!line.empty() && std::isspace(static_cast<unsigned char>(line[0])) == 0 &&
            kFunctionStart.Mentioned(line) && std::regex_match(line, match, kFunctionStart.Expression())) {
            function = match[1];
            alone = false;
            if (function == "paintEvent") findings.PaintsFound.push_back(relative + ":" + std::to_string(number));
        } else if (line.rfind('}', 0) == 0) {
            function.clear();
        }
        const std::string at = relative + ":" + std::to_string(number) + " (" + function + "): " + line;
        const bool repaint = function == "paintEvent" || kRepaintFunctions.count(function) != 0;
        alone = alone || kTasksAlone.Search(line);
        if (repaint && kRepaintLock.Search(line) && !alone)
            findings.Faults.push_back("a repaint that may wait for the area threads: " + at);
        if (repaint && kBlockingLock.Search(line))
            findings.Faults.push_back("a repaint waits for the curve data without a bound: " + at);
        if (!repaint && kRepaintLock.Search(line) && relative != "datasources/OnlineState.cpp" &&
            relative != "datasources/OnlineState.h")
            findings.Faults.push_back("the repaint's bounded wait used by another reader: " + at);
    }
}

TEST(RepaintCurveDataScan, PaintsTakeTheCurveDataOnlyWithTheBoundedWaitAndNothingElseTakesThatWait) {
    TScanFindings findings;
    for (const TScannedSource* source : ScannedProgramSources())
        if (source->Path.extension() == ".cpp") scanFile(*source, findings);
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
