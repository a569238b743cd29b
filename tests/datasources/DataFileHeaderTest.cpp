/*
 * Checks how the header section of a data file becomes a table of connections with their channels.
 * The text tests describe a header in a TextHeaderLayout, have it written out and pass it through
 * readTextHeader. The binary tests write sampleConnections() to a scratch file in one of several
 * layouts and read it back through an open handle. The last tests run GetConInfoFromDataFile,
 * which works with the row published in OpenedDataFiles and fills the global configuration. The
 * tables count connections and channels from index 1, so element 0 stays unused.
 */
#include "datasources/DataFileHeader.h"

#include "datasources/BinaryHeaderSection.h"
#include "datasources/ChannelHeaderFields.h"
#include "datasources/DataFileIo.h"
#include "datasources/DataFileTestSupport.h"
#include "datasources/TextHeaderSection.h"
#include "model/CurveModel.h"

namespace qortest::datafile {
namespace {

using qor::TFileConfiguration;

// Reads a header text as it lies in its header buffer: zero bytes behind it.
TFileConfiguration readTextHeader(int16_t format, const std::string& header) {
    TFileConfiguration configuration;
    std::string problem;
    const std::string buffer = header + std::string(qor::kHeaderBufferPadding, '\0');
    // EXPECT is needed here because the ASSERT macros return without a value and do not compile in
    // a function that returns one. After a failed read the test therefore goes on with whatever
    // table came back, and the first failure printed is the one that carries the problem text.
    EXPECT_TRUE(qor::ReadTextHeaderSection(format, buffer, configuration, problem)) << problem;
    return configuration;
}

TEST(TextHeaderValues, ValueRunsToTheLineEnd) {
    size_t next = 0;
    // The value begins at index 4, behind "key:". Its text fills 4 to 6 and CR LF stand at 7 and
    // 8, so next, which receives the place to go on reading, becomes 9.
    EXPECT_EQ(qor::ReadHeaderValue("key:abc\r\nrest...", 0, 4, next), "abc");
    EXPECT_EQ(next, 9u);
    // The CR at index 5 has no LF behind it and stays in the value. The line ends with the LF at
    // 7, which puts next at 8.
    EXPECT_EQ(qor::ReadHeaderValue("key:a\rb\nrest...", 0, 4, next), "a\rb");  // a lone LF ends it too
    EXPECT_EQ(next, 8u);
    // The 3 is set beforehand to show that a search without a result leaves next as the caller had
    // it.
    next = 3;
    // The text is nine characters long and its CR LF are the last two, which the search does not
    // accept as a line end. With more characters behind it the same line end is found, as the
    // first call shows.
    EXPECT_EQ(qor::ReadHeaderValue("key:abc\r\n", 0, 4, next), "");  // no line end before the last two
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(qor::FirstWord("  123 456 "), "123");
    EXPECT_EQ(qor::FirstWord("   "), "");
}

TEST(TextHeaderValues, ChannelIdNamesTheConnection) {
    // Ids below 0x00FFFFFF carry the connection number above their low 6 bits: 4096 >> 6 is 64.
    // From 0x00FFFFFF on it lies above the low 16 bits: 0x10020001 >> 16 is 0x1002, or 4098. The
    // last two checks sit on either side of that border, where the result drops from 0x3FFFF to
    // 0xFF.
    EXPECT_EQ(qor::ConnectionNumberFromChannelId(4096), 64);
    EXPECT_EQ(qor::ConnectionNumberFromChannelId(268566529), 4098);  // 0x10020001
    EXPECT_EQ(qor::ConnectionNumberFromChannelId(0x00FFFFFE), 0x3FFFF);
    EXPECT_EQ(qor::ConnectionNumberFromChannelId(0x00FFFFFF), 0xFF);
}

TEST(TextHeaderValues, Format18TypeNames) {
    // LINT and the empty text have no type of their own and fall back to REAL. LREAL must come out
    // as DOUBLE although it contains REAL, and UINT16 as WORD although it contains INT, so a plain
    // search for a part of the name would not do.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"STRING80", "STRING"},  {"DWORD", "DWORD"},         {"LINT", "REAL"},
        {"INT8", "SINT"},        {"UINT16", "WORD"},         {"LREAL", "DOUBLE"},
        {"BOOL", "BIT"},         {"SHORT", "INT"},           {"FLOAT", "REAL"},
        {"SIGNED CHAR", "SINT"}, {"UNSIGNED LONG", "DWORD"}, {"", "REAL"},
    };
    for (const auto& [value, type] : cases) EXPECT_EQ(qor::Format18TypeName(value), type) << value;
}

TEST(TextHeaderSection, Format19ModulesGroupsAndChannels) {
    TextHeaderLayout layout;
    layout.clk = "0.002";
    // In format 19 a comma in a module name is replaced by a blank, so together with the blank
    // behind it the note gets two: "Stand  one". Format 18 instead ends the name at the comma.
    layout.modules = {{1, "Stand, one", ""}, {2, "Coiler", ""}};
    layout.groups = {{0, "Speeds"}, {3, "Forces"}};
    // Ids 64 and 65 both give connection 1 when shifted right by 6 bits, and 128 below gives
    // connection 2. The time bases are texts in seconds, so "0.01" here and "0.004" in the next
    // channel mean 10 ms and 4 ms.
    TextChannel speed{64, "v1", "m/s", "INT", "O0000000000000001", "0.01", "0", ""};
    speed.extraLines = "minscale:0\r\n$QOR_symbol:DB1.DBW0\r\n";
    TextChannel force{65, "F1", "kN", "DINT", "", "0.004", "3.1", "minscale:0.0\r\n"};
    TextChannel bit{128, "on", "", "", "", "", "2", "digchannel:\r\n"};  // connection 2, group 2 undefined
    layout.channels = {speed, force, bit};
    const std::string header = TextHeader19(layout);
    const TFileConfiguration table = readTextHeader(19, header);

    ASSERT_EQ(table.ConnectionCount, 2);
    const qor::TConnection& first = table.Connections[1];
    EXPECT_EQ(first.Number, 1);
    EXPECT_EQ(first.Note, "Stand  one");
    EXPECT_EQ(first.Kind, 38);
    // The largest period that divides both 10 ms and 4 ms is 2 ms. The ratios checked below follow
    // from it: 10 / 2 = 5 for v1 and 4 / 2 = 2 for F1.
    EXPECT_DOUBLE_EQ(first.PeriodMs, 2);  // the common period of the time bases
    ASSERT_EQ(first.ChannelCount, 2);
    const qor::TChannelRecord& v1 = first.Channels[1];
    EXPECT_EQ(v1.Name, "v1");
    EXPECT_EQ(v1.Unit, "m/s");
    EXPECT_EQ(v1.Type, "WORD");  // "minscale:0" makes INT unsigned
    EXPECT_EQ(v1.Field, "DB1.DBW0");
    EXPECT_EQ(v1.Group, "Speeds");
    EXPECT_EQ(v1.Gain, 1.0f);
    EXPECT_EQ(qor::GetChannelOffsetText(v1), "O0000000000000001");
    EXPECT_EQ(qor::GetChannelId(v1), 64u);
    EXPECT_EQ(qor::GetTimeBaseMs(v1), 10);
    EXPECT_EQ(qor::GetPeriodRatio(v1), 5);
    // The record remembers where its own block begins in the header text, counted from the start
    // of the text that was passed in.
    EXPECT_EQ(static_cast<size_t>(qor::GetHeaderTextPos(v1)), header.find("beginchannel:64"));
    const qor::TChannelRecord& f1 = first.Channels[2];
    EXPECT_EQ(f1.Type, "DINT");  // "0.0" is not "0"
    EXPECT_EQ(f1.Group, "Forces");
    EXPECT_EQ(qor::GetPeriodRatio(f1), 2);
    const qor::TConnection& second = table.Connections[2];
    ASSERT_EQ(second.ChannelCount, 1);
    EXPECT_EQ(second.Channels[1].Type, "BIT");
    // A group number without a "Group_name" line leaves the group empty and does not make the read
    // fail.
    EXPECT_EQ(second.Channels[1].Group, "");
    // The clock is 2 ms, so the ratio 1 needs a period of 2 ms here as well, the one found from
    // the time bases of the first connection. With the period 1 of the next test the ratio would
    // be 2.
    EXPECT_EQ(qor::GetPeriodRatio(second.Channels[1]), 1);  // no own time base: the clock over the period
}

TEST(TextHeaderSection, Format19WithoutTimeBasesHasPeriodOne) {
    TextHeaderLayout layout;
    layout.clk = "0.01";
    layout.modules = {{1, "A", ""}};
    layout.channels = {{64, "x", "", "REAL", "", "", "", ""}};
    const TFileConfiguration table = readTextHeader(20, TextHeader19(layout));
    // With no time base in the whole header there is nothing to find a common period from, and it
    // becomes 1 ms. The channel then takes the clock, 0.01 s or 10 ms, as its time base, which
    // gives the ratio 10.
    EXPECT_DOUBLE_EQ(table.Connections[1].PeriodMs, 1);
    EXPECT_EQ(qor::GetPeriodRatio(table.Connections[1].Channels[1]), 10);
}

TEST(TextHeaderSection, SlowChannelKeepsItsWholeRatio) {
    TextHeaderLayout layout;
    layout.clk = "0.002";
    layout.modules = {{1, "A", ""}};
    layout.channels = {{64, "slow", "", "REAL", "", "1", "", ""},
                       {65, "fast", "", "REAL", "", "0.002", "", ""}};
    const TFileConfiguration table = readTextHeader(19, TextHeader19(layout));
    // One second over the common period of 2 ms is 500. That is more than a single byte can hold,
    // so the ratio needs a wider field.
    EXPECT_EQ(qor::GetPeriodRatio(table.Connections[1].Channels[1]), 500);
    EXPECT_EQ(qor::GetPeriodRatio(table.Connections[1].Channels[2]), 1);
}

TEST(TextHeaderSection, Format19KeysThatDoNotCount) {
    // Channels before "endheader:" are not read; "name:" counts only at a line start; a module block
    // hides everything but clock and module lines; nothing counts before "beginheader:".
    const std::string header =
        "Module_name_9:Early\r\n"
        "beginheader:\r\nclk:0.002\r\nModule_name_1:A\r\n"
        "beginchannel:64\r\nname:too early\r\n"
        "beginmodule:\r\nGroup_name_0:Hidden\r\nModule_name_2:B\r\nendmodule:\r\n"
        "endheader:\r\n"
        "beginchannel:64\r\nname:x1 name:inline\r\nunit:u name:x\r\ngroup:0\r\nendchannel:\r\n"
        "endASCII:\r\nbeginchannel:65\r\nname:after the end\r\n";
    const TFileConfiguration table = readTextHeader(19, header);
    // Module 9 stands before "beginheader:" and is dropped. Module 2 counts although it stands
    // inside the module block.
    ASSERT_EQ(table.ConnectionCount, 2);
    EXPECT_EQ(table.Connections[2].Number, 2);
    // Of the three channel blocks the first lies before "endheader:" and the third behind
    // "endASCII:", which leaves the one in between.
    ASSERT_EQ(table.Connections[1].ChannelCount, 1);
    EXPECT_EQ(table.Connections[1].Channels[1].Name, "x1 name:inline");
    EXPECT_EQ(table.Connections[1].Channels[1].Unit, "u name:x");
    // Group 0 got its name inside the module block, where group lines are hidden, so "group:0"
    // finds no name.
    EXPECT_EQ(table.Connections[1].Channels[1].Group, "");
}

TEST(TextHeaderSection, ChannelOfAnUndefinedModuleIsPassedOver) {
    TextHeaderLayout layout;
    layout.modules = {{1, "A", ""}};
    // The first id is 999 << 6, so it asks for module 999, which the header does not name. The
    // channel behind it must still be read into module 1.
    layout.channels = {{999 << 6, "lost", "", "", "", "", "", ""}, {64, "kept", "", "", "", "", "", ""}};
    const TFileConfiguration table = readTextHeader(19, TextHeader19(layout));
    // Element 0 is the unused one. A lookup that answered 0 for an unknown module and was used as
    // an index would leave the lost channel there.
    EXPECT_TRUE(table.Connections[0].Channels.empty());
    ASSERT_EQ(table.Connections[1].ChannelCount, 1);
    EXPECT_EQ(table.Connections[1].Channels[1].Name, "kept");
}

TEST(TextHeaderSection, Format18) {
    TextHeaderLayout layout;
    layout.clk = "0.005";
    // The third text is the module's own period. Module 2 keeps its 10 ms, while module 3 has none
    // and takes the clock of 0.005 s, or 5 ms.
    layout.modules = {{2, "Mill", "10ms"}, {3, "Coil, more", ""}};
    // Format 18 ids hold the module number above the low 16 bits whatever their size: (2 << 16) +
    // 1 is 131073 and belongs to module 2. The rule of ConnectionNumberFromChannelId does not fit
    // here, since it would shift so small an id by 6 bits and give 2048.
    layout.channels = {
        {(2u << 16) + 1, "text", "", "STRING80", "1024", "", "", "$string_len:80\r\n"},
        {(2u << 16) + 2, "count", "pcs", "DWORD", "", "", "", ""},
        {(3u << 16) + 1, "other", "", "LINT", "", "", "", "x name:inline\r\n"},
    };
    const TFileConfiguration table = readTextHeader(18, TextHeader18(layout));
    ASSERT_EQ(table.ConnectionCount, 2);
    // The index follows the order in the header and not the module number, so module 2 is
    // connection 1 and module 3 is connection 2.
    EXPECT_EQ(table.Connections[1].Number, 2);
    EXPECT_EQ(table.Connections[1].Note, "Mill");
    EXPECT_EQ(table.Connections[1].Kind, 39);
    EXPECT_DOUBLE_EQ(table.Connections[1].PeriodMs, 10);
    EXPECT_DOUBLE_EQ(table.Connections[2].PeriodMs, 5);  // no period of its own: the clock
    EXPECT_EQ(table.Connections[2].Note, "Coil");
    ASSERT_EQ(table.Connections[1].ChannelCount, 2);
    EXPECT_EQ(table.Connections[1].Channels[1].Type, "STRING");
    EXPECT_EQ(table.Connections[1].Channels[1].Len, 80);
    EXPECT_EQ(qor::GetChannelOffsetText(table.Connections[1].Channels[1]), "1024");
    EXPECT_EQ(table.Connections[1].Channels[2].Type, "DWORD");
    EXPECT_EQ(table.Connections[1].Channels[2].Unit, "pcs");
    ASSERT_EQ(table.Connections[2].ChannelCount, 1);
    EXPECT_EQ(table.Connections[2].Channels[1].Type, "REAL");
    // The extra line comes later than the channel's own "name:other" and replaces it. In format 19
    // the same text would stay part of the value it stands in.
    EXPECT_EQ(table.Connections[2].Channels[1].Name, "inline");  // format 18 takes "name:" anywhere
}

TEST(TextHeaderSection, LongTextsAreCutToTheirFields) {
    TextHeaderLayout layout;
    layout.modules = {{1, std::string(100, 'n'), ""}};
    layout.channels = {
        {64, std::string(200, 'c'), std::string(20, 'u'), "", std::string(40, 'o'), "", "", ""}};
    const TFileConfiguration table = readTextHeader(19, TextHeader19(layout));
    // Text that is too long is shortened and the read still succeeds: 100 characters become 63 in
    // the note, 200 become 160 in the name, 20 become 12 in the unit and 40 become 32 in the
    // offset text.
    EXPECT_EQ(table.Connections[1].Note.size(), 63u);
    EXPECT_EQ(table.Connections[1].Channels[1].Name.size(), 160u);
    EXPECT_EQ(table.Connections[1].Channels[1].Unit.size(), 12u);
    EXPECT_EQ(qor::GetChannelOffsetText(table.Connections[1].Channels[1]).size(), 32u);
}

// ---- binary sections ----

FixtureChannel channel(const std::string& name, const std::string& type = "REAL") {
    // Neighbouring limits get different values, hh 4, hi 3, lo 2 and ll 1, and max and min differ
    // in sign, so that a value taken from the place beside it shows up in the checks.
    FixtureChannel c;
    c.name = name;
    c.adrNote = name + " note";
    c.unit = "mm";
    c.type = type;
    c.offset = 1.5f;
    c.gain = 2.5f;
    c.len = 4;
    c.gflag = 5;
    c.area = 3;
    c.alarm = "On";
    c.hh = 4;
    c.hi = 3;
    c.lo = 2;
    c.ll = 1;
    c.max = 100;
    c.min = -100;
    c.trend = 7;
    c.plcBit = 255;
    c.timeBaseMs = 20;
    c.group = "G";
    c.expressions = "[1:2]*2";
    return c;
}

// Two connections that bring out the differences between the layouts: kinds 0 and 8 for the type
// of analog channels, nine bits for the packing of digital ones, and a large number for the width
// of the number field. The expectations below rely on this order and on these counts.
std::vector<FixtureConnection> sampleConnections() {
    FixtureConnection a;
    a.number = 4;
    a.periodMs = 10;
    a.kind = 0;
    a.note = "Stand";
    a.plcAddress = "192.168.0.4";
    a.serverAddress = "192.168.0.1";
    a.analog = {channel("speed"), channel("force", "INT")};
    // Nine bits are one more than a byte holds, so a layout that stores whole bytes needs a second
    // one.
    for (int k = 0; k < 9; ++k) a.digital.push_back(channel("bit" + std::to_string(k), "BIT"));
    FixtureConnection b;
    // 70000 does not fit into 16 bits. A layout with a 16-bit number keeps 70000 - 65536 = 4464.
    b.number = 70000;
    b.periodMs = 2;
    b.kind = 8;
    b.note = "Coiler";
    b.analog = {channel("tension")};
    return {a, b};
}

// Format and layout are separate because neither follows from the other: format 80 occurs below in
// three layouts, and formats 68 and 70 share one. The name becomes the last part of the test's
// name.
struct BinaryCase {
    int16_t format;
    SectionLayout layout;
    const char* name;
};

// Writes the bytes to a scratch file and reads the section through a real handle. A test should
// call read once, because handle_ keeps the latest handle and TearDown closes just that one.
class BinarySection : public DataFileTest, public ::testing::WithParamInterface<BinaryCase> {
protected:
    TFileConfiguration read(const Bytes& bytes, bool expectRead = true) {
        const std::string path = writeFile("section.dat", bytes);
        handle_ = qor::OpenDataFileForReading(path);
        TFileConfiguration table;
        std::string problem;
        // The 2 is the number of connections in sampleConnections(), which the caller has to
        // supply. A test that writes another number must change it here.
        EXPECT_EQ(qor::ReadBinaryHeaderSection(GetParam().format, handle_, 2, table, problem), expectRead)
            << problem;
        return table;
    }
    void TearDown() override {
        qor::CloseDataFileHandle(handle_);
        DataFileTest::TearDown();
    }
    int32_t handle_ = -1;
};

TEST_P(BinarySection, ConnectionsAndChannels) {
    const BinaryCase c = GetParam();
    const std::vector<FixtureConnection> connections = sampleConnections();
    const TFileConfiguration table = read(BinaryDataFile(c.format, c.layout, connections));
    ASSERT_EQ(table.ConnectionCount, 2);
    const bool older = c.layout == SectionLayout::Format32 || c.layout == SectionLayout::Format33 ||
                       c.layout == SectionLayout::Format68;
    const qor::TConnection& a = table.Connections[1];
    EXPECT_EQ(a.Number, 4);
    EXPECT_EQ(table.Connections[2].Number, c.layout == SectionLayout::Format32 ? 70000 & 0xFFFF : 70000);
    EXPECT_DOUBLE_EQ(a.PeriodMs, 10);
    EXPECT_EQ(a.Kind, 0);
    EXPECT_EQ(a.PlcAddress, "192.168.0.4");
    EXPECT_EQ(a.Note, c.layout == SectionLayout::Old ? "ENTRStand" : "Stand");
    // The older formats store bits in whole bytes: 9 bits take two bytes, 16 channel records.
    ASSERT_EQ(a.ChannelCount, older ? 2 + 16 : 2 + 9);
    // The size includes the unused element 0, so it must stay one above the count for ChannelCount
    // to be a valid index.
    ASSERT_EQ(a.Channels.size(), static_cast<size_t>(a.ChannelCount) + 1);
    const qor::TChannelRecord& speed = a.Channels[1];
    EXPECT_EQ(speed.Name, "speed");
    EXPECT_EQ(speed.AdrNote, "speed note");
    EXPECT_EQ(speed.Unit, "mm");
    EXPECT_EQ(speed.Gain, 2.5f);
    // Format 32 brings no offset for the channel, so the field keeps its 0 although the fixture
    // was given 1.5.
    EXPECT_EQ(speed.Offset, c.layout == SectionLayout::Format32 ? 0.0f : 1.5f);
    EXPECT_EQ(a.Channels[3].Type, "BIT");
    EXPECT_EQ(a.Channels[3].Name, "bit0");
    switch (c.layout) {
        case SectionLayout::Format32:
            // The fixture asked for REAL. Format 32 takes the type of analog channels from the
            // kind of their connection, so kind 0 turns speed into INT while kind 8 of the second
            // connection gives REAL.
            EXPECT_EQ(speed.Type, "INT");  // analog channels of kinds 0 and 3
            EXPECT_EQ(table.Connections[2].Channels[1].Type, "REAL");
            break;
        case SectionLayout::Format68:
            EXPECT_EQ(a.ServerAddress, "192.168.0.1");
            EXPECT_EQ(a.HeaderByte341, 0x41);
            EXPECT_EQ(a.HeaderByte360, 0x42);
            EXPECT_DOUBLE_EQ(a.HeaderValue326, 326.5);
            EXPECT_EQ(speed.ALM, 1);
            EXPECT_EQ(speed.HH, 4);
            EXPECT_EQ(speed.LL, 1);
            EXPECT_EQ(speed.Max, 100);
            EXPECT_EQ(speed.Min, -100);
            EXPECT_EQ(speed.GFlag, 5);
            EXPECT_EQ(speed.Area, 3);
            EXPECT_EQ(speed.Trend, 7);
            EXPECT_EQ(speed.PLCBit, 255);
            EXPECT_EQ(speed.AlarmState448[0], 0x12);  // the second byte 448 replaces the first
            // The array begins with header byte 459, so byte 465 is its element 6.
            EXPECT_EQ(speed.AlarmState459[465 - 459], 0x14);
            EXPECT_EQ(qor::GetTimeBaseMs(speed), 20);
            break;
        case SectionLayout::Version2:
            EXPECT_EQ(speed.Expressions, "[1:2]*2");
            EXPECT_EQ(speed.Group, "G");
            EXPECT_EQ(speed.HH, 4);
            break;
        case SectionLayout::Version1:
            EXPECT_EQ(speed.Expressions, "[1:2]*2");
            break;
        case SectionLayout::VersionOther:
            // The fixture was given an expression here too, but this layout does not deliver one.
            // The limits still arrive, as HH shows.
            EXPECT_EQ(speed.Expressions, "");
            EXPECT_EQ(speed.HH, 4);
            break;
        default:
            break;
    }
    if (c.layout == SectionLayout::Format33 || c.layout == SectionLayout::Format68) {
        EXPECT_EQ(a.Channels[2].Type, "INT");
    }
}

// GoogleTest needs a different name for each case, made of letters and digits, so the format alone
// would not do where it occurs with several layouts.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BinarySection,
    ::testing::Values(
        BinaryCase{32, SectionLayout::Format32, "F32"}, BinaryCase{33, SectionLayout::Format33, "F33"},
        BinaryCase{68, SectionLayout::Format68, "F68"}, BinaryCase{70, SectionLayout::Format68, "F70"},
        BinaryCase{80, SectionLayout::Old, "F80Old"}, BinaryCase{86, SectionLayout::Old, "F86Old"},
        BinaryCase{80, SectionLayout::Version2, "F80V2"}, BinaryCase{86, SectionLayout::Version2, "F86V2"},
        BinaryCase{88, SectionLayout::Version2, "F88V2"}, BinaryCase{80, SectionLayout::Version1, "F80V1"},
        BinaryCase{88, SectionLayout::VersionOther, "F88V0"}),
    [](const ::testing::TestParamInfo<BinaryCase>& info) { return std::string(info.param.name); });

