// Malformed inputs walked over every CSV and text import (the five of the File menu and the two
// fermentation tables): what each refuses, with the message it gives, and what each reads, with the message
// that tells afterwards which fields were not read as they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <regex>

#include "datasources/DataFileTestSupport.h"
#include "datasources/FermentationImport.h"
#include "datasources/ImportMessages.h"
#include "datasources/ImportReading.h"
#include "datasources/ImportTestSupport.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"

namespace qortest::datafile {
namespace {

using qor::TCsvImportKind;
using qor::TImportFault;

enum class Format { Plain, Exported, TextFiles, Realtime, RowWise, MotherLiquor, MainTank };

// How each import is given a few data lines of three number columns: the lines before them, and each line
// as the format writes it.
struct Layout {
    Format format;
    const char* name;
    std::string head;
    std::function<std::string(const std::string&)> row;
};

const Layout kLayouts[] = {
    {Format::Plain, "plain", "a,b,c\n", [](const std::string& line) { return line; }},
    {Format::Exported, "exported",
     "1\n2\n3\n4\n,a,b,c,\n,,,,\n,,,,\n,10.000ms,,,\n,REAL,REAL,REAL,\n,4,4,4,\n,,,,\n",
     [](const std::string& line) { return "2024-03-05 10:00:00.000," + line; }},
    {Format::TextFiles, "text files", "", [](const std::string& line) { return line; }},
    {Format::Realtime, "realtime",
     "t,a,b,c\n,,,\n,,,\n,,,\n,,,\n,,,\n,,,\n2024-03-05 10:00:00.000,\n2024-03-05 10:00:00.010,\n",
     [](const std::string& line) {
         // Each data line 10 ms after the one before, as a recording writes them.
         static int step = 0;
         ++step;
         char time[40];
         std::snprintf(time, sizeof time, "2024-03-05 %02d:%02d:%02d.%03d,", 11 + step / 360000,
                       step / 6000 % 60, step / 100 % 60, step % 100 * 10);
         return time + line;
     }},
    {Format::RowWise, "row-wise", "header\n",
     [](const std::string& line) { return "p,,,,,,,,,,2024-03-05 10:00:00,0.01,3," + line + ","; }},
    {Format::MotherLiquor, "mother liquor", "no,name\nunits\n", [](const std::string& line) { return line; }},
    {Format::MainTank, "main tank", "header\n", [](const std::string& line) { return line; }},
};

// The faults a read notes: how many of each kind and the data line (counted from 1) of the first.
struct Fault {
    TImportFault kind;
    uint64_t count;
    size_t row;
};

// What a format makes of a case: refused (with the text key and, for a quote, the data line of the quote),
// or read with these values (row after row, three columns; the text files' values in their order) and
// faults.
struct Outcome {
    int refusalKey = 0;
    size_t refusalRow = 0;
    std::vector<float> values;
    std::vector<Fault> faults;
};

Outcome Refused(int key, size_t row = 0) {
    return {key, row, {}, {}};
}
Outcome Read(std::vector<float> values, std::vector<Fault> faults = {}) {
    return {0, 0, std::move(values), std::move(faults)};
}

struct Case {
    const char* name;
    std::string text;
    bool wholeFile;  // the text is the whole file; else it is data lines set in each format's layout
    // The outcome in every format that is listed; a format not listed does not read such lines.
    std::map<Format, Outcome> outcomes;
};

// Bytes of a generator that holds no NUL; `semicolons` keeps or replaces every ";".
std::string Garbage(bool semicolons) {
    std::string bytes;
    uint32_t state = 2463534242u;
    for (int i = 0; i < 4096; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        char c = static_cast<char>(state % 255 + 1);
        if (!semicolons && c == ';') c = ',';
        bytes.push_back(c);
    }
    if (semicolons) bytes.replace(100, 3, "1;2");
    return bytes;
}

std::vector<Case> Cases() {
    using enum Format;
    const Outcome notText = Refused(qor::kImportNotTextKey);
    const Outcome empty = Refused(qor::kImportEmptyKey);
    const auto everyFormat = [](const Outcome& outcome, std::optional<Outcome> textFiles = std::nullopt) {
        return std::map<Format, Outcome>{{Plain, outcome},
                                         {Exported, outcome},
                                         {Realtime, outcome},
                                         {RowWise, outcome},
                                         {MotherLiquor, outcome},
                                         {MainTank, outcome},
                                         {TextFiles, textFiles.value_or(outcome)}};
    };
    const auto columns = [](const Outcome& outcome, const Outcome& textFiles) {
        return std::map<Format, Outcome>{{Plain, outcome},
                                         {Exported, outcome},
                                         {Realtime, outcome},
                                         {RowWise, outcome},
                                         {TextFiles, textFiles}};
    };
    const Outcome quoteAt1 = Refused(qor::kImportUnclosedQuoteKey, 1);
    const Outcome quoteAt2 = Refused(qor::kImportUnclosedQuoteKey, 2);
    const std::vector<float> twelve = {4, 5, 6, 7, 8, 9, 10, 11, 12};
    return {
        {"empty file", "", true, everyFormat(empty)},
        {"only a byte-order mark", "\xEF\xBB\xBF", true, everyFormat(empty)},
        {"binary garbage", Garbage(false), true, everyFormat(notText)},
        {"binary garbage holding ;", Garbage(true), true, everyFormat(notText)},
        // Read on, the rest of the file would be one value (56789102592) and the last rows lost.
        {"unclosed quote at a line",
         "4,\"5,6\n7,8,9\n10,11,12\n",
         false,
         {{Plain, quoteAt1},
          {Exported, quoteAt1},
          {MotherLiquor, quoteAt1},
          {MainTank, quoteAt1},
          {Realtime, quoteAt1},
          {RowWise, Read(twelve, {{TImportFault::NotNumber, 1, 1}})},
          {TextFiles, Read(twelve, {{TImportFault::NotNumber, 1, 1}})}}},
        {"unclosed quote at the end",
         "1,2,3\n4,5,\"6",
         false,
         {{Plain, quoteAt2},
          {Exported, quoteAt2},
          {MotherLiquor, quoteAt2},
          {MainTank, quoteAt2},
          {Realtime, quoteAt2},
          {RowWise, Read({1, 2, 3})},  // a last line without its line feed is no channel
          {TextFiles, Read({1, 2, 3, 4, 5}, {{TImportFault::LeftOut, 1, 2}})}}},
        {"quote in mid-field", "1,5\"x,3\n", false,
         columns(Read({1, 5, 3}, {{TImportFault::NotNumber, 1, 1}}),
                 Read({1, 5, 3}, {{TImportFault::NotNumber, 1, 1}}))},
        {"not numbers", "x5,2,3\n4,5,6\n7,8,junk\n", false,
         columns(Read({5, 2, 3, 4, 5, 6, 7, 8, 0}, {{TImportFault::NotNumber, 2, 1}}),
                 Read({5, 2, 3, 4, 5, 6, 7, 8, 0}, {{TImportFault::NotNumber, 2, 1}}))},
        {"short rows", "1,2,3\n4,5\n7,,9\n", false,
         columns(Read({1, 2, 3, 4, 5, 0, 7, 0, 9}, {{TImportFault::Missing, 2, 2}}),
                 Read({1, 2, 3, 4, 5, 7, 0, 9}, {{TImportFault::Missing, 1, 3}}))},
        {"long rows", "1,2,3\n4,5,6,7,8\n", false,
         columns(Read({1, 2, 3, 4, 5, 6}, {{TImportFault::LeftOut, 2, 2}}), Read({1, 2, 3, 4, 5, 6, 7, 8}))},
        {"well formed", "1,2,3\n4,5,6\n", false, columns(Read({1, 2, 3, 4, 5, 6}), Read({1, 2, 3, 4, 5, 6}))},
    };
}

class ImportReadingTest : public DataFileTest {
protected:
    qor::TImportRead read(Format format, const std::string& path) {
        qor::TImportSource source;
        source.Files = {path};
        source.Now = 45353.5;
        switch (format) {
            case Format::Plain:
                return qor::ReadCsvImport(TCsvImportKind::Plain, source);
            case Format::Exported:
                return qor::ReadCsvImport(TCsvImportKind::Exported, source);
            case Format::TextFiles:
                return qor::ReadCsvImport(TCsvImportKind::TextFiles, source);
            case Format::Realtime:
                return qor::ReadCsvImport(TCsvImportKind::Realtime, source);
            case Format::RowWise:
                return qor::ReadCsvImport(TCsvImportKind::RowWise, source);
            case Format::MotherLiquor:
                return qor::ReadMotherLiquorImport(source).Import;
            case Format::MainTank:
                return qor::ReadMainTankImport(source, {}).Import;
        }
        return {};
    }

