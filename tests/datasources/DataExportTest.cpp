// The export of ticked channels from opened data files: CSV rows and headers, aligned columns as Python's
// csv module and LibreOffice read them, the reduced data file read back through the opening and the
// format-86 reader and through Python's zlib, and the scratch buffer that leaves the curves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>

#include "datasources/CompressedReaders.h"
#include "datasources/DataExport.h"
#include "datasources/DataFileOpen.h"
#include "datasources/ImportTestSupport.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReaderTestSupport.h"
#include "main/NumpyOracle.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::datafile {
namespace {

// The unit is days, so the tests divide milliseconds by 86,400,000 before adding them.
constexpr double kExportStart = 45353.5;  // 2024-03-02 12:00
// With step 10 the 95 samples leave ten, 0 to 90, so the last kept sample is not the last one of
// the channel. The second channel has fewer samples, so its column runs out before the other.
constexpr int kLongSamples = 95;
constexpr int kShortSamples = 40;

// Fixture that writes a source file with the import writer, opens it the way a user's file is
// opened, and builds export jobs from what is then open. openSource has to run before job, which
// looks up the opened connections.
class DataExportTest : public ReaderTest {
protected:
    // A data file with connection 3 (2 ms: a number, a bit and a text channel of 95 samples) and
    // connection 7 (10 ms: one number channel of 40 samples), opened as the only file.
    void openSource() {
        qor::TImportData data;
        data.StartTime = kExportStart;
        data.TimeBaseMs = 2;
        // Channels count from 1 and Series from 0, so the values of Channels[k] belong in Series[k
        // - 1].
        qor::TImportConnection first = qor::NewImportConnectionWithSeries(3, 2.0, "mill", 3);
        first.Connection.Kind = 5;
        // The comma in the name forces quotes in the CSV header; without it the columns after it
        // would shift.
        first.Connection.Channels[1].Name = "speed, m/s";
        first.Connection.Channels[1].Unit = "m/s";
        first.Connection.Channels[1].Dec = 2;
        qor::TChannelRecord& bit = first.Connection.Channels[2];
        bit.Name = "flag";
        bit.Type = "BIT";
        bit.TypeCode = 9;
        bit.IsBit = 1;
        qor::TChannelRecord& text = first.Connection.Channels[3];
        text.Name = "msg";
        text.Type = "CHAR";
        text.TypeCode = 7;
        text.IsString = 1;
        // Text samples are stored as records of exactly this many bytes with nothing between them,
        // so record k starts at byte 6 * k.
        text.Len = 6;
        for (int k = 0; k < kLongSamples; ++k) {
            first.Series[0].Values.push_back(0.25f * k);
            first.Series[1].Values.push_back(static_cast<float>(k % 2));
            // Six spaces are appended and the first six bytes taken, so sample 90 becomes " t90
            // ". The leading space is there on purpose: the CSV drops it, while the data file
            // keeps the record byte for byte.
            const std::string record = " t" + std::to_string(k) + std::string(6, ' ');
            first.Series[2].Records.insert(first.Series[2].Records.end(), record.begin(), record.begin() + 6);
        }
        qor::TImportConnection second = qor::NewImportConnectionWithSeries(7, 10.0, "coiler", 1);
        second.Connection.Kind = 5;
        // Quotes inside a name have to be doubled in CSV, which the other names do not test.
        second.Connection.Channels[1].Name = "say \"hi\"";
        for (int k = 0; k < kShortSamples; ++k) second.Series[0].Values.push_back(100.0f + k);
        // The order here gives the positions after opening: number 3 becomes Connections[1] and
        // number 7 becomes Connections[2]. The jobs use these positions, not the numbers.
        data.Connections = {first, second};
        source_ = scratch_.file("source.dat");
        ASSERT_TRUE(qor::WriteImportDataFile(source_, data).Ok);
        ASSERT_TRUE(qor::OpenDataFiles(kOwner, source_, false));
        ASSERT_EQ(qor::ConnectionCount, 2);
    }

