// The readers of the text-header formats 18, 19 and 20 on files written here from the layout: format 18's
// contiguous arrays and the block chains of 19 and 20 come back sample for sample, and damaged files are
// marked once and keep what they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "datasources/ChannelHeaderFields.h"
#include "datasources/DataFileEnd.h"
#include "datasources/DataFileInfo.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReaderTestSupport.h"
#include "datasources/TextHeaderReaders.h"
#include "datasources/TextSampleFixtures.h"
#include "model/CurveModel.h"

namespace qortest::datafile {
namespace {

using qor::CurveBufferInfos;

constexpr double kTextNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32_t kModule = 2;  // format 18 ids are module x 65536 + channel
// Id18(5) is 2 x 65536 + 5 = 131077, the id under which a format 18 header lists channel 5.
constexpr uint32_t Id18(int channel) {
    return kModule * 65536u + static_cast<uint32_t>(channel);
}

// Holds one connection whose channels each test defines, and pairs every file written to the
// scratch folder with a header text set in memory. A test can therefore damage or shorten the file
// while the reader still finds the channel's entry in the intact header.
class TextHeaderReadersTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        module_ = addConnection(kModule, 10);
    }

    // Channel `number` of the module with its type (and, for formats 19/20, id and period ratio).
    void defineChannel(int16_t number, const std::string& type, uint32_t id = 0, uint16_t ratio = 1,
                       uint16_t len = 0) {
        while (qor::Connections[module_].ChannelCount < number) addChannel(module_, "c", "REAL");
        // Missing channels up to `number` have been added above as placeholders. A channel that
        // exists already is overwritten in place, which lets the tests that loop over cases
        // redefine channel 1 for each of them.
        qor::TChannelRecord& record = channel(module_, number);
        record.Name = "sig" + std::to_string(number);
        record.Type = type;
        record.Len = len;
        qor::SetChannelId(record, id);
        qor::SetPeriodRatio(record, ratio);
    }

    // The header text is stored on the row separately from the file's bytes, and the two need not
    // agree: a file that has lost its header can still be read through the text given here.
    int openText(const std::string& name, int16_t format, const Bytes& bytes, const std::string& header,
                 int32_t frames = 1000) {
        const int row = openRow(writeFile(name, bytes), format, frames, 10);
        setHeaderText(row, header);
        return row;
    }

    // A format 19/20 file of the chain blocks with one header entry per channel. The header text is what
    // the opening keeps in memory; `headerInFile` false leaves it out of the file, which then ends with its
    // last block.
    int openChain(const std::string& name, int16_t format, const BlockChainWriter& chain,
                  const std::vector<ChainChannel>& channels, int32_t frames = 1000,
                  bool headerInFile = true) {
        const std::string header = ChainHeaderText(channels);
        Bytes bytes = TextDataFile(format, header, TextPlacement::Trailing, chain.bytes());
        // The header trails the blocks, so cutting the file after the prefix and the chain removes
        // the header and nothing else.
        if (!headerInFile) bytes.resize(BlockChainWriter::kPrefixBytes + chain.bytes().size());
        return openText(name, format, bytes, header, frames);
    }

    // The request names the connection by its number, kModule, whereas defineChannel reaches it
    // through its index, module_.
    void read18(int row, int16_t number, int32_t buffer, uint8_t kind = 5) {
        qor::ReadChannelSamplesV18(request(row, kModule, number, buffer, kind));
    }
    // Reads format 20 as well: both block chain formats go through this one reader, which has to
    // tell them apart by the row's format.
    void read19(int row, int16_t number, int32_t buffer) {
        qor::ReadChannelSamplesV19(request(row, kModule, number, buffer));
    }

    // Index of the connection in qor::Connections, as opposed to its number kModule.
    int module_ = 0;
};

