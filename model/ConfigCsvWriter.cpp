#include "model/ConfigCsvWriter.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "model/ConfigCsv.h"
#include "model/ConfigCsvMerge.h"
#include "model/DateTime.h"
#include "model/FieldCuts.h"
#include "model/FileWriteText.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "model/UnitLang.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr char kCsvGraveAccent = '`';
constexpr size_t kMaxPadding = 100;
constexpr int kNameCaptionKey = 37;  // Label 37 "Name"
// Bits of GFlag that the loader derives and the file never holds.
constexpr uint16_t kDerivedGroupBits = (1u << 0) | (1u << 13) | (1u << 15);

// Header name and smallest width of each column; `Padded` is false for the three "%-3d" columns, whose
// names and values get no blanks after them.
struct TCsvColumn {
    const char* Header;
    uint16_t MinWidth;
    bool Padded;
};
constexpr std::array<TCsvColumn, kConfigCsvColumnCount> kCsvColumns = {{
    {"", 0, true},        {"Adr/note", 8, true},  {"Unit", 4, true},      {"Len", 3, false},
    {"Offset", 6, true},  {"Gain", 4, true},      {"Type", 4, true},      {"ALM", 3, false},
    {"HH", 5, true},      {"HI", 5, true},        {"LO", 5, true},        {"LL", 5, true},
    {"Opr", 3, false},    {"Field", 5, true},     {"Area", 4, true},      {"jPort", 5, true},
    {"jCH", 3, true},     {"jOp", 3, true},       {"jValue", 6, true},    {"vPort", 5, true},
    {"vCH", 3, true},     {"tPort", 5, true},     {"tCH", 3, true},       {"Rev", 3, true},
    {"Syn", 3, true},     {"PLCBit", 6, true},    {"Head(s)", 7, true},   {"Tail(s)", 7, true},
    {"Head(m)", 7, true}, {"Tail(m)", 7, true},   {"Dec", 3, true},       {"I", 1, true},
    {"Rate", 4, true},    {"ModbusAdr", 9, true}, {"Group", 5, true},     {"GFlag", 5, true},
    {"Trend", 5, true},   {"sChk", 4, true},      {"TableName", 9, true}, {"TableNote", 9, true},
    {"CodeA", 5, true},   {"NameA", 5, true},     {"CodeB", 5, true},     {"NameB", 5, true},
    {"CodeC", 5, true},   {"NameC", 5, true},     {"id", 2, true},        {"Expressions", 11, true},
}};

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

// True when the text's first "[" comes before its first "," and that before its first "]".
bool CommaInsideBrackets(std::string_view text) {
    const size_t open = text.find('[');
    const size_t comma = text.find(',');
    const size_t close = text.find(']');
    return open != std::string_view::npos && comma != std::string_view::npos &&
           close != std::string_view::npos && open < comma && comma < close;
}

// How a column's text carries its commas: as they are (the Expressions column, which runs to the line
// end), as grave accents (the name, Adr/note and Field columns, where the reader turns them back), or as
// blanks (every other column, whose reader would cut the text there).
enum class TCommaRule { Keep, Grave, Blank };

// Name, Adr/note and Unit mended in the record itself, and only where needed; a mended text is told.
void NormalizeInPlace(std::string& text, bool blankAllCommas, std::string_view column) {
    if (std::none_of(text.begin(), text.end(), [](char c) { return c == ':' || c == ',' || IsLineBreak(c); }))
        return;
    std::string mended = NormalizeCsvText(text);
    if (blankAllCommas) std::replace(mended.begin(), mended.end(), ',', ' ');
    NoteFieldBlanks(column, text, mended);
    text = std::move(mended);
}

// The connection line's texts may not hold what ends its fields or its section name.
std::string ConnectionLineText(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        if (c == ',' || c == '[' || c == ']' || IsLineBreak(c)) c = ' ';
    return result;
}