    // Each pair is the position of an opened connection and the channel within it, and the order
    // of the pairs is the order of the exported columns. {2, 1} therefore means the channel of
    // connection number 7.
    qor::TDataExportJob job(std::initializer_list<std::pair<int16_t, int16_t>> ticked, uint16_t step) {
        qor::TDataExportJob job;
        for (const auto& [connection, channel] : ticked) {
            qor::TExportChannel exported;
            // An ASSERT cannot be used in a function that returns a value, so a failed lookup is
            // reported and the job is still built.
            EXPECT_TRUE(qor::MakeExportChannel(connection, channel, exported));
            job.Channels.push_back(exported);
        }
        job.Step = step;
        job.FileStartTime = qor::FileStartTime;
        return job;
    }

    // Splits at CRLF and leaves out whatever follows the last one. A final row without its line
    // end would be missing, so the row counts in the tests also check that the last row is closed.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> result;
        size_t at = 0;
        for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            result.push_back(text.substr(at, end - at));
        return result;
    }

    std::string source_;
};

TEST_F(DataExportTest, CsvKeepsEveryStepthSampleWithHeaderRowsAndTimes) {
    openSource();
    const std::string file = scratch_.file("out.csv");
    const qor::TCsvWriteResult written = qor::ExportChannelsCsv(job({{1, 1}, {1, 2}, {1, 3}}, 10), file);
    ASSERT_TRUE(written.Ok) << written.Error;
    const std::vector<std::string> rows = lines(readText(file));
    // Four lines with the times come first, then seven header rows from rows[4] on, so the samples
    // begin at rows[11].
    ASSERT_EQ(rows.size(), 4u + 7u + 10u);  // samples 0, 10, ..., 90
    EXPECT_EQ(rows[0], "Start time:2024-03-02 12:00:00.000");
    // The end lies one period after the last sample: 95 x 2 ms = 190 ms, while the last sample
    // itself is at 188 ms. The step does not change it.
    EXPECT_EQ(rows[1], "  End time:2024-03-02 12:00:00.190");  // 95 samples of 2 ms
    EXPECT_EQ(rows[2], "");
    EXPECT_EQ(rows[4], ",\"speed, m/s\",flag,msg,");
    EXPECT_EQ(rows[6], ",m/s,,,");
    // The period row gives the distance of the exported rows, 10 x 2 ms, not the period of the
    // source.
    EXPECT_EQ(rows[7], ",20.000ms,20.000ms,20.000ms,");
    EXPECT_EQ(rows[8], ",REAL,BIT,CHAR,");
    // The sizes of one sample in bytes; for the text it is the record length of 6, padding
    // included.
    EXPECT_EQ(rows[9], ",4,1,6,");
    EXPECT_EQ(rows[10], ",,,,");
    EXPECT_EQ(rows[11], "2024-03-02 12:00:00.000,0,0,t0,");
    // Sample 10 is 0.25 x 10 = 2.5 at 10 x 2 ms = 20 ms. Whole numbers are written without
    // decimals and others with three. The flag is 0 in each kept row because it is 1 only at odd
    // samples.
    EXPECT_EQ(rows[12], "2024-03-02 12:00:00.020,2.500,0,t10,");
    EXPECT_EQ(rows[20], "2024-03-02 12:00:00.180,22.500,0,t90,");
}

TEST_F(DataExportTest, StepFiveOfTwoMillisecondsAndStepZeroAsOne) {
    openSource();
    const std::string file = scratch_.file("five.csv");
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}}, 5), file).Ok);
    EXPECT_EQ(lines(readText(file))[7], ",10.000ms,");
    // A step of 0 would never advance, so it counts as 1: the period stays at 2 ms and all 95
    // samples are written. The file of the first export is replaced.
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}}, 0), file).Ok);
    const std::vector<std::string> rows = lines(readText(file));
    EXPECT_EQ(rows[7], ",2.000ms,");
    EXPECT_EQ(rows.size(), 11u + kLongSamples);
}

