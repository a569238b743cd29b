#include "model/ConfigCsv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "model/AlarmStartTimes.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigTextBuffer.h"
#include "model/ConnectionNumberBound.h"
#include "model/Ipv4Text.h"
#include "model/LastErrorText.h"
#include "model/LogWriter.h"
#include "model/OneBoxText.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/TextFields.h"
#include "model/TextInput.h"
#include "model/UnitLang.h"
#include "platform/CharBoundary.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qor {

std::string LastErrorText;
int64_t ReadByteCount = 0;

namespace {

constexpr const char* kLogTag = "LoadConfigCsv";
constexpr size_t kMaxSections = 160;
constexpr size_t kMaxFieldChars = 1024;
constexpr int32_t kMaxChannelCount = 30000;
constexpr double kMinPeriodMs = 0.01;
constexpr int32_t kMaxKind = 1000;
constexpr uint16_t kKindCan = 41;
constexpr uint16_t kKindAllReal = 10;
constexpr char kProtectedComma = '`';

// Positions of the texts in the text table.
constexpr int kTextSystemInformation = 1243;
constexpr int kTextBadNumber = 1308;
constexpr int kTextBadChannelCount = 1309;
constexpr int kTextBadPeriod = 1311;
constexpr int kTextBadKind = 1313;
constexpr int kTextDuplicateNumbers =
    947;  // Label: "%1: the connection numbers %2 are used more than once ..."
constexpr int kTextConnectionsLeftOut = 1166;  // Label: "%1: only the first %2 connections are loaded ..."

constexpr std::array<std::string_view, 8> kSystemIniSections = {
    "sample", "filename", "quality data record", "datafile", "remain", "watchdog", "monitor", "database"};

bool IsSystemIniSection(std::string_view name) {
    const std::string lower = LowerAscii(name);
    return std::find(kSystemIniSections.begin(), kSystemIniSections.end(), lower) != kSystemIniSections.end();
}

bool IsAcceptedSectionName(std::string_view name) {
    return IsSystemIniSection(name) || CountCommas(name) >= 2;
}

std::string Field(std::string_view line, int number) {
    const std::vector<std::string_view> fields = SplitConnectionLine(line);
    if (number < 1 || static_cast<size_t>(number) > fields.size()) return {};
    return TrimText(fields[static_cast<size_t>(number) - 1]);
}

std::string Cut(std::string_view text, size_t capacity) {
    return CutAtCharBoundary(text, capacity);
}

bool HasDigit(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CommasRestored(std::string text) {
    std::replace(text.begin(), text.end(), kProtectedComma, ',');
    return text;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

void ResetChannel(TChannelRecord& channel) {
    channel = TChannelRecord{};
    channel.Gain = 1;
    channel.Type = "REAL";
    channel.Rate = 1;
}

// Column 1..48 of a channel line into its field.
void StoreChannelColumn(TChannelRecord& ch, int column, const std::string& text) {
    auto i32 = [&] { return SafeStrToInt(text); };
    auto u32 = [&] { return SafeStrToUInt(text); };
    auto f32 = [&] { return SafeStrToFloat(text); };
    switch (column) {
        case 1:
            ch.Name = Cut(CommasRestored(text), 160);
            break;
        case 2:
            ch.AdrNote = Cut(CommasRestored(text), 63);
            break;
        case 3:
            ch.Unit = Cut(text, 12);
            break;
        case 4:
            ch.Len = static_cast<uint16_t>(i32());
            break;
        case 5:
            ch.Offset = f32();
            break;
        case 6:
            ch.Gain = f32();
            break;
        case 7:
            ch.Type = Cut(NormalizeTypeName(text), 7);
            break;
        case 8:
            ch.ALM = static_cast<uint8_t>(i32());
            break;
        case 9:
            ch.HH = f32();
            break;
        case 10:
            ch.HI = f32();
            break;
        case 11:
            ch.LO = f32();
            break;
        case 12:
            ch.LL = f32();
            break;
        case 13:
            ch.Opr = static_cast<uint8_t>(i32());
            break;
        case 14:
            ch.Field = Cut(CommasRestored(text), 45);
            break;
        case 15:
            ch.Area = static_cast<uint8_t>(i32());
            break;
        case 16:
            ch.jPort = static_cast<uint32_t>(i32());  // signed 32-bit: -1 is kept
            break;
        case 17:
            ch.jCH = static_cast<int16_t>(i32());
            break;
        case 18:
            ch.jOp = TextToCompareOp(text);
            break;
        case 19:
            ch.jValue = f32();
            break;
        case 20:
            ch.vPort = static_cast<uint32_t>(i32());  // signed 32-bit: -1 is kept
            break;
        case 21:
            ch.vCH = static_cast<int16_t>(i32());
            break;
        case 22:
            ch.tPort = static_cast<uint32_t>(i32());  // signed 32-bit: -1 is kept
            break;
        case 23:
            ch.tCH = static_cast<int16_t>(i32());
            break;
        case 24:
            ch.Rev = static_cast<uint8_t>(i32());
            break;
        case 25:
            ch.Syn = static_cast<uint8_t>(i32());
            break;
        case 26:
            ch.PLCBit = static_cast<uint8_t>(i32());
            break;
        case 27:
            ch.HeadS = SafeStrToFloatAbs(text);
            break;
        case 28:
            ch.TailS = SafeStrToFloatAbs(text);
            break;
        case 29:
            ch.HeadM = SafeStrToFloatAbs(text);
            break;
        case 30:
            ch.TailM = SafeStrToFloatAbs(text);
            break;
        case 31:
            ch.Dec = static_cast<uint8_t>(u32());
            break;
        case 32:
            ch.I = static_cast<uint8_t>(u32());
            break;
        case 33: {
            // The whole unsigned range, 4294967295 included, which the tolerant parser would give as 0.
            int64_t rate = 0;
            ch.Rate = StrictStrToInt64(text, rate) && rate >= 0 && rate <= UINT32_MAX
                          ? static_cast<uint32_t>(rate)
                          : u32();
            break;
        }
        case 34:
            ch.ModbusAdr = Cut(TrimText(text), 7);
            break;
        case 35:
            ch.Group = Cut(text, 16);
            break;
        case 36:
            ch.GFlag = static_cast<uint16_t>(u32());
            break;
        case 37:
            ch.Trend = static_cast<uint16_t>(u32());
            break;
        case 38:
            ch.sChk = static_cast<uint8_t>(u32());
            break;
        case 39:
            ch.TableName = Cut(text, 128);
            break;
        case 40:
            ch.TableNote = Cut(text, 120);
            break;
        case 41:
            ch.CodeA = Cut(text, 15);
            break;
        case 42:
            ch.NameA = Cut(text, 50);
            break;
        case 43:
            ch.CodeB = Cut(text, 15);
            break;
        case 44:
            ch.NameB = Cut(text, 50);
            break;
        case 45:
            ch.CodeC = Cut(text, 15);
            break;
        case 46:
            ch.NameC = Cut(text, 80);
            break;
        case 47:
            ch.Id = Cut(text, 10);
            break;
        case 48:
            ch.Expressions = Cut(text, 255);
            break;
        default:
            break;
    }
}

// Commas inside a "[" ... "]" pair on one line become backquotes, so that bracketed parts of names and
// references do not split the fields.
void ProtectBracketedCommas(std::string& text, size_t begin, size_t end) {
    constexpr size_t kNone = std::string::npos;
    size_t open = kNone;
    end = std::min(end, text.size());
    for (size_t i = begin; i < end; ++i) {
        const char c = text[i];
        if (c == '[') {
            open = i;
        } else if (c == '\n' || (c == '\r' && i + 1 < end && text[i + 1] == '\n')) {
            open = kNone;
        } else if (c == ']' && open != kNone) {
            std::replace(text.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                         text.begin() + static_cast<std::ptrdiff_t>(i), ',', kProtectedComma);
            open = kNone;
        }
    }
}

struct TSection {
    size_t LineStart;  // the "["
    size_t NameEnd;    // the "]"
    std::string Name;
};

// A byte-order mark that an editor put before the first line (UTF-8).
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::vector<TSection> ScanSections(std::string_view text) {
    std::vector<TSection> sections;
    constexpr size_t kNone = std::string::npos;
    // The first line starts after a byte-order mark, so that the first section of such a file is read.
    const size_t firstLine =
        text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    size_t candidate = kNone;
    bool closed = false;  // the current section line's name has been taken or dropped
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' && (i == firstLine || text[i - 1] == '\n')) {
            if (sections.size() >= kMaxSections) break;
            candidate = i;
            closed = false;
        } else if (c == ']' && candidate != kNone && !closed) {
            std::string name(text.substr(candidate + 1, i - candidate - 1));
            if (IsAcceptedSectionName(name)) sections.push_back({candidate, i, std::move(name)});
            candidate = kNone;
            closed = true;
        }
    }
    return sections;
}

// What the load has to say, each line to the log as it comes and all of it to the user in one message at
// the end (TellOnce), so that a file with many faulty sections gives one box on every road that loads it.
class TLoadMessages {
public:
    void Add(const std::string& text) {
        WriteLogLine(true, kLogTag, 1, text);
        texts_.push_back(text);
    }
    void TellOnce(const TConfigMessageReporter& report) const {
        if (report && !texts_.empty()) report(LangTextAt(kTextSystemInformation), OneBoxText(texts_));
    }

private:
    std::vector<std::string> texts_;
};

}  // namespace

