// The five imports of comma-separated and text data: the columns, channel records, samples, times and
// settings each makes of its input, the names of the files they write, and the inputs they refuse (with the
// line that was wrong) instead of sizing anything from them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "datasources/CsvExportTable.h"
#include "datasources/DataFileTestSupport.h"
#include "datasources/ImportMessages.h"
#include "datasources/ImportTestSupport.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qortest::datafile {
namespace {

using qor::TCsvImportKind;

class CsvImportTest : public DataFileTest {
protected:
    qor::TImportRead import(TCsvImportKind kind, const std::string& name, const std::string& text,
                            double csvTimeBase = 10.0) {
        const std::string path = scratch_.file(name);
        writeText(path, text);
        return ReadImport(kind, {path}, kNow, csvTimeBase, 5);
    }
    static const qor::TConnection& connectionOf(const qor::TImportRead& read) {
        return read.Data.Connections.at(0).Connection;
    }
    static const std::vector<float>& valuesOf(const qor::TImportRead& read, int channel) {
        return read.Data.Connections.at(0).Series.at(channel - 1).Values;
    }

    static constexpr double kNow = 45353.5;
};

TEST_F(CsvImportTest, OutputNamesFollowTheInput) {
    struct Case {
        TCsvImportKind kind;
        std::vector<std::string> files;
        std::string output;
    };
    const Case cases[] = {
        {TCsvImportKind::Plain, {"/d/run.csv"}, "/d/run.dat"},
        {TCsvImportKind::Exported, {"/d/run.csv"}, "/d/run_realtime.dat"},
        {TCsvImportKind::Realtime, {"/d/run.csv"}, "/d/run_realtime.dat"},
        {TCsvImportKind::RowWise, {"/d/rows.data.csv"}, "/d/rows.data.dat"},
        {TCsvImportKind::RowWise, {"/d/rows"}, "/d/rows.dat"},
        {TCsvImportKind::TextFiles, {"/d/m1/a.txt", "/d/m1/b.txt"}, "/d/m1.dat"},
        {TCsvImportKind::TextFiles, {"/d/logs.DAT/a.txt"}, "/d/logs.DAT"},
        {TCsvImportKind::TextFiles, {"D:\\a.txt"}, "D.dat"},  // a drive root: into the current folder
    };
    for (const Case& c : cases) EXPECT_EQ(qor::CsvImportOutputName(c.kind, c.files), c.output) << c.output;
}

TEST_F(CsvImportTest, PlainCsvTakesColumnsFromTheFirstLineAndTolerantValues) {
    // Every line end of a text list; short lines and junk read as 0; "pi", signs and blanks as the tolerant
    // parser reads them.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        const std::string e = end;
        const qor::TImportRead read =
            import(TCsvImportKind::Plain, "m.csv",
                   "a, b ,c," + e + "1,2.5,-3" + e + " 4 ,x7,pi,9" + e + "+5" + e + e);
        ASSERT_TRUE(read.Ok) << read.Error;
        const qor::TConnection& connection = connectionOf(read);
        ASSERT_EQ(connection.ChannelCount, 4);
        EXPECT_EQ(connection.Channels[2].Name, "b");
        EXPECT_EQ(connection.Channels[4].Name, "");
        EXPECT_EQ(connection.Note, "m");
        EXPECT_EQ(connection.PeriodMs, 10.0);
        EXPECT_EQ(valuesOf(read, 1), (std::vector<float>{1, 4, 5, 0}));
        EXPECT_EQ(valuesOf(read, 2), (std::vector<float>{2.5f, 7, 0, 0}));
        EXPECT_EQ(valuesOf(read, 3), (std::vector<float>{-3, 3.14159265358979f, 0, 0}));
        EXPECT_EQ(valuesOf(read, 4), (std::vector<float>{0, 9, 0, 0}));
        EXPECT_EQ(read.Data.StartTime, kNow);
        EXPECT_EQ(read.Data.FrameCount, 5u);
        EXPECT_FALSE(read.Data.HasTimeBlock);
        EXPECT_TRUE(read.Settings.ClearFileNameParts);
        EXPECT_FALSE(read.Settings.CsvTimeBase.has_value());
    }
}

