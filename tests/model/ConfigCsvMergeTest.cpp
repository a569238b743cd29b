// The save that rewrites single fields of a Config.csv: the tokenizer it shares with the reader, a walk
// over every field of a channel and of a connection (each changed alone, saved, and the file differing in
// that field only), lines that lack fields, and what a save knows of the file it replaces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigCsvWriter.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

// Every column kind: texts, padded numbers in their short forms, a bracketed Field, a comparison, and an
// Expressions column with commas; a connection line with all twenty fields.
const std::string kFixture =
    "[1,3CH,1ms,192.168.0.1,21S,Line 1,127.0.0.1,2,5,9600,FC3,100,00-11-22-33-44-55,path,3,4,opc.server,"
    "10.0.0.1,10.0.0.2,7]\r\n"
    "No,   Name   ,Adr/note,Unit,Len,Offset,Gain,Type,ALM,HH,HI,LO,LL,Opr,Field,Area,jPort,jCH,jOp,jValue,"
    "vPort,vCH,tPort,tCH,Rev,Syn,PLCBit,Head(s),Tail(s),Head(m),Tail(m),Dec,I,Rate,ModbusAdr,Group,GFlag,"
    "Trend,sChk,TableName,TableNote,CodeA,NameA,CodeB,NameB,CodeC,NameC,id,Expressions\r\n"
    "CH1=,   Speed   ,DB1.DBD4,m/s "
    ",4,0,1,REAL,0,0,0,0,0,0,,0,0,0,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,,,0,0,0,,,,,,,,,,\r\n"
    "CH2=,   Temp    ,DB1.DBD8,C   "
    ",4,0,1,REAL,0,0,0,0,0,0,,0,0,0,,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,,,0,0,0,,,,,,,,,,\r\n"
    "CH3=,   Pump 3  ,DB1.DBD12,bar "
    ",4,0.5,2,STRING,1,90,80,20,10,1,[1:1]*2,3,1,2,>,5,1,2,1,3,1,1,7,1.5,2.5,0.5,0.25,"
    "2,1,100,40001,grpA,2,1,1,tblName,tblNote,CA,NameA,CB,NameB,CC,NameC,id7,max([1:1],[1:2])+1\r\n"
    "\r\n"
    "[2,1CH,1.000ms,,21,Simulated 2,127.0.0.1]\r\n"
    "No,Name,Adr/note\r\n"
    "CH1=,sim2_1,DB1.DBD4\r\n";

class ConfigCsvMerge : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        CurrentLang = 0;
        qortest::writeText(file(), kFixture);
        ASSERT_TRUE(LoadConfigCsv(file()));
    }
    void TearDown() override {
        ForgetConfigurationAsLoaded();
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
    }
    std::string file() const { return scratch.file("Config.csv"); }
    bool save() { return SaveConfigCsvWithBackup(file(), WorkingConfiguration, NowDateTime()).Written; }
    qortest::ScratchDir scratch;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

// The one line where two texts differ; both texts must have the same lines elsewhere.
void expectOneLineDiffers(const std::string& before, const std::string& after, std::string& oldLine,
                          std::string& newLine) {
    const std::vector<std::string> a = lines(before), b = lines(after);
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k] != b[k]) {
            ++differing;
            oldLine = a[k];
            newLine = b[k];
        }
    ASSERT_EQ(differing, 1);
}

