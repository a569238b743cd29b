#pragma once
// The state of the S7 operand dialog: it composes an S7 operand notation (MW10, PIW256, DB5.DBD20, I0.3,
// DB5.DBX20.3) from an operand area, numbers and, for data blocks, an operand inside the block, together
// with a matching data type. The dialog window only mirrors this state.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/NumberFieldChecks.h"

namespace qor {

// A list with its selected item (-1: none).
struct TPickList {
    std::vector<std::string> Items;
    int Index = -1;
    const std::string& Selected() const;
    void Select(const std::string& item);  // that item when it is in the list; the selection stays otherwise
};

class TS7OperandModel;

// A number field of the dialog: the model's text, the dialog's caption of it and its rule.
struct TS7NumberField {
    std::string TS7OperandModel::*Text;
    const char* Label;
    TNumberRule Rule;
};
const std::vector<TS7NumberField>& S7NumberFields();

class TS7OperandModel {
public:
    // What the channel editor hands over before each showing.
    void HandOver(uint8_t connectionKind, bool numericOperand, const std::string& notation,
                  const std::string& dataTypeName);
    // Fills the controls from the notation handed over; the notation itself is recomposed only at the
    // first change afterwards.
    void FormShow();

    // A mouse selection in the operand list and in the data-block operand list.
    void SelectOperand(int index);
    void SelectDBOperand(int index);
    // Edits of the three numbers; the bit is held to 0..7.
    void SetAdr(const std::string& text);
    void SetDBAdr(const std::string& text);
    void SetBit(const std::string& text);
    // The up and down buttons: the addresses do not go below 0, the bit stays within 0..7.
    void StepAdr(int delta);
    void StepDBAdr(int delta);
    void StepBit(int delta);

    void Confirm() { Confirmed = true; }
    // The first shown number field that its rule refuses, with the message; no field when all hold.
    std::pair<std::string TS7OperandModel::*, std::string> NumberRefusal() const;

    // Data-block part and bit part shown; the bit label and the bit part's left position follow.
    void S7DBRefresh(bool showDataBlock, bool showBit);
    void NotationRefresh();
    std::string BitLabel() const { return ShowDataBlock ? "DB Bit No." : "Bit No."; }

    uint8_t ConnectionKind = 0;
    bool NumericOperand = true;
    std::string DataTypeName;
    bool Confirmed = false;
    bool Loading = false;

    std::string Notation;
    TPickList Operand;
    TPickList DataType;
    std::string DataTypeText;
    TPickList DBOperand;
    std::string Adr = "0";
    std::string DBAdr = "0";
    std::string Bit = "0";
    bool ShowDataBlock = false;
    bool ShowBit = false;
    // Left positions of the bit part's separator, label, edit and buttons, in pixels.
    int BitSeparatorLeft = 188, BitLabelLeft = 208, BitEditLeft = 208, BitSpinLeft = 246;

private:
    void setDataTypes(std::vector<std::string> items, bool selectFirst);
};

}  // namespace qor