    // The values a columned read holds, row after row; the text files' in their order.
    static std::vector<float> values(Format format, const qor::TImportRead& read) {
        std::vector<float> values;
        if (read.Data.Connections.empty()) return values;
        const std::vector<qor::TImportSeries>& series = read.Data.Connections[0].Series;
        if (format == Format::RowWise || format == Format::TextFiles) {
            for (const qor::TImportSeries& s : series)
                values.insert(values.end(), s.Values.begin(), s.Values.end());
            return values;
        }
        const size_t rows = series.empty() ? 0 : series[0].Values.size();
        for (size_t r = 0; r < rows; ++r)
            for (const qor::TImportSeries& s : series) values.push_back(s.Values[r]);
        return values;
    }

    static std::string label(int key) { return qor::LangText(qor::LangSection::Label, key); }
};

TEST_F(ImportReadingTest, MalformedInputsAreRefusedOrReadAndToldInEveryTextImport) {
    for (const Case& c : Cases()) {
        for (const Layout& layout : kLayouts) {
            const auto found = c.outcomes.find(layout.format);
            if (found == c.outcomes.end()) continue;
            const Outcome& expected = found->second;
            SCOPED_TRACE(std::string(c.name) + " in the " + layout.name + " import");
            std::string text = c.text;
            if (!c.wholeFile) {
                text = layout.head;
                size_t start = 0;
                for (size_t end = c.text.find('\n'); start < c.text.size();
                     start = end + 1, end = c.text.find('\n', start)) {
                    text += layout.row(c.text.substr(start, end - start));
                    if (end == std::string::npos) break;
                    text += "\n";
                }
            }
            const std::string path = scratch_.file("input.csv");
            writeText(path, text);
            const qor::TImportRead result = read(layout.format, path);
            const size_t headLines =
                static_cast<size_t>(std::count(layout.head.begin(), layout.head.end(), '\n'));
            if (expected.refusalKey != 0) {
                EXPECT_FALSE(result.Ok);
                const std::string line =
                    expected.refusalRow > 0 ? std::to_string(headLines + expected.refusalRow) : "";
                EXPECT_EQ(result.Error, qor::FillTextArgs(label(expected.refusalKey), {path, line}));
                continue;
            }
            ASSERT_TRUE(result.Ok) << result.Error;
            EXPECT_EQ(values(layout.format, result), expected.values);
            // The message names each kind of fault met, with its count and its first line.
            std::string notice;
            for (const Fault& fault : expected.faults) {
                const int key = fault.kind == TImportFault::NotNumber ? qor::kImportNotNumbersKey
                                : fault.kind == TImportFault::Missing ? qor::kImportMissingKey
                                                                      : qor::kImportLeftOutKey;
                notice += "\n" + qor::FillTextArgs(label(key), {std::to_string(fault.count),
                                                                std::to_string(headLines + fault.row), path});
            }
            EXPECT_EQ(result.Notice, notice.empty() ? notice : label(qor::kImportNoticeLeadKey) + notice);
        }
    }
}

TEST_F(ImportReadingTest, TheMessagesReadAsTheUserSeesThem) {
    const std::string path = scratch_.file("m.csv");
    writeText(path, "a,b,c\n1,x,3\n4,5\n6,7,8,9\n");
    EXPECT_EQ(
        qor::ReadCsvImport(TCsvImportKind::Plain, {{path}}).Notice,
        "The data file was imported, but not every field was read as it stands:\n"
        "1 fields are not numbers a value can hold; each was read as the number its digits make, or as 0, "
        "and a number above 3.4e38 or below -3.4e38 is stored as +inf or -inf. The first is in line 2 of \"" +
            path +
            "\".\n"
            "1 fields are missing and were read as 0. The first is in line 3 of \"" +
            path +
            "\".\n"
            "1 fields after the last column were left out. The first is in line 4 of \"" +
            path + "\".");
    writeText(path, "a,b\n1,\"2\n");
    EXPECT_EQ(qor::ReadCsvImport(TCsvImportKind::Plain, {{path}}).Error,
              "\"" + path +
                  "\", line 2: a quote opens a text that no quote closes, so the rest of the file would "
                  "become one value. Nothing was imported.");
}

TEST_F(ImportReadingTest, LinesAreNamedAsTheFileCountsThem) {
    // A quoted name that holds line ends moves every later line of the file; the messages count the file's
    // lines, not the records.
    const std::string path = scratch_.file("notes.csv");
    writeText(path, "\"two\r\nline name\",b\r\n1,2\r\n3,x\r\n\"open,4\r\n");
    const qor::TImportRead refused = qor::ReadCsvImport(TCsvImportKind::Plain, {{path}});
    EXPECT_EQ(refused.Error, qor::FillTextArgs(label(qor::kImportUnclosedQuoteKey), {path, "5"}));
    writeText(path, "\"two\r\nline name\",b\r\n1,2\r\n3,x\r\n");
    const qor::TImportRead read = qor::ReadCsvImport(TCsvImportKind::Plain, {{path}});
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_NE(read.Notice.find("line 4 of"), std::string::npos) << read.Notice;
}

TEST_F(ImportReadingTest, SeveralTextFilesNameTheFileOfTheFirstFault) {
    const std::string a = scratch_.file("a.txt");
    const std::string b = scratch_.file("b.txt");
    writeText(a, "1,2\n3,\n");
    writeText(b, "4\n5\nfive\n");
    const qor::TImportRead read = qor::ReadCsvImport(TCsvImportKind::TextFiles, {{a, b}});
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_NE(read.Notice.find(qor::FillTextArgs(label(qor::kImportMissingKey), {"1", "2", a})),
              std::string::npos)
        << read.Notice;
    EXPECT_NE(read.Notice.find(qor::FillTextArgs(label(qor::kImportNotNumbersKey), {"1", "3", b})),
              std::string::npos)
        << read.Notice;
    // One file that is no text refuses the import; one that cannot be read stays a channel without samples.
    writeText(b, Garbage(false));
    EXPECT_EQ(qor::ReadCsvImport(TCsvImportKind::TextFiles, {{a, b}}).Error,
              qor::FillTextArgs(label(qor::kImportNotTextKey), {b}));
    EXPECT_TRUE(qor::ReadCsvImport(TCsvImportKind::TextFiles, {{a, scratch_.file("none.txt")}}).Ok);
}

TEST_F(ImportReadingTest, TextIsToldFromBinaryByItsControlCharacters) {
    struct Sample {
        std::string bytes;
        bool text;
    };
    const Sample samples[] = {
        {"a,b\r\n1\t2\f\v\x1A\n", true},
        {std::string(99, 'a') + "\x01", true},  // one stray control character in a hundred bytes
        {std::string(98, 'a') + "\x01\x02", false},
        {std::string("a,b\n1,2") + '\0', false},  // a NUL alone
        {"\xC4\xE3\xBA\xC3,\xE9\n", true},        // 8-bit text
    };
    for (const Sample& s : samples) EXPECT_EQ(qor::IsTextBytes(s.bytes), s.text) << s.bytes;

    // A UTF-16 text is text: it is read as the realtime import always read it.
    const std::string path = scratch_.file("wide.csv");
    std::string wide = "\xFF\xFE";
    for (char c : std::string("a,b\r\n1,2\r\n")) wide += std::string{c, '\0'};
    writeText(path, wide);
    const qor::TImportRead read = qor::ReadCsvImport(TCsvImportKind::Plain, {{path}});
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(values(Format::Plain, read), (std::vector<float>{1, 2}));
}

TEST(ImportTexts, EveryImportTextIsInTheTableOfEveryLanguageWithItsArguments) {
    qor::InitLanguageTexts();
    for (const qor::TImportMessage& message : qor::kImportMessages) {
        for (int lang = 0; lang < qor::BuiltInLanguageCount; ++lang) {
            const std::string text = qor::LangText(lang, qor::LangSection::Label, message.Key);
            SCOPED_TRACE("Label " + std::to_string(message.Key) + " in language " + std::to_string(lang) +
                         ": " + text);
            EXPECT_FALSE(text.empty());
            for (int n = 1; n <= message.Arguments; ++n)
                EXPECT_NE(text.find("%" + std::to_string(n)), std::string::npos);
            EXPECT_EQ(text.find("%" + std::to_string(message.Arguments + 1)), std::string::npos);
            if (lang > 0) {
                EXPECT_NE(text, qor::LangText(0, qor::LangSection::Label, message.Key));
            }
        }
    }
}

// Every way an import refuses its input, or its file cannot be written, told in the chosen language.
TEST_F(ImportReadingTest, EveryRefusalSpeaksTheChosenLanguage) {
    struct Refusal {
        const char* name;
        Format format;
        std::string text;  // kMissing: no file at all
    };
    const std::string kMissing = "\x01";
    const std::string realtimeHead = "t,a\n,\n,\n,\n,\n,\n,\n";
    const std::string exportedHead = "1\n2\n3\n4\n,a,\n,,\n,,\n";
    const Refusal refusals[] = {
        {"cannot be read", Format::Plain, kMissing},
        {"empty", Format::Exported, ""},
        // (NULs on both sides: "a\0b" alone would be UTF-16 "a" and a cut last character.)
        {"not text", Format::RowWise, std::string("a\0\0b", 4)},
        {"unclosed quote", Format::MotherLiquor, "a\n\"b\n"},
        {"other separator", Format::Plain, "a;b\n1;2\n"},
        {"too many channels", Format::Plain, std::string(40000, ',') + "\n1\n"},
        {"too few lines, exported", Format::Exported, "1\n2\n"},
        {"period of 0 ms", Format::Exported, exportedHead + ",0ms,\n,REAL,\n,4,\n,\n"},
        {"negative text length", Format::Exported, exportedHead + ",10ms,\n,CHAR,\n,-1,\n,\n"},
        {"too few lines, realtime", Format::Realtime, "t,a\n,\n"},
        {"time before line 8", Format::Realtime,
         realtimeHead + "2024-03-05 10:00:01.000,\n2024-03-05 10:00:00.000,\n2024-03-05 10:00:00.000,1\n"},
        {"negative count", Format::RowWise, "h\np,,,,,,,,,,2024-03-05 10:00:00,0.01,-3,\n"},
        {"count too large", Format::RowWise, "h\np,,,,,,,,,,2024-03-05 10:00:00,0.01,400000001,\n"},
        {"period of 0 s", Format::RowWise, "h\np,,,,,,,,,,2024-03-05 10:00:00,0,1,5,\n"},
        {"time nodes", Format::MotherLiquor, "h\nh\n1,r,s,12,1,2,3,9999,5,2\n"},
        {"no tank fills", Format::MainTank, "h\n"},
    };
    const int savedLang = qor::CurrentLang;
    qor::CurrentLang = 1;
    // A Latin word of three letters or more, besides those a translation keeps (the format's name, the
    // separator's name, units).
    const std::regex english("[A-Za-z]{3,}");
    auto latinWords = [&](std::string text, const std::string& path) {
        for (const std::string& kept :
             {path, std::string(std::strerror(ENOENT)), std::string("CSV"), std::string("TAB")})
            for (size_t at = text.find(kept); !kept.empty() && at != std::string::npos; at = text.find(kept))
                text.erase(at, kept.size());
        std::string words;
        for (std::sregex_iterator it(text.begin(), text.end(), english), end; it != end; ++it)
            words += it->str() + " ";
        return words;
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const std::string path = scratch_.file("refused.csv");
        std::filesystem::remove(path);
        if (refusal.text != kMissing) writeText(path, refusal.text);
        const qor::TImportRead result = read(refusal.format, path);
        EXPECT_FALSE(result.Ok);
        ASSERT_FALSE(result.Error.empty());
        EXPECT_EQ(latinWords(result.Error, path), "") << result.Error;
    }
    // The writer's refusal: a connection whose channels and series differ.
    qor::TImportData data;
    data.Connections.push_back(qor::NewImportConnectionWithSeries(qor::kImportConnectionNumber, 10, "n", 2));
    data.Connections[0].Series.pop_back();
    const qor::TImportWriteResult written = qor::WriteImportDataFile(scratch_.file("w.dat"), data);
    EXPECT_FALSE(written.Ok);
    EXPECT_EQ(latinWords(written.Error, ""), "") << written.Error;
    qor::CurrentLang = savedLang;
}

// A date-time field that forms no date-time is read as the current time, as it always was, and told.
TEST_F(ImportReadingTest, DateTimesThatAreNoneAreTold) {
    struct Sample {
        Format format;
        std::string text;
        size_t line;  // of the first such field
    };
    const std::string realtimeHead =
        "t,a\n,\n,\n,\n,\n,\n,\n2024-03-05 10:00:00.000,\n2024-03-05 10:00:00.010,\n";
    const Sample samples[] = {
        {Format::Exported,
         "1\n2\n3\n4\n,a,\n,,\n,,\n,10ms,\n,REAL,\n,4,\n,\n2024-03-05 10:00:00.000,1\n10:00 o'clock,2\n", 13},
        {Format::Realtime, realtimeHead + "soon,1\n2024-03-05 10:00:00.020,2\n", 10},
        {Format::RowWise, "h\np,,,,,,,,,,2024-03-05 10:00:00,0.01,1,5,\nq,,,,,,,,,,today,0.01,1,5,\n", 3},
    };
    for (const Sample& sample : samples) {
        const std::string path = scratch_.file("times.csv");
        writeText(path, sample.text);
        const qor::TImportRead result = read(sample.format, path);
        ASSERT_TRUE(result.Ok) << result.Error;
        EXPECT_EQ(result.Notice, label(qor::kImportNoticeLeadKey) + "\n" +
                                     qor::FillTextArgs(label(qor::kImportNotTimesKey),
                                                       {"1", std::to_string(sample.line), path}));
    }
}

// A field the import reads as a whole number holds one: "2.0" stands as it is, "2.5" and "1e1" are told.
TEST_F(ImportReadingTest, WholeNumberFieldsThatHoldNoneAreTold) {
    struct Sample {
        const char* count;
        size_t samples;
        bool told;
    };
    const Sample samples[] = {{"2", 2, false}, {"2.0", 2, false}, {"2.5", 2, true}, {"1e1", 11, true}};
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.count);
        const std::string path = scratch_.file("counts.csv");
        writeText(path, std::string("h\np,,,,,,,,,,2024-03-05 10:00:00,0.01,") + sample.count + ",5,6,\n");
        const qor::TImportRead result = read(Format::RowWise, path);
        ASSERT_TRUE(result.Ok) << result.Error;
        EXPECT_EQ(result.Data.Connections[0].Series[0].Values.size(), sample.samples);
        EXPECT_EQ(result.Notice.find(qor::FillTextArgs(label(qor::kImportNotNumbersKey), {"1", "2", path})) !=
                      std::string::npos,
                  sample.told)
            << result.Notice;
    }
}

}  // namespace
}  // namespace qortest::datafile
