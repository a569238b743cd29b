// The import data file byte by byte (header, connection section, zlib blocks, scrambled index, trailer), read
// back through the data-file opening and the format-86 reader against numpy's reading of the same CSV, with
// every block inflated by Python's zlib; and writes that fail or are cancelled leave no file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "datasources/CompressedFixtures.h"
#include "datasources/CompressedReaders.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/ImportDataFile.h"
#include "datasources/ImportTestSupport.h"
#include "datasources/ReaderTestSupport.h"
#include "main/NumpyOracle.h"
#include "model/ConnectionImage.h"
#include "model/Systems.h"

namespace qortest::datafile {
namespace {

using qor::TCsvImportKind;

// Writes import data files from CSV text or prepared series and checks the bytes on disk as well
// as what the readers make of them. The fixture's importPlain runs the chain from CSV text to file
// bytes and leaves the file's path in output_, which the tests use to check its name or open it
// again. One test pins every offset of a file without samples, one compares 20000 values with an
// independent reading by numpy, and one builds its data directly to watch what failed, cancelled
// and finished writes leave in the folder.
class ImportDataFileTest : public ReaderTest {
protected:
    // Writes the CSV, imports it as a plain CSV and writes the data file; returns the file's bytes.
    Bytes importPlain(const std::string& csv, const std::string& name = "plain.csv") {
        const std::string input = scratch_.file(name);
        writeText(input, csv);
        const qor::TImportRead read = ReadImport(TCsvImportKind::Plain, {input}, kNow, 10.0, 77);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning Bytes cannot do. A failed read therefore goes on to the write and adds its own
        // failures there.
        EXPECT_TRUE(read.Ok) << read.Error;
        // The name is derived from the input's, so "run7.csv" gives "run7.dat" in the same folder.
        output_ = qor::CsvImportOutputName(TCsvImportKind::Plain, {input});
        const qor::TImportWriteResult written = qor::WriteImportDataFile(output_, read.Data);
        EXPECT_TRUE(written.Ok) << written.Error;
        return readBytes(output_);
    }