int32_t ConnectionNumberField(std::string_view line) {
    return SafeStrToInt(Field(line, 1));
}

int32_t ChannelCountField(std::string_view line) {
    std::string text = LowerAscii(Field(line, 2));
    for (size_t at = text.find("ch"); at != std::string::npos; at = text.find("ch")) text.erase(at, 2);
    return SafeStrToInt(text);
}

double PeriodField(std::string_view line) {
    std::string text;
    for (char c : Field(line, 3))
        if ((c >= '0' && c <= '9') || c == '.') text += c;
    // Parsed as a double where the text is a plain number, so that a period such as 0.05 ms keeps its
    // precision; anything else goes the tolerant way.
    double value = 0;
    if (StrictStrToDouble(text, value)) return value;
    return SafeStrToFloat(text);
}

int32_t KindField(std::string_view line) {
    std::string digits;
    for (char c : Field(line, 5))
        if (c >= '0' && c <= '9') digits += c;
    return SafeStrToInt(digits);
}

uint8_t SwapModeField(std::string_view line) {
    const std::string text = LowerAscii(Field(line, 5));
    if (text.empty()) return 0;
    switch (text.back()) {
        case 's':
            return 1;
        case 'w':
            return 2;
        case 'a':
            return 3;
        case 'p':
            return 4;
        default:
            return 0;
    }
}

