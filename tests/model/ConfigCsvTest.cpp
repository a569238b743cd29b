/*
 * Checks how the text of a Config.csv becomes connection and channel records, and how a connection
 * line is written back. The first five tests call the line-level functions directly on one header,
 * address or record. The rest write a whole text to a scratch file, load it, and inspect the
 * global Connections table, its ConnectionCount and the messages the load reported. Because those
 * globals outlive a test, the fixture resets them before and after each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConfigTextBuffer.h"
#include "model/Ipv4Text.h"
#include "model/LastErrorText.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

class ConfigCsv : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare full message texts, so the language texts are set up before anything
        // is loaded.
        InitLanguageTexts();
        // Slot 0 is a placeholder: loaded connections start at index 1, so an empty table still
        // has one element while ConnectionCount is 0.
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        LastErrorText.clear();
    }
    void TearDown() override {
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        // Publishes the emptied table; resetting the globals alone would leave the last published
        // state behind for later tests.
        FinishConnectionSetup();
    }

    // Loads the text as Config.csv and keeps the load's messages.
    bool Load(const std::string& text) {
        qortest::writeText(scratch.file("Config.csv"), text);
        // Cleared on each call, so a test that loads twice counts only the messages of its latest
        // load.
        messages.clear();
        return LoadConfigCsv(
            scratch.file("Config.csv"),
            [this](const std::string&, const std::string& message) { messages.push_back(message); });
    }

    qortest::ScratchDir scratch;
    std::vector<std::string> messages;
};

TEST_F(ConfigCsv, ConnectionLineFields) {
    TConnection c;
    // The kind field carries the swap mode as a trailing letter: "21S" gives Kind 21 and SwapMode
    // 1, and "3w" further down gives SwapMode 2. Eight channels make nine records, since channel
    // numbers index the vector directly and slot 0 is unused.
    ParseConnectionHeader("1,8CH,10ms,,21S,Hall", c);
    EXPECT_EQ(c.Number, 1);
    EXPECT_EQ(c.ChannelCount, 8);
    EXPECT_DOUBLE_EQ(c.PeriodMs, 10.0);
    EXPECT_EQ(c.Kind, 21);
    EXPECT_EQ(c.SwapMode, 1);
    EXPECT_EQ(c.Note, "Hall");
    EXPECT_EQ(c.Channels.size(), 9u);
    EXPECT_EQ(c.Channels[8].Type, "REAL");
    EXPECT_EQ(c.Channels[8].Gain, 1.0f);

    // Fields are found by position, blanks around them are dropped, units match in either case,
    // and "0x10" is read as hexadecimal 16. Counting from 1, field 9 is DbNumber (300), 16
    // StationAddress (7), 18 RetransmitAddress and 20 RetransmitInterval. The record is reused, so
    // the new line has to replace what the first one set.
    ParseConnectionHeader(
        " 0x10 , 2ch , 0.05 ms ,192.168.0.1,3w,n,10.0.0.2,4,300,9600,FC3,40001,mac,S7ONLINE,2,7,opc,"
        "1.2.3.4,255.255.255.255,20",
        c);
    EXPECT_EQ(c.Number, 16);
    EXPECT_EQ(c.ChannelCount, 2);
    EXPECT_DOUBLE_EQ(c.PeriodMs, 0.05);
    EXPECT_EQ(c.SwapMode, 2);
    EXPECT_EQ(c.DbNumber, 300);
    EXPECT_EQ(c.StationAddress, 7);
    EXPECT_EQ(c.RetransmitAddress, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(c.GotoAddress, (std::array<uint8_t, 4>{}));  // refused by the IPv4 check: counts as empty
    EXPECT_EQ(c.RetransmitInterval, 20);
}

TEST_F(ConfigCsv, CanChannelsAreNamedByIdentifierAndByte) {
    TConnection c;
    // The connection number is the first identifier and each identifier covers eight one-byte
    // channels. Channel 10 is the tenth byte: (10 - 1) / 8 = 1 gives 256 + 1 = 0x101, and the
    // remainder 1 gives Byte1.
    ParseConnectionHeader("256,16CH,1ms,,41", c);
    EXPECT_EQ(c.Channels[10].Name, "0x00000101_Byte1");
    EXPECT_EQ(c.Channels[1].Name, "0x00000100_Byte0");
    EXPECT_EQ(c.Channels[10].Type, "BYTE");
}

TEST_F(ConfigCsv, FormatConnectionLineDropsTrailingEmptyFields) {
    TConnection c;
    c.Number = 3;
    c.ChannelCount = 4;
    c.PeriodMs = 1;
    c.Kind = 20;
    c.Note = "Hall";
    // The empty fourth field stays because filled fields follow it; only the empty tail after the
    // note is cut.
    EXPECT_EQ(FormatConnectionLine(c), "3,4CH,1.000ms,,20,Hall");
    EXPECT_EQ(FormatConnectionRef(c), "3:Hall");
    c.SwapMode = 4;
    c.GotoAddress = {10, 0, 0, 1};
    TConnection back;
    // GotoAddress sits far behind the note, so the empty fields between them must be written too,
    // or the address would be read back into another column.
    ParseConnectionHeader(FormatConnectionLine(c), back);
    EXPECT_EQ(back.SwapMode, 4);
    EXPECT_EQ(back.GotoAddress, c.GotoAddress);
    EXPECT_EQ(back.Note, "Hall");
}

TEST_F(ConfigCsv, HeaderValidationCodes) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"1,8CH,10ms,,21", kHeaderValid},
        {"abc,8CH,10ms,,21", kHeaderBadNumber},
        {"-1,8CH,10ms,,21", kHeaderBadNumber},
        {"2048000001,8CH,10ms,,21", kHeaderBadNumber},
        {"1,40000CH,10ms,,21", kHeaderBadChannelCount},
        {"1,8CH,0.005ms,,21", kHeaderBadPeriod},
        {"1,8CH,10ms,,1001", kHeaderBadKind},
        {"-1,40000CH,10ms,,21", kHeaderBadChannelCount},  // the last failing check decides
    };
    // Streaming the line into the check names the failing case, as the loop runs them all from one
    // place.
    for (const auto& [line, code] : cases) EXPECT_EQ(ValidateConnectionHeader(line), code) << line;
    EXPECT_EQ(ConnectionHeaderMessage(kHeaderBadChannelCount),
              "The number of AI or STRING is error!\r\rThe normal range is 1 ~ 30000.");
}

TEST_F(ConfigCsv, Ipv4Texts) {
    // A true result does not promise four plain numbers, as "..." passes. The broadcast address is
    // refused although each part is in range, which is why GotoAddress came out empty above.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"192.168.0.1", true}, {"255.255.255.255", false}, {"1.2.3.256", false}, {"1.2.3", false},
        {"1-2-3-4", false},    {"1.2.3.4-5", true},        {"...", true},        {"", false},
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(IsValidIPv4(text), valid) << text;
}

TEST_F(ConfigCsv, LoadReadsSectionsAndChannelLines) {
    const std::string text =
        "[sample]\r\n"
        "Period=10\r\n"
        "[1,4CH,10ms,,21S,Hall]\r\n"
        "No,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM\r\n"
        "CH2=,before,a,u,4,0,1,REAL,0\r\n"
        "CH1=,first,a,u,4,0,0,REAL,0,1,2,3,4,1,fld,3,7,5,>=,2.5,6,7,8,9,1,1,255,-1,-2,3,4,2,1,0,mb,grp,5,60,"
        "2,"
        "tn,tt,ca,na,cb,nb,cc,nc,id,max([1:1],[1:2])\r\n"
        "CH3=,  speed [m,s] ,DB1`x,m/s,4,0.5,2,float,1,9,8,2,1\r\n"
        "[not a section]\r\n"
        "[2,3CH,40000ms,,20,second]\r\n"
        "CH1=,short,x,u,4,0,1,INT,1\r\n"
        "CH3=,last,y,u,4,0,1,REAL,0,0,0,0,0,0,,0,0,0,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,,0,0,0,,,,,,,,,,a,b,c";
    ASSERT_TRUE(Load(text));
    EXPECT_TRUE(messages.empty());
    // Only the two headers with comma-separated fields count; "[sample]" and "[not a section]"
    // open no connection.
    ASSERT_EQ(ConnectionCount, 2);

    const TConnection& first = Connections[1];
    EXPECT_EQ(first.Note, "Hall");
    // CH2's line comes before CH1's: the search for CH2 starts after CH1's line and does not find it.
    const TChannelRecord& ch1 = first.Channels[1];
    EXPECT_EQ(ch1.Name, "first");
    EXPECT_EQ(ch1.Gain, 1.0f);  // 0 becomes 1
    EXPECT_EQ(ch1.Field, "fld");
    // The file holds the comparison as text, here ">=", and the load turns it into its code.
    EXPECT_EQ(ch1.jOp, kCompareGreaterEqual);
    EXPECT_EQ(ch1.PLCBit, 255);
    EXPECT_EQ(ch1.HeadS, 1.0f);
    EXPECT_EQ(ch1.TailS, 2.0f);  // absolute values
    EXPECT_EQ(ch1.ModbusAdr, "mb");
    EXPECT_EQ(ch1.GFlag, 5);
    EXPECT_EQ(ch1.Id, "id");
    EXPECT_EQ(ch1.Expressions, "max([1:1],[1:2])");  // the last field runs to the line end, commas and all
    EXPECT_EQ(first.Channels[2].Name, "");

    // CH3 is still found after the failed search for CH2, so a missing channel does not end the
    // reading of its section.
    const TChannelRecord& ch2 = first.Channels[3];
    EXPECT_EQ(ch2.Name, "speed [m,s]");  // a bracketed comma survives, the backquote of "Adr/note" is a comma
    EXPECT_EQ(ch2.AdrNote, "DB1,x");
    // "float" in the file is stored as "REAL".
    EXPECT_EQ(ch2.Type, "REAL");
    // The values after Type are 1,9,8,2,1, which fill ALM, HH, HI, LO and LL in that order.
    EXPECT_EQ(ch2.LO, 2.0f);
    EXPECT_EQ(ch2.LL, 1.0f);

    const TConnection& second = Connections[2];
    EXPECT_EQ(second.Channels[1].Type, "INT");
    EXPECT_EQ(second.Channels[1].ALM, 1);
    EXPECT_EQ(second.Channels[2].Name, "");  // no line: defaults
    EXPECT_EQ(second.Channels[2].Type, "REAL");
    EXPECT_EQ(second.Channels[2].Rate, 1u);
    // The file's last line has no line break and still keeps its last field.
    EXPECT_EQ(second.Channels[3].Expressions, "a,b,c");
    // The shared text buffer is emptied by the end of a load, so the file's text does not linger.
    EXPECT_TRUE(ConfigTextBuffer.empty());
}

TEST_F(ConfigCsv, ShortLineLeavesLaterColumnsAsTheyWere) {
    // Nothing resets the table between the two loads, so the second meets the records of the
    // first. Its line stops at ALM, column 8 counting the key as 0, and therefore writes nothing
    // to HH (column 9) through Opr (column 13).
    ASSERT_TRUE(Load("[1,1CH,10ms,,21]\r\nCH1=,one,a,u,4,0,1,INT,1,5,6,7,8,1\r\n"));
    ASSERT_TRUE(Load("[1,1CH,10ms,,21]\r\nCH1=,one,a,u,4,0,1,INT,1\r\n"));
    EXPECT_EQ(Connections[1].Channels[1].ALM, 1);
    EXPECT_EQ(Connections[1].Channels[1].HH, 5.0f);  // column 9 onwards kept from the earlier load
    EXPECT_EQ(Connections[1].Channels[1].Opr, 1);
}

TEST_F(ConfigCsv, LinesEndingInLineFeedsAlone) {
    // ALM is the last field of CH1's line, so it shows that a lone line feed ends a field as well.
    ASSERT_TRUE(Load("[1,2CH,10ms,,21]\nCH1=,one,a,u,4,0,1,INT,1\nCH2=,two [x,y],b,u,4,0,1,REAL,0\n"));
    EXPECT_EQ(Connections[1].Channels[1].ALM, 1);
    EXPECT_EQ(Connections[1].Channels[2].Name, "two [x,y]");
    EXPECT_EQ(Connections[1].Channels[2].AdrNote, "b");
}

TEST_F(ConfigCsv, RefusedConnectionsAreToldInOneMessageAndSkipped) {
    // Every caller (the open command, the configuration switch, the reload of a server's folder) hears the
    // load once: one message for the file, however many of its sections are refused.
    std::string faulty;
    // Adds sections 4 to 11, eight more with a refused period; with sections 1 and 2 that makes
    // ten refusals, enough to overrun the message.
    for (int n = 4; n < 12; ++n) faulty += "[" + std::to_string(n) + ",8CH,0.005ms,,21]\r\n";
    ASSERT_TRUE(Load(
        "[1,40000CH,10ms,,21]\r\nCH1=,x\r\n[2,8CH,0.005ms,,21]\r\n[3,1CH,10ms,,21]\r\nCH1=,ok\r\n" + faulty));
    ASSERT_EQ(messages.size(), 1u);
    const std::string& told = messages[0];
    // Faults are told in file order: the channel count of section 1 before the period of section
    // 2.
    EXPECT_LT(told.find("The number of AI or STRING is error!"), told.find("The sample period is error!"));
    EXPECT_NE(told.find("2,8CH,0.005ms,,21"), std::string::npos);
    EXPECT_EQ(told.substr(told.size() - 3), "...") << "the faults beyond the first few are left out";
    // Accepted connections are packed from slot 1, so the index is not the connection's Number:
    // number 3 lands in slot 1, and the channel line of refused section 1 leaves no trace.
    ASSERT_EQ(ConnectionCount, 1);
    EXPECT_EQ(Connections[1].Number, 3);
    EXPECT_EQ(Connections[1].Channels[1].Name, "ok");
}

TEST_F(ConfigCsv, MissingFileAndFileWithoutSections) {
    // The message callback is optional; the failure is also kept in LastErrorText, with the file's
    // path.
    EXPECT_FALSE(LoadConfigCsv(scratch.file("absent.csv")));
    EXPECT_NE(LastErrorText.find(scratch.file("absent.csv")), std::string::npos);
    // A text that is no Config.csv is refused with one message naming its first lines.
    EXPECT_FALSE(Load("no sections here\r\n[just one, comma]\r\n"));
    EXPECT_EQ(LastErrorText, "\"" + scratch.file("Config.csv") +
                                 "\" is not a file of this kind: its lines 1, 2 could not be read. Nothing was changed.");
    EXPECT_EQ(ConnectionCount, 0);
}

TEST_F(ConfigCsv, ConnectionsBeyondTheHundredthStopTheLoadWithAMessage) {
    std::string text;
    // Two sections more than the table takes, each with its own channel name.
    for (int n = 1; n <= 102; ++n)
        text += "[" + std::to_string(n) + ",1CH,10ms,,21]\r\nCH1=,c" + std::to_string(n) + "\r\n";
    // Reaching the limit still counts as a successful load: the first 100 connections stay, and
    // one message covers both dropped ones.
    ASSERT_TRUE(Load(text));
    EXPECT_EQ(ConnectionCount, 100);
    EXPECT_EQ(Connections[100].Number, 100);  // not overwritten by 101 and 102
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("only the first 100 connections"), std::string::npos);
}

}  // namespace
}  // namespace qor
