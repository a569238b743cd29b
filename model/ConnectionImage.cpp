/*
 * Converts connection and channel records to and from byte images with fixed offsets. Each Visit
 * function lists the fields of one stored form and hands every field by reference to an Io object:
 * an ImageReader assigns it from the image, an ImageWriter stores it there. The public functions
 * compare the buffer length once, wrap the raw pointer and run the lists; the Io methods check no
 * bounds themselves. The functions that return a vector allocate the exact size and call the
 * matching Write function.
 */
#include "model/ConnectionImage.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/ByteLayout.h"

namespace qor {

namespace {

// The field lists below are walked once by a reader and once by a writer, so the two can never disagree.

class ImageReader {
public:
    // Keeps only the bare pointer: the image must outlive the reader and cover every offset in the
    // field lists, which the size checks in the Read functions settle before a reader is built.
    explicit ImageReader(const uint8_t* image) : image_(image) {}

    // T is deduced from the record member, so the member's declared type sets the stored width. A
    // two-byte ChannelCount at 4 ends just before PeriodMs at 6; a four-byte one would run into
    // it.
    template <typename T>
    void number(size_t offset, T& value) const {
        value = getLE<T>(image_, offset);
    }
    // The capacity leaves out the length byte in front of the characters, so a text takes capacity
    // + 1 bytes: PlcAddress at 14 with capacity 23 fills 14 to 37, and PlcMac starts at 38.
    void text(size_t offset, size_t capacity, std::string& value) const {
        value = getShortString(image_, offset, capacity);
    }
    template <size_t N>
    void bytes(size_t offset, std::array<uint8_t, N>& value) const {
        std::copy_n(image_ + offset, N, value.begin());
    }
    // A 16-bit field of which only the low byte lies inside the stored form: the high byte is kept.
    void lowByte(size_t offset, int16_t& value) const {
        // With 0x0100 in the record and 0x05 in the image the result is 0x0105, so the outcome
        // depends on what the record held before the read. Going through uint16_t keeps a negative
        // value from being sign-extended into the mask.
        value = static_cast<int16_t>((static_cast<uint16_t>(value) & 0xFF00u) | image_[offset]);
    }

private:
    const uint8_t* image_;
};

class ImageWriter {
public:
    explicit ImageWriter(uint8_t* image) : image_(image) {}

    template <typename T>
    void number(size_t offset, const T& value) const {
        putLE<T>(image_, offset, value);
    }
    void text(size_t offset, size_t capacity, const std::string& value) const {
        putShortString(image_, offset, capacity, value);
    }
    template <size_t N>
    void bytes(size_t offset, const std::array<uint8_t, N>& value) const {
        std::copy_n(value.begin(), N, image_ + offset);
    }
    // Stores the low byte alone: 300 is 0x012C and goes out as 0x2C, so reading it into a zeroed
    // record gives 44.
    void lowByte(size_t offset, const int16_t& value) const {
        image_[offset] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFFu);
    }

private:
    uint8_t* image_;
};

// Connection is TConnection or const TConnection, Io an ImageReader or ImageWriter.
template <typename Io, typename Connection>
void VisitConnectionFields(const Io& io, Connection& c) {
    io.number(0, c.Number);
    io.number(4, c.ChannelCount);
    io.number(6, c.PeriodMs);
    io.text(14, 23, c.PlcAddress);
    io.text(38, 17, c.PlcMac);
    io.text(56, 17, c.AccessPath);
    io.number(74, c.Kind);
    io.number(76, c.SwapMode);
    io.text(77, 63, c.Note);
    io.text(141, 23, c.ServerAddress);
    io.text(165, 80, c.OpcServer);
    io.bytes(246, c.RetransmitAddress);
    io.bytes(250, c.Reserved250);
    io.bytes(252, c.GotoAddress);
    io.bytes(256, c.Reserved256);
    io.number(258, c.RetransmitInterval);
    io.bytes(259, c.Reserved259);
    io.number(267, c.CpuSlot);
    io.number(268, c.MpiAddress);
    io.number(269, c.DbNumber);
    io.bytes(271, c.Reserved271);
    io.bytes(281, c.Reserved281);
    io.text(292, 9, c.BaudRate);
    io.text(302, 3, c.ModbusFunction);
    io.text(306, 9, c.ModbusStart);
    io.number(316, c.FrameOffset);
    io.number(320, c.RawFrameBytes);
    io.number(322, c.RingFrameBytes);
    io.number(324, c.FrameShare);
    io.number(326, c.HeaderValue326);
    io.bytes(334, c.Reserved334);
    io.number(341, c.HeaderByte341);
    io.number(342, c.HeaderValue342);
    io.number(350, c.AllReal);
    io.bytes(351, c.Reserved351);
    io.number(353, c.StationAddress);
    io.bytes(354, c.Reserved354);
    io.number(355, c.AnalogChannelCount);
    // The stored form ends with byte 357, so a two-byte write here would run past a buffer of the
    // minimum 358 bytes.
    io.lowByte(357, c.DigitalChannelBytes);
}

// Channel is TChannelRecord or const TChannelRecord. The fields up to byte 564 come first: older data
// files store only those.
template <typename Io, typename Channel>
void VisitChannelHeadFields(const Io& io, Channel& c) {
    io.text(0, 160, c.Name);
    io.text(161, 63, c.AdrNote);
    io.text(225, 16, c.Group);
    io.text(242, 45, c.Field);
    io.text(288, 7, c.ModbusAdr);
    io.bytes(296, c.Reserved296);
    io.number(297, c.Rev);
    io.number(298, c.Syn);
    io.number(299, c.jPort);
    io.number(303, c.jCH);
    io.number(305, c.jValue);
    io.bytes(309, c.Reserved309);
    io.number(310, c.vPort);
    io.number(314, c.vCH);
    io.bytes(316, c.Reserved316);
    io.number(317, c.tPort);
    io.number(321, c.tCH);
    io.bytes(323, c.Reserved323);
    io.number(347, c.HeadS);
    io.number(351, c.TailS);
    io.number(355, c.HeadM);
    io.number(359, c.TailM);
    io.number(363, c.jOp);
    io.number(364, c.Area);
    io.number(365, c.GFlag);
    io.text(367, 12, c.Unit);
    io.number(380, c.Len);
    io.number(382, c.Offset);
    io.number(386, c.Gain);
    io.text(390, 7, c.Type);
    io.bytes(398, c.Reserved398);
    io.number(431, c.ALM);
    io.number(432, c.HH);
    io.number(436, c.HI);
    io.number(440, c.LO);
    io.number(444, c.LL);
    io.bytes(448, c.AlarmState448);
    io.number(457, c.Trend);
    io.bytes(459, c.AlarmState459);
    io.number(474, c.Max);
    io.number(478, c.Min);
    io.number(482, c.PLCBit);
    io.bytes(483, c.AlarmState483);
    io.number(499, c.TypeDetail);
    io.bytes(500, c.AlarmState500);
    io.number(516, c.IsBit);
    io.number(517, c.IsString);
    io.number(518, c.TypeCode);
    io.number(519, c.RawOffset);
    io.number(521, c.RingOffset);
    io.number(523, c.BitNumber);
    io.bytes(524, c.Reserved524);
    io.number(528, c.Rate);
    io.bytes(532, c.Reserved532);
    io.number(541, c.LastReadCycle);
    io.bytes(543, c.Reserved543);
    io.number(545, c.FramePosition);
    io.bytes(549, c.Reserved549);
    io.number(557, c.Opr);
    io.bytes(558, c.Reserved558);
    io.number(560, c.sChk);
    io.number(561, c.I);
    io.number(562, c.Dec);
    io.bytes(563, c.Reserved563);
}

// Offsets still count from the start of the channel record, so this runs on the same full image as
// the head list and never on a head-only one. Id at 1310 with capacity 10 ends at 1320, the last
// of the 1321 bytes.
template <typename Io, typename Channel>
void VisitChannelTailFields(const Io& io, Channel& c) {
    io.text(565, 255, c.Expressions);
    io.text(821, 128, c.TableName);
    io.text(950, 120, c.TableNote);
    io.bytes(1071, c.Reserved1071);
    io.text(1079, 15, c.CodeA);
    io.text(1095, 50, c.NameA);
    io.text(1146, 15, c.CodeB);
    io.text(1162, 50, c.NameB);
    io.text(1213, 15, c.CodeC);
    io.text(1229, 80, c.NameC);
    io.text(1310, 10, c.Id);
}

}  // namespace

