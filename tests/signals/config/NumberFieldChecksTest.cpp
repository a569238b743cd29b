// The one check of the configuration dialogs' number and address fields, fed one table of bad inputs over
// every field of every dialog's table (the window tests show that each dialog's number controls are all
// on its table): each input is refused, with a message naming the field, wherever the field cannot hold
// it, and a field's own range decides where an empty text or a negative number is held.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "../BadNumberInputs.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"
#include "signals/config/ChannelEditModel.h"
#include "signals/config/ChannelGridModel.h"
#include "signals/config/ConnectionEditChecks.h"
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
    for (const TConnectionKindInfo& kind : kConnectionKinds)
        for (const TConnectionNumberField& field : ConnectionNumberFields(kind.Kind))
            rules.push_back({"connection field of kind " + std::to_string(kind.Kind), field.Rule});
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

// The rule a kind gives a connection field; none where the kind does not check it.
const TNumberRule* KindFieldRule(int kind, std::string TConnectionFields::*field) {
    static std::vector<TConnectionNumberField> fields;
    fields = ConnectionNumberFields(kind);
    for (const TConnectionNumberField& entry : fields)
        if (entry.Field == field) return &entry.Rule;
    return nullptr;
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
    EXPECT_FALSE(ReadNumberField("49", ChannelFieldRule(&TChannelFields::Length, "REAL"), value)) << "not its size";
    EXPECT_TRUE(ReadNumberField("4", ChannelFieldRule(&TChannelFields::Length, "REAL"), value));
    EXPECT_FALSE(ReadNumberField("255.255.255.255", AddressRule(), value)) << "the reader's 'no address'";
    EXPECT_FALSE(ReadNumberField("1.2.3.4-5", AddressRule(), value));
    EXPECT_TRUE(ReadNumberField("1.2.3.4-5", ConnectionFieldRule(&TConnectionFields::PlcIp), value));
}

// A field kept in single precision takes a number only where its copy, written with the digits typed, is the
// number typed; otherwise it is refused, naming the number it would keep.
TEST_F(NumberFieldChecks, AWholeNumberSinglePrecisionCannotHoldIsRefused) {
    double value = 0;
    for (const char* text : {"16777217", "-16777217", "123456789", "0.123456789", "3.4028234e38"})
        EXPECT_FALSE(ReadNumberField(text, SingleRule(), value))
            << text << " kept as " << static_cast<float>(value);
    for (const char* text :
         {"16777216", "0.1", "3.4e38", "-3.4e38", "16777216.000", "1234567", "3400", "1e-3"})
        EXPECT_TRUE(ReadNumberField(text, SingleRule(), value)) << text;
    EXPECT_EQ(
        NumberFieldRefusal("HH", "16777217", SingleRule()),
        "HH: \"16777217\" is not accepted: this field keeps about seven digits and would store 16777216. "
        "Enter fewer digits.");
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
    // A refusal quotes a long text cut short, at a character's end in a code page of two bytes.
    EXPECT_EQ(
        NumberFieldRefusal("Days", std::string(400, '7'), HistoryDaysRule()),
        "Days: \"" + std::string(40, '7') + "...\" is not accepted. Enter a whole number from 15 to 1080.");
    EXPECT_EQ(RefusalQuote(std::string(39, '1') + "\xA4\xA4" + "22"), std::string(39, '1') + "...");
    EXPECT_EQ(RefusalQuote("12"), "12");
    EXPECT_EQ(NumberRangeText(DatabaseCycleRule()), "0, 10 ~ 60000");
    EXPECT_EQ(NumberRangeText(ConnectionFieldRule(&TConnectionFields::TimeBase)), "0.01 ~ 86400000");
    // A language without texts (an empty language.ini) still refuses, naming the field and the text.
    CurrentLang = 3;
    EXPECT_EQ(NumberFieldRefusal("Days", "abc", HistoryDaysRule()), "Days: \"abc\"");
    EXPECT_TRUE(static_cast<bool>(FirstNumberRefusal({{"Len", "99999", WholeRule(0, 255), std::nullopt}})));
    CurrentLang = 0;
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
    EXPECT_NE(KindFieldRule(69, &TConnectionFields::ServerIp)->Kind, TNumberKind::Address)
        << "the USB HID kind keeps its vendor id there";
    EXPECT_FALSE(has(7, &TConnectionFields::PlcMac)) << "a MAC address is text";
}