TEST_F(DataExportTest, ShorterChannelKeepsItsColumnAsPythonAndLibreOfficeRead) {
    openSource();
    const std::string file = scratch_.file("mixed.csv");
    // The short channel is ticked first, so its missing samples fall in a middle column. An empty
    // field dropped there would move the values of the other channel to the left.
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{2, 1}, {1, 1}}, 1), file).Ok);
    const std::vector<std::string> rows = lines(readText(file));
    ASSERT_EQ(rows.size(), 11u + kLongSamples);
    EXPECT_EQ(rows[4], ",\"say \"\"hi\"\"\",\"speed, m/s\",");
    // The time takes 23 characters, so the rest starts at its comma. This is sample 39, the last
    // of the short channel: 100 + 39 = 139 beside 0.25 x 39 = 9.75. Rows pair samples by their
    // position, although the periods are 10 ms and 2 ms.
    EXPECT_EQ(rows[11 + kShortSamples - 1].substr(23), ",139,9.750,");
    EXPECT_EQ(rows[11 + kShortSamples].substr(23), ",,10,");  // the short column stays in place

    // Python's csv module sees the same number of fields in every table row and the quoted names whole.
    const std::string script = scratch_.file("csvcheck.py");
    // The slice drops the four lines with the times; the reader returns an empty list for a blank
    // line, so blank lines count too. One distinct row length means that no row lost or gained a
    // field. The last value is 0.25 x 94 = 23.5.
    writeText(script,
              "import csv, sys\n"
              "rows = list(csv.reader(open(sys.argv[1], newline='')))[4:]\n"
              "print(len({len(r) for r in rows}), rows[0][1], rows[0][2], rows[-1][1] == '', rows[-1][2])\n");
    int status = -1;
    std::string answer = runCommand(std::string(kSystemPython) + " '" + script + "' '" + file + "'", &status);
    ASSERT_EQ(status, 0) << answer;
    EXPECT_EQ(answer, "1 say \"hi\" speed, m/s True 23.500\n");

    // LibreOffice converts it to a table of the same columns.
    if (!std::filesystem::exists("/usr/lib/libreoffice/program/libsclo.so") || !haveProgram("soffice"))
        GTEST_SKIP() << "LibreOffice Calc is not installed or left out of this pass";
    const std::string outDir = scratch_.file("lo");
    // HOME is moved to the scratch folder so that soffice keeps its profile there and leaves the
    // user's own alone. In the filter options 44 and 34 are the character codes of the comma and
    // the double quote.
    runCommand("HOME='" + scratch_.path().string() +
                   "' soffice --headless --infilter='CSV:44,34,76,1' --convert-to 'csv:Text - txt - csv "
                   "(StarCalc):44,34,76,1' --outdir '" +
                   outDir + "' '" + file + "' >/dev/null 2>&1",
               &status);
    // The converted file is the proof of success here; the exit status of soffice is not looked
    // at.
    ASSERT_TRUE(std::filesystem::exists(outDir + "/mixed.csv")) << "soffice produced nothing";
    // The header row is searched for by its content instead of by position, so the check does not
    // depend on how Calc writes the lines above the table.
    writeText(script,
              "import csv, sys\n"
              "rows = list(csv.reader(open(sys.argv[1], newline='')))\n"
              "head = [r for r in rows if r and r[0] == '' and len(r) > 1 and r[1] == 'say \"hi\"'][0]\n"
              "last = rows[-1]\n"
              "print(head[2], last[1] == '', last[2])\n");
    answer = runCommand(std::string(kSystemPython) + " '" + script + "' '" + outDir + "/mixed.csv'", &status);
    ASSERT_EQ(status, 0) << answer;
    EXPECT_EQ(answer, "speed, m/s True 23.5\n");  // Calc reads the number
}

