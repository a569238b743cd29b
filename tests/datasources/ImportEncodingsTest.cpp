// Every text import reads the same names and values from every encoding and line-end shape of the same
// content: UTF-8 with and without its mark, UTF-16LE and UTF-16BE with and without theirs, GBK; LF, CR LF
// and CR alone. Chinese names survive the UTF-16 and GBK inputs.
#include <gtest/gtest.h>

#include <QString>
#include <QStringEncoder>

#include "datasources/DataFileTestSupport.h"
#include "datasources/DatxConversion.h"
#include "datasources/ImportTestSupport.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::datafile {
namespace {

using qor::TCsvImportKind;

// Writes the same small tables in different encodings and line ends and requires every import to
// read equal names and values from them. Contents supplies one table per import kind, WithLineEnds
// and Encoded turn it into file bytes, and Seen flattens a read into strings that can be compared
// whole. The code page of the stored names follows the global qor::CurrentLang, which the fixture
// sets to this value and restores afterwards. Two further tests switch it to 0 to check names that
// page cannot hold, and refusals.
constexpr int kSimplifiedChinese = 1;

struct ImportContent {
    TCsvImportKind Kind;
    const char* Name;
    std::string Text;  // UTF-8, lines ended by LF
};

std::vector<ImportContent> Contents() {
    // The tables keep each format's own layout, so the values differ in order: the row-wise lines
    // hold a channel each (1,2 and 3,4), the others a column per channel. The text files carry
    // numbers alone, without names or units.
    return {
        {TCsvImportKind::Plain, "plain", "名称,Druck,温度\n1,2,3\n4,5,6\n"},
        {TCsvImportKind::Realtime, "realtime",
         "t,名称,Druck,温度\n,,,\n,,,\n,毫米,,\n,,,\n,,,\n,,,\n2024-03-05 10:00:00.000,\n"
         "2024-03-05 10:00:00.010,\n2024-03-05 10:00:00.000,1,2,3\n2024-03-05 10:00:00.010,4,5,6\n"},
        {TCsvImportKind::RowWise, "row-wise",
         "header\n温度,,毫米,,,,,,,,2024-03-05 10:00:00,0.01,2,1,2,\nDruck,,,,,,,,,,2024-03-05 10:00:00,0.01,2,3,4,\n"},
        {TCsvImportKind::TextFiles, "text files", "1,2,3\n4,5,6\n"},
    };
}

std::string Encoded(const std::string& utf8, const char* encoding, bool mark) {
    const QString text = QString::fromUtf8(utf8.c_str());
    // GBK goes through the program's own code-page conversion and ignores the mark argument; the
    // Unicode encodings use Qt's encoder, which writes a byte-order mark just when WriteBom is
    // set.
    if (std::string_view(encoding) == "GBK") return qor::fromQString(text, kSimplifiedChinese);
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string WithLineEnds(std::string text, const std::string& lineEnd) {
    std::string out;
    // Each LF is replaced and everything else copied, so "a\nb" with CR LF becomes "a\r\nb". The
    // text must come with LF ends alone; a CR already in it would be kept.
    for (const char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
    return out;
}

// What an import read: each channel's name and unit, then its values.
std::vector<std::string> Seen(const qor::TImportRead& read) {
    std::vector<std::string> seen;
    for (const qor::TImportConnection& connection : read.Data.Connections) {
        // Channels count from 1, element 0 being no channel, while Series counts from 0. A channel
        // named Druck without a unit gives "Druck|".
        for (size_t k = 1; k < connection.Connection.Channels.size(); ++k)
            seen.push_back(connection.Connection.Channels[k].Name + "|" + connection.Connection.Channels[k].Unit);
        for (const auto& series : connection.Series) {
            std::string values;
            // std::to_string writes six decimals, so 1 becomes "1.000000 "; smaller differences
            // would not show, but the tables hold whole numbers.
            for (const float value : series.Values) values += std::to_string(value) + " ";
            seen.push_back(values);
        }
    }
    return seen;
}

class ImportEncodingsTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // Saved after the base set-up and put back before the base tear-down, so a test may change
        // the language without restoring it itself.
        saved_ = qor::CurrentLang;
        qor::CurrentLang = kSimplifiedChinese;
    }
    void TearDown() override {
        qor::CurrentLang = saved_;
        DataFileTest::TearDown();
    }
    int16_t saved_ = 0;
};

TEST_F(ImportEncodingsTest, EveryEncodingAndLineEndReadsTheSameNamesAndValues) {
    struct Encoding {
        const char* Name;
        bool Mark;
    };
    // The entries without a mark leave the import nothing but the bytes to tell the encoding by,
    // since neither the file name nor an argument names it.
    const Encoding encodings[] = {{"UTF-8", false},    {"UTF-8", true},     {"UTF-16LE", true},
                                  {"UTF-16LE", false}, {"UTF-16BE", true},  {"UTF-16BE", false}};
    for (const ImportContent& content : Contents()) {
        SCOPED_TRACE(content.Name);
        const std::string file = scratch_.file("input.txt");
        // GBK with LF is the baseline: the other 19 forms of each table (six encodings by three
        // line ends, and GBK with CR) are compared with what this one gives.
        writeText(file, Encoded(content.Text, "GBK", false));
        const qor::TImportRead baseline = ReadImport(content.Kind, {file});
        ASSERT_TRUE(baseline.Ok) << baseline.Error;
        EXPECT_EQ(baseline.Notice, "");
        const std::vector<std::string> expected = Seen(baseline);
        std::string joined;
        for (const std::string& seen : expected) joined += seen + "\n";
        // Equal results alone would also pass if every form garbled the names alike, so the
        // baseline must hold 温度 in the stored code page. The text files have no names to look for.
        if (content.Kind != TCsvImportKind::TextFiles) {
            EXPECT_NE(joined.find(qor::fromQString(QString::fromUtf8("温度"), kSimplifiedChinese)), std::string::npos)
                << joined;
        }
        for (const Encoding& encoding : encodings)
            for (const std::string lineEnd : {"\n", "\r\n", "\r"}) {
                SCOPED_TRACE(std::string(encoding.Name) + (encoding.Mark ? " with mark" : "") +
                             (lineEnd == "\r" ? ", CR" : lineEnd == "\n" ? ", LF" : ", CR LF"));
                writeText(file, Encoded(WithLineEnds(content.Text, lineEnd), encoding.Name, encoding.Mark));
                const qor::TImportRead read = ReadImport(content.Kind, {file});
                ASSERT_TRUE(read.Ok) << read.Error;
                // No notice may appear either: the characters all fit the stored code page and
                // every field reads as it stands.
                EXPECT_EQ(read.Notice, "");
                EXPECT_EQ(Seen(read), expected);
            }
        // GBK with CR alone.
        writeText(file, Encoded(WithLineEnds(content.Text, "\r"), "GBK", false));
        EXPECT_EQ(Seen(ReadImport(content.Kind, {file})), expected);
    }
}

TEST_F(ImportEncodingsTest, NamesTheStoredCodePageLacksAreTold) {
    qor::CurrentLang = 0;  // Windows-1252: no Chinese
    const std::string file = scratch_.file("names.csv");
    writeText(file, Encoded("名称,Druck\n1,2\n", "UTF-16LE", true));
    const qor::TImportRead read = ReadImport(TCsvImportKind::Plain, {file});
    ASSERT_TRUE(read.Ok) << read.Error;
    // Each of the two characters becomes one question mark. The import still succeeds, and its
    // notice names the file and shows the line as it was stored.
    EXPECT_EQ(read.Data.Connections.at(0).Connection.Channels[1].Name, "??");
    EXPECT_NE(read.Notice.find(file), std::string::npos) << read.Notice;
    EXPECT_NE(read.Notice.find("??,Druck"), std::string::npos) << read.Notice;
}

TEST_F(ImportEncodingsTest, ImportsBesideThePlainOneRefuseAsItDoes) {
    qor::CurrentLang = 0;
    // A quote that never closes, in the realtime CSV: refused naming its line, as the plain import does.
    const std::string csv = scratch_.file("quote.csv");
    writeText(csv, "t,a\n,\n,\n,\n,\n,\n,\n2024-03-05 10:00:00.000,\n2024-03-05 10:00:00.010,\n"
                   "2024-03-05 10:00:00.000,\"1\n");
    for (const TCsvImportKind kind : {TCsvImportKind::Plain, TCsvImportKind::Realtime}) {
        const qor::TImportRead read = ReadImport(kind, {csv});
        EXPECT_FALSE(read.Ok);
        EXPECT_NE(read.Error.find("line 10"), std::string::npos) << read.Error;
    }
    // Empty text files: nothing is imported, for the reason the plain import gives.
    const std::string empty = scratch_.file("empty.txt");
    writeText(empty, "");
    // Both imports get the same path, so messages that name the file can still be equal.
    EXPECT_EQ(ReadImport(TCsvImportKind::TextFiles, {empty}).Error, ReadImport(TCsvImportKind::Plain, {empty}).Error);
    EXPECT_FALSE(ReadImport(TCsvImportKind::TextFiles, {empty, empty}).Ok);
    // The third custom format fed random bytes or a file of no telegram converts nothing.
    std::vector<uint8_t> noise(70);
    uint32_t state = 12345;
    // A linear congruential generator that wraps at 32 bits and hands out its top byte, the first
    // being 211; the fixed start value gives the same 70 bytes in every run.
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 24);
    // Some error is required for each input, but not a particular one.
    for (const std::vector<uint8_t>& bytes : {noise, std::vector<uint8_t>{0, 0, 1, 2, 3}})
        EXPECT_NE(qor::ParseDatxBytes(bytes, 45000.0).Error, qor::TDatxError::None);
}

}  // namespace
}  // namespace qortest::datafile
