// A scan of the program's sources: a change of the curve buffers' arrays (CurveValues, CurveTimes,
// CurveStrings, CommonTimeStamps) or of the arrays the drawing computes from them (DerivedCurveValues and the
// spectra) — an array or their list emptied, freed, grown, cut or replaced, or a reference to one taken to
// change it through — stands only in a unit that checks, with ExpectCurveDataHeld or a mark of the rewrite
// (which checks), that its thread holds the curve data lock when a live writer may append meanwhile. The
// walks of the program with monitoring on fail on a change made without it.
//
// The reads for a computation likewise: a unit that reads the samples checks the hold or takes the lock, and
// a unit that calls a reader of another unit (a function that checks the hold first thing) takes the samples
// through TakenWithCurveData, holds the lock for its command, or is a reader in turn. The curve drawing
// (curves/drawing) reads them under the round's or the repaint's hold, which RepaintCurveDataScan watches.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

const std::string kArrays =
    "(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps|DerivedCurveValues|SpectrumBins|SpectrumFrequencies|"
    "FilterTimes)";
// Every change and every reference names one of the arrays.
const std::initializer_list<std::string_view> kArrayNames = {
    "CurveValues",  "CurveTimes",          "CurveStrings", "CommonTimeStamps",
    "SpectrumBins", "SpectrumFrequencies", "FilterTimes"};

const TScanPattern kArrayChange(
    kArrayNames,
    R"(\b)" + kArrays + R"(\b(\[[^\]]*\])?\s*\.\s*)" +
        R"((clear|resize|assign|swap|shrink_to_fit|erase|reserve|insert|push_back|emplace_back|pop_back)\s*\(|)" +
        R"(\bswap\s*\(\s*)" + kArrays + R"(\b|)" +
        // An array or the list replaced; the spectra's names are fields elsewhere too: only an array of them.
        R"(\b(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps|DerivedCurveValues)\b(\[[^\]]*\])?\s*=[^=]|)" +
        R"(\b(SpectrumBins|SpectrumFrequencies|FilterTimes)\[[^\]]*\]\s*=[^=])");

// A reference to an array (or to their list) bound to change it through: one that is not const.
const TScanPattern kReferenceTaken(
    kArrayNames,
    R"((\bconst\s+)?(std::vector<[^;]*>|TComplexArray|auto)\s*&\s*\w+\s*[=:]\s*)" + kArrays + R"(\b)");

// The check itself, or a mark of the rewrite for the curves' summaries, which checks.
const TScanPattern kCheck(
    {"ExpectCurveDataHeld", "MarkCurveSamplesRewritten", "MarkTimeStampsRewritten",
     "MarkAllTimeStampsRewritten"},
    R"(\b(ExpectCurveDataHeld|MarkCurveSamplesRewritten|MarkCurveSamplesRewrittenFrom|MarkTimeStampsRewritten|)"
    R"(MarkAllTimeStampsRewritten)\s*\()");

bool ChangesAnArray(const std::string& code) {
    if (kArrayChange.Search(code)) return true;
    std::smatch reference;
    return kReferenceTaken.Search(code, reference) && !reference[1].matched;
}

