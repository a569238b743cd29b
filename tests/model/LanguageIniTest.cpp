#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/LanguageIni.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

using S = LangSection;

// The first Label key after the table's own texts that no text of this program fills (the program adds its
// own texts from 823 on).
int firstEmptyLabelKey() {
    int key = 823;
    while (key < 1000 && !LangTexts[0].Label[key].empty()) ++key;
    return key;
}

// Sets or clears environment variables for one test and puts the old values back.
class EnvironmentGuard {
public:
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const char* value) {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name.c_str(), value, 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Runs the test inside a scratch folder, as the program looks for language.ini in its working folder.
class WorkingFolder {
public:
    WorkingFolder() : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(scratch_.path());
    }
    ~WorkingFolder() { std::filesystem::current_path(old_); }
    const qortest::ScratchDir& scratch() const { return scratch_; }

private:
    qortest::ScratchDir scratch_;
    std::filesystem::path old_;
};

// The built-in texts, a marked custom language (to see what a load changes) and a fixed system locale.
class LanguageIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLang_ = CurrentLang;
        InitLanguageTexts();
        markCustomLanguage();
        SetSystemLocaleSource([] { return std::string("en_US.UTF-8"); });
    }
    void TearDown() override {
        SetSystemLocaleSource({});
        LangTexts[3] = TLangStr{};
        CurrentLang = savedLang_;
    }

    static void markCustomLanguage() {
        for (int position = 0; position < LangEntryCount; ++position) LangTexts[3].at(position) = "unchanged";
    }
    static bool customLanguageUnchanged() {
        for (int position = 0; position < LangEntryCount; ++position) {
            if (LangTexts[3].at(position) != "unchanged") return false;
        }
        return true;
    }

    // A language.ini with the 14 required sections, each holding key 0; extra text is appended.
    static std::string minimalIni(const std::string& extra = {}, const std::string& skipSection = {}) {
        std::string text;
        for (int s = 0; s < LangArraySectionCount; ++s) {
            const std::string name(langSectionInfo(langSectionAt(s)).name);
            if (name == skipSection) continue;
            text += "[" + name + "]\r\n0=" + name + " zero\r\n\r\n";
        }
        return text + extra;
    }

    int16_t savedLang_ = 0;
};

