// The connection editor's refusals: number fields that cannot hold what was typed, a connection number
// another connection uses, and the note that the common base period replaces a typed time base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ConfigCsv.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "signals/config/ChannelEditModel.h"
#include "signals/config/ConnectionEditChecks.h"

namespace qor {
namespace {

// Checks what the connection and channel editors say before a typed value is taken. The fixture
// holds three connections, two of kind 21 at 1 ms and one of kind 0 at 10 ms, and turns
// configuration lines into editor fields. The checks get those fields with a function that names a
// field, or with the table and the index of the edited connection. They answer with a refusal or a
// note, and an empty answer means that nothing stands in the way.
class ConnectionEditChecks : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        // The messages are compared word for word, so the language has to be fixed; another test
        // may have left a different one.
        CurrentLang = 0;
        // Connections are counted from 1. Entry 0 only fills the place.
        table_.resize(4);
        ParseConnectionHeader("1,8CH,1ms,,21,Hall", table_[1]);
        ParseConnectionHeader("2,8CH,1ms,,21,Press", table_[2]);
        ParseConnectionHeader("5,4CH,10ms,,0,Packet", table_[3]);  // kind 0 keeps its own period
    }
    TConnectionFields fieldsOf(const std::string& line) const {
        TConnection c;
        ParseConnectionHeader(line, c);
        return ConnectionFieldsFromRecord(c);
    }
    // An edited index of 0 stands for a new connection; any other index names the entry whose own
    // number does not count as taken. The result points to table_ and is valid only while the
    // fixture lives.
    TConnectionTable table(int edited) const { return {&table_, 3, edited}; }
    // Stands in for the window's captions. Fields not listed here appear in the expected messages
    // under the plain name "field".
    static std::string label(std::string TConnectionFields::*field) {
        if (field == &TConnectionFields::Port) return "Ethernet port";
        if (field == &TConnectionFields::RetransmitIp) return "Retransmit IP";
        if (field == &TConnectionFields::RetransmitInterval) return "Retransmit interval";
        if (field == &TConnectionFields::TimeBase) return "TimeBase";
        return "field";
    }
    std::vector<TConnection> table_;
};

TEST_F(ConnectionEditChecks, BadNumbersAreRefusedWithTheFieldAndItsRange) {
    struct TCase {
        std::string TConnectionFields::*Field;
        const char* Text;
        const char* Message;  // empty: accepted
    } cases[] = {
        {&TConnectionFields::RetransmitIp, "300.1.1.1",
         "Retransmit IP: \"300.1.1.1\" is not accepted. Enter an IPv4 address of four numbers from 0 to 255 "
         "(not 255.255.255.255), or leave the field empty."},
        {&TConnectionFields::RetransmitIp, "1.2.3", "Retransmit IP: \"1.2.3\" is not accepted."},
        {&TConnectionFields::RetransmitIp, "10.0.0.7", ""},
        {&TConnectionFields::RetransmitIp, "", ""},
        {&TConnectionFields::RetransmitInterval, "300",
         "Retransmit interval: \"300\" is not accepted. Enter a whole number from 0 to 255."},
        {&TConnectionFields::RetransmitInterval, "-1", "Retransmit interval: \"-1\" is not accepted."},
        {&TConnectionFields::RetransmitInterval, "255", ""},
        {&TConnectionFields::TimeBase, "abc",
         "TimeBase: \"abc\" is not accepted. Enter a number from 0.01 to 86400000."},
        {&TConnectionFields::TimeBase, "1e400", "TimeBase: \"1e400\" is not accepted."},
        {&TConnectionFields::TimeBase, "0.05", ""},
        {&TConnectionFields::Port, "12x",
         "Ethernet port: \"12x\" is not accepted. Enter a whole number from 0 to 2048000000."},
        {&TConnectionFields::Port, "2048000001", "Ethernet port: \"2048000001\" is not accepted."},
        {&TConnectionFields::Port, "0x1F", ""},
        {&TConnectionFields::Port, "-5", "Ethernet port: \"-5\" is not accepted."},
        {&TConnectionFields::Channels, "40000",
         "field: \"40000\" is not accepted. Enter a whole number from 1 to 30000."},
        {&TConnectionFields::Kind, "1e1",
         "field: \"1e1\" is not accepted. Enter a whole number from 0 to 99."},
        {&TConnectionFields::Kind, "0x15", "field: \"0x15\" is not accepted."},
        {&TConnectionFields::ServerIp, "999.1.2.3", "field: \"999.1.2.3\" is not accepted."},
        {&TConnectionFields::ServerIp, "192.168.0.1-2", ""},
    };
    for (const TCase& c : cases) {
        // Every case starts from a line whose fields all pass, so a refusal can only come from the
        // one text put in.
        TConnectionFields fields = fieldsOf("9,4CH,1ms,,21,New");
        fields.*c.Field = c.Text;
        const TConnectionFieldRefusal refusal = ConnectionFieldRefusal(fields, label);
        if (std::string(c.Message).empty()) {
            // A null field pointer is the sign of acceptance. The message is printed to show what
            // was wrongly refused.
            EXPECT_EQ(refusal.Field, nullptr) << c.Text << ": " << refusal.Message;
            continue;
        }
        EXPECT_EQ(refusal.Field, c.Field) << c.Text;
        // Finding the text at position 0 means the message begins with it, so a case may give just
        // the first sentence.
        EXPECT_EQ(refusal.Message.rfind(c.Message, 0), 0u) << refusal.Message;
    }
}