TEST(CurveDataChangeScan, EveryUnitThatChangesTheCurveBuffersChecksTheirLock) {
    std::vector<std::string> unchecked;
    size_t changing = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        ASSERT_TRUE(source->Read()) << source->Relative;
        std::vector<std::string> changes;
        bool checks = false;
        const std::vector<std::string>& lines = source->Lines();
        const std::vector<std::string>& code = source->LinesWithoutComment();
        for (size_t i = 0; i < code.size(); ++i) {
            if (ChangesAnArray(code[i]))
                changes.push_back(source->Relative + ":" + std::to_string(i + 1) + ": " + lines[i]);
            checks = checks || kCheck.Search(code[i]);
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

// A read of a sample array: an element of one, or a reference bound to one.
const TScanPattern kArrayRead(
    {"CurveValues", "CurveTimes", "CurveStrings", "CommonTimeStamps"},
    R"(\b(CurveValues|CurveTimes|CurveStrings|CommonTimeStamps|DerivedCurveValues)\s*\[)");

// The unit takes the curve data itself (the one road of a computation, or a command's hold) or checks it
// (itself, or through a mark of a rewrite).
const TScanPattern kTakesOrChecks({"TakenWithCurveData", "LockCurveData"},
                                  R"(\b(TakenWithCurveData|LockCurveData)\s*\()");

bool InDrawing(const TScannedSource& source) {
    return source.Relative.rfind("curves/drawing/", 0) == 0;
}

// The functions a .cpp defines whose first statement checks the hold: the readers (and changers) that
// expect their caller to hold the curve data. A definition begins at the line's start and ends its head with
// "{".
std::set<std::string> CheckingFunctions(const std::vector<std::string>& lines) {
    static const TScanPattern kNotAFunction(
        {"namespace", "using", "struct", "class", "enum", "template", "typedef", "extern", "static_assert"},
        R"(^(namespace|using|struct|class|enum|template|typedef|extern|static_assert)\b)");
    static const std::regex kName(R"(\b([A-Za-z_]\w*)\s*\()");
    std::set<std::string> names;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& first = lines[i];
        if (first.empty() || std::isspace(static_cast<unsigned char>(first[0])) || first[0] == '#' ||
            first[0] == '}' || kNotAFunction.Search(first))
            continue;
        std::string head = first;
        size_t end = i;
        while (head.find(';') == std::string::npos && head.find('{') == std::string::npos && end + 1 < lines.size())
            head += " " + lines[++end];
        if (head.find(';') != std::string::npos || head.empty() || head.back() != '{') continue;
        std::smatch name;
        if (!std::regex_search(head, name, kName)) continue;
        for (size_t next = end + 1; next < lines.size(); ++next) {
            const size_t code = lines[next].find_first_not_of(" \t");
            if (code == std::string::npos) continue;
            if (lines[next].compare(code, 20, "ExpectCurveDataHeld(") == 0) names.insert(name[1]);
            break;
        }
        i = end;
    }
    return names;
}

TEST(CurveDataChangeScan, EveryComputationTakesTheSamplesWithTheCurveDataHeld) {
    struct TUnit {
        std::string Relative;
        const std::vector<std::string>& Lines;
        bool TakesOrChecks = false;
    };
    std::vector<TUnit> units;
    std::map<std::string, std::string> readers;  // a checking function, and the unit that defines it
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (InDrawing(*source)) continue;
        TUnit unit{source->Relative, source->LinesWithoutComment()};
        for (const std::string& line : unit.Lines)
            unit.TakesOrChecks = unit.TakesOrChecks || kTakesOrChecks.Search(line) || kCheck.Search(line);
        for (size_t i = 0; i < unit.Lines.size(); ++i)
            if (kArrayRead.Search(unit.Lines[i]) && !unit.TakesOrChecks)
                ADD_FAILURE() << "curve samples read in a unit that neither takes nor checks their lock: "
                              << unit.Relative << ":" << i + 1 << ": " << unit.Lines[i];
        if (source->Path.extension() == ".cpp")
            for (const std::string& name : CheckingFunctions(unit.Lines)) readers.emplace(name, unit.Relative);
        units.push_back(std::move(unit));
    }
    // The readers the program's computations are known to go through; none found means the pattern no longer
    // matches the code.
    for (const char* known : {"ShownCurveValues", "FindDataTime", "ShownAreaCurves", "SpcCalc"})
        EXPECT_EQ(readers.count(known), 1u) << known;
    std::string calls;
    std::vector<std::string> names;
    for (const auto& [name, home] : readers) {
        calls += (calls.empty() ? "" : "|") + name;
        names.push_back(name);
    }
    const TScanPattern kReaderCall(names, R"(\b()" + calls + R"()\s*\()");
    for (const TUnit& unit : units) {
        if (unit.TakesOrChecks || unit.Relative.size() < 4 ||
            unit.Relative.compare(unit.Relative.size() - 4, 4, ".cpp") != 0)
            continue;
        for (size_t i = 0; i < unit.Lines.size(); ++i) {
            std::smatch call;
            if (!kReaderCall.Search(unit.Lines[i], call) || readers[call[1]] == unit.Relative) continue;
            ADD_FAILURE() << "curve samples taken without TakenWithCurveData: " << unit.Relative << ":" << i + 1
                          << ": " << unit.Lines[i] << " (" << call[1] << " of " << readers[call[1]] << ")";
        }
    }
}

// A write of the view range (the panel's visible time window), which the live refresh moves on the online
// cycle's thread: an assignment, a step or a reference taken to write through, of ViewBeginTime or ViewEndTime
// themselves (not a field of that name, nor a declaration of one).
const TScanPattern kViewRangeWrite(
    {"ViewBeginTime", "ViewEndTime"},
    R"((^|[^.\w>])(ViewBeginTime|ViewEndTime)\s*([-+*/]?=(?!=)|\+\+|--)|(\+\+|--|(^|[^&])&)\s*(ViewBeginTime|ViewEndTime)\b)");

