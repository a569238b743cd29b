// A scan of the program's sources: the memory of the live histories (the curve buffers that the read cycle
// and the live logical curves append to under the curve data lock) is taken, advised and faulted in, and
// their fronts are cut, only in datasources/LiveHistory.cpp, which does the slow part of each after the
// cycle with the lock let go. Page advice elsewhere is named here with its place.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// Page advice, or a reserve or a front cut (an erase from the first sample) of an array.
const TScanPattern kHistoryMemoryCall(
    {"AdviseHugePages", "PopulatePages", ".reserve", ".erase"},
    R"(\b(AdviseHugePages|PopulatePages)\s*\(|\.reserve\s*\(|\.erase\s*\(\s*[\w\[\]().]*\.begin\(\)\s*,)");

// Where page advice may stand, each with why; the folders of the live writers may hold none of it.
const std::set<std::string> kPageAdvicePlaces = {
    "datasources/LiveHistory.cpp",  // the live histories
    "datasources/PageAdvice.h",     // the advice itself
    "datasources/PageAdvice.cpp",
    "datasources/ReadersV32.cpp",  // the loads of recorded files, whose buffers no live writer shares
    "datasources/CurveLoading.cpp",
    "curves/drawing/PanelSurfaces.cpp",  // the area pictures
    "app/ReadAhead.cpp",                 // the program's own code at start-up
};

// The live writers: the read cycle and the live evaluation of logical curves.
const std::set<std::string> kLiveWriters = {"online/OnlineCycle.cpp", "formula/OnlineEvaluation.cpp"};

// Whether the line, without its comment, holds such a call.
bool HoldsHistoryMemoryCall(const std::string& code, bool liveWriter) {
    std::smatch match;
    if (!kHistoryMemoryCall.Search(code, match)) return false;
    return match[1].matched || liveWriter;  // a reserve or an erase counts in the live writers only
}

TEST(LiveHistoryScan, LiveHistoriesTakeAndCutTheirMemoryOnlyThroughTheirOwnUnit) {
    std::vector<std::string> found;
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (kPageAdvicePlaces.count(source->Relative) != 0) continue;
        const bool liveWriter = kLiveWriters.count(source->Relative) != 0;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (HoldsHistoryMemoryCall(code[i], liveWriter))
                found.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + source->Lines()[i]);
    }
    for (const std::string& place : found)
        ADD_FAILURE() << "live history memory taken or cut off its unit: " << place;
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace qortest
