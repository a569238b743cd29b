/*
 * Turns the text header of a format 18, 19 or 20 file into a TFileConfiguration of modules and
 * channels. ReadTextHeaderSection runs one TextHeaderScanner over the text: run looks for a key at
 * each position, apply carries it out, and the scan goes on behind the key or its line. The header
 * has to be read in order, because a channel is attached to a module named earlier and the keys
 * that follow fill the channel begun last. Formats 19 and 20 also pass through header, module and
 * channel stages that decide which keys count, and their period ratios are worked out after the
 * scan.
 */
#include "datasources/TextHeaderSection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "datasources/ChannelHeaderFields.h"
#include "model/SafeParse.h"
#include "model/TextFields.h"
#include "platform/CharBoundary.h"

namespace qor {

namespace {

// Field capacities of the records that the header fills.
constexpr size_t kNameCapacity = 160;
constexpr size_t kUnitCapacity = 12;
constexpr size_t kFieldCapacity = 45;
constexpr size_t kGroupCapacity = 16;
constexpr size_t kTypeCapacity = 7;
constexpr size_t kNoteCapacity = 63;

constexpr uint16_t kKindIbaData = 38;         // modules of formats 19 and 20
constexpr uint16_t kKindThirdPartyData = 39;  // modules of format 18

// Format 18 scans at most this far into its buffer; formats 19 and 20 stop 50 characters before its end.
constexpr size_t kFormat18ScanEnd = 7999951;
// With a header of 1000 characters the scan end is 951, so position 950 is the last one tested. A
// header of 49 characters or fewer is not scanned at all.
constexpr size_t kFormat19ScanMargin = 49;

// No "$QOR_Tbase:" seen: the smallest common period keeps its start value.
constexpr int32_t kNoCommonPeriod = 1000000;

// Several key texts may share one action: the four symbol and operand keys all fill the channel's
// Field.
enum class KeyAction : uint8_t {
    BeginHeader,
    Clock,
    ModuleName,
    BeginModule,
    EndModule,
    GroupName,
    EndHeader,
    BeginChannel,
    Name,
    Unit,
    Symbol,
    TimeBase,
    Group,
    XOffset,
    ChannelOffset,
    DigitalChannel,
    Type,
    MinScale,
    StringLength,
    EndChannel,
    EndAscii,
};

// Where a key counts.
enum KeyScope : uint8_t {
    // The bits are combined in HeaderKey::scope. Format 18 tests this bit alone; the stage and
    // line feed bits below have no effect on it.
    kFormat18 = 1,
    kFormat19 = 2,       // formats 19 and 20
    kChannelKey = 4,     // formats 19, 20: only after "endheader:"
    kModuleKey = 8,      // formats 19, 20: also inside a module block
    kAfterLineFeed = 16  // formats 19, 20: only directly after a LF
};

// The text must not be empty, since the table of start characters is built from its first
// character.
struct HeaderKey {
    std::string_view text;
    KeyAction action;
    uint8_t scope;
};

// The first text that matches at a position wins. No text here is the beginning of another, so the
// order is free; a new key that breaks this must stand after the longer one. The array size has to
// grow with the list.
constexpr std::array<HeaderKey, 24> kHeaderKeys = {{
    {"beginheader:", KeyAction::BeginHeader, kFormat19},
    {"clk:", KeyAction::Clock, kFormat18 | kFormat19 | kModuleKey},
    {"Module_name_", KeyAction::ModuleName, kFormat18 | kFormat19 | kModuleKey},
    {"beginmodule:", KeyAction::BeginModule, kFormat19},
    {"endmodule:", KeyAction::EndModule, kFormat19 | kModuleKey | kAfterLineFeed},
    {"Group_name_", KeyAction::GroupName, kFormat19},
    {"endheader:", KeyAction::EndHeader, kFormat19},
    {"beginchannel:", KeyAction::BeginChannel, kFormat18 | kFormat19 | kChannelKey},
    {"name:", KeyAction::Name, kFormat18 | kFormat19 | kChannelKey | kAfterLineFeed},
    {"unit:", KeyAction::Unit, kFormat18 | kFormat19 | kChannelKey},
    {"$QOR_symbol:", KeyAction::Symbol, kFormat18 | kFormat19 | kChannelKey},
    {"$QOR_Symbol:", KeyAction::Symbol, kFormat19 | kChannelKey},
    {"$QOR_S7_Operand:", KeyAction::Symbol, kFormat19 | kChannelKey},
    {"$QOR_OPCTag:", KeyAction::Symbol, kFormat19 | kChannelKey},
    {"$QOR_Tbase:", KeyAction::TimeBase, kFormat19 | kChannelKey},
    {"$QOR_TBase:", KeyAction::TimeBase, kFormat19 | kChannelKey},
    {"group:", KeyAction::Group, kFormat19 | kChannelKey},
    {"xoffset:", KeyAction::XOffset, kFormat19 | kChannelKey},
    {"channel_offset:", KeyAction::ChannelOffset, kFormat18 | kFormat19 | kChannelKey},
    {"digchannel:", KeyAction::DigitalChannel, kFormat19 | kChannelKey},
    {"$QOR_Typ:", KeyAction::Type, kFormat18 | kFormat19 | kChannelKey},
    {"minscale:", KeyAction::MinScale, kFormat19 | kChannelKey},
    {"$string_len:", KeyAction::StringLength, kFormat18},
    {"endchannel:", KeyAction::EndChannel, kFormat19 | kChannelKey},
}};
// Kept out of the table because keyAt tests it first and keyCounts lets it through at any stage
// once the header has begun, even inside a module block.
constexpr HeaderKey kEndAsciiKey = {"endASCII:", KeyAction::EndAscii, kFormat18 | kFormat19};

// Characters that start a key; every other position is passed over at once.
constexpr std::array<bool, 256> kKeyStarts = [] {
    // The cast to uint8_t matters for bytes above 127, which would be negative indexes where char
    // is signed.
    std::array<bool, 256> starts{};
    for (const HeaderKey& key : kHeaderKeys) starts[static_cast<uint8_t>(key.text[0])] = true;
    starts[static_cast<uint8_t>(kEndAsciiKey.text[0])] = true;
    return starts;
}();

std::string cut(std::string_view text, size_t capacity) {
    return CutAtCharBoundary(text, capacity);
}

// Whole milliseconds of a period given in seconds, as the "clk:" line holds it.
double clockMilliseconds(std::string_view value) {
    // The small addend keeps truncation from losing a millisecond: 0.01 s held as 0.0099999998
    // would give 9, but with the addend it gives 10.00999 and so 10. Fractions of a millisecond
    // are dropped, so 0.0025 s becomes 2.
    return std::trunc((static_cast<double>(SafeStrToFloat(value)) + 0.00001) * 1000.0);
}

// Gives 0 for NaN and infinity and clamps before the cast, because converting a double outside the
// int32_t range is undefined. 2.5 becomes 2 and 3.5 becomes 4.
int32_t roundToInt32(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::nearbyint(value);  // halves to the even neighbour
    return static_cast<int32_t>(std::clamp(rounded, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// Serves one scan: the stage flags and counters are not reset. It holds a view of the header and a
// reference to the result, so both must outlive it.
class TextHeaderScanner {
public:
    TextHeaderScanner(TDataFileFormat format, std::string_view header, TFileConfiguration& out)
        : format18_(format == kFormatCommon18), header_(header), out_(out) {}

    bool run(std::string& problem);

private:
    bool keyCounts(const HeaderKey& key, size_t at) const;
    const HeaderKey* keyAt(size_t at) const;
    // Applies the key found at `at`; returns the position where the scan goes on, or npos to end it.
    size_t apply(const HeaderKey& key, size_t at);
    // When no complete line follows the key, `next` keeps the value the caller gave it, so the
    // caller must set it first.
    std::string value(const HeaderKey& key, size_t at, size_t& next) const {
        return ReadHeaderValue(header_, at, key.text.size(), next);
    }

    void addModule(const std::string& value);
    void addChannel(const std::string& value, size_t at);
    TChannelRecord* channel();
    void applyToChannel(KeyAction action, const std::string& value);
    void finishFormat19();

    const bool format18_;
    const std::string_view header_;
    TFileConfiguration& out_;
    // Set by addModule and addChannel when a limit is passed; run checks it after each key and
    // stops once it is not empty.
    std::string problem_;

    // Also the index of the newest module, as Connections is filled from index 1.
    int32_t modules_ = 0;
    int32_t currentConnection_ = 0;  // 0: the last "beginchannel:" named no module; its keys are passed over
    int32_t currentChannel_ = 0;
    int32_t commonPeriod_ = kNoCommonPeriod;
    // This flag and the two below are looked at for formats 19 and 20 only, in keyCounts.
    bool started_ = false;
    bool inModule_ = false;
    bool afterHeader_ = false;
    std::map<int32_t, std::string> groups_;  // group number -> name; sparse, so any number is harmless
};

// The order of the tests matters: the end key is let through before the module and channel stages
// are checked, and before "beginheader:" nothing else counts. Inside a module block only keys with
// kModuleKey pass, so a channel key there is ignored.
bool TextHeaderScanner::keyCounts(const HeaderKey& key, size_t at) const {
    if (format18_) return (key.scope & kFormat18) != 0;
    if ((key.scope & kFormat19) == 0) return false;
    if (key.action == KeyAction::EndAscii) return started_;
    if (!started_) return key.action == KeyAction::BeginHeader;
    if (inModule_ && (key.scope & kModuleKey) == 0) return false;
    if ((key.scope & kChannelKey) != 0 && !afterHeader_) return false;
    // Testing at == 0 first avoids reading before the buffer. The rule keeps "name:" at the end of
    // a longer word or inside other text from being taken for the channel's name.
    if ((key.scope & kAfterLineFeed) != 0 && (at == 0 || header_[at - 1] != '\n')) return false;
    return true;
}

// A text that matches but does not count at this stage gives nullptr like no match, and the scan
// then moves on by one character.
const HeaderKey* TextHeaderScanner::keyAt(size_t at) const {
    if (!kKeyStarts[static_cast<uint8_t>(header_[at])]) return nullptr;
    const std::string_view rest = header_.substr(at);
    if (rest.starts_with(kEndAsciiKey.text)) return keyCounts(kEndAsciiKey, at) ? &kEndAsciiKey : nullptr;
    for (const HeaderKey& key : kHeaderKeys)
        if (rest.starts_with(key.text)) return keyCounts(key, at) ? &key : nullptr;
    return nullptr;
}

void TextHeaderScanner::addModule(const std::string& text) {
    // Checked before the count goes up, so exactly kMaxFileConnections modules are accepted and
    // the next one fails the whole header.
    if (modules_ >= kMaxFileConnections) {
        problem_ = "more than " + std::to_string(kMaxFileConnections) + " modules";
        return;
    }
    ++modules_;
    // One element more than the module count, because index 0 stays unused. The resize can move
    // the elements, so the reference is taken after it.
    if (out_.Connections.size() < static_cast<size_t>(modules_) + 1) out_.Connections.resize(modules_ + 1);
    TConnection& module = out_.Connections[modules_];
    module = NewFileConnection();
    // For format 18, "Module_name_3:Drive,10ms" leaves the text "3:Drive,10ms" here, which gives
    // number 3, note "Drive" and a period of 10 ms.
    const std::string nameAndRest = GetDelimitedField(text, 2, ":");
    if (format18_) {
        // number ":" name "," period "ms"
        module.Number = static_cast<int32_t>(SafeStrToUInt(GetDelimitedField(text, 1, ":")));
        std::string period = GetDelimitedField(text, 2, ",");
        for (size_t ms = period.find("ms"); ms != std::string::npos; ms = period.find("ms"))
            period.erase(ms, 2);
        const double periodMs = SafeStrToFloat(period);
        // A missing, zero, negative or NaN period falls back to the base period, which is that of
        // the "clk:" line only if that line came earlier.
        module.PeriodMs = periodMs > 0 ? periodMs : out_.BasePeriodMs;
        module.Kind = kKindThirdPartyData;
        module.Note = cut(GetDelimitedField(nameAndRest, 1, ","), kNoteCapacity);
    } else {
        // number ":" name
        module.Number = SafeStrToInt(GetDelimitedField(text, 1, ":"));
        // Provisional: finishFormat19 replaces it with the common period.
        module.PeriodMs = out_.BasePeriodMs;
        module.Kind = kKindIbaData;
        std::string note = nameAndRest;
        std::replace(note.begin(), note.end(), ',', ' ');
        module.Note = cut(note, kNoteCapacity);
    }
}

void TextHeaderScanner::addChannel(const std::string& text, size_t at) {
    // Cleared before anything can return, so that the keys of a channel that is passed over do not
    // overwrite the previous channel.
    currentConnection_ = 0;
    currentChannel_ = 0;
    const uint32_t id = format18_ ? SafeStrToUInt(FirstWord(text)) : SafeStrToUInt(text);
    // In format 18 the upper 16 bits are the module: 131077 is 2 x 65536 + 5 and so belongs to
    // module 2.
    const int32_t number = format18_ ? static_cast<int32_t>(id >> 16) : ConnectionNumberFromChannelId(id);
    int32_t index = 0;
    // If two modules carry the same number, the first one gets the channels.
    for (int32_t k = 1; k <= modules_; ++k)
        if (out_.Connections[k].Number == number) {
            index = k;
            break;
        }
    // A channel of a module that no "Module_name_" line defined has nowhere to go: it is passed over.
    if (index == 0) return;
    TConnection& connection = out_.Connections[index];
    if (connection.ChannelCount >= kMaxChannelsPerConnection) {
        problem_ = "module " + std::to_string(number) + " has more than " +
                   std::to_string(kMaxChannelsPerConnection) + " channels";
        return;
    }
    ++connection.ChannelCount;
    // Channels are numbered from 1 as well, hence the extra element at index 0.
    connection.Channels.resize(static_cast<size_t>(connection.ChannelCount) + 1);
    TChannelRecord& channel = connection.Channels[connection.ChannelCount];
    channel = TChannelRecord{};
    // Type and gain that hold unless a later key of this channel says otherwise.
    channel.Type = "REAL";
    channel.Gain = 1.0f;
    SetHeaderTextPos(channel, static_cast<int32_t>(std::min<size_t>(at, INT32_MAX)));
    SetChannelId(channel, id);
    currentConnection_ = index;
    currentChannel_ = connection.ChannelCount;
}

// The pointer is good only until the next module or channel is added, as that can move the
// records.
TChannelRecord* TextHeaderScanner::channel() {
    if (currentConnection_ == 0) return nullptr;
    return &out_.Connections[currentConnection_].Channels[currentChannel_];
}

void TextHeaderScanner::applyToChannel(KeyAction action, const std::string& text) {
    TChannelRecord* record = channel();
    if (record == nullptr) return;
    switch (action) {
        case KeyAction::Name:
            record->Name = cut(text, kNameCapacity);
            break;
        case KeyAction::Unit:
            record->Unit = cut(text, kUnitCapacity);
            break;
        case KeyAction::Symbol:
            record->Field = cut(text, kFieldCapacity);
            break;
        case KeyAction::ChannelOffset:
            SetChannelOffsetText(*record, text);
            break;
        case KeyAction::Type:
            record->Type = format18_ ? Format18TypeName(text) : cut(NormalizeTypeName(text), kTypeCapacity);
            break;
        case KeyAction::StringLength:
            record->Len = static_cast<uint16_t>(std::clamp<int32_t>(SafeStrToInt(text), 0, UINT16_MAX));
            break;
        // A lower scale end of exactly "0" marks an integer as unsigned. It works on the type
        // known so far, so "$QOR_Typ:" has to come before it; a later one would put the signed
        // type back.
        case KeyAction::MinScale:
            if (text == "0") {
                if (record->Type == "INT")
                    record->Type = "WORD";
                else if (record->Type == "DINT")
                    record->Type = "DWORD";
                else if (record->Type == "SINT")
                    record->Type = "BYTE";
            }
            break;
        case KeyAction::TimeBase: {
            const int32_t timeBase = roundToInt32(static_cast<double>(SafeStrToFloat(text)) * 1000.0);
            SetTimeBaseMs(*record, timeBase);
            // Takes the base period as known at this line, so "clk:" must have been read before.
            // With a base of 10 ms and a time base of 25 ms the divisor is 5.
            commonPeriod_ = std::min(commonPeriod_, Gcd(roundToInt32(out_.BasePeriodMs), timeBase));
            break;
        }
        case KeyAction::Group: {
            const int32_t number = SafeStrToInt(GetDelimitedField(text, 1, "."));
            // The empty test guards rbegin. A number within the known range but without a name
            // gives an empty group, while one above the highest known number leaves the group
            // unchanged.
            if (number >= 0 && !groups_.empty() && number <= groups_.rbegin()->first) {
                const auto found = groups_.find(number);
                record->Group = found == groups_.end() ? std::string() : cut(found->second, kGroupCapacity);
            }
            break;
        }
        default:
            break;
    }
}

size_t TextHeaderScanner::apply(const HeaderKey& key, size_t at) {
    const size_t afterKey = at + key.text.size();
    // Where the scan goes on if a value cannot be read, since ReadHeaderValue then leaves `next`
    // alone.
    size_t next = at + 1;
    switch (key.action) {
        case KeyAction::BeginHeader:
            started_ = true;
            return afterKey;
        case KeyAction::BeginModule:
            inModule_ = true;
            return afterKey;
        case KeyAction::EndModule:
            inModule_ = false;
            return afterKey;
        case KeyAction::EndHeader:
            afterHeader_ = true;
            return afterKey;
        case KeyAction::XOffset:
            return at + 10;
        case KeyAction::DigitalChannel:
            if (TChannelRecord* record = channel()) record->Type = "BIT";
            return at + 13;
        case KeyAction::EndChannel:
            return at + 13;
        case KeyAction::EndAscii:
            return std::string_view::npos;
        case KeyAction::Clock:
            out_.BasePeriodMs = clockMilliseconds(value(key, at, next));
            return next;
        case KeyAction::ModuleName:
            addModule(value(key, at, next));
            return next;
        case KeyAction::GroupName: {
            const std::string text = value(key, at, next);
            const int32_t number = SafeStrToInt(GetDelimitedField(text, 1, ":"));
            // A group number that is named twice keeps the later name; negative numbers are
            // dropped.
            if (number >= 0) groups_[number] = GetDelimitedField(text, 2, ":");
            return next;
        }
        case KeyAction::BeginChannel:
            addChannel(value(key, at, next), at);
            return next;
        // The remaining keys all describe a channel. The value is read even when no channel is
        // current, so that the scan still passes over its line.
        default:
            applyToChannel(key.action, value(key, at, next));
            return next;
    }
}

// Must run after the scan, when every time base has been seen. With a base of 10 ms and one
// channel of 25 ms the period is 5: that channel gets ratio 5, and a channel without a time base
// gets 10 / 5 = 2.
void TextHeaderScanner::finishFormat19() {
    int32_t period = commonPeriod_;
    // Keeps the divisor below at 1 or more; without any time base the ratios then count
    // milliseconds.
    if (period < 1 || period == kNoCommonPeriod) period = 1;
    const int32_t basePeriod = roundToInt32(out_.BasePeriodMs);
    for (int32_t k = 1; k <= modules_; ++k) {
        TConnection& connection = out_.Connections[k];
        connection.PeriodMs = period;
        for (int32_t ch = 1; ch <= connection.ChannelCount; ++ch) {
            TChannelRecord& record = connection.Channels[ch];
            const int32_t timeBase = GetTimeBaseMs(record);
            const int32_t ratio = (timeBase > 0 ? timeBase : basePeriod) / period;
            SetPeriodRatio(record, static_cast<uint16_t>(std::clamp<int32_t>(ratio, 0, UINT16_MAX)));
        }
    }
}

// Returns false only when a limit was passed. The modules read so far then stay in the result, but
// ConnectionCount is not set.
bool TextHeaderScanner::run(std::string& problem) {
    out_.Connections.assign(1, TConnection{});
    const size_t end =
        format18_ ? std::min(header_.size(), kFormat18ScanEnd)
                  : (header_.size() > kFormat19ScanMargin ? header_.size() - kFormat19ScanMargin : 0);
    size_t at = 0;
    while (at < end) {
        const HeaderKey* key = keyAt(at);
        if (key == nullptr) {
            ++at;
            continue;
        }
        const size_t next = apply(*key, at);
        if (!problem_.empty()) {
            problem = problem_;
            return false;
        }
        // Has to come before the next line, where npos would be taken as an ordinary position.
        if (next == std::string_view::npos) break;
        // Moves forward by at least one character whatever apply returned, so the loop is sure to
        // end.
        at = std::max(next, at + 1);
    }
    if (!format18_) finishFormat19();
    out_.Connections.resize(static_cast<size_t>(modules_) + 1);
    out_.ConnectionCount = modules_;
    return true;
}

}  // namespace

// Returns the text from behind the key to the end of its line, without the line feed or a carriage
// return before it. An empty result is ambiguous: on a complete line scanPosition moves to the
// next line, otherwise it is untouched.
std::string ReadHeaderValue(std::string_view buffer, size_t keyPosition, size_t keyLength,
                            size_t& scanPosition) {
    const size_t start = keyPosition + keyLength;
    if (start >= buffer.size()) return {};
    const size_t lineFeed = buffer.find('\n', start);
    // The line feed needs at least two characters after it, so a value on the very last line is
    // not read.
    if (lineFeed == std::string_view::npos || lineFeed + 2 >= buffer.size()) return {};
    size_t valueEnd = lineFeed;
    // The test against start keeps an empty value from reaching back into the key.
    if (valueEnd > start && buffer[valueEnd - 1] == '\r') --valueEnd;
    scanPosition = lineFeed + 1;
    return std::string(buffer.substr(start, valueEnd - start));
}

std::string FirstWord(std::string_view text) {
    const std::string trimmed = TrimText(text);
    // Without a space, find gives npos and substr returns the whole trimmed text.
    return trimmed.substr(0, trimmed.find(' '));
}

// Small ids hold 64 channels per module, so 130 belongs to module 2. Larger ones hold the number
// in bits 16 to 27, and bit 28 adds 4096: 0x10030005 gives 3 + 4096 = 4099.
int32_t ConnectionNumberFromChannelId(uint32_t id) {
    if (id < 0xFFFFFFu) return static_cast<int32_t>(id >> 6);
    return static_cast<int32_t>((id >> 16) & 4095u) + ((id & (1u << 28)) != 0 ? 4096 : 0);
}

std::string Format18TypeName(std::string_view value) {
    const std::string whole = TrimText(value);
    // Longer synonyms that the six-character comparison below cannot see.
    if (whole.starts_with("SIGNED CHAR")) return "SINT";
    if (whole.starts_with("UNSIGNED CHAR")) return "BYTE";
    if (whole.starts_with("UNSIGNED LONG")) return "DWORD";
    struct Synonym {
        std::string_view name;
        std::string_view type;
    };
    // The names are compared whole with at most six characters, so a longer name added here would
    // not match.
    static constexpr Synonym kSynonyms[] = {
        {"SINT", "SINT"},   {"INT8", "SINT"},   {"BYTE", "BYTE"},     {"UINT8", "BYTE"},
        {"INT", "INT"},     {"SHORT", "INT"},   {"INT16", "INT"},     {"DINT", "DINT"},
        {"LONG", "DINT"},   {"INT32", "DINT"},  {"WORD", "WORD"},     {"UINT", "WORD"},
        {"UINT16", "WORD"}, {"DWORD", "DWORD"}, {"UDINT", "DWORD"},   {"UINT32", "DWORD"},
        {"REAL", "REAL"},   {"FLOAT", "REAL"},  {"DOUBLE", "DOUBLE"}, {"LREAL", "DOUBLE"},
        {"BIT", "BIT"},     {"BOOL", "BIT"},    {"STRING", "STRING"}, {"CHAR", "CHAR"},
    };
    // Cutting to six characters drops what follows a six-letter name: "STRING[32]" is found as
    // "STRING". Shorter names must stand alone, and anything unknown is read as REAL.
    const std::string head = TrimText(std::string_view(value).substr(0, 6));
    for (const Synonym& synonym : kSynonyms)
        if (head == synonym.name) return std::string(synonym.type);
    return "REAL";
}

bool ReadTextHeaderSection(TDataFileFormat format, std::string_view header, TFileConfiguration& out,
                           std::string& problem) {
    // Cleared first, so that a format without a text header returns true with an empty
    // configuration and nothing of an earlier file remains.
    out = TFileConfiguration{};
    if (!IsTextHeaderFormat(format)) return true;
    TextHeaderScanner scanner(format, header, out);
    return scanner.run(problem);
}

}  // namespace qor