std::array<uint8_t, 4> Ipv4Field(std::string_view line, int field) {
    std::array<uint8_t, 4> octets{};
    const std::string text = Field(line, field);
    if (!IsValidIPv4(text)) return octets;
    for (int i = 0; i < 4; ++i)
        octets[i] = static_cast<uint8_t>(SafeStrToInt(GetDelimitedField(text, i + 1, ".")));
    return octets;
}

int ValidateConnectionHeader(std::string_view sectionName) {
    int code = kHeaderValid;
    const std::string numberText = Field(sectionName, 1);
    const int32_t number = SafeStrToInt(numberText);
    // A first field without a single digit names no connection at all.
    if (IsSystemIniSection(sectionName) || CountCommas(sectionName) == 0 || !HasDigit(numberText) ||
        number > kMaxConnectionNumber || number < 0)
        code = kHeaderBadNumber;
    const int32_t channels = ChannelCountField(sectionName);
    if (channels > kMaxChannelCount || channels < 0) code = kHeaderBadChannelCount;
    if (PeriodField(sectionName) < kMinPeriodMs) code = kHeaderBadPeriod;
    const int32_t kind = KindField(sectionName);
    if (kind > kMaxKind || kind < 0) code = kHeaderBadKind;
    return code;
}

std::string ConnectionHeaderMessage(int code) {
    switch (code) {
        case kHeaderBadNumber:
            return LangTextAt(kTextBadNumber) + std::to_string(kMaxConnectionNumber) + ".";
        case kHeaderBadChannelCount:
            return LangTextAt(kTextBadChannelCount) + std::to_string(kMaxChannelCount) + ".";
        case kHeaderBadPeriod:
            return LangTextAt(kTextBadPeriod);
        case kHeaderBadKind:
            return LangTextAt(kTextBadKind);
        default:
            return {};
    }
}

