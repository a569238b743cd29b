/*
 * Turns one channel record into the fixed list of lines shown for it, each a label directly
 * followed by its value. Small helpers format one line apiece for texts, floating-point numbers,
 * integers and the group flags. The order of the returned list is the order of the lines, and
 * their number has to match kChannelPropertyLineCount.
 */
#include "signals/ChannelPropertyLines.h"

#include <cstdio>

#include "datasources/ChannelHeaderFields.h"

namespace qor {

namespace {

// A text line cut to the label's length plus the width of its field.
std::string capped(const char* label, const std::string& value, size_t cap) {
    // The cap counts bytes and includes the label: "Unit:" takes 5 of its 17 and leaves 12 for the
    // value.
    std::string line = std::string(label) + value;
    if (line.size() > cap) line.resize(cap);
    return line;
}

// `format` must take exactly one double. The buffer holds even the largest double with nine
// decimals, about 320 characters.
std::string formatted(const char* label, const char* format, double value) {
    char text[512];
    std::snprintf(text, sizeof text, format, value);
    return std::string(label) + text;
}

std::string number(const char* label, long long value) {
    return std::string(label) + std::to_string(value);
}

// "0x" and four hexadecimal digits, zero-padded.
std::string groupFlags(uint16_t flags) {
    // "%4x" pads with blanks, which the loop turns into zeros: 0x1f becomes "0x  1f" and then
    // "0x001f". A 16-bit value never needs more than four digits.
    char text[16];
    std::snprintf(text, sizeof text, "0x%4x", flags);
    std::string s = text;
    for (char& c : s)
        if (c == ' ') c = '0';
    return "GFlag:" + s;
}

}  // namespace

std::vector<std::string> ChannelPropertyLines(const TChannelRecord& c) {
    // A channel id of 0 leaves the "beginchannel:" line without a value.
    const uint32_t beginChannel = GetChannelId(c);
    // The record carries no target value and no x offset of its own; both show as 0.
    constexpr double kTarget = 0;
    // Being 0, this leaves the "xoffset:" line with its label alone, while the target is written
    // out as "Target:0.000".
    constexpr double kXOffset = 0;
    // Decimal and Area go through int8_t, so a byte of 255 shows as -1. Expressions is the one
    // text without a cap.
    return {
        capped("Field:", c.Field, 51),
        capped("Unit:", c.Unit, 17),
        formatted("Offset:", "%.6f", c.Offset),
        formatted("Gain:", "%.9f", c.Gain),
        capped("Type:", c.Type, 12),
        number("Len:", c.Len),
        number("Decimal:", static_cast<int8_t>(c.Dec)),
        capped("Group:", c.Group, 22),
        groupFlags(c.GFlag),
        number("Stat:", c.I),
        number("Rate:", c.Rate),
        capped("ModbusAdr:", c.ModbusAdr, 17),
        number("Alarm:", c.ALM),
        formatted("HH:", "%.3f", c.HH),
        formatted("HI:", "%.3f", c.HI),
        formatted("Target:", "%.3f", kTarget),
        formatted("LO:", "%.3f", c.LO),
        formatted("LL:", "%.3f", c.LL),
        formatted("Max:", "%.3f", c.Max),
        formatted("Min:", "%.3f", c.Min),
        number("Trend:", c.Trend),
        number("Operation:", c.Opr),
        number("spotCheck:", c.sChk),
        number("Area:", static_cast<int8_t>(c.Area)),
        number("FramePosRecv:", c.RawOffset),
        number("Bit:", c.BitNumber),
        formatted("Header:", "%.3f", c.HeadM),
        formatted("Tail:", "%.3f", c.TailM),
        capped("TableName:", c.TableName, 138),
        capped("TableNote:", c.TableNote, 130),
        capped("CodeA:", c.CodeA, 21),
        capped("NameA:", c.NameA, 56),
        capped("CodeB:", c.CodeB, 21),
        capped("NameB:", c.NameB, 56),
        capped("CodeC:", c.CodeC, 21),
        capped("NameC:", c.NameC, 86),
        capped("id:", c.Id, 13),
        "Expressions:" + c.Expressions,
        beginChannel == 0 ? std::string("beginchannel:") : number("beginchannel:", beginChannel),
        capped("channel_offset:", GetChannelOffsetText(c), 47),
        kXOffset == 0 ? std::string("xoffset:") : formatted("xoffset:", "%.3f", kXOffset),
    };
}

}  // namespace qor