// The fields of a line split by hand: at every comma outside brackets (a test of its own shows the
// tokenizer agrees), the last field taking the rest.
std::vector<std::string> fieldsByHand(const std::string& text, size_t most) {
    std::vector<std::string> fields(1);
    int depth = 0;
    for (const char c : text) {
        if (c == '[') ++depth;
        if (c == ']' && depth > 0) --depth;
        if (c == ',' && depth == 0 && fields.size() < most)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

TEST(ConfigCsvTokenizer, ChannelFieldsEndAtCommasOutsideBracketsAndExpressionsTakesTheRest) {
    const struct {
        std::string Text;
        std::vector<std::string> Fields;
    } cases[] = {
        {",a,b", {"a", "b"}},
        {", pad  ,[1,2],c", {" pad  ", "[1,2]", "c"}},
        {"", {""}},
        {",", {""}},
        {",a[,b", {"a[", "b"}},                 // a "[" without "]" protects nothing
        {",[a,[b,c],d", {"[a", "[b,c]", "d"}},  // a later "[" moves the start of the pair
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const std::string_view field : SplitChannelFields(c.Text)) got.emplace_back(field);
        EXPECT_EQ(got, c.Fields) << c.Text;
    }
    // Forty-seven fields, then Expressions with its commas.
    std::string text = ",";
    for (int k = 1; k <= 47; ++k) text += std::to_string(k) + ",";
    text += "max([1:1],[1:2]),3";
    const std::vector<std::string_view> fields = SplitChannelFields(text);
    ASSERT_EQ(fields.size(), 48u);
    EXPECT_EQ(fields[46], "47");
    EXPECT_EQ(fields[47], "max([1:1],[1:2]),3");
    EXPECT_EQ(SplitConnectionLine("1, 2CH ,,x").size(), 4u);
}

TEST_F(ConfigCsvMerge, TheReaderTakesTheFixtureAsWritten) {
    const TChannelRecord& pump = Connections[1].Channels[3];
    EXPECT_EQ(pump.Name, "Pump 3");
    EXPECT_EQ(pump.Field, "[1:1]*2");
    EXPECT_EQ(pump.Expressions, "max([1:1],[1:2])+1");
    EXPECT_EQ(pump.ModbusAdr, "40001");
    EXPECT_EQ(Connections[1].ModbusFunction, "FC3");
    EXPECT_EQ(Connections[1].RetransmitInterval, 7);
    EXPECT_EQ(Connections[2].ModbusFunction, "");
}

// Each of the 48 channel columns changed alone: the file differs in that field of that line only, the
// other fields keep their own text ("0" stays "0", the padding stays), and the file reads back as changed.
TEST_F(ConfigCsvMerge, EachChannelFieldChangedAloneChangesOnlyThatField) {
    using TChange = std::function<void(TChannelRecord&)>;
    const std::vector<TChange> changes = {
        [](TChannelRecord& c) { c.Name = "Renamed"; },
        [](TChannelRecord& c) { c.AdrNote = "DB2.DBD0"; },
        [](TChannelRecord& c) { c.Unit = "kPa"; },
        [](TChannelRecord& c) { c.Len = 8; },
        [](TChannelRecord& c) { c.Offset = 2.5f; },
        [](TChannelRecord& c) { c.Gain = 3; },
        [](TChannelRecord& c) { c.Type = "DINT"; },
        [](TChannelRecord& c) { c.ALM = 2; },
        [](TChannelRecord& c) { c.HH = 95; },
        [](TChannelRecord& c) { c.HI = 85; },
        [](TChannelRecord& c) { c.LO = 15; },
        [](TChannelRecord& c) { c.LL = 5; },
        [](TChannelRecord& c) { c.Opr = 2; },
        [](TChannelRecord& c) { c.Field = "[1:2]*3"; },
        [](TChannelRecord& c) { c.Area = 4; },
        [](TChannelRecord& c) { c.jPort = 9; },
        [](TChannelRecord& c) { c.jCH = 3; },
        [](TChannelRecord& c) { c.jOp = TextToCompareOp("<"); },
        [](TChannelRecord& c) { c.jValue = 6; },
        [](TChannelRecord& c) { c.vPort = 3; },
        [](TChannelRecord& c) { c.vCH = 4; },
        [](TChannelRecord& c) { c.tPort = 2; },
        [](TChannelRecord& c) { c.tCH = 5; },
        [](TChannelRecord& c) { c.Rev = 0; },
        [](TChannelRecord& c) { c.Syn = 0; },
        [](TChannelRecord& c) { c.PLCBit = 3; },
        [](TChannelRecord& c) { c.HeadS = 2.25f; },
        [](TChannelRecord& c) { c.TailS = 3.25f; },
        [](TChannelRecord& c) { c.HeadM = 4.25f; },
        [](TChannelRecord& c) { c.TailM = 5.25f; },
        [](TChannelRecord& c) { c.Dec = 3; },
        [](TChannelRecord& c) { c.I = 0; },
        [](TChannelRecord& c) { c.Rate = 200; },
        [](TChannelRecord& c) { c.ModbusAdr = "40002"; },
        [](TChannelRecord& c) { c.Group = "grpB"; },
        [](TChannelRecord& c) { c.GFlag = 4; },
        [](TChannelRecord& c) { c.Trend = 2; },
        [](TChannelRecord& c) { c.sChk = 0; },
        [](TChannelRecord& c) { c.TableName = "tbl2"; },
        [](TChannelRecord& c) { c.TableNote = "note2"; },
        [](TChannelRecord& c) { c.CodeA = "XA"; },
        [](TChannelRecord& c) { c.NameA = "Hall A"; },
        [](TChannelRecord& c) { c.CodeB = "XB"; },
        [](TChannelRecord& c) { c.NameB = "Hall B"; },
        [](TChannelRecord& c) { c.CodeC = "XC"; },
        [](TChannelRecord& c) { c.NameC = "Hall C"; },
        [](TChannelRecord& c) { c.Id = "id8"; },
        [](TChannelRecord& c) { c.Expressions = "min([1:1],[1:2],[1:3])"; },
    };
    ASSERT_EQ(changes.size(), static_cast<size_t>(kConfigCsvColumnCount));
    for (size_t column = 0; column < changes.size(); ++column) {
        SCOPED_TRACE("column " + std::to_string(column + 1));
        qortest::writeText(file(), kFixture);
        ASSERT_TRUE(LoadConfigCsv(file()));
        changes[column](Connections[1].Channels[3]);
        const std::vector<std::string> wanted = ConfigCsvChannelFields(Connections[1].Channels[3]);
        ASSERT_TRUE(save());
        std::string oldLine, newLine;
        expectOneLineDiffers(kFixture, qortest::readText(file()), oldLine, newLine);
        ASSERT_EQ(oldLine.rfind("CH3=,", 0), 0u);
        ASSERT_EQ(newLine.rfind("CH3=,", 0), 0u);
        const std::vector<std::string> before = fieldsByHand(oldLine.substr(5, oldLine.size() - 7), 48);
        const std::vector<std::string> after = fieldsByHand(newLine.substr(5, newLine.size() - 7), 48);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k)
            if (k == column)
                EXPECT_EQ(TrimText(after[k]), wanted[k]);
            else
                EXPECT_EQ(after[k], before[k]) << "field " << k + 1;
        // The changed value is read back, every other one as it was.
        ASSERT_TRUE(LoadConfigCsv(file()));
        EXPECT_EQ(ConfigCsvChannelFields(Connections[1].Channels[3]), wanted);
    }
}

