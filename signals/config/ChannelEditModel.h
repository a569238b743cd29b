#pragma once
// The logic of the channel editor: the texts its controls show for a channel record, the rules by which
// a confirmation stores them back, the address help of the connection's PLC family and the address check
// that blocks a confirmation. The dialog window only moves texts between these fields and its controls.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "model/ChannelStyleItems.h"
#include "model/NumberFieldChecks.h"
#include "model/Systems.h"

namespace qor {

inline constexpr int kGroupFlagBoxCount = 16;
inline constexpr int kAlarmBoxCount = 8;
inline constexpr int kOprBoxCount = 8;
// The characters Config.csv keeps of a Modbus address; its editors take no more.
inline constexpr int kModbusAdrWidth = 7;

// The control texts of the editor, one member per control.
struct TChannelFields {
    // Page "Base information".
    std::string Name;         // memo: its lines are joined without separators
    std::string Note;         // the address or note; memo lines joined
    std::string Symbol;       // QOR_symbol (Field)
    std::string Expressions;  // memo: line breaks are kept
    std::string Unit;
    std::string Offset, Factor;
    std::string Style;
    int PlcBitIndex = 0;  // "-1:Bool", "0:bit0" .. "31:bit31"
    std::string Length, Dec;
    int StatisticIndex = 0;  // "0:Raw", "1:Integral", "2:Average"
    std::string Rate, ModbusAdr, Group;
    uint16_t GroupBits = 0;
    // Page "Alarm and operation set".
    uint8_t AlarmBits = 0;
    std::string HH, HI, LO, LL, Max, Min, Trend;
    uint8_t OprBits = 0;
    std::string SpotCheck, TableName, TableNote, CodeA, NameA, CodeB, NameB, CodeC, NameC, Id;
    // Page "Quality data record".
    std::string Area, JPort, JCH;
    int JOpIndex = 0;
    std::string JValue, VPort, VCH, TPort, TCH;
    int ReverseIndex = 0, SynIndex = 0;
    std::string SHead, STail, MHead, MTail;
};

// The lists of the editor's combo boxes.
std::vector<std::string> PlcBitItems();
std::vector<std::string> AreaItems();

TChannelFields ChannelFieldsFromRecord(const TChannelRecord& record);

// Stores every field into the record (the capacities and number widths of its fields); a string
// channel's length is held to 48, and the length text shows what was stored. With `shown`, a number field
// left as the dialog showed it keeps the record's value.
void StoreChannelFields(TChannelFields& fields, TChannelRecord& record,
                        const TChannelFields* shown = nullptr);

// The address check of the editor: the address trimmed and upper-cased, the style text as it stands.
// True for a passing address and for kinds without a check; `checked` tells which.
bool ChannelAddressPasses(int connectionKind, const TChannelFields& fields, bool* checked = nullptr);

// A number field of the editor and its rule.
struct TChannelNumberField {
    std::string TChannelFields::*Field;
    TNumberRule Rule;
};
// The number fields of a channel of the style (a string's length is held to 48), in the order of the
// dialog: every field whose text the record stores as a number.
std::vector<TChannelNumberField> ChannelNumberFields(const std::string& style);
// The rule of one field for the style; the whole-number rule 0..0 for a field without one.
TNumberRule ChannelFieldRule(std::string TChannelFields::*field, const std::string& style);

// The length a channel's Length field takes when its type is picked: the length shown before for the
// type shown before, a number type's size for another number type; nothing for a text type (its cut stays
// as it stands).
std::optional<std::string> LengthFollowingType(const std::string& type, const std::string& shownType,
                                               const std::string& shownLength);

// The first number field that the record cannot hold (not a number, outside its range, a value the record
// would keep as another one) and its message naming the field by `label`; no field when all hold. With
// `shown`, a field left as the dialog showed it is not checked.
struct TChannelFieldRefusal {
    std::string TChannelFields::*Field = nullptr;
    std::string Message;
};
TChannelFieldRefusal ChannelFieldRefusal(
    const TChannelFields& fields, const std::function<std::string(std::string TChannelFields::*)>& label,
    const TChannelFields* shown = nullptr);

// The confirmation: upper-cases the address for the kinds that store it so (1, 3, 18, 21, 23, 31), then
// stores the fields when the address passes its check. False, with the record unchanged, otherwise.
bool ConfirmChannelFields(int connectionKind, TChannelFields& fields, TChannelRecord& record,
                          const TChannelFields* shown = nullptr);

// The help lines beside the address for the connection kind and style ("" is an empty line), and the two
// help lines below the Modbus address.
std::vector<std::string> AddressHelpLines(int connectionKind, const std::string& style);
std::array<std::string, 2> ModbusHelpLines(const std::string& style);
bool ShowsAddressHelp(int connectionKind);
// The S7 operand dialog opens from the address for these kinds.
bool OpensS7Operands(int connectionKind);

// The text that Enter leaves in a number field of a channel of the style: the offset with 6 decimals, the
// factor with 9, the alarm limits with 3 (the sign is kept), the length as a whole number - where the
// field's rule accepts the text and that form stores the same value; the text as typed otherwise.
std::string ChannelEnterText(std::string TChannelFields::*field, const std::string& text,
                             const std::string& style);

// "0x" and the bits in hexadecimal with leading zeros (4 digits for the group flags, 2 for the alarm and
// operation bits).
std::string HexBitsText(unsigned bits, int digits);

}  // namespace qor