TEST_F(DataExportTest, ExportLeavesTheLastCurveBufferAlone) {
    openSource();
    // The buffers grow on demand, so the last one has to exist before it can be filled below.
    qor::EnsureCurveBufferIndex(qor::kMaxCurveBufferIndex);
    // Two values that no exported channel contains. An export that decoded the 95 samples of the
    // channel into this buffer would replace them and change the count.
    qor::CurveValues[qor::kMaxCurveBufferIndex] = {7.0f, 8.0f};
    qor::CurveBufferInfos[qor::kMaxCurveBufferIndex].SampleCount = 2;
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}}, 1), scratch_.file("a.csv")).Ok);
    ASSERT_TRUE(qor::ExportChannelsBinary(job({{1, 1}}, 1), scratch_.file("a.dat")).Ok);
    EXPECT_EQ(qor::CurveValues[qor::kMaxCurveBufferIndex], (std::vector<float>{7.0f, 8.0f}));
    EXPECT_EQ(qor::CurveBufferInfos[qor::kMaxCurveBufferIndex].SampleCount, 2);
}

TEST_F(DataExportTest, ReducedDataFileReadsBackThroughTheReaderAndPythonZlib) {
    openSource();
    const std::string file = scratch_.file("reduced.dat");
    // The channels of connection 3 are ticked in reverse, text before number, so the file shows
    // whether the order of the ticks or that of the source is kept.
    ASSERT_TRUE(qor::ExportChannelsBinary(job({{2, 1}, {1, 3}, {1, 1}}, 10), file).Ok);
    const Bytes bytes = readBytes(file);
    EXPECT_EQ(qor::getLE<int16_t>(bytes.data(), 28), 2);
    // The last ticked channel has 2 ms, which gives 10 x 2 = 20. The first one has 10 ms and would
    // give 100.
    EXPECT_EQ(qor::getLE<double>(bytes.data(), 30), 20.0);  // step x the last channel's period
    const ImportFileIndex index = ReadImportIndex(bytes);
    ASSERT_EQ(index.Entries.size(), 3u);
    EXPECT_EQ(index.Entries[0].ConnectionNumber, 7);
    EXPECT_EQ(index.Entries[1].ConnectionNumber, 3);
    EXPECT_EQ(index.Entries[1].ChannelNumber, 1);  // renumbered within its exported connection
    // The number channel was channel 1 in the source and becomes channel 2, because the text of
    // the same connection was ticked before it.
    EXPECT_EQ(index.Entries[2].ChannelNumber, 2);
    // The maximum is that of the kept samples, 0.25 x 90 = 22.5; the full series reaches 23.5.
    EXPECT_EQ(index.Entries[2].MaxValue, 22.5f);

    // Python's zlib inflates the number block to the kept samples.
    const qor::TChannelIndexEntry& speed = index.Entries[2];
    const std::string block = scratch_.file("speed.z");
    // The bytes from SeriesOffset over SeriesLength are cut out as they are. They have to form a
    // complete zlib stream by themselves, or decompress fails.
    writeBytes(block, Bytes(bytes.begin() + speed.SeriesOffset,
                            bytes.begin() + speed.SeriesOffset + speed.SeriesLength));
    int status = -1;
    const std::string answer =
        runCommand(std::string(kSystemPython) +
                       " -c 'import sys, zlib, struct; b = zlib.decompress(open(sys.argv[1], "
                       "\"rb\").read()); print(struct.unpack(\"<%df\" % (len(b) // 4), b))' '" +
                       block + "'",
                   &status);
    ASSERT_EQ(status, 0) << answer;
    EXPECT_EQ(answer, "(0.0, 2.5, 5.0, 7.5, 10.0, 12.5, 15.0, 17.5, 20.0, 22.5)\n");

    // Opened on its own, the file shows the two connections with their exported channels.
    qor::CloseOpenedDataFiles();
    // The file is now read as any opened data file, so its header has to agree with what the index
    // said above.
    ASSERT_TRUE(qor::OpenDataFiles(kOwner, file, false));
    ASSERT_EQ(qor::ConnectionCount, 2);
    EXPECT_EQ(qor::Connections[1].Number, 7);
    EXPECT_EQ(qor::Connections[2].Number, 3);
    EXPECT_EQ(qor::Connections[2].PeriodMs, 20.0);
    ASSERT_EQ(qor::Connections[2].ChannelCount, 2);
    // The names follow the new numbering: the text ticked first is channel 1.
    EXPECT_EQ(qor::Connections[2].Channels[1].Name, "msg");
    // The arguments give connection number 3, channel 2 and buffer 1. The connection is named by
    // its number here, unlike in the export jobs, which use its position.
    ASSERT_TRUE(qor::ReadCompressedChannelV70(request(0, 3, 2, 1)));
    EXPECT_EQ(values(1), (std::vector<float>{0, 2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20, 22.5f}));
    // Channel 1 is the text, read into buffer 2 with type code 7.
    ASSERT_TRUE(qor::ReadCompressedChannelV70(request(0, 3, 1, 2, 7)));
    const std::vector<std::string> read = texts(2);
    ASSERT_EQ(read.size(), 10u);
    // The record comes back with its leading space and its padding, six bytes as in the source.
    EXPECT_EQ(read[9], " t90  ");
}