// The connection-line fields of a connection with its texts made safe for the line.
TConnection SafeConnection(const TConnection& connection) {
    TConnection safe;
    safe.Number = connection.Number;
    safe.ChannelCount = connection.ChannelCount;
    safe.PeriodMs = connection.PeriodMs;
    safe.PlcAddress = ConnectionLineText(connection.PlcAddress);
    safe.Kind = connection.Kind;
    safe.SwapMode = connection.SwapMode;
    safe.Note = ConnectionLineText(connection.Note);
    safe.ServerAddress = ConnectionLineText(connection.ServerAddress);
    safe.CpuSlot = connection.CpuSlot;
    safe.DbNumber = connection.DbNumber;
    safe.BaudRate = ConnectionLineText(connection.BaudRate);
    safe.ModbusFunction = ConnectionLineText(connection.ModbusFunction);
    safe.ModbusStart = ConnectionLineText(connection.ModbusStart);
    safe.PlcMac = ConnectionLineText(connection.PlcMac);
    safe.AccessPath = ConnectionLineText(connection.AccessPath);
    safe.MpiAddress = connection.MpiAddress;
    safe.StationAddress = connection.StationAddress;
    safe.OpcServer = ConnectionLineText(connection.OpcServer);
    safe.RetransmitAddress = connection.RetransmitAddress;
    safe.GotoAddress = connection.GotoAddress;
    safe.RetransmitInterval = connection.RetransmitInterval;
    return safe;
}

std::string SafeConnectionLine(const TConnection& connection) {
    return FormatConnectionLine(SafeConnection(connection));
}

// The value texts of all channels of one connection, kept in one arena: field k of channel n is
// arena[ends[i - 1] .. ends[i]) with i = (n - 1) * 48 + k.
class TFieldArena {
public:
    explicit TFieldArena(size_t channels) {
        ends_.reserve(channels * kConfigCsvColumnCount);
        text_.reserve(channels * 160);
    }
    // The text without line breaks, its commas by the rule, trimmed as the reader trims.
    void AddText(std::string_view text, TCommaRule rule) {
        size_t first = 0, last = text.size();
        while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
        while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
        const size_t start = text_.size();
        text_.resize(start + (last - first));
        char* at = text_.data() + start;
        for (size_t i = first; i < last; ++i) {
            char c = text[i];
            if (IsLineBreak(c))
                c = ' ';
            else if (c == ',' && rule != TCommaRule::Keep)
                c = rule == TCommaRule::Grave ? kCsvGraveAccent : ' ';
            *at++ = c;
        }
        ends_.push_back(text_.size());
    }
    void AddInt(long long value, int minWidth = 0) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        const size_t length = static_cast<size_t>(result.ptr - digits);
        text_.append(digits, length);
        if (length < static_cast<size_t>(minWidth)) text_.append(static_cast<size_t>(minWidth) - length, ' ');
        ends_.push_back(text_.size());
    }
    // "%.<decimals>f" of the value. A float times 10^6 needs at most 38 bits of mantissa, so the scaled
    // value is exact in a double and rounding it to an integer (ties to even) gives what printf gives.
    // Where those decimals would be read back as another value (0.0000001 as 0.000000), the shortest
    // fixed form that keeps it.
    void AddFixed(float value, int decimals) {
        static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const uint64_t unit = kPowers[decimals];
        const double scaled = std::fabs(static_cast<double>(value)) * static_cast<double>(unit);
        if (!(scaled < 9.0e18)) {
            char digits[400];
            std::snprintf(digits, sizeof digits, "%.*f", decimals, static_cast<double>(value));
            text_ += digits;
        } else {
            const size_t start = text_.size();
            uint64_t whole = static_cast<uint64_t>(scaled);  // truncated
            const double rest = scaled - static_cast<double>(whole);
            if (rest > 0.5 || (rest == 0.5 && (whole & 1) != 0)) ++whole;
            if (std::signbit(value)) text_ += '-';
            char digits[24];
            text_.append(digits,
                         static_cast<size_t>(std::to_chars(digits, digits + 24, whole / unit).ptr - digits));
            text_ += '.';
            const size_t length =
                static_cast<size_t>(std::to_chars(digits, digits + 24, whole % unit).ptr - digits);
            text_.append(static_cast<size_t>(decimals) - length, '0');
            text_.append(digits, length);
            // A value the decimals hold exactly reads back as itself.
            if (rest != 0 && !ReadsBackAsSingle(std::string_view(text_).substr(start), value)) {
                text_.resize(start);
                text_ += SingleFixedText(value, decimals);
            }
        }
        ends_.push_back(text_.size());
    }
    std::string_view Field(size_t index) const {
        const size_t begin = index == 0 ? 0 : ends_[index - 1];
        return std::string_view(text_).substr(begin, ends_[index] - begin);
    }

