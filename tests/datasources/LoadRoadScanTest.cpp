// A scan of the program's sources: the samples of recorded data are read into curves, and logical curves
// computed over them, only on the load road of datasources/CurveLoading.cpp, where every such work is a
// load (off the window's thread, with the progress, the input gate and the cancel of a curve load). A new
// road that calls a sample reader or the offline evaluation elsewhere is named here with its place.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// A call of a sample reader (through the table or by name) or of the offline evaluation of a logical.
const TScanPattern kLoadWorkCall(
    {"SampleReaderForFormat", "ReadChannel", "valuateLogicalOffline"},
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

TEST(LoadRoadScan, RecordedDataIsReadAndComputedOnlyOnTheLoadRoad) {
    std::vector<std::string> found;
    for (const TScannedSource* source : ScannedProgramSources({"tools"})) {
        if (kLoadWorkPlaces.count(source->Relative) != 0) continue;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (kLoadWorkCall.Search(code[i]))
                found.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + source->Lines()[i]);
    }
    for (const std::string& place : found)
        ADD_FAILURE() << "recorded data read or computed off the load road: " << place;
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace qortest