TEST_F(CsvImportTest, ExportedCsvKeepsNamesNotesUnitsTypesAndLengths) {
    const std::string text =
        "QOR export\nfile\nfrom\nto\n"
        ",speed,valve,coil,\n"
        ",[3:1],[3:2],[3:3],\n"
        ",m/s,,,\n"
        ",100.000ms,,,\n"
        ",REAL,Bit,CHAR,\n"
        ",4,1,60,\n"
        "\n"
        "2024-03-05 10:00:00.000,1.25,1,C-100\n"
        "2024-03-05 10:00:00.100,-2,0,\n"
        "2024-03-05 10:00:00.200,3e2,7,C-101 long name\n";
    const qor::TImportRead read = import(TCsvImportKind::Exported, "export.csv", text);
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TConnection& connection = connectionOf(read);
    ASSERT_EQ(connection.ChannelCount, 3);
    EXPECT_EQ(connection.Note, "export_realtime");
    EXPECT_EQ(connection.PeriodMs, 100.0);
    const qor::TChannelRecord& speed = connection.Channels[1];
    EXPECT_EQ(speed.Name, "speed");
    EXPECT_EQ(speed.AdrNote, "[3:1]");
    EXPECT_EQ(speed.Unit, "m/s");
    EXPECT_EQ(speed.Type, "REAL");
    EXPECT_EQ(speed.TypeCode, 5);
    const qor::TChannelRecord& valve = connection.Channels[2];
    EXPECT_EQ(valve.Type, "Bit");
    EXPECT_EQ(valve.TypeCode, 9);
    EXPECT_EQ(valve.IsBit, 1);
    const qor::TChannelRecord& coil = connection.Channels[3];
    EXPECT_EQ(coil.Type, "CHAR");
    EXPECT_EQ(coil.TypeCode, 7);
    EXPECT_EQ(coil.IsString, 1);
    EXPECT_EQ(coil.Len, 48);  // 60 is cut to 48

    EXPECT_EQ(valuesOf(read, 1), (std::vector<float>{1.25f, -2, 300}));
    EXPECT_EQ(valuesOf(read, 2), (std::vector<float>{1, 0, 1}));
    const std::vector<uint8_t>& records = read.Data.Connections[0].Series[2].Records;
    ASSERT_EQ(records.size(), 3u * 48);
    EXPECT_EQ(std::string(records.begin(), records.begin() + 48), "C-100" + std::string(43, ' '));
    EXPECT_EQ(std::string(records.begin() + 48, records.begin() + 96), std::string(48, ' '));
    EXPECT_TRUE(read.Data.Connections[0].Series[0].HasRange);
    EXPECT_FALSE(read.Data.Connections[0].Series[1].HasRange);
    EXPECT_FALSE(read.Data.Connections[0].Series[2].HasRange);

    const double first = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0, 0);
    ASSERT_TRUE(read.Data.HasTimeBlock);
    EXPECT_EQ(read.Data.SampleTimes,
              (std::vector<double>{first, qor::EncodeDateTime(2024, 3, 5, 10, 0, 0, 100),
                                   qor::EncodeDateTime(2024, 3, 5, 10, 0, 0, 200)}));
    EXPECT_EQ(read.Data.StartTime, first);
    EXPECT_EQ(read.Data.TimeBaseMs, 100.0);
    EXPECT_EQ(read.Data.FrameCount, 3u);
    EXPECT_TRUE(read.Settings.ClearFileNameParts);
    EXPECT_EQ(read.Settings.DataFileSuffix, "export_realtime");

    // Written, the bit and text entries carry 0 and 0, and the time block follows the last series.
    const std::string output = scratch_.file("export_realtime.dat");
    ASSERT_TRUE(qor::WriteImportDataFile(output, read.Data).Ok);
    const Bytes file = readBytes(output);
    const ImportFileIndex index = ReadImportIndex(file);
    ASSERT_EQ(index.Entries.size(), 3u);
    EXPECT_EQ(index.Entries[0].MinValue, -2.0f);
    EXPECT_EQ(index.Entries[0].MaxValue, 300.0f);
    EXPECT_EQ(index.Entries[1].KindCode, 9);
    EXPECT_EQ(index.Entries[2].KindCode, 7);
    for (int k : {1, 2}) {
        EXPECT_EQ(index.Entries[k].MinValue, 0.0f);
        EXPECT_EQ(index.Entries[k].MaxValue, 0.0f);
    }
    ASSERT_TRUE(index.HasTimeEntry);
    EXPECT_EQ(index.TimeBytes, 24u);
    EXPECT_EQ(index.TimeOffset,
              index.Entries[2].SeriesOffset + static_cast<uint32_t>(index.Entries[2].SeriesLength));
    EXPECT_EQ(qor::getLE<double>(file.data(), index.TimeOffset + 8), read.Data.SampleTimes[1]);
}

