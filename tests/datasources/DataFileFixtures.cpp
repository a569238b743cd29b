/*
 * Builds the bytes of test data files in memory from plain fixture structs. A binary file is a
 * fixed header followed by the connection section, and BinaryDataFile joins the two after
 * adjusting its own copies of the inputs to suit the layout. The older layouts are written field
 * by field here, while those behind the longer header go through ModelConnection and the model's
 * image functions. Text-header files take two steps: TextHeader18 or TextHeader19 makes the text,
 * then TextDataFile places it beside the sample bytes. Records have no separators, so changing one
 * field width shifts everything behind it.
 */
#include "datasources/DataFileFixtures.h"

#include <algorithm>
#include <stdexcept>

#include "datasources/DataFileInfo.h"
#include "model/ConnectionImage.h"

namespace qortest::datafile {

// fieldBytes counts the length byte and must be at least 1, because fieldBytes - 1 is unsigned and
// would wrap at 0. "mV" in a field of 5 gives the length byte 2, the two characters and two zeros.
// A storedLength of 0 or more replaces the length byte alone: the characters are still cut and
// padded as usual, so the record keeps its size even when the length lies.
ByteWriter& ByteWriter::text(std::string_view value, size_t fieldBytes, int storedLength) {
    const size_t characters = std::min(value.size(), fieldBytes - 1);
    bytes_.push_back(static_cast<uint8_t>(storedLength >= 0 ? storedLength : static_cast<int>(characters)));
    bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(characters));
    bytes_.resize(bytes_.size() + (fieldBytes - 1 - characters), 0);
    return *this;
}

ByteWriter& ByteWriter::raw(std::string_view value) {
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
}

ByteWriter& ByteWriter::bytes(const Bytes& value) {
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
}

ByteWriter& ByteWriter::zeros(size_t count) {
    bytes_.resize(bytes_.size() + count, 0);
    return *this;
}

// An unknown format throws here, so a mistyped code stops the test instead of yielding a header
// without its signature.
std::string SignatureOf(int16_t format) {
    const std::string_view signature = qor::DataFileSignature(format);
    if (signature.empty()) throw std::invalid_argument("no signature for format " + std::to_string(format));
    return std::string(signature);
}

// The short form is 20 + 8 + 2 = 30 bytes: signature, start time, connection count. The current
// layout adds 8 + 4 + 22 + 1 + 1 = 36 bytes for 66 in total, which puts the layout version at byte
// 64. A count in facts wins over connectionCount, so a header can claim more or fewer connections
// than follow.
Bytes BinaryFixedHeader(int16_t format, const BinaryHeaderFacts& facts, int connectionCount,
                        bool currentLayout) {
    ByteWriter out;
    out.raw(SignatureOf(format))
        .number<double>(facts.startTime)
        .number<int16_t>(static_cast<int16_t>(facts.connectionCount.value_or(connectionCount)));
    if (currentLayout) {
        out.number<double>(facts.clock)
            .number<int32_t>(facts.frameCount)
            .zeros(22)
            .number<uint8_t>(facts.layoutVersion)
            .zeros(1);
    }
    return out.result();
}

