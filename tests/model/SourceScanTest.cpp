// The reader the source scans share: each source read once per program, and the lines, lines without their
// comments and code it gives are those the scans made for themselves from the file; a pattern is tried only
// where one of its words stands, and finds there what its expression finds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "main/SourceScan.h"

namespace qortest {
namespace {

TEST(SourceScan, EachSourceIsReadOnceAndGivesTheLinesOfItsFile) {
    const std::vector<const TScannedSource*>& sources = ScannedProgramSources();
    ASSERT_GT(sources.size(), 300u);
    EXPECT_EQ(&sources, &ScannedProgramSources());
    // A list that leaves a folder out holds the same readings of the other files.
    const std::vector<const TScannedSource*>& withoutTools = ScannedProgramSources({"tools"});
    EXPECT_LT(withoutTools.size(), sources.size());
    for (const TScannedSource* source : withoutTools)
        EXPECT_EQ(&ScannedSource({source->Path, source->Relative}), source) << source->Relative;
    for (const TScannedSource* source : sources) {
        ASSERT_TRUE(source->Read()) << source->Relative;
        std::ifstream file(source->Path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        ASSERT_EQ(source->Lines(), lines) << source->Relative;
        ASSERT_EQ(source->LinesWithoutComment().size(), lines.size()) << source->Relative;
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(source->LinesWithoutComment()[i], lines[i].substr(0, lines[i].find("//")))
                << source->Relative << ":" << i + 1;
        ASSERT_EQ(source->Code({LiteralContents::Blanked}),
                  CodeOnly(source->Text(), {LiteralContents::Blanked}))
            << source->Relative;
    }
    EXPECT_EQ(LinesOf("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(LinesOf("a\n"), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(ScannedSource({SourceRoot() / "no-such-file.cpp", "no-such-file.cpp"}).Text().empty());
    EXPECT_FALSE(ScannedSource({SourceRoot() / "no-such-file.cpp", "no-such-file.cpp"}).Read());
}

TEST(SourceScan, APatternFindsWhatItsExpressionFindsWhereOneOfItsWordsStands) {
    const TScanPattern write({"ViewBeginTime", "ViewEndTime"}, R"(\b(ViewBeginTime|ViewEndTime)\s*=[^=])");
    const struct {
        const char* Line;
        int Matches;
    } cases[] = {
        {"    ViewBeginTime = a; ViewEndTime = b;", 2},
        {"    ViewEndTime =b;", 1},
        {"    if (ViewEndTime == a) return;", 0},
        {"    SetViewRange(a, b);", 0},
    };
    for (const auto& c : cases) {
        const std::string line = c.Line;
        EXPECT_EQ(write.Search(line), c.Matches > 0) << line;
        EXPECT_EQ(std::distance(write.Matches(line), std::sregex_iterator()), c.Matches) << line;
        std::smatch match;
        EXPECT_EQ(write.Search(line, match), c.Matches > 0) << line;
        if (c.Matches > 0) {
            EXPECT_EQ(static_cast<size_t>(match.position()), line.find("View")) << line;
        }
    }
    // An expression that stays within a line finds the same matches line by line as through the whole text,
    // a word's bound and a text's end where they are there.
    const TScanPattern name({"ViewBeginTime", "End"}, R"(\bViewBeginTime\b|End$)");
    const std::string text = "ViewBeginTime = a;\nxViewBeginTime;\n  ViewBeginTime\nEnd\nEnd";
    std::vector<size_t> whole;
    for (auto match = name.Matches(text); match != std::sregex_iterator(); ++match)
        whole.push_back(static_cast<size_t>(match->position()));
    std::vector<size_t> byLines;
    for (const TScanPattern::TLineMatch& match : name.LineMatches(text)) byLines.push_back(match.Position);
    EXPECT_EQ(whole, (std::vector<size_t>{0, 37, 55}));
    EXPECT_EQ(byLines, whole);
    // The expression is not tried where none of the words stands.
    const TScanPattern wordless({"Absent"}, "View");
    const std::string line = "    ViewBeginTime = a;";
    EXPECT_FALSE(wordless.Search(line));
    EXPECT_EQ(wordless.Matches(line), std::sregex_iterator());
}

}  // namespace
}  // namespace qortest
