/*
 * Checks the reading of recorded samples from files of formats 32 and 80, the decoders for float
 * records, keys, block addresses and chain records, and a round trip through the data-file writer.
 * The reader tests with hand-made files write blocks first, pass the returned offsets to index
 * entries that name connection, kind and channel, then finish and open the file.
 * ReadChannelSamplesV32 fills the curve buffer named in the request, and Values and Info show the
 * outcome. The decoder tests need no file and call their functions directly.
 */
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "WriterFixtures.h"
#include "datasources/DataFileWriter.h"
#include "datasources/FloatRecords.h"
#include "datasources/RecordingTrigger.h"
#include "datasources/SampleFileTest.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/ProgramFolders.h"
#include "model/SystemSettings.h"

namespace qortest::datafile {
namespace {

using qor::ReadChannelSamplesV32;

class ReadersV32 : public SampleFileTest {};

TEST_F(ReadersV32, Format80LoadsSampleForSampleInIndexOrder) {
    SampleSectionWriter file(80, Head80({Connection80(7, {Channel("speed"), Channel("other")})}));
    // Blocks of two signals interleaved as a recorder leaves them.
    const uint32_t first = file.floatBlock({{3, 1.5f}, {1, -2.0f}, {0, 99.0f}});
    // The other channel's block lies between two blocks of channel 1, so the reader has to follow
    // the offsets of the index and cannot simply read on.
    const uint32_t other = file.floatBlock({{5, 4.0f}});
    const uint32_t second = file.floatBlock({{2, 7.0f}});
    const uint32_t untimed = file.floatBlock({{4, 55.0f}});
    const uint32_t third = file.floatBlock({{1, 8.0f}});
    file.entry(7, 5, 1, {first, second}, 17);
    file.entry(7, 5, 2, {other}, 17);
    file.entry(7, 5, 1, {untimed}, 17, qor::NullTime);  // an entry without a time is not read
    file.entry(7, 5, 1, {third}, 254);                  // a second entry follows the first
    open("a.dat", file.finish());

    // Request takes the channel, the value kind and the buffer, in this order; buffer 1 is the
    // default.
    ReadChannelSamplesV32(Request(1));
    // Each pair is a repeat count and a value: 3 + 1 samples from the first block, 2 from the
    // second and 1 from the third make 7. The pair with count 0 gives no sample, and the 55 of the
    // untimed entry is absent.
    EXPECT_EQ(Values(1), (std::vector<float>{1.5f, 1.5f, 1.5f, -2.0f, 7.0f, 7.0f, 8.0f}));
    EXPECT_EQ(Info(1).SampleCount, 7);
    EXPECT_DOUBLE_EQ(Info(1).DataMax, 99.0) << "a record without samples still enters the range";
    EXPECT_DOUBLE_EQ(Info(1).DataMin, -2.0);

    ReadChannelSamplesV32(Request(2, 5, 2));
    EXPECT_EQ(Values(2), std::vector<float>(5, 4.0f));
    EXPECT_FALSE(markerExists(qor::OpenedDataFiles[0].FileName));
}

TEST_F(ReadersV32, BitAndTextRecords) {
    SampleSectionWriter file(80, Head80({Connection80(3, {Channel("b", "BIT"), Channel("t", "CHAR")})}));
    const uint32_t bits = file.block(3, Concat({BitRecord(2, 0), BitRecord(3, 8), BitRecord(0, 1)}));
    const uint32_t texts = file.block(2, Concat({TextRecord(2, "ABC"), TextRecord(1, std::string(60, 'x'))}));
    file.entry(3, 9, 1, {bits});
    file.entry(3, 7, 2, {texts});
    open("a.dat", file.finish());

    ReadChannelSamplesV32(Request(1, 9, 1));
    // The stored 8 comes back as 1, since a bit sample is either 0 or 1. The counts 2, 3 and 0
    // give five samples.
    EXPECT_EQ(Values(1), (std::vector<float>{0, 0, 1, 1, 1}));
    EXPECT_EQ(Info(1).DataMax, qor::kNoDataMax) << "bits leave the range alone";

    ReadChannelSamplesV32(Request(2, 7, 2));
    // Stops the test here on a wrong count, as the lines below index into the vector. The records
    // stand for 2 + 1 texts.
    ASSERT_EQ(qor::CurveStrings[2].size(), 3u);
    EXPECT_EQ(qor::CurveStrings[2][1], "ABC");
    // The record was given 60 characters, but a text sample holds 48.
    EXPECT_EQ(qor::CurveStrings[2][2], std::string(48, 'x'));
    ExpectConsistent(2);
}

TEST_F(ReadersV32, WideMarkerReadsThreeHundredBlocks) {
    SampleSectionWriter file(80, Head80({Connection80(1, {Channel("a")})}));
    std::vector<uint32_t> offsets;
    // Block k holds one sample of value k, so a lost, repeated or swapped block shows at its own
    // index. 300 offsets are more than a single byte could count.
    for (int k = 0; k < 300; ++k) offsets.push_back(file.floatBlock({{1, static_cast<float>(k)}}));
    file.entry(1, 5, 1, offsets, 17);
    open("a.dat", file.finish());

    ReadChannelSamplesV32(Request(1));
    const std::vector<float> values = Values(1);
    ASSERT_EQ(values.size(), 300u);
    for (int k = 0; k < 300; ++k) ASSERT_EQ(values[k], static_cast<float>(k));
}

TEST_F(ReadersV32, ScalingAndEmptyRecords) {
    SampleSectionWriter file(80, Head80({Connection80(1, {Channel("a"), Channel("b")})}));
    file.entry(1, 5, 1, {file.floatBlock({{2, 3.0f}, {1, 5.0f}})});
    file.entry(1, 5, 2, {file.floatBlock({{0, 0.0f}})});
    open("a.dat", file.finish());

    qor::TSampleReadRequest scaled = Request(1);
    scaled.Offset = 1;
    scaled.Gain = 2;
    ReadChannelSamplesV32(scaled);
    // The offset is subtracted before the gain is applied: (3 - 1) * 2 = 4, twice, and (5 - 1) * 2
    // = 8. The range below is that of the scaled values.
    EXPECT_EQ(Values(1), (std::vector<float>{4, 4, 8}));
    EXPECT_DOUBLE_EQ(Info(1).DataMax, 8);
    EXPECT_DOUBLE_EQ(Info(1).DataMin, 4);

    ReadChannelSamplesV32(Request(2, 5, 2));
    // The only record has count 0, so no sample arrives, yet its value 0 sets both ends of the
    // range.
    EXPECT_EQ(Info(2).SampleCount, 0);
    EXPECT_DOUBLE_EQ(Info(2).DataMax, 0);
    EXPECT_DOUBLE_EQ(Info(2).DataMin, 0);
}

TEST_F(ReadersV32, Format32IntegerByteOrderFollowsTheConnectionType) {
    FixtureConnection bigEndian;
    bigEndian.number = 1;
    bigEndian.kind = 0;
    bigEndian.analog = {Channel("a")};
    bigEndian.digital = {Channel("d", "BIT")};
    FixtureConnection littleEndian = bigEndian;
    littleEndian.number = 2;
    littleEndian.kind = 3;
    SampleSectionWriter file(32, BinaryDataFile(32, SectionLayout::Format32, {bigEndian, littleEndian}));
    // Entries of both connections point to this one block, so a difference in the values read can
    // come only from the connection.
    const uint32_t integers = file.block(1, Int16Record(2, 0x01, 0x02));
    // Format 32 files numbers under kind code 1, where the format 80 entries above use 5; the
    // request still asks for kind 5.
    file.entry(1, 1, 1, {integers});
    file.entry(2, 1, 1, {integers});
    // The bit channel 2 is the first digital channel: channel 1 in the key, kind 0.
    file.entry(1, 0, 1, {file.block(1, BitRecord(3, 1))});
    open("a.dat", file.finish());
    ASSERT_EQ(qor::Connections[1].Kind, 0);
    ASSERT_EQ(qor::Connections[2].Kind, 3);
    // The key of a digital channel is its number less the analog count, here 2 - 1 = 1, so a wrong
    // count would make the bit read below miss its entry.
    ASSERT_EQ(qor::Connections[1].AnalogChannelCount, 1);

    ReadChannelSamplesV32(Request(1));
    // High byte first for kind 0: 0x01 * 256 + 0x02 = 258. Kind 3 takes the low byte first and
    // gets 0x02 * 256 + 0x01 = 513 from the same bytes.
    EXPECT_EQ(Values(1), (std::vector<float>{258, 258}));
    // Request fills in connection 1, so index, number and type code are all changed together to
    // those of connection 2.
    qor::TSampleReadRequest second = Request(1, 5, 2);
    second.ConnectionIndex = 2;
    second.ConnectionNumber = 2;
    second.TypeCode = 3;
    ReadChannelSamplesV32(second);
    EXPECT_EQ(Values(2), (std::vector<float>{513, 513}));
    ReadChannelSamplesV32(Request(2, 9, 3));
    EXPECT_EQ(Values(3), (std::vector<float>{1, 1, 1}));
}

TEST_F(ReadersV32, TrailerLengthOutsideTheRangeReadsNothing) {
    for (const uint32_t trailer : {12u, 10000001u}) {
        SCOPED_TRACE(trailer);
        SampleSectionWriter file(80, Head80({Connection80(1, {Channel("a")})}));
        // Block and entry are well formed; only the trailer length passed to finish() differs from
        // a readable file.
        file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}})});
        open("t" + std::to_string(trailer) + ".dat", file.finish(trailer));
        // Clears the buffers so that the count checked below comes from this round's read.
        qor::EmptyCurveBuffers();
        ReadChannelSamplesV32(Request(1));
        EXPECT_EQ(Info(1).SampleCount, 0);
    }
}