TEST_F(DataFileTest, OldLayoutIsToldApartByTheMarkAtByte66) {
    const std::string path =
        writeFile("old.dat", BinaryDataFile(80, SectionLayout::Old, sampleConnections()));
    const int32_t handle = qor::OpenDataFileForReading(path);
    // An old file of format 80 begins its section at byte 30, the same place as format 68. The
    // current layout, checked below, begins 36 bytes later at 66, so a mistaken choice would shift
    // each field that follows.
    EXPECT_EQ(qor::BinarySectionStart(80, handle), 30);
    EXPECT_EQ(qor::BinarySectionStart(68, handle), 30);
    qor::CloseDataFileHandle(handle);
    const std::string current =
        writeFile("v2.dat", BinaryDataFile(80, SectionLayout::Version2, sampleConnections()));
    const int32_t handle2 = qor::OpenDataFileForReading(current);
    EXPECT_EQ(qor::BinarySectionStart(80, handle2), 66);
    qor::CloseDataFileHandle(handle2);
}

class ConInfo : public DataFileTest {
protected:
    // Publishes one opened row for the file, as the opening does before the section is read.
    void addRow(const std::string& path, int16_t connectionCount) {
        // The row and the count belong together: the tests pass row index 0, and the count must
        // say that this row exists. The format is taken from the file itself, so the row agrees
        // with the bytes that were written.
        qor::OpenedDataFiles.resize(1);
        qor::TOpenedDataFile& row = qor::OpenedDataFiles[0];
        row.Handle = qor::OpenDataFileForReading(path);
        row.FileName = path;
        row.Format = qor::IdentifyDataFileFormat(row.Handle);
        row.FileConnectionCount = connectionCount;
        qor::OpenedDataFileCount = 1;
    }
};