TEST_F(LanguageIniTest, TemplateHoldsTheEnglishTextsInTheirBlocks) {
    const std::string text = LanguageIniTemplate();
    EXPECT_EQ(text.rfind("[File]\r\n0=_&File\r\n1=_Shift down 5mil\r\n", 0), 0u);
    EXPECT_EQ(text.find('\xEF'), std::string::npos) << "no byte-order mark or other UTF-8";

    // 23 blocks in the table's order, each after an empty line; the five unlisted single strings are absent.
    const std::vector<std::string> blocks = {
        "File",    "Analysis", "Play",  "View",    "Record",    "Control", "GraphMode",   "Zoom",
        "Setup",   "Help",     "Popu",  "ShowTip", "Label",     "Message", "Corporation", "Contact",
        "Confirm", "Cancel",   "Close", "About",   "Copyright", "Comment", "SoftName"};
    size_t previous = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const std::string header = (i == 0 ? "" : "\r\n\r\n") + ("[" + blocks[i] + "]\r\n");
        const size_t found = text.find(header, previous);
        ASSERT_NE(found, std::string::npos) << blocks[i];
        previous = found + 1;
    }
    for (const char* absent : {"[Set]", "[Send]", "[OpenPort]", "[ClosePort]", "[Exit]"})
        EXPECT_EQ(text.find(std::string("\r\n") + absent + "\r\n"), std::string::npos) << absent;

    // Every key of a section has a line, the empty ones too; a CR LF pair in a text becomes "<CR>" and a bare
    // line feed; single strings keep their text in key 0.
    const int empty = firstEmptyLabelKey();
    EXPECT_NE(text.find("\r\n" + std::to_string(empty - 1) + "=_" + LangTexts[0].Label[empty - 1] + "\r\n" +
                        std::to_string(empty) + "=_\r\n"),
              std::string::npos);
    // The grown keys follow the record's in the Label block.
    EXPECT_NE(text.find("\r\n1000=_" + LangTexts[0].Label[1000] + "\r\n1001=_"), std::string::npos);
    // Then the function help of the logical editor, its lines parted by "<CR>", and the texts of the windows
    // after it.
    EXPECT_NE(
        text.find("\r\n1399=_CastIdCalc(\"expr1\",\"expr2\",constant,\"expr4\")<CR>return the slab Id<CR>"),
        std::string::npos);
    EXPECT_NE(text.find("<CR><CR>offline\r\n1400=_"), std::string::npos);
    // The last Label key ends the section, before the Message section.
    const size_t lastLabel = text.find("\r\n1410=_");
    EXPECT_NE(lastLabel, std::string::npos);
    EXPECT_EQ(text.find("\r\n1411="), std::string::npos);
    EXPECT_LT(lastLabel, text.find("\r\n[Message]\r\n"));
    EXPECT_NE(text.find("\r\n120=_" + LangTexts[0].Message[120] + "\r\n\r\n[Corporation]\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n265=_Calibration method\xA3\xBA<CR>\n1 Set k"), std::string::npos);
    EXPECT_NE(text.find("\r\n31=_ is not a QOR data file!\r\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("[SoftName]\r\n0=_QORClient\r\n\r\n"));
}

TEST_F(LanguageIniTest, TemplateIsEnglishWhateverLanguageIsInUse) {
    CurrentLang = 0;
    const std::string english = LanguageIniTemplate();
    CurrentLang = 2;
    EXPECT_EQ(LanguageIniTemplate(), english);
}

TEST_F(LanguageIniTest, ExportedFileLoadsBackAsUnderscoredEnglish) {
    WorkingFolder folder;
    ASSERT_TRUE(ExportLanguageIni());
    const std::string fileName = folder.scratch().file("language.ini");
    EXPECT_EQ(qortest::readText(fileName), LanguageIniTemplate());
    ASSERT_TRUE(LoadLanguageIni(fileName));

    const TLangStr& english = LangTexts[0];
    const TLangStr& custom = LangTexts[3];
    for (int position = 0; position < LangEntryCount; ++position) {
        const LangKey key = *langKeyAt(position);
        if (key.section == S::Set || key.section == S::Send || key.section == S::OpenPort ||
            key.section == S::ClosePort || key.section == S::Exit) {
            EXPECT_EQ(custom.at(position), "unchanged") << position;  // no block, never written
            continue;
        }
        const std::string& text = english.at(position);
        if (text.find_first_of("\r\n") != std::string::npos) continue;  // checked below
        std::string expected = "_" + text;
        while (expected.back() == ' ' || expected.back() == '\t') expected.pop_back();  // values are trimmed
        EXPECT_EQ(custom.at(position), expected) << position;
    }
    EXPECT_EQ(custom.Label[firstEmptyLabelKey()], "_");
    EXPECT_EQ(custom.Play[1], "_Go begin                      Home");
    EXPECT_EQ(custom.Message[31], "_ is not a QOR data file!");
    // A multi-line text keeps the part before its first line feed, its carriage return restored.
    EXPECT_EQ(custom.Label[265], "_Calibration method\xA3\xBA\r");
}

TEST_F(LanguageIniTest, LoadReadsTranslationsAndFillsGapsWithEnglish) {
    qortest::ScratchDir scratch;
    const std::string fileName = scratch.file("language.ini");
    const std::string longText(3000, 'x');
    qortest::writeText(fileName, minimalIni("[message]\r\n"
                                            "26=Erste<CR>Zweite\r\n"
                                            "07=leading zero\r\n"
                                            "8=  \"quoted\"  \r\n"
                                            "9=" +
                                            longText +
                                            "\r\n"
                                            "[SoftName]\r\n0=Mein<CR>Programm\r\n"
                                            "[About]\r\n"));
    ASSERT_TRUE(LoadLanguageIni(fileName));
    const TLangStr& custom = LangTexts[3];
    const TLangStr& english = LangTexts[0];
    EXPECT_EQ(custom.File[0], "File zero");
    EXPECT_EQ(custom.Message[0], "Message zero");  // the first [Message] block holds key 0
    EXPECT_EQ(custom.File[1], english.File[1]);    // missing key: English
    // The second [message] block is hidden behind the first: its keys take English too.
    EXPECT_EQ(custom.Message[26], english.Message[26]);
    EXPECT_EQ(custom.Message[7], english.Message[7]);
    EXPECT_EQ(custom.SoftName, "Mein<CR>Programm");  // single strings keep "<CR>"
    EXPECT_EQ(custom.About, english.About);          // a block without keys: English
    EXPECT_EQ(custom.Corporation, english.Corporation);
    EXPECT_EQ(custom.Set, "unchanged");

    // Keys in a section of their own: "<CR>" becomes a carriage return, "07" is not key 7, quotes are
    // dropped and long values cut.
    qortest::writeText(fileName, minimalIni("", "Message") +
                                     "[MESSAGE]\r\n"
                                     "26=Erste<CR>Zweite<cr>\r\n"
                                     "07=leading zero\r\n"
                                     "8=  \"quoted\"  \r\n"
                                     "9=" +
                                     longText + "\r\n");
    ASSERT_TRUE(LoadLanguageIni(fileName));
    EXPECT_EQ(custom.Message[26], "Erste\rZweite<cr>");
    EXPECT_EQ(custom.Message[7], english.Message[7]);
    EXPECT_EQ(custom.Message[8], "quoted");
    EXPECT_EQ(custom.Message[9], std::string(2047, 'x'));
}

TEST_F(LanguageIniTest, RefusedFilesLeaveTheCustomLanguageUnchanged) {
    qortest::ScratchDir scratch;
    const std::string fileName = scratch.file("language.ini");
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"a section missing", minimalIni({}, "ShowTip")},
        {"a section header without keys", minimalIni({}, "File") + "[File]\r\n; nothing here\r\n"},
        {"an empty file", ""},
    };
    for (const Case& c : cases) {
        qortest::writeText(fileName, c.content);
        EXPECT_FALSE(LoadLanguageIni(fileName)) << c.what;
        EXPECT_TRUE(customLanguageUnchanged()) << c.what;
    }
    EXPECT_FALSE(LoadLanguageIni(scratch.file("missing.ini")));
    EXPECT_TRUE(customLanguageUnchanged());
}