TEST_F(ReadersV32, ChannelWithoutEntryAndOnlineConfigurationYieldNothing) {
    SampleSectionWriter file(80, Head80({Connection80(1, {Channel("a"), Channel("b")})}));
    file.entry(1, 5, 1, {file.floatBlock({{1, 1.0f}})});
    open("a.dat", file.finish());
    // Channel 2 is in the header but has no index entry.
    ReadChannelSamplesV32(Request(2));
    EXPECT_EQ(Info(1).SampleCount, 0);

    // Only the name in the row changes. Neither this name nor the missing entry above counts as an
    // error, so the log must stay empty.
    qor::OpenedDataFiles[0].FileName = scratch_.file("Online.CFG.dat");
    ReadChannelSamplesV32(Request(1));
    EXPECT_EQ(Info(1).SampleCount, 0);
    EXPECT_EQ(logText(), "");
}

// Float records decoded several at a time, with every instruction set the processor has, give what
// decoding them one by one gives: the same values, the same stop at the first record that stands for
// another count, the same range and NaN report.
TEST(FloatRecords, ManyAtATimeAsOneByOne) {
    using qor::TFloatDecodeWidth;
    // A fixed seed repeats the same values on every run, so that a failure can be reproduced.
    std::mt19937 random(7);
    for (const TFloatDecodeWidth width :
         {TFloatDecodeWidth::Avx512, TFloatDecodeWidth::Avx2, TFloatDecodeWidth::Scalar}) {
        // Widths that this processor lacks are passed over.
        if (!qor::CanDecodeFloatsWith(width)) continue;
        // The counts lie around multiples of 8 and 16, the floats in an AVX2 and an AVX-512
        // register, so that full groups and leftovers of several sizes both occur.
        for (const uint32_t count : {0u, 1u, 7u, 8u, 9u, 14u, 15u, 16u, 17u, 31u, 33u, 100u, 3000u}) {
            // A stop equal to the count or beyond it means that no record ends the run early; 0
            // ends it at the very first record.
            for (const uint32_t stop : {count, count / 2, 0u, 13u, 15u}) {
                for (const bool scaled : {false, true}) {
                    SCOPED_TRACE(std::to_string(static_cast<int>(width)) + ": " + std::to_string(count) +
                                 " records, stop " + std::to_string(stop));
                    // Five bytes a record: the repeat count, then the four bytes of the float.
                    std::vector<uint8_t> records(count * 5);
                    std::vector<float> plain(count);
                    for (uint32_t r = 0; r < count; ++r) {
                        plain[r] = std::uniform_real_distribution<float>(-1e4f, 1e4f)(random);
                        if (r % 37 == 11) plain[r] = std::numeric_limits<float>::quiet_NaN();
                        // Only records with count 1 are decoded here, so the 2 marks where
                        // decoding must stop.
                        records[r * 5] = r == stop ? 2 : 1;
                        std::memcpy(&records[r * 5 + 1], &plain[r], 4);
                    }
                    // XOR undoes itself, so the same routine that descrambles also scrambles the
                    // plain records for the decoder.
                    qor::XorDescramble(records.data(), static_cast<int32_t>(records.size()));
                    const qor::TFloatScaling scaling{scaled, 1.5f, -0.25f};

                    // Prefilled with -7, so that an element the decoder failed to write stands
                    // out.
                    std::vector<float> out(count, -7.0f);
                    qor::TSampleRange range;
                    bool nanSeen = false;
                    const uint32_t decoded =
                        qor::DecodeSingleFloatsWith(width, records.data(), qor::DescrambleKeyTable.data(),
                                                    count, scaling, out.data(), range, nanSeen);
                    qor::TSampleRange expectedRange;
                    bool expectedNan = false;
                    // With 8 records and a stop of 13 all 8 are decoded; with 100 and 50, the
                    // first 50.
                    const uint32_t expectedDecoded = std::min(stop, count);
                    ASSERT_EQ(decoded, expectedDecoded);
                    for (uint32_t r = 0; r < expectedDecoded; ++r) {
                        float v = plain[r];
                        // Only a NaN differs from itself. It is reported, then replaced by 0
                        // before scaling, so the scaled sample becomes (0 - 1.5) * -0.25 = 0.375.
                        // A NaN behind the stop must not be reported: with 15 records and a stop
                        // of 7, the one at 11 goes unseen.
                        expectedNan |= v != v;
                        if (v != v) v = 0;
                        if (scaled) v = (v - 1.5f) * -0.25f;
                        expectedRange.widen(v);
                        ASSERT_EQ(out[r], v) << r;
                    }
                    EXPECT_EQ(range.High, expectedRange.High);
                    EXPECT_EQ(range.Low, expectedRange.Low);
                    EXPECT_EQ(nanSeen, expectedNan);
                }
            }
        }
    }
}