bool ReadConnectionImage(std::span<const uint8_t> image, TConnection& connection) {
    // A longer buffer is accepted and only its first 358 bytes are used, so the span may begin a
    // larger record.
    if (image.size() < kConnectionImageBytes) return false;
    VisitConnectionFields(ImageReader(image.data()), connection);
    return true;
}

bool WriteConnectionImage(const TConnection& connection, std::span<uint8_t> image) {
    if (image.size() < kConnectionImageBytes) return false;
    VisitConnectionFields(ImageWriter(image.data()), connection);
    return true;
}

std::vector<uint8_t> ConnectionImage(const TConnection& connection) {
    // Exactly the required size, so the check in WriteConnectionImage passes and its result can be
    // left unread.
    std::vector<uint8_t> image(kConnectionImageBytes);
    WriteConnectionImage(connection, image);
    return image;
}

bool ReadChannelImage(std::span<const uint8_t> image, TChannelRecord& channel) {
    if (image.size() < kChannelImageBytes) return false;
    const ImageReader reader(image.data());
    VisitChannelHeadFields(reader, channel);
    VisitChannelTailFields(reader, channel);
    return true;
}

bool WriteChannelImage(const TChannelRecord& channel, std::span<uint8_t> image) {
    if (image.size() < kChannelImageBytes) return false;
    const ImageWriter writer(image.data());
    VisitChannelHeadFields(writer, channel);
    VisitChannelTailFields(writer, channel);
    return true;
}

std::vector<uint8_t> ChannelImage(const TChannelRecord& channel) {
    std::vector<uint8_t> image(kChannelImageBytes);
    WriteChannelImage(channel, image);
    return image;
}

bool ReadChannelHeadImage(std::span<const uint8_t> image, TChannelRecord& channel) {
    // The smaller bound lets head-only records through; a full 1321-byte image is accepted too,
    // and its tail is not looked at.
    if (image.size() < kChannelHeadImageBytes) return false;
    VisitChannelHeadFields(ImageReader(image.data()), channel);
    return true;
}

bool WriteChannelHeadImage(const TChannelRecord& channel, std::span<uint8_t> image) {
    if (image.size() < kChannelHeadImageBytes) return false;
    VisitChannelHeadFields(ImageWriter(image.data()), channel);
    return true;
}

std::vector<uint8_t> ChannelHeadImage(const TChannelRecord& channel) {
    std::vector<uint8_t> image(kChannelHeadImageBytes);
    WriteChannelHeadImage(channel, image);
    return image;
}

}  // namespace qor