TEST_F(CsvImportTest, RealtimeCsvSpacesItsSamplesEvenlyAndStoresSinglesAsNumbers) {
    std::string text =
        "time,level,state,label\n"
        ",note1,note2,note3,\n"
        ",f1,f2,f3,\n"
        ",mm,,,\n"
        ",int,BOOL,string,\n"
        ",2,60,-1,\n"
        ",g1,g2,g3,\n"
        "2024-03-05 10:00:00.000,\n"
        "2024-03-05 10:00:00.250,\n"
        "2024-03-05 11:00:00.000,1,1,5\n"
        "2024-03-05 11:00:00.250,2,0,6\n"
        "2024-03-05 11:00:09.000,3,1,7\n";  // a skipped time: each sample keeps its line's time
    const qor::TImportRead read = import(TCsvImportKind::Realtime, "live.csv", text);
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TConnection& connection = connectionOf(read);
    ASSERT_EQ(connection.ChannelCount, 3);
    EXPECT_EQ(connection.Note, "live_realtime");
    // The period is the difference of two date-times, rounded to the milliseconds they are written in.
    const double period = read.Data.TimeBaseMs;
    EXPECT_EQ(period, 250.0);
    EXPECT_EQ(connection.PeriodMs, period);
    EXPECT_EQ(read.Settings.CsvTimeBase, period);
    EXPECT_FALSE(read.Settings.ClearFileNameParts);
    const qor::TChannelRecord& level = connection.Channels[1];
    EXPECT_EQ(level.Name, "level");
    EXPECT_EQ(level.AdrNote, "note1");
    EXPECT_EQ(level.Field, "f1");
    EXPECT_EQ(level.Unit, "mm");
    EXPECT_EQ(level.Type, "INT");
    EXPECT_EQ(level.Len, 2);
    EXPECT_EQ(level.Group, "g1");
    // Bit and text types carry singles here: they are stored as numbers.
    for (int k : {2, 3}) {
        EXPECT_EQ(connection.Channels[k].Type, "REAL") << k;
        EXPECT_EQ(connection.Channels[k].TypeCode, 5) << k;
        EXPECT_EQ(connection.Channels[k].IsString + connection.Channels[k].IsBit, 0) << k;
        EXPECT_EQ(connection.Channels[k].Len, 48) << k;  // 60 and -1 become 48
    }
    EXPECT_EQ(valuesOf(read, 3), (std::vector<float>{5, 6, 7}));
    const double start = qor::EncodeDateTime(2024, 3, 5, 11, 0, 0);
    EXPECT_EQ(read.Data.StartTime, start);
    ASSERT_EQ(read.Data.SampleTimes.size(), 3u);
    EXPECT_EQ(read.Data.SampleTimes[0], start);
    EXPECT_EQ(read.Data.SampleTimes[1], qor::EncodeDateTime(2024, 3, 5, 11, 0, 0, 250));
    EXPECT_EQ(read.Data.SampleTimes[2], qor::EncodeDateTime(2024, 3, 5, 11, 0, 9));
    EXPECT_NE(
        read.Notice.find(qor::FillTextArgs(qor::LangText(qor::LangSection::Label, qor::kImportUnevenTimesKey),
                                           {"1", "12", scratch_.file("live.csv")})),
        std::string::npos)
        << read.Notice;
}

// Times that step back (a clock set back, lines in falling order) cannot be kept: the file is refused with
// the line whose time is not later than the one before.
TEST_F(CsvImportTest, RealtimeCsvWhoseTimesStepBackIsRefusedNamingTheLine) {
    std::string text = "t,v\n,\n,\n,\n,\n,\n,\n2024-03-05 11:00:00.000,\n2024-03-05 11:00:01.000,\n";
    for (int i = 0; i < 600; ++i) {
        std::string stamp;
        qor::AppendCsvTime(stamp,
                           qor::EncodeDateTime(2024, 3, 5, 11, 0, 0) + (i - (i >= 490 ? 1 : 0)) / 86400.0);
        text += stamp + "," + std::to_string(i) + "\n";
    }
    const qor::TImportRead read = import(TCsvImportKind::Realtime, "back.csv", text);
    EXPECT_FALSE(read.Ok);
    EXPECT_NE(read.Error.find("line 500"), std::string::npos) << read.Error;
    EXPECT_NE(read.Error.find("later than the time of line 499"), std::string::npos) << read.Error;
}