TEST(SampleBlockLayout, KeysOfEveryFormat) {
    // Format 32 writes the connection number high byte first in two bytes; format 80 writes it low
    // byte first in four, and the channel 0x0304 as 04 03. Only the first Length bytes belong to
    // the key.
    const qor::TSignalKey key32 = qor::BuildSignalKey(32, 0x0102, 1, 3);
    EXPECT_EQ(std::vector<uint8_t>(key32.Bytes.begin(), key32.Bytes.begin() + key32.Length),
              (std::vector<uint8_t>{253, 0x01, 0x02, 1, 3, 0}));
    const qor::TSignalKey key80 = qor::BuildSignalKey(80, 0x0102, 9, 0x0304);
    EXPECT_EQ(std::vector<uint8_t>(key80.Bytes.begin(), key80.Bytes.begin() + key80.Length),
              (std::vector<uint8_t>{253, 0x02, 0x01, 0, 0, 9, 0x04, 0x03}));
    // In format 32 the code for kind 5 depends on the third argument, 1 for 0 and 3 but 2 for 8,
    // while format 33 gives 2 already for 0. Format 80 passes kind 7 through unchanged.
    EXPECT_EQ(qor::SignalKindCode(32, 5, 0), 1);
    EXPECT_EQ(qor::SignalKindCode(32, 5, 3), 1);
    EXPECT_EQ(qor::SignalKindCode(32, 5, 8), 2);
    EXPECT_EQ(qor::SignalKindCode(33, 5, 0), 2);
    EXPECT_EQ(qor::SignalKindCode(68, 9, 0), 0);
    EXPECT_EQ(qor::SignalKindCode(68, 7, 0), 3);
    EXPECT_EQ(qor::SignalKindCode(80, 7, 0), 7);
}

