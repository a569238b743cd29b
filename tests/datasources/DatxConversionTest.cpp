// The telegram file conversion: output names, the connection of each telegram, the refusals with their
// messages (and no file left), counts checked against the file before anything is allocated, and the
// converted file opened and read back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "datasources/CompressedReaders.h"
#include "datasources/DataFileOpen.h"
#include "datasources/DatxConversion.h"
#include "datasources/ImportTestSupport.h"
#include "datasources/ReaderTestSupport.h"
#include "model/SystemSettings.h"

namespace qortest::datafile {
namespace {

// One telegram as a test describes it. Samples is written to the file as it stands and is not
// derived from the vectors in Variables, so a test can announce a count that the values do not
// match. For a well-formed file every vector must hold exactly Samples values.
struct TestTelegram {
    int32_t Number;
    int32_t Samples;
    std::string Text;
    std::vector<std::pair<std::string, std::vector<float>>> Variables;
};

// Writes a length byte followed by a field of fixed width, zero-filled after the text, so a record
// takes capacity + 1 bytes whatever the text is. The text must fit the capacity, because the
// length byte is taken from the text and not from what was stored.
void PutShortText(Bytes& bytes, const std::string& text, size_t capacity) {
    bytes.push_back(static_cast<uint8_t>(text.size()));
    for (size_t i = 0; i < capacity; ++i)
        bytes.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// Callers name T explicitly because it decides how many bytes go into the file: a count passed as
// a plain int would take four bytes instead of the two of an int16_t.
template <typename T>
void PutValue(Bytes& bytes, T value) {
    uint8_t raw[sizeof(T)];
    qor::putLE<T>(raw, 0, value);
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// Builds the file image: a two-byte telegram count, then the heads of all telegrams, then the
// variables of all telegrams in the same order. A head takes 4 + 4 + 2 + 1 + 50 = 61 bytes, and a
// variable 1 + 113 bytes plus 4 per sample. The refusal test cuts and patches files at offsets
// computed from these sizes, so a change here must be carried over there.
Bytes TelegramBytes(const std::vector<TestTelegram>& telegrams) {
    Bytes bytes;
    PutValue<int16_t>(bytes, static_cast<int16_t>(telegrams.size()));
    for (const TestTelegram& t : telegrams) {
        PutValue<int32_t>(bytes, t.Number);
        PutValue<int32_t>(bytes, t.Samples);
        PutValue<int16_t>(bytes, static_cast<int16_t>(t.Variables.size()));
        PutShortText(bytes, t.Text, 50);
    }
    // This needs a second pass: the samples start after the last head, not behind the head they
    // belong to.
    for (const TestTelegram& t : telegrams) {
        for (const auto& [name, samples] : t.Variables) {
            PutShortText(bytes, name, 113);
            for (float value : samples) PutValue<float>(bytes, value);
        }
    }
    return bytes;
}

class DatxConversionTest : public ReaderTest {};

// The name is cut at the first ".datx" in any case, so "a.datx.datx" loses both endings. A name
// without it is kept whole and gets ".dat" appended. This is a plain TEST with its own suite name,
// since googletest does not let TEST and TEST_F share a suite.
TEST(DatxOutputName, FirstDatxEndsTheNameAnyCase) {
    EXPECT_EQ(qor::DatxOutputName("/d/line7.DATX"), "/d/line7.dat");
    EXPECT_EQ(qor::DatxOutputName("/d/line7.bin"), "/d/line7.bin.dat");
    EXPECT_EQ(qor::DatxOutputName("a.datx.datx"), "a.dat");
    EXPECT_EQ(qor::DatxOutputName("plant.DatX"), "plant.dat");
}

TEST_F(DatxConversionTest, TelegramsBecomeConnectionsWithPeriodAndRange) {
    // The two telegrams differ in sample count and number of variables, so a reader that applied
    // the first head to both would lose its place in the data.
    const qor::TDatxRead read = qor::ParseDatxBytes(
        TelegramBytes({{11, 1200, "stand 1", {{"force", std::vector<float>(1200, 1.0f)}}},
                       {12, 3, "stand 2", {{"a", {3.5f, -1.0f, 2.0f}}, {"b", {0, 0, 0}}}}}),
        45000.0);
    ASSERT_EQ(read.Error, qor::TDatxError::None);
    ASSERT_EQ(read.Data.Connections.size(), 2u);
    EXPECT_EQ(read.Data.Connections[0].Connection.PeriodMs, 100.0);
    EXPECT_EQ(read.Data.Connections[0].Connection.Number, 11);
    EXPECT_EQ(read.Data.Connections[0].Connection.Kind, 5);
    EXPECT_EQ(read.Data.Connections[0].Connection.Note, "stand 1");
    // Channels count from 1, while the connections and series of the parsed data count from 0:
    // Channels[1] and Series[0] are the same variable.
    EXPECT_EQ(read.Data.Connections[1].Connection.ChannelCount, 2);
    EXPECT_EQ(read.Data.Connections[1].Connection.Channels[1].Name, "a");
    EXPECT_EQ(read.Data.Connections[1].Series[0].Values, (std::vector<float>{3.5f, -1.0f, 2.0f}));

    // Written and opened like any data file: the index carries -1 and 3.5 for variable "a".
    const std::string input =
        writeFile("two.datx", TelegramBytes({{12, 3, "stand 2", {{"a", {3.5f, -1.0f, 2.0f}}}}}));
    ASSERT_TRUE(qor::ConvertDatxToDat(kOwner, input));
    const std::string output = scratch_.file("two.dat");
    const ImportFileIndex index = ReadImportIndex(readBytes(output));
    // One telegram with one variable gives one index entry. Its range comes from the samples 3.5,
    // -1 and 2, whose extremes are neither first and last nor in rising order.
    ASSERT_EQ(index.Entries.size(), 1u);
    EXPECT_EQ(index.Entries[0].MinValue, -1.0f);
    EXPECT_EQ(index.Entries[0].MaxValue, 3.5f);
    ASSERT_TRUE(qor::OpenDataFiles(kOwner, output, false));
    ASSERT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Channels[1].Name, "a");
    // Reading through the channel reader closes the circle: the samples have to come back exactly
    // as they went into the telegram file.
    ASSERT_TRUE(qor::ReadCompressedChannelV70(request(0, 12, 1, 1)));
    EXPECT_EQ(values(1), (std::vector<float>{3.5f, -1.0f, 2.0f}));
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(DatxConversionTest, RefusalsShowTheirMessageAndLeaveNoFile) {
    // Both globals get recognisable values first, so that the checks at the end of the test show
    // whether a refused conversion left them changed.
    qor::DataFilePrefix = "pre";
    qor::DataFileSuffix = "suf";
    struct Case {
        std::string Name;
        Bytes Content;
        std::string Message;
    };
    // Whole, this file has 2 + 61 + 114 + 16 = 193 bytes. Dropping two leaves the fourth sample
    // half there.
    Bytes truncated = TelegramBytes({{1, 4, "t", {{"v", {1, 2, 3, 4}}}}});
    truncated.resize(truncated.size() - 2);
    Bytes headless = TelegramBytes({{1, 4, "t", {{"v", {1, 2, 3, 4}}}}});
    // Keeps the count, the head and 50 of the 114 bytes that the variable's name record takes.
    headless.resize(2 + 61 + 50);
    // A sample count far beyond what the file holds is refused before anything is allocated for it.
    Bytes huge = TelegramBytes({{1, 1, "t", {{"v", {1}}}}});
    // Offset 6 is the sample count of the first telegram: 2 bytes of telegram count, then 4 of its
    // number.
    qor::putLE<int32_t>(huge.data(), 2 + 4, 0x7FFFFFFF);
    // Two telegrams announced, the second head cut short.
    Bytes shortHeads = TelegramBytes({{1, 4, "t", {}}, {2, 4, "u", {}}});
    // Two heads need 2 + 2 * 61 = 124 bytes; 73 are left.
    shortHeads.resize(2 + 61 + 10);
    // The message tells which part failed: the telegram count, the heads, the name record of a
    // variable, or its samples. A complete head that announces 0 samples counts as a head error.
    const Case cases[] = {
        {"empty.datx", Bytes{1}, "Data file is error! "},
        {"zero.datx", TelegramBytes({{1, 0, "t", {}}}), "Telegraph of data file is error! "},
        {"short.datx", shortHeads, "Telegraph of data file is error! "},
        {"headless.datx", headless, "Telegraph variable of data file is error! "},
        {"truncated.datx", truncated, "Telegraph variable data of data file is error! "},
        {"huge.datx", huge, "Telegraph variable data of data file is error! "},
    };
    for (const Case& c : cases) {
        const std::string input = writeFile(c.Name, c.Content);
        // Cleared for each case, so that the count of one box below belongs to this file alone.
        boxes_.boxes.clear();
        EXPECT_FALSE(qor::ConvertDatxToDat(kOwner, input)) << c.Name;
        ASSERT_EQ(boxes_.boxes.size(), 1u) << c.Name;
        EXPECT_EQ(boxes_.boxes[0].caption, "System information");
        EXPECT_EQ(boxes_.boxes[0].text, c.Message + "\r\r" + input) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(qor::DatxOutputName(input))) << c.Name;
    }
    // A telegram of no variable would make a data file of no channel: nothing is written, and the input
    // is named.
    const std::string empty = writeFile("novariables.datx", TelegramBytes({{1, 4, "t", {}}}));
    boxes_.boxes.clear();
    EXPECT_FALSE(qor::ConvertDatxToDat(kOwner, empty));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "Nothing was written: \"" + empty +
                                        "\" holds no channel or no sample, so a data file made from it would "
                                        "hold nothing.");
    EXPECT_FALSE(std::filesystem::exists(qor::DatxOutputName(empty)));
    EXPECT_EQ(qor::DataFilePrefix, "pre");
    EXPECT_EQ(qor::DataFileSuffix, "suf");
}

TEST_F(DatxConversionTest, ExistingOutputIsTakenAndUnwritableFolderFails) {
    const std::string input = writeFile("kept.datx", TelegramBytes({{1, 2, "t", {{"v", {1, 2}}}}}));
    // The text is no valid data file, so finding it unchanged after a successful return shows that
    // an existing output is neither rewritten nor rejected for its content.
    writeText(scratch_.file("kept.dat"), "already there");
    EXPECT_TRUE(qor::ConvertDatxToDat(kOwner, input));
    EXPECT_EQ(readText(scratch_.file("kept.dat")), "already there");

    const std::string folder = scratch_.file("locked");
    std::filesystem::create_directory(folder);
    const std::string locked = folder + "/x.datx";
    writeBytes(locked, TelegramBytes({{1, 2, "t", {{"v", {1, 2}}}}}));
    // The input has to be written before this call, which replaces all permissions of the folder.
    // Read and execute stay, so the input can still be opened and only creating the output fails.
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Root may write despite the permission bits, so the refusal cannot be provoked there. The
    // checks above have already run and still count.
    if (::access(folder.c_str(), W_OK) == 0) GTEST_SKIP() << "running as a user that writes everywhere";
    EXPECT_FALSE(qor::ConvertDatxToDat(kOwner, locked));
    EXPECT_FALSE(std::filesystem::exists(folder + "/x.dat"));
}

}  // namespace
}  // namespace qortest::datafile
