// The S7 operand dialog's state: reading a notation handed in, recomposing it on changes, and the lists
// and limits of the operands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "signals/config/S7OperandModel.h"

namespace qor {
namespace {

using Items = std::vector<std::string>;

// Runs the model without any widget. Shown calls HandOver before FormShow, and the tests then read
// the fields and selections that the notation was split into. Later Set, Select and Step calls
// change one part each, and Notation is expected to follow at once.
TS7OperandModel Shown(int kind, bool numeric, const std::string& notation, const std::string& type) {
    TS7OperandModel model;
    model.HandOver(static_cast<uint8_t>(kind), numeric, notation, type);
    model.FormShow();
    return model;
}

TEST(S7OperandModel, DataBlockWordIsReadAndConfirmedUnchanged) {
    TS7OperandModel model = Shown(3, true, "DB10.DBW4", "INT");
    EXPECT_EQ(model.Operand.Selected(), "DB");
    EXPECT_TRUE(model.ShowDataBlock);
    EXPECT_EQ(model.DBOperand.Selected(), "DBW");
    EXPECT_EQ(model.DBAdr, "4");
    // For a data block Adr holds the block number, while DBAdr holds the address inside it:
    // "DB10.DBW4" splits into 10 and 4.
    EXPECT_EQ(model.Adr, "10");
    EXPECT_EQ(model.DataType.Items, (Items{"INT", "WORD"}));
    EXPECT_FALSE(model.Loading);
    model.Confirm();
    EXPECT_TRUE(model.Confirmed);
    EXPECT_EQ(model.Notation, "DB10.DBW4");
    EXPECT_EQ(model.DataTypeText, "INT");
}

TEST(S7OperandModel, PeripheryOperandsOnlyForKinds21And27) {
    TS7OperandModel periphery = Shown(21, true, "PIW256", "INT");
    EXPECT_EQ(periphery.Operand.Selected(), "PIW");
    EXPECT_EQ(periphery.Adr, "256");
    // Kind 1 does not offer PIW, so the selection falls back to IB. Notation is left alone until
    // the first edit, which then composes "IB" and "256".
    TS7OperandModel plain = Shown(1, true, "PIW256", "INT");
    EXPECT_EQ(plain.Operand.Selected(), "IB");
    EXPECT_EQ(plain.Notation, "PIW256");  // still the one handed in
    plain.SetAdr("256");
    EXPECT_EQ(plain.Notation, "IB256");
}

TEST(S7OperandModel, BitOperands) {
    TS7OperandModel marker = Shown(27, false, "M10.3", "BIT");
    EXPECT_EQ(marker.Operand.Selected(), "M");
    EXPECT_EQ(marker.Adr, "10");
    EXPECT_EQ(marker.Bit, "3");
    EXPECT_EQ(marker.BitEditLeft, 208);
    EXPECT_EQ(marker.BitLabel(), "Bit No.");
    // Bit 9 is beyond the last bit of a byte and is read as 7. Stepping up and setting 12 stop at
    // the same limit, so the notation ends in ".7".
    TS7OperandModel block = Shown(27, false, "DB5.DBX20.9", "BIT");
    EXPECT_EQ(block.Bit, "7");
    EXPECT_EQ(block.BitEditLeft, 408);
    EXPECT_EQ(block.BitLabel(), "DB Bit No.");
    block.StepBit(1);
    EXPECT_EQ(block.Bit, "7");
    block.SetBit("12");
    EXPECT_EQ(block.Bit, "7");
    EXPECT_EQ(block.Notation, "DB5.DBX20.7");
}

TEST(S7OperandModel, EmptyNotationAndOperandSelection) {
    TS7OperandModel model = Shown(1, true, "", "REAL");
    EXPECT_EQ(model.DataType.Items, (Items{"DINT", "DWORD", "REAL"}));
    EXPECT_EQ(model.Operand.Selected(), "IB");
    EXPECT_EQ(model.Notation, "");
    model.SetAdr("5");
    // Adr keeps its 5 and becomes the block number, and the address inside the block is 0, hence
    // "DB5.DBD0".
    model.SelectOperand(9);  // "DB"
    EXPECT_EQ(model.DBOperand.Selected(), "DBD");
    EXPECT_EQ(model.DataType.Items, (Items{"REAL", "DINT", "DWORD"}));
    EXPECT_EQ(model.DataTypeText, "REAL");
    EXPECT_EQ(model.Notation, "DB5.DBD0");
    // REAL does not fit a single byte, so the type changes along with the operand.
    model.SelectDBOperand(0);
    EXPECT_EQ(model.DataTypeText, "BYTE");
    EXPECT_EQ(model.Notation, "DB5.DBB0");
    model.SetAdr("0");
    // Zero is the lower limit: stepping down stays there, and the next step up gives block 1.
    model.StepAdr(-1);
    EXPECT_EQ(model.Adr, "0");
    model.StepAdr(1);
    EXPECT_EQ(model.Notation, "DB1.DBB0");
}

}  // namespace
}  // namespace qor