TEST(SampleBlockLayout, CodedBlockAddresses) {
    EXPECT_EQ(qor::DecodeBlockAddress("O" + std::string(15, '0') + "1"), 1u);
    // The places are not those of a plain hexadecimal number: a 1 in the fourth place from the end
    // counts 0x100000, not 0x1000. The last two places count as usual, as 0x12 below shows.
    EXPECT_EQ(qor::DecodeBlockAddress("O" + std::string(12, '0') + "1000"), 0x100000u);
    std::string address;
    ASSERT_TRUE(qor::NormalizeBlockAddressText("O12", address));
    // Zeros are put in behind the O until 16 digits follow it, which makes 17 characters in all.
    EXPECT_EQ(address, "O" + std::string(14, '0') + "12");
    EXPECT_EQ(qor::DecodeBlockAddress(address), 0x12u);
    EXPECT_FALSE(qor::NormalizeBlockAddressText("X" + std::string(16, '0'), address))
        << "17 characters need the O";
    // One digit too many: 18 characters are refused, not cut.
    EXPECT_FALSE(qor::NormalizeBlockAddressText("O" + std::string(17, '0'), address));
    EXPECT_FALSE(qor::NormalizeBlockAddressText("", address));
    // Letters beyond the hexadecimal digits count 0; lower case digits count.
    EXPECT_EQ(qor::DecodeBlockAddress("O" + std::string(15, '0') + "g"), 0u);
    EXPECT_EQ(qor::DecodeBlockAddress("O" + std::string(15, '0') + "f"), 0xFu);
}

