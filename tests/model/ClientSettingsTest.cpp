/*
 * Tests how the client settings travel between the globals ClientSettings and CurrentLang and
 * QORClient.ini in the program folder. Reading is tried with no file, missing keys, odd numbers
 * and a file from another writer; saving is checked for key order, foreign content, failures and a
 * second window writing the same file. The order of calls matters: a start, load or save comes
 * first, then the change, then the save, because a save compares the settings with what this
 * window last knew. One further test covers the start-up globals and their hooks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/FileTypes.h"
#include "model/LanguageIni.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "platform/IniFile.h"
#include "platform/PlatformPaths.h"

namespace qor {
namespace {

// The program folder is a scratch folder; settings, language and locale are put back after each test.
class ClientSettingsTest : public ::testing::Test {
protected:
    // The globals are copied before they are replaced. ExeDir becomes the scratch folder, so calls
    // without a path use the same file as iniPath(). The fixed en_US locale keeps the machine's
    // own language out of the results.
    void SetUp() override {
        savedSettings_ = ClientSettings;
        savedLang_ = CurrentLang;
        savedExeDir_ = ExeDir;
        ClientSettings = TClientSettings{};
        CurrentLang = 0;
        ExeDir = scratch_.path().string();
        SetSystemLocaleSource([] { return std::string("en_US.UTF-8"); });
    }
    // GoogleTest runs this even after a failed ASSERT has left the test body, so the next test
    // does not inherit changed globals.
    void TearDown() override {
        SetSystemLocaleSource({});
        ClientSettings = savedSettings_;
        CurrentLang = savedLang_;
        ExeDir = savedExeDir_;
    }

    std::string iniPath() const { return scratch_.file("QORClient.ini"); }
    void writeIni(const std::string& text) const { qortest::writeText(iniPath(), text); }

    // GoogleTest builds a new fixture object for each test, so no test finds an ini file left by
    // another.
    qortest::ScratchDir scratch_;

private:
    TClientSettings savedSettings_;
    int16_t savedLang_ = 0;
    std::string savedExeDir_;
};

// The limits are tried from both sides: width 50 rises to 80 and 900 falls to 800, while height
// 700 falls to 600. The language 7 is out of range and gives 0.
TEST_F(ClientSettingsTest, FileWrittenByConfigparserIsClampedAndLanguageOutOfRangeIsEnglish) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    // With no file this locale would choose language 2. A result of 0 therefore shows that a bad
    // stored number gives English and not the system's language.
    SetSystemLocaleSource([] { return std::string("zh_TW.UTF-8"); });
    // configparser lower-cases the keys and writes "key = value" with LF line ends.
    const std::string script = scratch_.file("write_ini.py");
    // The script takes the ini path as its first argument and the width as its second, so one
    // script serves both rounds.
    qortest::writeText(script,
                       "import configparser, sys\n"
                       "c = configparser.ConfigParser()\n"
                       "c['Stat'] = {'GridHeight': '700'}\n"
                       "c['SignalTree'] = {'Width': sys.argv[2]}\n"
                       "c['System'] = {'Currentlang': '7'}\n"
                       "with open(sys.argv[1], 'w') as f:\n"
                       "    c.write(f)\n");
    for (const auto& [width, expectedWidth] : {std::pair{"50", 80}, std::pair{"900", 800}}) {
        // Starts at -1 so that a command that sets no exit code cannot pass for a success.
        int exitCode = -1;
        qortest::runCommand("python3 '" + script + "' '" + iniPath() + "' " + width, &exitCode);
        ASSERT_EQ(exitCode, 0);
        // Makes sure the file really holds the lower-case key with spaces around "=". Without this
        // the checks below would not prove that such a spelling is read.
        ASSERT_NE(qortest::readText(iniPath()).find("gridheight = 700"), std::string::npos);
        EXPECT_TRUE(ApplyClientSettingsAtStart());
        EXPECT_EQ(ClientSettings.StatGridHeight, 600);
        EXPECT_EQ(ClientSettings.TreePanelWidth, expectedWidth) << width;
        EXPECT_EQ(CurrentLang, 0);
    }
}

TEST_F(ClientSettingsTest, NoFileGivesDesignedLayoutAndTheSystemsLanguage) {
    SetSystemLocaleSource([] { return std::string("zh_TW.UTF-8"); });
    // Values unlike the designed ones, so the test fails if a start without a file merely leaves
    // the settings as they were.
    ClientSettings.TreePanelWidth = 500;
    ClientSettings.StatGridHeight = 20;
    ClientSettings.StatGridColWidths[3] = 7;
    EXPECT_FALSE(ApplyClientSettingsAtStart());
    EXPECT_EQ(CurrentLang, 2);
    // A fresh TClientSettings differs from the result only in its two Windows paths, which the
    // start maps to folders of this system.
    TClientSettings designed;
    designed.OnlineDataFolder = mapWindowsPath("c:\\qorOnlineData");
    designed.RecorderShare = mapWindowsPath("\\\\qorrecorder\\QOR");
    EXPECT_EQ(ClientSettings, designed);
    EXPECT_EQ(ClientSettings.OnlineDataFolder.find('\\'), std::string::npos);
    // The sizes with no file at all are 169 and 135. A file that exists but lacks the keys gives
    // 330 and 230 instead, as MissingKeysTakeTheirDefaults shows.
    EXPECT_EQ(ClientSettings.TreePanelWidth, 169);
    EXPECT_EQ(ClientSettings.StatGridHeight, 135);
    EXPECT_EQ(ClientSettings.DataDialogFolder, "");
    // The tool windows open where the program places them, and the first exit stores those places.
    EXPECT_EQ(ClientSettings.CrownBarPos, (TWindowPos{600, 50}));
    EXPECT_EQ(ClientSettings.FlatnessBarPos, (TWindowPos{50, 600}));
    EXPECT_EQ(ClientSettings.SpcWindowPos, (TWindowPos{300, 300}));
    ASSERT_TRUE(SaveClientIni());
    ClientSettings.CrownBarPos = {0, 0};
    ASSERT_TRUE(LoadClientIni());
    EXPECT_EQ(ClientSettings.CrownBarPos, (TWindowPos{600, 50}));
    // The save above made a file. It has to go, or the next start would find it, return true and
    // not ask the locale for the language.
    std::filesystem::remove(iniPath());

    SetSystemLocaleSource([] { return std::string("zh_CN"); });
    EXPECT_FALSE(ApplyClientSettingsAtStart());
    EXPECT_EQ(CurrentLang, 1);
}

TEST_F(ClientSettingsTest, MissingKeysTakeTheirDefaults) {
    // The file exists but holds none of the program's keys, so the load succeeds and each setting
    // has to come from its default.
    writeIni("; no settings yet\r\n[Other]\r\nx=1\r\n");
    CurrentLang = 2;  // the value before reading stays when "Currentlang" is missing
    ASSERT_TRUE(LoadClientIni());
    const TClientSettings& s = ClientSettings;
    EXPECT_EQ(s.TreePanelWidth, 330);
    EXPECT_EQ(s.StatGridHeight, 230);
    EXPECT_EQ(s.StatGridColWidths, DefaultStatGridColWidths);
    EXPECT_TRUE(s.OnlineRefreshPausing);
    EXPECT_FALSE(s.BarGraphOn);
    EXPECT_FALSE(s.VariableWidthFixed);
    EXPECT_EQ(s.YAutoScaleTimeMs, 600000.0);
    EXPECT_EQ(s.TreeFontSize, 8);
    EXPECT_EQ(s.UiCharset, 1);
    // A missing folder key gives the program folder, whereas with no file at all DataDialogFolder
    // stays empty.
    for (const std::string* folder : {&s.DataDialogFolder, &s.SearchDialogFolder, &s.AnalysisDialogFolder,
                                      &s.MimicDialogFolder, &s.LastConfigFolder, &s.ExportDialogFolder})
        EXPECT_EQ(*folder, ExeDir);
    EXPECT_EQ(s.CrownBarPos, (TWindowPos{600, 50}));
    EXPECT_EQ(s.FlatnessBarPos, (TWindowPos{50, 600}));
    EXPECT_EQ(s.SpcWindowPos, (TWindowPos{300, 300}));
    EXPECT_EQ(s.DataRangeStartPercent, 0.0f);
    EXPECT_EQ(s.DataRangeEndPercent, 100.0f);
    EXPECT_EQ(s.OnlineDataFolder, mapWindowsPath("c:\\qorOnlineData")) << "mapped where it is read";
    EXPECT_EQ(CurrentLang, 2);
}

TEST_F(ClientSettingsTest, ValuesKeepTheWidthOfTheirSettingAndTheLayoutIsClamped) {
    struct Case {
        const char* width;
        const char* height;
        int expectedWidth;
        int expectedHeight;
    };
    // The width is held to 80..800, the height only to 600 at most, so a height of 0 stays 0.
    // Hexadecimal is read: 0x1F4 is 500. Cutting to 16 bits comes before the limits: 65616 - 65536
    // = 80 is kept as 80, while limiting first would give 800.
    const Case cases[] = {
        {"2000", "900", 800, 600},   {"10", "599", 80, 599},    {"-5", "0", 800, 0},  // -5 is 65531
        {"0x1F4", "0x10", 500, 16},  {"abc", "12.7", 330, 230},  // not a number: the default
        {"65616", "70000", 80, 600},  // 65616 keeps 80 in 16 bits, 70000 keeps 4464
    };
    for (const Case& c : cases) {
        writeIni(std::string("[SignalTree]\r\nWidth=") + c.width + "\r\n[Stat]\r\nGridHeight=" + c.height +
                 "\r\n");
        ASSERT_TRUE(ApplyClientSettingsAtStart());
        EXPECT_EQ(ClientSettings.TreePanelWidth, c.expectedWidth) << c.width;
        EXPECT_EQ(ClientSettings.StatGridHeight, c.expectedHeight) << c.height;
    }

    // The font size keeps 8 bits: 300 - 256 = 44. The language keeps 16 bits, so 65537 becomes 1,
    // and 0x86 is 134.
    writeIni("[TreeView]\r\nfontSize=300\r\n[System]\r\nCharset=0x86\r\nCurrentlang=65537\r\n");
    ASSERT_TRUE(LoadClientIni());
    EXPECT_EQ(ClientSettings.TreeFontSize, 44);
    EXPECT_EQ(ClientSettings.UiCharset, 134);
    EXPECT_EQ(CurrentLang, 1);
}

// Booleans are read as numbers: whatever is not zero is true, so both 2 and -1 switch their
// setting on.
TEST_F(ClientSettingsTest, ColumnWidthsAndBooleans) {
    writeIni(
        "[Stat]\r\nGridColWidth1=120\r\nGridColWidth5=0\r\nGridColWidth30=65536\r\n"
        "[OnlineDataRefresh]\r\nPausing=yes\r\n[Indicator]\r\nIndicator=2\r\n"
        "[VarWidthFixed]\r\nVarWidthFixed=-1\r\n");
    ASSERT_TRUE(LoadClientIni());
    EXPECT_EQ(ClientSettings.StatGridColWidths[1], 120);
    EXPECT_EQ(ClientSettings.StatGridColWidths[5], 50);   // 0 becomes 50
    EXPECT_EQ(ClientSettings.StatGridColWidths[7], 55);   // missing: the default
    EXPECT_EQ(ClientSettings.StatGridColWidths[30], 50);  // 65536 is 0 in 16 bits
    EXPECT_TRUE(ClientSettings.OnlineRefreshPausing);     // "yes" is no number: the default
    EXPECT_TRUE(ClientSettings.BarGraphOn);
    EXPECT_TRUE(ClientSettings.VariableWidthFixed);

    // True is also the default of Pausing, so only a stored 0 shows that the key is read at all.
    writeIni("[OnlineDataRefresh]\r\nPausing=0\r\n");
    ASSERT_TRUE(LoadClientIni());
    EXPECT_FALSE(ClientSettings.OnlineRefreshPausing);
}

TEST_F(ClientSettingsTest, SavedSettingsLoadBackAndKeepTheOrderOfTheKeys) {
    TClientSettings& s = ClientSettings;
    s.TreePanelWidth = 412;
    s.StatGridHeight = 222;
    // Columns count from 1, and slot 0 is neither set here nor stored under a key. Each column
    // gets its own width, 61 for the first and 90 for column 30, so a mix-up of two columns would
    // show.
    for (int column = 1; column <= StatGridColumnCount; ++column)
        s.StatGridColWidths[column] = uint16_t(60 + column);
    s.OnlineRefreshPausing = false;
    s.BarGraphOn = true;
    s.VariableWidthFixed = true;
    s.YAutoScaleTimeMs = 123456.789;
    s.TreeFontSize = 11;
    s.UiCharset = 134;
    s.DataDialogFolder = "/data/plant 1";
    s.SearchDialogFolder = "/data/search";
    s.AnalysisDialogFolder = "/data/qor";
    s.MimicDialogFolder = "/data/\xC6\xC1";  // 8-bit names stay as they are
    s.LastConfigFolder = "/srv/config";
    // An empty folder has to come back empty. If its key were left out of the file, the load would
    // put ExeDir here.
    s.ExportDialogFolder = "";
    s.OnlineDataFolder = "d:\\live";
    s.CrownBarPos = {-20, 15};
    s.FlatnessBarPos = {1920, 1080};
    s.SpcWindowPos = {5, 6};
    // 12.5 and 87.25 are exact in binary, so the comparison after loading can ask for equality.
    s.DataRangeStartPercent = 12.5f;
    s.DataRangeEndPercent = 87.25f;
    CurrentLang = 3;
    TClientSettings saved = s;
    saved.OnlineDataFolder = mapWindowsPath("d:\\live");  // a Windows text is this system's folder once read
    saved.RecorderShare = mapWindowsPath(s.RecorderShare);

    // A successful save has to clear the text, or a caller would show the error of an earlier
    // attempt.
    std::string error = "stale";
    ASSERT_TRUE(SaveClientIni(&error));
    EXPECT_EQ(error, "");
    const std::string text = qortest::readText(iniPath());
    // rfind with position 0 matches only at the very start, so this also fixes the first section
    // and key of the file.
    EXPECT_EQ(text.rfind("[SignalTree]\r\nWidth=412\r\n", 0), 0u);
    EXPECT_NE(text.find("GridColWidth30=90\r\n"), std::string::npos);
    EXPECT_NE(text.find("Time=123456.789\r\n"), std::string::npos);

    // Every key once, in the order of the settings.
    std::vector<std::string> keys;
    // Steps from one CRLF to the next, which needs every line to end in one. Section headings hold
    // no "=" and are passed over.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        if (line.find('=') != std::string::npos) keys.push_back(line.substr(0, line.find('=')));
        start = end + 2;
    }
    std::vector<std::string> expected = {"Width", "GridHeight"};
    for (int column = 1; column <= StatGridColumnCount; ++column)
        expected.push_back("GridColWidth" + std::to_string(column));
    // Left and Top come three times, one pair for each of the three window places, so the names
    // are compared as a sequence and not as a set.
    for (const char* key :
         {"Pausing",      "Indicator",  "VarWidthFixed", "Time",          "fontSize",  "Charset",
          "StartPercent", "EndPercent", "Currentlang",   "dat",           "datSearch", "qor",
          "dmc",          "SignalTree", "datExport",     "RecorderShare", "Folder",    "Left",
          "Top",          "Left",       "Top",           "Left",          "Top"})
        expected.push_back(key);
    EXPECT_EQ(keys, expected);  // "System" keys join their section, which comes before "DefaultDir"

    // Both globals are reset first, so what is compared below can only have come from the file.
    ClientSettings = TClientSettings{};
    CurrentLang = 0;
    ASSERT_TRUE(LoadClientIni());
    EXPECT_EQ(ClientSettings, saved);
    EXPECT_EQ(CurrentLang, 3);
}

TEST_F(ClientSettingsTest, SavingKeepsOtherContentAndReportsFailure) {
    // The foreign comment and section stand before the program's own, and Width already has a
    // value. The save must replace that value where it stands and move nothing.
    writeIni("; kept\r\n[Mine]\r\nvalue=1\r\n[SignalTree]\r\nWidth=5\r\n");
    ClientSettings.TreePanelWidth = 300;
    ASSERT_TRUE(SaveClientIni());
    const std::string text = qortest::readText(iniPath());
    EXPECT_EQ(text.rfind("; kept\r\n[Mine]\r\nvalue=1\r\n[SignalTree]\r\nWidth=300\r\n", 0), 0u);

    // A folder name with a line break cannot be stored; the rest is written all the same.
    ClientSettings.DataDialogFolder = "/a\nb";
    // Changed together with the bad folder name, to show that one key that cannot be stored makes
    // the save return false without holding back the others.
    ClientSettings.TreePanelWidth = 301;
    std::string error;
    EXPECT_FALSE(SaveClientIni(&error));
    EXPECT_NE(error, "");
    EXPECT_NE(qortest::readText(iniPath()).find("Width=301\r\n"), std::string::npos);

    // "plain" is a file, so no path below it can be created, whatever rights the user running the
    // test has. The folder name is made valid again so that only the path can cause the failure.
    qortest::writeText(scratch_.file("plain"), "x");
    ClientSettings.DataDialogFolder = "/a";
    EXPECT_FALSE(SaveClientIni(scratch_.file("plain") + "/QORClient.ini", &error));
    EXPECT_NE(error, "");
}

TEST_F(ClientSettingsTest, InitAppGlobalsSetsSentinelsViewWindowAndHooks) {
    // File types are registered below this scratch folder instead of the user's own data folder,
    // and the cache update is replaced by a counter.
    qortest::ScratchDir dataHome;
    SetFileTypeDataHome(dataHome.path().string());
    int cacheUpdates = 0;
    SetFileTypeCacheUpdate([&](const std::string&, const std::string&) { ++cacheUpdates; });
    std::vector<std::string> calls;
    // The first hook records NullTime as it is when called. Comparing that with the final value
    // proves that the time is set before the hook runs, and the list also fixes the order of the
    // two hooks.
    SetAppGlobalsHooks(
        {[&] { calls.push_back("panel " + std::to_string(NullTime)); }, [&] { calls.push_back("writer"); }});
    NullTime = 0;
    FarFutureTime = 0;
    DataBeginTime = DataEndTime = 5;

    InitAppGlobals("");
    const double farFuture = FarFutureTime;
    const double nullTime = NullTime;
    EXPECT_GT(farFuture, 72000.0);  // 2099
    EXPECT_LT(nullTime, 33300.0);   // 1991
    // Begin takes the far future and end the null time, so the window starts inverted and holds no
    // time yet.
    EXPECT_EQ(DataBeginTime, farFuture);
    EXPECT_EQ(DataEndTime, nullTime);
    EXPECT_EQ(calls, (std::vector<std::string>{"panel " + std::to_string(nullTime), "writer"}));
    EXPECT_FALSE(std::filesystem::exists(dataHome.path() / "applications"));  // no program: no file types

    InitAppGlobals("/opt/qor/QORClient");
    EXPECT_TRUE(
        std::filesystem::exists(dataHome.path() / "applications" / "qorclient-qoranalyzer-datafile.desktop"));
    // The counter runs over both calls of InitAppGlobals, so this is the total and not the count
    // of the second call alone.
    EXPECT_EQ(cacheUpdates, 2);

    // The hooks and the counter refer to local variables of this test and TearDown does not clear
    // them, so they must be removed before the test returns. The checks above are EXPECT and not
    // ASSERT, so a failed one still leads here.
    SetAppGlobalsHooks({});
    SetFileTypeCacheUpdate({});
    SetFileTypeDataHome("");
}

// Two windows of the program on one program folder: a setting changed in one and saved at its exit is kept
// when the other, which did not touch it, exits later (it writes back only what it changed).
TEST_F(ClientSettingsTest, AnExitKeepsASettingThatAnotherWindowChangedAndSaved) {
    // The first save creates the file and sets what this window knows as stored: Pausing on.
    ClientSettings.OnlineRefreshPausing = true;
    ASSERT_TRUE(SaveClientIni(iniPath(), nullptr));
    // The other window unticks "refresh online data while paused" and exits.
    ASSERT_TRUE(writePrivateProfileString(iniPath(), "OnlineDataRefresh", "Pausing", "0"));
    // This window changed nothing and exits now.
    ASSERT_TRUE(SaveClientIni(iniPath(), nullptr));
    EXPECT_EQ(getPrivateProfileString(iniPath(), "OnlineDataRefresh", "Pausing", "?"), "0");
}

// The other window saves while this one runs; this one's exit goes over what the file holds then.
TEST_F(ClientSettingsTest, AnExitWritesOnlyWhatThisWindowChangedOverTheFileAsItIsNow) {
    struct Case {
        const char* name;
        bool startWithFile;  // this window found a settings file at its start
    };
    // Both kinds of start have to give the same result: with a file the comparison starts from the
    // values read, without one from the designed values.
    for (const Case& c : {Case{"file at start", true}, Case{"no file at start", false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(iniPath());
        ClientSettings = TClientSettings{};
        if (c.startWithFile) writeIni("[SignalTree]\r\nWidth=300\r\n[System]\r\nCharset=1\r\n");
        // The start has to run before the other window writes, because it fixes the values against
        // which the save looks for changes.
        ASSERT_EQ(ApplyClientSettingsAtStart(), c.startWithFile);
        // The other window: a key this one changes too, one this one leaves, one this program does not know.
        ASSERT_TRUE(writePrivateProfileString(iniPath(), "SignalTree", "Width", "500"));
        ASSERT_TRUE(writePrivateProfileString(iniPath(), "Indicator", "Indicator", "1"));
        ASSERT_TRUE(writePrivateProfileString(iniPath(), "Peer", "Mode", "\"as typed\""));
        // This window.
        ClientSettings.TreePanelWidth = 400;
        // Differs from the value at the start in both rounds, and the other window leaves this key
        // alone, so it has to reach the file.
        ClientSettings.UiCharset = 134;
        ASSERT_TRUE(SaveClientIni(iniPath(), nullptr));
        // When both windows changed a key, the later exit wins: 400 replaces 500.
        EXPECT_EQ(getPrivateProfileString(iniPath(), "SignalTree", "Width", "?"), "400") << "changed by both";
        EXPECT_EQ(getPrivateProfileString(iniPath(), "System", "Charset", "?"), "134");
        EXPECT_EQ(getPrivateProfileString(iniPath(), "Indicator", "Indicator", "?"), "1") << "the other's";
        // Looked up in the raw text, so the quotation marks are checked exactly as they are
        // stored.
        EXPECT_NE(qortest::readText(iniPath()).find("Mode=\"as typed\"\r\n"), std::string::npos);
        // Keys neither window wrote yet are filled in with this window's values.
        EXPECT_EQ(getPrivateProfileString(iniPath(), "Crown", "Left", "?"), "600");
    }
}

// A settings file removed while the program runs comes back whole, with this window's values.
TEST_F(ClientSettingsTest, AnExitRewritesEverySettingIntoAFileRemovedMeanwhile) {
    // Pausing and column 4 get values other than their defaults, so their return shows that this
    // window's values were written and not the defaults.
    writeIni("[OnlineDataRefresh]\r\nPausing=0\r\n[Stat]\r\nGridColWidth4=77\r\n[Peer]\r\nMode=1\r\n");
    ASSERT_TRUE(ApplyClientSettingsAtStart());
    const TClientSettings atStart = ClientSettings;
    ClientSettings.StatGridHeight = 211;
    std::filesystem::remove(iniPath());
    ASSERT_TRUE(SaveClientIni(iniPath(), nullptr));
    // This window never changed Pausing. It is written all the same, because the file no longer
    // holds the key.
    EXPECT_EQ(getPrivateProfileString(iniPath(), "OnlineDataRefresh", "Pausing", "?"), "0");
    EXPECT_EQ(getPrivateProfileString(iniPath(), "Stat", "GridColWidth4", "?"), "77");
    EXPECT_EQ(getPrivateProfileString(iniPath(), "Stat", "GridHeight", "?"), "211");
    // The foreign section was only in the removed file and is not among the settings, so it does
    // not come back.
    EXPECT_EQ(getPrivateProfileString(iniPath(), "Peer", "Mode", "gone"), "gone");
    ClientSettings = TClientSettings{};
    ASSERT_TRUE(LoadClientIni());
    // The settings read at the start plus the one change made since are what the new file must
    // give back.
    TClientSettings expected = atStart;
    expected.StatGridHeight = 211;
    EXPECT_EQ(ClientSettings, expected);
}

}  // namespace
}  // namespace qor
