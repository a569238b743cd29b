#include "platform/CodePage.h"

#include "main/TestSupport.h"

#include <gtest/gtest.h>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace qor;

namespace {

// "文件(&F)" in GBK: 文 = CE C4, 件 = BC FE.
const std::string FileMenuGbk = "\xCE\xC4\xBC\xFE(&F)";

TEST(CodePageTest, ChineseLanguagesUseGbk) {
    for (int lang : {1, 2}) {
        EXPECT_EQ(fromQString(QStringLiteral(u"文件(&F)"), lang), FileMenuGbk) << lang;
        EXPECT_EQ(toQString(FileMenuGbk, lang), QStringLiteral(u"文件(&F)")) << lang;
    }
    // The Traditional Chinese texts are GBK too, not Big5, whatever the character set says.
    EXPECT_EQ(toQString(fromQString(QStringLiteral(u"檔案"), 2, 136), 2, 136), QStringLiteral(u"檔案"));
}

TEST(CodePageTest, GbkBytesAgreeWithIconv) {
    if (!qortest::haveProgram("iconv")) GTEST_SKIP() << "iconv is not installed";
    const char* samples[] = {"文件(&F)", "打开数据文件", "檔案與說明", "温度 ℃ ±5%", "€ 0x80 欧元"};
    for (const char* utf8 : samples) {
        int code = 0;
        std::string gbk =
            qortest::runCommand(std::string("printf '%s' '") + utf8 + "' | iconv -f UTF-8 -t GBK", &code);
        ASSERT_EQ(code, 0) << utf8;
        QString text = QString::fromUtf8(utf8);
        EXPECT_EQ(fromQString(text, 1), gbk) << utf8;
        EXPECT_EQ(toQString(gbk, 1), text) << utf8;
        EXPECT_TRUE(isValidGbk(gbk)) << utf8;
    }
}

TEST(CodePageTest, EnglishAndCustomLanguageUseWindows1252) {
    struct Case {
        std::string bytes;
        QString text;
    } cases[] = {
        {"\xE4", QStringLiteral(u"ä")},
        {"Gr\xF6\xDF"
         "e \x80 \x9F",
         QStringLiteral(u"Größe € Ÿ")},
        {"plain ASCII", QStringLiteral(u"plain ASCII")},
        {"", QString()},
    };
    for (int lang : {0, 3}) {
        for (const Case& c : cases) {
            EXPECT_EQ(toQString(c.bytes, lang), c.text) << lang << " " << c.bytes;
            EXPECT_EQ(fromQString(c.text, lang), c.bytes) << lang << " " << c.bytes;
        }
    }
    // Bytes Windows-1252 leaves unassigned still come back unchanged.
    EXPECT_EQ(fromQString(toQString("\x81\x8D\x8F\x90\x9D", 0), 0), "\x81\x8D\x8F\x90\x9D");
}

TEST(CodePageTest, CharacterSetChoosesTheCodePageOfOtherLanguages) {
    struct Case {
        int lang;
        int charset;
        const char* codePage;
    } cases[] = {
        {0, DefaultCharset, "Windows-1252"},
        {3, AnsiCharset, "Windows-1252"},
        {1, DefaultCharset, "GBK"},
        {2, 204, "GBK"},
        {0, Gb2312Charset, "GBK"},
        {3, 204, "windows-1251"},
        {3, 238, "windows-1250"},
        {3, 130, "Windows-1252"},
        {3, 255, "Windows-1252"},
        {3, 2, "Windows-1252"},
        {3, 999, "Windows-1252"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(codePageName(c.lang, c.charset), c.codePage) << c.lang << " " << c.charset;

    EXPECT_EQ(toQString("\xCF\xF0\xE8", 3, 204), QStringLiteral(u"При"));
    EXPECT_EQ(fromQString(QStringLiteral(u"文件"), 0, Gb2312Charset), "\xCE\xC4\xBC\xFE");

    // Every character set the font dialog offers gives a code page this Qt can convert.
    for (int charset :
         {0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 255})
        EXPECT_TRUE(QStringDecoder(codePageName(3, charset)).isValid()) << charset;
}

TEST(CodePageTest, UnconvertibleTextDegradesVisibly) {
    EXPECT_EQ(fromQString(QStringLiteral(u"a😀b"), 0), "a?b");
    EXPECT_EQ(fromQString(QStringLiteral(u"文"), 0), "?");
    EXPECT_EQ(fromQString(QStringLiteral(u"ä"), 1), "?");
    // A cut or broken GBK text still gives the readable part.
    QString broken = toQString("\xCE\xC4\xBC", 1);
    EXPECT_TRUE(broken.startsWith(QStringLiteral(u"文"))) << broken.toStdString();
    EXPECT_TRUE(broken.contains(QChar::ReplacementCharacter));
}

TEST(CodePageTest, RecognisesValidGbk) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},          {"ASCII only", true},    {FileMenuGbk, true},    {"\x80", true},
        {"\xCE", false},     {"\xCE\xC4\xBC", false}, {"\xFF", false},        {"\x81\x30", false},
        {"\xA1\x7F", false}, {"\xCE\xFF", false},     {"\xE4 umlaut", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isValidGbk(c.bytes), c.valid) << c.bytes;
}

// The log holds Traditional Chinese in Big5 and every other language in its own code page; a name keeps the
// system's spelling, and a piece Big5 cannot hold stays readable as UTF-8.
TEST(CodePageTest, TheLogHoldsEachLanguageInItsLogCodePage) {
    const auto model = [](const char16_t* text, int lang) {
        return fromQString(QString::fromUtf16(text), lang);
    };
    const std::string name = std::string(1, kNameSpanOpen) + "\xC3\xA4.dat" + kNameSpanClose;
    struct Case {
        int lang;
        std::string text;
        const char* logCodePage;
        QString logged;  // the log's bytes read in that code page (UTF-8 for a piece it cannot hold)
        bool utf8Piece;
    } cases[] = {
        {0, "job done: " + name, "Windows-1252", QStringLiteral(u"job done: "), false},
        {1, model(u"任务失败：1", 1) + name, "GBK", QStringLiteral(u"任务失败：1"), false},
        {2, model(u"任務失敗：1", 2) + name, "Big5", QStringLiteral(u"任務失敗：1"), false},
        {2, model(u"任务失败", 2), "Big5", QStringLiteral(u"任务失败"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_STREQ(logCodePageName(c.lang), c.logCodePage);
        const std::string logged = inLogCodePage(c.text, c.lang);
        EXPECT_EQ(logged.find(kNameSpanOpen), std::string::npos);
        QStringDecoder decoder(c.utf8Piece ? "UTF-8" : c.logCodePage);
        const QString read = decoder(QByteArray::fromStdString(logged));
        EXPECT_TRUE(read.startsWith(c.logged)) << logged;
        if (c.text.find(kNameSpanOpen) != std::string::npos) {
            EXPECT_NE(logged.find("\xC3\xA4.dat"), std::string::npos) << "the name as the system spells it";
        }
    }
}

// A day's log file left by an earlier run tells by its bytes which Chinese code page it was begun in.
TEST(CodePageTest, TellsTheChineseCodePageOfALogFilesBytes) {
    const auto in = [](const char16_t* text, const char* codePage) {
        QStringEncoder encoder(codePage);
        return QByteArray(encoder(QString::fromUtf16(text))).toStdString();
    };
    const std::string stamp = "2026-12-16 07:00:00.000, 1, ";
    const std::string utf8Piece = stamp + "\xE4\xBB\xBB\xE5\x8A\xA1\xE5\xA4\xB1\xE8\xB4\xA5\r\n";  // 任务失败
    struct Case {
        const char* name;
        std::string bytes;
        const char* codePage;  // nullptr: the bytes hold no double-byte character
    } cases[] = {
        {"plain ASCII", stamp + "job done\r\n", nullptr},
        {"only UTF-8 pieces and names", utf8Piece + stamp + "\xC3\xA4.dat\r\n", nullptr},
        {"Traditional in Big5", stamp + in(u"報表任務失敗：找不到檔案", "Big5"), "Big5"},
        {"Big5 with a UTF-8 piece", stamp + in(u"監控已開啟", "Big5") + "\r\n" + utf8Piece, "Big5"},
        {"Traditional in GBK", stamp + in(u"監控已開啟", "GBK"), "GBK"},
        {"Simplified in GBK", stamp + in(u"任务失败：找不到文件", "GBK"), "GBK"},
        {"Simplified and Traditional in GBK", stamp + in(u"数据文件已打开，資料檔案已開啟", "GBK"), "GBK"},
    };
    for (const Case& c : cases) {
        const char* found = ChineseCodePageOf(c.bytes);
        if (c.codePage == nullptr) {
            EXPECT_EQ(found, nullptr) << c.name;
        } else {
            EXPECT_STREQ(found, c.codePage) << c.name;
        }
    }
}

}  // namespace
