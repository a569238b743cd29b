// A scan of the program's sources: the rings' length (SamplesPerMap) is derived again only where a table is
// loaded whole. Every other road that finishes the working table after changing it in place (an editor, a tree
// command, a view that derives the layout again) goes through FinishConnectionEdit, which keeps the length the
// running server's rings have (docs/signal-tree.md).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// The working table's setup with the rings' length derived: the call without arguments.
const TScanPattern kDerivingSetup({"FinishConnectionSetup"}, R"(\bFinishConnectionSetup\s*\(\s*\))");

// Where a table is loaded whole, each with what it loads.
const std::map<std::string, std::string> kLoads = {
    {"model/ConfigCsv.cpp", "Config.csv"},
    {"model/TagImports.cpp", "a tag import's table"},
    {"model/Systems.h", "the declaration"},
    {"model/Systems.cpp", "the setup itself"},
};

TEST(RingLengthScan, OnlyALoadedTableDerivesTheRingsLength) {
    EXPECT_TRUE(kDerivingSetup.Search(std::string("    FinishConnectionSetup();")));
    EXPECT_TRUE(kDerivingSetup.Search(std::string("if (x) FinishConnectionSetup( );")));
    EXPECT_FALSE(kDerivingSetup.Search(std::string("FinishConnectionSetup(loaded);")));
    EXPECT_FALSE(kDerivingSetup.Search(std::string("    FinishConnectionEdit();")));
    size_t files = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        ++files;
        if (kLoads.count(source->Relative) != 0) continue;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& lines = source->LinesWithoutComment();
        for (size_t i = 0; i < lines.size(); ++i)
            if (kDerivingSetup.Search(lines[i]))
                ADD_FAILURE() << "the rings' length derived from a table changed in place (FinishConnectionEdit "
                                 "keeps it): "
                              << source->Relative << ":" << i + 1 << ": " << lines[i];
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
}

}  // namespace
}  // namespace qortest
