// A scan of the program's sources: what the report job thread tells crosses to the window as entries of the
// text table and their arguments, never as finished text. The thread's own unit words no table text (it
// words a telling only for its log line), and only the notice line words a telling for the window, in the
// language it shows.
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

// The job thread's unit: every text it writes or tells is a telling.
const char* const kJobThreadUnit = "app/shell/ReportJobs.cpp";
const std::regex kFinishedTableText(
    R"(\b(ReportJobText|LangText|ReportJobMissingFileText|ReportJobUnreadableText)\s*\()");

// Where a telling is worded for the window: its wording and the notice line.
const std::regex kShownWording(R"(\bReportJobTellingShown\s*\()");
const std::set<std::string> kShownWordingPlaces = {
    "app/shell/ReportJobTexts.h", "app/shell/ReportJobTexts.cpp", "app/shell/ReportJobNotice.cpp"};

std::string codeOfJobScanLine(std::string line) {
    if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    return line;
}

TEST(JobTellingScan, TheJobThreadHandsEntriesAndOnlyTheNoticeLineWordsThem) {
    std::vector<std::string> found;
    bool sawJobThread = false;
    for (const TSourceFile& source : ProgramSources()) {
        const bool jobThread = source.Relative == kJobThreadUnit;
        sawJobThread = sawJobThread || jobThread;
        const bool mayWordShown = kShownWordingPlaces.count(source.Relative) != 0;
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            const std::string code = codeOfJobScanLine(line);
            if ((jobThread && std::regex_search(code, kFinishedTableText)) ||
                (!mayWordShown && std::regex_search(code, kShownWording)))
                found.push_back(source.Relative + ":" + std::to_string(number) + ": " + line);
        }
    }
    EXPECT_TRUE(sawJobThread) << kJobThreadUnit << " was not found: the scan looks at nothing";
    for (const std::string& place : found) ADD_FAILURE() << place;
}

}  // namespace
}  // namespace qortest
