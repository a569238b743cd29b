#include <gtest/gtest.h>

#include "formula/editor/ExpressionComposer.h"
#include "formula/editor/FunctionHelp.h"

namespace qortest::formula {
namespace {

struct TInsertion {
    const char* Text;
    int Caret;
    const char* Inserted;
    bool Reference;  // a signal reference, else a function-tree entry
    const char* Result;
    int ResultCaret;
};

TEST(ExpressionComposer, InsertsAtTheCaretWithTheJoinRules) {
    const TInsertion cases[] = {
        {"[1:2]", 5, "[1:3]", true, "[1:2] + [1:3]", 13},
        {"max(", 4, "[1:3]", true, "max([1:3]", 9},
        {"[1:2],", 6, "[1:3]", true, "[1:2], + [1:3]", 14},  // a comma does not join
        {"[1:1]^", 6, "[1:2]", true, "[1:1]^ + [1:2]", 14},  // "^" joins functions only
        {"", 0, "[1:3]", true, "[1:3]", 5},
        {"[1:2]  ", 7, "[1:3]", true, "[1:2]   + [1:3]", 15},  // blanks before the caret are skipped
        {"[1:2]*", 6, "[1:3]", true, "[1:2]*[1:3]", 11},
        {"", 0, "sin", false, "sin()", 4},
        {"[1:1]^", 6, "sin", false, "[1:1]^sin()", 10},
        {"[1:1]", 5, "sin", false, "[1:1] + sin()", 12},
        {"[1:1]", 0, "abs", false, "abs()[1:1]", 4},  // the caret at the start: nothing before it
        {"2*", 2, "PI", false, "2* PI", 5},
        {"[1:1]", 5, "+", false, "[1:1] +", 7},
        {"", 0, "(", false, "(", 1},
    };
    for (const TInsertion& c : cases) {
        const qor::TComposedText composed = c.Reference
                                                ? qor::InsertSignalReference(c.Text, c.Caret, c.Inserted)
                                                : qor::InsertFunctionEntry(c.Text, c.Caret, c.Inserted);
        EXPECT_EQ(composed.Text.toStdString(), c.Result) << c.Text << " + " << c.Inserted;
        EXPECT_EQ(composed.Caret, c.ResultCaret) << c.Text << " + " << c.Inserted;
    }
}

TEST(ExpressionComposer, ColourChecks) {
    EXPECT_TRUE(qor::ExpressionPasses("[1:2] + Max([1:3], 2)"));
    EXPECT_FALSE(qor::ExpressionPasses(""));
    EXPECT_FALSE(qor::ExpressionPasses("[1:2] +"));
    // Single precision: 0.01 lies just below the threshold.
    for (const char* red : {"", "0.005", "0.01", "abc"}) EXPECT_TRUE(qor::TBaseTooSmall(red)) << red;
    for (const char* white : {"0.02", "10.000"}) EXPECT_FALSE(qor::TBaseTooSmall(white)) << white;
}

TEST(FunctionHelp, EntriesAndTexts) {
    const std::vector<std::string>& names = qor::LogicalFunctionNames();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "+");
    EXPECT_EQ(names[9], "abs");
    EXPECT_EQ(names.back(), "CastIdCalc");
    int withHelp = 0;
    for (const std::string& name : names) withHelp += qor::FunctionHelpText(name).empty() ? 0 : 1;
    EXPECT_EQ(withHelp, 95);
    EXPECT_TRUE(qor::FunctionHelpText("FFTAmpl").empty());
    EXPECT_EQ(qor::FunctionHelpText("Sn").rfind("iif(", 0), 0u);
    EXPECT_EQ(qor::FunctionHelpText("+"), "+\r\nAdd");
    EXPECT_EQ(
        qor::FunctionHelpText("Hold"),
        "Hold(\"Tag1\",\"Tag2\",\"constant3\")\r\nreturn \"Tag1\" if \"Tag2\" is equal to \"constant3\" "
        "\r\notherwise return 0.0");
    EXPECT_TRUE(qor::FunctionHelpText("hold").empty()) << "found by the exact text";
}

}  // namespace
}  // namespace qortest::formula
