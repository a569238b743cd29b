// A scan of the program's sources: the live drawing hands the alarm check its samples through one walk
// (forCheckedSamples, curves/drawing/RealtimeDrawing.cpp), which its drawings of number and bit curves take,
// and so does an area a live round passes over, without drawing: an alarm fires the same whether its area is
// in sight or not. A collector of samples for the check is made there once, and elsewhere only by the roads
// that are not the live view's.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

const std::map<std::string, int> kCollectorPlaces = {
    {"curves/drawing/RealtimeDrawing.cpp", 1},  // the walk of the live drawing
    {"mill/AreaPicture.cpp", 1},                // the cylinder tools' stamped area drawing
    {"online/OnlineCycle.cpp", 1},              // the samples a step of a time line leaves undrawn
};

TEST(AlarmSamplesScan, TheLiveDrawingHandsTheAlarmCheckItsSamplesThroughOneWalk) {
    const TScanPattern collector({"TCurveAlarmSamples"}, R"(\bTCurveAlarmSamples\s+\w+\s*[({])");
    std::map<std::string, int> found;
    for (const TScannedSource* source : ScannedProgramSources()) {
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i) {
            if (!collector.Search(code[i])) continue;
            ++found[source->Relative];
            const auto allowed = kCollectorPlaces.find(source->Relative);
            if (allowed == kCollectorPlaces.end())
                ADD_FAILURE() << "alarm samples collected beside the drawing's walk: " << source->Relative
                              << ":" << i + 1 << ": " << source->Lines()[i];
        }
    }
    EXPECT_EQ(found, kCollectorPlaces);
}

}  // namespace
}  // namespace qortest
