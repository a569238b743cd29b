// A scan of the program's sources: the rings' length (SamplesPerMap) is derived again only where a table is
// loaded whole. Every other road that finishes the working table after changing it in place (an editor, a tree
// command, a view that derives the layout again) goes through FinishConnectionEdit, which keeps the length the
// running server's rings have (docs/signal-tree.md).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

// The working table's setup with the rings' length derived: the call without arguments.
const std::regex kDerivingSetup(R"(\bFinishConnectionSetup\s*\(\s*\))");

// Where a table is loaded whole, each with what it loads.
const std::map<std::string, std::string> kLoads = {
    {"model/ConfigCsv.cpp", "Config.csv"},
    {"model/TagImports.cpp", "a tag import's table"},
    {"model/Systems.h", "the declaration"},
    {"model/Systems.cpp", "the setup itself"},
};

TEST(RingLengthScan, OnlyALoadedTableDerivesTheRingsLength) {
    EXPECT_TRUE(std::regex_search(std::string("    FinishConnectionSetup();"), kDerivingSetup));
    EXPECT_TRUE(std::regex_search(std::string("if (x) FinishConnectionSetup( );"), kDerivingSetup));
    EXPECT_FALSE(std::regex_search(std::string("FinishConnectionSetup(loaded);"), kDerivingSetup));
    EXPECT_FALSE(std::regex_search(std::string("    FinishConnectionEdit();"), kDerivingSetup));
    size_t files = 0;
    for (const TSourceFile& source : ProgramSources()) {
        ++files;
        if (kLoads.count(source.Relative) != 0) continue;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
            if (std::regex_search(line, kDerivingSetup))
                ADD_FAILURE() << "the rings' length derived from a table changed in place (FinishConnectionEdit "
                                 "keeps it): "
                              << source.Relative << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
}

}  // namespace
}  // namespace qortest