private:
    std::string text_;
    std::vector<size_t> ends_;
};

void AddChannelFields(TChannelRecord& ch, TFieldArena& arena) {
    // The mended texts go back into the record: a reload gives the same.
    NormalizeInPlace(ch.Name, false, "Name");
    NormalizeInPlace(ch.AdrNote, false, "Adr/note");
    NormalizeInPlace(ch.Unit, true, "Unit");
    arena.AddText(ch.Name, TCommaRule::Grave);
    arena.AddText(ch.AdrNote, TCommaRule::Grave);
    arena.AddText(ch.Unit, TCommaRule::Blank);
    arena.AddInt(ch.Len, 3);
    arena.AddFixed(ch.Offset, 6);
    arena.AddFixed(ch.Gain, 6);
    arena.AddText(ch.Type, TCommaRule::Blank);
    arena.AddInt(ch.ALM, 3);
    arena.AddFixed(ch.HH, 3);
    arena.AddFixed(ch.HI, 3);
    arena.AddFixed(ch.LO, 3);
    arena.AddFixed(ch.LL, 3);
    arena.AddInt(ch.Opr, 3);
    arena.AddText(ch.Field, TCommaRule::Grave);
    arena.AddInt(static_cast<int8_t>(ch.Area));
    arena.AddInt(static_cast<int32_t>(ch.jPort));
    arena.AddInt(static_cast<uint16_t>(ch.jCH));
    arena.AddText(CompareOpToText(ch.jOp), TCommaRule::Blank);
    arena.AddFixed(ch.jValue, 3);
    arena.AddInt(static_cast<int32_t>(ch.vPort));
    arena.AddInt(static_cast<uint16_t>(ch.vCH));
    arena.AddInt(static_cast<int32_t>(ch.tPort));
    arena.AddInt(static_cast<uint16_t>(ch.tCH));
    arena.AddInt(ch.Rev);
    arena.AddInt(ch.Syn);
    arena.AddInt(static_cast<int8_t>(ch.PLCBit));
    arena.AddFixed(ch.HeadS, 3);
    arena.AddFixed(ch.TailS, 3);
    arena.AddFixed(ch.HeadM, 3);
    arena.AddFixed(ch.TailM, 3);
    // Read back as an unsigned byte: written the same way, so that every value survives.
    arena.AddInt(ch.Dec);
    arena.AddInt(ch.I);
    arena.AddInt(ch.Rate);
    arena.AddText(ch.ModbusAdr, TCommaRule::Blank);
    arena.AddText(ch.Group, TCommaRule::Blank);
    arena.AddInt(ch.GFlag & ~kDerivedGroupBits);
    arena.AddInt(ch.Trend);
    arena.AddInt(ch.sChk);
    for (const std::string* text : {&ch.TableName, &ch.TableNote, &ch.CodeA, &ch.NameA, &ch.CodeB, &ch.NameB,
                                    &ch.CodeC, &ch.NameC, &ch.Id})
        arena.AddText(*text, TCommaRule::Blank);
    arena.AddText(ch.Expressions, TCommaRule::Keep);
}

void AppendPadded(std::string& out, std::string_view text, size_t width, bool padded) {
    out.append(text);
    if (padded && text.size() < width) out.append(std::min(width - text.size(), kMaxPadding), ' ');
}

}  // namespace

std::string NormalizeCsvText(std::string_view text) {
    std::string result(text);
    const bool keepCommas = CommaInsideBrackets(result);
    for (char& c : result)
        if (c == ':' || IsLineBreak(c) || (c == ',' && !keepCommas)) c = ' ';
    return result;
}

