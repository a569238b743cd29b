// A scan of the program's sources: the samples of recorded data are read into curves, and logical curves
// computed over them, only on the load road of datasources/CurveLoading.cpp, where every such work is a
// load (off the window's thread, with the progress, the input gate and the cancel of a curve load). A new
// road that calls a sample reader or the offline evaluation elsewhere is named here with its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

// A call of a sample reader (through the table or by name) or of the offline evaluation of a logical.
const std::regex kLoadWorkCall(
    R"(\b(SampleReaderForFormat|ReadChannelSamplesV\d+|ReadChannelsV32|EvaluateLogicalOffline|evaluateLogicalOffline)\s*\()");

// Where such a call may stand, each with why.
const std::set<std::string> kLoadWorkPlaces = {
    "datasources/CurveLoading.cpp",  // the load road
    // The readers and the evaluation themselves: their declarations and definitions.
    "datasources/SampleReader.h",
    "datasources/SampleReader.cpp",
    "datasources/ReadersV32.h",
    "datasources/ReadersV32.cpp",
    "datasources/CompressedReaders.h",
    "datasources/CompressedReaders.cpp",
    "datasources/TextHeaderReaders.h",
    "datasources/TextHeaderReaders.cpp",
    "datasources/FormulaHooks.h",
    "datasources/FormulaHooks.cpp",
    "formula/OfflineEvaluation.h",
    "formula/OfflineEvaluation.cpp",
    "formula/EngineFormulaHooks.cpp",
    // The export of areas into files reads the files itself, on a thread of its own behind its progress
    // dialog (app/WorkProgressDialog.h); it fills no curve.
    "datasources/DataExport.cpp",
};

// Whether the line, without its comment, holds such a call (the words are looked for first: the pattern is
// tried on the few lines that hold one).
bool HoldsLoadWorkCall(std::string line) {
    if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    const bool hinted = line.find("SampleReaderForFormat") != std::string::npos ||
                        line.find("ReadChannel") != std::string::npos ||
                        line.find("valuateLogicalOffline") != std::string::npos;
    return hinted && std::regex_search(line, kLoadWorkCall);
}

TEST(LoadRoadScan, RecordedDataIsReadAndComputedOnlyOnTheLoadRoad) {
    std::vector<std::string> found;
    for (const TSourceFile& source : ProgramSources({"tools"})) {
        if (kLoadWorkPlaces.count(source.Relative) != 0) continue;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number)
            if (HoldsLoadWorkCall(line)) found.push_back(source.Relative + ":" + std::to_string(number) + ": " + line);
    }
    for (const std::string& place : found)
        ADD_FAILURE() << "recorded data read or computed off the load road: " << place;
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace qortest
