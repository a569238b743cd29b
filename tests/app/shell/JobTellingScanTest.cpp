// A scan of the program's sources: what the report job thread tells crosses to the window as entries of the
// text table and their arguments, never as finished text. The thread's own unit words no table text (it
// words a telling only for its log line), and only the notice line words a telling for the window, in the
// language it shows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

// The job thread's unit: every text it writes or tells is a telling.
const char* const kJobThreadUnit = "app/shell/ReportJobs.cpp";
const TScanPattern kFinishedTableText(
    {"ReportJobText", "LangText", "ReportJobMissingFileText", "ReportJobUnreadableText"},
    R"(\b(ReportJobText|LangText|ReportJobMissingFileText|ReportJobUnreadableText)\s*\()");

// Where a telling is worded for the window: its wording and the notice line.
const TScanPattern kShownWording({"ReportJobTellingShown"}, R"(\bReportJobTellingShown\s*\()");
const std::set<std::string> kShownWordingPlaces = {
    "app/shell/ReportJobTexts.h", "app/shell/ReportJobTexts.cpp", "app/shell/ReportJobNotice.cpp"};

TEST(JobTellingScan, TheJobThreadHandsEntriesAndOnlyTheNoticeLineWordsThem) {
    std::vector<std::string> found;
    bool sawJobThread = false;
    for (const TScannedSource* source : ScannedProgramSources()) {
        const bool jobThread = source->Relative == kJobThreadUnit;
        sawJobThread = sawJobThread || jobThread;
        const bool mayWordShown = kShownWordingPlaces.count(source->Relative) != 0;
        ASSERT_TRUE(source->Read()) << source->Relative;
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i)
            if ((jobThread && kFinishedTableText.Search(code[i])) ||
                (!mayWordShown && kShownWording.Search(code[i])))
                found.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + source->Lines()[i]);
    }
    EXPECT_TRUE(sawJobThread) << kJobThreadUnit << " was not found: the scan looks at nothing";
    for (const std::string& place : found) ADD_FAILURE() << place;
}

}  // namespace
}  // namespace qortest