bool WritesTheViewRange(const std::string& code) {
    static const std::regex kDeclaration(R"(\b(double|extern)\s+(ViewBeginTime|ViewEndTime)\b)");
    return kViewRangeWrite.Search(code) && !std::regex_search(code, kDeclaration);
}

// Every command that moves the view (find data, zoom, scroll, playback, a file loaded, the kept view) goes
// through SetViewRange, which takes the curve data lock: a move without it races the live refresh.
TEST(CurveDataChangeScan, TheViewRangeIsWrittenOnlyThroughTheOneRoadThatTakesTheLock) {
    for (const char* line : {"    ViewBeginTime = found - half;", "    ViewBeginTime -= PlayStep / kMsPerDay;",
                             "    if (x) ViewEndTime = DataEndTime;", "    ++ViewEndTime;",
                             "    double* begin = &ViewBeginTime;"})
        EXPECT_TRUE(WritesTheViewRange(line)) << line;
    for (const char* line : {"    s.ViewBeginTime = ViewBeginTime;", "    LastViewBeginTime = ViewBeginTime;",
                             "    if (ViewEndTime == ViewBeginTime) return;", "    double ViewBeginTime = 0;",
                             "    SetViewRange(begin, end);", "    return ViewEndTime <= DataEndTime;",
                             "    return ViewEndTime == DataEndTime && ViewBeginTime == DataBeginTime;"})
        EXPECT_FALSE(WritesTheViewRange(line)) << line;
    size_t files = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        ++files;
        if (source->Relative == "datasources/ViewRange.cpp") continue;  // the one road itself
        const std::vector<std::string>& lines = source->LinesWithoutComment();
        for (size_t i = 0; i < lines.size(); ++i)
            if (WritesTheViewRange(lines[i]))
                ADD_FAILURE() << "the view range written around SetViewRange: " << source->Relative << ":"
                              << i + 1 << ": " << lines[i];
    }
    EXPECT_GT(files, 300u) << "the scan found the sources";
}

// A read of the view range itself (not a field of that name, nor its declaration): the live refresh moves
// it on the online cycle's thread, so a unit off the drawing (which reads it under the round's or the
// repaint's hold) reads it where it takes or checks the curve data, or through ViewRangeNow, which takes
// it for both ends.
const TScanPattern kViewRangeRead({"ViewBeginTime", "ViewEndTime"},
                                  R"((^|[^.\w>])(ViewBeginTime|ViewEndTime)\b)");

bool ReadsTheViewRange(const std::string& code) {
    static const std::regex kDeclaration(R"(\b(double|extern)\s+(ViewBeginTime|ViewEndTime)\b)");
    return kViewRangeRead.Search(code) && !std::regex_search(code, kDeclaration);
}

TEST(CurveDataChangeScan, TheViewRangeIsReadWithTheCurveDataOrThroughTheOneRoad) {
    for (const char* line : {"    const double t = ViewBeginTime + span;", "    f(ViewBeginTime, ViewEndTime);",
                             "    if (found == ViewBeginTime) return false;"})
        EXPECT_TRUE(ReadsTheViewRange(line)) << line;
    for (const char* line : {"    kept.ViewBegin = view.Begin;", "    s.ViewBeginTime = 0;",
                             "    key->ViewEndTime;", "extern double ViewEndTime;",
                             "    const TViewWindow view = ViewRangeNow();"})
        EXPECT_FALSE(ReadsTheViewRange(line)) << line;
    size_t reading = 0;
    for (const TScannedSource* source : ScannedProgramSources()) {
        if (InDrawing(*source) || source->Relative == "datasources/ViewRange.cpp") continue;
        const std::vector<std::string>& lines = source->LinesWithoutComment();
        bool takesOrChecks = false;
        for (const std::string& line : lines)
            takesOrChecks = takesOrChecks || kTakesOrChecks.Search(line) || kCheck.Search(line);
        for (size_t i = 0; i < lines.size(); ++i) {
            if (!ReadsTheViewRange(lines[i])) continue;
            ++reading;
            if (!takesOrChecks)
                ADD_FAILURE() << "the view range read without the curve data (ViewRangeNow takes it): "
                              << source->Relative << ":" << i + 1 << ": " << lines[i];
        }
    }
    EXPECT_GT(reading, 10u) << "the scan found the reads";
}

}  // namespace
}  // namespace qortest