TEST_F(TextHeaderReadersTest, Format18ReadsEveryTypeAsWritten) {
    struct Case {
        std::string type;
        std::vector<double> written;
        std::vector<float> read;
    };
    // The values separate signed from unsigned types and narrow from wide ones. BYTE 255 would
    // come back as -1 from a signed read, and DWORD 4000000000 as -294967296. The BIT value 3
    // shows that a value other than zero counts as 1.
    const std::vector<Case> cases = {
        {"REAL", {1.5, -2.25}, {1.5f, -2.25f}},
        {"SINT", {-1, 5}, {-1, 5}},
        {"BYTE", {255, 0}, {255, 0}},
        {"INT", {-300, 200}, {-300, 200}},
        {"DINT", {-70000, 70000}, {-70000, 70000}},
        {"WORD", {65535, 1}, {65535, 1}},
        {"DWORD", {4000000000.0}, {4e9f}},
        {"DOUBLE", {1e10, -0.5}, {1e10f, -0.5f}},
        {"BIT", {0, 3, 1}, {0, 1, 1}},
    };
    std::vector<Format18Channel> channels;
    for (size_t k = 0; k < cases.size(); ++k) {
        // Case k becomes channel k + 1 and is later read into the buffer of the same number, so
        // buffer 2 holds the SINT case.
        defineChannel(static_cast<int16_t>(k + 1), cases[k].type);
        channels.push_back(NumberChannel18(Id18(static_cast<int>(k + 1)), cases[k].type, cases[k].written));
    }
    const int16_t textChannel = static_cast<int16_t>(cases.size() + 1);
    // The text channel follows the nine numeric ones as channel 10, with a text length of 5.
    defineChannel(textChannel, "STRING", 0, 1, 5);
    channels.push_back(TextChannel18(Id18(textChannel), {"abc", "hello world"}, 5));
    std::string header;
    const int row = openText("all18.dat", qor::kFormatCommon18, Format18File(channels, header), header);

    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].type);
        const int32_t buffer = static_cast<int32_t>(k + 1);
        // BIT is requested with value kind 9, the other numeric types with 5, and the text channel
        // below with 7.
        read18(row, static_cast<int16_t>(k + 1), buffer, cases[k].type == "BIT" ? 9 : 5);
        EXPECT_EQ(values(buffer), cases[k].read);
        EXPECT_EQ(sampleCount(buffer), static_cast<int32_t>(cases[k].read.size()));
    }
    EXPECT_EQ(CurveBufferInfos[2].DataMin, -1);  // SINT 0xFF
    EXPECT_EQ(CurveBufferInfos[2].DataMax, 5);
    read18(row, textChannel, 20, 7);
    // With five characters per text, "abc" comes back filled up with blanks and "hello world" cut
    // to its first five characters.
    EXPECT_EQ(texts(20), (std::vector<std::string>{"abc  ", "hello"}));
    EXPECT_FALSE(markerExists(qor::OpenedDataFiles[row].FileName));
}

TEST_F(TextHeaderReadersTest, Format18KeyOfALongerIdDoesNotSelectThatChannel) {
    defineChannel(5, "INT");
    // The entry of id 1310770 ("131077" and a further 0) comes first in the header.
    std::vector<Format18Channel> channels = {NumberChannel18(Id18(5) * 10, "INT", {99, 99, 99}),
                                             NumberChannel18(Id18(5), "INT", {1, 2})};
    std::string header;
    const int row = openText("long18.dat", qor::kFormatCommon18, Format18File(channels, header), header);
    // A search satisfied with the leading digits 131077 would stop at the first entry and deliver
    // three times 99.
    read18(row, 5, 1);
    EXPECT_EQ(values(1), (std::vector<float>{1, 2}));
}