TEST_F(CsvImportTest, RealtimeCsvTakesAtMost1080000Samples) {
    // One sample per line; a date-time left empty reads as the moment of the import.
    std::string text = "t,v\n2\n3\n4\n5\n6\n7\n2024-01-01 00:00:00.000\n2024-01-01 00:00:00.010\n";
    text.reserve(text.size() + 1200000 * 3);
    for (int i = 0; i < 1200000; ++i) text += ",1\n";
    const qor::TImportRead read = import(TCsvImportKind::Realtime, "long.csv", text);
    ASSERT_TRUE(read.Ok) << read.Error;
    EXPECT_EQ(valuesOf(read, 1).size(), 1080000u);
    EXPECT_EQ(read.Data.SampleTimes.size(), 1080000u);
    EXPECT_EQ(read.Data.FrameCount, 1080000u);
    EXPECT_EQ(read.Data.TimeBaseMs, 10.0);  // the difference of two date-times, in whole milliseconds
    // The lines beyond are told, from the first of them.
    EXPECT_NE(read.Notice.find(
                  qor::FillTextArgs(qor::LangText(qor::LangSection::Label, qor::kImportLinesLeftOutKey),
                                    {"120000", "1080010", scratch_.file("long.csv")})),
              std::string::npos)
        << read.Notice;
}

TEST_F(CsvImportTest, RealtimeCsvLastSampleKeepsTheTimeTheFileStates) {
    // A 10 ms file of 200,000 lines written in milliseconds and a 1 s file written in seconds: the period is
    // a whole number of the step the times are written in, so the last sample lands on the last line's time
    // (the raw difference of two date-times put it a tenth of a second late). At 2.5 ms and 0.5 ms the
    // written times step by 2 and 3 ms, or 0 and 1 ms: lines 8 and 9 alone would give 2 or 3 ms (or no
    // period at all), and the period comes from the whole run of the times instead.
    struct Case {
        double periodMs;
        int lines;
        size_t stampLength;   // "yyyy-mm-dd hh:mm:ss.zzz" or without the milliseconds
        double lastWithinMs;  // how far the last sample may lie from the last line's time
    };
    const Case cases[] = {
        {10.0, 200000, 23, 0.01}, {1000.0, 5000, 19, 0.01}, {2.5, 4000, 23, 2.5}, {0.5, 4000, 23, 0.5}};
    for (const Case& c : cases) {
        const double start = qor::EncodeDateTime(2024, 3, 5, 11, 0, 0);
        auto stamp = [&](int i) {
            std::string text;
            qor::AppendCsvTime(text, start + i * c.periodMs / qor::kMsPerDay);
            return text.substr(0, c.stampLength);
        };
        std::string text = "t,v\n,\n,\n,\n,\n,\n,\n" + stamp(0) + ",\n" + stamp(1) + ",\n";
        for (int i = 0; i < c.lines; ++i) text += stamp(i) + ",1\n";
        const qor::TImportRead read = import(TCsvImportKind::Realtime, "steps.csv", text);
        ASSERT_TRUE(read.Ok) << read.Error;
        EXPECT_EQ(read.Data.TimeBaseMs, c.periodMs) << c.periodMs;
        EXPECT_EQ(connectionOf(read).PeriodMs, c.periodMs) << c.periodMs;
        ASSERT_EQ(read.Data.SampleTimes.size(), static_cast<size_t>(c.lines));
        const double last = qor::ParseDateTimeText(stamp(c.lines - 1));
        const double lateMs = (read.Data.SampleTimes.back() - last) * qor::kMsPerDay;
        EXPECT_LE(std::abs(lateMs), c.lastWithinMs) << c.periodMs;
        EXPECT_TRUE(read.Notice.empty()) << read.Notice;
    }
}