std::string NameColumnCaption(int connectionKind, bool currentLanguage) {
    if (connectionKind == 12 || connectionKind == 13) return "Item Id";
    return currentLanguage ? LangText(LangSection::Label, kNameCaptionKey)
                           : LangText(0, LangSection::Label, kNameCaptionKey);
}

void AppendConfigCsvBlock(TConnection& connection, std::string& out) {
    const int count =
        std::clamp<int>(connection.ChannelCount, 0, static_cast<int>(connection.Channels.size()) - 1);
    const size_t keyWidth = 2 + std::to_string(connection.ChannelCount).size() + 1;

    TFieldArena arena(static_cast<size_t>(count));
    for (int n = 1; n <= count; ++n) {
        NameFieldChannel(connection.Number, n);
        AddChannelFields(connection.Channels[n], arena);
    }

    std::array<size_t, kConfigCsvColumnCount> widths{};
    std::array<size_t, kConfigCsvColumnCount> shortest{};
    shortest.fill(SIZE_MAX);
    const std::string nameCaption = NameColumnCaption(connection.Kind, false);
    for (int k = 0; k < kConfigCsvColumnCount; ++k)
        widths[k] = k == 0 ? nameCaption.size() : kCsvColumns[k].MinWidth;
    for (size_t i = 0; i < static_cast<size_t>(count) * kConfigCsvColumnCount;)
        for (int k = 0; k < kConfigCsvColumnCount; ++k) {
            const size_t length = arena.Field(i++).size();
            widths[k] = std::max(widths[k], length);
            shortest[k] = std::min(shortest[k], length);
        }

    out += '[';
    out += SafeConnectionLine(connection);
    out += "]\r\n";
    out += "No,";
    out.append(keyWidth - 2, ' ');
    for (int k = 0; k < kConfigCsvColumnCount; ++k) {
        if (k > 0) out += ',';
        AppendPadded(out, k == 0 ? std::string_view(nameCaption) : kCsvColumns[k].Header, widths[k],
                     kCsvColumns[k].Padded);
    }
    out += "\r\n";

    // Every field of a column starts at the same place in its line unless a column without padding holds
    // values of different lengths or a padding would exceed 100 blanks; the lines are then copies of one
    // blank line with the fields put in.
    bool fixedLayout = true;
    for (int k = 0; k < kConfigCsvColumnCount && count > 0; ++k)
        fixedLayout &=
            kCsvColumns[k].Padded ? widths[k] - shortest[k] <= kMaxPadding : shortest[k] == widths[k];
    size_t lineMost = keyWidth + 1 + kConfigCsvColumnCount + 1;
    for (size_t width : widths) lineMost += width;
    const size_t blockStart = out.size();
    out.resize(blockStart + static_cast<size_t>(count) * lineMost + 2);
    char* at = out.data() + blockStart;
    std::string blankLine(lineMost, ' ');
    std::array<size_t, kConfigCsvColumnCount> offsets{};
    for (size_t k = 0, offset = keyWidth + 1; k < offsets.size(); offset += widths[k] + 1, ++k) {
        offsets[k] = offset;
        if (k + 1 < offsets.size()) blankLine[offset + widths[k]] = ',';
    }
    blankLine[lineMost - 2] = '\r';
    blankLine[lineMost - 1] = '\n';
    for (int n = 1; n <= count; ++n) {
        const size_t first = static_cast<size_t>(n - 1) * kConfigCsvColumnCount;
        if (fixedLayout) {
            std::memcpy(at, blankLine.data(), lineMost);
            char* key = std::copy_n("CH", 2, at);
            key = std::to_chars(key, key + 12, n).ptr;
            std::copy_n("=,", 2, key);
            for (int k = 0; k < kConfigCsvColumnCount; ++k) {
                const std::string_view field = arena.Field(first + k);
                std::memcpy(at + offsets[k], field.data(), field.size());
            }
            at += lineMost;
            continue;
        }
        char* const key = at;
        at = std::copy_n("CH", 2, at);
        at = std::to_chars(at, at + 12, n).ptr;
        at = std::copy_n("=,", 2, at);
        at = std::fill_n(at, key + keyWidth + 1 - at, ' ');
        for (int k = 0; k < kConfigCsvColumnCount; ++k) {
            if (k > 0) *at++ = ',';
            const std::string_view field = arena.Field(first + k);
            at = std::copy(field.begin(), field.end(), at);
            if (kCsvColumns[k].Padded && field.size() < widths[k])
                at = std::fill_n(at, std::min(widths[k] - field.size(), kMaxPadding), ' ');
        }
        at = std::copy_n("\r\n", 2, at);
    }
    at = std::copy_n("\r\n", 2, at);
    out.resize(static_cast<size_t>(at - out.data()));
}

