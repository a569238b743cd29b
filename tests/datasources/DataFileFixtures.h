#pragma once
// Data files laid out byte by byte, so that every format and version can be tested without recorded files.
// One function per format family returns the bytes of a file up to the end of its connection section; the
// sample sections of each format are appended by the caller (the readers' tests add writers for them).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/Systems.h"

namespace qortest::datafile {

using Bytes = std::vector<uint8_t>;

// Little-endian field writer for the records of the older layouts.
class ByteWriter {
public:
    template <typename T>
    ByteWriter& number(T value) {
        const size_t at = bytes_.size();
        bytes_.resize(at + sizeof(T));
        std::memcpy(bytes_.data() + at, &value, sizeof(T));
        return *this;
    }
    // A text field of fieldBytes bytes: a length byte, the characters, zeros to the field's end. The text
    // is cut to fieldBytes - 1 characters unless storedLength forces another length byte.
    ByteWriter& text(std::string_view value, size_t fieldBytes, int storedLength = -1);
    ByteWriter& raw(std::string_view value);
    ByteWriter& bytes(const Bytes& value);
    ByteWriter& zeros(size_t count);
    const Bytes& result() const { return bytes_; }
    size_t size() const { return bytes_.size(); }

private:
    Bytes bytes_;
};

struct FixtureChannel {
    std::string name;
    std::string adrNote;
    std::string unit;
    std::string type = "REAL";
    float offset = 0;
    float gain = 1;
    uint16_t len = 0;
    uint16_t gflag = 0;
    uint8_t area = 0;
    std::string alarm = "off";  // formats 68 and 70 keep the alarm switch as text
    float hh = 0, hi = 0, lo = 0, ll = 0;
    float max = 0, min = 0;
    uint16_t trend = 0;
    uint8_t plcBit = 0;
    int32_t timeBaseMs = 0;   // formats 68 and 70: byte 508 of the channel record
    std::string group;        // formats 80, 86, 88 (whole records)
    std::string expressions;  // version 1 and 2 of formats 80, 86, 88
};

struct FixtureConnection {
    int32_t number = 1;
    double periodMs = 10;
    uint16_t kind = 8;
    uint8_t swapMode = 0;
    std::string note;
    std::string plcAddress;
    std::string serverAddress;
    std::vector<FixtureChannel> analog;   // the older formats keep analog channels first,
    std::vector<FixtureChannel> digital;  // then bits in whole bytes (8 per byte)
    // Stored channel count when it should differ from the channels given (damaged headers); for the
    // older formats the stored analog count.
    std::optional<int32_t> storedChannelCount;
};

// The layouts of the connection section.
enum class SectionLayout {
    Format32,      // 99-byte connections, 125-byte channels, from byte 30
    Format33,      // 101 / 134
    Format68,      // 117 / 226 (also format 70)
    Old,           // 207 / 311, formats 80/86/88 marked "ENTR" at byte 66, from byte 30
    Version2,      // 358-byte connection image, whole 1321-byte channels, from byte 66
    Version1,      // 358 / 965
    VersionOther,  // 358 / 565
};

struct BinaryHeaderFacts {
    double startTime = 44260.5;              // 2021-03-05 12:00
    std::optional<int32_t> connectionCount;  // none: the number of connections given
    double clock = 2;
    int32_t frameCount = 1000;
    uint8_t layoutVersion = 2;
};

// The 20-character signature of a binary format code.
std::string SignatureOf(int16_t format);

// Bytes 0..29 (and 30..65 for the current layout of 80, 86, 88) of a binary file.
Bytes BinaryFixedHeader(int16_t format, const BinaryHeaderFacts& facts, int connectionCount,
                        bool currentLayout);

// The connection section in a layout, connections in order, each followed by its channels.
Bytes ConnectionSection(SectionLayout layout, const std::vector<FixtureConnection>& connections);

// Header and connection section of a binary file. The layout must suit the format: Format32 for 32,
// Format33 for 33, Format68 for 68 and 70, the others for 80, 86 and 88 (Old writes "ENTR" as the first
// four characters of the first connection's note, which is how such files are told apart).
Bytes BinaryDataFile(int16_t format, SectionLayout layout, const std::vector<FixtureConnection>& connections,
                     BinaryHeaderFacts facts = {});

// The records that the current layout stores, as the model holds them (for expectations).
qor::TConnection ModelConnection(const FixtureConnection& connection);

// ---- text-header formats 18, 19, 20 ----

struct TextModule {
    int32_t number = 1;
    std::string name;
    std::string period;  // format 18: the "ms" part of the module line, e.g. "10ms"
};

struct TextChannel {
    uint32_t id = 0;
    std::string name;
    std::string unit;
    std::string type;           // "$QOR_Typ:" when not empty
    std::string channelOffset;  // "channel_offset:" when not empty
    std::string timeBase;       // "$QOR_Tbase:" when not empty (seconds)
    std::string group;          // "group:" when not empty
    std::string extraLines;     // further lines, each ended by CR LF
};

struct TextHeaderLayout {
    std::string startTime = "05.03.2021 14:07:09.250";
    std::string clk = "0.002";
    std::string frames = "1000";
    std::vector<TextModule> modules;
    std::vector<std::pair<int, std::string>> groups;  // "Group_name_" lines (formats 19, 20)
    std::vector<TextChannel> channels;
};

// Header texts as the recorders write them, every line ended by CR LF.
std::string TextHeader18(const TextHeaderLayout& layout);
std::string TextHeader19(const TextHeaderLayout& layout);

enum class TextPlacement { Leading, Trailing };

// A text-header file: format 18 starts with its text; formats 19 and 20 carry their four-character
// prefix, the text offset at byte 8 and the text at byte 32 (leading) or behind the sample bytes
// (trailing). textOffset overrides the stored offset (damaged headers).
Bytes TextDataFile(int16_t format, const std::string& headerText,
                   TextPlacement placement = TextPlacement::Leading, const Bytes& sampleBytes = {},
                   std::optional<int32_t> textOffset = std::nullopt);

}  // namespace qortest::datafile
