// The rules of the language and character-set switch without a window: the tree font size that follows a
// character set, what each language item does on an English and on a Simplified Chinese system, hints that
// follow the chosen language on any system, and the table of texts the main window takes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/AppTestSupport.h"
#include "app/LanguageSwitch.h"
#include "app/WindowLanguage.h"
#include "model/LanguageIni.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

TEST(LanguageSwitch, TreeFontSizeFollowsTheCharacterSet) {
    const struct {
        uint8_t Size;
        int Charset;
        uint8_t Expected;
    } cases[] = {
        {8, 134, 10}, {9, 134, 10}, {10, 134, 10}, {12, 134, 12},  // GB2312: at least 10
        {10, 1, 8},   {9, 1, 8},    {6, 1, 8},     {12, 1, 12},    // others: 10 or less becomes 8
        {11, 0, 11},  {10, 204, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qor::TreeFontSizeForCharset(c.Size, c.Charset), c.Expected)
            << int(c.Size) << " with " << c.Charset;
}

TEST(LanguageSwitch, LanguageItemsSetTheCharacterSet) {
    constexpr int english = qor::LangIdEnglish;
    constexpr int simplified = qor::LangIdSimplifiedChinese;
    const struct {
        int16_t Current;
        int16_t Chosen;
        uint8_t Charset;
        int System;
        bool Switches;
        uint8_t NewCharset;
    } cases[] = {
        {0, 1, 1, english, true, 134},   // Chinese on an English system: GB2312
        {0, 2, 1, english, true, 134},   // Traditional too
        {1, 0, 134, english, true, 1},   // back to English: the default set
        {1, 3, 134, english, true, 1},   // the custom language: the default set
        {0, 1, 1, simplified, true, 1},  // a Simplified Chinese system keeps its set
        {0, 1, 204, simplified, true, 204}, {1, 1, 134, english, false, 1},  // the current language: nothing
        {3, 3, 1, english, false, 1},
    };
    for (const auto& c : cases) {
        const qor::TLanguageItemEffect effect =
            qor::LanguageItemEffect(c.Current, c.Chosen, c.Charset, c.System);
        EXPECT_EQ(effect.Switches, c.Switches) << c.Current << "->" << c.Chosen;
        if (c.Switches) {
            EXPECT_EQ(effect.Charset, c.NewCharset) << c.Current << "->" << c.Chosen;
        }
    }
}

class LanguageTexts : public AppTest {};

// Hints speak the chosen language on any system, as every other text; a menu caption made a dialog's title
// loses the "&" of its access key.
TEST_F(LanguageTexts, HintsAndTitlesFollowTheChosenLanguageOnAnySystem) {
    using S = qor::LangSection;
    qor::CurrentLang = 1;
    qor::UiCharset = 134;
    const QString chineseHint = qor::toQString(qor::LangText(1, S::ShowTip, 31), 1);
    ASSERT_NE(qor::toQString(qor::LangText(0, S::ShowTip, 31), 0), chineseHint);
    for (const int system : {qor::LangIdEnglish, qor::LangIdSimplifiedChinese}) {
        qor::SystemDefaultLanguageId = system;
        EXPECT_EQ(qor::HintText(S::ShowTip, 31), chineseHint) << system;
    }
    qor::CurrentLang = 0;
    EXPECT_EQ(qor::TitleText(S::File, 17), "Export all analysis data as Excel");  // "Export a&ll ..."
    qor::UiCharset = 1;
}

// A window's text shown from the table in one language is the same entry in the language of the moment, with
// the window's own ":" or "...", its line breaks and its access key; a text of no entry (data) stays.
TEST_F(LanguageTexts, AShownTableTextBecomesTheSameEntryInTheNewLanguage) {
    using S = qor::LangSection;
    const auto entry = [](int language, S section, int key) {
        return qor::toQString(qor::LangText(language, section, key), language);
    };
    const QString mean = entry(1, S::Label, 651);
    QString logicals = entry(1, S::Label, 19);
    logicals.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
    const struct {
        QString Shown;
        QString Expected;
    } cases[] = {
        {"Mean as target", mean},
        {"Mean as target:", mean + ":"},
        {"  Mean as target...", "  " + mean + "..."},
        {"Defined logicals\n[ double click name to trend ]", logicals},
        {"1008:Channel 3", "1008:Channel 3"},
        {"12.5", "12.5"},
    };
    qor::CurrentLang = 1;
    qor::UiCharset = 134;
    for (const auto& c : cases)
        EXPECT_EQ(qor::TextInCurrentLanguage(c.Shown, 0, 1).toStdString(), c.Expected.toStdString())
            << c.Shown.toStdString();
    // And back: the Chinese text of an entry is its English one again.
    qor::CurrentLang = 0;
    qor::UiCharset = 1;
    EXPECT_EQ(qor::TextInCurrentLanguage(mean + ":", 1, 134), "Mean as target:");
}

TEST(LanguageSwitch, TheTextTableNamesEveryComponentOnceAndOnlyExistingTexts) {
    std::set<std::pair<std::string, qor::TLangTextUse>> seen;
    int hints = 0;
    for (const qor::TLangTextTarget& target : qor::MainWindowLangTargets()) {
        EXPECT_GE(qor::langPosition(target.Section, target.Key), 0) << target.Component;
        EXPECT_TRUE(seen.emplace(target.Component, target.Use).second) << target.Component << " twice";
        const bool toolButton = std::string(target.Component).rfind("ToolButton", 0) == 0;
        EXPECT_EQ(toolButton, target.Use == qor::TLangTextUse::Hint) << target.Component;
        hints += target.Use == qor::TLangTextUse::Hint;
    }
    EXPECT_GT(hints, 40);
    EXPECT_GT(seen.size(), 200u);
}

}  // namespace
}  // namespace qortest::app