// The fields whose meaning follows the kind hold what the kind keeps there, in the form the field shows:
// memory addresses and lengths in decimal or "0x" hexadecimal, USB ids in hexadecimal digits, a serial
// rate, a Modbus start register with its area prefix; each text is stored as typed.
TEST_F(NumberFieldChecks, FieldsOfAKindHoldWhatTheKindKeepsThere) {
    using F = TConnectionFields;
    const struct {
        int Kind;
        std::string F::*Field;
        const char* Text;
        bool Held;
    } cases[] = {
        {60, &F::PlcMac, "0xFC200000", true},
        {60, &F::PlcMac, "FC200000", false},
        {60, &F::PlcMac, "0x1FFFFFFFF", false},
        {60, &F::PlcMac, "", false},
        {60, &F::AccessPath, "0x80000", true},
        {60, &F::AccessPath, "524288", true},
        {60, &F::AccessPath, "0", false},
        {61, &F::PlcMac, "1", true},
        {61, &F::PlcMac, "2", false},
        {61, &F::AccessPath, "0x40000", true},
        {69, &F::ServerIp, "046D", true},
        {69, &F::ServerIp, "0x046d", true},
        {69, &F::ServerIp, "10000", false},
        {69, &F::ServerIp, "192.168.0.1", false},
        {69, &F::OpcServer, "C52B", true},
        {69, &F::OpcServer, "xyz", false},
        {4, &F::BaudRate, "9600", true},
        {52, &F::BaudRate, "3125000", true},
        {4, &F::BaudRate, "9600.5", false},
        {4, &F::BaudRate, "0000009600", false},  // cut to 9
        {28, &F::ModbusStart, "%MW1", true},
        {28, &F::ModbusStart, "%iw40", true},
        {28, &F::ModbusStart, "7", true},
        {28, &F::ModbusStart, "%MW0", false},
        {28, &F::ModbusStart, "%MW65537", false},
        {28, &F::ModbusStart, "%X5", false},
        {28, &F::ModbusStart, "%MW", false},
        {40, &F::AccessPath, "192.168.0.10", true},
    };
    for (const auto& c : cases) {
        const TNumberRule* rule = KindFieldRule(c.Kind, c.Field);
        ASSERT_NE(rule, nullptr) << "kind " << c.Kind << " \"" << c.Text << "\"";
        double value = 0;
        EXPECT_EQ(ReadNumberField(c.Text, *rule, value), c.Held)
            << "kind " << c.Kind << " \"" << c.Text << "\"";
        if (!c.Held) continue;
        TConnectionFields fields = ConnectionFieldsFromRecord(TConnection());
        fields.Kind = std::to_string(c.Kind);
        fields.*c.Field = c.Text;
        std::string line, refusal;
        ASSERT_TRUE(ConStrCalc(fields, line, refusal));
        TConnection read;
        ParseConnectionHeader(line, read);
        EXPECT_EQ(ConnectionFieldsFromRecord(read).*c.Field, c.Text) << "stored as typed";
    }
    for (const int kind : {41, 58})  // rates and intervals written with their units stay text
        EXPECT_EQ(KindFieldRule(kind, &F::BaudRate), nullptr) << "kind " << kind;
    EXPECT_EQ(NumberFieldRefusal("VendorID", "10000", *KindFieldRule(69, &F::ServerIp)),
              "VendorID: \"10000\" is not accepted. Enter a whole number from 0x0 to 0xFFFF.");
}

// The note beside the MPI/DP address (the CAN device index of kind 41) shows the range the field is
// checked by; an address written with leading zeros is read back as the same address.
TEST_F(NumberFieldChecks, HintsAndReadersAgreeWithTheCheck) {
    const TNumberRule mpi = ConnectionFieldRule(&TConnectionFields::MpiAddress);
    EXPECT_EQ(ConnectionKindView(41).MpiNote, NumberRangeText(mpi));
    double value = 0;
    EXPECT_FALSE(ReadNumberField("256", mpi, value));
    EXPECT_TRUE(ReadNumberField("010.0.0.1", ConnectionFieldRule(&TConnectionFields::RetransmitIp), value));
    TConnection read;
    ParseConnectionHeader("1,1CH,10ms,,20,,,,,,,,,,,,,010.0.0.1", read);
    EXPECT_EQ(read.RetransmitAddress, (std::array<uint8_t, 4>{10, 0, 0, 1}));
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
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Length, "+4", "REAL"), "4");
    // Finer than the usual decimals: as many as the value needs (0.000 would read 0).
    EXPECT_EQ(ChannelEnterText(&TChannelFields::HH, "1e-4", "REAL"), "0.0001");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Factor, "1e-10", "REAL"), "0.0000000001");
    EXPECT_EQ(ChannelEnterText(&TChannelFields::Length, "60", "STRING"), "60");
    EXPECT_EQ(ConnectionEnterText(&TConnectionFields::Port, "0X1F"), "0x1f");
    EXPECT_EQ(ConnectionEnterText(&TConnectionFields::Port, "+7"), "7");
}

