// The channel editor's store rules, address help and confirmation.
#include <gtest/gtest.h>

#include <string>

#include "model/Systems.h"
#include "signals/config/ChannelEditModel.h"

namespace qor {
namespace {

// Checks how the channel editor moves values between a channel record and the texts of its fields.
// Fields makes the texts from a record of the given style with a factor of 1; the tests change
// some of them, store them and look at the record or at the texts made from it again. Confirming
// does more than storing: it tests the address for the connection kind first and can refuse. The
// last test reads help lines and hexadecimal texts, which need no record.
TChannelFields Fields(const std::string& style = "REAL") {
    TChannelRecord record;
    record.Type = style;
    record.Gain = 1;
    return ChannelFieldsFromRecord(record);
}

TEST(ChannelEditModel, StoreRules) {
    TChannelFields f = Fields();
    f.Name = "ab\ncd";
    f.Expressions = "ab\ncd";
    f.Dec = "300";
    f.JPort = "-1";
    f.VPort = "-5";
    f.PlcBitIndex = 0;
    f.Length = "60";
    f.GroupBits = 0x8003;
    TChannelRecord r;
    StoreChannelFields(f, r);
    EXPECT_EQ(r.Name, "abcd");
    EXPECT_EQ(r.Expressions, "ab\ncd");
    // The record keeps only the low eight bits: 300 - 256 = 44.
    EXPECT_EQ(r.Dec, 44);
    EXPECT_EQ(static_cast<int32_t>(r.jPort), -1);  // no channel: kept
    // Unlike jPort above, a negative vPort loses its sign.
    EXPECT_EQ(r.vPort, 5u);
    // The list index is the bit plus one, so index 0 means no bit and is held as -1. Bit 7 further
    // down comes back as index 8.
    EXPECT_EQ(static_cast<int8_t>(r.PLCBit), -1);
    EXPECT_EQ(r.Len, 60);  // a REAL keeps its length
    EXPECT_EQ(r.GFlag, 0x8003);

    f.Style = "DATETIME";
    StoreChannelFields(f, r);
    // A type keeps seven characters, so the last letter of DATETIME is lost.
    EXPECT_EQ(r.Type, "DATETIM");
    EXPECT_FALSE(r.IsString);
    EXPECT_FALSE(r.IsBit);

    f.Style = "STRING";
    StoreChannelFields(f, r);
    // The 60 is still in the fields from the first call. A STRING holds at most 48, and storing
    // corrects the field's text as well as the record.
    EXPECT_EQ(r.Len, 48);
    EXPECT_EQ(f.Length, "48");
    EXPECT_TRUE(r.IsString);

    TChannelRecord shown;
    shown.PLCBit = 7;
    shown.jPort = static_cast<uint32_t>(-1);
    EXPECT_EQ(ChannelFieldsFromRecord(shown).PlcBitIndex, 8);  // "7:bit7"
    EXPECT_EQ(ChannelFieldsFromRecord(shown).JPort, "-1");
}

// A number taken is shown again as held when the editor opens again: the field's usual decimals where they
// hold it, as many as it needs where they would show another value.
TEST(ChannelEditModel, ANumberTakenIsShownAgainAsHeld) {
    struct TCase {
        std::string TChannelFields::*Field;
        const char* Typed;
        const char* ShownAgain;
    };
    using F = TChannelFields;
    const TCase cases[] = {
        {&F::Offset, "0.0000004", "0.0000004"},
        {&F::Offset, "0.5", "0.500000"},
        {&F::Factor, "1e-10", "0.0000000001"},
        {&F::Factor, "1", "1.000000000"},
        {&F::HH, "-0.0001234", "-0.0001234"},
        {&F::HI, "1.9999994", "1.9999994"},
        {&F::LO, "0.5", "0.500"},
        {&F::LL, "-2", "-2.000"},
        {&F::Max, "100.00001", "100.00001"},
        {&F::Min, "0.0001", "0.0001"},
        {&F::JValue, "0.0001", "0.0001"},
        {&F::MHead, "0.0002", "0.0002"},
    };
    // Each case changes one field and stores it into a fresh record. For 100.00001, three decimals
    // would show 100.000, which is another value, so five are shown.
    for (const TCase& c : cases) {
        const TChannelFields shown = Fields();
        TChannelFields typed = shown;
        typed.*c.Field = c.Typed;
        TChannelRecord record;
        record.Gain = 1;
        StoreChannelFields(typed, record, &shown);
        EXPECT_EQ(ChannelFieldsFromRecord(record).*c.Field, c.ShownAgain) << c.Typed;
    }
}

TEST(ChannelEditModel, ConfirmUppercasesAndChecksTheAddress) {
    TChannelRecord r;
    TChannelFields f = Fields("INT");
    f.Note = " db5.dbw2 ";
    ASSERT_TRUE(ConfirmChannelFields(27, f, r));
    EXPECT_EQ(r.AdrNote, "db5.dbw2");  // kind 27 stores it as typed, tested upper-cased
    f.Note = "db5.dbw2";
    ASSERT_TRUE(ConfirmChannelFields(21, f, r));
    EXPECT_EQ(r.AdrNote, "DB5.DBW2");

    TChannelFields tag = Fields("STRING");
    tag.Note = "ABC";
    tag.Length = "83";
    tag.Name = "changed";
    // The address is tested before anything is written, so a refusal leaves the address of the
    // previous call and the old name in the record.
    EXPECT_FALSE(ConfirmChannelFields(29, tag, r));
    EXPECT_EQ(r.AdrNote, "DB5.DBW2");  // nothing stored
    EXPECT_NE(r.Name, "changed");
    TChannelFields any = Fields("REAL");
    any.Note = "D100";
    EXPECT_TRUE(ConfirmChannelFields(4, any, r));
    EXPECT_TRUE(ConfirmChannelFields(19, any, r));
}

TEST(ChannelEditModel, AddressHelpAndBitTexts) {
    EXPECT_EQ(AddressHelpLines(27, "BIT"), (std::vector<std::string>{"Ix.x", "Qx.x", "Mx.x", "DBx.DBXx.x"}));
    EXPECT_EQ(AddressHelpLines(1, "REAL").size(), 14u);
    EXPECT_EQ(AddressHelpLines(21, "REAL").size(), 17u);
    EXPECT_EQ(AddressHelpLines(21, "REAL")[16], "PIDx");
    EXPECT_EQ(AddressHelpLines(29, "CHAR").size(), 0u);
    EXPECT_EQ(AddressHelpLines(23, "BIT")[2], "%M1 ~ %M65408 (0xxxxx or %Qxxxxx)");
    EXPECT_EQ(ModbusHelpLines("REAL")[1], "%IW1 ~ %IW64968 (3xxxxx or %AIxxxxx)");
    EXPECT_TRUE(ShowsAddressHelp(17));
    EXPECT_FALSE(ShowsAddressHelp(28));
    // The second argument is the number of hexadecimal digits, filled with zeros on the left: 5 in
    // two digits gives 0x05.
    EXPECT_EQ(HexBitsText(0x8003, 4), "0x8003");
    EXPECT_EQ(HexBitsText(5, 2), "0x05");
}

}  // namespace
}  // namespace qor