TEST_F(ConnectionEditChecks, ANumberInUseIsRefusedAndTheNextFreeOneProposed) {
    EXPECT_EQ(ConnectionNumberRefusal(fieldsOf("2,4CH,1ms,,21,New"), table(0)),
              "Connection number 2 is already used by connection \"2:Press\". Enter a number that is not in "
              "use, for example 3.");
    // The number is compared by value, not by its text: 0x2 is connection 2 as well. Twenty
    // characters reach just past the number.
    EXPECT_EQ(ConnectionNumberRefusal(fieldsOf("0x2,4CH,1ms,,21,New"), table(0)).substr(0, 20),
              "Connection number 2 ");
    EXPECT_EQ(ConnectionNumberRefusal(fieldsOf("2,4CH,1ms,,21,Press"), table(2)), "") << "its own number";
    EXPECT_EQ(ConnectionNumberRefusal(fieldsOf("3,4CH,1ms,,21,New"), table(0)), "");
    // The search begins at the given number and includes it: from 1 it passes 1 and 2 and stops at
    // 3, from 5 it moves on to 6, and from 4 it returns 4 itself.
    EXPECT_EQ(NextFreeConnectionNumber(table(0), 1), 3);
    EXPECT_EQ(NextFreeConnectionNumber(table(0), 5), 6);
    EXPECT_EQ(NextFreeConnectionNumber(table(0), 4), 4);
    EXPECT_EQ(NextFreeConnectionNumber(table(1), 1), 1) << "the edited connection's own number is free";
}

TEST_F(ConnectionEditChecks, OkSaysWhenTheBasePeriodReplacesTheTypedOne) {
    TConnectionFields fields = fieldsOf("9,4CH,10ms,,21,New");
    // The connections of kind 21 run at 1 ms, so a typed 10 ms loses to them. The 10 ms connection
    // of kind 0 has no say in this.
    EXPECT_EQ(PeriodReplacementNote(fields, table(0)),
              "The time base 10 ms is not kept: every connection of an enabled kind runs at the common base "
              "period, which will be 1 ms.");
    fields.TimeBase = "1";
    EXPECT_EQ(PeriodReplacementNote(fields, table(0)), "");
    // Now the typed value is the shorter one, so it wins and the note tells about the change to
    // the others instead.
    fields.TimeBase = "0.5";
    EXPECT_EQ(
        PeriodReplacementNote(fields, table(0)),
        "The time base 0.5 ms becomes the common base period: every other connection of an enabled kind "
        "changes from 1 ms to 0.5 ms.");
    // The typed 0.01 passes the field's own range but is not what the connections would run at:
    // the note names 0.02 ms.
    fields.TimeBase = "0.01";
    EXPECT_NE(PeriodReplacementNote(fields, table(0)).find("which will be 0.02 ms"), std::string::npos);
    fields = fieldsOf("9,4CH,10ms,,6,Packet");
    EXPECT_EQ(PeriodReplacementNote(fields, table(0)), "") << "kind 6 keeps its own period";
}

TEST_F(ConnectionEditChecks, ChannelNumberFieldsRefuseWhatARecordCannotHold) {
    TChannelRecord record;
    // A factor of 0 is refused, so without this the untouched record would fail the last check of
    // the test.
    record.Gain = 1;
    record.Rate = 1;  // as the reader leaves every channel
    // Only two names are told apart, which is why the message for Length begins with "Offset".
    const auto label = [](std::string TChannelFields::*field) {
        return std::string(field == &TChannelFields::Factor ? "Factor" : "Offset");
    };
    // The two ends of single precision give different messages: 1e40 is beyond the range, while
    // 1e-50 is within it but would turn into 0. A typed 0 gets a third one for Factor, and an
    // empty Offset is accepted.
    struct TCase {
        std::string TChannelFields::*Field;
        const char* Text;
        const char* Message;
    } cases[] = {
        {&TChannelFields::Factor, "1e40",
         "Factor: \"1e40\" is not accepted. Enter a number from -3.40282e+38 to 3.40282e+38."},
        {&TChannelFields::Offset, "abc", "Offset: \"abc\" is not accepted."},
        {&TChannelFields::Offset, "-2.5e3", ""},
        {&TChannelFields::Offset, "", ""},
        {&TChannelFields::Length, "70000",
         "Offset: \"70000\" is not accepted. Enter a whole number from 0 to 65535."},
        {&TChannelFields::Factor, "1e-50",
         "Factor: \"1e-50\" is not accepted: a number this close to 0 would be stored as 0. The smallest "
         "magnitude it holds is 1.17549e-38."},
        {&TChannelFields::Factor, "0", "Factor: \"0\" is not accepted: 0 cannot be kept in this field."},
    };
    for (const TCase& c : cases) {
        TChannelFields fields = ChannelFieldsFromRecord(record);
        fields.*c.Field = c.Text;
        // No earlier texts are passed, so there is nothing a field could be excused by as
        // unchanged.
        const TChannelFieldRefusal refusal = ChannelFieldRefusal(fields, label);
        if (std::string(c.Message).empty()) {
            EXPECT_EQ(refusal.Field, nullptr) << c.Text << ": " << refusal.Message;
            continue;
        }
        EXPECT_EQ(refusal.Field, c.Field) << c.Text;
        EXPECT_EQ(refusal.Message.rfind(c.Message, 0), 0u) << refusal.Message;
    }
    EXPECT_EQ(ChannelFieldRefusal(ChannelFieldsFromRecord(record), label).Field, nullptr)
        << "a record's own texts pass";
}

}  // namespace
}  // namespace qor