TEST_F(CsvImportTest, QuotedFieldsAreOneFieldAsTheExportsWriteThem) {
    // A quoted field holds commas, doubled quotes and line ends; the exported and the plain CSV read it as
    // one field and keep every column after it in place.
    const std::string exported =
        "Start time:2024-03-05 11:00:00.000\r\n  End time:2024-03-05 11:00:00.020\r\n\r\n\r\n"
        ",speed,\"flow, left\",\"say \"\"hi\"\"\",minmax,\r\n"
        ",,\"two\r\nlines\",,,\r\n,,,,,\r\n,10.000ms,10.000ms,10.000ms,10.000ms,\r\n"
        ",REAL,REAL,CHAR,REAL,\r\n,4,4,8,4,\r\n,,,,,\r\n"
        "2024-03-05 11:00:00.000,1,2,\"a,\"\"b\"\"\",4,\r\n"
        "2024-03-05 11:00:00.010,5,6,c,8,\r\n";
    const qor::TImportRead read = import(TCsvImportKind::Exported, "quoted.csv", exported);
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TConnection& connection = connectionOf(read);
    ASSERT_EQ(connection.ChannelCount, 4);
    EXPECT_EQ(connection.Channels[2].Name, "flow, left");
    EXPECT_EQ(connection.Channels[2].AdrNote, "two\r\nlines");
    EXPECT_EQ(connection.Channels[3].Name, "say \"hi\"");
    EXPECT_EQ(connection.Channels[4].Name, "minmax");
    EXPECT_EQ(valuesOf(read, 4), (std::vector<float>{4, 8}));
    const std::vector<uint8_t>& texts = read.Data.Connections.at(0).Series.at(2).Records;
    EXPECT_EQ(std::string(texts.begin(), texts.begin() + 8), "a,\"b\"   ");

    const qor::TImportRead plain = import(TCsvImportKind::Plain, "plain.csv", "\"x, y\",z\n1,2\n");
    ASSERT_TRUE(plain.Ok) << plain.Error;
    ASSERT_EQ(connectionOf(plain).ChannelCount, 2);
    EXPECT_EQ(connectionOf(plain).Channels[1].Name, "x, y");
    EXPECT_EQ(valuesOf(plain, 2), (std::vector<float>{2}));
}

TEST_F(CsvImportTest, PlainCsvDropsTheByteOrderMarkAndRefusesOtherSeparators) {
    const qor::TImportRead marked =
        import(TCsvImportKind::Plain, "bom.csv", "\xEF\xBB\xBFname1,name2\n1,2\n");
    ASSERT_TRUE(marked.Ok) << marked.Error;
    EXPECT_EQ(connectionOf(marked).Channels[1].Name, "name1");
    EXPECT_EQ(valuesOf(marked, 1), (std::vector<float>{1}));

    // Read at the commas these would glue their digits together (123): refused, with the line.
    for (const char* text : {"a;b;c\n1;2;3\n", "a\tb\n1\t2\n", "a,b\n1,2\n3;4,5\n"}) {
        const qor::TImportRead read = import(TCsvImportKind::Plain, "semi.csv", text);
        EXPECT_FALSE(read.Ok) << text;
        const std::string line = std::string(text).starts_with("a,b") ? "line 3" : "line 2";
        EXPECT_NE(read.Error.find(line), std::string::npos) << read.Error;
    }
    // A quoted text may hold them; blanks and tabs around a number are no separators.
    const qor::TImportRead quoted = import(TCsvImportKind::Plain, "q.csv", "a,b\n\"1;2\",\t3\t\n");
    EXPECT_TRUE(quoted.Ok) << quoted.Error;
}

TEST_F(CsvImportTest, RowWiseCsvMakesAChannelOfEveryEndedLine) {
    const std::string text =
        "header\n"
        "p1,n1,bar,ca,na,cb,nb,cc,nc,id1,2024-03-05 10:00:00,0.5,5,1,2,3,\n"
        "p2,,,,,,,,,,2024-03-06 10:00:00,0.02,2,7,8,9,10,\n"
        "p3,,,,,,,,,,2024-03-07 10:00:00,1,1,4,";  // no line feed: dropped
    const qor::TImportRead read = import(TCsvImportKind::RowWise, "rows.csv", text);
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TConnection& connection = connectionOf(read);
    EXPECT_EQ(connection.Number, 2000);
    ASSERT_EQ(connection.ChannelCount, 2);
    EXPECT_EQ(connection.Note, "rows");
    const qor::TChannelRecord& first = connection.Channels[1];
    EXPECT_EQ(first.Name, "p1");
    EXPECT_EQ(first.AdrNote, "n1");
    EXPECT_EQ(first.Unit, "bar");
    EXPECT_EQ(first.CodeA + first.NameA + first.CodeB + first.NameB + first.CodeC + first.NameC + first.Id,
              "canacbnbccncid1");
    EXPECT_EQ(valuesOf(read, 1), (std::vector<float>{1, 2, 3, 0, 0}));  // five counted, three listed
    EXPECT_EQ(valuesOf(read, 2), (std::vector<float>{7, 8}));           // values beyond the count ignored
    // Start and period are those of the last channel line.
    EXPECT_EQ(read.Data.StartTime, qor::EncodeDateTime(2024, 3, 6, 10, 0, 0));
    EXPECT_NEAR(read.Data.TimeBaseMs, 20.0, 1e-4);
    EXPECT_EQ(connection.PeriodMs, read.Data.TimeBaseMs);
    EXPECT_EQ(read.Settings.CsvTimeBase, read.Data.TimeBaseMs);
}

