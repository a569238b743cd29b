// The code the source scans read: comments out, lines kept, literals as each scan needs them.
#include <gtest/gtest.h>

#include <string>

#include "main/CodeOnly.h"

namespace qortest {
namespace {

// Compares the whole returned text for each small source, so a lost line end or blank fails just
// like a comment left in.
TEST(CodeOnly, TakesOutCommentsAndTreatsLiteralsAsAsked) {
    struct TCase {
        std::string Source;
        CodeOnlyChoices Choices;
        std::string Code;
    };
    // A // inside a literal starts no comment: "(//" becomes three blanks when blanked, nothing
    // when emptied. The quotes in 3'000'000 open no literal, the raw string runs past )" to )x",
    // and an unclosed string ends at its line end.
    const TCase cases[] = {
        {"a; // b\nc; /* d\ne */ f;", {}, "a; \nc; \n f;"},
        {"x(\"(//\"); y('\\'');", {}, "x(\"(//\"); y('\\'');"},
        {"x(\"(//\"); y('\\'');", {LiteralContents::Blanked}, "x(\"   \"); y('  ');"},
        {"x(\"(//\"); y('\\'');", {LiteralContents::Emptied}, "x(\"\"); y('');"},
        {"n = 3'000'000; s(\"a\");", {LiteralContents::Emptied}, "n = 3'000'000; s(\"\");"},
        {"r(R\"x(a \")\" b)x\"); t;", {LiteralContents::Emptied}, "r(R\"\"); t;"},
        {"#include \"a.h\"\n  #define B 1\nc;", {LiteralContents::Kept, false}, "\n  \nc;"},
        {"#include \"a.h\"\nc;", {}, "#include \"a.h\"\nc;"},
        {"s(\"open\nt;", {LiteralContents::Blanked}, "s(\"    \nt;"},
    };
    // Streaming the source shows which row failed; EXPECT lets later rows still run.
    for (const TCase& each : cases) EXPECT_EQ(CodeOnly(each.Source, each.Choices), each.Code) << each.Source;
}

}  // namespace
}  // namespace qortest
