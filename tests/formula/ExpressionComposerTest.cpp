#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "formula/editor/ExpressionComposer.h"
#include "formula/editor/FunctionHelp.h"
#include "formula/editor/LogicalDefFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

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
    // The time base is framed red exactly when its save refuses it: a small time base the rule takes is
    // stored as typed, so it is not red.
    for (const char* red : {"abc", "-1", "1e9", "0,5"})
        EXPECT_TRUE(qor::LogicalFieldRefuses(&qor::TLogicalDefFields::TBase, red)) << red;
    for (const char* white : {"", "  ", "0.0001", "0.005", "0.02", "10.000"})
        EXPECT_FALSE(qor::LogicalFieldRefuses(&qor::TLogicalDefFields::TBase, white)) << white;
}

// Lines of a help text (parted by CR LF) as the language shows them.
QStringList functionHelpLines(const std::string& entry, int language) {
    return qor::toQString(qor::FunctionHelpText(entry, language), language).split(QStringLiteral("\r\n"));
}

bool helpLineIsChinese(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF) return true;
    return false;
}

bool helpLineHasEnglishWords(const QString& text) {
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    return text.contains(word);
}

TEST(FunctionHelp, EntriesAndTheirHelpInEveryLanguage) {
    qor::InitLanguageTexts();
    const std::vector<std::string>& names = qor::LogicalFunctionNames();
    ASSERT_EQ(names.size(), 100u);
    EXPECT_EQ(names.front(), "+");
    EXPECT_EQ(names[9], "abs");
    EXPECT_EQ(names.back(), "CastIdCalc");

    // English: the system's own texts, found by the exact text of the entry.
    EXPECT_EQ(qor::FunctionHelpText("+", 0), "+\r\nAdd");
    EXPECT_EQ(
        qor::FunctionHelpText("Hold", 0),
        "Hold(\"Tag1\",\"Tag2\",\"constant3\")\r\nreturn \"Tag1\" if \"Tag2\" is equal to \"constant3\" "
        "\r\notherwise return 0.0");
    EXPECT_EQ(qor::FunctionHelpText("Timer", 0),
              "Timer(\"expr\",\"constant lowLimit\",\"constant UpLimit\")\r\nif expr>lowLimit and "
              "expr<UpLimit then return ValueLast+time base\r\nelse return 0\r\n\r\noffline");
    EXPECT_EQ(qor::FunctionHelpText("Sn", 0).rfind("iif(", 0), 0u);
    EXPECT_TRUE(qor::FunctionHelpText("hold", 0).empty()) << "found by the exact text";
    EXPECT_EQ(qor::FunctionHelpKey("hold"), -1);
    EXPECT_EQ(qor::FunctionHelpText("+", 1), "+\r\n\xBC\xD3");  // 加 in GBK

    // Every entry but the five FFT ones has its help in each language. A Chinese help keeps the call form
    // and the line layout of the English one, and writes in Chinese every line that holds English words.
    for (int language = 0; language < qor::BuiltInLanguageCount; ++language) {
        int withHelp = 0;
        for (const std::string& name : names) {
            const std::string text = qor::FunctionHelpText(name, language);
            const bool fft = name.rfind("FFT", 0) == 0;
            EXPECT_EQ(text.empty(), fft) << name << " in language " << language;
            withHelp += text.empty() ? 0 : 1;
            if (language == 0 || fft) continue;
            const QStringList english = functionHelpLines(name, 0);
            const QStringList lines = functionHelpLines(name, language);
            ASSERT_EQ(lines.size(), english.size()) << name << " in language " << language;
            EXPECT_EQ(lines[0], english[0]) << name << ": the call form as a formula writes it";
            EXPECT_NE(text, qor::FunctionHelpText(name, 0)) << name << " in language " << language;
            for (qsizetype line = 1; line < lines.size(); ++line) {
                if (!helpLineHasEnglishWords(english[line])) continue;
                EXPECT_TRUE(helpLineIsChinese(lines[line]))
                    << name << " in language " << language << ": " << lines[line].toStdString();
            }
        }
        EXPECT_EQ(withHelp, 95) << "language " << language;
    }
    // The two Chinese languages write their own characters.
    EXPECT_EQ(functionHelpLines("abs", 1)[1], QString::fromUtf8("返回 \"expr\" 的绝对值。"));
    EXPECT_EQ(functionHelpLines("abs", 2)[1], QString::fromUtf8("返回 \"expr\" 的絕對值。"));
}

}  // namespace
}  // namespace qortest::formula