std::string ConfigCsvSectionLine(const TConnection& connection) {
    return "[" + SafeConnectionLine(connection) + "]";
}

std::vector<std::string> ConfigCsvConnectionFields(const TConnection& connection) {
    return ConnectionLineFields(SafeConnection(connection));
}

std::vector<std::string> ConfigCsvChannelFields(TChannelRecord& channel) {
    TFieldArena arena(1);
    AddChannelFields(channel, arena);
    std::vector<std::string> fields;
    fields.reserve(kConfigCsvColumnCount);
    for (size_t k = 0; k < kConfigCsvColumnCount; ++k) fields.push_back(TrimText(arena.Field(k)));
    return fields;
}

std::string_view ConfigCsvColumnHeader(int column) {
    return column >= 1 && column < kConfigCsvColumnCount ? kCsvColumns[static_cast<size_t>(column)].Header
                                                         : "";
}

std::string BuildConfigCsvText(std::vector<TConnection>& table, int count) {
    std::string text;
    count = std::min<int>(count, static_cast<int>(table.size()) - 1);
    size_t channels = 0;
    for (int i = 1; i <= count; ++i) channels += static_cast<size_t>(std::max<int>(table[i].ChannelCount, 0));
    text.reserve(channels * 400 + static_cast<size_t>(std::max(count, 0)) * 1024);
    for (int i = 1; i <= count; ++i) AppendConfigCsvBlock(table[i], text);
    return text;
}

bool ReplaceFileText(const std::string& fileName, const std::string& text, std::string& reason, bool* newFile) {
    reason.clear();
    // The configuration loaded is the save's own file; any other file the program holds open is refused.
    const TWriteOutcome outcome = WriteWholeFile(fileName, text, KindHolder(THeldKind::Configuration));
    if (newFile) *newFile = outcome.NewFile;
    reason = FileWriteReason(outcome);
    return outcome.ok();
}

std::string ConfigBackupName(const std::string& fileName, double dateTime) {
    return fileName + "." + FormatDateTimeYmdHms(dateTime);
}

TConfigCsvWrite SaveConfigCsvWithBackup(const std::string& fileName, TConfiguration& configuration,
                                        double now) {
    TConfigCsvWrite result;
    result.BackupName = ConfigBackupName(fileName, now);
    const QString target = QFile::decodeName(fileName.c_str());
    result.HadFile = QFile::exists(target);
    if (result.HadFile) {
        const QString backup = QFile::decodeName(result.BackupName.c_str());
        std::string bytes;
        int error = 0;
        TWriteOutcome copied;
        if (!QFile::exists(backup)) {
            if (ReadWholeFile(fileName, bytes, error, {.MayBeEmpty = true}) != TReadOpeningStatus::Opened) {
                copied.Step = TWriteStep::Create;
                copied.Error = error;
                copied.FileName = result.BackupName;
            } else {
                copied = WriteWholeFile(result.BackupName, bytes);
            }
        }
        if (!copied.ok()) {
            result.BackupFailed = true;
            result.Reason = SystemReason(copied.Error);
            return result;
        }
    }
    const std::string text = ConfigCsvTextToSave(fileName, configuration);
    if (!ReplaceFileText(fileName, text, result.Reason)) return result;
    result.Written = true;
    RememberConfigurationAsLoaded(configuration, fileName, &text);
    return result;
}

}  // namespace qor