void ParseConnectionHeader(std::string_view line, TConnection& c) {
    c.Number = ConnectionNumberField(line);
    c.ChannelCount = static_cast<int16_t>(ChannelCountField(line));
    c.PeriodMs = PeriodField(line);
    c.PlcAddress = Cut(Field(line, 4), 23);
    c.Kind = static_cast<uint16_t>(KindField(line));
    c.SwapMode = SwapModeField(line);
    c.Note = Cut(Field(line, 6), 63);
    c.ServerAddress = Cut(Field(line, 7), 23);
    c.CpuSlot = static_cast<uint8_t>(SafeStrToInt(Field(line, 8)));
    c.DbNumber = static_cast<uint16_t>(SafeStrToInt(Field(line, 9)));
    c.BaudRate = Cut(Field(line, 10), 9);
    c.ModbusFunction = Cut(Field(line, 11), 3);
    c.ModbusStart = Cut(Field(line, 12), 9);
    c.PlcMac = Cut(Field(line, 13), 17);
    c.AccessPath = Cut(Field(line, 14), 17);
    c.MpiAddress = static_cast<uint8_t>(SafeStrToInt(Field(line, 15)));
    c.StationAddress = static_cast<uint8_t>(SafeStrToInt(Field(line, 16)));
    c.OpcServer = Cut(Field(line, 17), 80);
    c.RetransmitAddress = Ipv4Field(line, 18);
    c.GotoAddress = Ipv4Field(line, 19);
    c.RetransmitInterval = static_cast<uint8_t>(SafeStrToInt(Field(line, 20)));

    const int32_t count = std::max<int32_t>(c.ChannelCount, 0);
    c.Channels.resize(static_cast<size_t>(count) + 1);
    for (int32_t n = 1; n <= count; ++n) {
        TChannelRecord& ch = c.Channels[n];
        if (c.Kind == kKindCan) {
            ch.Type = "BYTE";
            if (ch.Name.empty()) {
                char name[40];
                std::snprintf(name, sizeof name, "0x%08X_Byte%d",
                              static_cast<unsigned>(c.Number + (n - 1) / 8), (n - 1) % 8);
                ch.Name = name;
            }
        }
        if (ch.Type.empty()) ch.Type = "REAL";
        if (ch.Gain == 0) ch.Gain = 1;
    }
}

namespace {

// The search for channel `channel`'s line from `start` up to `end`: the first "CH<n>=" (exact case), not
// past a line feed followed by "[" or by ";[".
std::optional<TConfigCsvChannelPlace> LocateChannelLine(std::string_view text, size_t start, size_t end,
                                                        int32_t channel) {
    const std::string pattern = "CH" + std::to_string(channel) + "=";
    const size_t size = text.size();
    end = std::min(end, size);
    for (size_t p = start; p + pattern.size() <= end; ++p) {
        if (text[p] == '\n' && p + 2 < size &&
            (text[p + 1] == '[' || (text[p + 1] == ';' && text[p + 2] == '[')))
            return std::nullopt;
        if (text.compare(p, pattern.size(), pattern) != 0) continue;
        // The line after the "=" up to its line end; the last line of a file may end without a line break
        // and still keeps its last field.
        TConfigCsvChannelPlace place{p, p + pattern.size(), p + pattern.size()};
        // The character after "=" is skipped (the writer puts a comma there), unless the line ends there.
        if (place.End < size && !IsLineEnd(text[place.End])) ++place.End;
        while (place.End < size && !IsLineEnd(text[place.End])) ++place.End;
        return place;
    }
    return std::nullopt;
}

// Where the search for the next channel starts after a found line.
size_t NextSearchStart(const TConfigCsvChannelPlace& place) {
    return std::max(place.End, place.Fields + 1);
}

// Reads the fields of a found line (in the protected text) into the channel. A line that ends early leaves
// the later columns as they were.
void ReadChannelFields(std::string_view text, const TConfigCsvChannelPlace& place,
                       const TConnection& connection, TChannelRecord& ch) {
    const std::vector<std::string_view> fields =
        SplitChannelFields(text.substr(place.Fields, place.End - place.Fields));
    for (size_t k = 0; k < fields.size(); ++k)
        StoreChannelColumn(ch, static_cast<int>(k) + 1, TrimText(fields[k].substr(0, kMaxFieldChars)));
    if (ch.Gain == 0) ch.Gain = 1;
    if (connection.Kind == kKindAllReal) ch.Type = "REAL";
    if (ch.Rate == 0) ch.Rate = 1;
}

}  // namespace