TEST_F(LanguageIniTest, ExportIntoAnUnwritablePlaceFailsWithoutAFile) {
    qortest::ScratchDir scratch;
    qortest::writeText(scratch.file("plain"), "x");
    EXPECT_FALSE(ExportLanguageIni(scratch.file("plain") + "/language.ini"));
    EXPECT_FALSE(ExportLanguageIni(scratch.file("no-such-folder") + "/language.ini"));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("no-such-folder")));
}

TEST(CharsetNames, ListAndValuesMapBothWays) {
    EXPECT_EQ(CharsetNames.front().Name, "ANSI_CHARSET");
    EXPECT_EQ(CharsetNames[7].Name, "GB2312_CHARSET");
    EXPECT_EQ(CharsetNames[7].Value, 134);
    EXPECT_EQ(CharsetNames[8].Value, 136);
    EXPECT_EQ(CharsetNames.back().Name, "OEM_CHARSET");
    EXPECT_EQ(CharsetNames.back().Value, 255);
    for (int i = 0; i < CharsetNameCount; ++i) EXPECT_EQ(CharsetListIndex(CharsetValueAt(i)), i);
    EXPECT_EQ(CharsetListIndex(3), -1);
    EXPECT_EQ(CharsetValueAt(-1), -1);
    EXPECT_EQ(CharsetValueAt(CharsetNameCount), -1);
}

