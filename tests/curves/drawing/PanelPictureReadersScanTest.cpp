// A scan of the program's sources: a live refresh composes only the rows of the panel its window shows, so
// the back buffer is whole and current only through WholePanelPicture (or the window's own paint, which
// composes what it shows). The buffer is named only where it is made, composed and painted.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

const std::set<std::string> kBackBufferPlaces = {
    "curves/drawing/PanelSurfaces.h",    // its declaration
    "curves/drawing/PanelSurfaces.cpp",  // its release with the other surfaces
    "curves/drawing/PanelRefresh.cpp",   // the composition, the paint and WholePanelPicture
};

TEST(PanelPictureReadersScan, TheBackBufferIsReadOnlyThroughTheRoadThatComposesItWhole) {
    const TScanPattern backBuffer({"PanelBackBuffer"}, R"(\bPanelBackBuffer\b)");
    std::vector<std::string> found;
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (kBackBufferPlaces.count(source->Relative) != 0) continue;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if (backBuffer.Search(code[i]))
                found.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + source->Lines()[i]);
    }
    for (const std::string& place : found)
        ADD_FAILURE() << "the back buffer read around WholePanelPicture: " << place;
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace qortest