TConfigCsvLayout ConfigCsvLayout(std::string_view text) {
    TConfigCsvLayout layout;
    layout.Protected.assign(text);
    const std::vector<TSection> sections = ScanSections(text);
    int connections = 0;
    for (size_t s = 0; s < sections.size(); ++s) {
        TConfigCsvSectionPlace place;
        place.LineStart = sections[s].LineStart;
        place.NameEnd = sections[s].NameEnd;
        place.Name = sections[s].Name;
        place.Code = ValidateConnectionHeader(place.Name);
        const size_t lineFeed = text.find('\n', place.NameEnd);
        place.BodyStart = lineFeed == std::string_view::npos ? text.size() : lineFeed;
        place.BodyEnd = s + 1 < sections.size() ? sections[s + 1].LineStart - 1 : text.size();
        if (place.Code == kHeaderValid && !layout.OverLimit) {
            if (connections >= kMaxConnections) {
                layout.OverLimit = true;
            } else {
                place.Connection = ++connections;
                ProtectBracketedCommas(layout.Protected, place.BodyStart, place.BodyEnd);
                const int32_t count = std::max<int32_t>(ChannelCountField(place.Name), 0);
                place.Channels.resize(static_cast<size_t>(count) + 1);
                size_t position = place.BodyStart;
                for (int32_t n = 1; n <= count; ++n) {
                    place.Channels[static_cast<size_t>(n)] =
                        LocateChannelLine(text, position, place.BodyEnd, n);
                    if (place.Channels[static_cast<size_t>(n)])
                        position = NextSearchStart(*place.Channels[static_cast<size_t>(n)]);
                }
            }
        }
        layout.Sections.push_back(std::move(place));
    }
    return layout;
}

TTextInputStatus ReadConfigCsvInput(const std::string& fileName, std::string& text, TTextInput& input) {
    std::string bytes;
    if (ReadTextInputBytes(fileName, bytes, input) != TTextInputStatus::Read)
        return TTextInputStatus::Unreadable;
    const TTextInputStatus status = DecodeTextInput(bytes, input, CurrentLang);
    if (status != TTextInputStatus::Read) return status;
    // A text that needed no conversion is kept byte for byte (a UTF-8 mark before plain ASCII included),
    // so that a save rewrites only what it changed.
    const bool asStored = input.Encoding == TTextEncoding::CodePage ||
                          (input.Encoding == TTextEncoding::Utf8 && isAscii(input.Text));
    text = asStored ? std::move(bytes) : std::move(input.Text);
    return status;
}

bool ReadConfigCsvText(const std::string& fileName, std::string& text, std::string* changed) {
    TTextInput input;
    const TTextInputStatus status = ReadConfigCsvInput(fileName, text, input);
    if (status != TTextInputStatus::Read) {
        LastErrorText = TextInputRefusal(status, fileName, input);
        return false;
    }
    if (changed != nullptr) *changed = TextInputChangedNotice(fileName, input);
    return true;
}

std::vector<size_t> ForeignConfigCsvLines(std::string_view text, const TConfigCsvLayout& layout) {
    constexpr size_t kNamed = 3;
    std::vector<size_t> lines;
    const bool anyRead = std::any_of(layout.Sections.begin(), layout.Sections.end(), [](const auto& section) {
        return section.Code == kHeaderValid || IsSystemIniSection(section.Name);
    });
    if (anyRead) return lines;
    size_t line = 1;
    for (const std::string_view content : SplitTextLines(text)) {
        if (!TrimText(content).empty() && lines.size() < kNamed) lines.push_back(line);
        ++line;
    }
    return lines;
}

