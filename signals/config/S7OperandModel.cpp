/*
 * Takes an S7 operand notation apart into list selections and numbers, and composes it again after
 * a change. HandOver stores the inputs and raises Loading, then FormShow parses Notation into the
 * lists, addresses and bit and lowers Loading. From then on the Select, Set and Step methods
 * change one part and end in NotationRefresh, which rebuilds Notation from the parts. While
 * Loading is set NotationRefresh does nothing, so parsing cannot overwrite the text it is still
 * reading.
 */
#include "signals/config/S7OperandModel.h"

#include <algorithm>

#include "model/SafeParse.h"
#include "model/TextFields.h"

namespace qor {

namespace {

// Selected() returns a reference, so its empty result needs an object that outlives the call.
const std::string kNoItem;

// The data types that fit a type name's operand width; none for other names.
std::vector<std::string> DataTypeFamily(const std::string& name) {
    if (name == "BYTE") return {"BYTE"};
    if (name == "INT" || name == "WORD") return {"INT", "WORD"};
    if (name == "DINT" || name == "DWORD" || name == "REAL") return {"DINT", "DWORD", "REAL"};
    return {};
}

std::string NumberText(const std::string& text) {
    return std::to_string(SafeStrToInt(text));
}

// Fields count from 1: in DB5.DBX20.3 field 1 is DB5, field 2 is DBX20 and field 3 is 3.
std::string NotationField(const std::string& notation, int field) {
    return NumberText(GetDelimitedField(notation, field, "."));
}

}  // namespace

// The order of the entries decides which refusal is reported first when several numbers are out of
// range.
const std::vector<TS7NumberField>& S7NumberFields() {
    // Byte addresses and data-block numbers of the S7 address spaces; bits 0..7.
    static const std::vector<TS7NumberField> fields = {
        {&TS7OperandModel::Adr, "Address", WholeRule(0, 65535)},
        {&TS7OperandModel::DBAdr, "DB Address", WholeRule(0, 65535)},
        {&TS7OperandModel::Bit, "Bit No.", WholeRule(0, 7)}};
    return fields;
}

std::pair<std::string TS7OperandModel::*, std::string> TS7OperandModel::NumberRefusal() const {
    for (const TS7NumberField& field : S7NumberFields()) {
        // Numbers of hidden parts are skipped: they do not enter the operand, and the user could
        // not see them to correct them.
        if ((field.Text == &TS7OperandModel::DBAdr && !ShowDataBlock) ||
            (field.Text == &TS7OperandModel::Bit && !ShowBit))
            continue;
        // The bit's caption changes with the data-block part, so the message takes the one
        // currently shown.
        const std::string label = field.Text == &TS7OperandModel::Bit ? BitLabel() : field.Label;
        std::string message = NumberFieldRefusal(label, this->*field.Text, field.Rule);
        if (!message.empty()) return {field.Text, std::move(message)};
    }
    return {nullptr, {}};
}

const std::string& TPickList::Selected() const {
    return Index >= 0 && Index < static_cast<int>(Items.size()) ? Items[Index] : kNoItem;
}

void TPickList::Select(const std::string& item) {
    const auto found = std::find(Items.begin(), Items.end(), item);
    if (found != Items.end()) Index = static_cast<int>(found - Items.begin());
}

void TS7OperandModel::HandOver(uint8_t connectionKind, bool numericOperand, const std::string& notation,
                               const std::string& dataTypeName) {
    ConnectionKind = connectionKind;
    NumericOperand = numericOperand;
    Notation = TrimText(notation);
    DataTypeName = dataTypeName;
    Confirmed = false;
    Loading = true;
}

// Without selectFirst no item is selected and DataTypeText stays as it is; FormShow then sets it
// to the type name handed over.
void TS7OperandModel::setDataTypes(std::vector<std::string> items, bool selectFirst) {
    DataType.Items = std::move(items);
    DataType.Index = selectFirst && !DataType.Items.empty() ? 0 : -1;
    if (selectFirst) DataTypeText = DataType.Selected();
}

void TS7OperandModel::S7DBRefresh(bool showDataBlock, bool showBit) {
    ShowDataBlock = showDataBlock;
    ShowBit = showBit;
    // Beside the data-block part, or next to the address without it.
    BitSeparatorLeft = showDataBlock ? 388 : 188;
    BitLabelLeft = BitEditLeft = showDataBlock ? 408 : 208;
    BitSpinLeft = showDataBlock ? 446 : 246;
}

void TS7OperandModel::FormShow() {
    Operand.Items.clear();
    Operand.Index = -1;
    if (NumericOperand) {
        S7DBRefresh(false, false);
        // These two connection kinds also offer the operands that begin with P.
        if (ConnectionKind == 21 || ConnectionKind == 27)
            Operand.Items = {"IB", "QB", "MB", "IW", "QW", "MW", "ID", "QD", "MD", "PIB", "PIW", "PID", "DB"};
        else
            Operand.Items = {"IB", "QB", "MB", "IW", "QW", "MW", "ID", "QD", "MD", "DB"};
        if (Notation.empty()) setDataTypes(DataTypeFamily(DataTypeName), false);
        DataTypeText = DataTypeName;
        // Operands that begin with P have three letters, the others two: PIW256 gives PIW, MW10
        // gives MW, DB5 gives DB.
        const std::string prefix = Notation.substr(0, !Notation.empty() && Notation[0] == 'P' ? 3 : 2);
        // Select leaves the index alone when nothing matches, so an empty or unknown prefix falls
        // back to the first item.
        Operand.Index = 0;
        Operand.Select(prefix);
        if (prefix == "DB") {
            S7DBRefresh(true, false);
            setDataTypes(DataTypeFamily(DataTypeName), false);
            DataTypeText = DataTypeName;
            DBOperand.Items = {"DBB", "DBW", "DBD"};
            DBOperand.Index = 0;
            DBOperand.Select(GetDelimitedField(Notation, 2, ".").substr(0, 3));
            DBAdr = NotationField(Notation, 2);
        }
        Adr = NotationField(Notation, 1);
    } else {
        S7DBRefresh(false, true);
        Operand.Items = {"I", "Q", "M", "DB"};
        Operand.Index = 0;
        // Only DB has two letters here: I0.3 gives I, DB5.DBX20.3 gives DB.
        Operand.Select(Notation.substr(0, !Notation.empty() && Notation[0] == 'D' ? 2 : 1));
        setDataTypes({"BIT"}, true);
        Adr = NotationField(Notation, 1);
        SetBit(NotationField(Notation, 2));
        // With a data block, field 2 is the byte address and the bit moves to field 3, so the bit
        // set just above is replaced. DB5.DBX20.3 ends with DBAdr from DBX20 and bit 3.
        if (Notation.rfind("DB", 0) == 0) {
            S7DBRefresh(true, true);
            DBOperand.Items = {"DBX"};
            DBOperand.Index = 0;
            DBAdr = NotationField(Notation, 2);
            SetBit(NotationField(Notation, 3));
        }
    }
    Loading = false;
}

// An index outside the list keeps the selection, but the data types and the notation are still
// rebuilt from it.
void TS7OperandModel::SelectOperand(int index) {
    if (index >= 0 && index < static_cast<int>(Operand.Items.size())) Operand.Index = index;
    S7DBRefresh(false, false);
    const std::string& operand = Operand.Selected();
    if (NumericOperand) {
        if (operand == "IB" || operand == "QB" || operand == "MB" || operand == "PIB")
            setDataTypes({"BYTE"}, true);
        else if (operand == "IW" || operand == "QW" || operand == "MW" || operand == "PIW")
            setDataTypes({"INT", "WORD"}, true);
        else if (!operand.empty())
            setDataTypes({"REAL", "DINT", "DWORD"}, true);
        if (operand == "DB") {
            S7DBRefresh(true, false);
            DBOperand.Items = {"DBB", "DBW", "DBD"};
            // Item 2 is DBD, which fits the 32-bit types that the last branch above has just
            // listed for DB.
            DBOperand.Index = 2;
        }
    } else {
        S7DBRefresh(false, true);
        setDataTypes({"BIT"}, true);
        if (operand == "DB") {
            S7DBRefresh(true, true);
            DBOperand.Items = {"DBX"};
            DBOperand.Index = 0;
        }
    }
    NotationRefresh();
}

void TS7OperandModel::SelectDBOperand(int index) {
    if (index >= 0 && index < static_cast<int>(DBOperand.Items.size())) DBOperand.Index = index;
    const std::string& operand = DBOperand.Selected();
    // DBX matches none of these, so the BIT type set by SelectOperand stays.
    if (operand == "DBB") setDataTypes({"BYTE"}, true);
    if (operand == "DBW") setDataTypes({"INT", "WORD"}, true);
    if (operand == "DBD") setDataTypes({"REAL", "DINT", "DWORD"}, true);
    NotationRefresh();
}

void TS7OperandModel::SetAdr(const std::string& text) {
    Adr = text;
    NotationRefresh();
}

void TS7OperandModel::SetDBAdr(const std::string& text) {
    DBAdr = text;
    NotationRefresh();
}

void TS7OperandModel::SetBit(const std::string& text) {
    const int bit = SafeStrToInt(text);
    // Text within the range is kept as typed; 9 becomes 7 and -1 becomes 0.
    Bit = bit < 0 ? "0" : bit > 7 ? "7" : text;
    NotationRefresh();
}

void TS7OperandModel::StepAdr(int delta) {
    const int value = SafeStrToInt(Adr);
    // A step down from 0 or less is ignored. The upper limit is not applied here but by the
    // 0..65535 rule that NumberRefusal checks.
    if (delta > 0 || value > 0) SetAdr(std::to_string(value + delta));
}

void TS7OperandModel::StepDBAdr(int delta) {
    const int value = SafeStrToInt(DBAdr);
    if (delta > 0 || value > 0) SetDBAdr(std::to_string(value + delta));
}

void TS7OperandModel::StepBit(int delta) {
    // SetBit does the limiting: a step up from 7 gives 8, which it stores as 7.
    SetBit(std::to_string(SafeStrToInt(Bit) + delta));
}

void TS7OperandModel::NotationRefresh() {
    if (Loading) return;
    // DB, 5, DBX, 20 and bit 3 give DB5.DBX20.3; a numeric MW with 10 gives MW10, without a bit
    // part.
    Notation = Operand.Selected() + NumberText(Adr);
    if (Operand.Selected() == "DB") Notation += "." + DBOperand.Selected() + NumberText(DBAdr);
    if (!NumericOperand) Notation += "." + NumberText(Bit);
}

}  // namespace qor
