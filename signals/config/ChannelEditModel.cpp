/*
 * Converts a channel record to the texts and list positions of an edit window and back, with range
 * rules for the typed numbers. ChannelFieldsFromRecord gives the starting texts, which a caller
 * can keep as `shown`; ChannelFieldRefusal tests the edited numbers, and ConfirmChannelFields
 * checks the address before StoreChannelFields writes the record. Testing, storing and Enter
 * handling take their rules from ChannelNumberFields, so a limit is changed there. Storing reports
 * no bad number, so the refusal test has to come first.
 */
#include "signals/config/ChannelEditModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/ConnectionNumberBound.h"
#include "model/FieldCuts.h"
#include "model/SafeParse.h"
#include "model/SingleFixedText.h"
#include "signals/config/PlcAddressChecks.h"

namespace qor {

namespace {

constexpr uint16_t kMaxStringLength = 48;
constexpr double kMaxDecimals = 10;
constexpr double kMaxRate = 4294967290.0;  // the reader takes larger rates for 0, which it makes 1
constexpr double kMaxSpotCheck = 8;
constexpr double kMaxArea = 32;
constexpr uint8_t kNoItemByte = 255;

std::string WithoutLineBreaks(const std::string& text) {
    std::string joined;
    for (char c : text)
        if (c != '\r' && c != '\n') joined += c;
    return joined;
}

bool IsStringStyle(const std::string& style) {
    return style == "LSTRING" || style == "STRING" || style == "CHAR";
}

// A list without a chosen item has a negative index, which is stored as 255.
uint8_t IndexByte(int index) {
    return index < 0 ? kNoItemByte : static_cast<uint8_t>(index);
}

// A port keeps -1 (no channel); any other number is stored by its magnitude.
uint32_t PortValue(double value) {
    // -1 becomes 4294967295 in the unsigned field, and the int32_t cast in ChannelFieldsFromRecord
    // shows it as -1 again; -7 is stored as 7.
    return value == -1 ? static_cast<uint32_t>(-1) : static_cast<uint32_t>(std::fabs(value));
}

bool UppercasesAddress(int kind) {
    return kind == 1 || kind == 3 || kind == 18 || kind == 21 || kind == 23 || kind == 31;
}

}  // namespace

// The position is the bit plus one, which PlcBitIndex relies on: position 0 is -1 and position 6
// is bit 5.
std::vector<std::string> PlcBitItems() {
    std::vector<std::string> items = {"-1:Bool"};
    for (int bit = 0; bit < 32; ++bit) items.push_back(std::to_string(bit) + ":bit" + std::to_string(bit));
    return items;
}

std::vector<std::string> AreaItems() {
    std::vector<std::string> items;
    for (int area = 0; area <= 32; ++area) items.push_back(std::to_string(area));
    return items;
}

// The result serves both as the texts to edit and as the baseline StoreChannelFields compares
// with, so the decimals chosen here decide which text counts as unchanged.
TChannelFields ChannelFieldsFromRecord(const TChannelRecord& r) {
    TChannelFields f;
    f.Name = r.Name;
    f.Note = r.AdrNote;
    f.Symbol = r.Field;
    f.Expressions = r.Expressions;
    f.Unit = r.Unit;
    f.Offset = FormatDialogNumber("%.6f", r.Offset);
    f.Factor = FormatDialogNumber("%.9f", r.Gain);
    f.Style = r.Type;
    f.PlcBitIndex = static_cast<int8_t>(r.PLCBit) + 1;
    f.Length = std::to_string(r.Len);
    f.Dec = std::to_string(static_cast<int8_t>(r.Dec));
    f.StatisticIndex = r.I;
    // A rate of 0 (a channel made here, not read) is read back from the file as 1: shown as what it is.
    f.Rate = std::to_string(r.Rate == 0 ? 1 : r.Rate);
    f.ModbusAdr = r.ModbusAdr;
    f.Group = r.Group;
    f.GroupBits = r.GFlag;
    f.AlarmBits = r.ALM;
    f.HH = FormatDialogNumber("%.3f", r.HH);
    f.HI = FormatDialogNumber("%.3f", r.HI);
    f.LO = FormatDialogNumber("%.3f", r.LO);
    f.LL = FormatDialogNumber("%.3f", r.LL);
    f.Max = FormatDialogNumber("%.3f", r.Max);
    f.Min = FormatDialogNumber("%.3f", r.Min);
    f.Trend = std::to_string(r.Trend);
    f.OprBits = r.Opr;
    f.SpotCheck = std::to_string(r.sChk);
    f.TableName = r.TableName;
    f.TableNote = r.TableNote;
    f.CodeA = r.CodeA;
    f.NameA = r.NameA;
    f.CodeB = r.CodeB;
    f.NameB = r.NameB;
    f.CodeC = r.CodeC;
    f.NameC = r.NameC;
    f.Id = r.Id;
    f.Area = std::to_string(r.Area);
    // Ports are shown signed, so that 4294967295 appears as -1, while channel numbers are shown
    // unsigned: a stored -25536 appears as 40000.
    f.JPort = std::to_string(static_cast<int32_t>(r.jPort));
    f.JCH = std::to_string(static_cast<uint16_t>(r.jCH));
    f.JOpIndex = r.jOp;
    f.JValue = FormatDialogNumber("%.3f", r.jValue);
    f.VPort = std::to_string(static_cast<int32_t>(r.vPort));
    f.VCH = std::to_string(static_cast<uint16_t>(r.vCH));
    f.TPort = std::to_string(static_cast<int32_t>(r.tPort));
    f.TCH = std::to_string(static_cast<uint16_t>(r.tCH));
    f.ReverseIndex = r.Rev;
    f.SynIndex = r.Syn;
    f.SHead = FormatDialogNumber("%.3f", r.HeadS);
    f.STail = FormatDialogNumber("%.3f", r.TailS);
    f.MHead = FormatDialogNumber("%.3f", r.HeadM);
    f.MTail = FormatDialogNumber("%.3f", r.TailM);
    return f;
}

// Writes the fields into the record, taking the numbers as already tested. Texts are cut to their
// field width; numbers are written if their text differs from `shown`, or in any case if `shown`
// is null. `f` is changed too when a string length is cut.
void StoreChannelFields(TChannelFields& f, TChannelRecord& r, const TChannelFields* shown) {
    // A number field left as it was shown keeps the record's value (the text may show it rounded).
    const auto changed = [&f, shown](std::string TChannelFields::*field) {
        // Texts are compared, not values. A limit of 0.1234 shown to three decimals as 0.123 stays
        // 0.1234 in the record while its text is untouched, but typing 0.1230 stores the new
        // number.
        return shown == nullptr || f.*field != shown->*field;
    };
    // A number field as its rule reads it (the window's OK let it through).
    const auto number = [&f](std::string TChannelFields::*field) {
        return TypedNumber(f.*field, ChannelFieldRule(field, f.Style));
    };
    r.Name = CutToFieldWidth(TrimText(WithoutLineBreaks(f.Name)), 160, "Name");
    r.AdrNote = CutToFieldWidth(TrimText(WithoutLineBreaks(f.Note)), 63, "Adr/note");
    r.Field = CutToFieldWidth(TrimText(f.Symbol), 45, "Field");
    r.Expressions = CutToFieldWidth(TrimText(f.Expressions), 255, "Expressions");
    // The unit is cut but not trimmed, so spaces around it are kept.
    r.Unit = CutToFieldWidth(f.Unit, 12, "Unit");
    if (changed(&TChannelFields::Offset)) r.Offset = static_cast<float>(number(&TChannelFields::Offset));
    if (changed(&TChannelFields::Factor)) r.Gain = static_cast<float>(number(&TChannelFields::Factor));
    r.Type = CutToFieldWidth(TrimText(f.Style), 7, "Type");
    // Undoes the shift by one: position 6 gives bit 5, and position 0 wraps to 255, the same byte
    // as no position.
    r.PLCBit = f.PlcBitIndex < 0 ? kNoItemByte : static_cast<uint8_t>(f.PlcBitIndex - 1);
    // Both flags follow the stored type, after trimming and cutting; the length limit below needs
    // IsString set by now.
    r.IsString = IsStringStyle(r.Type) ? 1 : 0;
    r.IsBit = r.Type == "BIT" ? 1 : 0;
    if (changed(&TChannelFields::Length))
        r.Len = static_cast<uint16_t>(static_cast<int32_t>(number(&TChannelFields::Length)));
    // A length the user left under a style the user left stays as the file held it.
    if (r.IsString && r.Len > kMaxStringLength &&
        (changed(&TChannelFields::Length) || changed(&TChannelFields::Style))) {
        // A length of 80 becomes 48 in the record and in the field, so that both agree. Changing a
        // number type to STRING leads here even if the length text was not touched.
        r.Len = kMaxStringLength;
        f.Length = std::to_string(kMaxStringLength);
    }
    if (changed(&TChannelFields::Dec))
        r.Dec = static_cast<uint8_t>(static_cast<uint32_t>(number(&TChannelFields::Dec)));
    r.I = IndexByte(f.StatisticIndex);
    if (changed(&TChannelFields::Rate)) r.Rate = static_cast<uint32_t>(number(&TChannelFields::Rate));
    r.ModbusAdr = CutToFieldWidth(UpperAscii(TrimText(f.ModbusAdr)), kModbusAdrWidth, "ModbusAdr");
    r.Group = CutToFieldWidth(TrimText(f.Group), 16, "Group");
    r.GFlag = f.GroupBits;
    r.ALM = f.AlarmBits;
    if (changed(&TChannelFields::HH)) r.HH = static_cast<float>(number(&TChannelFields::HH));
    if (changed(&TChannelFields::HI)) r.HI = static_cast<float>(number(&TChannelFields::HI));
    if (changed(&TChannelFields::LO)) r.LO = static_cast<float>(number(&TChannelFields::LO));
    if (changed(&TChannelFields::LL)) r.LL = static_cast<float>(number(&TChannelFields::LL));
    if (changed(&TChannelFields::Max)) r.Max = static_cast<float>(number(&TChannelFields::Max));
    if (changed(&TChannelFields::Min)) r.Min = static_cast<float>(number(&TChannelFields::Min));
    if (changed(&TChannelFields::Trend))
        r.Trend = static_cast<uint16_t>(static_cast<uint32_t>(number(&TChannelFields::Trend)));
    r.Opr = f.OprBits;
    if (changed(&TChannelFields::SpotCheck))
        r.sChk = static_cast<uint8_t>(static_cast<uint32_t>(number(&TChannelFields::SpotCheck)));
    r.TableName = CutToFieldWidth(TrimText(f.TableName), 128, "TableName");
    r.TableNote = CutToFieldWidth(TrimText(f.TableNote), 120, "TableNote");
    r.CodeA = CutToFieldWidth(TrimText(f.CodeA), 15, "CodeA");
    r.NameA = CutToFieldWidth(TrimText(f.NameA), 50, "NameA");
    r.CodeB = CutToFieldWidth(TrimText(f.CodeB), 15, "CodeB");
    r.NameB = CutToFieldWidth(TrimText(f.NameB), 50, "NameB");
    r.CodeC = CutToFieldWidth(TrimText(f.CodeC), 15, "CodeC");
    r.NameC = CutToFieldWidth(TrimText(f.NameC), 80, "NameC");
    r.Id = CutToFieldWidth(TrimText(f.Id), 10, "id");
    if (changed(&TChannelFields::Area))
        r.Area = static_cast<uint8_t>(static_cast<int32_t>(number(&TChannelFields::Area)));
    if (changed(&TChannelFields::JPort)) r.jPort = PortValue(number(&TChannelFields::JPort));
    // Numbers above 32767 wrap in the signed field: 40000 is stored as -25536, and its uint16_t
    // view is 40000 again.
    if (changed(&TChannelFields::JCH))
        r.jCH = static_cast<int16_t>(static_cast<int32_t>(number(&TChannelFields::JCH)));
    r.jOp = IndexByte(f.JOpIndex);
    if (changed(&TChannelFields::JValue)) r.jValue = static_cast<float>(number(&TChannelFields::JValue));
    if (changed(&TChannelFields::VPort)) r.vPort = PortValue(number(&TChannelFields::VPort));
    if (changed(&TChannelFields::VCH))
        r.vCH = static_cast<int16_t>(static_cast<int32_t>(number(&TChannelFields::VCH)));
    if (changed(&TChannelFields::TPort)) r.tPort = PortValue(number(&TChannelFields::TPort));
    if (changed(&TChannelFields::TCH))
        r.tCH = static_cast<int16_t>(static_cast<int32_t>(number(&TChannelFields::TCH)));
    r.Rev = IndexByte(f.ReverseIndex);
    r.Syn = IndexByte(f.SynIndex);
    if (changed(&TChannelFields::SHead)) r.HeadS = static_cast<float>(number(&TChannelFields::SHead));
    if (changed(&TChannelFields::STail)) r.TailS = static_cast<float>(number(&TChannelFields::STail));
    if (changed(&TChannelFields::MHead)) r.HeadM = static_cast<float>(number(&TChannelFields::MHead));
    if (changed(&TChannelFields::MTail)) r.TailM = static_cast<float>(number(&TChannelFields::MTail));
}

// Tests a trimmed, upper-case copy of the note whatever the kind, and leaves the fields unchanged.
// `checked` is handed through to CheckChannelAddress.
bool ChannelAddressPasses(int connectionKind, const TChannelFields& fields, bool* checked) {
    return CheckChannelAddress(connectionKind, fields.Style, UpperAscii(TrimText(fields.Note)),
                               static_cast<int16_t>(TypedNumber(
                                   fields.Length, ChannelFieldRule(&TChannelFields::Length, fields.Style))),
                               checked);
}

// Gives the length text that goes with a picked type, or nothing when the type has no natural
// length.
std::optional<std::string> LengthFollowingType(const std::string& type, const std::string& shownType,
                                               const std::string& shownLength) {
    const std::string picked = UpperAscii(TrimText(type));
    // This test comes first, so picking another type and then the shown one brings back the shown
    // length, even if it differs from the natural one. Case and outer spaces do not count.
    if (picked == UpperAscii(TrimText(shownType))) return shownLength;
    const uint16_t size = NaturalTypeLength(picked);
    if (size == 0) return std::nullopt;
    return std::to_string(size);
}

// Lists the number fields with their rules; the style matters for the length alone. The order is
// also the order of testing, so it decides which of several bad fields ChannelFieldRefusal
// reports.
std::vector<TChannelNumberField> ChannelNumberFields(const std::string& style) {
    using F = TChannelFields;
    const TNumberRule real = Optional(SingleRule());
    const auto whole = [](double min, double max) { return Optional(WholeRule(min, max)); };
    TNumberRule factor = SingleRule();
    factor.Zero = TZeroRule::Never;  // a factor of 0 is read back as 1
    // A text's length is where its value is cut; a number's is its size, which the layout takes whatever
    // the field holds, so no other length is typed (a file's other length stays until the field is edited).
    const std::string type = UpperAscii(TrimText(style));
    const uint16_t size = NaturalTypeLength(type);
    // A type of natural length 4 accepts 4 alone; a string type without a natural length accepts 0
    // to 48, and other types 0 to 65535.
    const TNumberRule lengthRule =
        size != 0 ? whole(size, size) : whole(0, IsStringStyle(type) ? kMaxStringLength : 65535);
    return {
        {&F::Offset, real},
        {&F::Factor, factor},
        {&F::Length, lengthRule},
        {&F::Dec, whole(0, kMaxDecimals)},
        {&F::Rate, WholeRule(1, kMaxRate)},
        {&F::HH, real},
        {&F::HI, real},
        {&F::LO, real},
        {&F::LL, real},
        {&F::Max, real},
        {&F::Min, real},
        {&F::Trend, whole(0, 65535)},
        {&F::SpotCheck, whole(0, kMaxSpotCheck)},
        {&F::Area, whole(0, kMaxArea)},
        {&F::JPort, whole(-1, kMaxConnectionNumber)},
        {&F::JCH, whole(0, 65535)},
        {&F::JValue, real},
        {&F::VPort, whole(-1, kMaxConnectionNumber)},
        {&F::VCH, whole(0, 65535)},
        {&F::TPort, whole(-1, kMaxConnectionNumber)},
        {&F::TCH, whole(0, 65535)},
        {&F::SHead, real},
        {&F::STail, real},
        {&F::MHead, real},
        {&F::MTail, real},
    };
}

// Finds the rule by member pointer in a table built anew for the call. A field that is not in the
// table, such as Name, gets a default rule.
TNumberRule ChannelFieldRule(std::string TChannelFields::*field, const std::string& style) {
    for (const TChannelNumberField& entry : ChannelNumberFields(style))
        if (entry.Field == field) return entry.Rule;
    return {};
}

// Returns the first refused field with its message, or an empty result if all pass. With `shown`
// null there is no baseline, and the texts are tested by their rules alone.
TChannelFieldRefusal ChannelFieldRefusal(
    const TChannelFields& fields, const std::function<std::string(std::string TChannelFields::*)>& label,
    const TChannelFields* shown) {
    for (const TChannelNumberField& entry : ChannelNumberFields(fields.Style)) {
        const std::string& text = fields.*entry.Field;
        // The last argument tells whether the rule is the same as under the shown style. It can
        // differ for Length: going from a string type limited to 0 to 48 to one of natural length
        // 4 leaves 4 alone.
        std::string message =
            shown != nullptr ? ChangedFieldRefusal(label(entry.Field), text, shown->*entry.Field, entry.Rule,
                                                   entry.Rule == ChannelFieldRule(entry.Field, shown->Style))
                             : NumberFieldRefusal(label(entry.Field), text, entry.Rule);
        if (!message.empty()) return {entry.Field, std::move(message)};
    }
    return {};
}

// On false the record is untouched, but the note may already be in capitals. The number fields are
// not tested here.
bool ConfirmChannelFields(int connectionKind, TChannelFields& fields, TChannelRecord& record,
                          const TChannelFields* shown) {
    if (UppercasesAddress(connectionKind)) fields.Note = UpperAscii(TrimText(fields.Note));
    if (!ChannelAddressPasses(connectionKind, fields)) return false;
    StoreChannelFields(fields, record, shown);
    return true;
}

// These are the kinds with their own case in AddressHelpLines, so a kind added to one belongs in
// the other.
bool ShowsAddressHelp(int kind) {
    for (int shown : {1, 3, 4, 17, 18, 19, 21, 23, 27, 29, 31})
        if (kind == shown) return true;
    return false;
}

bool OpensS7Operands(int kind) {
    return kind == 1 || kind == 3 || kind == 21 || kind == 27;
}

// Gives the help rows for a kind and style; an empty string is a blank row, and an unlisted kind
// gets no rows. The style is compared exactly, in capitals.
std::vector<std::string> AddressHelpLines(int kind, const std::string& style) {
    const bool bit = style == "BIT";
    const bool text = IsStringStyle(style);
    switch (kind) {
        case 21:
        case 27:
        case 1:
        case 3: {
            const bool periphery = kind == 21 || kind == 27;
            if (bit) return {"Ix.x", "Qx.x", "Mx.x", "DBx.DBXx.x"};
            std::vector<std::string> lines = {"IBx", "QBx", "MBx", "DBx.DBBx"};
            if (periphery) lines.push_back("PIBx");
            if (text) return lines;
            // Adds a blank row and then the forms of one width: W gives IWx, QWx, MWx, DBx.DBWx
            // and, for kinds 21 and 27, PIWx. The list ends up with 14 rows, or 17 for those two
            // kinds.
            for (const char* width : {"W", "D"}) {
                lines.push_back("");
                for (const char* area : {"I", "Q", "M"}) lines.push_back(std::string(area) + width + "x");
                lines.push_back(std::string("DBx.DB") + width + "x");
                if (periphery) lines.push_back(std::string("PI") + width + "x");
            }
            return lines;
        }
        case 19:
            if (bit) return {"Ix.x", "Qx.x", "Vx.x", "Mx.x", "Sx.x", "SMx.x"};
            if (text) return {"IBx", "QBx", "VBx", "MBx", "SBx", "SMBx"};
            return {"IBx  IWx  IDx",
                    "QBx  QWx  QDx",
                    "MBx  MWx  MDx",
                    "VBx  VWx  VDx",
                    "SBx  SWx  SDx",
                    "SMBx SMWx SMDx",
                    "AIWx",
                    "AQWx",
                    "Cx",
                    "Tx",
                    "HCx"};
        case 4:
        case 17:
            if (bit)
                return {"SM", "X*(HEX)", "Y*(HEX)", "M*", "L*",      "F*", "V*",      "B*(HEX)", "TS",
                        "SS", "SC",      "CS",      "CC", "SB(HEX)", "S*", "DX(HEX)", "DY(HEX)"};
            return {"SD", "D*", "W*(HEX)", "TC", "TN", "SN", "CN", "SW(HEX)", "Z*", "R*", "ZR(HEX)"};
        case 23:
        case 31: {
            const std::array<std::string, 2> modbus = ModbusHelpLines(style);
            return {"", "", modbus[0], modbus[1]};
        }
        case 18:
            if (bit)
                return {"%I1~%I32768", "%Q1~%Q32768", "%M1~%M32768", "%S1~%S128", "%SA1~%SA128",
                        "%SB1~%SB128", "%SC1~%SC128", "%T1~%T1024",  "%G1~%G7680"};
            return {"", "%R1~%R32640", "%AI1~%AI32640", "%AQ1~%AQ32640", "%W1~%W33554432"};
        case 29:
            if (style == "STRING") return {"", "", "", "abc..."};
            if (style == "CHAR") return {};
            return {"", "", "abc...", "abc...[...]"};
        default:
            return {};
    }
}

std::array<std::string, 2> ModbusHelpLines(const std::string& style) {
    if (style == "BIT") return {"%M1 ~ %M65408 (0xxxxx or %Qxxxxx)", "%I1 ~ %I65408 (1xxxxx or %Ixxxxx)"};
    return {"%MW1 ~ %MW64968 (4xxxxx or %Rxxxxx)", "%IW1 ~ %IW64968 (3xxxxx or %AIxxxxx)"};
}

// Builds the tidied text for a field on Enter and passes it with the typed text and the rule to
// EnterFieldText, whose result is returned. Fields without a branch here offer their typed text
// unchanged.
std::string ChannelEnterText(std::string TChannelFields::*field, const std::string& text,
                             const std::string& style) {
    using F = TChannelFields;
    std::string normal = text;
    const TNumberRule rule = ChannelFieldRule(field, style);
    const double value = TypedNumber(text, rule);
    if (field == &F::Offset) normal = FormatDialogNumber("%.6f", static_cast<float>(value));
    // Going through float shows the precision the record will hold: a factor of 0.1 formats as
    // 0.100000001.
    if (field == &F::Factor) normal = FormatDialogNumber("%.9f", static_cast<float>(value));
    if (field == &F::HH || field == &F::HI || field == &F::LO || field == &F::LL)
        normal = FormatDialogNumber("%.3f", static_cast<float>(value));
    // The length loses its sign and fraction, so a value of -4.7 would give 4.
    if (field == &F::Length) normal = std::to_string(static_cast<uint32_t>(std::fabs(value)));
    return EnterFieldText(text, normal, rule);
}

// Pads with zeros to `digits`: 26 with 4 digits gives 0x001a. The buffer has room for 13 digits
// after 0x and before the terminator; snprintf cuts what is longer.
std::string HexBitsText(unsigned bits, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*x", digits, bits);
    return text;
}

}  // namespace qor