TEST(SystemLanguage, LocaleNamesGiveLanguageIdentifiers) {
    const std::pair<const char*, int> cases[] = {
        {"zh_CN.UTF-8", 2052},
        {"zh_CN", 2052},
        {"zh-CN", 2052},
        {"zh_cn.gb18030", 2052},
        {"zh_TW.UTF-8", 1028},
        {"zh_HK.BIG5-HKSCS", 1028},
        {"zh-Hant-TW", 1028},
        {"zh_TW@radical", 1028},
        {"zh_SG", 1033},
        {"zh", 1033},
        {"zhx_CN", 1033},
        {"en_US.UTF-8", 1033},
        {"de_DE@euro", 1033},
        {"C", 1033},
        {"", 1033},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(LangIdFromLocaleName(name), id) << name;
    EXPECT_EQ(LanguageOfLangId(2052), 1);
    EXPECT_EQ(LanguageOfLangId(1028), 2);
    EXPECT_EQ(LanguageOfLangId(3076), 0);
    EXPECT_EQ(LanguageOfLangId(1033), 0);
}

TEST(SystemLanguage, EnvironmentDecidesLikeGettext) {
    SetSystemLocaleSource({});
    EnvironmentGuard env;
    env.set("LANGUAGE", "zh_TW:en");
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", nullptr);
    env.set("LANG", "en_US.UTF-8");
    EXPECT_EQ(SystemLocaleName(), "zh_TW");
    EXPECT_EQ(SystemDefaultLangId(), 1028);

    env.set("LC_ALL", "C");  // the C locale turns LANGUAGE off
    EXPECT_EQ(SystemLocaleName(), "C");

    env.set("LANGUAGE", nullptr);
    env.set("LC_ALL", nullptr);
    env.set("LC_MESSAGES", "zh_CN.UTF-8");
    EXPECT_EQ(SystemDefaultLangId(), 2052);

    SetSystemLocaleSource([] { return std::string("zh_HK"); });
    EXPECT_EQ(SystemDefaultLangId(), 1028);
    SetSystemLocaleSource({});
}

TEST_F(LanguageIniTest, StartupChoiceFollowsSavedLanguageFileAndSystem) {
    qortest::ScratchDir withValidFile;
    qortest::writeText(withValidFile.file("language.ini"), minimalIni());
    qortest::ScratchDir withRefusedFile;
    qortest::writeText(withRefusedFile.file("language.ini"), minimalIni({}, "Label"));
    qortest::ScratchDir withoutFile;
    std::filesystem::create_directory(withoutFile.file("language.ini"));  // a folder is not the file

    struct Case {
        std::optional<int16_t> saved;
        std::string locale;
        const qortest::ScratchDir* folder;
        int16_t expected;
        bool loaded;
    };
    const Case cases[] = {
        {std::nullopt, "zh_CN.UTF-8", &withValidFile, 1, false},  // no settings: the system decides
        {std::nullopt, "zh_TW.UTF-8", &withValidFile, 2, false},
        {std::nullopt, "fr_FR", &withValidFile, 0, false},
        {0, "zh_CN", &withValidFile, 0, false},  // a saved (or missing-key) 0 stands
        {1, "en_US", &withValidFile, 1, false},
        {2, "zh_CN", &withValidFile, 2, false},
        {5, "zh_CN", &withValidFile, 0, false},  // out of range: English, whatever the system
        {-1, "zh_TW", &withValidFile, 0, false},
        {7, "zh_TW", &withValidFile, 0, false},
        {3, "zh_CN", &withValidFile, 3, true},
        {3, "zh_TW", &withoutFile, 2, false},      // custom language without its file: the system decides
        {3, "zh_CN", &withRefusedFile, 0, false},  // refused file: English, not empty captions
    };
    for (const Case& c : cases) {
        markCustomLanguage();
        CurrentLang = 9;
        SetSystemLocaleSource([locale = c.locale] { return locale; });
        const int16_t chosen = ChooseStartupLanguage(c.saved, c.folder->path().string());
        const std::string label = (c.saved ? std::to_string(*c.saved) : "none") + " " + c.locale;
        EXPECT_EQ(chosen, c.expected) << label;
        EXPECT_EQ(CurrentLang, c.expected) << label;
        EXPECT_EQ(LangTexts[3].File[0], c.loaded ? "File zero" : "unchanged") << label;
    }
}

TEST_F(LanguageIniTest, StartupChoiceLooksInTheWorkingFolder) {
    WorkingFolder folder;
    qortest::writeText(folder.scratch().file("language.ini"), minimalIni());
    EXPECT_EQ(ChooseStartupLanguage(int16_t{3}), 3);
    EXPECT_EQ(LangTexts[3].Label[0], "Label zero");
}

}  // namespace
}  // namespace qor