// Each of the 20 fields of a connection line changed alone: the section line differs in that field only;
// fields the line lacked do not appear unless the change is beyond them.
TEST_F(ConfigCsvMerge, EachConnectionFieldChangedAloneChangesOnlyThatField) {
    using TChange = std::function<void(TConnection&)>;
    const std::vector<std::pair<int, TChange>> changes = {
        {1, [](TConnection& c) { c.Number = 7; }},
        {3, [](TConnection& c) { c.PeriodMs = 0.5; }},
        {4, [](TConnection& c) { c.PlcAddress = "192.168.0.9"; }},
        {5, [](TConnection& c) { c.Kind = 23; }},
        {5, [](TConnection& c) { c.SwapMode = 2; }},
        {6, [](TConnection& c) { c.Note = "Line 9"; }},
        {7, [](TConnection& c) { c.ServerAddress = "127.0.0.2"; }},
        {8, [](TConnection& c) { c.CpuSlot = 3; }},
        {9, [](TConnection& c) { c.DbNumber = 6; }},
        {10, [](TConnection& c) { c.BaudRate = "19200"; }},
        {11, [](TConnection& c) { c.ModbusFunction = "FC4"; }},
        {12, [](TConnection& c) { c.ModbusStart = "200"; }},
        {13, [](TConnection& c) { c.PlcMac = "00-11-22-33-44-66"; }},
        {14, [](TConnection& c) { c.AccessPath = "path2"; }},
        {15, [](TConnection& c) { c.MpiAddress = 5; }},
        {16, [](TConnection& c) { c.StationAddress = 6; }},
        {17, [](TConnection& c) { c.OpcServer = "opc.other"; }},
        {18,
         [](TConnection& c) {
             c.RetransmitAddress = {10, 0, 0, 3};
         }},
        {19,
         [](TConnection& c) {
             c.GotoAddress = {10, 0, 0, 4};
         }},
        {20, [](TConnection& c) { c.RetransmitInterval = 9; }},
    };
    for (const auto& [field, change] : changes) {
        SCOPED_TRACE("field " + std::to_string(field));
        qortest::writeText(file(), kFixture);
        ASSERT_TRUE(LoadConfigCsv(file()));
        change(Connections[1]);
        const std::vector<std::string> wanted = ConfigCsvConnectionFields(Connections[1]);
        ASSERT_TRUE(save());
        std::string oldLine, newLine;
        expectOneLineDiffers(kFixture, qortest::readText(file()), oldLine, newLine);
        const std::vector<std::string> before = fieldsByHand(oldLine.substr(1, oldLine.find(']') - 1), 99);
        const std::vector<std::string> after = fieldsByHand(newLine.substr(1, newLine.find(']') - 1), 99);
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(after[k], static_cast<int>(k) + 1 == field ? wanted[k] : before[k])
                << "field " << k + 1;
        ASSERT_TRUE(LoadConfigCsv(file()));
        EXPECT_EQ(ConfigCsvConnectionFields(Connections[1]), wanted);
    }
}

