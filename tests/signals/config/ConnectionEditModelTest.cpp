// The connection editor's checks, its connection line and the duplicate queries.
#include <gtest/gtest.h>

#include <string>

#include "model/ConfigCsv.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "signals/config/ConnectionEditModel.h"

namespace qor {
namespace {

// Checks the way of a connection from a Config.csv line to editor fields and back. FieldsOf parses
// a line into a record and gives its field texts; the tests change them and let ConStrCalc bring
// them into their final form and compose a new line. That line is parsed again, so a value has to
// survive the whole round and not just look right as text. The remaining tests cover the duplicate
// reports and what the editor shows for each of several connection kinds.
TConnectionFields FieldsOf(const std::string& line) {
    TConnection c;
    ParseConnectionHeader(line, c);
    return ConnectionFieldsFromRecord(c);
}

class ConnectionEditModel : public ::testing::Test {
protected:
    void SetUp() override { InitLanguageTexts(); }
};

TEST_F(ConnectionEditModel, ConfirmedFieldsAndLine) {
    // Here a value out of range is moved to the nearest limit instead of being refused: 0 channels
    // become 1, 40000 become 30000, and 0.001 ms becomes 0.01. A port loses its minus sign, and
    // its hexadecimal form is put in small letters.
    struct TCase {
        const char* Channels;
        const char* TimeBase;
        const char* Port;
        const char* ExpectedChannels;
        const char* ExpectedTimeBase;
        const char* ExpectedPort;
    } cases[] = {
        {"0", "10.0", "0X1F", "1", "10.0", "0x1f"},     {"40000", "0.05", "12", "30000", "0.05", "12"},
        {"5", "1000", "-5", "5", "1000", "5"},          {"5", "0.001", "7", "5", "0.01", "7"},
        {"5", "90000000", "7", "5", "86400000.0", "7"},
    };
    for (const TCase& c : cases) {
        TConnectionFields f = FieldsOf("1,8CH,10ms,,21,Hall");
        f.Channels = c.Channels;
        f.TimeBase = c.TimeBase;
        f.Port = c.Port;
        std::string line, refusal;
        ASSERT_TRUE(ConStrCalc(f, line, refusal));
        // ConStrCalc changes the fields it is given, so the corrected texts are read from f
        // itself.
        EXPECT_EQ(f.Channels, c.ExpectedChannels);
        EXPECT_EQ(f.TimeBase, c.ExpectedTimeBase);
        EXPECT_EQ(f.Port, c.ExpectedPort);
        TConnection read;
        ParseConnectionHeader(line, read);
        EXPECT_EQ(ValidateConnectionHeader(line), kHeaderValid) << line;
        // The note comes after the corrected values in the line, so finding it intact shows that
        // no column has moved.
        EXPECT_EQ(read.Note, "Hall");
    }
    EXPECT_EQ(PortHexText("31"), "0x0000001f");
}

// A time base taken is held as typed, written so to Config.csv, and shown again as held: ten decimals where
// they hold it, as many as it needs where they would show another value.
TEST_F(ConnectionEditModel, ATimeBaseTakenIsShownAgainAndWrittenAsHeld) {
    // The two outputs have different usual forms, ten decimals in the field and three in the file.
    // So 0.0125 fits the field as 0.0125000000 but needs a fourth decimal in the file, where 0.013
    // would be another period.
    const struct {
        const char* Typed;
        const char* ShownAgain;
        const char* Written;
    } cases[] = {
        {"10", "10.0000000000", "10.000ms"},
        {"0.05", "0.0500000000", "0.050ms"},
        {"0.9999997020", "0.9999997020", "0.999999702ms"},
        {"0.0125", "0.0125000000", "0.0125ms"},
        {"0.012345678912", "0.012345678912", "0.012345678912ms"},
        {"+0.01234567891", "0.01234567891", "0.01234567891ms"},
    };
    for (const auto& c : cases) {
        TConnectionFields f = FieldsOf("1,8CH,10ms,,21,Hall");
        f.TimeBase = c.Typed;
        std::string line, refusal;
        ASSERT_TRUE(ConStrCalc(f, line, refusal));
        TConnection read;
        ParseConnectionHeader(line, read);
        EXPECT_EQ(ConnectionFieldsFromRecord(read).TimeBase, c.ShownAgain) << c.Typed;
        const std::string written = FormatConnectionLine(read);
        // The commas on both sides make sure that the whole column matches and not part of a
        // longer number.
        EXPECT_NE(written.find(std::string(",") + c.Written + ","), std::string::npos) << written;
        TConnection reread;
        ParseConnectionHeader(written, reread);
        // Compared exactly, without tolerance: writing and reading must not shift the period at
        // all.
        EXPECT_EQ(reread.PeriodMs, read.PeriodMs) << written;
    }
}

TEST_F(ConnectionEditModel, FieldsKeepTheLineWhole) {
    TConnectionFields f = FieldsOf("9,4CH,0.05ms,10.0.0.1,27P,note,10.0.0.2,2,300,,,,,,,,,1.2.3.4");
    EXPECT_EQ(f.SwapIndex, 4);  // "P" keeps its item
    // A comma inside a text would split it into two columns and push the later ones along. Commas
    // and brackets are therefore dropped, and the checks on the columns behind them show that
    // nothing moved.
    f.Note = "a,b [c]";
    f.OpcServer = "x,y";
    std::string line, refusal;
    ASSERT_TRUE(ConStrCalc(f, line, refusal));
    TConnection read;
    ParseConnectionHeader(line, read);
    EXPECT_EQ(read.Note, "ab c");
    EXPECT_EQ(read.OpcServer, "xy");
    EXPECT_EQ(read.SwapMode, 4);
    EXPECT_DOUBLE_EQ(read.PeriodMs, 0.05);
    EXPECT_EQ(read.CpuSlot, 2);
    EXPECT_EQ(read.DbNumber, 300);
    // This address stands last, after a run of empty columns, so it is lost or misread if one of
    // those is left out.
    EXPECT_EQ(read.RetransmitAddress, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(read.Kind, 27);
}

TEST_F(ConnectionEditModel, ProfinetNeedsADeviceName) {
    TConnectionFields f = FieldsOf("1,8CH,10ms,,8");
    // For kind 8 the note holds the device name, and blanks alone count as empty. A refusal must
    // not touch the line the caller passed in.
    f.Note = "  ";
    std::string line = "unchanged", refusal;
    EXPECT_FALSE(ConStrCalc(f, line, refusal));
    EXPECT_EQ(refusal, "Profinet Device name can not be empty string!");
    EXPECT_EQ(line, "unchanged");
}

TEST_F(ConnectionEditModel, DuplicateQueries) {
    TConnection c;
    ParseConnectionHeader("3,6CH,10ms,,21", c);
    // Channels count from 1, so the first entry is only a filler. Motor matches motor despite the
    // case, but the equal "spare 1" names and the empty ones are not reported.
    const char* names[] = {"", "Motor", "motor", "spare 1", "spare 1", "", ""};
    for (int n = 1; n <= 6; ++n) c.Channels[n].Name = names[n];
    c.Channels[1].Field = "F";
    c.Channels[5].Field = "f";
    EXPECT_EQ(DuplicateChannelReport(c, false), "[3:1] = [3:2] Motor\r\n\r\n");
    // The flag switches the comparison from the names to the Field texts.
    EXPECT_EQ(DuplicateChannelReport(c, true), "[3:1] = [3:5] F\r\n\r\n");
    // With three equal names each pair appears once, under its lower channel, and a blank line
    // closes each group. The text shown is that of the lower channel, hence the small "a" for pair
    // 2 and 3.
    for (int n = 1; n <= 3; ++n) c.Channels[n].Name = n == 2 ? "a" : "A";
    EXPECT_EQ(DuplicateChannelReport(c, false),
              "[3:1] = [3:2] A\r\n[3:1] = [3:3] A\r\n\r\n[3:2] = [3:3] a\r\n\r\n");
}

TEST_F(ConnectionEditModel, KindViews) {
    const TConnectionKindView opc = ConnectionKindView(12);
    EXPECT_FALSE(opc.SwapEnabled);
    EXPECT_EQ(opc.ForcedSwapIndex, 0);
    EXPECT_EQ(opc.OpcDefault, "RSLinx OPC Server");
    EXPECT_TRUE(opc.PlcIp && opc.OpcServer && !opc.Slot);
    const TConnectionKindView can = ConnectionKindView(41);
    // The selected index has to point into the kind's own list of rates, so the test reads the
    // text through it.
    EXPECT_EQ(can.BaudItems[can.BaudSelected], "250k bps");
    EXPECT_EQ(can.SlotCaption, "CAN ID amount");
    EXPECT_TRUE(can.Slot && can.Station && can.MpiAddress && can.BaudRate && can.Db && !can.PlcIp);
    EXPECT_EQ(ConnectionKindView(27).PduLines.size(), 3u);
    EXPECT_EQ(ConnectionKindView(23).PortCaption, "Serial port");
    EXPECT_EQ(ConnectionKindView(4).StationCaption, "Drop number");
    EXPECT_EQ(ConnectionKindView(8).NoteCaption, "Profinet Device name");
    // The size together with an entry near the start and the last one reveals a row dropped from
    // or added to the table.
    EXPECT_EQ(Dlt645Table().size(), 172u);
    EXPECT_EQ(Dlt645Table()[5].FunCode, "02010100");
    EXPECT_EQ(Dlt645Table().back().FunCode, "0280000A");
}

}  // namespace
}  // namespace qor