TEST_F(ConInfo, ReadsIntoTheConfigurationAndGivesSlotsTheirPeriods) {
    const std::string path =
        writeFile("v2.dat", BinaryDataFile(86, SectionLayout::Version2, sampleConnections()));
    addRow(path, 2);
    // This slot points to the second connection, whose period is 2 ms, and must receive that
    // period.
    qor::CurveSlots[1][1].ConnectionIndex = 2;
    qor::CurveSlots[1][2].ConnectionIndex = 9;  // no such connection: left alone
    qor::CurveSlots[1][2].SamplePeriodMs = 77;
    ASSERT_TRUE(qor::GetConInfoFromDataFile(kOwner, 0, qor::OpenedDataFiles[0].Handle, path));
    EXPECT_EQ(qor::ConnectionCount, 2);
    EXPECT_EQ(qor::Connections[2].Number, 70000);
    EXPECT_EQ(qor::Connections[1].Channels[2].TypeCode, 1);  // finished: INT
    EXPECT_DOUBLE_EQ(qor::CurveSlots[1][1].SamplePeriodMs, qor::Connections[2].PeriodMs);
    EXPECT_DOUBLE_EQ(qor::CurveSlots[1][2].SamplePeriodMs, 77);
    EXPECT_TRUE(boxes_.boxes.empty());
}