// A short connection line and a short channel line gain no field the user did not set; a field beyond
// the line's end is written with the values before it as they stand. A shorter text keeps the width of the
// one it replaces.
TEST_F(ConfigCsvMerge, ShortLinesGainOnlyWhatIsSet) {
    Connections[2].Note = "Renamed";
    Connections[2].Channels[1].Name = "first";
    ASSERT_TRUE(save());
    std::string text = qortest::readText(file());
    EXPECT_NE(
        text.find("[2,1CH,1.000ms,,21,Renamed,127.0.0.1]\r\nNo,Name,Adr/note\r\nCH1=,first ,DB1.DBD4\r\n"),
        std::string::npos)
        << text;

    ASSERT_TRUE(LoadConfigCsv(file()));
    Connections[2].RetransmitInterval = 5;
    Connections[2].Channels[1].Unit = "V";
    ASSERT_TRUE(save());
    text = qortest::readText(file());
    EXPECT_NE(text.find("[2,1CH,1.000ms,,21,Renamed,127.0.0.1,,,,,,,,,,,,,5]\r\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("CH1=,first ,DB1.DBD4,V\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("FC1"), std::string::npos);

    // More channels: the new line follows the last one, whole; fewer: the line goes.
    ASSERT_TRUE(LoadConfigCsv(file()));
    Connections[2].ChannelCount = 2;
    Connections[2].Channels.resize(3);
    Connections[2].Channels[2] = Connections[2].Channels[1];
    Connections[2].Channels[2].Name = "second";
    ASSERT_TRUE(save());
    ASSERT_TRUE(LoadConfigCsv(file()));
    ASSERT_EQ(Connections[2].ChannelCount, 2);
    EXPECT_EQ(Connections[2].Channels[2].Name, "second");
    EXPECT_EQ(Connections[1].Channels[3].Expressions, "max([1:1],[1:2])+1");
}

// What a save knows of the file it would replace: read from it (edits included), changed on disk since,
// or a configuration of another load.
TEST_F(ConfigCsvMerge, TheSaveStateNamesWhatTheFileHolds) {
    TConfigCsvSaveState state = ConfigCsvSaveState(file(), WorkingConfiguration);
    EXPECT_TRUE(state.TargetExists);
    EXPECT_EQ(state.TargetConnections, 2);
    EXPECT_TRUE(state.FromTarget);
    EXPECT_FALSE(state.ChangedOnDisk);

    Connections[1].Note = "edited";  // an edit keeps the origin
    EXPECT_TRUE(ConfigCsvSaveState(file(), WorkingConfiguration).FromTarget);

    qortest::writeText(file(), kFixture + "\r\n");
    state = ConfigCsvSaveState(file(), WorkingConfiguration);
    EXPECT_TRUE(state.FromTarget);
    EXPECT_TRUE(state.ChangedOnDisk);

    EXPECT_FALSE(ConfigCsvSaveState(scratch.file("other/Config.csv"), WorkingConfiguration).FromTarget);
    TConfiguration fromElsewhere = WorkingConfiguration;
    fromElsewhere.LoadNumber += 1;  // another load (a data file, an import) put its table in place
    EXPECT_FALSE(ConfigCsvSaveState(file(), fromElsewhere).FromTarget);
}

// A table that did not come from the Config.csv text remembered with it (the online.cfg of a server whose
// Config.csv was saved since without a restart) stands for that file only while the file holds the same
// connections; otherwise a save must ask before it replaces the file with the table.
TEST_F(ConfigCsvMerge, AnOnlineTableStandsForTheConfigCsvBesideOnlyWhileItHoldsTheSameConnections) {
    const struct {
        const char* Name;
        std::string OnDisk;
        bool FromTarget;
    } cases[] = {
        {"the same connections", kFixture, true},
        {"a connection more", kFixture + "[3,1CH,1ms,,21,C]\r\nCH1=,c\r\n", false},
        {"a channel more",
         [] {
             std::string text = kFixture;
             text.replace(text.find("[2,1CH"), 6, "[2,2CH");
             return text + "CH2=,sim2_2\r\n";
         }(),
         false},
        {"another number",
         [] {
             std::string text = kFixture;
             text.replace(text.find("[2,1CH"), 2, "[9");
             return text;
         }(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(LoadConfigCsv(file()));
        qortest::writeText(file(), c.OnDisk);
        RememberConfigurationAsLoaded(WorkingConfiguration, file());  // as the online.cfg load does
        EXPECT_EQ(ConfigCsvSaveState(file(), WorkingConfiguration).FromTarget, c.FromTarget);
        qortest::writeText(file(), kFixture);
    }
}

// Sections the reader does not take (beyond the hundredth connection, a line that fails its checks, a
// System.ini section) stay in the file as they stand when a connection that was read is changed.
TEST(ConfigCsvMergeFiles, SectionsTheReaderDoesNotTakeStay) {
    InitLanguageTexts();
    CurrentLang = 0;
    const qortest::ScratchDir scratch;
    const std::string file = scratch.file("Config.csv");
    std::string text = "[1,1CH,1.000ms,,21,first]\r\nCH1=,a\r\n[7,1CH,0.001ms,,21,too fast]\r\nCH1=,f\r\n";
    for (int k = 2; k <= 101; ++k)
        text += "[" + std::to_string(k) + ",1CH,1.000ms,,21,c" + std::to_string(k) + "]\r\nCH1=,x\r\n" +
                (k == 50 ? "[Sample]\r\n" : "");
    qortest::writeText(file, text);
    ASSERT_TRUE(LoadConfigCsv(file));
    ASSERT_EQ(ConnectionCount, 100);
    Connections[1].Note = "changed";
    std::string wanted = text;
    wanted.replace(wanted.find("first"), 5, "changed");
    EXPECT_EQ(ConfigCsvTextToSave(file, WorkingConfiguration), wanted);
    ForgetConfigurationAsLoaded();
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

// Two connections of one number (an older file): deleting either leaves the other's lines as they were and
// takes out only the deleted one's.
TEST(ConfigCsvDuplicates, DeletingEitherOfTwoConnectionsOfOneNumberTakesOutOnlyItsLines) {
    InitLanguageTexts();
    CurrentLang = 0;
    const qortest::ScratchDir scratch;
    const std::string file = scratch.file("Config.csv");
    const std::string blocks[] = {"[4,1CH,1.000ms,,21,A]\r\nCH1=, a1 ,x\r\n",
                                  "[4,2CH,1.000ms,,21,B]\r\nCH1=, b1 ,y\r\nCH2=, b2 ,z\r\n",
                                  "[5,1CH,1.000ms,,21,C]\r\nCH1=,c1\r\n"};
    for (int gone = 1; gone <= 2; ++gone) {
        SCOPED_TRACE(gone);
        qortest::writeText(file, blocks[0] + blocks[1] + blocks[2]);
        ASSERT_TRUE(LoadConfigCsv(file));
        Connections.erase(Connections.begin() + gone);
        ConnectionCount = 2;
        const std::string saved = ConfigCsvTextToSave(file, WorkingConfiguration);
        EXPECT_EQ(saved, (gone == 1 ? blocks[1] : blocks[0]) + blocks[2]);
    }
    ForgetConfigurationAsLoaded();
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

// An older file with two connections of one number loads whole, and says which numbers.
TEST(ConfigCsvDuplicates, AFileWithARepeatedNumberLoadsWithAMessage) {
    InitLanguageTexts();
    CurrentLang = 0;
    const qortest::ScratchDir scratch;
    const std::string file = scratch.file("Config.csv");
    qortest::writeText(file,
                       "[4,1CH,1.000ms,,21,A]\r\nCH1=,a1\r\n"
                       "[4,2CH,1.000ms,,21,B]\r\nCH1=,b1\r\nCH2=,b2\r\n"
                       "[5,1CH,1.000ms,,21,C]\r\nCH1=,c1\r\n");
    std::vector<std::string> messages;
    ASSERT_TRUE(
        LoadConfigCsv(file, [&](const std::string&, const std::string& text) { messages.push_back(text); }));
    ASSERT_EQ(ConnectionCount, 3);
    EXPECT_EQ(Connections[2].Channels[2].Name, "b2");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind(file + ": the connection numbers 4 are used by more than one connection.", 0),
              0u)
        << messages[0];
    EXPECT_EQ(DuplicateConnectionNumbers(Connections, ConnectionCount), std::vector<int32_t>{4});
    ForgetConfigurationAsLoaded();
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

// Files as plants keep them: each is saved unchanged byte for byte; each channel changed alone (and a
// connection's note with it), and the last channel dropped, read back as the table that was saved. The save
// must take the lines the reader took: the first "CH<n>=" after the channel before, a lone CR as a line
// end, a "[" line without "]" that runs into the next "]", a byte-order mark before the first section.
TEST(ConfigCsvMergeFiles, EveryFileKeepsWhatWasNotChangedAndReadsBackAsSaved) {
    InitLanguageTexts();
    CurrentLang = 0;
    const std::string expr = ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,max([1:1],[1:2])+1";
    const struct {
        const char* Name;
        std::string Text;
    } files[] = {
        {"mixed line ends, no final one", "[1,2CH,1ms,,21,A]\r\nCH1=,a,x\nCH2=,b,y" + expr},
        {"byte-order mark",
         "\xEF\xBB\xBF[1,2CH,1ms,,21,A]\r\nCH1=,a,x\r\nCH2=,b,y\r\n[2,1CH,1ms,,21,B]\r\nCH1=,c\r\n"},
        {"blanks and tabs", "[1,2CH,1ms,,21,A]\r\n  CH1=,\ta\t, x \r\nCH2=, b ,y\r\n"},
        {"lines longer and shorter", "[1,2CH,1ms,,21,A]\r\nCH1=,a,x" + expr + ",e2,e3\r\nCH2=,b\r\n"},
        {"unmatched brackets", "[1,2CH,1ms,,21,A]\r\nCH1=,a[b,x\r\nCH2=,b]c,y\r\n"},
        {"comment holding a key", "[1,2CH,1ms,,21,A]\r\nCH1=,a\r\n; was CH2=,old,z\r\nCH2=,b,y\r\n"},
        {"System.ini section between",
         "[1,1CH,1ms,,21,A]\r\nCH1=,a\r\n[sample]\r\nx=1\r\n[2,1CH,1ms,,21,B]\r\nCH1=,b\r\n"},
        {"empty connection", "[1,0CH,1ms,,21,A]\r\n[2,1CH,1ms,,21,B]\r\nCH1=,b\r\n"},
        {"channel twice", "[1,2CH,1ms,,21,A]\r\nCH1=,a\r\nCH2=,b\r\nCH1=,a2\r\n"},
        {"channel twice, out of order", "[1,2CH,1ms,,21,A]\r\nCH2=,b0\r\nCH1=,a\r\nCH2=,b\r\n"},
        {"channels out of order", "[1,2CH,1ms,,21,A]\r\nCH2=,b\r\nCH1=,a\r\n"},
        {"connection number twice", "[1,1CH,1ms,,21,A]\r\nCH1=,a\r\n[1,1CH,1ms,,21,B]\r\nCH1=,b\r\n"},
        {"GBK bytes", "[1,2CH,1ms,,21,\xb2\xe2\xca\xd4]\r\nCH1=,\xce\xc2\xb6\xc8,x\r\nCH2=,b\r\n"},
        {"lone CR", "[1,2CH,1ms,,21,A]\r\nCH1=,a,x\rCH2=,b,y\r\n"},
        {"unclosed bracket line",
         "[1,2CH,1ms,,21,A]\r\nCH1=,a,x\r\n[note, old values\r\nCH2=,b,y" + expr + "\r\n"},
        {"lower case and zero-led keys",
         "[1,2CH,1ms,,21,A]\r\nch1=,a0\r\nCH01=,a1\r\nCH1=,a,x\r\nCH2=,b,y\r\n"},
        {"more lines than channels", "[1,1CH,1ms,,21,A]\r\nCH1=,a,x\r\nCH2=,b,y\r\n"},
        {"fewer lines than channels", "[1,3CH,1ms,,21,A]\r\nCH1=,a\r\n"},
        {"commented section line", "[1,2CH,1ms,,21,A]\r\nCH1=,a,x\r\n;[9,1CH,1ms,,21,Z]\r\nCH2=,b,y\r\n"},
    };
    const qortest::ScratchDir scratch;
    const std::string file = scratch.file("Config.csv");
    const auto table = [] {
        std::vector<std::vector<std::string>> out;
        for (int i = 1; i <= ConnectionCount; ++i) {
            out.push_back(ConfigCsvConnectionFields(Connections[i]));
            for (int n = 1; n <= Connections[i].ChannelCount; ++n)
                out.push_back(ConfigCsvChannelFields(Connections[i].Channels[n]));
        }
        return out;
    };
    const auto load = [&](const std::string& text) {
        qortest::writeText(file, text);
        return LoadConfigCsv(file);
    };
    const auto saveAndReadBack = [&] {
        const auto wanted = table();
        qortest::writeText(file, ConfigCsvTextToSave(file, WorkingConfiguration));
        const std::string saved = qortest::readText(file);
        ASSERT_TRUE(LoadConfigCsv(file));
        EXPECT_EQ(table(), wanted) << saved;
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.Name);
        ASSERT_TRUE(load(f.Text));
        ASSERT_GE(ConnectionCount, 1);
        EXPECT_EQ(Connections[1].Number, 1);
        qortest::writeText(file, ConfigCsvTextToSave(file, WorkingConfiguration));
        EXPECT_EQ(qortest::readText(file), f.Text);
        const int connections = ConnectionCount;
        for (int i = 1; i <= connections; ++i) {
            ASSERT_TRUE(load(f.Text));
            for (int n = 1; n <= Connections[i].ChannelCount; ++n) {
                SCOPED_TRACE(std::to_string(i) + ":" + std::to_string(n));
                ASSERT_TRUE(load(f.Text));
                Connections[i].Channels[n].Name = "New" + std::to_string(n);
                Connections[i].Channels[n].Expressions = "min([1:1],[1:2])";
                Connections[i].Note = "Edited";
                saveAndReadBack();
            }
            if (Connections[i].ChannelCount == 0) continue;
            ASSERT_TRUE(load(f.Text));
            Connections[i].ChannelCount = static_cast<int16_t>(Connections[i].ChannelCount - 1);
            saveAndReadBack();
        }
    }
    ForgetConfigurationAsLoaded();
    Connections.assign(1, TConnection{});
    ConnectionCount = 0;
}

}  // namespace
}  // namespace qor
