/*
 * Reads the connections and channels of a binary data file's header into a TFileConfiguration, for
 * several generations of record layouts. The file format, a mark and a version byte choose the
 * layout; the reader then walks the section, where each connection record is followed directly by
 * the records of its channels. SectionCursor fetches whole records and keeps the file position,
 * and RecordFields splits them into fields in stored order. A damaged count or a record cut off
 * ends the read with a problem text, and the configuration may then be partly filled.
 */
#include "datasources/BinaryHeaderSection.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "datasources/DataFileIo.h"
#include "model/ConnectionImage.h"
#include "model/SafeParse.h"
#include "platform/ByteLayout.h"

namespace qor {

namespace {

// Record sizes of the older layouts.
constexpr size_t kConnection32Bytes = 99;
// The sizes must agree with the fields taken by the matching read function. Here these are texts
// of 63, 51 and 5 bytes, 2 skipped bytes and a 4-byte gain: 125.
constexpr size_t kChannel32Bytes = 125;
constexpr size_t kConnection33Bytes = 101;
constexpr size_t kChannel33Bytes = 134;
constexpr size_t kConnection68Bytes = 117;
constexpr size_t kChannel68Bytes = 226;
constexpr size_t kConnectionOldBytes = 207;
constexpr size_t kChannelOldBytes = 311;
constexpr size_t kChannelVersion1Bytes = 965;

constexpr std::string_view kOldLayoutMark = "ENTR";

// A record read whole from the file: fields are taken one after another, each at the next position.
class RecordFields {
public:
    // Keeps a view of the bytes and no copy, so the buffer must stay unchanged while fields are
    // taken.
    explicit RecordFields(std::span<const uint8_t> bytes) : reader_(bytes.data(), bytes.size()) {}

    template <typename T>
    T number() {
        T value{};
        reader_.read(value);  // the record was read whole, so every field is there
        return value;
    }
    // A text field of n bytes: a length byte and up to n - 1 characters.
    std::string text(size_t fieldBytes) {
        // The whole field is skipped whatever the length byte says, so a short text does not shift
        // the fields after it. A 16-byte field holds up to 15 characters.
        std::string value;
        if (reader_.remaining() >= fieldBytes) value = getShortString(reader_.current(), 0, fieldBytes - 1);
        reader_.skip(fieldBytes);
        return value;
    }
    template <size_t N>
    void bytes(std::array<uint8_t, N>& target, size_t at, size_t count) {
        // The count is limited to the room left in the target behind position at, so a copy cannot
        // run past the array.
        reader_.readBytes(target.data() + at, std::min(count, N - at));
    }
    void skip(size_t count) { reader_.skip(count); }

private:
    ByteReader reader_;
};

// The section being read: the file, where the next record starts and what is known of the file's size.
class SectionCursor {
public:
    SectionCursor(int32_t handle, int64_t position) : handle_(handle), position_(position) {}

    // The next count bytes in whole, or false when the file ends before them.
    bool take(size_t count, std::vector<uint8_t>& bytes) {
        // The position moves on success alone, so after a failure it still names the start of the
        // record that was cut off.
        if (!ReadDataFileBytes(handle_, position_, count, bytes)) return false;
        position_ += static_cast<int64_t>(count);
        return true;
    }
    int64_t position() const { return position_; }

private:
    int32_t handle_;
    int64_t position_;
};

class BinarySectionReader {
public:
    BinarySectionReader(TDataFileFormat format, int32_t handle, TFileConfiguration& out)
        : format_(format), handle_(handle), out_(out) {}

    bool read(int32_t connectionCount, std::string& problem);
    int64_t end() const { return end_; }

private:
    // The values index the size tables in connectionRecordBytes and channelRecordBytes; a new
    // layout needs an entry at the same place in both.
    enum class Layout { Format32, Format33, Format68, Old, Version1, Version2, VersionOther, None };

