// A scan of the program's sources: the working table is published as a load only where a table is put in
// place whole, and the table the server runs with is held only by the server's load. Every other road that
// finishes the working table after changing it in place (an editor, a tree command, an import into it, a view
// that derives the layout again) publishes it as an edit (FinishConnectionEdit, PublishEditedConfiguration),
// which leaves the server's table to the online side while monitoring runs (docs/locks.md).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

struct TPublicationRoad {
    const char* What;
    std::regex Call;
    std::set<std::string> Places;  // where the road is taken, each a load of its own or the road itself
};

const std::vector<TPublicationRoad>& Roads() {
    static const std::vector<TPublicationRoad> roads = {
        {"the working table published as a load (an edit goes through FinishConnectionEdit or "
         "PublishEditedConfiguration)",
         std::regex(
             R"(\b(FinishConnectionSetup\s*\(\s*\)|PublishWorkingConfiguration\s*\(|PublishConfiguration\s*\())"),
         {"model/ConfigCsv.cpp", "model/TagImports.cpp", "online/OnlineCfg.cpp",
          "datasources/FileConfiguration.cpp", "model/Systems.h", "model/Systems.cpp",
          "model/ConfigurationSnapshot.h", "model/ConfigurationSnapshot.cpp"}},
        {"the server's table held past the server's load",
         std::regex(R"(\bPublishServerConfiguration\s*\()"),
         {"online/ServerOnlineConfig.cpp", "model/ConfigurationSnapshot.h",
          "model/ConfigurationSnapshot.cpp"}},
    };
    return roads;
}

TEST(ConfigurationPublicationScan, ThePatternsFindEveryFormOfTheCalls) {
    const TPublicationRoad& load = Roads()[0];
    for (const char* line :
         {"    FinishConnectionSetup();", "if (x) FinishConnectionSetup( );",
          "    PublishWorkingConfiguration();", "qor::PublishConfiguration(std::move(table));"})
        EXPECT_TRUE(std::regex_search(std::string(line), load.Call)) << line;
    for (const char* line : {"FinishConnectionSetup(loaded);", "    FinishConnectionEdit();",
                             "    PublishEditedConfiguration();", "PublishedConfiguration()"})
        EXPECT_FALSE(std::regex_search(std::string(line), load.Call)) << line;
    EXPECT_TRUE(std::regex_search(std::string("if (on) PublishServerConfiguration();"), Roads()[1].Call));
}

TEST(ConfigurationPublicationScan, OnlyALoadPublishesTheWorkingTableAsALoad) {
    size_t files = 0;
    for (const TSourceFile& source : ProgramSources()) {
        ++files;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
            for (const TPublicationRoad& road : Roads())
                if (road.Places.count(source.Relative) == 0 && std::regex_search(line, road.Call))
                    ADD_FAILURE() << road.What << ": " << source.Relative << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
}

}  // namespace
}  // namespace qortest
