// The one check of the configuration dialogs' number and address fields, fed one table of bad inputs over
// every field of every dialog's table (the window tests show that each dialog's number controls are all
// on its table): each input is refused, with a message naming the field, wherever the field cannot hold
// it, and a field's own range decides where an empty text or a negative number is held.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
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
            // A number too close to 0 is named as such, not by the range.
            if (field.Rule.Kind != TNumberKind::Address &&
                std::string(input).find("e-") == std::string::npos) {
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
    EXPECT_FALSE(ReadNumberField("1e-400", single, value)) << "beyond the double range, read as 0";
    EXPECT_FALSE(ReadNumberField("-0.5e-400", RealRule(-1, 1), value));
    EXPECT_TRUE(ReadNumberField("0e-400", single, value));
    EXPECT_TRUE(ReadNumberField("-0.000", single, value));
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

// Enter puts a field's text into its normal form only where the field holds the text and the normal form
// stores the same value: a text the field cannot hold stays as typed, for Ok to name.
TEST_F(NumberFieldChecks, EnterNeverTurnsATextIntoOneTheFieldHolds) {
    double value = 0;
    for (const char* style : {"REAL", "STRING"})
        for (const TChannelNumberField& field : ChannelNumberFields(style))
            for (const char* input : qortest::kBadNumberInputs) {
                if (ReadNumberField(input, field.Rule, value)) continue;
                EXPECT_EQ(ChannelEnterText(field.Field, input, style), input)
                    << style << " \"" << input << "\"";
            }
    for (const TConnectionNumberField& field : ConnectionNumberFields(21))
        for (const char* input : qortest::kBadNumberInputs) {
            if (ReadNumberField(input, field.Rule, value)) continue;
            EXPECT_EQ(ConnectionEnterText(field.Field, input), input) << "\"" << input << "\"";
        }
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Offset, "-1.5", "REAL"), "-1.500000");  // the sign stays
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Factor, "-2", "REAL"), "-2.000000000");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::LO, " 2.5", "REAL"), "2.500");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Length, "+12", "REAL"), "12");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::HH, "1e-4", "REAL"), "1e-4") << "0.000 would store 0";
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Factor, "1e-10", "REAL"), "1e-10");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Length, "60", "STRING"), "60");
    EXPECT_EQ(ConnectionEnterText(&TConnectionFields::Port, "0X1F"), "0x1f");
    EXPECT_EQ(ConnectionEnterText(&TConnectionFields::Port, "+7"), "7");
}

// A field left as shown is checked again where the field its rule follows was changed: a length kept while
// the style becomes STRING, a data source address kept while the kind comes to use it.
TEST_F(NumberFieldChecks, AFieldKeptAsShownIsCheckedWhenItsRuleChanged) {
    TChannelFields shown;
    shown.Style = "REAL";
    shown.Length = "100";
    TChannelFields typed = shown;
    typed.Style = "STRING";
    const auto label = [](std::string TChannelFields::*) { return std::string("Field"); };
    EXPECT_EQ(ChannelFieldRefusal(shown, label, &shown).Field, nullptr);
    EXPECT_EQ(ChannelFieldRefusal(typed, label, &shown).Field, &TChannelFields::Length);

    TConnection connection;
    connection.ChannelCount = 1;
    connection.Channels.resize(2);
    connection.Channels[1].Type = "REAL";
    connection.Channels[1].Len = 100;
    connection.Channels[1].Gain = 1;
    const TChannelGridCells cells = ChannelGridCells(connection);
    TChannelGridCells typedCells = cells;
    typedCells[1][2] = "STRING";
    const auto header = [](int) { return std::string("Length"); };
    EXPECT_EQ(ChannelGridRefusal(cells, cells, header).Row, 0);
    EXPECT_EQ(ChannelGridRefusal(typedCells, cells, header).Column, 5);

    TConnection quiet;
    quiet.Kind = 7;
    quiet.PlcAddress = "abc";
    const TConnectionFields before = ConnectionFieldsFromRecord(quiet);
    TConnectionFields kind21 = before;
    kind21.Kind = "21";
    const auto caption = [](std::string TConnectionFields::*) { return std::string("Field"); };
    EXPECT_EQ(ConnectionFieldRefusal(before, caption, &before).Field, nullptr);
    EXPECT_EQ(ConnectionFieldRefusal(kind21, caption, &before).Field, &TConnectionFields::PlcIp);
}

// Every field a kind uses whose example is an IPv4 address is on the kind's table as an address.
TEST_F(NumberFieldChecks, EveryAddressFieldOfEveryKindIsChecked) {
    using F = TConnectionFields;
    int addresses = 0;
    for (const TConnectionKindInfo& info : kConnectionKinds) {
        const TConnectionKindView view = ConnectionKindView(info.Kind);
        const std::tuple<std::string F::*, bool, std::string> examples[] = {
            {&F::ServerIp, true, view.ServerExample},
            {&F::PlcMac, view.Mac, view.MacExample},
            {&F::AccessPath, view.AccessPath, view.AccessPathExample},
            {&F::OpcServer, view.OpcServer, view.OpcDefault}};
        for (const auto& [field, used, example] : examples) {
            double value = 0;
            if (!used || !ReadNumberField(example, AddressRule(), value)) continue;
            ++addresses;
            bool checked = false;
            for (const TConnectionNumberField& entry : ConnectionNumberFields(info.Kind))
                checked |= entry.Field == field && entry.Rule.Kind == TNumberKind::Address &&
                           ReadNumberField(example, entry.Rule, value);
            EXPECT_TRUE(checked) << "kind " << info.Kind << " example " << example;
        }
    }
    EXPECT_GT(addresses, 40);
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