TEST_F(DataExportTest, BinaryExportTakesTheFirst256ChannelsAndTimeListsWhenAsked) {
    openSource();
    qor::TDataExportJob many = job({}, 1);
    // The same channel is ticked 300 times. Repeated ticks are not merged, each becoming a channel
    // of its own, so a single source channel is enough to pass the limit.
    for (int i = 0; i < 300; ++i) {
        qor::TExportChannel exported;
        ASSERT_TRUE(qor::MakeExportChannel(2, 1, exported));
        many.Channels.push_back(exported);
    }
    // The data is built in memory only; the channels beyond 256 are dropped without an error.
    const qor::TImportData data = qor::BuildExportDataFile(many);
    ASSERT_EQ(data.Connections.size(), 1u);
    EXPECT_EQ(data.Connections[0].Connection.ChannelCount, 256);
    // The job neither names time lists nor asks for time stamps, so none are added.
    EXPECT_TRUE(data.TimeLists.empty());

    std::array<std::vector<double>, qor::kCurveBufferCount> lists;
    lists[0] = {1, 2, 3, 4, 5};
    qor::TDataExportJob timed = job({{1, 1}}, 2);
    // The job keeps a pointer, so the lists have to live until the export data has been built.
    timed.TimeLists = &lists;
    timed.WithTimeStamps = true;
    const qor::TImportData withTimes = qor::BuildExportDataFile(timed);
    ASSERT_EQ(withTimes.TimeLists.size(), 1u);  // connection 3's kind uses the common list
    // List 0 is the common one and is stored under connection number 0, not under the number 3 of
    // the exported connection.
    EXPECT_EQ(withTimes.TimeLists[0].ConnectionNumber, 0);
    // The times are thinned with the same step as the samples: of 1 to 5 a step of 2 keeps the
    // first, third and fifth.
    EXPECT_EQ(withTimes.TimeLists[0].Times, (std::vector<double>{1, 3, 5}));
}

// A file of one connection (number 3, 2 ms) with a number channel of `samples` values k + first.
std::string writeTimedFile(ScratchDir& scratch, const std::string& name, double start, int samples,
                           float first) {
    qor::TImportData data;
    data.StartTime = start;
    data.TimeBaseMs = 2;
    qor::TImportConnection connection = qor::NewImportConnectionWithSeries(3, 2.0, "mill", 1);
    connection.Connection.Kind = 5;
    connection.Connection.Channels[1].Name = "speed";
    // The first value tells the files apart in the export: 0 to 94 come from one and 1000 to 1039
    // from the other.
    for (int k = 0; k < samples; ++k) connection.Series[0].Values.push_back(first + static_cast<float>(k));
    data.Connections = {connection};
    const std::string file = scratch.file(name);
    EXPECT_TRUE(qor::WriteImportDataFile(file, data).Ok);
    return file;
}

// Formats a time with the exporter's own function, so that rounding to milliseconds is the same on
// both sides. Tests using it check which time is written; the format itself is pinned by the
// literal rows in the first CSV test.
std::string csvTime(double time) {
    std::string text;
    qor::AppendCsvTime(text, time);
    return text;
}

