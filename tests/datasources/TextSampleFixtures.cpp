/*
 * Builds test inputs for the text-header sample formats in memory. A format 18 file comes from one
 * call, which renders the header twice, once to measure it and once with the real offsets, and
 * puts the sample arrays behind it. The chained formats are put together by the caller: records go
 * into blocks, the offsets of the blocks become channel_offset texts, coded for format 20, and
 * those go into the header text. Stored counts can be overridden, so a test can also describe a
 * file whose counts disagree with its samples.
 */
#include "datasources/TextSampleFixtures.h"

#include <cstdio>

#include "datasources/DataFileInfo.h"

namespace qortest::datafile {

namespace {

// Pads to ten digits, so 83 becomes 0000000083. Format18File relies on this: offsets of up to ten
// digits all take the same space in the header.
std::string FixedNumber(size_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%010zu", value);
    return text;
}

std::string Format18Header(const std::vector<Format18Channel>& channels, const std::vector<size_t>& offsets,
                           const std::string& leadingText) {
    std::string text =
        "clk:0.010\r\nframes:100\r\nstarttime:05.03.2021 14:07:09.250\r\nModule_name_2:m,10ms\r\n" +
        leadingText + "QORKeyInfo:\r\n";
    for (size_t k = 0; k < channels.size(); ++k) {
        const Format18Channel& c = channels[k];
        // A storedCount of 0 or more is written as it stands, while the samples stay the same; a
        // negative one means counting the texts or the values. The text types listed here must
        // match those in Format18Samples, or the count comes from the wrong list.
        const size_t count =
            c.storedCount >= 0
                ? static_cast<size_t>(c.storedCount)
                : (c.type == "STRING" || c.type == "CHAR" || c.type == "LSTRING" ? c.texts.size()
                                                                                 : c.values.size());
        text += "beginchannel:" + std::to_string(c.id) + "\r\nname:c" + std::to_string(k + 1) +
                "\r\n$QOR_Typ:" + c.type + "\r\n";
        if (c.withOffset) text += "channel_offset:" + FixedNumber(offsets[k]) + "\r\n";
        text += "num:" + std::to_string(count) + "\r\n";
    }
    return text + "endASCII:\r\n";
}

}  // namespace

Format18Channel NumberChannel18(uint32_t id, const std::string& type, const std::vector<double>& values) {
    Format18Channel channel;
    channel.id = id;
    channel.type = type;
    channel.values = values;
    return channel;
}

Format18Channel TextChannel18(uint32_t id, const std::vector<std::string>& texts, uint16_t len) {
    Format18Channel channel;
    channel.id = id;
    channel.type = "STRING";
    channel.texts = texts;
    channel.len = len;
    return channel;
}

Bytes Format18Samples(const Format18Channel& channel) {
    ByteWriter out;
    const std::string& type = channel.type;
    if (type == "STRING" || type == "CHAR" || type == "LSTRING") {
        // Takes a copy, because each text is padded with spaces or cut to exactly len bytes: with
        // len 4, "abcdef" keeps "abcd". A len left at 0 writes no bytes.
        for (std::string text : channel.texts) {
            text.resize(channel.len, ' ');
            out.raw(text);
        }
        return out.result();
    }
    for (double v : channel.values) {
        if (type == "REAL")
            out.number<float>(static_cast<float>(v));
        else if (type == "SINT")
            out.number<int8_t>(static_cast<int8_t>(v));
        else if (type == "BYTE" || type == "BIT")
            out.number<uint8_t>(static_cast<uint8_t>(v));
        else if (type == "INT")
            out.number<int16_t>(static_cast<int16_t>(v));
        else if (type == "WORD")
            out.number<uint16_t>(static_cast<uint16_t>(v));
        else if (type == "DINT")
            out.number<int32_t>(static_cast<int32_t>(v));
        else if (type == "DWORD")
            out.number<uint32_t>(static_cast<uint32_t>(v));
        else if (type == "DOUBLE")
            out.number<double>(v);
    }
    return out.result();
}

Bytes Format18File(const std::vector<Format18Channel>& channels, std::string& headerText,
                   const std::string& leadingText) {
    // The offsets have a fixed width, so the header's length is known before they are.
    std::vector<size_t> offsets(channels.size(), 0);
    const std::string prefix = "QORCommon1\r\n";
    // Offsets count from the start of the file, so the 12 bytes of the prefix are added to the
    // header's length.
    size_t at = prefix.size() + Format18Header(channels, offsets, leadingText).size();
    Bytes samples;
    for (size_t k = 0; k < channels.size(); ++k) {
        // Taken before this channel's own samples are appended: if the first channel holds three
        // REAL values, the second starts 12 bytes after it.
        offsets[k] = at + samples.size();
        const Bytes bytes = Format18Samples(channels[k]);
        samples.insert(samples.end(), bytes.begin(), bytes.end());
    }
    headerText = Format18Header(channels, offsets, leadingText);
    return TextDataFile(qor::kFormatCommon18, headerText, TextPlacement::Leading, samples);
}

// DINT with 3 runs stores 131 and then the value. A BIT packs both into one number, the value in
// the top bit above a count of 14 bits in format 20 and 7 bits otherwise, so value 1 with 5 runs
// gives 0x8005 or 0x85. Higher bits of the count are dropped.
Bytes ChainRecord(const std::string& type, int16_t format, uint32_t runs, double value) {
    ByteWriter out;
    if (type == "REAL")
        out.number<uint8_t>(static_cast<uint8_t>(runs)).number<float>(static_cast<float>(value));
    else if (type == "DINT")
        out.number<uint8_t>(static_cast<uint8_t>(runs + 128)).number<int32_t>(static_cast<int32_t>(value));
    else if (type == "DWORD")
        out.number<uint8_t>(static_cast<uint8_t>(runs + 128)).number<uint32_t>(static_cast<uint32_t>(value));
    else if (type == "INT")
        out.number<uint8_t>(static_cast<uint8_t>(runs)).number<int16_t>(static_cast<int16_t>(value));
    else if (type == "WORD")
        out.number<uint8_t>(static_cast<uint8_t>(runs)).number<uint16_t>(static_cast<uint16_t>(value));
    else if (type == "BIT" && format == qor::kFormatText20)
        out.number<uint16_t>(static_cast<uint16_t>((value != 0 ? 0x8000u : 0u) | (runs & 0x3FFFu)));
    else if (type == "BIT")
        out.number<uint8_t>(static_cast<uint8_t>((value != 0 ? 0x80u : 0u) | (runs & 0x7Fu)));
    return out.result();
}

uint32_t BlockChainWriter::addBlock(const std::vector<Bytes>& records, uint32_t next, int32_t storedCount) {
    // Read before the buffer grows, since nextOffset follows its size. The head takes 6 bytes, so
    // a first block at 32 with one 5-byte REAL record puts the next block at 43.
    const uint32_t offset = nextOffset();
    ByteWriter head;
    head.number<uint16_t>(
        static_cast<uint16_t>(storedCount >= 0 ? storedCount : static_cast<int32_t>(records.size())));
    head.number<uint32_t>(next);
    bytes_.insert(bytes_.end(), head.result().begin(), head.result().end());
    for (const Bytes& record : records) bytes_.insert(bytes_.end(), record.begin(), record.end());
    return offset;
}

// For example, 0x12345678 becomes O3478560012000000.
std::string EncodeBlockAddress(uint32_t offset) {
    // Nibbles of the address, most significant first, go to d8, d9, d0, d1, d4, d5, d2, d3; the others
    // stay 0 so that the exclusive-ors leave them as they are.
    static const int kDigitOfNibble[8] = {8, 9, 0, 1, 4, 5, 2, 3};
    std::string digits(16, '0');
    for (int n = 0; n < 8; ++n) {
        const uint32_t nibble = (offset >> (28 - 4 * n)) & 0xFu;
        digits[kDigitOfNibble[n]] = "0123456789ABCDEF"[nibble];
    }
    return "O" + digits;
}

std::string ChainHeaderText(const std::vector<ChainChannel>& channels, const std::string& leadingText) {
    TextHeaderLayout layout;
    layout.modules = {TextModule{1, "m", ""}};
    std::string text = TextHeader19(layout);
    // The end marker has to follow the channel entries, so it is cut off here and written again at
    // the end. It must be present, because erase throws when the search finds nothing.
    text.erase(text.rfind("endASCII:"));
    text += leadingText;
    // The channelOffset text goes in unchanged, so an address for format 20 has to be encoded
    // beforehand.
    for (const ChainChannel& c : channels)
        text += "beginchannel:" + std::to_string(c.id) + "\r\nname:n" + std::to_string(c.id) +
                "\r\n$QOR_Typ:" + c.type + "\r\nchannel_offset:" + c.channelOffset + "\r\nendchannel:\r\n";
    return text + "endASCII:\r\n";
}

}  // namespace qortest::datafile
