// A scan of the program's sources: the working table is published as a load only where a table is put in
// place whole, and the table the server runs with is held only by the server's load. Every other road that
// finishes the working table after changing it in place (an editor, a tree command, an import into it, a view
// that derives the layout again) publishes it as an edit (FinishConnectionEdit, PublishEditedConfiguration),
// which leaves the server's table to the online side while monitoring runs (docs/locks.md).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

struct TPublicationRoad {
    const char* What;
    TScanPattern Call;
    std::set<std::string> Places;  // where the road is taken, each a load of its own or the road itself
};

const std::vector<TPublicationRoad>& Roads() {
    static const std::vector<TPublicationRoad> roads = {
        {"the working table published as a load (an edit goes through FinishConnectionEdit or "
         "PublishEditedConfiguration)",
         TScanPattern(
             {"FinishConnectionSetup", "PublishWorkingConfiguration", "PublishConfiguration"},
             R"(\b(FinishConnectionSetup\s*\(\s*\)|PublishWorkingConfiguration\s*\(|PublishConfiguration\s*\())"),
         {"model/ConfigCsv.cpp", "model/TagImports.cpp", "online/OnlineCfg.cpp",
          "datasources/FileConfiguration.cpp", "model/Systems.h", "model/Systems.cpp",
          "model/ConfigurationSnapshot.h", "model/ConfigurationSnapshot.cpp"}},
        {"the server's table held past the server's load",
         TScanPattern({"PublishServerConfiguration"}, R"(\bPublishServerConfiguration\s*\()"),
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
        EXPECT_TRUE(load.Call.Search(std::string(line))) << line;
    for (const char* line : {"FinishConnectionSetup(loaded);", "    FinishConnectionEdit();",
                             "    PublishEditedConfiguration();", "PublishedConfiguration()"})
        EXPECT_FALSE(load.Call.Search(std::string(line))) << line;
    EXPECT_TRUE(Roads()[1].Call.Search(std::string("if (on) PublishServerConfiguration();")));
}

TEST(ConfigurationPublicationScan, OnlyALoadPublishesTheWorkingTableAsALoad) {
    size_t files = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        ++files;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& lines = source->LinesWithoutComment();
        for (size_t i = 0; i < lines.size(); ++i)
            for (const TPublicationRoad& road : Roads())
                if (road.Places.count(source->Relative) == 0 && road.Call.Search(lines[i]))
                    ADD_FAILURE() << road.What << ": " << source->Relative << ":" << i + 1 << ": " << lines[i];
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
}

}  // namespace
}  // namespace qortest