TEST(SampleBlockLayout, ChainRecordsOfTheTextFormats) {
    struct Case {
        const char* type;
        int16_t format;
        std::vector<uint8_t> bytes;
        uint8_t ratio;
        uint32_t samples;
        double value;
    };
    // Samples are the count times the ratio: 0x83 without its top bit is 3, times 2 makes 6. INT
    // and WORD use the whole byte as count and differ in sign, so FF FF is -1 or 65535. A BIT of
    // format 19 packs both into one byte, 0x85 being value 1 and count 5; format 20 takes the
    // value from the top bit of its second byte.
    const Case cases[] = {
        {"DINT", 19, {0x83, 10, 0, 0, 0}, 2, 6, 10},
        {"DINT", 19, {0x05, 10, 0, 0, 0}, 2, 0, 10},  // a count byte below 128 adds nothing
        {"DWORD", 20, {0x81, 0xFF, 0xFF, 0xFF, 0xFF}, 1, 1, 4294967295.0},
        {"INT", 19, {4, 0xFF, 0xFF}, 1, 4, -1},
        {"WORD", 19, {4, 0xFF, 0xFF}, 3, 12, 65535},
        {"BIT", 19, {0x85}, 1, 5, 1},
        {"BIT", 20, {0x03, 0x40}, 1, 3, 0},  // bit 14 is not the value
        {"BIT", 20, {0x03, 0x80}, 2, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.format));
        qor::TChainRecordType type{};
        ASSERT_TRUE(qor::ChainRecordTypeOf(c.type, c.format, type));
        // Checked before decoding, because DecodeChainRecord gets a bare pointer and no length.
        ASSERT_EQ(qor::ChainRecordBytes(type), c.bytes.size());
        const qor::TChainRecord record = qor::DecodeChainRecord(type, c.bytes.data(), c.ratio);
        EXPECT_EQ(record.SampleCount, c.samples);
        EXPECT_EQ(record.Value, c.value);
    }
    qor::TChainRecordType type{};
    EXPECT_FALSE(qor::ChainRecordTypeOf("real", 19, type));
    EXPECT_FALSE(qor::ChainRecordTypeOf("BYTE", 19, type));
}