TEST_F(DataExportTest, RowsOfSeveralFilesCarryEachFilesOwnTimes) {
    // The second file starts inside the first (overlapping, opened side by side) or a while after its end
    // (a gap, opened side by side or in a row): its rows begin at its own start, never right after the first
    // file's last row.
    struct Case {
        const char* name;
        double secondStartMs;
        bool sideBySide;
    };
    // The first file lasts 95 x 2 = 190 ms. A start at 50 ms therefore falls inside it, and one at
    // 60,000 ms comes about a minute after its end.
    const Case cases[] = {{"overlap", 50, true}, {"gap", 60000, true}, {"gap in a row", 60000, false}};
    constexpr double kMsPerDay = 86400000.0;
    for (const Case& c : cases) {
        const double second = kExportStart + c.secondStartMs / kMsPerDay;
        const std::string a = writeTimedFile(scratch_, "a.dat", kExportStart, kLongSamples, 0);
        const std::string b = writeTimedFile(scratch_, "b.dat", second, kShortSamples, 1000);
        // The later file is named first, so the right order of rows can only come from the start
        // times. Opening also replaces the pair left open by the previous case, or the count below
        // would not be 2.
        ASSERT_TRUE(qor::OpenDataFiles(kOwner, b + "," + a, c.sideBySide)) << c.name;
        ASSERT_EQ(qor::OpenedDataFileCount, 2) << c.name;
        const std::string file = scratch_.file("two.csv");
        ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}}, 1), file).Ok) << c.name;
        const std::vector<std::string> rows = lines(readText(file));
        // The rows of both files are put one after the other, 11 + 95 + 40 = 146. Overlapping
        // times are not merged into common rows.
        ASSERT_EQ(rows.size(), 11u + kLongSamples + kShortSamples) << c.name;
        // The end is counted from the start of the second file: 40 samples of 2 ms, so 80 ms after
        // it.
        EXPECT_EQ(rows[1], "  End time:" + csvTime(second + 2.0 * kShortSamples / kMsPerDay)) << c.name;
        EXPECT_EQ(rows[11], csvTime(kExportStart) + ",0,") << c.name;
        EXPECT_EQ(rows[11 + kLongSamples - 1],
                  csvTime(kExportStart + 2.0 * (kLongSamples - 1) / kMsPerDay) + ",94,")
            << c.name;
        // The second file alone: the same times.
        EXPECT_EQ(rows[11 + kLongSamples], csvTime(second) + ",1000,") << c.name;
        // The last row is sample 39 of the second file, 78 ms after its start, with the value 1000
        // + 39.
        EXPECT_EQ(rows.back(), csvTime(second + 2.0 * (kShortSamples - 1) / kMsPerDay) + ",1039,") << c.name;
    }
}