// A channel made here with a multiple rate of 0 shows the rate the file gives back (1): 0 is never kept as
// shown nor taken when typed, as the hint "1 ~ 4294967290" says.
TEST_F(NumberFieldChecks, AMultipleRateOfZeroIsNeverKept) {
    TChannelRecord made;
    made.Rate = 0;
    const TChannelFields shown = ChannelFieldsFromRecord(made);
    EXPECT_EQ(shown.Rate, "1");
    TChannelFields typed = shown;
    typed.Rate = "0";
    const auto label = [](std::string TChannelFields::*) { return std::string("Multiple rate"); };
    const TChannelFieldRefusal refusal = ChannelFieldRefusal(typed, label, &shown);
    EXPECT_EQ(refusal.Field, &TChannelFields::Rate);
    EXPECT_EQ(refusal.Message, "Multiple rate: \"0\" is not accepted. Enter a whole number from 1 to 4294967290.");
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

// A channel's length is where a text is cut, and a number's size: the layout gives a number its size
// whatever the field holds, so the editor and the variable table take no other (Config.csv would carry
// it); a length the file held stays until the field is edited.
TEST_F(NumberFieldChecks, ANumbersLengthIsItsSize) {
    struct TCase {
        const char* Type;
        const char* Length;
        const char* Refusal;  // nullptr: taken
    };
    const TCase cases[] = {
        {"REAL", "65535", "CH1 Length: \"65535\" is not accepted. Enter 4, the only value this field holds."},
        {"REAL", "4", nullptr},
        {"real", "8", "CH1 Length: \"8\" is not accepted. Enter 4, the only value this field holds."},
        {"DOUBLE", "8", nullptr},
        {"DOUBLE", "0", "CH1 Length: \"0\" is not accepted. Enter 8, the only value this field holds."},
        {"INT", "2", nullptr},
        {"BIT", "1", nullptr},
        {"UINT64", "4", "CH1 Length: \"4\" is not accepted. Enter 8, the only value this field holds."},
        {"STRING", "48", nullptr},
        {"STRING", "49", "CH1 Length: \"49\" is not accepted. Enter a whole number from 0 to 48."},
        {"CHAR", "10", nullptr},
    };
    const auto label = [](std::string TChannelFields::*) { return std::string("CH1 Length"); };
    const auto header = [](int) { return std::string("Length"); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + " " + c.Length);
        TChannelFields typed;
        typed.Style = c.Type;
        typed.Length = c.Length;
        typed.Factor = "1";
        typed.Rate = "1";
        const TChannelFieldRefusal editor = ChannelFieldRefusal(typed, label);
        EXPECT_EQ(editor.Message, c.Refusal != nullptr ? c.Refusal : "");
        // The variable table: a new row, and a row the file held whose length was edited.
        TConnection connection;
        connection.ChannelCount = 1;
        connection.Channels.resize(2);
        connection.Channels[1].Name = "CH1";
        connection.Channels[1].Type = c.Type;
        connection.Channels[1].Len = 100;
        connection.Channels[1].Gain = 1;
        const TChannelGridCells shown = ChannelGridCells(connection);
        TChannelGridCells cells = shown;
        cells[1][5] = c.Length;
        EXPECT_EQ(ChannelGridRefusal(cells, shown, header).Message, c.Refusal != nullptr ? c.Refusal : "");
        // The length 100 the file held is kept as long as the field is not edited.
        EXPECT_EQ(ChannelGridRefusal(shown, shown, header).Message, "");
    }
}

// A text longer than its column keeps in Config.csv is refused where it was typed, not cut when it is stored;
// a text the file held is kept as long as it is not edited.
TEST_F(NumberFieldChecks, ATextLongerThanItsColumnKeepsIsRefusedInTheVariableTable) {
    struct TCase {
        size_t Column;
        std::string Text;
        std::string Refusal;  // empty: taken
    };
    const TCase cases[] = {
        {9, "-0.0001", ""},
        {9, "-0.0001234", "CH1 Column: \"-0.0001234\" is not accepted: Config.csv keeps at most 7 bytes in this "
                          "column (a Chinese character takes two)."},
        {4, "kN/m2 at 20C", ""},
        {4, "kN/m2 at 20 C", "CH1 Column: \"kN/m2 at 20 C\" is not accepted: Config.csv keeps at most 12 bytes in "
                             "this column (a Chinese character takes two)."},
        {8, std::string(17, 'g'), "CH1 Column: \"" + std::string(17, 'g') +
                                      "\" is not accepted: Config.csv keeps at most 16 bytes in this column (a "
                                      "Chinese character takes two)."},
        {1, std::string(160, 'n'), ""},
    };
    const auto header = [](int) { return std::string("Column"); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Column) + " " + c.Text);
        TConnection connection;
        connection.ChannelCount = 1;
        connection.Channels.resize(2);
        connection.Channels[1].Name = "CH1";
        connection.Channels[1].Type = "REAL";
        connection.Channels[1].Len = 4;
        connection.Channels[1].Gain = 1;
        TChannelGridCells shown = ChannelGridCells(connection);
        TChannelGridCells cells = shown;
        cells[1][c.Column] = c.Text;
        const TChannelGridRefusal refusal = ChannelGridRefusal(cells, shown, header);
        EXPECT_EQ(refusal.Message, c.Refusal);
        EXPECT_EQ(refusal.Column, c.Refusal.empty() ? 0 : static_cast<int>(c.Column));
        // Held so by the file, the text stands until it is edited.
        shown[1][c.Column] = c.Text;
        EXPECT_EQ(ChannelGridRefusal(cells, shown, header).Message, "");
    }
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

