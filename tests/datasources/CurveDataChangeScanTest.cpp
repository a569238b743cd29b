// A scan of the program's sources: a change of the curve buffers' arrays (CurveValues, CurveTimes,
// CurveStrings, CommonTimeStamps: an array or their list emptied, freed, grown, cut or replaced) stands only
// in a unit that checks, with ExpectCurveDataHeld, that its thread holds the curve data lock when a live
// writer may append meanwhile. The walks of the program with monitoring on fail on a change made without it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

const std::regex kArrayChange(
    R"(\b(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps)\b(\[[^\]]*\])?\s*\.\s*)"
    R"((clear|resize|assign|swap|shrink_to_fit|erase|reserve|insert)\s*\(|)"
    R"(\bswap\s*\(\s*(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps)\b|)"
    R"(\b(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps)\b(\[[^\]]*\])?\s*=[^=])");

const std::regex kCheck(R"(\bExpectCurveDataHeld\s*\()");

std::string WithoutComment(std::string line) {
    if (const size_t comment = line.find("//"); comment != std::string::npos) line.erase(comment);
    return line;
}

TEST(CurveDataChangeScan, EveryUnitThatChangesTheCurveBuffersChecksTheirLock) {
    std::vector<std::string> unchecked;
    size_t changing = 0;
    for (const TSourceFile& source : ProgramSources()) {
        std::ifstream file(source.Path);
        ASSERT_TRUE(file.is_open()) << source.Relative;
        std::vector<std::string> changes;
        bool checks = false;
        std::string line;
        for (int number = 1; std::getline(file, line); ++number) {
            const std::string code = WithoutComment(line);
            if (std::regex_search(code, kArrayChange))
                changes.push_back(source.Relative + ":" + std::to_string(number) + ": " + line);
            checks = checks || std::regex_search(code, kCheck);
        }
        if (changes.empty()) continue;
        ++changing;
        if (!checks) unchecked.insert(unchecked.end(), changes.begin(), changes.end());
    }
    for (const std::string& place : unchecked)
        ADD_FAILURE() << "curve buffers changed in a unit that does not check their lock: " << place;
    // The scan finds the model's own changes; none found means the pattern no longer matches the code.
    EXPECT_GT(changing, 0u);
}

}  // namespace
}  // namespace qortest