TEST_F(DataExportTest, CsvWithCommasQuotesAndChineseReadsBackWhole) {
    // Names, notes, units and texts holding the separator, quotes and Chinese text (GBK, as the model keeps
    // it) come back from the import of exported CSV field for field, and every value with them.
    const std::string chinese = "\xCB\xD9\xB6\xC8,\xD7\xF3";  // "速度,左" in GBK
    qor::TImportData data;
    data.StartTime = kExportStart;
    data.TimeBaseMs = 2;
    qor::TImportConnection connection = qor::NewImportConnectionWithSeries(3, 2.0, "mill", 4);
    connection.Connection.Kind = 5;
    auto& channels = connection.Connection.Channels;
    channels[1].Name = "speed";
    channels[1].Dec = 2;
    // Each text field gets a different difficulty: a comma inside, quotes inside, a comma at the
    // very end, and a note that begins and ends with a quote, which a careless reader would take
    // for the quoting of the field itself.
    channels[2].Name = "flow, left";
    channels[2].AdrNote = "DB1, \"raw\"";
    channels[2].Unit = "l/s,";
    channels[2].Dec = 2;
    channels[3].Name = chinese;
    channels[3].AdrNote = "\"" + chinese + "\"";
    channels[3].Dec = 2;
    channels[4].Name = "order \"text\"";
    channels[4].Type = "CHAR";
    channels[4].TypeCode = 7;
    channels[4].IsString = 1;
    channels[4].Len = 12;
    std::vector<std::string> texts;
    for (int k = 0; k < kLongSamples; ++k) {
        connection.Series[0].Values.push_back(0.25f * k);
        // The values are multiples of 0.125, which three decimals and a float both hold exactly.
        // That is why the series can be compared for equality after the trip through text.
        connection.Series[1].Values.push_back(-0.125f * k);
        connection.Series[2].Values.push_back(1000.5f + k);
        // Three kinds of text take turns, so quoted and plain fields follow each other in one
        // column.
        const std::string text = k % 3 == 0   ? "a,\"b\"" + std::to_string(k)
                                 : k % 3 == 1 ? chinese + std::to_string(k)
                                              : "plain" + std::to_string(k);
        texts.push_back(text);
        std::string record = text;
        // Pads the text to the record length. The longest text has nine bytes, the five of the
        // Chinese name and number up to 94 included, so resize never cuts one.
        record.resize(12, ' ');
        connection.Series[3].Records.insert(connection.Series[3].Records.end(), record.begin(), record.end());
    }
    data.Connections = {connection};
    source_ = scratch_.file("named.dat");
    ASSERT_TRUE(qor::WriteImportDataFile(source_, data).Ok);
    ASSERT_TRUE(qor::OpenDataFiles(kOwner, source_, false));
    const std::string file = scratch_.file("named.csv");
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}, {1, 2}, {1, 3}, {1, 4}}, 1), file).Ok);

    // Reads the file as an exported CSV, so the names, notes and units are expected from the
    // header rows and not as data.
    const qor::TImportRead read = ReadImport(qor::TCsvImportKind::Exported, {file});
    ASSERT_TRUE(read.Ok) << read.Error;
    const qor::TImportConnection& back = read.Data.Connections.at(0);
    ASSERT_EQ(back.Connection.ChannelCount, 4);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(back.Connection.Channels[k].Name, channels[k].Name) << k;
        EXPECT_EQ(back.Connection.Channels[k].AdrNote, channels[k].AdrNote) << k;
        EXPECT_EQ(back.Connection.Channels[k].Unit, channels[k].Unit) << k;
    }
    // The longest text has at most nine bytes, so a length of 12 cannot have been derived from the
    // texts; it has to survive the trip by itself.
    EXPECT_EQ(back.Connection.Channels[4].Len, 12);
    ASSERT_EQ(back.Series.size(), 4u);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(back.Series[s].Values, connection.Series[s].Values) << s;
    // The records are joined without separators, 12 x 95 = 1140 bytes. One text of a wrong length
    // would shift those after it, which the loop below would show.
    ASSERT_EQ(back.Series[3].Records.size(), 12u * kLongSamples);
    for (int k = 0; k < kLongSamples; ++k) {
        std::string expected = texts[k];
        expected.resize(12, ' ');
        const auto first = back.Series[3].Records.begin() + 12 * k;
        EXPECT_EQ(std::string(first, first + 12), expected) << k;
    }
    // There is one time for each row, not one for each value.
    ASSERT_EQ(read.Data.SampleTimes.size(), static_cast<size_t>(kLongSamples));
    // Compared as text, to the millisecond: a time read back from text need not equal the computed
    // double in its last bits.
    EXPECT_EQ(csvTime(read.Data.SampleTimes.back()),
              csvTime(kExportStart + 2.0 * (kLongSamples - 1) / 86400000.0));
}