TEST_F(TextHeaderReadersTest, Format18EntryWithoutOffsetDoesNotTakeTheNextChannels) {
    defineChannel(1, "INT");
    defineChannel(2, "INT");
    std::vector<Format18Channel> channels = {NumberChannel18(Id18(1), "INT", {7}),
                                             NumberChannel18(Id18(2), "INT", {8, 9})};
    // The first entry stays in the header but names no place for its samples.
    channels[0].withOffset = false;
    std::string header;
    const int row = openText("nooffset18.dat", qor::kFormatCommon18, Format18File(channels, header), header);
    // The search for the offset has to end with the channel's own entry. If it ran on, it would
    // pick up the offset of channel 2 and read that channel's samples here.
    read18(row, 1, 1);
    EXPECT_EQ(sampleCount(1), 0);
    // The incomplete entry in front must not keep the complete one from being found.
    read18(row, 2, 2);
    EXPECT_EQ(values(2), (std::vector<float>{8, 9}));
}

TEST_F(TextHeaderReadersTest, Format18TakesANaNAsItIsWithoutAMark) {
    defineChannel(1, "REAL");
    std::vector<Format18Channel> channels = {NumberChannel18(Id18(1), "REAL", {1, kTextNaN, 3})};
    std::string header;
    const int row = openText("nan18.dat", qor::kFormatCommon18, Format18File(channels, header), header);
    read18(row, 1, 1);
    // Samples are appended to what the buffer counts, so the count goes back to 0 before the
    // second read. Without this the size below would be 6 instead of 3. Reading twice also shows
    // that a repeated load leaves no mark.
    qor::CurveBufferInfos[1].SampleCount = 0;
    read18(row, 1, 1);
    ASSERT_EQ(values(1).size(), 3u);
    EXPECT_EQ(values(1)[0], 1);
    EXPECT_TRUE(std::isnan(values(1)[1]));
    EXPECT_EQ(values(1)[2], 3);
    // The NaN between the two numbers takes no part in the range, which stays at 1 to 3.
    EXPECT_EQ(qor::CurveBufferInfos[1].DataMax, 3);
    EXPECT_EQ(qor::CurveBufferInfos[1].DataMin, 1);
    EXPECT_FALSE(markerExists(qor::OpenedDataFiles[row].FileName));
    EXPECT_EQ(logLinesWith("nan18.dat"), 0);
}