// ---- The data-file writer's files read back ----

double Now = 0;
// RecordingClock is a plain function pointer that cannot capture anything, so the time is handed
// over in Now.
double FakeClock() {
    return Now;
}

TEST_F(ReadersV32, FilesOfTheDataFileWriterReadBack) {
    double (*const savedClock)() = qor::RecordingClock;
    qor::ResetSystemSettings();
    qor::ResetTriggerState();
    qor::DataDir = scratch_.file("data");
    std::filesystem::create_directories(qor::DataDir);
    qor::TriggerMode = qor::kTriggerNone;
    Now = qor::EncodeDateTime(2024, 3, 5, 14, 7, 9);
    qor::RecordingClock = &FakeClock;

    qortest::BeginWriterRun({qortest::MakeConnection(7, 1, 1, {{"REAL"}, {"BIT"}, {"CHAR", 5}})});
    constexpr int kFrames = 7000;  // more than two full blocks of the number channel
    std::vector<double> frameTimes;
    for (int i = 0; i < kFrames; ++i) {
        frameTimes.push_back(Now);
        // The writer takes the common times from this list, so each frame's time is added here as
        // well as to the list used for comparison.
        qor::WriterCommonTimes[qor::ActiveBufferSet].push_back(Now);
        qortest::RingFrame frame(1, Now);
        // Multiples of 0.25 up to 249.75 are exact in a float, so the values read back can be
        // compared for equality. The bit changes every three frames, and the text becomes shorter
        // from frame 10 on.
        frame.number(1, static_cast<float>(i % 1000) * 0.25f)
            .bit(2, (i / 3) % 2 == 1)
            .text(3, i < 10 ? "ABCDE" : "XY");
        ASSERT_TRUE(qor::WriteFrame(1, qor::kDataFrameKind, frame.data(), frame.size()));
        // Times are in days, so this moves the clock on by one millisecond.
        Now += 1.0 / qor::kMsPerDay;
    }
    qor::MonitorFeedOff = false;
    // Writes out what is still buffered, which has to happen before the file is opened for
    // reading.
    ASSERT_TRUE(qor::FlushDataFile(qor::ActiveBufferSet));
    qor::RecordingClock = savedClock;
    qor::ResetSystemSettings();
    qor::ResetTriggerState();
    const std::string written = qor::CurrentDataFileName;

    ASSERT_TRUE(qor::OpenDataFiles(0, written, false));
    ReadChannelSamplesV32(Request(1, 5, 1));
    ReadChannelSamplesV32(Request(2, 9, 2));
    ReadChannelSamplesV32(Request(3, 7, 3));
    const std::vector<float> numbers = Values(1);
    const std::vector<float> bits = Values(2);
    ASSERT_EQ(numbers.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(bits.size(), static_cast<size_t>(kFrames));
    ASSERT_EQ(qor::CurveStrings[3].size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_EQ(numbers[i], static_cast<float>(i % 1000) * 0.25f) << i;
        ASSERT_EQ(bits[i], (i / 3) % 2 == 1 ? 1.0f : 0.0f) << i;
    }
    EXPECT_EQ(qor::CurveStrings[3][0], "ABCDE" + std::string(43, ' '));
    // The explicit length keeps the three zero bytes that fill the text up to its 5 characters;
    // blanks then fill it up to 48.
    EXPECT_EQ(qor::CurveStrings[3][kFrames - 1], std::string("XY\0\0\0", 5) + std::string(43, ' '));
    EXPECT_DOUBLE_EQ(Info(1).DataMax, 999 * 0.25);
    EXPECT_DOUBLE_EQ(Info(1).DataMin, 0);

    // The common time list of the same file.
    qor::LoadDataFileTimeStamps();
    // Compared exactly: the times must survive writing and reading without rounding.
    EXPECT_EQ(qor::CommonTimeStamps[0], frameTimes);
    EXPECT_TRUE(qor::OpenedDataFiles[0].RealtimeClock);
}

}  // namespace
}  // namespace qortest::datafile
