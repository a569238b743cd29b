/*
 * Pins down the text side of the formula language: which expressions are accepted, how operands
 * are classified, and how the scanners locate the piece to reduce next. The scanners hand back
 * positions through reference arguments, and these count characters from 1, so 0 can stand for
 * nothing found. Reference collection is tested through a numbered area that one call fills and
 * another reads.
 */
#include <gtest/gtest.h>

#include "formula/FormulaLanguage.h"

namespace {

using namespace qor;

struct SyntaxCase {
    const char* expression;
    bool valid;
};

TEST(FormulaSyntax, AcceptsAndRejects) {
    // A sign may lead an operand, so "-[1:2]" passes while "*[1:2]" fails; a group needs an
    // operator beside it, which rules out both "2(3)" and "(3)2".
    const SyntaxCase cases[] = {
        {"abs([1:2])+[1:ai3]*2", true},
        {"-[1:2]", true},
        {"[-1:7]", true},
        {"abs[1:2]", true},  // a name without parentheses is not examined
        {"nsw6string([1:1],[1:2])", true},
        {"max([1:1],min([2:di3],4.5))/pi", true},
        {"ABS([1:2]) + 1", true},
        {"", false},
        {"[1:0]", false},
        {"[1:30001]", false},
        {"[a:5]", false},
        {"[ym:1]", false},
        {"2(3)", false},
        {"(3)2", false},
        {"()", false},
        {"abs()", false},
        {"*[1:2]", false},
        {"[1:2]-", false},
        {"foo([1:2])", false},
        {"max([1:1],foo([1:2]))", false},
        {"ai2str([1:1])", false},
        {"[1:2][1:3]", false},
        {"(1+2", false},
        {")1+2(", false},
        {"[1:2]&1", false},
        {"[1:2", false},
    };
    for (const SyntaxCase& c : cases) EXPECT_EQ(CheckExpressionSyntax(c.expression), c.valid) << c.expression;
}

TEST(FormulaSyntax, OperandTests) {
    EXPECT_TRUE(IsSignalRef("[3:ai12]"));
    EXPECT_TRUE(IsSignalRef("[-1:7]"));
    EXPECT_FALSE(IsSignalRef("[ym:1]"));
    EXPECT_FALSE(IsSignalRef("[1:2"));
    // The low 16 bits of 65536 are 0, and "[1:0]" is refused in the syntax table as well.
    EXPECT_FALSE(IsSignalRef("[1:65536]")) << "compared as a 16-bit value";
    EXPECT_TRUE(IsIntermediateRef("[ym:12]"));
    EXPECT_FALSE(IsIntermediateRef("[ym:]"));
    for (const char* number : {"pi", "e", "12.5", "-3", "1e3"})
        EXPECT_TRUE(IsNumberOperand(number)) << number;
    for (const char* other : {"", "[1:2]", "abs", "1.2.3"}) EXPECT_FALSE(IsNumberOperand(other)) << other;
    EXPECT_EQ(FunctionArity("ABS"), 1);
    EXPECT_EQ(FunctionArity("bit"), 2);
    EXPECT_EQ(FunctionArity("limit"), 3);
    EXPECT_EQ(FunctionArity("castidcalc"), 4);
    // Arity 0 does not imply a syntax error: "nsw6string" passes the syntax check with two
    // arguments, whereas "ai2str" fails it.
    EXPECT_EQ(FunctionArity("nsw6string"), 0);
    EXPECT_EQ(FunctionArity("ai2str"), 0);
}

TEST(FormulaScanners, InnermostGroup) {
    std::string group;
    int start = 0;
    int finish = 0;
    // Starts as true so that the first check proves the scanner writes the flag.
    bool isCall = true;
    FindInnermostGroup("(1+2)*3", group, start, finish, isCall);
    EXPECT_EQ(group, "1+2");
    EXPECT_EQ(start, 1);
    EXPECT_EQ(finish, 5);
    EXPECT_FALSE(isCall);

    FindInnermostGroup("2*abs(max([1:1],3))", group, start, finish, isCall);
    EXPECT_EQ(group, "max([1:1],3)");
    EXPECT_TRUE(isCall);
    EXPECT_EQ(start, 5);  // one before the "(" that precedes the name
    EXPECT_EQ(finish, 18);

    FindInnermostGroup("abs([1:1])", group, start, finish, isCall);
    EXPECT_EQ(group, "abs([1:1])");
    // For a call, start is the name's position minus 2: "max" at 7 gave 5 above, and "abs" at 1
    // gives -1.
    EXPECT_EQ(start, -1);

    // The variables still hold the previous match, so the empty text and 0 show that they are
    // reset.
    FindInnermostGroup("[1:1]+2", group, start, finish, isCall);
    EXPECT_EQ(group, "");
    EXPECT_EQ(finish, 0);
}

TEST(FormulaScanners, Operators) {
    char op = 0;
    int left = 0;
    int right = 0;
    EXPECT_EQ(FindMulDivOperator("[ym:1]*2+3", op, left, right), 7);
    EXPECT_EQ(op, '*');
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 8);
    EXPECT_EQ(FindPowerOperator("1+2^3^2", op, left, right), 4);
    EXPECT_EQ(left, 3);
    EXPECT_EQ(right, 7) << "a ^ does not end an operand";
    EXPECT_EQ(FindAddSubOperator("[1:2]-", op, left, right), 6);
    // With no right operand, right stays on the operator itself.
    EXPECT_EQ(right, 6);
    EXPECT_EQ(FindAddSubOperator("abs", op, left, right), 0);
    // The plain "[1:1]" is passed over; the match is the reference whose first number is negative.
    EXPECT_EQ(FindLogicalRef("[1:1]+[-1:12]*2"), "[-1:12]");
    EXPECT_EQ(FindLogicalRef("[1:1]+[-1:12"), "");
}

TEST(FormulaScanners, CollectsDistinctReferences) {
    EXPECT_EQ(CollectExprRefs("[1:2]+[1:2]*[4:ai7]", kRefsAddToArea), 2);
    const std::vector<std::string> refs = ExprRefsOf(kRefsAddToArea);
    // Collected references start at index 1, so two of them need a size of at least 3; stopping
    // here keeps the indexing below in range.
    ASSERT_GE(refs.size(), 3u);
    EXPECT_EQ(refs[1], "[1:2]");
    EXPECT_EQ(refs[2], "[4:ai7]");
    EXPECT_EQ(CollectExprRefs("[ym:1]+[1:1]", kRefsCurveLoading), 0)
        << "the scan stops at the first non-reference";
    // Unlike the area, this list starts at index 0.
    EXPECT_EQ(ListExprRefs("[3:1]*2-[3:2]"), (std::vector<std::string>{"[3:1]", "[3:2]"}));
}

}  // namespace
