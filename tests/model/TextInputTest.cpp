// The one reader of text files: the same content in every encoding and line-end shape reads the same lines;
// characters the stored code page lacks are told by line; bytes that no text holds, empty, missing and
// folder inputs are refused, each with its own reason.
#include <gtest/gtest.h>

#include <QString>
#include <QStringEncoder>

#include <filesystem>
#include <random>

#include "main/TestSupport.h"
#include "model/FileRoadTexts.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qortest {
namespace {

// These numbers select the code page that text is stored in: they are passed to the reader and the
// converters, and assigned to CurrentLang where a call takes no language.
constexpr int kEnglish = 0;
constexpr int kSimplifiedChinese = 1;

// The content every variant holds: names in Chinese and in Latin letters, numbers, an empty line.
const char* const kLines[] = {"名称,Druck é,温度", "1.5,2,3", "", "4,5,六"};

// Puts the line end between the lines and, when asked, after the last one too. Both forms must
// read as the same four lines, because a last line without an end still counts.
std::string Joined(const char* lineEnd, bool endsWithLineEnd) {
    std::string text;
    for (size_t k = 0; k < std::size(kLines); ++k) {
        text += kLines[k];
        if (k + 1 < std::size(kLines) || endsWithLineEnd) text += lineEnd;
    }
    return text;
}

// Turns the UTF-8 content into the bytes of the file under test. GBK goes through the program's
// own converter and ignores the mark flag; the other encodings use Qt's encoder, which writes the
// byte order mark on request. The result is built from pointer and size because UTF-16 bytes
// contain zeros, at which a plain C string would end.
std::string Encoded(const std::string& utf8, const char* encoding, bool mark) {
    const QString text = QString::fromUtf8(utf8.c_str());
    if (std::string_view(encoding) == "GBK") return qor::fromQString(text, kSimplifiedChinese);
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// Loads the language texts before each test and puts CurrentLang back afterwards, so that a test
// may switch the language without affecting the next one. The value is saved after
// InitLanguageTexts, so that is the state restored.
class TextInput : public ::testing::Test {
protected:
    void SetUp() override {
        qor::InitLanguageTexts();
        saved_ = qor::CurrentLang;
    }
    void TearDown() override { qor::CurrentLang = saved_; }

private:
    int16_t saved_ = 0;
};

// Copies the pieces into strings, so that the result does not depend on how long the text lives.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string_view line : qor::SplitTextLines(text)) lines.emplace_back(line);
    return lines;
}

// Writes the same content in seven encoding forms, three line ends and with or without a final
// line end, 42 files in all. The expected lines are in GBK because the reader is asked to store
// for kSimplifiedChinese, and GBK holds every character used, so no line may count as changed.
TEST_F(TextInput, EveryEncodingAndLineEndReadsTheSameLines) {
    ScratchDir scratch;
    std::vector<std::string> expected;
    for (const char* line : kLines) expected.push_back(qor::fromQString(QString::fromUtf8(line), kSimplifiedChinese));
    struct Encoding {
        const char* Name;
        bool Mark;
        qor::TTextEncoding Found;
    };
    // UTF-16 without a mark has to be recognised from its bytes alone, and must be reported as the
    // same encoding as the marked form.
    const Encoding encodings[] = {
        {"UTF-8", false, qor::TTextEncoding::Utf8},        {"UTF-8", true, qor::TTextEncoding::Utf8},
        {"UTF-16LE", true, qor::TTextEncoding::Utf16Le},  {"UTF-16LE", false, qor::TTextEncoding::Utf16Le},
        {"UTF-16BE", true, qor::TTextEncoding::Utf16Be},  {"UTF-16BE", false, qor::TTextEncoding::Utf16Be},
        {"GBK", false, qor::TTextEncoding::CodePage},
    };
    const char* const lineEnds[] = {"\n", "\r\n", "\r"};
    const std::string file = scratch.file("in.csv");
    for (const Encoding& encoding : encodings)
        for (const char* lineEnd : lineEnds)
            for (const bool ended : {false, true}) {
                // The second character tells CR LF from CR: for "\r" it is the terminating zero.
                SCOPED_TRACE(std::string(encoding.Name) + (encoding.Mark ? " with mark" : "") + ", line end " +
                             (lineEnd[0] == '\r' ? (lineEnd[1] ? "CR LF" : "CR") : "LF") +
                             (ended ? ", ended" : ""));
                writeText(file, Encoded(Joined(lineEnd, ended), encoding.Name, encoding.Mark));
                qor::TTextInput input;
                ASSERT_EQ(qor::ReadTextInput(file, input, kSimplifiedChinese), qor::TTextInputStatus::Read);
                EXPECT_EQ(input.Encoding, encoding.Found);
                EXPECT_EQ(input.ChangedLineCount, 0u);
                EXPECT_EQ(Lines(input.Text), expected);
            }
    // Mixed line ends, in one file.
    writeText(file, Encoded(std::string(kLines[0]) + "\r\n" + kLines[1] + "\n" + kLines[2] + "\r" + kLines[3],
                            "UTF-16LE", true));
    // The third line is empty, so the file holds LF directly followed by CR. That pair is two line
    // ends with an empty line between them; only CR followed by LF counts as one.
    qor::TTextInput input;
    ASSERT_EQ(qor::ReadTextInput(file, input, kSimplifiedChinese), qor::TTextInputStatus::Read);
    EXPECT_EQ(Lines(input.Text), expected);
}

TEST_F(TextInput, CharactersTheStoredCodePageLacksAreToldByLine) {
    ScratchDir scratch;
    const std::string file = scratch.file("names.csv");
    writeText(file, Encoded(Joined("\r\n", true), "UTF-16LE", true));
    qor::TTextInput input;
    ASSERT_EQ(qor::ReadTextInput(file, input, kEnglish), qor::TTextInputStatus::Read);
    // Windows-1252 holds "Druck é" but no Chinese: lines 1 and 4 changed.
    EXPECT_EQ(Lines(input.Text)[0], "??,Druck \xE9,??");
    EXPECT_EQ(input.ChangedLineCount, 2u);
    ASSERT_EQ(input.FirstChangedLines.size(), 2u);
    EXPECT_EQ(input.FirstChangedLines[0].Line, 1u);
    EXPECT_EQ(input.FirstChangedLines[1].Line, 4u);
    EXPECT_EQ(input.FirstChangedLines[1].Text, "4,5,?");
    // The notice takes no language argument, so the current language is set before it is built. It
    // must name the file and quote a changed line.
    qor::CurrentLang = kEnglish;
    const std::string notice = qor::TextInputChangedNotice(file, input);
    EXPECT_NE(notice.find(file), std::string::npos) << notice;
    EXPECT_NE(notice.find("??,Druck"), std::string::npos) << notice;
}

TEST_F(TextInput, BytesNoTextHoldsAndMissingInputsAreRefusedWithTheirReason) {
    ScratchDir scratch;
    const std::string file = scratch.file("x.csv");
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string data(4096, '\0');  // a binary file of small numbers
    // Each group of four bytes holds one value from 0 to 6 in its first byte and zeros after it,
    // like small 32-bit little-endian numbers: offset 24 gets 6 and offset 28 starts again at 0.
    for (size_t k = 0; k < data.size(); k += 4) data[k] = static_cast<char>(k / 4 % 7);
    struct Case {
        const char* Name;
        std::string Bytes;
        qor::TTextInputStatus Status;
    };
    // A mark with nothing behind it counts as empty, not as text. One control character in 100 is
    // still read, while two in 100 are refused, and a single NUL is enough to refuse a file. That
    // NUL is appended separately because a string made from a literal stops at the first one. In
    // the last case the bytes are not valid UTF-8, so they are taken as code page text.
    const Case cases[] = {
        {"empty", "", qor::TTextInputStatus::Empty},
        {"a mark alone", "\xEF\xBB\xBF", qor::TTextInputStatus::Empty},
        {"a UTF-16 mark alone", "\xFF\xFE", qor::TTextInputStatus::Empty},
        {"random bytes", noise, qor::TTextInputStatus::NotText},
        {"a binary data file", data, qor::TTextInputStatus::NotText},
        {"a NUL in text", std::string("a,b\n1,2") + '\0', qor::TTextInputStatus::NotText},
        {"one stray control character in a hundred", std::string(99, 'a') + "\x01", qor::TTextInputStatus::Read},
        {"two in a hundred", std::string(98, 'a') + "\x01\x02", qor::TTextInputStatus::NotText},
        {"8-bit code page text", "\xC4\xE3\xBA\xC3,\xE9\n", qor::TTextInputStatus::Read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        writeText(file, c.Bytes);
        qor::TTextInput input;
        EXPECT_EQ(qor::ReadTextInput(file, input, kSimplifiedChinese), c.Status);
        // A refused file must leave no partial text behind for a caller to use.
        if (c.Status != qor::TTextInputStatus::Read) {
            EXPECT_TRUE(input.Text.empty());
        }
    }
    // Repeats the refusals in each language, now without the language argument. A missing file and
    // a folder share the status Unreadable, and only Opening tells them apart.
    for (const int lang : {0, 1, 2}) {
        qor::CurrentLang = static_cast<int16_t>(lang);
        qor::TTextInput input;
        ASSERT_EQ(qor::ReadTextInput(scratch.file("missing.csv"), input), qor::TTextInputStatus::Unreadable);
        EXPECT_EQ(input.Opening, qor::TReadOpeningStatus::Missing);
        EXPECT_NE(qor::TextInputRefusal(qor::TTextInputStatus::Unreadable, "missing.csv", input).find("missing.csv"),
                  std::string::npos);
        ASSERT_EQ(qor::ReadTextInput(scratch.path().string(), input), qor::TTextInputStatus::Unreadable);
        EXPECT_EQ(input.Opening, qor::TReadOpeningStatus::Folder);
        // The file still holds the last case of the table, which is readable, so the noise is
        // written again.
        writeText(file, noise);
        ASSERT_EQ(qor::ReadTextInput(file, input), qor::TTextInputStatus::NotText);
        const std::string refusal = qor::TextInputRefusal(qor::TTextInputStatus::NotText, file, input);
        EXPECT_NE(refusal.find(file), std::string::npos);
        // The message is decoded with the code page of its own language; a replacement character
        // would mean that its bytes do not fit that code page.
        EXPECT_TRUE(qor::toQString(refusal, lang).indexOf(QChar::ReplacementCharacter) < 0) << refusal;
    }
}

TEST_F(TextInput, AStrayLastByteOfUtf16WithoutAMarkIsABrokenCharacterNotAFileOfNoText) {
    ScratchDir scratch;
    const std::string file = scratch.file("odd.csv");
    writeText(file, Encoded("a,b\r\n1,2", "UTF-16LE", false) + "x");
    qor::TTextInput input;
    ASSERT_EQ(qor::ReadTextInput(file, input, kEnglish), qor::TTextInputStatus::Read);
    EXPECT_EQ(input.Encoding, qor::TTextEncoding::Utf16Le);
    EXPECT_EQ(input.Text, "a,b\r\n1,2?");
    ASSERT_EQ(input.FirstChangedLines.size(), 1u);
    EXPECT_EQ(input.FirstChangedLines[0].Line, 2u);
}

// A file name reaches a shown text as the user reads it in every language: the name the system spells in
// UTF-8 is shown decoded, whether the language's code page holds it (GBK) or not (Windows-1252), and the
// log file keeps it as the system spells it.
TEST_F(TextInput, FileNamesAreShownAsTheSystemSpellsThemInEveryLanguage) {
    // The hooks are shared by the whole program, so the present ones are kept here and put back by
    // the last statement of the test.
    const qor::TSystemReasonHooks saved = qor::SystemReasonHooks();
    qor::InstallSystemReasonTexts(nullptr);
    ScratchDir scratch;
    const std::string utf8Name = "\xE4\xB8\xAD\xE6\x96\x87 \xE7\x9B\xAE\xE5\xBD\x95/\xE7\xA9\xBA \xE6\x96\x87\xE4\xBB\xB6.csv";
    // Only the part before the slash is created, because writing the file does not have to make
    // its folder.
    std::filesystem::create_directories(scratch.file(utf8Name.substr(0, utf8Name.find('/'))));
    const std::string file = scratch.file(utf8Name);
    // An empty file is refused, which is the shortest way to a message that carries the name.
    writeText(file, "");
    writeText(scratch.file("caf\xC3\xA9.csv"), "");
    const struct {
        std::string File;
        QString Shown;
    } names[] = {
        {file, QString::fromUtf8(utf8Name.c_str())},
        {scratch.file("caf\xC3\xA9.csv"), QString::fromUtf8("caf\xC3\xA9.csv")},
    };
    for (const int lang : {0, 1, 2}) {
        qor::CurrentLang = static_cast<int16_t>(lang);
        for (const auto& name : names) {
            SCOPED_TRACE(std::to_string(lang) + " " + name.File);
            qor::TTextInput input;
            const qor::TTextInputStatus status = qor::ReadTextInput(name.File, input);
            // The file must be found under its UTF-8 name in each language; otherwise the status
            // would be Unreadable instead of Empty.
            ASSERT_EQ(status, qor::TTextInputStatus::Empty);
            const std::string refusal = qor::TextInputRefusal(status, name.File, input);
            EXPECT_TRUE(qor::toQString(refusal, lang).contains(name.Shown)) << refusal;
            // Without the marks the name may stand in either of two forms: the UTF-8 bytes of the
            // system, or the bytes of the language's code page when that holds the name. Either
            // one is accepted.
            const std::string logged = qor::withoutNameMarks(refusal);
            EXPECT_TRUE(logged.find(name.File) != std::string::npos ||
                        qor::toQString(logged, lang).contains(name.Shown))
                << logged;
        }
    }
    // The English code page holds "caf\xE9" itself: no marks are needed there.
    qor::CurrentLang = static_cast<int16_t>(kEnglish);
    EXPECT_EQ(qor::ShownFileName("caf\xC3\xA9.csv"), "caf\xE9.csv");
    // Bytes that are no UTF-8 stay as the system spells them, shown with the replacement character.
    EXPECT_TRUE(qor::toQString(qor::ShownFileName("bad\xFF.csv"), kEnglish).contains(QChar::ReplacementCharacter));
    qor::SetSystemReasonHooks(saved);
}

// CR, LF and CR LF each end one line. Passing true leaves out a last line that has no end yet,
// here "d".
TEST_F(TextInput, LinesEndAlikeAndAnUnendedLastLineCountsUnlessAsked) {
    using Lines = std::vector<std::string_view>;
    // The parentheses keep the commas of the list from splitting the macro's arguments.
    EXPECT_EQ(qor::SplitTextLines("a\rb\r\nc\nd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(qor::SplitTextLines("a\rb\r\nc\nd", true), (Lines{"a", "b", "c"}));
    // The final line end closes the empty second line and does not open a third; an empty text has
    // no lines at all.
    EXPECT_EQ(qor::SplitTextLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(qor::SplitTextLines(""), Lines{});
    // The text is changed in place. A CR before LF stays as it is, while a CR alone becomes LF,
    // also as the very last character.
    std::string text = "a\rb\r\nc\r";
    qor::LoneCarriageReturnsToLineFeeds(text);
    EXPECT_EQ(text, "a\nb\r\nc\n");
}

}  // namespace
}  // namespace qortest