    Layout layout(int64_t& start) const;
    bool fail(const std::string& why) {
        problem_ = why;
        return false;
    }
    // Also protects the later conversion of the count to size_t, where a negative number would
    // become huge.
    bool checkChannelCount(int32_t count, int32_t number) {
        if (count >= 0 && count <= kMaxChannelsPerConnection) return true;
        return fail("connection " + std::to_string(number) + " claims " + std::to_string(count) +
                    " channels");
    }
    bool readConnection(Layout layout, SectionCursor& cursor, TConnection& connection);
    bool readChannels(Layout layout, SectionCursor& cursor, TConnection& connection);
    // BasePeriodMs starts at MaxBasePeriodMs and is lowered here, so it ends as the smallest
    // period noted. A NaN compares false and is ignored.
    void notePeriod(double periodMs) {
        if (periodMs < out_.BasePeriodMs) out_.BasePeriodMs = periodMs;
    }

    const TDataFileFormat format_;
    const int32_t handle_;
    TFileConfiguration& out_;
    std::string problem_;
    int64_t end_ = 0;
    // Shared by the connection and channel reads: each take replaces the contents, so a record
    // must be fully evaluated before the next one is fetched.
    std::vector<uint8_t> bytes_;
};

size_t connectionRecordBytes(int layout) {
    constexpr size_t kSizes[] = {
        kConnection32Bytes,    kConnection33Bytes,    kConnection68Bytes,    kConnectionOldBytes,
        kConnectionImageBytes, kConnectionImageBytes, kConnectionImageBytes, 0};
    return kSizes[layout];
}

// Chooses the record layout and sets start to the section's first byte. Formats outside the switch
// give None, which read treats as a section with nothing to read.
BinarySectionReader::Layout BinarySectionReader::layout(int64_t& start) const {
    start = kOldLayoutSectionOffset;
    switch (format_) {
        case kFormatBinary32:
            return Layout::Format32;
        case kFormatBinary33:
            return Layout::Format33;
        case kFormatBinary68:
        case kFormatCompressed70:
            return Layout::Format68;
        case kFormatBinary80:
        case kFormatCompressed86:
        case kFormatCompressed88: {
            start = BinarySectionStart(format_, handle_);
            // The start doubles as the result of the mark test: BinarySectionStart returns the old
            // offset for these formats when it finds the mark.
            if (start == kOldLayoutSectionOffset) return Layout::Old;
            // Stays 0 when the byte cannot be read, which leads to VersionOther.
            uint8_t version = 0;
            ReadDataFileAt(handle_, kHeaderLayoutVersionOffset, &version, 1);
            if (version == 2) return Layout::Version2;
            if (version == 1) return Layout::Version1;
            return Layout::VersionOther;
        }
        default:
            return Layout::None;
    }
}

bool BinarySectionReader::readConnection(Layout layout, SectionCursor& cursor, TConnection& connection) {
    // Takes the whole record by its table size, so the file position is right for the channels
    // even where the code below uses just part of the record.
    if (!cursor.take(connectionRecordBytes(static_cast<int>(layout)), bytes_))
        return fail("the connection record at " + std::to_string(cursor.position()) + " is cut off");
    RecordFields fields(bytes_);
    switch (layout) {
        case Layout::Format32:
        case Layout::Format33:
        case Layout::Format68: {
            // The first layout stores the number in 2 bytes and the later ones in 4, which is the
            // difference between the record sizes 99 and 101.
            connection.Number = layout == Layout::Format32 ? static_cast<int32_t>(fields.number<uint16_t>())
                                                           : fields.number<int32_t>();
            connection.AnalogChannelCount = fields.number<int16_t>();
            connection.DigitalChannelBytes = fields.number<int16_t>();
            connection.PeriodMs = fields.number<double>();
            notePeriod(connection.PeriodMs);
            connection.Kind = fields.number<uint16_t>();
            connection.PlcAddress = fields.text(16);
            if (layout == Layout::Format68) {
                connection.ServerAddress = fields.text(16);
                connection.Note = fields.text(49);
                connection.HeaderByte341 = fields.number<uint8_t>();
                connection.HeaderByte360 = fields.number<uint8_t>();
            } else {
                connection.Note = fields.text(51);
            }
            connection.HeaderValue326 = fields.number<double>();
            connection.HeaderValue342 = fields.number<double>();
            const int32_t analog = connection.AnalogChannelCount;
            const int32_t digitalBytes = connection.DigitalChannelBytes;
            // Each count is tested by itself because a sum can hide a negative one: 20 analog
            // channels and -1 digital bytes would give 12.
            if (analog < 0 || digitalBytes < 0)
                return fail("connection " + std::to_string(connection.Number) +
                            " has a negative channel count");
            // Each digital byte carries eight one-bit channels: 3 analog channels and 2 digital
            // bytes make 19. The sum is formed in 32 bits and checked before it is narrowed to 16.
            const int32_t count = analog + 8 * digitalBytes;
            if (!checkChannelCount(count, connection.Number)) return false;
            connection.ChannelCount = static_cast<int16_t>(count);
            return true;
        }
        case Layout::Old: {
            // The fields taken here cover 104 of the record's 207 bytes; the rest is left unread.
            connection.Number = fields.number<int32_t>();
            connection.ChannelCount = fields.number<int16_t>();
            connection.PeriodMs = fields.number<double>();
            notePeriod(connection.PeriodMs);
            connection.PlcAddress = fields.text(18);
            connection.Kind = fields.number<uint16_t>();
            connection.SwapMode = fields.number<uint8_t>();
            connection.Note = fields.text(51);
            connection.ServerAddress = fields.text(18);
            return checkChannelCount(connection.ChannelCount, connection.Number);
        }
        default:
            ReadConnectionImage(bytes_, connection);
            return checkChannelCount(connection.ChannelCount, connection.Number);
    }
}

void readChannel32(RecordFields& fields, TChannelRecord& channel) {
    channel.Name = fields.text(63);
    channel.AdrNote = fields.text(51);
    channel.Unit = fields.text(5);
    // Two bytes where later formats keep the offset; their meaning is not settled, and reading the
    // values without an offset gives the curves these files were recorded with.
    fields.skip(2);
    channel.Offset = 0;
    channel.Gain = fields.number<float>();
}

void readChannel33(RecordFields& fields, TChannelRecord& channel) {
    channel.Name = fields.text(63);
    channel.AdrNote = fields.text(51);
    channel.Unit = fields.text(5);
    channel.Offset = fields.number<float>();
    channel.Gain = fields.number<float>();
    channel.Type = fields.text(7);
}

// The fields must be taken in exactly this order, as each one starts where the last ended. Where a
// target index is written as a difference, such as 465 - 459 = 6, it is the header byte's number
// less that of the array's first byte.
void readChannel68(RecordFields& fields, TChannelRecord& channel) {
    channel.Name = fields.text(63);
    channel.AdrNote = fields.text(47);
    fields.bytes(channel.AlarmState448, 0, 1);  // byte 448
    channel.Area = fields.number<uint8_t>();
    channel.GFlag = fields.number<uint16_t>();
    channel.Unit = fields.text(7);
    channel.Len = fields.number<uint16_t>();
    channel.Offset = fields.number<float>();
    channel.Gain = fields.number<float>();
    channel.Type = fields.text(7);
    channel.ALM = LowerAscii(fields.text(4)) == "on" ? 1 : 0;
    channel.HH = fields.number<float>();
    channel.HI = fields.number<float>();
    channel.LO = fields.number<float>();
    channel.LL = fields.number<float>();
    // The record holds this byte twice, and the second copy replaces the first. The earlier one
    // must still be read to reach the fields behind it.
    fields.bytes(channel.AlarmState448, 0, 1);  // byte 448 again
    fields.bytes(channel.AlarmState448, 1, 8);  // bytes 449..456
    channel.Trend = fields.number<uint16_t>();
    fields.skip(6);
    fields.bytes(channel.AlarmState459, 465 - 459, 1);
    fields.bytes(channel.AlarmState459, 466 - 459, 8);
    channel.Max = fields.number<float>();
    channel.Min = fields.number<float>();
    // Overwrites element 6, which was filled before Max and Min; the later copy counts.
    fields.bytes(channel.AlarmState459, 465 - 459, 1);  // byte 465 again
    fields.bytes(channel.AlarmState483, 0, 8);          // bytes 483..490
    fields.bytes(channel.AlarmState483, 491 - 483, 4);
    fields.bytes(channel.AlarmState483, 495 - 483, 4);
    channel.PLCBit = fields.number<uint8_t>();
    fields.bytes(channel.AlarmState500, 0, 8);          // bytes 500..507
    fields.bytes(channel.AlarmState500, 508 - 500, 4);  // the channel's time base
    fields.bytes(channel.AlarmState500, 512 - 500, 4);
}

// Takes 186 of the record's 311 bytes. The caller cuts out each record by its full size, so the
// unread rest does not disturb the next channel.
void readChannelOld(RecordFields& fields, TChannelRecord& channel) {
    channel.Name = fields.text(101);
    channel.AdrNote = fields.text(51);
    fields.bytes(channel.AlarmState448, 0, 1);
    channel.Area = fields.number<uint8_t>();
    channel.GFlag = fields.number<uint16_t>();
    channel.Unit = fields.text(13);
    channel.Len = fields.number<uint16_t>();
    channel.Offset = fields.number<float>();
    channel.Gain = fields.number<float>();
    channel.Type = fields.text(7);
}

// The record begins with the same head image that VersionOther uses alone. The text fields follow
// it directly, so the record must be at least kChannelHeadImageBytes long.
void readChannelVersion1(std::span<const uint8_t> record, TChannelRecord& channel) {
    ReadChannelHeadImage(record, channel);
    RecordFields fields(record.subspan(kChannelHeadImageBytes));
    channel.Expressions = fields.text(100);
    channel.TableName = fields.text(27);
    channel.TableNote = fields.text(31);
    channel.CodeA = fields.text(16);
    channel.NameA = fields.text(51);
    channel.CodeB = fields.text(16);
    channel.NameB = fields.text(51);
    channel.CodeC = fields.text(16);
    channel.NameC = fields.text(81);
    channel.Id = fields.text(11);
}

size_t channelRecordBytes(int layout) {
    constexpr size_t kSizes[] = {
        kChannel32Bytes,       kChannel33Bytes,    kChannel68Bytes,        kChannelOldBytes,
        kChannelVersion1Bytes, kChannelImageBytes, kChannelHeadImageBytes, 0};
    return kSizes[layout];
}

// Channels are numbered from 1 and element 0 stays a default record, so the list has count + 1
// elements even for a connection without channels. ChannelCount must have passed checkChannelCount
// in readConnection.
bool BinarySectionReader::readChannels(Layout layout, SectionCursor& cursor, TConnection& connection) {
    const size_t count = static_cast<size_t>(connection.ChannelCount);
    connection.Channels.assign(count + 1, TChannelRecord{});
    if (count == 0) return true;
    const size_t recordBytes = channelRecordBytes(static_cast<int>(layout));
    // All channels of a connection in one read; the size is checked against the file first.
    if (!cursor.take(count * recordBytes, bytes_))
        return fail("the channels of connection " + std::to_string(connection.Number) + " are cut off");
    const std::span<const uint8_t> all(bytes_);
    const size_t analog = static_cast<size_t>(std::max<int16_t>(connection.AnalogChannelCount, 0));
    for (size_t ch = 1; ch <= count; ++ch) {
        // Channel 1 lies at byte 0 of the block, hence ch - 1. With 125-byte records channel 3
        // starts at byte 250.
        const std::span<const uint8_t> record = all.subspan((ch - 1) * recordBytes, recordBytes);
        TChannelRecord& channel = connection.Channels[ch];
        RecordFields fields(record);
        // Analog channels come first: with 3 analog channels and 2 digital bytes, channels 4 to 19
        // are digital. The three oldest layouts use this to set the type BIT.
        const bool digital = ch > analog;
        switch (layout) {
            case Layout::Format32:
                readChannel32(fields, channel);
                // This layout stores no type, so it is derived from the channel's position and the
                // connection's kind.
                if (digital)
                    channel.Type = "BIT";
                else
                    channel.Type = connection.Kind == 0 || connection.Kind == 3 ? "INT" : "REAL";
                break;
            case Layout::Format33:
                readChannel33(fields, channel);
                if (digital) channel.Type = "BIT";
                break;
            case Layout::Format68:
                readChannel68(fields, channel);
                if (digital) channel.Type = "BIT";
                break;
            case Layout::Old:
                readChannelOld(fields, channel);
                break;
            case Layout::Version1:
                readChannelVersion1(record, channel);
                break;
            case Layout::Version2:
                ReadChannelImage(record, channel);
                break;
            default:
                ReadChannelHeadImage(record, channel);
                break;
        }
    }
    return true;
}

// Resets the result first, so nothing of an earlier content survives, even on failure. Connections
// are numbered from 1, with element 0 as a placeholder.
bool BinarySectionReader::read(int32_t connectionCount, std::string& problem) {
    out_ = TFileConfiguration{};
    out_.Connections.assign(1, TConnection{});
    out_.BasePeriodMs = MaxBasePeriodMs;
    int64_t start = 0;
    const Layout fileLayout = layout(start);
    // Counts as success with no connections read; end() then gives 0.
    if (fileLayout == Layout::None) return true;
    if (connectionCount < 0) {
        problem = "negative connection count " + std::to_string(connectionCount);
        return false;
    }
    // A count that the rest of the file cannot hold is damage, found before any memory is taken for it.
    const int64_t fileSize = DataFileSize(handle_);
    const int64_t recordBytes = static_cast<int64_t>(connectionRecordBytes(static_cast<int>(fileLayout)));
    // Counts the connection records alone, in 64 bits so that the product cannot overflow: 1000
    // records of 117 bytes need 117000 bytes behind start. Channels that do not fit are found
    // later by take.
    if (fileSize < start || static_cast<int64_t>(connectionCount) * recordBytes > fileSize - start) {
        problem = std::to_string(connectionCount) + " connections do not fit the file";
        return false;
    }
    out_.Connections.resize(static_cast<size_t>(connectionCount) + 1);
    SectionCursor cursor(handle_, start);
    for (int32_t k = 1; k <= connectionCount; ++k) {
        TConnection& connection = out_.Connections[k];
        // Sets the starting values for fields that the file's layout does not contain, so it must
        // come before the record is read.
        connection = NewFileConnection();
        if (!readConnection(fileLayout, cursor, connection) ||
            !readChannels(fileLayout, cursor, connection)) {
            problem = problem_;
            return false;
        }
    }
    // Set after the last connection was read, so a failed read does not report the claimed count.
    out_.ConnectionCount = connectionCount;
    end_ = cursor.position();
    return true;
}

}  // namespace

// Tells the two section starts apart by the four characters behind the header. The mark's presence
// means the old layout; a different or incomplete read means that the section starts right there.
// Other formats are not probed and have the fixed old offset.
int64_t BinarySectionStart(TDataFileFormat format, int32_t handle) {
    if (format != kFormatBinary80 && format != kFormatCompressed86 && format != kFormatCompressed88)
        return kOldLayoutSectionOffset;
    char mark[4] = {};
    const size_t got = ReadDataFileAt(handle, kBinaryHeaderBytes, mark, sizeof(mark));
    // The array has no terminating zero, so the comparison gives its length explicitly.
    if (got == sizeof(mark) && std::string_view(mark, sizeof(mark)) == kOldLayoutMark)
        return kOldLayoutSectionOffset;
    return kBinaryHeaderBytes;
}

// On success sectionEnd, which may be null, receives the position behind the last channel record.
// On failure it is left unchanged and problem holds the reason.
bool ReadBinaryHeaderSection(TDataFileFormat format, int32_t handle, int32_t connectionCount,
                             TFileConfiguration& out, std::string& problem, int64_t* sectionEnd) {
    BinarySectionReader reader(format, handle, out);
    const bool read = reader.read(connectionCount, problem);
    if (read && sectionEnd != nullptr) *sectionEnd = reader.end();
    return read;
}

}  // namespace qor
