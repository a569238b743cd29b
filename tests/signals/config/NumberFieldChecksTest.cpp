// The one check of the configuration dialogs' number and address fields, fed one table of bad inputs over
// every field of every dialog's table (the window tests show that each dialog's number controls are all
// on its table): each input is refused, with a message naming the field, wherever the field cannot hold
// it, and a field's own range decides where an empty text or a negative number is held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../BadNumberInputs.h"
#include "model/UnitLang.h"
#include "signals/config/ChannelEditModel.h"
#include "signals/config/ChannelGridModel.h"
#include "signals/config/ConnectionEditChecks.h"
#include "signals/config/NumberFieldChecks.h"
#include "signals/config/S7OperandModel.h"
#include "signals/config/SystemConfigModel.h"

namespace qor {
namespace {

struct TNamedRule {
    std::string Name;
    TNumberRule Rule;
};

// Every rule of every dialog's table.
std::vector<TNamedRule> EveryFieldRule() {
    std::vector<TNamedRule> rules;
    for (int kind : {0, 21, 69})
        for (const TConnectionNumberField& field : ConnectionNumberFields(kind))
            rules.push_back({"connection field of kind " + std::to_string(kind), field.Rule});
    for (const char* style : {"REAL", "STRING"})
        for (const TChannelNumberField& field : ChannelNumberFields(style))
            rules.push_back({std::string("channel field of a ") + style, field.Rule});
    for (const TChannelGridNumberColumn& column : ChannelGridNumberColumns())
        rules.push_back(
            {"grid column " + std::to_string(column.Column), ChannelFieldRule(column.Field, "INT")});
    for (const TS7NumberField& field : S7NumberFields()) rules.push_back({field.Label, field.Rule});
    for (const TNumberRule& rule :
         {TimeLengthMinutesRule(), HistoryDaysRule(), FreeSpaceRule(), DatabaseCycleRule(), BasePeriodRule(),
          ConnectionNumberRule(), ChannelNumberRule(), IpPortRule(), CloudSecondsRule(), SingleRule(),
          Optional(AddressRule())})
        rules.push_back({"System.ini field", rule});
    return rules;
}

class NumberFieldChecks : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        CurrentLang = 0;
    }
};

TEST_F(NumberFieldChecks, EveryFieldRefusesWhatItCannotHoldAndSaysSo) {
    for (const TNamedRule& field : EveryFieldRule())
        for (const char* input : qortest::kBadNumberInputs) {
            const std::string refusal = NumberFieldRefusal("Field", input, field.Rule);
            double value = 0;
            EXPECT_EQ(ReadNumberField(input, field.Rule, value), refusal.empty());
            if (qortest::FieldHolds(input, field.Rule)) {
                EXPECT_EQ(refusal, "") << field.Name << " \"" << input << "\"";
                continue;
            }
            EXPECT_EQ(refusal.rfind("Field: \"", 0), 0u) << field.Name << " \"" << input << "\": " << refusal;
            const std::string range = NumberRangeText(field.Rule);
            const std::string bound = range.substr(range.rfind(' ') + 1);
            if (field.Rule.Kind != TNumberKind::Address && std::string(input) != "1e-50") {
                EXPECT_NE(refusal.find(bound), std::string::npos) << "names the range: " << refusal;
            }
        }
}