bool LoadConfigCsv(const std::string& fileName, const TConfigMessageReporter& report) {
    ResetTimeSentinels();
    LastErrorText.clear();
    std::string bytes;
    std::string changed;
    if (!ReadConfigCsvText(fileName, bytes, &changed)) return false;
    ReadByteCount = static_cast<int64_t>(bytes.size());
    ConfigTextBuffer.clear();  // the text is parsed from the bytes read; the shared buffer is left empty
    const std::string_view read(bytes);
    // The places of the sections and channel lines; the save of this text rewrites by the same places.
    const TConfigCsvLayout layout = ConfigCsvLayout(read);
    // A text without a single connection or system section, or whose sections are all connection lines
    // that do not validate, is no Config.csv: it is refused with one message naming its first such lines,
    // and the configuration stays as it is.
    if (const std::vector<size_t> foreign = ForeignConfigCsvLines(read, layout);
        !foreign.empty() || layout.Sections.empty()) {
        std::string numbers;
        for (const size_t line : foreign) numbers += (numbers.empty() ? "" : ", ") + std::to_string(line);
        LastErrorText = FillTextArgs(LangText(CurrentLang, LangSection::Label, kTextInputNotOfKindKey),
                                     {ShownFileName(fileName), numbers.empty() ? std::string("1") : numbers});
        return false;
    }

    TLoadMessages messages;
    ConnectionCount = 0;
    for (const TConfigCsvSectionPlace& section : layout.Sections) {
        if (section.Code != kHeaderValid) {
            if (!IsSystemIniSection(section.Name) && CountCommas(section.Name) >= 2)
                messages.Add(section.Name + "\r\r" + ConnectionHeaderMessage(section.Code));
            continue;
        }
        if (section.Connection == 0) {
            // Rather than overwrite the hundredth connection with every further one, the load stops here
            // and says what it left out.
            messages.Add(FillTextArgs(LangText(CurrentLang, LangSection::Label, kTextConnectionsLeftOut),
                                      {ShownFileName(fileName), std::to_string(kMaxConnections), section.Name}));
            break;
        }
        ConnectionCount = section.Connection;
        if (Connections.size() < static_cast<size_t>(ConnectionCount) + 1)
            Connections.resize(ConnectionCount + 1);
        TConnection& connection = Connections[ConnectionCount];
        ParseConnectionHeader(section.Name, connection);
        if (connection.Channels.size() < static_cast<size_t>(connection.ChannelCount) + 1)
            connection.Channels.resize(static_cast<size_t>(connection.ChannelCount) + 1);
        for (int32_t channel = 1; channel <= connection.ChannelCount; ++channel) {
            TChannelRecord& record = connection.Channels[static_cast<size_t>(channel)];
            if (const auto& place = section.Channels[static_cast<size_t>(channel)])
                ReadChannelFields(layout.Protected, *place, connection, record);
            else
                ResetChannel(record);
        }
    }

    // The records are reused in place: alarms of the previous configuration are no longer active.
    ClearAlarmStartTimes();
    const TConnectionSetupResult setup = FinishConnectionSetup();
    for (const TRefusedConnection& refused : setup.Refused) messages.Add(refused.Message);
    // Two connections of one number (an older file): each keeps its place in the table and the trees, but a
    // reference by number reaches the first one only; the user hears which numbers.
    if (const std::vector<int32_t> twice = DuplicateConnectionNumbers(Connections, ConnectionCount);
        !twice.empty()) {
        std::string numbers;
        for (const int32_t number : twice) numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
        std::string message = LangText(LangSection::Label, kTextDuplicateNumbers);
        if (const size_t at = message.find("%2"); at != std::string::npos) message.replace(at, 2, numbers);
        if (const size_t at = message.find("%1"); at != std::string::npos) message.replace(at, 2, fileName);
        messages.Add(message);
    }
    if (!changed.empty()) messages.Add(changed);
    messages.TellOnce(report);
    // A later save keeps the lines of what it did not change; the text is what was read, before the commas
    // of its bracketed parts were protected.
    const std::string readText(read);
    RememberConfigurationAsLoaded(WorkingConfiguration, fileName, &readText);
    return true;
}