// What a window's OK let through is read by its rule's kind, whatever the range: a text left as shown keeps
// the value it shows, and code beside the window never makes a number of what the rule cannot read.
TEST_F(NumberFieldChecks, TypedNumbersAreReadAsTheRuleReadsThem) {
    const struct {
        const char* Text;
        TNumberRule Rule;
        double Value;
    } cases[] = {
        {"1184", WholeRule(2, 99), 1184},  // held before, beyond the range now
        {"-1", WholeRule(0, 10), -1},
        {"0x1F", ConnectionFieldRule(&TConnectionFields::Port), 31},
        {"12.5", SingleRule(0.1, 1), 12.5},
        {"100000.100", SingleRule(), 100000.1},  // three decimals of a single, more digits than it holds
        {" 7 ", WholeRule(0, 10), 7},
        {"", WholeRule(1, 10), 0},
        {"abc", SingleRule(), 0},
        {"0,5", SingleRule(), 0},
        {"12.5", WholeRule(0, 100), 0},  // no whole number: not 12
        {"pi", SingleRule(), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TypedNumber(c.Text, c.Rule), c.Value) << c.Text;
}

// A factor, offset or limit the channel fields accept is written into Config.csv so that it reads back as
// typed: the column's usual decimals (6 for Offset/Gain, 3 for the limits) where they keep the value, so a
// file the peers read looks as before, and a longer fixed form only where they would not (0.0000001 as
// "0.000000" would load as a factor of 1, a limit of 0.0001 as 0).
TEST_F(NumberFieldChecks, EveryValueAChannelFieldAcceptsIsWrittenToConfigCsvAsTyped) {
    struct TCase {
        std::string TChannelFields::*Field;
        const char* Typed;
        float TChannelRecord::*Stored;
        int Column;           // in ConfigCsvChannelFields
        const char* Written;  // the text expected, where the column's decimals keep the value
    };
    const TCase cases[] = {
        {&TChannelFields::Factor, "0.0000001", &TChannelRecord::Gain, 5, "0.0000001"},
        {&TChannelFields::Offset, "0.0000005", &TChannelRecord::Offset, 4, "0.0000005"},
        {&TChannelFields::HH, "0.0001", &TChannelRecord::HH, 8, "0.0001"},
        {&TChannelFields::JValue, "0.0004", &TChannelRecord::jValue, 18, "0.0004"},
        {&TChannelFields::Factor, "1.2345678", &TChannelRecord::Gain, 5, "1.2345678"},
        {&TChannelFields::HH, "-1e-30", &TChannelRecord::HH, 8, nullptr},
        // Values the file held before keep its form.
        {&TChannelFields::Factor, "1.5", &TChannelRecord::Gain, 5, "1.500000"},
        {&TChannelFields::Offset, "-0.1", &TChannelRecord::Offset, 4, "-0.100000"},
        {&TChannelFields::HH, "100", &TChannelRecord::HH, 8, "100.000"},
        {&TChannelFields::JValue, "2.675", &TChannelRecord::jValue, 18, "2.675"},
        {&TChannelFields::HH, "3e20", &TChannelRecord::HH, 8, "300000006012263202816.000"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(std::string(ConfigCsvColumnHeader(test.Column)) + " " + test.Typed);
        double value = 0;
        ASSERT_TRUE(ReadNumberField(test.Typed, ChannelFieldRule(test.Field, "REAL"), value));
        TChannelRecord record;
        record.*test.Stored = static_cast<float>(value);
        const std::vector<std::string> fields = ConfigCsvChannelFields(record);
        ASSERT_GT(fields.size(), static_cast<size_t>(test.Column));
        const std::string& written = fields[static_cast<size_t>(test.Column)];
        EXPECT_EQ(SafeStrToFloat(written), static_cast<float>(value)) << "written as " << written;
        if (test.Written != nullptr) {
            EXPECT_EQ(written, test.Written);
        }
    }
}

}  // namespace
}  // namespace qor
