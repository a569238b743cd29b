// A scan of the program's sources: a change of the curve buffers' arrays (CurveValues, CurveTimes,
// CurveStrings, CommonTimeStamps) or of the arrays the drawing computes from them (DerivedCurveValues and the
// spectra) — an array or their list emptied, freed, grown, cut or replaced, or a reference to one taken to
// change it through — stands only in a unit that checks, with ExpectCurveDataHeld or a mark of the rewrite
// (which checks), that its thread holds the curve data lock when a live writer may append meanwhile. The
// walks of the program with monitoring on fail on a change made without it.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "main/SourceFolders.h"

namespace qortest {
namespace {

const std::string kArrays =
    "(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps|DerivedCurveValues|SpectrumBins|SpectrumFrequencies|"
    "FilterTimes)";

const std::regex kArrayChange(
    R"(\b)" + kArrays + R"(\b(\[[^\]]*\])?\s*\.\s*)" +
    R"((clear|resize|assign|swap|shrink_to_fit|erase|reserve|insert|push_back|emplace_back|pop_back)\s*\(|)" +
    R"(\bswap\s*\(\s*)" + kArrays + R"(\b|)" +
    // An array or the list replaced; the spectra's names are fields elsewhere too, so only an array of them.
    R"(\b(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps|DerivedCurveValues)\b(\[[^\]]*\])?\s*=[^=]|)" +
    R"(\b(SpectrumBins|SpectrumFrequencies|FilterTimes)\[[^\]]*\]\s*=[^=])");

// A reference to an array (or to their list) bound to change it through: one that is not const.
const std::regex kReferenceTaken(R"((\bconst\s+)?(std::vector<[^;]*>|TComplexArray|auto)\s*&\s*\w+\s*[=:]\s*)" +
                                 kArrays + R"(\b)");

// The check itself, or a mark of the rewrite for the curves' summaries, which checks.
const std::regex kCheck(
    R"(\b(ExpectCurveDataHeld|MarkCurveSamplesRewritten|MarkCurveSamplesRewrittenFrom|MarkTimeStampsRewritten|)"
    R"(MarkAllTimeStampsRewritten)\s*\()");

bool ChangesAnArray(const std::string& code) {
    if (std::regex_search(code, kArrayChange)) return true;
    std::smatch reference;
    return std::regex_search(code, reference, kReferenceTaken) && !reference[1].matched;
}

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
            if (ChangesAnArray(code))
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
