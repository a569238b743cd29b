/*
 * Checks the conversion between connection and channel records and their stored byte images, in
 * both directions. A builder fills a buffer with a position-dependent pattern and lays fields over
 * it at fixed offsets; the tests read that image into a record, compare the fields, write the
 * record back and expect the same bytes. Because of the pattern, a byte that the reader drops or
 * the writer skips shows up in the final comparison. Further tests cover buffers that are too
 * short, texts longer than their field, the separately stored head of a channel record, empty
 * records and an image packed by Python.
 */
#include "model/ConnectionImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "main/TestSupport.h"

namespace qor {
namespace {

// The test's own writer of stored fields, so that the images do not come from the code under test.
class ImageBuilder {
public:
    // PatternAt repeats the formula used here, so the two must change together. Since 37 is odd,
    // the low eight bits run through 256 different values before they repeat: neighbouring bytes
    // differ, and a block read one byte off does not match. Offset 250, for example, holds 250 *
    // 37 + 11 = 9261, which is 45 after the cut to one byte.
    explicit ImageBuilder(size_t size) : bytes_(size) {
        // Every byte that no field below sets holds a pattern, so a byte the image code skips shows up.
        for (size_t i = 0; i < size; ++i) bytes_[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    // The template argument decides how many bytes are written, so callers spell it out instead of
    // letting a literal become an int. The value goes in with the host's byte order, and the
    // offset is not checked against the buffer size.
    template <typename T>
    ImageBuilder& number(size_t offset, T value) {
        // Many stored fields are unaligned, such as the double at offset 6, so the value is copied
        // bytewise rather than assigned through a cast pointer.
        std::memcpy(bytes_.data() + offset, &value, sizeof value);
        return *this;
    }
    // A short text: its length byte, its characters and zeros up to the capacity.
    ImageBuilder& text(size_t offset, size_t capacity, const std::string& value) {
        // A text takes capacity + 1 bytes: text(14, 23, ...) covers 14 to 37 and the next field
        // starts at 38. The value must not be longer than the capacity, because the length byte
        // records its full size while the loop below stops at the capacity.
        bytes_[offset] = static_cast<uint8_t>(value.size());
        for (size_t i = 0; i < capacity; ++i) bytes_[offset + 1 + i] = i < value.size() ? value[i] : 0;
        return *this;
    }
    // The reference ends with the builder. The tests call this on a temporary builder and
    // therefore store the result in a vector of their own, not in a reference.
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The pattern byte the builder leaves at an offset.
uint8_t PatternAt(size_t offset) {
    // Must give the same value as the loop in the ImageBuilder constructor; the checks of the
    // reserved blocks compare against it.
    return static_cast<uint8_t>(offset * 37 + 11);
}

// The expected content of a reserved block of N bytes that starts at the given offset. It has the
// type of the record's array members, so both can be compared directly.
template <size_t N>
std::array<uint8_t, N> PatternArray(size_t offset) {
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < N; ++i) bytes[i] = PatternAt(offset + i);
    return bytes;
}

// An image with a distinct value in each field set here, several of them at the edge of their
// type, so that a wrong width, sign or position changes a result. Offsets that are not set, such
// as 250, 251 and 259 to 266, keep the pattern and stand for the reserved bytes.
ImageBuilder SampleConnectionImage() {
    ImageBuilder image(kConnectionImageBytes);
    image.number<int32_t>(0, 2048000000)
        .number<int16_t>(4, 30000)
        .number<double>(6, 0.0625)
        .text(14, 23, "192.168.100.200/255.255")
        .text(38, 17, "00-1B-1B-AA-BB-CC")
        .text(56, 17, "S7ONLINE")
        .number<uint16_t>(74, 51)
        .number<uint8_t>(76, 3)
        .text(77, 63, "Finishing mill stand F7")
        .text(141, 23, "10.0.0.1")
        .text(165, 80, "opc.tcp://server:4840")
        .number<uint32_t>(246, 0x0403020A)
        .number<uint32_t>(252, 0x0100A8C0)
        .number<uint8_t>(258, 250)
        .number<uint8_t>(267, 2)
        .number<uint8_t>(268, 126)
        .number<uint16_t>(269, 65000)
        .text(292, 9, "115200")
        .text(302, 3, "FC3")
        .text(306, 9, "40001")
        .number<int32_t>(316, 1234567)
        .number<int16_t>(320, -2)
        .number<uint16_t>(322, 65531)
        .number<uint16_t>(324, 65535)
        .number<double>(326, -1.5e300)
        .number<uint8_t>(341, 0x81)
        .number<double>(342, 3.25)
        .number<uint8_t>(350, 1)
        .number<uint8_t>(353, 247)
        .number<int16_t>(355, -300)
        .number<uint8_t>(357, 0xF0);
    return image;
}

TEST(ConnectionImage, ReadsEveryFieldAtItsPositionAndWritesTheSameBytes) {
    const std::vector<uint8_t> image = SampleConnectionImage().bytes();
    TConnection connection;
    // Bytes 0x34 are replaced by the 0xF0 stored at offset 357 while 0x12 stays, which gives the
    // 0x12F0 expected below.
    connection.DigitalChannelBytes = 0x1234;  // its high byte is not part of the stored form
    // The channel table and HeaderByte360 get values before the read because the reader has to
    // leave both alone; a reader that rebuilt the whole record would lose them.
    connection.Channels.resize(3);
    connection.HeaderByte360 = 9;
    ASSERT_TRUE(ReadConnectionImage(image, connection));

    EXPECT_EQ(connection.Number, 2048000000);
    EXPECT_EQ(connection.ChannelCount, 30000);
    EXPECT_EQ(connection.PeriodMs, 0.0625);
    EXPECT_EQ(connection.PlcAddress, "192.168.100.200/255.255");
    EXPECT_EQ(connection.PlcMac, "00-1B-1B-AA-BB-CC");
    EXPECT_EQ(connection.AccessPath, "S7ONLINE");
    EXPECT_EQ(connection.Kind, 51);
    EXPECT_EQ(connection.SwapMode, 3);
    EXPECT_EQ(connection.Note, "Finishing mill stand F7");
    EXPECT_EQ(connection.ServerAddress, "10.0.0.1");
    EXPECT_EQ(connection.OpcServer, "opc.tcp://server:4840");
    // The builder wrote this address as the number 0x0403020A. With the low byte first it is
    // stored as 0A 02 03 04, so the array holds the address parts in reading order: 10, 2, 3, 4.
    EXPECT_EQ(connection.RetransmitAddress, (std::array<uint8_t, 4>{10, 2, 3, 4}));
    EXPECT_EQ(connection.GotoAddress, (std::array<uint8_t, 4>{192, 168, 0, 1}));
    EXPECT_EQ(connection.RetransmitInterval, 250);
    EXPECT_EQ(connection.CpuSlot, 2);
    EXPECT_EQ(connection.MpiAddress, 126);
    EXPECT_EQ(connection.DbNumber, 65000);
    EXPECT_EQ(connection.BaudRate, "115200");
    EXPECT_EQ(connection.ModbusFunction, "FC3");
    EXPECT_EQ(connection.ModbusStart, "40001");
    EXPECT_EQ(connection.FrameOffset, 1234567);
    // The stored -2 and the 65531 in the next field tell signed from unsigned 16-bit fields: read
    // with the wrong sign they would become 65534 and -5.
    EXPECT_EQ(connection.RawFrameBytes, -2);
    EXPECT_EQ(connection.RingFrameBytes, 65531);
    EXPECT_EQ(connection.FrameShare, 65535);
    EXPECT_EQ(connection.HeaderValue326, -1.5e300);
    EXPECT_EQ(connection.HeaderByte341, 0x81);
    EXPECT_EQ(connection.HeaderValue342, 3.25);
    EXPECT_EQ(connection.AllReal, 1);
    EXPECT_EQ(connection.StationAddress, 247);
    EXPECT_EQ(connection.AnalogChannelCount, -300);
    EXPECT_EQ(connection.DigitalChannelBytes, 0x12F0);
    // Reserved bytes have no meaning to the test but must survive a read and a write, or the
    // images could not be equal further down.
    EXPECT_EQ(connection.Reserved250, PatternArray<2>(250));
    EXPECT_EQ(connection.Reserved259, PatternArray<8>(259));
    EXPECT_EQ(connection.Reserved281, PatternArray<11>(281));
    EXPECT_EQ(connection.Reserved354, PatternArray<1>(354));
    EXPECT_EQ(connection.Channels.size(), 3u) << "the channel table is not part of the stored form";
    EXPECT_EQ(connection.HeaderByte360, 9);

    // Comparing the whole image also covers bytes for which there is no expectation of their own
    // above.
    EXPECT_EQ(ConnectionImage(connection), image);
    // A buffer may be larger than the stored form. The four extra bytes start as 0xEE, and the
    // last of them is checked after the write.
    std::vector<uint8_t> larger(kConnectionImageBytes + 4, 0xEE);
    ASSERT_TRUE(WriteConnectionImage(connection, larger));
    EXPECT_EQ(std::vector<uint8_t>(larger.begin(), larger.begin() + kConnectionImageBytes), image);
    EXPECT_EQ(larger.back(), 0xEE) << "nothing is written behind the stored form";
}

TEST(ConnectionImage, ShortBuffersAreRefusedAndTextsAreCutToTheirCapacity) {
    std::vector<uint8_t> image = SampleConnectionImage().bytes();
    TConnection connection;
    connection.Number = 5;
    // One byte too few is enough for a refusal, and the refusal has to come before the record is
    // changed: Number keeps its 5. The write below follows the same rule for its buffer.
    EXPECT_FALSE(ReadConnectionImage(std::span(image).first(kConnectionImageBytes - 1), connection));
    EXPECT_EQ(connection.Number, 5);
    std::vector<uint8_t> small(kConnectionImageBytes - 1, 0xEE);
    EXPECT_FALSE(WriteConnectionImage(connection, small));
    EXPECT_EQ(small, std::vector<uint8_t>(kConnectionImageBytes - 1, 0xEE));

    // The reader limits a stored length to the field's capacity, so 200 yields the three
    // characters that are there and does not run on into the field at 306.
    image[302] = 200;  // a length byte above the capacity of 3
    ASSERT_TRUE(ReadConnectionImage(image, connection));
    EXPECT_EQ(connection.ModbusFunction, "FC3");

    connection.Note = std::string(100, 'n');
    const std::vector<uint8_t> written = ConnectionImage(connection);
    EXPECT_EQ(written[77], 63);
    EXPECT_EQ(written[141], 8) << "the next field is untouched";
}

// Covers the 1321 bytes of a channel record, with limits of the number types and with texts that
// fill their field. Name takes all 160 characters without a closing zero, and Expressions has 9 +
// 246 = 255 characters, the largest count a length byte can hold. Offsets left out keep the
// pattern.
ImageBuilder SampleChannelImage() {
    ImageBuilder image(kChannelImageBytes);
    image.text(0, 160, std::string(160, 'N'))
        .text(161, 63, "DB10.DBD4")
        .text(225, 16, "Hydraulics")
        .text(242, 45, "\"Stand\".Force")
        .text(288, 7, "400012")
        .number<uint8_t>(297, 1)
        .number<uint8_t>(298, 1)
        .number<uint32_t>(299, 4000000000u)
        .number<int16_t>(303, -7)
        .number<float>(305, 2.5f)
        .number<uint32_t>(310, 17)
        .number<int16_t>(314, 30000)
        .number<uint32_t>(317, 18)
        .number<int16_t>(321, 12)
        .number<float>(347, 1.25f)
        .number<float>(351, 2.25f)
        .number<float>(355, 3.25f)
        .number<float>(359, 4.25f)
        .number<uint8_t>(363, 5)
        .number<uint8_t>(364, 31)
        .number<uint16_t>(365, 0x8401)
        .text(367, 12, "kN/m\xb2")
        .number<uint16_t>(380, 65535)
        .number<float>(382, -100.0f)
        .number<float>(386, 0.001f)
        .text(390, 7, "LSTRING")
        .number<uint8_t>(431, 0x0F)
        .number<float>(432, 90.0f)
        .number<float>(436, 80.0f)
        .number<float>(440, 20.0f)
        .number<float>(444, 10.0f)
        .number<uint16_t>(457, 65535)
        .number<float>(474, 1000.0f)
        .number<float>(478, -1000.0f)
        .number<uint8_t>(482, 255)
        .number<uint8_t>(499, 12)
        .number<uint8_t>(516, 0)
        .number<uint8_t>(517, 1)
        .number<uint8_t>(518, 7)
        .number<int16_t>(519, 32767)
        .number<int16_t>(521, -1)
        .number<uint8_t>(523, 7)
        .number<uint32_t>(528, 4294967295u)
        .number<int16_t>(541, -32768)
        .number<int32_t>(545, 32781)
        .number<uint8_t>(557, 6)
        .number<uint8_t>(560, 8)
        .number<uint8_t>(561, 2)
        .number<uint8_t>(562, 10)
        .text(565, 255, std::string("[12:3]*2+") + std::string(246, 'x'))
        .text(821, 128, "T_FORCE")
        .text(950, 120, "Force of stand 7")
        .text(1079, 15, "A1")
        .text(1095, 50, "Hot strip mill")
        .text(1146, 15, "B2")
        .text(1162, 50, "Finishing train")
        .text(1213, 15, "C3")
        .text(1229, 80, "Stand 7")
        .text(1310, 10, "0123456789");
    return image;
}

TEST(ChannelImage, ReadsEveryFieldAtItsPositionAndWritesTheSameBytes) {
    const std::vector<uint8_t> image = SampleChannelImage().bytes();
    TChannelRecord channel;
    ASSERT_TRUE(ReadChannelImage(image, channel));

    EXPECT_EQ(channel.Name, std::string(160, 'N'));
    EXPECT_EQ(channel.AdrNote, "DB10.DBD4");
    EXPECT_EQ(channel.Group, "Hydraulics");
    EXPECT_EQ(channel.Field, "\"Stand\".Force");
    EXPECT_EQ(channel.ModbusAdr, "400012");
    EXPECT_EQ(channel.Rev, 1);
    EXPECT_EQ(channel.Syn, 1);
    EXPECT_EQ(channel.jPort, 4000000000u);
    EXPECT_EQ(channel.jCH, -7);
    EXPECT_EQ(channel.jValue, 2.5f);
    EXPECT_EQ(channel.vPort, 17u);
    EXPECT_EQ(channel.vCH, 30000);
    EXPECT_EQ(channel.tPort, 18u);
    EXPECT_EQ(channel.tCH, 12);
    EXPECT_EQ(channel.HeadS, 1.25f);
    EXPECT_EQ(channel.TailS, 2.25f);
    EXPECT_EQ(channel.HeadM, 3.25f);
    EXPECT_EQ(channel.TailM, 4.25f);
    EXPECT_EQ(channel.jOp, 5);
    EXPECT_EQ(channel.Area, 31);
    EXPECT_EQ(channel.GFlag, 0x8401);
    // The unit has a byte above 127. It must come back as that single byte, without any change of
    // text encoding.
    EXPECT_EQ(channel.Unit, "kN/m\xb2");
    EXPECT_EQ(channel.Len, 65535);
    EXPECT_EQ(channel.Offset, -100.0f);
    EXPECT_EQ(channel.Gain, 0.001f);
    EXPECT_EQ(channel.Type, "LSTRING");
    EXPECT_EQ(channel.ALM, 0x0F);
    EXPECT_EQ(channel.HH, 90.0f);
    EXPECT_EQ(channel.HI, 80.0f);
    EXPECT_EQ(channel.LO, 20.0f);
    EXPECT_EQ(channel.LL, 10.0f);
    EXPECT_EQ(channel.Trend, 65535);
    EXPECT_EQ(channel.Max, 1000.0f);
    EXPECT_EQ(channel.Min, -1000.0f);
    EXPECT_EQ(channel.PLCBit, 255);
    EXPECT_EQ(channel.TypeDetail, 12);
    EXPECT_EQ(channel.IsBit, 0);
    EXPECT_EQ(channel.IsString, 1);
    EXPECT_EQ(channel.TypeCode, 7);
    EXPECT_EQ(channel.RawOffset, 32767);
    EXPECT_EQ(channel.RingOffset, -1);
    EXPECT_EQ(channel.BitNumber, 7);
    EXPECT_EQ(channel.Rate, 4294967295u);
    EXPECT_EQ(channel.LastReadCycle, -32768);
    EXPECT_EQ(channel.FramePosition, 32781);
    EXPECT_EQ(channel.Opr, 6);
    EXPECT_EQ(channel.sChk, 8);
    EXPECT_EQ(channel.I, 2);
    EXPECT_EQ(channel.Dec, 10);
    EXPECT_EQ(channel.Expressions, std::string("[12:3]*2+") + std::string(246, 'x'));
    EXPECT_EQ(channel.TableName, "T_FORCE");
    EXPECT_EQ(channel.TableNote, "Force of stand 7");
    EXPECT_EQ(channel.CodeA, "A1");
    EXPECT_EQ(channel.NameA, "Hot strip mill");
    EXPECT_EQ(channel.CodeB, "B2");
    EXPECT_EQ(channel.NameB, "Finishing train");
    EXPECT_EQ(channel.CodeC, "C3");
    EXPECT_EQ(channel.NameC, "Stand 7");
    EXPECT_EQ(channel.Id, "0123456789");
    // These blocks were not set by the builder, so the record must have taken over their pattern
    // bytes unchanged.
    EXPECT_EQ(channel.AlarmState448, PatternArray<9>(448));
    EXPECT_EQ(channel.AlarmState500, PatternArray<16>(500));
    EXPECT_EQ(channel.Reserved323, PatternArray<24>(323));
    EXPECT_EQ(channel.Reserved1071, PatternArray<8>(1071));

    EXPECT_EQ(ChannelImage(channel), image);
}

// The head ends at offset 565, right where Expressions begins. Reading a head must therefore leave
// Expressions and the texts behind it as they were, which the two values set beforehand show.
TEST(ChannelImage, TheFirst565BytesStandAlone) {
    const std::vector<uint8_t> image = SampleChannelImage().bytes();
    const std::vector<uint8_t> head(image.begin(), image.begin() + kChannelHeadImageBytes);
    TChannelRecord channel;
    channel.Expressions = "kept";
    channel.Id = "kept too";
    ASSERT_TRUE(ReadChannelHeadImage(head, channel));
    EXPECT_EQ(channel.Name, std::string(160, 'N'));
    EXPECT_EQ(channel.Dec, 10);
    EXPECT_EQ(channel.Reserved563, PatternArray<2>(563));
    EXPECT_EQ(channel.Expressions, "kept");
    EXPECT_EQ(channel.Id, "kept too");
    EXPECT_EQ(ChannelHeadImage(channel), head);

    // A record read as a whole gives the same head as one read from the head alone, so the two
    // forms agree on their common bytes.
    TChannelRecord whole;
    ASSERT_TRUE(ReadChannelImage(image, whole));
    EXPECT_EQ(ChannelHeadImage(whole), head);

    EXPECT_FALSE(ReadChannelImage(head, channel)) << "565 bytes are not a whole record";
    EXPECT_EQ(channel.Expressions, "kept");
    EXPECT_FALSE(ReadChannelHeadImage(std::span(head).first(kChannelHeadImageBytes - 1), channel));
    // With 1320 bytes this buffer is one too short for a whole record but longer than a head, so
    // the first write fails and the second succeeds.
    std::vector<uint8_t> small(kChannelImageBytes - 1);
    EXPECT_FALSE(WriteChannelImage(whole, small));
    EXPECT_TRUE(WriteChannelHeadImage(whole, small));
}

// Default records have zeros and empty texts throughout. A new member with another default value
// that is part of the stored form would break this.
TEST(ChannelImage, AnEmptyRecordIsAllZeros) {
    EXPECT_EQ(ChannelImage(TChannelRecord{}), std::vector<uint8_t>(kChannelImageBytes, 0));
    EXPECT_EQ(ConnectionImage(TConnection{}), std::vector<uint8_t>(kConnectionImageBytes, 0));
}

// An outside cross-check: Python's struct module packs a channel record at the documented positions.
TEST(ChannelImage, MatchesAnImagePackedByPython) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    // The "<" in the formats means little-endian without padding, so consecutive fields follow one
    // another directly: "<Ihf" at 299 puts jPort at 299, jCH at 303 and jValue at 305. The
    // bytearray starts as zeros, which stand for the fields the script does not set.
    const std::string script =
        "import struct,sys\n"
        "b=bytearray(1321)\n"
        "def s(o,c,t): b[o]=len(t); b[o+1:o+1+len(t)]=t\n"
        "s(0,160,b'Pressure'); s(161,63,b'MW20'); s(367,12,b'bar'); s(390,7,b'REAL')\n"
        "struct.pack_into('<Ihf',b,299,7,3,1.5); struct.pack_into('<Ih',b,310,8,4)\n"
        "struct.pack_into('<Hff',b,380,4,2.0,0.5)\n"
        "struct.pack_into('<B4f',b,431,1,250,200,50,0)\n"
        "struct.pack_into('<BBBhhB',b,516,0,0,5,16,20,0)\n"
        "struct.pack_into('<I',b,528,1); struct.pack_into('<i',b,545,34)\n"
        "s(565,255,b'[1:2]+1'); s(1310,10,b'id-7')\n"
        "sys.stdout.write(b.hex())\n";
    qortest::ScratchDir scratch;
    qortest::writeText(scratch.file("pack.py"), script);
    int exitCode = -1;
    const std::string hex = qortest::runCommand("python3 '" + scratch.file("pack.py") + "'", &exitCode);
    ASSERT_EQ(exitCode, 0);
    // Two hex digits stand for each byte. The loop below relies on this length, since a shorter
    // output would make substr or stoi throw.
    ASSERT_EQ(hex.size(), 2 * kChannelImageBytes);
    std::vector<uint8_t> packed(kChannelImageBytes);
    for (size_t i = 0; i < packed.size(); ++i)
        packed[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));

    // Sets the values the script packs, and leaves out those that are zero there, such as LL and
    // BitNumber.
    TChannelRecord channel;
    channel.Name = "Pressure";
    channel.AdrNote = "MW20";
    channel.Unit = "bar";
    channel.Type = "REAL";
    channel.jPort = 7;
    channel.jCH = 3;
    channel.jValue = 1.5f;
    channel.vPort = 8;
    channel.vCH = 4;
    channel.Len = 4;
    channel.Offset = 2.0f;
    channel.Gain = 0.5f;
    channel.ALM = 1;
    channel.HH = 250;
    channel.HI = 200;
    channel.LO = 50;
    channel.TypeCode = 5;
    channel.RawOffset = 16;
    channel.RingOffset = 20;
    channel.Rate = 1;
    channel.FramePosition = 34;
    channel.Expressions = "[1:2]+1";
    channel.Id = "id-7";
    // Reader and writer could share a wrong offset and still agree with each other; the
    // independently packed bytes would reveal that.
    EXPECT_EQ(ChannelImage(channel), packed);

    TChannelRecord read;
    ASSERT_TRUE(ReadChannelImage(packed, read));
    EXPECT_EQ(read, channel);
}

}  // namespace
}  // namespace qor
