/*
 * Checks the interface texts from three sides: the layout that maps a section and key to one flat
 * position, the parser and loader that turn UTF-8 text files into language records, and the
 * built-in texts themselves. The loader stores a text as the bytes of its language's code page,
 * GBK for the two Chinese ones, so expected Chinese texts are converted before they are compared.
 * The tests of the built-in texts share the global LangTexts and CurrentLang, which their fixture
 * sets up again before each test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <set>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/LangTextData.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qor {
namespace {

using S = LangSection;

// Literals in this source are UTF-8 while the Chinese tables hold GBK bytes, so an expected text
// has to pass through here before it is compared.
std::string gbk(const char* utf8) {
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(QString::fromUtf8(utf8));
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Qt's decoder and the program's own check must both agree. The Stateless flag makes a double-byte
// character cut off at the end count as an error; without it the decoder would keep the first byte
// and wait for more input.
bool isValidGbk(const std::string& bytes) {
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The qualified name reaches the function declared in qor itself. The bare name would find
    // this helper first and recurse without end.
    return !decoder.hasError() && qor::isValidGbk(bytes);
}

// The position must lie inside the record, from 0 to LangEntryCount - 1, because the looked-up key
// is used without a check.
std::string describe(int position) {
    std::optional<LangKey> key = langKeyAt(position);
    return std::string(langSectionInfo(key->section).name) + " " + std::to_string(key->key);
}

// Fills the built-in languages again before each test, as other tests may change the table.
class LangTextsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLang_ = CurrentLang;
        // Lookups that name no language follow CurrentLang, so each test starts in English.
        CurrentLang = 0;
        InitLanguageTexts();
    }
    // Only the language choice is put back. The texts stay as the test left them, and the next
    // SetUp fills the built-in languages again.
    void TearDown() override { CurrentLang = savedLang_; }

private:
    int16_t savedLang_ = 0;
};

// Texts can be addressed by a bare position, so a section that grew or moved would shift the ones
// behind it and make fixed positions such as 1269 name another text.
TEST(LangLayout, SectionsKeepTheirOrderSizesAndPositions) {
    // The 14 array sections add up to 1774 entries. With the 14 single strings, which have one
    // entry each, that makes the 1788 checked at the end.
    const int sizes[LangArraySectionCount] = {31, 1, 10, 13, 6, 13, 5, 4, 16, 8, 79, 56, 1411, 121};
    TLangStr record;
    for (int s = 0; s < LangSectionCount; ++s) {
        const int expected = s < LangArraySectionCount ? sizes[s] : 1;
        EXPECT_EQ(record.section(langSectionAt(s)).size(), static_cast<size_t>(expected))
            << langSectionInfo(langSectionAt(s)).name;
    }
    EXPECT_EQ(record.Message.size(), 121u);
    EXPECT_EQ(record.Label.size(), 1411u);  // keys 0..1000 in the record, 1001..1410 after it

    struct Case {
        LangSection section;
        int key;
        int position;
    };
    // A section starts where the one before it ends: File covers 0 to 30, Analysis 31, Play 32 to
    // 41. Label is the exception, as it is split. Keys 0 to 1000 lie at 242 to 1242, then come
    // Message up to 1363 and the single strings up to 1377, and key 1001 goes on at 1378. Above
    // key 1000 the position is therefore the key plus 377, for example 1229 + 377 = 1606.
    const Case cases[] = {
        {S::File, 0, 0},         {S::File, 30, 30},      {S::Analysis, 0, 31},   {S::Play, 0, 32},
        {S::Play, 9, 41},        {S::View, 0, 42},       {S::View, 12, 54},      {S::Record, 0, 55},
        {S::Record, 5, 60},      {S::Control, 0, 61},    {S::Control, 12, 73},   {S::GraphMode, 0, 74},
        {S::GraphMode, 4, 78},   {S::Zoom, 0, 79},       {S::Zoom, 3, 82},       {S::Setup, 0, 83},
        {S::Setup, 15, 98},      {S::Help, 0, 99},       {S::Help, 7, 106},      {S::Popu, 0, 107},
        {S::Popu, 78, 185},      {S::ShowTip, 0, 186},   {S::ShowTip, 55, 241},  {S::Label, 0, 242},
        {S::Label, 739, 981},    {S::Label, 1000, 1242}, {S::Message, 0, 1243},  {S::Message, 26, 1269},
        {S::Message, 120, 1363}, {S::Label, 1001, 1378}, {S::Label, 1229, 1606}, {S::Label, 1410, 1787},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(langPosition(c.section, c.key), c.position);
        // The way back has to undo the split as well: position 1606 must give Label 1229, not a
        // key counted on from 1242.
        std::optional<LangKey> back = langKeyAt(c.position);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->section, c.section);
        EXPECT_EQ(back->key, c.key);
        // Addresses are compared, not texts. All strings of a fresh record are empty, so equal
        // contents would prove nothing.
        EXPECT_EQ(&record.at(c.position), &record.entry(c.section, c.key));
    }

    // The single strings in their order at 1364..1377, and their member fields.
    const std::string* singles[] = {
        &record.Corporation, &record.Contact,   &record.Confirm, &record.Set,     &record.Send,
        &record.OpenPort,    &record.ClosePort, &record.Cancel,  &record.Close,   &record.Exit,
        &record.About,       &record.Copyright, &record.Comment, &record.SoftName};
    // Must stay in the same order as the pointers above, since one index runs through both lists.
    const char* names[] = {"Corporation", "Contact", "Confirm", "Set",   "Send",      "OpenPort", "ClosePort",
                           "Cancel",      "Close",   "Exit",    "About", "Copyright", "Comment",  "SoftName"};
    for (int i = 0; i < 14; ++i) {
        std::optional<LangSection> section = findLangSection(names[i]);
        ASSERT_TRUE(section) << names[i];
        EXPECT_TRUE(isSingleString(*section));
        EXPECT_EQ(langPosition(*section, 0), 1364 + i);
        EXPECT_EQ(&record.at(1364 + i), singles[i]);
    }
    // Message starts at 1243 and 1243 + 26 = 1269; in the same way Label gives 242 + 739 = 981.
    EXPECT_EQ(&record.at(1269), &record.Message[26]);
    EXPECT_EQ(&record.at(981), &record.Label[739]);

    // Every position is its own string.
    std::set<const std::string*> distinct;
    // Collects addresses, so two positions sharing one string would leave the set smaller than the
    // entry count.
    for (int p = 0; p < LangEntryCount; ++p) distinct.insert(&record.at(p));
    EXPECT_EQ(distinct.size(), static_cast<size_t>(LangEntryCount));

    // Outside the record.
    EXPECT_EQ(langPosition(S::File, 31), -1);
    EXPECT_EQ(langPosition(S::SoftName, 1), -1);
    EXPECT_EQ(langPosition(S::Message, -1), -1);
    EXPECT_FALSE(langKeyAt(-1));
    EXPECT_FALSE(langKeyAt(LangEntryCount));
    // langPosition can answer -1 and langKeyAt an empty optional, but these two return references
    // and have nothing to refer to, so they throw.
    EXPECT_THROW(record.at(LangEntryCount), std::out_of_range);
    EXPECT_THROW(record.entry(S::Label, 1411), std::out_of_range);
    EXPECT_EQ(LangEntryCount, 1788);
    // Section names are case-sensitive: File is known, file is not.
    EXPECT_FALSE(findLangSection("file"));
    EXPECT_FALSE(findLangSection(""));
}

// An entry is a section, a key and a quoted text, parted by tabs. The content gathers what has to
// be accepted: comment, empty and blank-only lines are skipped, a carriage return before the line
// break is dropped, an empty text still counts as an entry, and the last line needs no line break.
TEST(LangTextFileParse, DecodesEscapesAndKeepsBlanks) {
    const std::string content =
        "# comment line\n"
        "\n"
        "Play\t1\t\"Go begin    Home\"\n"
        "Message\t31\t\" is not a QOR data file!\"\r\n"
        "Record\t2\t\"&Create \\\"c:\\\\qorOnlineData\\\\\\\"\"\n"
        "Label\t265\t\"a\\r\\nb\\rc\\nd\"\n"
        "SoftName\t0\t\"\"\n"
        "   \t \n"
        "Setup\t6\t\"Set time interval to \"";
    LangTextFile parsed = ParseLangTextFile(content, "x.txt");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    ASSERT_EQ(parsed.entries.size(), 6u);
    EXPECT_EQ(parsed.entries[0].text, "Go begin    Home");
    EXPECT_EQ(parsed.entries[0].section, S::Play);
    EXPECT_EQ(parsed.entries[0].key, 1);
    EXPECT_EQ(parsed.entries[0].line, 3);
    EXPECT_EQ(parsed.entries[1].text, " is not a QOR data file!");
    // Before the line break the file holds three backslashes and two quotes. They read as an
    // escaped backslash, an escaped quote and the closing quote, so the text ends in a backslash
    // and a quote.
    EXPECT_EQ(parsed.entries[2].text, "&Create \"c:\\qorOnlineData\\\"");
    EXPECT_EQ(parsed.entries[3].text, "a\r\nb\rc\nd");
    EXPECT_EQ(parsed.entries[4].section, S::SoftName);
    EXPECT_EQ(parsed.entries[4].text, "");
    EXPECT_EQ(parsed.entries[5].text, "Set time interval to ");
}

// Each bad line is parsed on its own, so the single problem expected can come only from it.
TEST(LangTextFileParse, ReportsEveryMalformedLineWithItsPlace) {
    const char* badLines[] = {
        "File 0 \"&File\"",    // blanks instead of tabs
        "File\t0",             // no text field
        "Files\t0\t\"x\"",     // unknown section
        "file\t0\t\"x\"",      // names are case-sensitive
        "File\t31\t\"x\"",     // key beyond the section
        "SoftName\t1\t\"x\"",  // a single string has key 0 only
        "File\t-1\t\"x\"",     // negative key
        "File\tx\t\"x\"",      // key not a number
        "File\t\t\"x\"",       // empty key
        "File\t0\tx",          // text without quotes
        "File\t0\t\"x",        // no closing quote
        "File\t0\t\"x\" ",     // something after the closing quote
        "File\t0\t\"a\"b\"",   // bare quote inside
        "File\t0\t\"a\\tb\"",  // unknown escape
        "File\t0\t\"a\\\"",    // the closing quote escaped away
        "File\t0\t\"",         // one quote only
    };
    for (const char* line : badLines) {
        LangTextFile parsed = ParseLangTextFile(std::string("# head\n") + line + "\n", "zh-Hans.menus.txt");
        EXPECT_TRUE(parsed.entries.empty()) << line;
        // Has to be an ASSERT, because the next check reads the first problem.
        ASSERT_EQ(parsed.problems.size(), 1u) << line;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(parsed.problems[0].rfind("zh-Hans.menus.txt:2: ", 0), 0u) << parsed.problems[0];
    }
}

// Five small files hold one kind of trouble each or none, and the loader has to go on past every
// problem and still fill in what is usable.
TEST(LangTextLoad, FindsDuplicatesForeignFilesAndUnstorableCharacters) {
    qortest::ScratchDir dir;
    qortest::writeText(dir.file("en.a.txt"),
                       "File\t0\t\"&File\"\nLabel\t265\t\"method\xEF\xBC\x9A\\r\\n1\"\n");
    qortest::writeText(dir.file("en.b.txt"), "File\t0\t\"&File again\"\nFile\t1\t\"\xE6\x96\x87\"\n");
    qortest::writeText(dir.file("zh-Hans.a.txt"), "File\t0\t\"\xE6\x96\x87\xE4\xBB\xB6(&F)\"\n");
    // The first text is valid UTF-8 for a character outside GBK, the second a lone byte that is no
    // UTF-8 at all. The two must be told apart in the reports.
    qortest::writeText(dir.file("zh-Hant.a.txt"), "File\t0\t\"\xF0\x9F\x98\x80\"\nFile\t2\t\"\xFF\"\n");
    qortest::writeText(dir.file("fr.a.txt"), "File\t0\t\"Fichier\"\n");

    BuiltInTexts texts = LoadBuiltInTexts(dir.path().string());
    // The French file belongs to no language and is not counted, which leaves 4 of the 5.
    EXPECT_EQ(texts.fileCount, 4);
    const std::vector<std::string> expected = {
        "en.b.txt:1: File 0 is given twice for this language",
        "en.b.txt:2: File 1 holds a character that Windows-1252 cannot store",
        "fr.a.txt: the name belongs to no language (en, zh-Hans, zh-Hant)",
        "zh-Hant.a.txt:1: File 0 holds a character that GBK cannot store",
        "zh-Hant.a.txt:2: File 2 is not valid UTF-8",
    };
    // The whole list is compared, so the order counts as well: by file name, then by line.
    EXPECT_EQ(texts.problems, expected);
    EXPECT_EQ(texts.languages[0].File[0], "&File");                   // the first one stands
    EXPECT_EQ(texts.languages[0].Label[265], "method\xA3\xBA\r\n1");  // full-width colon as GBK bytes
    EXPECT_EQ(texts.languages[1].File[0], gbk("文件(&F)"));
    // A text that cannot be stored leaves its entry empty instead of being stored in part.
    EXPECT_EQ(texts.languages[2].File[0], "");

    // A folder that does not exist is reported as one problem and does not pass as an empty set of
    // texts.
    EXPECT_EQ(LoadBuiltInTexts((dir.path() / "none").string()).problems.size(), 1u);
}

// Language 0 is stored in Windows-1252, where é is the byte E9 and the euro sign 80. A full-width
// colon has no place there and goes in as its two GBK bytes A3 BA, while an ordinary Chinese
// character makes the call fail.
TEST(LangTextLoad, EnglishCodePageKeepsOnlyFullWidthFormsAsGbk) {
    std::string out;
    EXPECT_TRUE(EncodeLangText("caf\xC3\xA9 \xE2\x82\xAC", 0, out));  // é and € exist in Windows-1252
    EXPECT_EQ(out, "caf\xE9 \x80");
    EXPECT_TRUE(EncodeLangText("a\xEF\xBC\x9A", 0, out));
    EXPECT_EQ(out, "a\xA3\xBA");
    EXPECT_FALSE(EncodeLangText("\xE6\x96\x87", 0, out));  // a Chinese character in an English text
    EXPECT_FALSE(EncodeLangText("\xC3", 1, out));          // not UTF-8
    EXPECT_FALSE(EncodeLangText("x", 3, out));             // not a built-in language
}

TEST_F(LangTextsTest, EveryResourceFileParsesCleanly) {
    const BuiltInTexts& texts = BuiltInTextsFromResources();
    // Every data file of the source folder is built in (a file left out of lang.qrc would never be read).
    const QDir sourceFolder(QStringLiteral(QOR_TEST_SOURCE_DIR "/../model/lang"));
    const QStringList sourceFiles = sourceFolder.entryList({QStringLiteral("*.txt")}, QDir::Files);
    // A wrong folder path would give an empty list, and the loop below would then pass without
    // checking anything.
    EXPECT_GE(sourceFiles.size(), 12);
    EXPECT_EQ(texts.fileCount, sourceFiles.size());
    for (const QString& name : sourceFiles) {
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/lang/") + name)) << name.toStdString();
    }
    // Joined into one message, so a failing run shows all problems at once and not just the first.
    std::string all;
    for (const std::string& problem : texts.problems) all += problem + "\n";
    EXPECT_TRUE(texts.problems.empty()) << all;
}

// Whole texts are compared, including runs of blanks inside them and blanks at either end, because
// callers may put a name or number right next to them.
TEST_F(LangTextsTest, EnglishTextsAreStoredAsGiven) {
    struct Case {
        LangSection section;
        int key;
        const char* text;
    };
    const Case cases[] = {
        {S::File, 0, "&File"},
        {S::File, 22,
         "Add Portal DBs and called udt(for example:DBxxx.db:a file for one DB and multi-UDT,DB number as "
         "file "
         "name;   xxx.udt:multi-UDTs may be included)"},
        {S::Play, 1, "Go begin                      Home"},
        {S::Record, 2, "&Create \"c:\\qorOnlineData\\\""},
        {S::Setup, 6, "Set time interval to "},
        {S::Setup, 4, "Request QORServer\rEnd the current data file"},
        {S::Popu, 78, "X-Y convert all area "},
        {S::ShowTip, 55, "Switch variable name font size"},
        {S::Message, 21, " is not a QOR file!"},
        {S::Message, 26, "The data file is not existing!"},
        {S::Message, 31, " is not a QOR data file!"},
        {S::Message, 120, "spot Check"},
        {S::Label, 0, "SignalName"},
        {S::Label, 630, "Search signal(Config in local \\Lintrop\\Search.ini)"},
        {S::Label, 739, "Please use QORClient.exe V9.0 to open this data file!"},
        {S::Label, 745, "Every                     ponits export 1 ponit"},
        {S::Label, 822, "Save all to"},
        {S::Confirm, 0, "Ok"},
        {S::Exit, 0, "&Exit"},
        {S::SoftName, 0, "QORClient"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LangTexts[0].entry(c.section, c.key), c.text)
            << langSectionInfo(c.section).name << " " << c.key;
    }
    EXPECT_EQ(LangTexts[0].at(1269), "The data file is not existing!");
    EXPECT_EQ(LangTexts[0].at(981), LangTexts[0].Label[739]);
    EXPECT_EQ(LangTexts[0].Message[16], LangTexts[0].Message[18]);
    // Equal texts must still be separate strings, so that changing one message leaves the other
    // alone.
    EXPECT_NE(&LangTexts[0].Message[16], &LangTexts[0].Message[18]);

    // The one English text with CR LF breaks and a full-width colon, stored as its GBK bytes.
    const std::string& calibration = LangTexts[0].Label[265];
    // The colon is stored as A3 BA, two bytes above the ASCII range, which is why this entry is
    // left out of the ASCII check below.
    EXPECT_EQ(calibration.rfind("Calibration method\xA3\xBA\r\n1 Set k and b", 0), 0u);
    EXPECT_NE(calibration.find("pressing \"Fit\" button. \r\n4 "), std::string::npos);
    EXPECT_EQ(calibration.back(), ' ');

    // Everything else in English is plain ASCII.
    for (int p = 0; p < LangEntryCount; ++p) {
        if (p == langPosition(S::Label, 265)) continue;
        // The unsigned type matters. Where plain char is signed, a byte such as A3 would be
        // negative and pass as smaller than 0x80.
        for (unsigned char c : LangTexts[0].at(p)) {
            ASSERT_LT(c, 0x80) << describe(p);
        }
    }
}

TEST_F(LangTextsTest, UnlistedEntriesAndTheCustomLanguageStayEmpty) {
    for (int language = 0; language < BuiltInLanguageCount; ++language) {
        // The dialog texts end at key 822; keys 823 to 1000 hold only the project's own texts (the main
        // window's commands and messages, and the texts of the tool windows that need some of their own).
        for (int key = 823; key <= 1000; ++key) {
            // Which keys in this range are in use is read from the English table, so adding a
            // project text does not require a change here. A key empty in English has to be empty
            // in the other languages too.
            if (LangTexts[0].Label[key].empty()) {
                EXPECT_EQ(LangTexts[language].Label[key], "") << key;
            }
        }
        EXPECT_EQ(LangTexts[language].Label[809], "");
        EXPECT_EQ(LangTexts[language].Message[30], "");
    }
    // The built-in texts never touch language 3: it keeps what it holds, nothing at start.
    LangTexts[3] = TLangStr{};
    // Language 3 was emptied just before, so any text that the filling wrote into it would show up
    // in the loop that follows.
    InitLanguageTexts();
    for (int p = 0; p < LangEntryCount; ++p) ASSERT_EQ(LangTexts[3].at(p), "") << describe(p);
}

// Complements the test for unlisted entries: that one demands empty texts where English is empty,
// this one demands filled texts where English is filled.
TEST_F(LangTextsTest, OwnTextsAreFilledInEveryBuiltInLanguage) {
    for (int language = 0; language < BuiltInLanguageCount; ++language) {
        const TLangStr& texts = LangTexts[language];
        EXPECT_EQ(texts.SoftName, "QORClient") << language;
        for (const std::string* text :
             {&texts.Corporation, &texts.Contact, &texts.Copyright, &texts.Comment, &texts.File[23]}) {
            EXPECT_FALSE(text->empty()) << language;
        }
        // A project text given in English is given in every built-in language.
        for (int key = 823; key <= 1000; ++key) {
            if (!LangTexts[0].Label[key].empty()) {
                EXPECT_FALSE(texts.Label[key].empty()) << language << " " << key;
            }
        }
        // These keys must be filled in their own right. The loop above would let them pass if
        // English were empty as well.
        for (int key = 993; key <= 999; ++key)
            EXPECT_FALSE(texts.Label[key].empty()) << language << " " << key;
    }
}

// The table and gbk() could both be wrong in the same way, so iconv serves as an independent
// second converter. Without it the test is skipped after the first comparison.
TEST_F(LangTextsTest, ChineseFileMenuMatchesIconv) {
    EXPECT_EQ(LangTexts[1].File[0], gbk("文件(&F)"));
    if (!qortest::haveProgram("iconv")) GTEST_SKIP() << "iconv not installed";
    int code = -1;
    const std::string reference = qortest::runCommand("printf '文件(&F)' | iconv -f UTF-8 -t GBK", &code);
    ASSERT_EQ(code, 0);
    // The expected bytes are spelled out, CE C4 and BC FE for the two characters, so that the
    // reference itself is checked before it is used.
    EXPECT_EQ(reference, "\xCE\xC4\xBC\xFE(&F)");
    EXPECT_EQ(LangTexts[1].File[0], reference);
}

// Sets the three built-in languages side by side for chosen entries. Chinese texts carry their
// access key in brackets at the end, as in 文件(&F), and some, such as Cancel and OpenPort, have
// none although the English text does.
TEST_F(LangTextsTest, TranslationsWithARuleAreExact) {
    struct Case {
        LangSection section;
        int key;
        const char* english;
        const char* simplified;
        const char* traditional;
    };
    const Case cases[] = {
        {S::File, 0, "&File", "文件(&F)", "文件(&F)"},
        {S::Help, 1, "&English", "英文(&E)", "英文(&E)"},
        {S::Help, 2, "&Chinese Simplified", "中文简体(&C)", "中文簡體(&C)"},
        {S::Help, 7, "Chinese &Traditional", "中文繁体(&T)", "中文繁體(&T)"},
        {S::Play, 4, "Stop/Play                     Pause", "暂停/继续(&T)   Pause", "暫停/繼續(&T)   Pause"},
        {S::Message, 0, "System information", "系统信息", "系統信息"},
        {S::Message, 21, " is not a QOR file!", " 不是QOR文件!", " 不是QOR文件!"},
        {S::Confirm, 0, "Ok", "确定", "確定"},
        {S::Cancel, 0, "&Cancel", "取消", "取消"},
        {S::OpenPort, 0, "&Open", "打开串口", "打開串口"},
        {S::ClosePort, 0, "C&lose", "关闭串口", "關閉串口"},
        {S::SoftName, 0, "QORClient", "QORClient", "QORClient"},
        {S::Label, 0, "SignalName", "信号名", "信號名"},
        {S::Label, 24, "&New", "新建(&N)", "新建(&N)"},
        {S::Label, 48, "STRING", "字符串点数", "字符串點數"},
        {S::Label, 314, "Profinet Device name can not be empty string!",
         "QOR系统中 Profinet 设备名不能为空字符串!", "QOR系統中 Profinet 設備名不能為空字符串!"},
        {S::Label, 359, "IP Address", "QOR接口模块IP地址", "QOR接口模塊IP地址"},
        {S::Label, 821, "QORServer", "服务器", "服務器"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(langSectionInfo(c.section).name) + " " + std::to_string(c.key);
        // English is compared without conversion because these texts are plain ASCII; the Chinese
        // ones go through gbk() first.
        EXPECT_EQ(LangTexts[0].entry(c.section, c.key), c.english) << name;
        EXPECT_EQ(LangTexts[1].entry(c.section, c.key), gbk(c.simplified)) << name;
        EXPECT_EQ(LangTexts[2].entry(c.section, c.key), gbk(c.traditional)) << name;
    }
}

// Findings are gathered over both Chinese languages and reported together, where a check that
// stops at the first entry would hide the rest.
TEST_F(LangTextsTest, ChineseLanguagesAreCompleteAndValidGbk) {
    ASSERT_FALSE(isValidGbk("\xCE\xC4\x81"));  // the check itself sees a cut double-byte character
    std::vector<std::string> missing, extra, invalid;
    for (int language = 1; language <= 2; ++language) {
        for (int p = 0; p < LangEntryCount; ++p) {
            const std::string& english = LangTexts[0].at(p);
            const std::string& chinese = LangTexts[language].at(p);
            const std::string where = "language " + std::to_string(language) + " " + describe(p);
            // English decides which entries exist. A text present there but empty in Chinese is
            // missing, and the reverse is extra, so together the two lists demand the same set of
            // filled entries.
            if (!english.empty() && chinese.empty()) missing.push_back(where);
            if (english.empty() && !chinese.empty()) extra.push_back(where);
            if (!isValidGbk(chinese)) invalid.push_back(where);
        }
    }
    // The count in front is exact, while the listing stops after 40 entries to keep the report
    // readable.
    auto list = [](const std::vector<std::string>& items) {
        std::string text = std::to_string(items.size()) + " entries:";
        for (size_t i = 0; i < items.size() && i < 40; ++i) text += " [" + items[i] + "]";
        return text;
    };
    EXPECT_TRUE(missing.empty()) << "untranslated, " << list(missing);
    EXPECT_TRUE(extra.empty()) << "translated but empty in English, " << list(extra);
    EXPECT_TRUE(invalid.empty()) << "not valid GBK, " << list(invalid);
}

// Some texts begin or end with a blank so that they can be joined to a name, as " is not a QOR
// file!" does. A translation without that blank would run into the name.
TEST_F(LangTextsTest, ChineseKeepsTheBlanksThatJoinTextsToNames) {
    std::vector<std::string> lost;
    for (int language = 1; language <= 2; ++language) {
        for (int p = 0; p < LangEntryCount; ++p) {
            const std::string& english = LangTexts[0].at(p);
            const std::string& chinese = LangTexts[language].at(p);
            // front() and back() need a text that is not empty. Untranslated entries are left to
            // the completeness test.
            if (english.empty() || chinese.empty()) continue;
            // Only whether a blank stands at each end is compared, not how many there are.
            if ((english.front() == ' ') != (chinese.front() == ' ') ||
                (english.back() == ' ') != (chinese.back() == ' ')) {
                lost.push_back("language " + std::to_string(language) + " " + describe(p));
            }
        }
    }
    std::string text;
    for (const std::string& where : lost) text += " [" + where + "]";
    EXPECT_TRUE(lost.empty()) << lost.size() << " entries:" << text;
}

// A call without a language follows CurrentLang, and one that names a language ignores it: with
// CurrentLang at 1, language 0 still gives &File. Unlike the throwing accessors of the record,
// these lookups answer a bad section, key, position or language with an empty text.
TEST_F(LangTextsTest, LookupFollowsTheCurrentLanguageAndNeverFails) {
    EXPECT_EQ(LangText(S::Message, 26), "The data file is not existing!");
    EXPECT_EQ(LangTextAt(1269), "The data file is not existing!");
    EXPECT_EQ(LangText(S::SoftName), "QORClient");
    CurrentLang = 1;
    EXPECT_EQ(LangText(S::File, 0), gbk("文件(&F)"));
    EXPECT_EQ(LangText(0, S::File, 0), "&File");
    EXPECT_EQ(LangText(S::File, 31), "");
    EXPECT_EQ(LangText(S::File, -1), "");
    EXPECT_EQ(LangText(S::SoftName, 1), "");
    // The cast makes a section number far beyond the last section, a value the type can hold
    // although no section belongs to it.
    EXPECT_EQ(LangText(static_cast<LangSection>(200), 0), "");
    // Language 3 is the last one, so 4 and -1 test the first number past either end.
    EXPECT_EQ(LangText(4, S::File, 0), "");
    EXPECT_EQ(LangText(-1, S::File, 0), "");
    EXPECT_EQ(LangTextAt(LangEntryCount), "");
    EXPECT_EQ(LangTextAt(-5), "");
    // A current language outside the table gives an empty text too and does not fall back to
    // English. TearDown puts the earlier value back.
    CurrentLang = 9;
    EXPECT_EQ(LangText(S::File, 0), "");
}

}  // namespace
}  // namespace qor