// Each record expands to runs x period ratio samples of its value.
TEST_F(TextHeaderReadersTest, Format19And20RecordsExpandByRunsAndPeriodRatio) {
    struct Case {
        int16_t format;
        std::string type;
        uint16_t ratio;
        std::vector<std::pair<uint32_t, double>> records;
        std::vector<float> expected;
    };
    // The first case gives 3 runs x ratio 2 = 6 samples. A record with 0 runs, as in the DWORD
    // case, adds nothing. In the longer REAL case the NaN and the infinity are replaced by the
    // value before them, so 1.5 appears 2 + 1 + 1 = 4 times before -2; format 18, by contrast,
    // passes a NaN through.
    const std::vector<Case> cases = {
        {19, "DINT", 2, {{3, 10}}, {10, 10, 10, 10, 10, 10}},
        {19, "DWORD", 1, {{2, 4000000000.0}, {0, 5}}, {4e9f, 4e9f}},
        {19, "INT", 1, {{1, -7}, {2, 300}}, {-7, 300, 300}},
        {19, "WORD", 3, {{1, 65535}}, {65535, 65535, 65535}},
        {19, "REAL", 1, {{2, 1.5}, {1, kTextNaN}, {1, INFINITY}, {1, -2}}, {1.5f, 1.5f, 1.5f, 1.5f, -2}},
        {19, "BIT", 2, {{5, 1}}, std::vector<float>(10, 1.0f)},
        {20, "BIT", 1, {{3, 0}, {2, 1}}, {0, 0, 0, 1, 1}},
        {20, "REAL", 1, {{1, 0.25}}, {0.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " " + c.type);
        // Id 77 ties the channel to the header entry written below, and the ratio multiplies the
        // runs of each record.
        defineChannel(1, c.type, 77, c.ratio);
        BlockChainWriter chain;
        std::vector<Bytes> records;
        for (const auto& [runs, value] : c.records)
            records.push_back(ChainRecord(c.type, c.format, runs, value));
        const uint32_t block = chain.addBlock(records);
        // Format 19 headers give the block's address as decimal digits, format 20 headers in an
        // encoded form.
        const std::string address = c.format == 19 ? std::to_string(block) : EncodeBlockAddress(block);
        // The position of the case in the list gives each case a file name of its own.
        const int row = openChain("rec" + std::to_string(&c - cases.data()) + ".dat", c.format, chain,
                                  {{77, c.type, address}});
        // Every case reads into buffer 1, so the samples of the case before are dropped first.
        qor::CurveBufferInfos[1].SampleCount = 0;
        read19(row, 1, 1);
        EXPECT_EQ(values(1), c.expected);
    }
}

TEST_F(TextHeaderReadersTest, Format20BitRecordIgnoresBit14) {
    defineChannel(1, "BIT", 77);
    BlockChainWriter chain;
    // The two bytes form 0x4003 with the low byte first. If bit 14 were taken as part of the
    // count, the record would give 16387 zeros instead of 3.
    const uint32_t block = chain.addBlock({Bytes{0x03, 0x40}});  // bit 15 clear, bit 14 set, count 3
    const int row = openChain("bit14.dat", 20, chain, {{77, "BIT", EncodeBlockAddress(block)}});
    read19(row, 1, 1);
    EXPECT_EQ(values(1), (std::vector<float>{0, 0, 0}));
}

TEST_F(TextHeaderReadersTest, Format19FollowsTheChainAndWidensTheRangeByNumbers) {
    defineChannel(1, "INT", 77);
    BlockChainWriter chain;
    chain.addFiller(10);
    // Noted before the block is written, because the block that leads here needs this offset as
    // its link.
    const uint32_t third = chain.nextOffset();
    chain.addBlock({ChainRecord("INT", 19, 1, 30)});
    const uint32_t second = chain.nextOffset();
    chain.addBlock({ChainRecord("INT", 19, 1, -20)}, third);
    // The chain runs against the order in the file: this block is written last but read first,
    // then the one holding -20, then the one holding 30. A reader that simply went forward from
    // here would miss both.
    const uint32_t first = chain.addBlock({ChainRecord("INT", 19, 2, 10)}, second);
    const int row = openChain("chain19.dat", 19, chain, {{77, "INT", std::to_string(first)}});
    read19(row, 1, 1);
    EXPECT_EQ(values(1), (std::vector<float>{10, 10, -20, 30}));
    // The highest value comes from the last block read and the lowest from the one before it, so
    // the range has to grow across blocks.
    EXPECT_EQ(CurveBufferInfos[1].DataMax, 30);
    EXPECT_EQ(CurveBufferInfos[1].DataMin, -20);
}

TEST_F(TextHeaderReadersTest, Format19KeyMustEndTheLine) {
    // The entry of id 655,371 comes first; the key of id 65,537 must not find it.
    defineChannel(1, "INT", 65537);
    BlockChainWriter chain;
    // Both blocks are sound, so a match on the first five digits alone would go unnoticed by the
    // reader and show up here as 99.
    const uint32_t wrong = chain.addBlock({ChainRecord("INT", 19, 1, 99)});
    const uint32_t right = chain.addBlock({ChainRecord("INT", 19, 1, 5)});
    const int row =
        openChain("key19.dat", 19, chain,
                  {{655371, "INT", std::to_string(wrong)}, {65537, "INT", std::to_string(right)}});
    read19(row, 1, 1);
    EXPECT_EQ(values(1), std::vector<float>{5});
}

TEST_F(TextHeaderReadersTest, Format20ShortValueAndNullAddresses) {
    defineChannel(1, "INT", 77);
    BlockChainWriter chain;
    // The filler makes up the difference between the file's prefix and 64, so the first block
    // starts at hexadecimal 40 and the short address "O40" can name it.
    chain.addFiller(64 - BlockChainWriter::kPrefixBytes);
    const uint32_t block = chain.addBlock({ChainRecord("INT", 20, 1, 42)});
    ASSERT_EQ(block, 0x40u);
    const std::string zero = "O" + std::string(16, '0');

    // "O40" is taken as "O", fourteen zeros and "40": address hexadecimal 40.
    int row = openChain("short20.dat", 20, chain, {{77, "INT", "O40"}});
    read19(row, 1, 1);
    EXPECT_EQ(values(1), std::vector<float>{42});

    // Two entries of the channel decode to 0; the third attempt finds the block.
    row = openChain("third20.dat", 20, chain, {{77, "INT", zero}, {77, "INT", zero}, {77, "INT", "O40"}});
    // Buffer 2 takes this read, which keeps the result apart from the 42 already in buffer 1.
    qor::CurveBufferInfos[2].SampleCount = 0;
    read19(row, 1, 2);
    EXPECT_EQ(values(2), std::vector<float>{42});

    // With three null addresses there is no further attempt: the buffer stays empty, and the log
    // gets one line quoting the address and one with the code 1010.
    row = openChain("null20.dat", 20, chain, {{77, "INT", zero}, {77, "INT", zero}, {77, "INT", zero}});
    read19(row, 1, 3);
    EXPECT_EQ(sampleCount(3), 0);
    EXPECT_EQ(logLinesWith("null20.dat, port=2, No=1, " + zero + ", Address is wrong!"), 1);
    EXPECT_EQ(logLinesWith(", sReadiba, 1010, "), 1);

    // The address is as long as the null ones but starts with "X" instead of "O". It is logged
    // under 1000, not 1010, so an unreadable address is told apart from a null one.
    row = openChain("bad20.dat", 20, chain, {{77, "INT", "X" + std::string(15, '0') + "1"}});
    read19(row, 1, 4);
    EXPECT_EQ(sampleCount(4), 0);
    EXPECT_EQ(logLinesWith(", sReadiba, 1000, "), 1);
}

TEST_F(TextHeaderReadersTest, FileWithoutFramesEmptiesOnlyAnEmptyBuffer) {
    defineChannel(1, "INT", 77);
    BlockChainWriter chain;
    const uint32_t block = chain.addBlock({ChainRecord("INT", 19, 2, 5)});
    const int full = openChain("frames.dat", 19, chain, {{77, "INT", std::to_string(block)}});
    // Same chain and same header entry as in the full file; the frame count of 0 is the one
    // difference.
    const int empty = openChain("noframes.dat", 19, chain, {{77, "INT", std::to_string(block)}}, 0);
    // A leftover from an earlier display, which the read of the file without frames has to clear
    // although it delivers no samples.
    CurveBufferInfos[1].DisplayMax = 9;
    read19(empty, 1, 1);
    EXPECT_EQ(sampleCount(1), 0);
    EXPECT_EQ(CurveBufferInfos[1].DisplayMax, 0);
    EXPECT_EQ(CurveBufferInfos[1].DataMax, 0);
    EXPECT_EQ(CurveBufferInfos[1].DataMin, 0);

    // Samples of an earlier file of the same load stay.
    read19(full, 1, 1);
    // The buffer now holds two samples, and the file without frames must leave them alone.
    read19(empty, 1, 1);
    EXPECT_EQ(values(1), (std::vector<float>{5, 5}));
}

TEST_F(TextHeaderReadersTest, FilesInARowFindTheirOwnEntriesWhereverTheyStand) {
    defineChannel(1, "INT", 77);
    BlockChainWriter chain;
    const uint32_t block = chain.addBlock({ChainRecord("INT", 19, 1, 3)});
    const std::vector<ChainChannel> entry = {{77, "INT", std::to_string(block)}};
    // In the first file the entry stands far down the header, in the second near its top.
    const std::string far = ChainHeaderText(entry, "filler:" + std::string(70000, 'x') + "\r\n");
    const int first =
        openText("far.dat", 19, TextDataFile(19, far, TextPlacement::Trailing, chain.bytes()), far);
    const int second = openChain("near.dat", 19, chain, entry);
    read19(first, 1, 1);
    // The channel record remembers where its entry was found, here behind the 70000 filler
    // characters.
    EXPECT_GT(qor::GetHeaderTextPos(channel(module_, 1)), 70000);
    // The remembered position belongs to the first file and lies far beyond this entry, so a
    // search going forward from it would find nothing. The buffer is not reset in between, which
    // is why both files' samples follow one another.
    read19(second, 1, 1);
    EXPECT_EQ(values(1), (std::vector<float>{3, 3}));
}

TEST_F(TextHeaderReadersTest, DamagedBlocksKeepTheSamplesBeforeThemAndMarkOnce) {
    struct Case {
        std::string name;
        std::function<uint32_t(BlockChainWriter&)> build;  // returns the first block
        std::vector<float> kept;
        bool marked = true;
    };
    const std::vector<Case> cases = {
        {"count3073",
         [](BlockChainWriter& w) {
             // The third argument replaces the stored record count. A count of 3072 is still read
             // in full in the last case, while 3073 makes the whole block unusable: its value 9
             // must not appear, though the good block ahead of it is kept.
             const uint32_t bad = w.nextOffset();
             w.addBlock({ChainRecord("INT", 19, 1, 9)}, 0, 3073);
             return w.addBlock({ChainRecord("INT", 19, 2, 1)}, bad);
         },
         {1, 1}},
        {"loop",
         [](BlockChainWriter& w) {
             const uint32_t first = w.nextOffset();
             // A block takes 6 bytes of head and each INT record 3, so the second block starts 9
             // bytes after the first. The two then point at each other, and the reader has to stop
             // after visiting each once.
             const uint32_t second = first + 6 + 3;
             w.addBlock({ChainRecord("INT", 19, 1, 1)}, second);
             w.addBlock({ChainRecord("INT", 19, 1, 2)}, first);
             return first;
         },
         {1, 2}},
        // A next block that is not there yet (the file is still being written) ends the chain silently.
        {"next-beyond-file",
         [](BlockChainWriter& w) { return w.addBlock({ChainRecord("INT", 19, 1, 4)}, 0x7FFFFFF0u); },
         {4},
         false},
        {"records-cut-off",
         [](BlockChainWriter& w) {
             // The block claims 900 records but the file ends after two. Both whole records are
             // kept, and the shortfall is marked.
             const uint32_t first =
                 w.addBlock({ChainRecord("INT", 19, 1, 6), ChainRecord("INT", 19, 1, 7)}, 0, 900);
             return first;
         },
         {6, 7}},
        // The header says 100 frames, the blocks hold 255 x 3072 samples: an unfinished file read through
        // its repeated tail header understates its frames. Every sample is read, and nothing is marked.
        {"runs-beyond-frames",
         [](BlockChainWriter& w) {
             // This makes 255 x 3072 = 783360 samples against 100 frames, so the frame count must
             // not serve as a limit for reading.
             return w.addBlock(std::vector<Bytes>(3072, ChainRecord("INT", 19, 255, 8)));
         },
         std::vector<float>(255 * 3072, 8.0f), false},
    };
    defineChannel(1, "INT", 77);
    int buffer = 1;
    int marks = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockChainWriter chain;
        const uint32_t first = c.build(chain);
        // The files are written without their trailing header, because its text would otherwise
        // stand where the missing records of the cut-off block are expected and be read as
        // samples.
        const int row =
            openChain(c.name + ".dat", 19, chain, {{77, "INT", std::to_string(first)}}, 100, false);
        // Loading twice shows that the damage is reported at the first load and not again at the
        // second.
        for (int load = 0; load < 2; ++load) {
            CurveBufferInfos[buffer].SampleCount = 0;
            read19(row, 1, buffer);
        }
        EXPECT_EQ(values(buffer), c.kept);
        EXPECT_EQ(markerExists(qor::OpenedDataFiles[row].FileName), c.marked);
        EXPECT_EQ(logLinesWith(c.name + ".dat"), c.marked ? 1 : 0);
        marks += c.marked ? 1 : 0;
        // The log is shared by the cases, so lines without a file name are compared with the
        // running total.
        EXPECT_EQ(logLinesWith(", sReadiba, 1000, "), marks);
        ++buffer;
    }
}