namespace {

size_t channelCountOf(const FixtureConnection& connection) {
    return connection.analog.size() + connection.digital.size();
}

// Counts analog and digital channels together, unless the fixture overrides the number.
// writeOlderConnection doesn't use this, since its records keep the analog count and the digital
// byte count apart.
int16_t storedCount(const FixtureConnection& connection) {
    return static_cast<int16_t>(
        connection.storedChannelCount.value_or(static_cast<int32_t>(channelCountOf(connection))));
}

// Digital channels of the older formats come in whole bytes of eight.
int16_t digitalBytes(const FixtureConnection& connection) {
    // Adding 7 rounds up: 0 bits need 0 bytes, 8 need 1 and 9 need 2.
    return static_cast<int16_t>((connection.digital.size() + 7) / 8);
}

// The pointers refer into the connection's own vectors, so they hold only while the connection
// lives and those vectors stay unchanged.
std::vector<const FixtureChannel*> channelsInOrder(const FixtureConnection& connection) {
    std::vector<const FixtureChannel*> all;
    for (const FixtureChannel& channel : connection.analog) all.push_back(&channel);
    for (const FixtureChannel& channel : connection.digital) all.push_back(&channel);
    return all;
}

// The fields add up to 99 bytes for Format32, 101 for Format33 and 117 for Format68. The first two
// differ in the width of the connection number, 2 against 4 bytes.
void writeOlderConnection(SectionLayout layout, const FixtureConnection& c, ByteWriter& out) {
    if (layout == SectionLayout::Format32)
        out.number<uint16_t>(static_cast<uint16_t>(c.number));
    else
        out.number<int32_t>(c.number);
    // An override changes the stored analog count but not the records that follow:
    // ConnectionSection still writes each analog channel given.
    const int16_t analog =
        static_cast<int16_t>(c.storedChannelCount.value_or(static_cast<int32_t>(c.analog.size())));
    out.number<int16_t>(analog)
        .number<int16_t>(digitalBytes(c))
        .number<double>(c.periodMs)
        .number<uint16_t>(c.kind);
    out.text(c.plcAddress, 16);
    if (layout == SectionLayout::Format68) {
        // Server address, shorter note and two fixed bytes take 16 + 49 + 2 = 67 bytes, where the
        // other layouts have a 51-byte note, hence the 16 bytes of difference to Format33.
        out.text(c.serverAddress, 16).text(c.note, 49).number<uint8_t>(0x41).number<uint8_t>(0x42);
    } else {
        out.text(c.note, 51);
    }
    out.number<double>(326.5).number<double>(342.5);
}

// Writes one channel record of a fixed size per layout: 125, 134, 226 or 311 bytes. Fixture fields
// that a layout has no place for are dropped silently, so a test can't expect them back from the
// file.
void writeOlderChannel(SectionLayout layout, const FixtureChannel& ch, ByteWriter& out) {
    switch (layout) {
        case SectionLayout::Format32:
            // This record has no room for the channel's offset or type; 63 + 51 + 5 + 2 + 4 gives
            // its 125 bytes.
            out.text(ch.name, 63)
                .text(ch.adrNote, 51)
                .text(ch.unit, 5)
                .number<int16_t>(7)
                .number<float>(ch.gain);
            return;
        case SectionLayout::Format33:
            out.text(ch.name, 63).text(ch.adrNote, 51).text(ch.unit, 5).number<float>(ch.offset);
            out.number<float>(ch.gain).text(ch.type, 7);
            return;
        case SectionLayout::Format68:
            // The constants 0x11 to 0x14 don't come from the fixture. They and the zero runs hold
            // the positions of the fields behind them; the time base, for example, starts 218
            // bytes into the record.
            out.text(ch.name, 63).text(ch.adrNote, 47).number<uint8_t>(0x11).number<uint8_t>(ch.area);
            out.number<uint16_t>(ch.gflag).text(ch.unit, 7).number<uint16_t>(ch.len).number<float>(ch.offset);
            out.number<float>(ch.gain).text(ch.type, 7).text(ch.alarm, 4);
            out.number<float>(ch.hh).number<float>(ch.hi).number<float>(ch.lo).number<float>(ch.ll);
            out.number<uint8_t>(0x12).zeros(8).number<uint16_t>(ch.trend).zeros(6);
            out.number<uint8_t>(0x13).zeros(8).number<float>(ch.max).number<float>(ch.min).number<uint8_t>(
                0x14);
            out.zeros(16).number<uint8_t>(ch.plcBit).zeros(8).number<int32_t>(ch.timeBaseMs).zeros(4);
            return;
        case SectionLayout::Old:
            out.text(ch.name, 101).text(ch.adrNote, 51).number<uint8_t>(0).number<uint8_t>(ch.area);
            out.number<uint16_t>(ch.gflag)
                .text(ch.unit, 13)
                .number<uint16_t>(ch.len)
                .number<float>(ch.offset);
            // The named fields end after 186 bytes, and 125 zeros fill the record to 311.
            out.number<float>(ch.gain).text(ch.type, 7).zeros(125);
            return;
        default:
            throw std::invalid_argument("not an older layout");
    }
}

// The alarm text and timeBaseMs aren't carried over, and record fields not set here keep the
// defaults of TChannelRecord.
qor::TChannelRecord modelChannel(const FixtureChannel& ch) {
    qor::TChannelRecord channel;
    channel.Name = ch.name;
    channel.AdrNote = ch.adrNote;
    channel.Unit = ch.unit;
    channel.Type = ch.type;
    channel.Offset = ch.offset;
    channel.Gain = ch.gain;
    channel.Len = ch.len;
    channel.GFlag = ch.gflag;
    channel.Area = ch.area;
    channel.HH = ch.hh;
    channel.HI = ch.hi;
    channel.LO = ch.lo;
    channel.LL = ch.ll;
    channel.Max = ch.max;
    channel.Min = ch.min;
    channel.Trend = ch.trend;
    channel.PLCBit = ch.plcBit;
    channel.Group = ch.group;
    channel.Expressions = ch.expressions;
    return channel;
}

}  // namespace