std::vector<std::string_view> SplitConnectionLine(std::string_view line) {
    std::vector<std::string_view> fields;
    for (size_t at = 0;;) {
        const size_t comma = line.find(',', at);
        fields.push_back(
            line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at));
        if (comma == std::string_view::npos) return fields;
        at = comma + 1;
    }
}

std::vector<std::string_view> SplitChannelFields(std::string_view text) {
    constexpr int kLastColumn = 48;
    constexpr size_t kNone = std::string_view::npos;
    if (!text.empty()) text.remove_prefix(1);
    // The separating commas: a "[" opens a pair (a later "[" moves its start), and a "]" while one is open
    // takes back every comma since its start.
    std::vector<size_t> commas;
    size_t openAt = kNone;
    size_t commasAtOpen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '[') {
            openAt = i;
            commasAtOpen = commas.size();
        } else if (c == ']' && openAt != kNone) {
            commas.resize(commasAtOpen);
            openAt = kNone;
        } else if (c == ',') {
            commas.push_back(i);
        }
    }
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (size_t k = 0; k < commas.size() && fields.size() + 1 < kLastColumn; ++k) {
        fields.push_back(text.substr(start, commas[k] - start));
        start = commas[k] + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

int CountConfigCsvConnections(const std::string& text) {
    int count = 0;
    for (const TConfigCsvSectionPlace& section : ConfigCsvLayout(text).Sections)
        if (section.Connection > 0) ++count;
    return count;
}

std::vector<int32_t> DuplicateConnectionNumbers(const std::vector<TConnection>& table, int count) {
    count = std::min<int>(count, static_cast<int>(table.size()) - 1);
    std::vector<int32_t> numbers;
    for (int i = 1; i <= count; ++i) numbers.push_back(table[static_cast<size_t>(i)].Number);
    std::sort(numbers.begin(), numbers.end());
    std::vector<int32_t> twice;
    for (size_t k = 1; k < numbers.size(); ++k)
        if (numbers[k] == numbers[k - 1] && (twice.empty() || twice.back() != numbers[k]))
            twice.push_back(numbers[k]);
    return twice;
}

std::vector<std::string> ConnectionLineFields(const TConnection& c) {
    auto numberOrEmpty = [](long value) { return value == 0 ? std::string() : std::to_string(value); };
    auto address = [](const std::array<uint8_t, 4>& a) {
        if (a == std::array<uint8_t, 4>{}) return std::string();
        return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
               std::to_string(a[3]);
    };
    static constexpr std::array<const char*, 5> kSwapLetters = {"", "S", "W", "A", "P"};
    return {
        std::to_string(c.Number),
        std::to_string(c.ChannelCount) + "CH",
        DoubleFixedText(c.PeriodMs, 3) + "ms",
        c.PlcAddress,
        std::to_string(c.Kind) + (c.SwapMode < kSwapLetters.size() ? kSwapLetters[c.SwapMode] : ""),
        c.Note,
        c.ServerAddress,
        numberOrEmpty(c.CpuSlot),
        numberOrEmpty(c.DbNumber),
        c.BaudRate,
        c.ModbusFunction,
        c.ModbusStart,
        c.PlcMac,
        c.AccessPath,
        numberOrEmpty(c.MpiAddress),
        numberOrEmpty(c.StationAddress),
        c.OpcServer,
        address(c.RetransmitAddress),
        address(c.GotoAddress),
        numberOrEmpty(c.RetransmitInterval),
    };
}

std::string FormatConnectionLine(const TConnection& c) {
    const std::vector<std::string> fields = ConnectionLineFields(c);
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    while (line.size() > 1 && line.back() == ',') line.pop_back();
    return line;
}

std::string FormatConnectionRef(const TConnection& connection) {
    return std::to_string(connection.Number) + ":" + connection.Note;
}

}  // namespace qor