// A file cut off anywhere in its samples yields the whole samples before the cut. A format 19 block cut
// inside is damaged and marked once; a chain whose block is not in the file at all (not yet written) and a
// format 18 array cut short are not marked.
TEST_F(TextHeaderReadersTest, FilesCutOffAnywhereInTheirSamples) {
    defineChannel(1, "REAL", 77);
    defineChannel(2, "INT", Id18(2));
    // Format 19: three chained blocks.
    BlockChainWriter chain;
    // The blocks are written last to first, so the chain's first block ends up at the end of the
    // file and is the first to suffer from a cut.
    const uint32_t third = chain.addBlock({ChainRecord("REAL", 19, 2, 3.5), ChainRecord("REAL", 19, 1, 4.5)});
    const uint32_t second = chain.addBlock({ChainRecord("REAL", 19, 1, 2.5)}, third);
    const uint32_t first = chain.addBlock({ChainRecord("REAL", 19, 3, 1.5)}, second);
    const std::string header19 = ChainHeaderText({{77, "REAL", std::to_string(first)}});
    const Bytes file19 = TextDataFile(19, header19, TextPlacement::Trailing, chain.bytes());
    // Format 18: one channel's array.
    std::string header18;
    const std::vector<float> written = {1, 2, 3, 4, 5, 6, 7};
    const Bytes file18 = Format18File({NumberChannel18(Id18(2), "INT", {1, 2, 3, 4, 5, 6, 7})}, header18);
    // The array closes the file and holds seven INT values of 2 bytes each, hence 14.
    const size_t samples18 = file18.size() - 14;

    int cuts = 0;
    for (size_t length = BlockChainWriter::kPrefixBytes;
         length < BlockChainWriter::kPrefixBytes + chain.bytes().size(); length += 2, ++cuts) {
        const std::string name = "cut19-" + std::to_string(length) + ".dat";
        SCOPED_TRACE(name);
        // The header is passed on in full although the cut has removed it from the file, so the
        // address of the first block is still known.
        const int row = openText(name, 19, Bytes(file19.begin(), file19.begin() + length), header19);
        CurveBufferInfos[1].SampleCount = 0;
        read19(row, 1, 1);
        // The complete chain gives 3 + 1 + 3 = 7 samples, and a cut file has to give fewer.
        EXPECT_LT(sampleCount(1), 7);
        // The chain starts with the block written last: a cut before it leaves the chain's first block
        // unwritten (nothing to read, no mark), a cut inside it damages that block.
        const bool insideBlock = length > first;
        EXPECT_EQ(markerExists(qor::OpenedDataFiles[row].FileName), insideBlock);
        EXPECT_EQ(logLinesWith(name), insideBlock ? 1 : 0);
    }
    // Cuts fall on every byte here, so half of them split a value in two.
    for (size_t length = samples18; length < file18.size(); ++length, ++cuts) {
        const std::string name = "cut18-" + std::to_string(length) + ".dat";
        SCOPED_TRACE(name);
        const int row = openText(name, 18, Bytes(file18.begin(), file18.begin() + length), header18);
        CurveBufferInfos[2].SampleCount = 0;
        read18(row, 2, 2);
        // Division drops a half value: with 5 bytes left, 2 samples are expected.
        const size_t whole = (length - samples18) / 2;
        EXPECT_EQ(values(2), std::vector<float>(written.begin(), written.begin() + static_cast<long>(whole)));
        EXPECT_FALSE(markerExists(qor::OpenedDataFiles[row].FileName));
        EXPECT_EQ(logLinesWith(name), 0);
    }
    // Guards against loops that run empty and pass without testing anything. The chain of 16 + 11
    // + 11 = 38 bytes gives 19 cuts in steps of 2 and the array 14, which makes 33.
    EXPECT_GT(cuts, 30);
}

