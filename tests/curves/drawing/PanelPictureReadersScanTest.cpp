// A scan of the program's sources: a live refresh composes only the rows of the panel its window shows, so
// the back buffer is whole and current only through WholePanelPicture (or the window's own paint, which
// composes what it shows). The buffer is named only where it is made, composed and painted.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

const std::set<std::string> kBackBufferPlaces = {
    "curves/drawing/PanelSurfaces.h",    // its declaration
    "curves/drawing/PanelSurfaces.cpp",  // its release with the other surfaces
    "curves/drawing/PanelRefresh.cpp",   // the composition, the paint and WholePanelPicture
};

TEST(PanelPictureReadersScan, TheBackBufferIsReadOnlyThroughTheRoadThatComposesItWhole) {
    const std::regex backBuffer(R"(\bPanelBackBuffer\b)");
    std::vector<std::string> found;
    for (const TSourceFile& source : ProgramSources()) {
        if (kBackBufferPlaces.count(source.Relative) != 0) continue;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            const std::string code = line.substr(0, line.find("//"));
            if (std::regex_search(code, backBuffer))
                found.push_back(source.Relative + ":" + std::to_string(number) + ": " + line);
        }
    }
    for (const std::string& place : found)
        ADD_FAILURE() << "the back buffer read around WholePanelPicture: " << place;
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace qortest
