#pragma once
// The logic of the connection editor: the texts its controls show for a connection, the checks and the
// connection line a confirmation builds from them, which controls a connection kind uses and how they are
// captioned, and the queries for channels whose names or symbols occur twice.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Systems.h"

namespace qor {

inline constexpr int kMaxEditorChannels = 30000;
inline constexpr double kMinEditorPeriodMs = 0.01;        // the loader's smallest time base
inline constexpr double kMaxEditorPeriodMs = 86400000.0;  // one day

// The control texts of the editor.
struct TConnectionFields {
    std::string Port, Channels, TimeBase, PlcIp, PlcMac, AccessPath, OpcServer;
    std::string RetransmitIp, GotoIp, RetransmitInterval, Kind, Note, ServerIp, BaudRate;
    std::string ModbusFunction, ModbusStart, MpiAddress, StationAddress, Db;
    int SwapIndex = 0;  // "0:No swap" .. "3:...", and "4:P" for the swap letter P
    int SlotIndex = 0;  // "0" .. "255"
};

// The items of the swap list; item k writes the swap letter of swap kind k.
extern const std::vector<std::string> kSwapItems;

TConnectionFields ConnectionFieldsFromRecord(const TConnection& connection);

// The connection number as confirmed: a text beginning "0x" (any case) as "0x%x" of its value, any other
// as "%d" of its magnitude.
std::string NormalizePortText(const std::string& text);
// The connection number in eight hexadecimal digits ("0x0000001f"), of the magnitude.
std::string PortHexText(const std::string& text);

// Checks the fields and builds the connection line: false with the message (Label 314) for kind 8
// without a Profinet device name; otherwise the number is normalised, the channel count held to
// 1..30000, the time base to 0.01..86400000 ms, and ",", "[", "]" and line breaks are taken out of the
// texts so that they cannot break the line; the fields show what was confirmed.
bool ConStrCalc(TConnectionFields& fields, std::string& line, std::string& refusal);

// The duplicate queries: for every channel with a text (name, or Field text with `fieldTexts`) that is
// neither empty nor a spare ("备用", "spare"), one line "[n:a] = [n:c] text" per later channel whose text
// is the same but for case, and an empty line after a channel that had one.
std::string DuplicateChannelReport(const TConnection& connection, bool fieldTexts);

// What a connection kind uses of the settings page and how it is captioned.
struct TConnectionKindView {
    bool PlcIp = false, Slot = false, Mac = false, AccessPath = false, MpiAddress = false;
    bool Station = false, BaudRate = false, Db = false, OpcServer = false, Modbus = false;
    bool SerialNote = false;           // "8,n,1"
    bool AccessPathIsAddress = false;  // the access path field holds the destination IP address
    bool SwapEnabled = true;
    int ForcedSwapIndex = -1;  // the swap item the kind sets, -1 none
    std::string PortCaption, SlotCaption, SlotNote, MpiCaption, MpiNote, DbCaption, NoteCaption, NoteHint;
    std::string StationCaption, MacCaption, MacExample, AccessPathCaption, AccessPathExample, AccessPathHint;
    std::string OpcCaption, OpcHint, OpcDefault, ServerCaption, ServerExample, BaudCaption;
    std::vector<std::string> PduLines;   // kind 27's PDU sizes
    std::vector<std::string> BaudItems;  // empty: the list keeps its items
    int BaudSelected = -1;
};
TConnectionKindView ConnectionKindView(int kind);

// The connection kinds with the description the reference pages give them.
struct TConnectionKindInfo {
    int Kind;
    const char* Description;
};
extern const std::vector<TConnectionKindInfo> kConnectionKinds;

// One row of the DL/T645-2007 reference table.
struct TDlt645Row {
    std::string FunCode, Format;
    int ReturnByteNum = 0;
    std::string Unit, Name;  // the name in Chinese (UTF-8)
};
const std::vector<TDlt645Row>& Dlt645Table();

}  // namespace qor
