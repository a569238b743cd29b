#include <gtest/gtest.h>

#include "datasources/LogicalRefs.h"
#include "formula/LogicalNumbering.h"
#include "formula/LogicalsIniText.h"
#include "formula/LogicalsTestSupport.h"

namespace qortest::formula {
namespace {

using qor::FindLogicalRefs;
using qor::LogicalMoves;
using qor::RenumberLogicalRefs;

// Which numbered references a text holds and which of them is a pass selector.
TEST(LogicalRefs, NumberedReferencesAndThePassSelector) {
    struct Case {
        const char* Text;
        std::vector<std::pair<int32_t, bool>> Refs;  // number, pass selector
    };
    const Case cases[] = {
        {"[-1:6]+1", {{6, false}}},
        {"[ -1 : 12 ]*[-1:3]", {{12, false}, {3, false}}},
        {"[-12:3]+[1:1]+[-1:x]+[-1:]", {}},
        {"hold([2:7],[-1:1],3)", {{1, true}}},
        {"Hold( [2:7] , [ -1 : 1 ] ,3)", {{1, true}}},
        {"hold(max([1:1],[1:2]),[-1:1],2)", {{1, true}}},
        {"hold([-1:1],[-1:1],1)", {{1, false}, {1, true}}},
        {"hold([2:7],[-1:2],1)", {{2, false}}},
        {"hold([2:7],3,[-1:1])", {{1, false}}},
        {"threshold([2:7],[-1:1],1)+abs([-1:1])", {{1, false}, {1, false}}},
        {"[-1:99999999999]", {{0, false}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int32_t, bool>> found;
        for (const qor::TLogicalRef& ref : FindLogicalRefs(c.Text)) found.emplace_back(ref.Number, ref.PassSelector);
        EXPECT_EQ(found, c.Refs) << c.Text;
    }
}

// Deleting, inserting (a new last logical moved into place) and reordering: every reference names the
// logical it named before, a reference to a deleted one names none, the pass selector keeps its place, and
// a reference past the end keeps the number written.
TEST(LogicalNumbering, ReferencesFollowTheirLogicals) {
    const std::string text = "[-1:1]*2+[ -1:3 ]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]";
    struct Case {
        const char* What;
        qor::TLogicalMoves Moves;
        const char* Expected;
    };
    const Case cases[] = {
        {"2 deleted", qor::LogicalDeletion(4, 2), "[-1:1]*2+[-1:2]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]"},
        {"1 deleted", qor::LogicalDeletion(4, 1), "[-1:0]*2+[-1:2]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]"},
        {"5 moved to 1", LogicalMoves(5, {5, 1, 2, 3, 4}), "[-1:2]*2+[-1:4]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]"},
        {"reversed", LogicalMoves(4, {4, 3, 2, 1}), "[-1:4]*2+[-1:2]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]"},
        {"nothing moved", LogicalMoves(3, {1, 2, 3}), "[-1:1]*2+[-1:3]-hold([7:1],[-1:1],2)+[-1:9]+[7:3]"},
    };
    for (const Case& c : cases) EXPECT_EQ(RenumberLogicalRefs(text, c.Moves), c.Expected) << c.What;

    const qor::TLogicalMoves moves = LogicalMoves(4, {3, 3, 9, 1});  // repeats and strangers are dropped
    EXPECT_EQ(moves.OldAt, (std::vector<int32_t>{3, 1}));
    EXPECT_EQ(moves(3), 1);
    EXPECT_EQ(moves(1), 2);
    EXPECT_EQ(moves(2), 0);
    EXPECT_EQ(moves(0), 0);
    EXPECT_EQ(moves(17), 0);
}

class LogicalsIniText : public LogicalsFolderTest {};

// The file keeps every line it is not asked to change; sections are found by place, so two of one name
// stay two, and every expression key is renumbered.
TEST_F(LogicalsIniText, SectionsByPlaceWithTheirReferences) {
    writeLogicals(
        "; kept\r\n[A]\r\nExpr=[1:1]\r\n\r\n[Dup]\r\nExpr=[1:2]\r\nNote=first\r\n[Dup]\r\nExpr = [ -1 : 1 ]*2\r\n"
        "HiExpr=[-1:4]\r\nexpr=[-1:3]\r\nOther=[-1:1]\r\n[Last]\r\nExpr=Hold([1:1],[-1:1],2)+[-1:2]\r\n");
    qor::TLogicalsIniText file(qor::LogicalsIniPath());
    ASSERT_EQ(file.Count(), 4);
    EXPECT_EQ(file.Name(2), "Dup");
    EXPECT_EQ(file.Name(3), "Dup");
    file.Apply(qor::LogicalDeletion(4, 2));
    file.SetSection(2, "Dup", {{"Note", "second"}});
    EXPECT_EQ(file.Append("New", {{"Expr", "[-1:1]"}}), 4);
    ASSERT_TRUE(file.Save(nullptr));
    EXPECT_EQ(logicalsText(),
              "; kept\r\n[A]\r\nExpr=[1:1]\r\n\r\n[Dup]\r\nExpr = [-1:1]*2\r\nHiExpr=[-1:3]\r\nexpr=[-1:2]\r\n"
              "Other=[-1:1]\r\nNote=second\r\n[Last]\r\nExpr=Hold([1:1],[-1:1],2)+[-1:0]\r\n\r\n[New]\r\n"
              "Expr=[-1:1]\r\n");
}

// A reference written with blanks names its number as the renumbering reads it (not a channel of that
// name, not no logical); so does a channel reference.
TEST_F(LogicalsIniText, ReferencesWithBlanksNameTheirNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"[ -1 : 1 ]*2", "[-1:1]*2"},
        {"[-1: 2]+[-1 :1]", "[-1:2]+[-1:1]"},
        {"hold([7:1], [ -1 : 1 ] ,2)", "hold([7:1],[-1:1],2)"},
        {"[ -1 : 3 ] + [ 7 : 2 ]", "[-1:3]+[7:2]"},
    };
    std::string ini = "[A]\r\nExpr=[7:1]\r\n[B]\r\nExpr=[7:2]\r\n[C]\r\nExpr=[7:3]\r\n";
    for (const auto& [written, read] : cases) ini += std::string("[Case]\r\nExpr=") + written + "\r\n";
    writeLogicals(ini);
    qor::LoadLogicalsIni();
    ASSERT_EQ(qor::LogicalSignalCount, 3 + static_cast<int32_t>(std::size(cases)));
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(qor::LogicalSignals[4 + k].Expression, cases[k].second) << cases[k].first;
}

// A byte order mark before the first section (as an editor saving UTF-8 puts it) hides no logical: the
// list and every reference keep their numbers, and a delete keeps the mark.
TEST_F(LogicalsIniText, AByteOrderMarkHidesNoLogical) {
    writeLogicals("\xEF\xBB\xBF[A]\r\nExpr=[7:1]\r\n[B]\r\nExpr=[7:2]\r\n[C]\r\nExpr=[-1:1]*2\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(qor::LogicalSignalCount, 3);
    EXPECT_EQ(qor::LogicalSignals[1].Name, "A");
    EXPECT_EQ(qor::ExpandLogicalRefs(qor::LogicalSignals[3].Expression), "([7:1])*2");
    ASSERT_TRUE(qor::DeleteLogical(0, 2, "B"));
    EXPECT_EQ(logicalsText(), "\xEF\xBB\xBF[A]\r\nExpr=[7:1]\r\n[C]\r\nExpr=[-1:1]*2\r\n");
}

}  // namespace
}  // namespace qortest::formula