TEST_F(CsvImportTest, TextFilesBecomeOneChannelEachAndUnreadableOnesStayEmpty) {
    std::filesystem::create_directory(scratch_.path() / "m");
    const std::string a = scratch_.file("m/alpha.txt");
    const std::string b = scratch_.file("m/beta.txt");
    writeText(a, "1,2\t3\r\n4\n5");  // text after the last separator is dropped
    writeText(b, "");
    const qor::TImportRead read = ReadImport(TCsvImportKind::TextFiles, {a, scratch_.file("m/none.txt"), b});
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TConnection& connection = connectionOf(read);
    ASSERT_EQ(connection.ChannelCount, 3);
    EXPECT_EQ(connection.Channels[1].Name, "alpha");
    EXPECT_EQ(connection.Channels[2].Name, "none");
    EXPECT_EQ(connection.Note, qor::CutToFieldWidth(scratch_.file("m.dat"), 63, "Note"));
    EXPECT_EQ(valuesOf(read, 1), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_TRUE(valuesOf(read, 2).empty());
    EXPECT_TRUE(valuesOf(read, 3).empty());
}

TEST_F(CsvImportTest, InputsThatWouldSizeTheImportAreRefusedWithTheirLine) {
    struct Case {
        TCsvImportKind kind;
        std::string text;
        std::string error;  // the end of the message
    };
    const std::string exportedHead = "1\n2\n3\n4\n,a,\n,\n,\n,10ms,\n,CHAR,\n";
    const Case cases[] = {
        {TCsvImportKind::Plain, std::string(40000, ',') + "\n1\n",
         "line 1: 40001 channels; at most 32767 can be imported."},
        {TCsvImportKind::Plain, std::string(30000, ',') + "\n" + std::string(20000, '\n'),
         "30001 channels of 20000 samples are more than can be imported at once."},
        {TCsvImportKind::Exported, "1\n2\n3\n", "the file has 3 lines; an exported CSV has at least 11."},
        {TCsvImportKind::Exported, exportedHead + ",-4,\n\n",
         "line 10: the text column 1 has the length -4."},
        {TCsvImportKind::Exported, "1\n2\n3\n4\n,a,\n,\n,\n,0,\n,REAL,\n,4,\n\n",
         "line 8: the sample period must be above 0 ms."},
        {TCsvImportKind::Realtime, "a\nb\n",
         "the file has 2 lines; a CSV with realtime clock has at least 3."},
        {TCsvImportKind::Realtime, "t,v\n\n\n\n\n\n\n2024-01-01 10:00:00\n2024-01-01 09:00:00\n",
         "line 9: its time must be later than the time of line 8."},
        {TCsvImportKind::RowWise, "h\np,,,,,,,,,,2024-01-01,1,-3,\n",
         "line 2: the sample count -3 is negative."},
        {TCsvImportKind::RowWise, "h\np,,,,,,,,,,2024-01-01,1,2000000000,1,\n",
         "line 2: the sample count 2000000000 takes the import beyond what can be held at once."},
        {TCsvImportKind::RowWise, "h\np,,,,,,,,,,2024-01-01,0,1,1,\n",
         "line 2: the sample period must be above 0 s."},
    };
    for (const Case& c : cases) {
        const qor::TImportRead read = import(c.kind, "bad.csv", c.text);
        EXPECT_FALSE(read.Ok) << c.error;
        EXPECT_TRUE(read.Error.ends_with(c.error)) << read.Error;
        EXPECT_TRUE(read.Error.starts_with("\"" + scratch_.file("bad.csv") + "\"")) << read.Error;
    }
    const qor::TImportRead missing = ReadImport(TCsvImportKind::Plain, {scratch_.file("missing.csv")});
    EXPECT_FALSE(missing.Ok);
    EXPECT_EQ(missing.Error, "\"" + scratch_.file("missing.csv") + "\" does not exist.");
}

}  // namespace
}  // namespace qortest::datafile