qor::TConnection ModelConnection(const FixtureConnection& c) {
    qor::TConnection connection;
    connection.Number = c.number;
    connection.ChannelCount = storedCount(c);
    connection.PeriodMs = c.periodMs;
    connection.Kind = c.kind;
    connection.SwapMode = c.swapMode;
    connection.Note = c.note;
    connection.PlcAddress = c.plcAddress;
    connection.ServerAddress = c.serverAddress;
    // Slot 0 is a default record, and the fixture's channels start at index 1, analog before
    // digital. ChannelCount leaves slot 0 out: two analog and one digital channel give a count of
    // 3 but four entries, unless storedChannelCount overrides the count.
    connection.Channels.resize(1);
    for (const FixtureChannel* channel : channelsInOrder(c))
        connection.Channels.push_back(modelChannel(*channel));
    return connection;
}

Bytes ConnectionSection(SectionLayout layout, const std::vector<FixtureConnection>& connections) {
    ByteWriter out;
    for (const FixtureConnection& c : connections) {
        switch (layout) {
            case SectionLayout::Format32:
            case SectionLayout::Format33:
            case SectionLayout::Format68: {
                // With 3 digital channels the header stores one byte, so eight records follow: the
                // 3 given and 5 default ones with an empty name, type "REAL" and gain 1. A reader
                // that multiplies the byte count by eight then lands on the next connection.
                writeOlderConnection(layout, c, out);
                for (const FixtureChannel& channel : c.analog) writeOlderChannel(layout, channel, out);
                // Bits fill whole bytes: the byte count times eight channel records.
                for (int16_t k = 0; k < digitalBytes(c) * 8; ++k)
                    writeOlderChannel(
                        layout, static_cast<size_t>(k) < c.digital.size() ? c.digital[k] : FixtureChannel{},
                        out);
                break;
            }
            case SectionLayout::Old:
                // These fields make 207 bytes. The note's length byte sits at offset 35, so behind
                // a 30-byte header the first connection's note text begins at byte 66. Digital
                // channels aren't filled up to whole bytes here; the stored count covers both
                // kinds.
                out.number<int32_t>(c.number).number<int16_t>(storedCount(c)).number<double>(c.periodMs);
                out.text(c.plcAddress, 18)
                    .number<uint16_t>(c.kind)
                    .number<uint8_t>(c.swapMode)
                    .text(c.note, 51);
                out.text(c.serverAddress, 18).zeros(103);
                for (const FixtureChannel* channel : channelsInOrder(c))
                    writeOlderChannel(layout, *channel, out);
                break;
            case SectionLayout::Version2:
            case SectionLayout::Version1:
            case SectionLayout::VersionOther: {
                // The bytes come from the same model that tests can obtain through ModelConnection
                // for their expectations, so both follow one conversion.
                const qor::TConnection model = ModelConnection(c);
                out.bytes(qor::ConnectionImage(model));
                // Starts at 1 because slot 0 is the unused default record and must not reach the
                // file.
                for (size_t ch = 1; ch < model.Channels.size(); ++ch) {
                    const qor::TChannelRecord& channel = model.Channels[ch];
                    if (layout == SectionLayout::Version2) {
                        out.bytes(qor::ChannelImage(channel));
                    } else {
                        out.bytes(qor::ChannelHeadImage(channel));
                        if (layout == SectionLayout::Version1) {
                            // These ten text fields add 400 bytes to the head image, the
                            // difference between the 565-byte and 965-byte records. Apart from
                            // Expressions they keep their model defaults, since modelChannel
                            // doesn't set them.
                            out.text(channel.Expressions, 100)
                                .text(channel.TableName, 27)
                                .text(channel.TableNote, 31);
                            out.text(channel.CodeA, 16).text(channel.NameA, 51).text(channel.CodeB, 16);
                            out.text(channel.NameB, 51).text(channel.CodeC, 16).text(channel.NameC, 81);
                            out.text(channel.Id, 11);
                        }
                    }
                }
                break;
            }
        }
    }
    return out.result();
}

Bytes BinaryDataFile(int16_t format, SectionLayout layout, const std::vector<FixtureConnection>& connections,
                     BinaryHeaderFacts facts) {
    const bool currentLayout = layout == SectionLayout::Version2 || layout == SectionLayout::Version1 ||
                               layout == SectionLayout::VersionOther;
    // The version byte has to agree with the layout of the records. Version1 forces 1.
    // VersionOther turns 1 or 2, the default, into 0 but keeps another value such as 3. Version2
    // leaves the caller's value alone. facts is a copy, so the caller doesn't see the change.
    if (layout == SectionLayout::Version1) facts.layoutVersion = 1;
    if (layout == SectionLayout::VersionOther && (facts.layoutVersion == 1 || facts.layoutVersion == 2))
        facts.layoutVersion = 0;
    // Works on a copy so that the "ENTR" mark stays out of the caller's fixtures. The note field
    // holds 50 characters, so a note longer than 46 loses its end once the mark is put in front.
    // With no connections there is no note to carry the mark.
    std::vector<FixtureConnection> stored = connections;
    if (layout == SectionLayout::Old && !stored.empty() && !stored[0].note.starts_with("ENTR"))
        stored[0].note = "ENTR" + stored[0].note;
    Bytes bytes = BinaryFixedHeader(format, facts, static_cast<int>(stored.size()), currentLayout);
    const Bytes section = ConnectionSection(layout, stored);
    bytes.insert(bytes.end(), section.begin(), section.end());
    return bytes;
}