TEST_F(ConInfo, DamagedSectionLeavesTheConfigurationAsItWas) {
    std::vector<FixtureConnection> connections = sampleConnections();
    // The second connection claims 40000 channels while one was written. The first connection is
    // whole, so code that filled the global table while reading would already have replaced the
    // earlier configuration when the error shows.
    connections[1].storedChannelCount = 40000;
    const std::string path = writeFile("v2.dat", BinaryDataFile(80, SectionLayout::Version2, connections));
    addRow(path, 2);
    // Two elements with the unused one in front make a configuration of one connection. The number
    // 1234 occurs nowhere in the file, so finding it afterwards proves that the old entry stayed.
    qor::Connections.assign(2, qor::TConnection{});
    qor::Connections[1].Number = 1234;
    qor::ConnectionCount = 1;

    EXPECT_FALSE(qor::GetConInfoFromDataFile(kOwner, 0, qor::OpenedDataFiles[0].Handle, path));
    EXPECT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::Connections[1].Number, 1234);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].caption, "System information");
    EXPECT_EQ(boxes_.boxes[0].text, "\"" + path + "\" is error!");
    EXPECT_EQ(logLinesWith("GetConInfoFromDataFile, 1000"), 0) << "the box says it";
    // Without an owner window the log line says it; the file is never marked.
    EXPECT_FALSE(qor::GetConInfoFromDataFile(0, 0, qor::OpenedDataFiles[0].Handle, path));
    EXPECT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(logLinesWith("GetConInfoFromDataFile, 1000, ! \"" + path + "\" is error"), 1);
    EXPECT_FALSE(markerExists(path));
}

}  // namespace
}  // namespace qortest::datafile