// Values that are no finite number come back from the export window's CSV as they were; a number beyond
// what a single holds, typed into a CSV, is counted with the fields that are not numbers.
TEST_F(DataExportTest, InfinityAndNanComeBackAndNumbersBeyondASingleAreTold) {
    const float inf = std::numeric_limits<float>::infinity();
    // Finite numbers stand at both ends, so a special value that dropped its row or spilled into
    // its neighbour would be noticed.
    const std::vector<float> values = {1.5f, inf, -inf, std::numeric_limits<float>::quiet_NaN(), -2.0f};
    qor::TImportData data;
    data.StartTime = kExportStart;
    data.TimeBaseMs = 2;
    qor::TImportConnection connection = qor::NewImportConnectionWithSeries(3, 2.0, "mill", 1);
    connection.Connection.Kind = 5;
    connection.Connection.Channels[1].Name = "speed";
    connection.Connection.Channels[1].Dec = 2;
    connection.Series[0].Values = values;
    data.Connections = {connection};
    source_ = scratch_.file("special.dat");
    ASSERT_TRUE(qor::WriteImportDataFile(source_, data).Ok);
    ASSERT_TRUE(qor::OpenDataFiles(kOwner, source_, false));
    const std::string file = scratch_.file("special.csv");
    ASSERT_TRUE(qor::ExportChannelsCsv(job({{1, 1}}, 1), file).Ok);
    const qor::TImportRead read = ReadImport(qor::TCsvImportKind::Exported, {file});
    ASSERT_TRUE(read.Ok) << read.Error;
    // An empty notice shows that infinity and NaN were recognised as values and not counted among
    // the fields that are not numbers.
    EXPECT_TRUE(read.Notice.empty()) << read.Notice;
    const std::vector<float>& back = read.Data.Connections.at(0).Series.at(0).Values;
    ASSERT_EQ(back.size(), values.size());
    for (size_t k = 0; k < values.size(); ++k) {
        // NaN is unequal even to itself, so it needs a test of its own.
        if (std::isnan(values[k]))
            EXPECT_TRUE(std::isnan(back[k])) << k;
        else
            EXPECT_EQ(back[k], values[k]) << k;
    }

    const std::string typed = scratch_.file("typed.csv");
    // A float ends at about 3.4e38, so 1e39, -1e39 and the number of 45 nines are all beyond it.
    // These are the three fields counted below; the heading "a" and the 2 are not among them.
    writeText(typed, "a\n1e39\n-1e39\n" + std::string(45, '9') + "\n2\n");
    const qor::TImportRead plain = ReadImport(qor::TCsvImportKind::Plain, {typed});
    // Such fields do not stop the import. It succeeds, and the user learns of them through the
    // notice.
    ASSERT_TRUE(plain.Ok) << plain.Error;
    EXPECT_NE(plain.Notice.find("3 fields are not numbers"), std::string::npos) << plain.Notice;
}

// An export of no sample writes no file and says so, on every road: the CSV table (the export window's and
// the area pop-up's CSV, x1~x2 included) and the export data file (the export window's, the area pop-up's
// and the same-compare data's).
TEST_F(DataExportTest, NoSampleWritesNoFileOnEveryRoad) {
    qor::TCsvTable table;
    // Two columns without samples: having columns is not enough for a file to be written.
    table.Columns.resize(2);
    const std::string csv = scratch_.file("empty.csv");
    const qor::TCsvWriteResult csvResult = qor::WriteCsvTable(csv, table);
    EXPECT_FALSE(csvResult.Ok);
    EXPECT_TRUE(csvResult.NoSamples);
    EXPECT_EQ(csvResult.Error, qor::NoSamplesText());

    qor::TImportData data;
    data.Connections.push_back(qor::NewImportConnectionWithSeries(1, 10, "c", 2));
    const std::string dat = scratch_.file("empty.dat");
    // Covers both ways of being empty: no connection at all, and a connection with two channels
    // whose series hold nothing.
    for (const qor::TImportData& empty : {qor::TImportData{}, data}) {
        const qor::TImportWriteResult datResult = qor::WriteExportDataFile(dat, empty);
        EXPECT_FALSE(datResult.Ok);
        // The separate flag lets a caller tell an empty export from a failed write without
        // comparing texts.
        EXPECT_TRUE(datResult.NoSamples);
    }
    EXPECT_FALSE(std::filesystem::exists(csv));
    EXPECT_FALSE(std::filesystem::exists(dat));

    // One sample in one of the two channels is enough for a file, even though the other channel
    // stays empty.
    data.Connections[0].Series[1].Values = {1.5f};
    EXPECT_TRUE(qor::WriteExportDataFile(dat, data).Ok);
    EXPECT_TRUE(std::filesystem::exists(dat));
}

}  // namespace
}  // namespace qortest::datafile