// The module period goes on the module's line after a comma. Groups, a channel's timeBase and its
// group aren't written in this form. Empty type and channelOffset leave out their lines, whereas
// name and unit always get one.
std::string TextHeader18(const TextHeaderLayout& layout) {
    std::string text =
        "clk:" + layout.clk + "\r\nframes:" + layout.frames + "\r\nstarttime:" + layout.startTime + "\r\n";
    for (const TextModule& module : layout.modules)
        text +=
            "Module_name_" + std::to_string(module.number) + ":" + module.name + "," + module.period + "\r\n";
    text += "QORKeyInfo:\r\n";
    for (const TextChannel& channel : layout.channels) {
        text += "beginchannel:" + std::to_string(channel.id) + "\r\nname:" + channel.name +
                "\r\nunit:" + channel.unit + "\r\n";
        if (!channel.type.empty()) text += "$QOR_Typ:" + channel.type + "\r\n";
        if (!channel.channelOffset.empty()) text += "channel_offset:" + channel.channelOffset + "\r\n";
        // Appended as it stands, so the text must bring its own CR LF or the next key joins its
        // last line.
        text += channel.extraLines;
    }
    return text + "endASCII:\r\n";
}

// Unlike TextHeader18, this encloses the general part between beginheader and endheader and closes
// each channel with endchannel. Module periods aren't written.
std::string TextHeader19(const TextHeaderLayout& layout) {
    std::string text = "beginheader:\r\nstarttime:" + layout.startTime + "\r\nclk:" + layout.clk +
                       "\r\nframes:" + layout.frames + "\r\n";
    for (const TextModule& module : layout.modules)
        text += "Module_name_" + std::to_string(module.number) + ":" + module.name + "\r\n";
    for (const auto& [number, name] : layout.groups)
        text += "Group_name_" + std::to_string(number) + ":" + name + "\r\n";
    text += "QORKeyInfo:\r\nendheader:\r\n";
    for (const TextChannel& channel : layout.channels) {
        text += "beginchannel:" + std::to_string(channel.id) + "\r\nname:" + channel.name +
                "\r\nunit:" + channel.unit + "\r\n";
        if (!channel.type.empty()) text += "$QOR_Typ:" + channel.type + "\r\n";
        if (!channel.timeBase.empty()) text += "$QOR_Tbase:" + channel.timeBase + "\r\n";
        if (!channel.group.empty()) text += "group:" + channel.group + "\r\n";
        if (!channel.channelOffset.empty()) text += "channel_offset:" + channel.channelOffset + "\r\n";
        text += channel.extraLines + "endchannel:\r\n";
    }
    return text + "endASCII:\r\n";
}

// For kFormatCommon18 the text directly follows the first line, and both placement and textOffset
// are ignored.
Bytes TextDataFile(int16_t format, const std::string& headerText, TextPlacement placement,
                   const Bytes& sampleBytes, std::optional<int32_t> textOffset) {
    ByteWriter out;
    if (format == qor::kFormatCommon18) {
        out.raw("QORCommon1\r\n").raw(headerText).bytes(sampleBytes);
        return out.result();
    }
    constexpr int32_t kPrefixBytes = 32;
    Bytes samples = sampleBytes;
    // One zero byte keeps trailing text from starting at byte 32, where leading text would start;
    // without samples the offset becomes 33.
    if (placement == TextPlacement::Trailing && samples.empty()) samples.push_back(0);
    // Trailing text starts behind the samples: 100 sample bytes give 32 + 100 = 132. An explicit
    // textOffset changes only this stored number, while the text itself stays where placement puts
    // it.
    const int32_t offset = textOffset.value_or(placement == TextPlacement::Leading
                                                   ? kPrefixBytes
                                                   : kPrefixBytes + static_cast<int32_t>(samples.size()));
    // Codes other than those for 19 and 20 get "QOR3" without a check.
    out.raw(format == qor::kFormatText19 ? "QOR1" : format == qor::kFormatText20 ? "QOR2" : "QOR3");
    // 4 characters, 4 zeros, the 4-byte offset and 20 zeros fill the 32-byte prefix, so the offset
    // sits at byte 8.
    out.zeros(4).number<int32_t>(offset).zeros(kPrefixBytes - 12);
    if (placement == TextPlacement::Leading)
        out.raw(headerText).bytes(samples);
    else
        out.bytes(samples).raw(headerText);
    return out.result();
}

}  // namespace qortest::datafile