// Every format the opening reads, cut short: the header formats say how many bytes their samples miss, the
// index formats that their index is missing (format 80 reads its whole blocks without it).
TEST_F(TextHeaderReadersTest, EveryFormatCutShortIsFoundByItsEnd) {
    struct Case {
        int16_t format;
        Bytes bytes;
        std::string header;  // the header text the opening keeps (text-header formats)
        int64_t missing;     // bytes at least missing; -1: the index is lost
        bool wholeBlocks = false;
    };
    std::vector<Case> cases;
    defineChannel(1, "INT", 77);
    std::string header18;
    Bytes file18 = Format18File({NumberChannel18(Id18(1), "INT", {1, 2, 3, 4, 5, 6, 7})}, header18);
    // Leaves 9 of the 14 sample bytes; the expected shortfall counts bytes, not whole values.
    file18.resize(file18.size() - 5);
    cases.push_back({qor::kFormatCommon18, file18, header18, 5});
    for (const int16_t format : {qor::kFormatText19, qor::kFormatText20}) {
        BlockChainWriter chain;
        // Here the chain runs forward, so the link to the second block is worked out before that
        // block exists: 6 bytes of head and one INT record of 3 bytes lie between.
        const uint32_t second = chain.nextOffset() + 6 + 3;
        const uint32_t first = chain.addBlock({ChainRecord("INT", format, 1, 1)}, second);
        chain.addBlock({ChainRecord("INT", format, 1, 2), ChainRecord("INT", format, 1, 3)});
        const std::string header = ChainHeaderText(
            {{77, "INT", format == qor::kFormatText19 ? std::to_string(first) : EncodeBlockAddress(first)}});
        Bytes bytes = TextDataFile(format, header, TextPlacement::Trailing, chain.bytes());
        // The trailing header goes too, and the last record keeps 1 of its 3 bytes, which leaves 2
        // missing.
        bytes.resize(BlockChainWriter::kPrefixBytes + chain.bytes().size() - 2);  // inside the last record
        cases.push_back({format, bytes, header, 2});
    }
    // The binary files consist of header and connection section alone, so no index stands at their
    // end.
    FixtureConnection connection;
    connection.number = 3;
    connection.analog = {FixtureChannel{}};
    for (const auto& [format, layout] :
         std::vector<std::pair<int16_t, SectionLayout>>{{qor::kFormatBinary32, SectionLayout::Format32},
                                                        {qor::kFormatBinary33, SectionLayout::Format33},
                                                        {qor::kFormatBinary68, SectionLayout::Format68},
                                                        {qor::kFormatCompressed70, SectionLayout::Format68},
                                                        {qor::kFormatBinary80, SectionLayout::Version2},
                                                        {qor::kFormatCompressed86, SectionLayout::Version2},
                                                        {qor::kFormatCompressed88, SectionLayout::Version2}})
        cases.push_back(
            {format, BinaryDataFile(format, layout, {connection}), "", -1, format == qor::kFormatBinary80});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // Some cases could share a format, so the file is named after the case's position.
        const std::string path = writeFile("cut" + std::to_string(&c - cases.data()) + ".dat", c.bytes);
        const int row = openRow(path, c.format);
        // The binary formats carry an empty header text and are judged from the file by itself.
        if (!c.header.empty()) setHeaderText(row, c.header);
        const qor::TDataFileEnd end = qor::InspectDataFileEnd(static_cast<int16_t>(row));
        EXPECT_TRUE(end.Early);
        if (c.missing >= 0) {
            EXPECT_EQ(end.MissingBytes, c.missing);
        } else {
            EXPECT_TRUE(end.IndexLost);
            EXPECT_EQ(end.WholeBlocksRead, c.wholeBlocks);
        }
        // Whatever kind of loss was found, the message for the user has to name the file.
        EXPECT_NE(qor::DataFileEndText(path, end).find(path), std::string::npos);
    }
}

}  // namespace
}  // namespace qortest::datafile