    static constexpr double kNow = 45353.5;  // 2024-03-01 12:00
    // Empty until importPlain has run; a test that reads it must call that first.
    std::string output_;
};

// The bit pattern of a single, copied out because reading a float through an integer pointer is
// undefined behaviour.
uint32_t Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The header line alone, with no data line, still has to give a complete file: three channels,
// three blocks and three index entries.
TEST_F(ImportDataFileTest, HeaderOnlyCsvGivesTheLayoutAndTheEmptyRangePatterns) {
    const Bytes file = importPlain("speed,force,\r\n", "run7.csv");
    EXPECT_EQ(output_, scratch_.file("run7.dat"));
    // Stops the test before the fixed offsets below are read from a file too short to hold them:
    // 424 bytes up to the first channel and 3 * 1321 for the channels, 4387 in all.
    ASSERT_GT(file.size(), 424u + 3 * 1321u);

    EXPECT_EQ(std::string(file.begin(), file.begin() + 20), qor::DataFileSignature(qor::kFormatCompressed86));
    // The header fields follow each other without padding: the 8-byte time at 20 ends where the
    // 2-byte value at 28 begins, and the next double stands at 30, unaligned. The 10.0 and 77
    // expected below are the last two arguments importPlain gives ReadImport.
    EXPECT_EQ(qor::getLE<double>(file.data(), 20), kNow);
    EXPECT_EQ(qor::getLE<int16_t>(file.data(), 28), 1);
    EXPECT_EQ(qor::getLE<double>(file.data(), 30), 10.0);
    EXPECT_EQ(qor::getLE<uint32_t>(file.data(), 38), 77u);
    EXPECT_EQ(Bytes(file.begin() + 42, file.begin() + 64), Bytes(22, 0));
    EXPECT_EQ(file[64], 2);
    EXPECT_EQ(file[65], 0);

    qor::TConnection connection;
    // The connection's image fills bytes 66 to 423 (66 + 358 = 424), so the channel images start
    // at 424.
    ASSERT_TRUE(qor::ReadConnectionImage(std::span(file).subspan(66, 358), connection));
    EXPECT_EQ(connection.Number, 1000);
    EXPECT_EQ(connection.ChannelCount, 3);  // the line ends with ",": one more column without a name
    EXPECT_EQ(connection.PeriodMs, 10.0);
    EXPECT_EQ(connection.Kind, 25);
    EXPECT_EQ(connection.Note, "run7");
    const char* names[] = {"speed", "force", ""};
    for (int k = 0; k < 3; ++k) {
        qor::TChannelRecord channel;
        // Channel images stand back to back, 1321 bytes each: k = 2 starts at 424 + 2642 = 3066.
        ASSERT_TRUE(qor::ReadChannelImage(std::span(file).subspan(424 + 1321 * k, 1321), channel));
        EXPECT_EQ(channel.Name, names[k]);
        EXPECT_EQ(channel.Type, "REAL");
        EXPECT_EQ(channel.TypeCode, 5);
        EXPECT_EQ(channel.Gain, 1.0f);
    }

    const ImportFileIndex index = ReadImportIndex(file);
    ASSERT_EQ(index.Entries.size(), 3u);
    // Each index entry takes 25 bytes, 75 for the three channels.
    EXPECT_EQ(index.IndexBytes, 3 * 25u);
    EXPECT_FALSE(index.HasTimeEntry);
    // The first block starts right after the last channel image, at 4387; the loop moves this on
    // by each block's length, so a gap or an overlap between blocks fails at the next entry.
    uint32_t expectedOffset = 424 + 3 * 1321;
    for (int k = 0; k < 3; ++k) {
        const qor::TChannelIndexEntry& entry = index.Entries[k];
        EXPECT_EQ(entry.Marker, 254);
        EXPECT_EQ(entry.Tag, 253);
        EXPECT_EQ(entry.ConnectionNumber, 1000);
        EXPECT_EQ(entry.KindCode, 5);
        EXPECT_EQ(entry.ChannelNumber, k + 1);
        EXPECT_EQ(entry.SeriesOffset, expectedOffset);
        // The patterns of about 3.4e38 and -3.4e38: with no sample the minimum stays above the
        // maximum, and they differ in the sign bit alone.
        EXPECT_EQ(Bits(entry.MinValue), 0x7F7FC99Eu);
        EXPECT_EQ(Bits(entry.MaxValue), 0xFF7FC99Eu);
        const Bytes block(file.begin() + entry.SeriesOffset,
                          file.begin() + entry.SeriesOffset + entry.SeriesLength);
        // A zlib stream of no data still has its header and checksum, so the block's length is not
        // 0 and the offsets of the three channels differ.
        EXPECT_EQ(block, ZlibCompress({}));  // an empty buffer, compressed at level 9
        expectedOffset += static_cast<uint32_t>(entry.SeriesLength);
    }
    // After the last block come just the index and a 4-byte trailer; any further byte would make
    // the file longer than this sum.
    EXPECT_EQ(file.size(), expectedOffset + index.IndexBytes + 4);
}

TEST_F(ImportDataFileTest, ImportedCsvReadsBackSampleForSampleAsNumpyReadsIt) {
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "the system Python lacks numpy";
    constexpr int kColumns = 4;
    constexpr int kRows = 5000;
    // A fixed seed gives the generator the same sequence in each run.
    std::mt19937 random(40);
    std::normal_distribution<double> spread(0.0, 1.0);
    std::string csv = "a,b,c,d\r\n";
    for (int r = 0; r < kRows; ++r) {
        char line[160];
        // Each column is written in another shape: nine digits, enough to restore a single
        // exactly; a number with blanks around it; whole numbers from -2500 to 2499; and an
        // exponent form of very small values.
        std::snprintf(line, sizeof line, "%.9g, %.6g ,%d,%.3e\r\n", spread(random) * 1e4, spread(random),
                      r - 2500, spread(random) * 1e-7);
        csv += line;
    }
    const Bytes file = importPlain(csv);
    const ImportFileIndex index = ReadImportIndex(file);
    ASSERT_EQ(index.Entries.size(), static_cast<size_t>(kColumns));

    // Python inflates every block and compares it with numpy's reading of the CSV as singles.
    std::string blocks;
    for (int k = 0; k < kColumns; ++k) {
        const qor::TChannelIndexEntry& entry = index.Entries[k];
        const std::string name = scratch_.file("block" + std::to_string(k) + ".z");
        writeBytes(name, Bytes(file.begin() + entry.SeriesOffset,
                               file.begin() + entry.SeriesOffset + entry.SeriesLength));
        blocks += " '" + name + "'";
    }
    const std::string script = scratch_.file("check.py");
    // The script also writes numpy's singles as little-endian values, transposed so that each
    // column lies in one piece. It prints the number of blocks that differ, then the rows and
    // columns it read.
    writeText(script,
              "import sys, zlib, numpy as np\n"
              "x = np.loadtxt(sys.argv[1], delimiter=',', skiprows=1, ndmin=2).astype(np.float32)\n"
              "x.T.astype('<f4').tofile(sys.argv[2])\n"
              "bad = [j for j, b in enumerate(sys.argv[3:])\n"
              "       if not np.array_equal(np.frombuffer(zlib.decompress(open(b, 'rb').read()), '<f4'), "
              "x[:, j])]\n"
              "print(len(bad), x.shape[0], x.shape[1])\n");
    // Starts as a failure, so an exit code that was never set cannot pass for 0.
    int status = -1;
    const std::string oracle = scratch_.file("numpy.f32");
    const std::string answer = runCommand(std::string(kSystemPython) + " '" + script + "' '" +
                                              scratch_.file("plain.csv") + "' '" + oracle + "'" + blocks,
                                          &status);
    ASSERT_EQ(status, 0) << answer;
    EXPECT_EQ(answer, "0 5000 4\n");

    // The opening reads the header and the section; the format-86 reader gives numpy's singles.
    ASSERT_TRUE(qor::OpenDataFiles(kOwner, output_, false));
    ASSERT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 1000);
    EXPECT_EQ(qor::Connections[1].Channels[3].Name, "c");
    const Bytes expected = readBytes(oracle);
    // Guards the pointer arithmetic in the loop: 4 columns of 5000 singles are 80000 bytes.
    ASSERT_EQ(expected.size(), size_t{kColumns} * kRows * 4);
    for (int k = 1; k <= kColumns; ++k) {
        ASSERT_TRUE(qor::ReadCompressedChannelV70(request(0, 1000, static_cast<int16_t>(k), k)));
        const std::vector<float> read = values(k);
        ASSERT_EQ(read.size(), static_cast<size_t>(kRows));
        // Channel k begins at (k - 1) * 20000 bytes, channel 3 at 40000. Comparing bytes lets no
        // rounding difference through.
        EXPECT_EQ(std::memcmp(read.data(), expected.data() + size_t(k - 1) * kRows * 4, kRows * 4), 0) << k;
        const auto [low, high] = std::minmax_element(read.begin(), read.end());
        // The index counts its entries from 0 and the channels count from 1. The stored range must
        // be the exact extremes of the samples, for column c -2500 and 2499.
        EXPECT_EQ(index.Entries[k - 1].MinValue, *low);
        EXPECT_EQ(index.Entries[k - 1].MaxValue, *high);
    }
    // Neither the opening nor the reading may have shown a message box.
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ImportDataFileTest, FailedOrCancelledWritesLeaveNoFileAndKeepAnOldOne) {
    qor::TImportData data;
    data.TimeBaseMs = 10;
    data.Connections.push_back(qor::NewImportConnectionWithSeries(1000, 10, "x", 2));
    // Two channels of 100000 samples each, set directly so that no CSV has to be read.
    for (qor::TImportSeries& series : data.Connections[0].Series) series.Values.assign(100000, 1.5f);

    // A folder that does not exist: the reason comes back, nothing is made.
    const qor::TImportWriteResult missing = qor::WriteImportDataFile(scratch_.file("none/x.dat"), data);
    EXPECT_FALSE(missing.Ok);
    EXPECT_FALSE(missing.Error.empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_.file("none")));

    // A cancelled write keeps the file that was there.
    const std::string old = scratch_.file("x.dat");
    writeText(old, "old contents");
    qor::TWorkProgress progress;
    // Cancelled before the write begins, so the outcome does not depend on timing.
    progress.cancel();
    const qor::TImportWriteResult cancelled = qor::WriteImportDataFile(old, data, &progress);
    EXPECT_TRUE(cancelled.Cancelled);
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(readText(old), "old contents");

    // A finished write replaces it; no temporary file stays beside it.
    const qor::TImportWriteResult done = qor::WriteImportDataFile(old, data);
    ASSERT_TRUE(done.Ok) << done.Error;
    // The scratch folder has held no other file in this test, so a count above 1 means something
    // was left by one of the three writes.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1);
    EXPECT_EQ(ReadImportIndex(readBytes(old)).Entries.size(), 2u);
}

}  // namespace
}  // namespace qortest::datafile