TEST_F(NumberFieldChecks, ValuesAFieldWouldKeepAsAnotherValueAreRefused) {
    const TNumberRule single = SingleRule();
    double value = 0;
    EXPECT_FALSE(ReadNumberField("1e-50", single, value)) << "stored as 0 in single precision";
    EXPECT_FALSE(ReadNumberField("3.5e38", single, value));
    EXPECT_TRUE(ReadNumberField("-2.5e-30", single, value));
    EXPECT_TRUE(ReadNumberField(" 0 ", single, value));
    EXPECT_FALSE(ReadNumberField("0", ChannelFieldRule(&TChannelFields::Factor, "REAL"), value))
        << "a factor of 0 is read back as 1";
    EXPECT_FALSE(ReadNumberField("0", ChannelFieldRule(&TChannelFields::Rate, "REAL"), value))
        << "a rate of 0 is read back as 1";
    EXPECT_FALSE(ReadNumberField("1.5", WholeRule(0, 10), value));
    EXPECT_FALSE(ReadNumberField("0x10", WholeRule(0, 100), value)) << "hexadecimal only where allowed";
    EXPECT_TRUE(ReadNumberField("0x10", ConnectionFieldRule(&TConnectionFields::Port), value));
    EXPECT_EQ(value, 16);
    EXPECT_FALSE(ReadNumberField("5", DatabaseCycleRule(), value)) << "1..9 would be stored as 10";
    EXPECT_TRUE(ReadNumberField("0", DatabaseCycleRule(), value));
    EXPECT_FALSE(ReadNumberField("49", ChannelFieldRule(&TChannelFields::Length, "STRING"), value));
    EXPECT_TRUE(ReadNumberField("49", ChannelFieldRule(&TChannelFields::Length, "REAL"), value));
    EXPECT_FALSE(ReadNumberField("255.255.255.255", AddressRule(), value)) << "the reader's 'no address'";
    EXPECT_FALSE(ReadNumberField("1.2.3.4-5", AddressRule(), value));
    EXPECT_TRUE(ReadNumberField("1.2.3.4-5", ConnectionFieldRule(&TConnectionFields::PlcIp), value));
}

TEST_F(NumberFieldChecks, RefusalsNameTheFieldAndItsRange) {
    EXPECT_EQ(NumberFieldRefusal("Days", "abc", HistoryDaysRule()),
              "Days: \"abc\" is not accepted. Enter a whole number from 15 to 1080.");
    EXPECT_EQ(NumberFieldRefusal("Cycle", " 5 ", DatabaseCycleRule()),
              "Cycle: \"5\" is not accepted. Enter 0 or a whole number from 10 to 60000.");
    EXPECT_EQ(NumberFieldRefusal("DOV_IP", "1.2.3", Optional(AddressRule())),
              "DOV_IP: \"1.2.3\" is not accepted. Enter an IPv4 address of four numbers from 0 to 255 (not "
              "255.255.255.255), or leave the field empty.");
    EXPECT_EQ(ChangedFieldRefusal("Days", "10", "10", HistoryDaysRule()), "")
        << "a value the file held stays";
    EXPECT_NE(ChangedFieldRefusal("Days", "10", "90", HistoryDaysRule()), "");
    EXPECT_EQ(NumberRangeText(DatabaseCycleRule()), "0, 10 ~ 60000");
    EXPECT_EQ(NumberRangeText(ConnectionFieldRule(&TConnectionFields::TimeBase)), "0.01 ~ 86400000");
}

TEST_F(NumberFieldChecks, AConnectionFieldTheKindDoesNotUseIsNotChecked) {
    const auto has = [](int kind, std::string TConnectionFields::*field) {
        for (const TConnectionNumberField& entry : ConnectionNumberFields(kind))
            if (entry.Field == field) return true;
        return false;
    };
    EXPECT_TRUE(has(21, &TConnectionFields::PlcIp));
    EXPECT_FALSE(has(7, &TConnectionFields::PlcIp)) << "kind 7 has no data source address";
    EXPECT_TRUE(has(21, &TConnectionFields::ServerIp));
    EXPECT_FALSE(has(69, &TConnectionFields::ServerIp)) << "the USB HID kind keeps its vendor id there";
}

TEST_F(NumberFieldChecks, EveryGridColumnThatKeepsNoTextIsANumberColumn) {
    TConnection connection;
    connection.ChannelCount = 1;
    connection.Channels.resize(2);
    const TChannelGridCells shown = ChannelGridCells(connection);
    TChannelGridCells typed = shown;
    for (int column = 1; column < kChannelGridColumns; ++column) typed[1][static_cast<size_t>(column)] = "q7";
    ASSERT_TRUE(StoreChannelGridCells(connection, typed, shown));
    const TChannelGridCells stored = ChannelGridCells(connection);
    for (int column = 1; column < kChannelGridColumns; ++column) {
        bool listed = false;
        for (const TChannelGridNumberColumn& number : ChannelGridNumberColumns())
            listed |= number.Column == column;
        EXPECT_EQ(stored[1][static_cast<size_t>(column)] == "q7", !listed) << "column " << column;
    }
}

}  // namespace
}  // namespace qor
