/*
 * Translates a connection between its stored record, the texts of the editor and the
 * comma-separated line that is saved. ConnectionFieldsFromRecord fills the texts,
 * ConnectionKindView says which controls, captions, hints and lists go with the kind, and
 * ConStrCalc corrects the texts and joins them into the line. Numbers are read through the rules
 * of ConnectionEditChecks, which in turn asks ConnectionKindView which fields a kind uses, so the
 * two depend on each other. DuplicateChannelReport and Dlt645Table stand apart: one lists channels
 * that share a text, the other supplies a fixed table of meter values.
 */
#include "signals/config/ConnectionEditModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>

#include "datasources/MessageBoxHook.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "signals/config/ConfigDialogTexts.h"
#include "signals/config/ConnectionEditChecks.h"

namespace qor {

// The position in this list is the SwapIndex of the fields and also the index into kSwapLetters,
// so both lists need the same length and order. Index 1 here is the letter "S" that ConStrCalc
// writes behind the kind.
const std::vector<std::string> kSwapItems = {
    "0:No swap", "1:Swap analog by high to low byte, such as S7",
    "2:Swap analog and string by register(2Bytes), such as Modbus",
    "3:Swap analog string and bool by register(2Bytes), such as drive CU320,Modbus block", "4:P"};

// The numbers have gaps (14, 16, 43 to 45, 47 to 49 and 64), so a position in the list is not a
// kind: kind 15 stands at position 14. Look a kind up by its number, not by indexing.
const std::vector<TConnectionKindInfo> kConnectionKinds = {
    {0, "S7-400 high speed by IP (time base may be 2 ms) packet"},
    {1, "S7-400/300/FM458 variable address access by ISO [Read/Write PLC]"},
    {2, "Profinet for simotion and other driver"},
    {3, "S7-400/300 variable address access by MPI/DP [Read/Write PLC]"},
    {4, "MITSUBISHI MC format 4 (RS232)"},
    {5, "EtherCAT"},
    {6, "S7-300 high speed by IP (time base may be 10 ms) packet"},
    {7, "GDM (Global Data Memory)"},
    {8, "Profinet for S7-300/400/1500"},
    {9, "Profinet for TDC"},
    {10, "DL/T645-2007 (RS485)"},
    {11, "Reflective memory (RFM) block [Read/Write PLC]"},
    {12, "OPC Automation"},
    {13, "OPC Com [Read/Write PLC]"},
    {15, "ADS [Read/Write PLC]"},
    {17, "MITSUBISHI MELSEC-QnA 3E (Ethernet)"},
    {18, "SRTP (Service Request Transfer Protocol) [Read/Write PLC]"},
    {19, "S7-200smart variable address access by IP"},
    {20, "Windows TCP, the server as TCP server"},
    {21, "S7-300/400 FM458/TDC DB variable address access by IP [Read/Write PLC]"},
    {22, "Ethernet/IP (one server address, one connection)"},
    {23, "Modbus variable access [Read/Write PLC]"},
    {24, "Windows TCP, the server as TCP client"},
    {25, "UDP"},
    {26, "EGD (Ethernet Global Data)"},
    {27, "S7-300/400/1200/1500 FM458/TDC DB variable address access by IP [Read/Write PLC]"},
    {28, "ModbusTCP memory block"},
    {29, "Ethernet/IP backplane [Read/Write PLC]"},
    {30, "SNPX [Read/Write PLC]"},
    {31, "ModbusTCP variable access [Read/Write PLC]"},
    {32, "Kernel UDP"},
    {33, "RS232 [Read/Write PLC]"},
    {34, "Send data to PLC by UDP"},
    {35, "Realtime data file"},
    {36, "Realtime Ethernet"},
    {37, "Logical signals"},
    {38, "iba data"},
    {39, "the third party data"},
    {40, "Profinet any controller or device"},
    {41, "CAN"},
    {42, "Tc-net (kernel UDP to a multicast group)"},
    {46, "Windows UDP, text, the separator is comma"},
    {50, "TCP packet for 0.0625 ms (16 kHz)"},
    {51, "TCP packet for 0.0625 ms (16 kHz)"},
    {52, "RS232 packet"},
    {53, "WebSocket"},
    {54, "S7-400/300 ISO transport connection"},
    {55, "UDP packet for 0.05 ms (20 kHz)"},
    {56, "Realtime Ethernet packet for 0.05 ms (20 kHz)"},
    {57, "mqtt"},
    {58, "OPC UA"},
    {59, "Ethernet/IP backplane block"},
    {60, "PCI/PCIe memory"},
    {61, "TCnet"},
    {62, "Ethernet/IP backplane (3rd)"},
    {63, "Ethernet/IP backplane block (3rd)"},
    {65, "EtherCAT slave"},
    {66, "Ethernet/IP (one server address, several connections)"},
    {67, "Reflective memory (RFM) variable address"},
    {68, "UDP with variable address"},
    {69, "USB HID"},
};

namespace {

constexpr int kProfinetNameKey = 314;  // "Profinet Device name can not be empty string!"
constexpr std::string_view kSwapLetters[] = {"", "S", "W", "A", "P"};

// The controls a kind enables beyond those every kind has: I data source IP, S CPU slot, M MAC, P access
// path, D MPI/DP address, T station address, B baud rate, K DB, O OPC server, F Modbus function and start.
struct TKindControls {
    int Kind;
    const char* Controls;
};
// Each letter switches on one control and their order doesn't matter. Kind 27 with "IST" has the
// data source IP, the CPU slot and the station address. The letters also decide which fields are
// checked: "F" on kind 28 brings in the rule for the Modbus start.
constexpr TKindControls kKindControls[] = {
    {0, "IS"},     {1, "SM"},  {2, "M"},    {3, "SDP"}, {4, "TB"},  {5, "MPK"}, {6, "I"},    {8, "IS"},
    {10, "B"},     {12, "IO"}, {13, "IO"},  {15, "O"},  {17, "I"},  {18, "I"},  {19, "I"},   {20, "I"},
    {21, "IS"},    {22, "I"},  {23, "TB"},  {24, "I"},  {25, "I"},  {26, "I"},  {27, "IST"}, {28, "ITF"},
    {29, "IP"},    {30, "B"},  {31, "IT"},  {32, "I"},  {33, "B"},  {34, "I"},  {36, "I"},   {40, "ISP"},
    {41, "STDBK"}, {42, "I"},  {50, "I"},   {51, "I"},  {52, "B"},  {54, "M"},  {55, "I"},   {56, "I"},
    {58, "SOB"},   {59, "IP"}, {60, "MPK"}, {61, "MP"}, {62, "IP"}, {63, "IP"}, {65, "MK"},  {66, "I"},
    {68, "I"},     {69, "O"},
};

// A kind without an entry, such as 7 or 9, gives an empty view, so it gets none of the extra
// controls. The views point at string literals and stay valid for the whole run.
std::string_view ControlsOf(int kind) {
    for (const TKindControls& entry : kKindControls)
        if (entry.Kind == kind) return entry.Controls;
    return {};
}

bool IsOneOf(int kind, std::initializer_list<int> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

std::string Label(int key) {
    return ConfigDialogText(LangSection::Label, key);
}

// A comma inside a text would shift every later field of the line by one, and a line break would
// cut the line in two. The characters are dropped rather than replaced, so "a,b[1]" becomes "ab1".
std::string LineText(const std::string& text) {
    std::string result;
    for (char c : text)
        if (c != ',' && c != '[' && c != ']' && c != '\r' && c != '\n') result += c;
    return result;
}

std::string Ipv4Text(const std::array<uint8_t, 4>& a) {
    // to_string takes each byte as an int and so writes its number; appending the uint8_t itself
    // would add a character with that code.
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]);
}

bool StartsWithHexPrefix(const std::string& text) {
    // The prefix must be the very first characters, so callers trim the text beforehand. A sign in
    // front, as in "-0x10", makes it count as not hexadecimal.
    return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

// Expects text already in lower case, as DuplicateChannelReport passes it. The word may stand
// anywhere, so "spare_12" counts as well.
bool IsSpareText(const std::string& lower) {
    // "备用" in the GBK code page of the channel texts.
    return lower.find("\xb1\xb8\xd3\xc3") != std::string::npos || lower.find("spare") != std::string::npos;
}

}  // namespace

TConnectionFields ConnectionFieldsFromRecord(const TConnection& c) {
    TConnectionFields f;
    f.Port = std::to_string(c.Number);
    f.Channels = std::to_string(c.ChannelCount);
    f.TimeBase = FormatDialogNumber("%.10f", c.PeriodMs, TNumberKind::Real);
    f.PlcIp = c.PlcAddress;
    f.PlcMac = c.PlcMac;
    f.AccessPath = c.AccessPath;
    f.OpcServer = c.OpcServer;
    f.RetransmitIp = Ipv4Text(c.RetransmitAddress);
    f.GotoIp = Ipv4Text(c.GotoAddress);
    f.RetransmitInterval = std::to_string(c.RetransmitInterval);
    f.Kind = std::to_string(c.Kind);
    f.Db = std::to_string(c.DbNumber);
    // Caps a stored swap mode at the last entry of kSwapItems, so a record holding 7 shows item 4
    // instead of pointing past the list.
    f.SwapIndex = std::min<int>(c.SwapMode, static_cast<int>(kSwapItems.size()) - 1);
    f.Note = c.Note;
    f.ServerIp = c.ServerAddress;
    f.BaudRate = c.BaudRate;
    f.ModbusFunction = c.ModbusFunction;
    f.ModbusStart = c.ModbusStart;
    f.SlotIndex = c.CpuSlot;
    f.MpiAddress = std::to_string(c.MpiAddress);
    f.StationAddress = std::to_string(c.StationAddress);
    return f;
}

// Keeps the notation the user chose and rewrites the number itself: "0x001F" becomes "0x1f" and
// "007" becomes "7". ConStrCalc stores this form, and ConnectionEnterText offers it when Enter is
// pressed.
std::string NormalizePortText(const std::string& text) {
    const std::string trimmed = TrimText(text);
    char result[32];
    const auto value =
        static_cast<long long>(TypedNumber(trimmed, ConnectionFieldRule(&TConnectionFields::Port)));
    if (StartsWithHexPrefix(trimmed)) {
        std::snprintf(result, sizeof result, "0x%x", static_cast<unsigned>(value));
        return result;
    }
    return std::to_string(std::llabs(value));
}

std::string PortHexText(const std::string& text) {
    char result[32];
    const auto value =
        static_cast<long long>(TypedNumber(text, ConnectionFieldRule(&TConnectionFields::Port)));
    // Pads with zeros to eight hexadecimal digits, so 31 reads "0x0000001f". The buffer would also
    // hold the sixteen digits of a full 64-bit value.
    std::snprintf(result, sizeof result, "0x%08llx", std::llabs(value));
    return result;
}

// Builds the line from the texts and corrects those texts on the way, so after a true result the
// caller's fields match what the line holds. The one refusal, a kind 8 connection with a blank
// note, comes before anything else is touched: on false both f and line are as they were.
bool ConStrCalc(TConnectionFields& f, std::string& line, std::string& refusal) {
    refusal.clear();
    if (TypedConnectionKind(f) == 8 && TrimText(f.Note).empty()) {
        refusal = MessageBoxText(LangSection::Label, kProfinetNameKey);
        return false;
    }
    f.Port = NormalizePortText(f.Port);
    const auto channels =
        static_cast<int>(TypedNumber(f.Channels, ConnectionFieldRule(&TConnectionFields::Channels)));
    // A number of channels outside the range is moved to the nearest limit without a message; a
    // text that is already in range stays as typed.
    if (channels < 1) f.Channels = "1";
    if (channels > kMaxEditorChannels) f.Channels = std::to_string(kMaxEditorChannels);
    // The time base keeps what the user typed when the loader takes it, so that 0.05 ms stays 0.05 ms.
    const double period = TypedNumber(f.TimeBase, ConnectionFieldRule(&TConnectionFields::TimeBase));
    // Written as a negated comparison so that a NaN, for which every comparison is false, also
    // ends at the lowest period. The test period < kMinEditorPeriodMs would let it through.
    if (!(period >= kMinEditorPeriodMs)) f.TimeBase = "0.01";
    if (period > kMaxEditorPeriodMs) f.TimeBase = "86400000.0";
    // The reader drops every character but digits and "." from the time base: a sign or an exponent is
    // written out as plain decimals, so that 1e1 ms stays 10 ms.
    double typedPeriod = 0;
    if (TrimText(f.TimeBase).find_first_not_of("0123456789.") != std::string::npos &&
        StrictStrToDouble(TrimText(f.TimeBase), typedPeriod))
        f.TimeBase = DoubleFixedText(typedPeriod, 0);  // the shortest plain form of the value
    // Port is not in the list because NormalizePortText has just rebuilt it from a number. The
    // time base has to be rewritten before this loop and the loop has to run before the join,
    // since the line is made from the cleaned texts.
    for (std::string* text :
         {&f.TimeBase, &f.PlcIp, &f.Kind, &f.Note, &f.ServerIp, &f.Db, &f.BaudRate, &f.ModbusFunction,
          &f.ModbusStart, &f.PlcMac, &f.AccessPath, &f.MpiAddress, &f.StationAddress, &f.OpcServer,
          &f.RetransmitIp, &f.GotoIp, &f.RetransmitInterval})
        *text = LineText(*text);
    // A list without a selection usually reports -1, which becomes 0 here and adds no letter. The
    // upper limit keeps the index inside kSwapLetters.
    const int swap = std::clamp(f.SwapIndex, 0, static_cast<int>(std::size(kSwapLetters)) - 1);
    // A field is known by its position alone, so an empty one still needs its commas and the order
    // can't change. Number 3 with 64 channels, 10 ms, no data source address, kind 27 and swap
    // index 1 starts as "3,64CH,10ms,,27S,".
    line = f.Port + "," + TrimText(f.Channels) + "CH," + TrimText(f.TimeBase) + "ms," + f.PlcIp + "," +
           TrimText(f.Kind) + std::string(kSwapLetters[swap]) + "," + f.Note + "," + f.ServerIp + "," +
           std::to_string(std::max(f.SlotIndex, 0)) + "," + f.Db + "," + TrimText(f.BaudRate) + "," +
           f.ModbusFunction + "," + f.ModbusStart + "," + f.PlcMac + "," + f.AccessPath + "," + f.MpiAddress +
           "," + f.StationAddress + "," + TrimText(f.OpcServer) + "," + TrimText(f.RetransmitIp) + "," +
           TrimText(f.GotoIp) + "," + TrimText(f.RetransmitInterval);
    return true;
}

std::string DuplicateChannelReport(const TConnection& connection, bool fieldTexts) {
    // Channels count from 1 and slot 0 is unused, hence size - 1. An empty vector gives a count of
    // -1, which the max below turns into a list of one slot, and both loops are skipped.
    const int count =
        std::min<int>(connection.ChannelCount, static_cast<int>(connection.Channels.size()) - 1);
    // The channels of each text (but for case) in ascending order, so that 30,000 channels are compared in
    // one pass rather than pair by pair.
    std::unordered_map<std::string, std::vector<int>> channelsOfText;
    // For each channel, the list of all channels with its text, or null when the text is empty or
    // marks a spare. The pointers survive later insertions because an unordered_map never moves
    // its elements, even when it rehashes.
    std::vector<const std::vector<int>*> sameText(static_cast<size_t>(std::max(count, 0)) + 1, nullptr);
    for (int n = 1; n <= count; ++n) {
        const TChannelRecord& ch = connection.Channels[n];
        const std::string lower = LowerAscii(fieldTexts ? ch.Field : ch.Name);
        if (lower.empty() || IsSpareText(lower)) continue;
        std::vector<int>& channels = channelsOfText[lower];
        channels.push_back(n);
        sameText[n] = &channels;
    }
    std::string report;
    char line[128];
    for (int a = 1; a <= count; ++a) {
        // The last channel of a group has no later partner, so it writes nothing, not even the
        // blank line that closes a block. This also skips every text that occurs once.
        if (sameText[a] == nullptr || sameText[a]->back() == a) continue;
        const TChannelRecord& ch = connection.Channels[a];
        // The list is ascending, so upper_bound finds the first partner after a and each pair is
        // reported once. If channels 2, 5 and 9 share a text, the block of 2 names 5 and 9, the
        // block of 5 names 9, and 9 has none.
        for (auto c = std::upper_bound(sameText[a]->begin(), sameText[a]->end(), a); c != sameText[a]->end();
             ++c) {
            std::snprintf(line, sizeof line, "[%d:%d] = [%d:%d] ", connection.Number, a, connection.Number,
                          *c);
            // The name is appended outside the fixed buffer, so its length doesn't matter. It is
            // the text of channel a in its own case; the partner's may differ in case.
            report += line + (fieldTexts ? ch.Field : ch.Name) + "\r\n";
        }
        report += "\r\n";
    }
    return report;
}

// Sets the general captions and hints first and then overwrites them for particular kinds, so a
// later assignment wins. Keep the general value of a member above its exceptions when adding a
// kind.
TConnectionKindView ConnectionKindView(int kind) {
    TConnectionKindView v;
    const std::string_view controls = ControlsOf(kind);
    auto has = [controls](char c) { return controls.find(c) != std::string_view::npos; };
    v.PlcIp = has('I');
    v.Slot = has('S');
    v.Mac = has('M');
    v.AccessPath = has('P');
    v.MpiAddress = has('D');
    v.Station = has('T');
    v.BaudRate = has('B');
    v.Db = has('K');
    v.OpcServer = has('O');
    v.Modbus = has('F');

    // The lists of kinds below don't overlap, so each kind gets at most one caption in place of
    // this one. A kind added to two of them would take the later.
    v.PortCaption = Label(51);
    if (kind == 11) v.PortCaption = Label(301);
    if (kind == 41) v.PortCaption = Label(kTextCanBeginningId);
    if (IsOneOf(kind, {4, 10, 23, 30, 33, 52})) v.PortCaption = Label(302);
    if (IsOneOf(kind,
                {1, 2, 3, 5, 8, 12, 13, 15, 22, 28, 31, 35, 37, 38, 39, 40, 54, 58, 60, 65, 66, 67, 69}))
        v.PortCaption = Label(353);
    if (kind == 26) v.PortCaption = Label(kTextExchangeId);
    if (kind == 36 || kind == 56) v.PortCaption = Label(kTextPublisherVariableId);
    if (kind == 9) v.PortCaption = Label(kTextProfinetDeviceNumber);
    if (kind == 42) v.PortCaption = Label(kTextPlcNoBlockNo);

    v.OpcCaption = Label(kTextOpcServer);
    v.OpcHint = "<=80char";
    if (kind == 12 || kind == 13) {
        v.OpcCaption = Label(356);
        v.OpcDefault = "RSLinx OPC Server";
    }
    if (kind == 15) {
        v.OpcCaption = Label(kTextAmsNetId);
        v.OpcDefault = "5.18.102.6.1.1:801";
    }

    v.SlotCaption = Label(270);
    v.SlotNote = "0: S7-300   1: S7-400   2: S7-1500";
    v.MpiCaption = Label(294);
    // The range the MPI/DP address field is checked by.
    v.MpiNote = NumberRangeText(ConnectionFieldRule(&TConnectionFields::MpiAddress));
    v.DbCaption = Label(kTextS7Db);
    v.BaudCaption = Label(250);
    if (kind == 5) v.DbCaption = Label(kTextPublisherVariableId);
    if (kind == 8) {
        v.SlotCaption = Label(kTextUpdateTime);
        v.SlotNote = "1  2  4  8  16  32  64  128  256";
    }
    if (kind == 40) v.SlotCaption = Label(75);
    if (kind == 41) {
        v.SlotCaption = Label(kTextCanIdAmount);
        v.MpiCaption = Label(kTextCanDeviceIndex);
        v.DbCaption = Label(kTextCanChannel);
    }
    if (kind == 58) {
        v.SlotCaption = Label(kTextNamespace);
        v.BaudCaption = Label(kTextMinimumSamplingInterval);
    }
    if (kind == 65) v.DbCaption = Label(790);
    // The comma operator puts both clears under the one condition. It must follow the assignments
    // above, as it removes the general notes again: kind 3 has a slot and an MPI/DP address, yet
    // ends with both notes empty.
    if (!IsOneOf(kind, {5, 8, 40, 41, 58, 65})) v.SlotNote.clear(), v.MpiNote.clear();

    v.ServerCaption = Label(57);
    v.ServerExample = "192.168.0.100";
    v.MacCaption = Label(280);
    v.MacExample = "00-1B-1B-00-00-01";
    v.AccessPathCaption = Label(292);
    v.AccessPathExample = "S7ONLINE";
    v.AccessPathHint = "<=17char";
    v.NoteCaption = Label(56);
    v.NoteHint = "<=63char";
    // Index 1 is the "S" swap. AccessPathIsAddress turns on the address rule in
    // ConnectionEditChecks, but only together with the access path control, which kind 40 has and
    // kind 8 does not.
    if (kind == 8 || kind == 40) {
        v.NoteCaption = Label(313);
        v.NoteHint = "=18char";
        v.ForcedSwapIndex = 1;
        v.AccessPathCaption = Label(786);
        v.AccessPathIsAddress = true;
        v.AccessPathExample = "192.168.0.10";
        v.AccessPathHint.clear();
    }
    if (kind == 9) v.NoteCaption = Label(313);
    if (kind == 12 || kind == 13) v.NoteCaption = Label(355);
    // The server address and OPC server fields take on a new meaning here. The captions and
    // examples have to agree with the USB id rules that ConnectionEditChecks applies to the same
    // two fields for this kind.
    if (kind == 69) {
        v.NoteCaption = Label(kTextProductName);
        v.NoteHint.clear();
        v.ServerCaption = Label(kTextVendorId);
        v.OpcCaption = Label(kTextProductId);
        v.ServerExample = v.OpcHint = "Word, Hexadecimal";
    }

    v.StationCaption = Label(303);
    if (kind == 4) v.StationCaption = ConfigDialogText(LangSection::Popu, 30);
    if (kind == 41) v.StationCaption = Label(kTextCanWorkMode);
    if (kind == 27) v.StationCaption = "PDU";

    // The examples use the "0x" form that memoryRule accepts for both fields. The block length
    // 0x80000 is 524288 and may not be 0, while the base address may.
    if (kind == 60) {
        v.MacCaption = Label(kTextPciBaseAddress);
        v.MacExample = "0xFC200000";
        v.AccessPathCaption = Label(kTextPciBlockLength);
        v.AccessPathExample = "0x80000";
        v.DbCaption = Label(kTextRegisterBytes);
    }
    if (kind == 5) {
        v.AccessPathCaption = Label(785);
        v.AccessPathExample = "01-0E-CF-00-00-00";
        v.AccessPathHint.clear();
    }
    // "0 or 1" states the same range as the rule for the PlcMac field of this kind, so the two
    // have to change together. The block length follows the memory rule of kind 60.
    if (kind == 61) {
        v.MacCaption = Label(kTextTcnetCardNumber);
        v.MacExample = "0 or 1";
        v.AccessPathCaption = Label(kTextTcnetBlockLength);
        v.AccessPathExample = "0x40000";
    }
    if (kind == 27)
        v.PduLines = {"0: 240 Bytes  S7-300 / 400 / 1200 / 1500", "1: 480 Bytes  S7-400 / 1500",
                      "2: 960 Bytes  S7-1500"};
    // Index 0 adds no swap letter to the line, and the list is disabled so that the user can't
    // pick another.
    if (kind == 12 || kind == 13) {
        v.SwapEnabled = false;
        v.ForcedSwapIndex = 0;
    }
    // Keep these items to digits only. A unit in the first one would make serialBaudRate take the
    // list for fixed choices and leave the typed rate unchecked.
    if (IsOneOf(kind, {4, 10, 23, 30, 33, 52}))
        v.BaudItems = {"50",      "75",      "100",     "110",     "134",    "150",     "300",     "600",
                       "1200",    "1800",    "2400",    "3600",    "4000",   "4800",    "7200",    "9600",
                       "14400",   "16000",   "19200",   "28800",   "38400",  "51200",   "56000",   "57600",
                       "64000",   "76800",   "115200",  "128000",  "153600", "230400",  "250000",  "256000",
                       "460800",  "500000",  "576000",  "614400",  "921600", "1000000", "1200000", "1228800",
                       "1500000", "1562500", "2000000", "3000000", "3125000"};
    if (kind == 41) {
        v.BaudItems = {"10k bps",  "20k bps",   "40k bps",    "50k bps",    "80k bps",   "100k bps",
                       "125k bps", "200k bps",  "250k bps",   "400k bps",   "500k bps",  "666k bps",
                       "800k bps", "1000k bps", "33.33k bps", "66.66k bps", "83.33k bps"};
        // Counted from 0, item 8 is "250k bps". Inserting a rate before it would shift the
        // selection to another one.
        v.BaudSelected = 8;
    }
    if (kind == 58) {
        v.BaudItems = {"1000ms", "200ms", "100ms", "10ms"};
        v.BaudSelected = 0;
    }
    // The serial kinds that got the baud rates above, except 52, which has the list but not the
    // note.
    v.SerialNote = IsOneOf(kind, {4, 10, 23, 30, 33});
    return v;
}

// The rows are made once, on the first call, and the reference stays valid until the program ends.
// In every row the byte count is the number of X digits divided by two and rounded up: "XXX.XXX"
// has six digits and 3 bytes, "X.XX" has three and 2.
const std::vector<TDlt645Row>& Dlt645Table() {
    static const std::vector<TDlt645Row> table = [] {
        std::vector<TDlt645Row> rows;
        auto add = [&rows](std::string code, const char* format, int bytes, const char* unit,
                           std::string name) {
            rows.push_back({std::move(code), format, bytes, unit, std::move(name)});
        };
        add("00000000", "XXXXXX.XX", 4, "kWh", "(当前)组合有功总电能");
        add("00010000", "XXXXXX.XX", 4, "kWh", "(当前)正向有功总电能");
        add("00020000", "XXXXXX.XX", 4, "kWh", "(当前)反向有功总电能");
        add("00090000", "XXXXXX.XX", 4, "kVAh", "(当前)正向视在总电能");
        add("000A0000", "XXXXXX.XX", 4, "kVAh", "(当前)反向视在总电能");
        const char* phases[] = {"A", "B", "C"};
        // The sixth digit of the code is the phase, counted from 1, so A, B and C give 02010100,
        // 02010200 and 02010300. The loops below build their codes the same way.
        for (int p = 0; p < 3; ++p)
            add("02010" + std::to_string(p + 1) + "00", "XXX.X", 2, "V", std::string(phases[p]) + "相电压");
        for (int p = 0; p < 3; ++p)
            add("02020" + std::to_string(p + 1) + "00", "XXX.XXX", 3, "A", std::string(phases[p]) + "相电流");
        const struct {
            const char* Code;
            const char* Unit;
            const char* Name;
        } powers[] = {{"0203", "kW", "有功功率"}, {"0204", "kvar", "无功功率"}, {"0205", "kVA", "视在功率"}};
        for (const auto& power : powers) {
            // The total has 00 where the phases have 01 to 03, so active power gives 02030000 and
            // then 02030100 to 02030300.
            add(std::string(power.Code) + "0000", "XX.XXXX", 3, power.Unit, std::string("总") + power.Name);
            for (int p = 0; p < 3; ++p)
                add(std::string(power.Code) + "0" + std::to_string(p + 1) + "00", "XX.XXXX", 3, power.Unit,
                    std::string(phases[p]) + "相" + power.Name);
        }
        add("02060000", "X.XXX", 2, "", "总功率因数");
        for (int p = 0; p < 3; ++p)
            add("02060" + std::to_string(p + 1) + "00", "X.XXX", 2, "",
                std::string(phases[p]) + "相功率因数");
        for (int p = 0; p < 3; ++p)
            add("02070" + std::to_string(p + 1) + "00", "XXX.X", 2, "°", std::string(phases[p]) + "相相角");
        for (int p = 0; p < 3; ++p)
            add("02080" + std::to_string(p + 1) + "00", "XX.XX", 2, "%",
                std::string(phases[p]) + "相电压波形失真度");
        for (int p = 0; p < 3; ++p)
            add("02090" + std::to_string(p + 1) + "00", "XX.XX", 2, "%",
                std::string(phases[p]) + "相电流波形失真度");
        char code[32];
        for (const char* quantity : {"A", "B"})
            for (int p = 0; p < 3; ++p)
                for (int order = 1; order <= 21; ++order) {
                    // The order goes into the code in hexadecimal but into the name in decimal:
                    // order 21 of phase A voltage is 020A0115. Two quantities, three phases and 21
                    // orders make 126 rows. add takes a std::string, so the buffer can be reused
                    // at once.
                    std::snprintf(code, sizeof code, "020%s%02d%02X", quantity, p + 1, order);
                    add(code, "XX.XX", 2, "%",
                        std::string(phases[p]) + "相" + (quantity[0] == 'A' ? "电压" : "电流") +
                            std::to_string(order) + "次谐波含量");
                }
        const struct {
            const char* Format;
            int Bytes;
            const char* Unit;
            const char* Name;
        } variables[] = {{"XXX.XXX", 3, "A", "零线电流"},
                         {"XX.XX", 2, "Hz", "电网频率"},
                         {"XX.XXXX", 3, "kW", "一分钟有功总平均功率"},
                         {"XX.XXXX", 3, "kW", "当前有功需量"},
                         {"XX.XXXX", 3, "kvar", "当前无功需量"},
                         {"XX.XXXX", 3, "kVA", "当前视在需量"},
                         {"XXX.X", 2, "°C", "表内温度"},
                         {"X.XX", 2, "V", "时钟电池电压"},
                         {"X.XX", 2, "V", "停电抄表电池电压"},
                         {"XXXXXXXX", 4, "min", "内部电池工作时间"}};
        // The code follows from the position in the list above, from 02800001 to 0280000A for the
        // tenth entry. A new entry belongs at the end, because one in the middle would change the
        // codes of all that follow.
        int index = 1;
        for (const auto& variable : variables) {
            std::snprintf(code, sizeof code, "028000%02X", index++);
            add(code, variable.Format, variable.Bytes, variable.Unit, variable.Name);
        }
        return rows;
    }();
    return table;
}

}  // namespace qor
