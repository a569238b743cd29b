// The Config.csv writer against the project's own reader: the block layout, texts that would break the
// format, the round trip of every channel field, Python's csv module on the written lines, and the save
// with its dated backup copy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvMerge.h"
#include "model/ConfigCsvWriter.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/UnitLang.h"

namespace qor {
namespace {

TConnection Connection(int number, int channels, int kind = 21) {
    TConnection c;
    c.Number = number;
    c.ChannelCount = static_cast<int16_t>(channels);
    c.PeriodMs = 10;
    c.Kind = static_cast<uint16_t>(kind);
    c.Note = "Hall";
    c.Channels.resize(static_cast<size_t>(channels) + 1);
    for (int n = 1; n <= channels; ++n) {
        c.Channels[n].Name = "S" + std::to_string(n);
        c.Channels[n].Type = "REAL";
        c.Channels[n].Gain = 1;
        c.Channels[n].Rate = 1;
    }
    return c;
}

// A channel with every field set apart from its defaults.
TChannelRecord RichChannel() {
    TChannelRecord ch;
    ch.Name = "Speed [m,s]";
    ch.AdrNote = "DB10.DBD4";
    ch.Unit = "m/s";
    ch.Len = 4;
    ch.Offset = -1.5f;
    ch.Gain = 0.25f;
    ch.Type = "REAL";
    ch.ALM = 3;
    ch.HH = 100.5f;
    ch.HI = 90;
    ch.LO = -10;
    ch.LL = -20.25f;
    ch.Opr = 5;
    ch.Field = "a,b";
    ch.Area = 7;
    ch.jPort = static_cast<uint32_t>(-1);
    ch.jCH = 12;
    ch.jOp = 4;
    ch.jValue = 1.5f;
    ch.vPort = 3;
    ch.vCH = 40000;
    ch.tPort = static_cast<uint32_t>(-1);
    ch.tCH = 2;
    ch.Rev = 1;
    ch.Syn = 1;
    ch.PLCBit = 255;
    ch.HeadS = 1.5f;
    ch.TailS = 2.5f;
    ch.HeadM = 3.5f;
    ch.TailM = 4.5f;
    ch.Dec = 3;
    ch.I = 2;
    ch.Rate = 4294967295u;
    ch.ModbusAdr = "%MW10";
    ch.Group = "drives";
    ch.GFlag = 2 | 64;
    ch.Trend = 600;
    ch.sChk = 8;
    ch.TableName = "speeds";
    ch.TableNote = "speed table";
    ch.CodeA = "A1";
    ch.NameA = "plant";
    ch.CodeB = "B1";
    ch.NameB = "line";
    ch.CodeC = "C1";
    ch.NameC = "stand";
    ch.Id = "p7";
    ch.Expressions = "max([1:1],[1:2])";
    return ch;
}

class ConfigCsvWriter : public ::testing::Test {
protected:
    void SetUp() override {
        InitLanguageTexts();
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
    }
    void TearDown() override {
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        FinishConnectionSetup();
    }

    // Writes the table as Config.csv and loads it back into Connections; the file's text.
    std::string RoundTrip(std::vector<TConnection> table) {
        table.insert(table.begin(), TConnection{});
        std::string error;
        EXPECT_TRUE(
            ReplaceFileText(file(), BuildConfigCsvText(table, static_cast<int>(table.size()) - 1), error))
            << error;
        written = std::move(table);
        EXPECT_TRUE(LoadConfigCsv(file()));
        return qortest::readText(file());
    }
    std::string file() const { return scratch.file("Config.csv"); }

    qortest::ScratchDir scratch;
    std::vector<TConnection> written;  // the table as the writer left it (mended texts)
};

TEST_F(ConfigCsvWriter, ConnectionWithoutChannels) {
    TConnection c = Connection(3, 0);
    std::string text;
    AppendConfigCsvBlock(c, text);
    EXPECT_EQ(text,
              "[3,0CH,10.000ms,,21,Hall]\r\n"
              "No,  Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM,HH   ,HI   ,LO   ,LL   ,Opr,Field,Area,jPort,"
              "jCH,jOp,jValue,vPort,vCH,tPort,tCH,Rev,Syn,PLCBit,Head(s),Tail(s),Head(m),Tail(m),Dec,I,Rate,"
              "ModbusAdr,Group,GFlag,Trend,sChk,TableName,TableNote,CodeA,NameA,CodeB,NameB,CodeC,NameC,id,"
              "Expressions\r\n"
              "\r\n");
}

TEST_F(ConfigCsvWriter, EveryFieldSurvivesTheRoundTrip) {
    TConnection c = Connection(7, 2);
    c.Channels[1] = RichChannel();
    c.Channels[2].Len = 65535;  // wider than its "%-3d": the columns after it no longer line up
    const std::string text = RoundTrip({c, Connection(8, 1, 12)});
    ASSERT_EQ(ConnectionCount, 2);
    TChannelRecord expected = written[1].Channels[1];
    TChannelRecord read = Connections[1].Channels[1];
    // The derived fields are the load's own.
    read.TypeDetail = read.IsBit = read.IsString = read.TypeCode = 0;
    read.RawOffset = read.RingOffset = 0;
    read.BitNumber = 0;
    read.FramePosition = 0;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.Name, "Speed [m,s]");
    EXPECT_EQ(read.Field, "a,b");
    EXPECT_EQ(read.Expressions, "max([1:1],[1:2])");
    EXPECT_EQ(read.Rate, 4294967295u);
    EXPECT_EQ(static_cast<int32_t>(read.jPort), -1);
    EXPECT_NE(text.find(",4294967295,"), std::string::npos);
    // Kind 12 heads its name column "Item Id".
    EXPECT_NE(text.find("No,  Item Id,"), std::string::npos);
    EXPECT_EQ(Connections[2].Kind, 12);
    EXPECT_NE(text.find(",65535,"), std::string::npos);  // the load derives a REAL's length itself
    EXPECT_EQ(Connections[1].Channels[2].Name, "S2");
    EXPECT_EQ(Connections[1].Channels[2].Rate, 1u);
}

TEST_F(ConfigCsvWriter, TextsThatWouldBreakTheFormatAreMended) {
    TConnection c = Connection(1, 6);
    c.Channels[1].Name = "a,b";
    c.Channels[2].Name = "x:y";
    c.Channels[3].Name = "line\r\n[2,2CH,1ms,,1]";
    c.Channels[4].Unit = "m,s";
    c.Channels[4].Group = "g,1";
    c.Channels[5].Expressions = "a\r\nCH6=,broken";
    c.Channels[6].Name = "last";
    c.Note = "hall [a,b]";
    const std::string text = RoundTrip({c});
    ASSERT_EQ(ConnectionCount, 1);  // nothing read as a section of its own
    const std::vector<TChannelRecord>& read = Connections[1].Channels;
    EXPECT_EQ(read[1].Name, "a b");
    EXPECT_EQ(read[2].Name, "x y");
    EXPECT_EQ(read[3].Name, "line  [2,2CH,1ms,,1]");  // a bracketed list keeps its commas
    EXPECT_EQ(read[4].Unit, "m s");
    EXPECT_EQ(read[4].Group, "g 1");
    EXPECT_EQ(read[4].Type, "REAL");  // no column moved
    EXPECT_EQ(read[5].Expressions, "a  CH6=,broken");
    EXPECT_EQ(read[6].Name, "last");
    EXPECT_EQ(Connections[1].Note, "hall  a b");
    // The records in memory hold the written form.
    EXPECT_EQ(written[1].Channels[1].Name, "a b");
    EXPECT_EQ(written[1].Channels[2].Name, "x y");
    // CR LF line ends only, and no trailing comma on the connection line.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ASSERT_EQ(text[at - 1], '\r');
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "[1,6CH,10.000ms,,21,hall  a b ]");
}

TEST_F(ConfigCsvWriter, GroupFlagsLoseTheDerivedBits) {
    TConnection c = Connection(1, 2);
    c.Channels[1].GFlag = 40961;
    c.Channels[2].GFlag = 3;
    RoundTrip({c});
    EXPECT_EQ(Connections[1].Channels[1].GFlag & ~(1 << 0 | 1 << 13 | 1 << 15), 0);
    const std::string text = qortest::readText(file());
    EXPECT_NE(text.find(",0    ,"), std::string::npos);
    EXPECT_NE(text.find(",2    ,"), std::string::npos);
}

TEST_F(ConfigCsvWriter, ColumnsLineUpUnderTheirNames) {
    TConnection c = Connection(1, 12);
    c.Channels[3].Name = "a much longer channel name";
    c.Channels[11].AdrNote = "DB100.DBD200";
    std::string text;
    AppendConfigCsvBlock(c, text);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    auto commas = [](const std::string& line) {
        std::vector<size_t> at;
        for (size_t i = 0; i < line.size(); ++i)
            if (line[i] == ',') at.push_back(i);
        return at;
    };
    // Past the three "%-3d" columns (Len, ALM, Opr) with their three-character values, every comma of a
    // channel line stands under the header's.
    // The key's own comma ("CHn=,") stands apart from the header's "No,".
    auto fieldCommas = [&commas](const std::string& line) {
        std::vector<size_t> at = commas(line);
        at.erase(at.begin());
        return at;
    };
    for (size_t row = 2; row < lines.size() - 1; ++row)
        EXPECT_EQ(fieldCommas(lines[row]), fieldCommas(lines[1])) << row;
    EXPECT_EQ(lines[1].find("Name"), lines[4].find("a much"));
    EXPECT_EQ(lines[2].substr(0, 6), "CH1=, ");
    EXPECT_EQ(lines[12].substr(0, 6), "CH11=,");
}

// A column's number as printf writes it with the column's decimals, where that text reads back as the value;
// else a longer text that does (a factor of 1e-7 written "0.000000" would load as another value).
void expectWrittenAsPrintfWhereItReadsBack(const std::string& written, const char* format, float value) {
    char printed[400];
    std::snprintf(printed, sizeof printed, format, static_cast<double>(value));
    if (SafeStrToFloat(printed) == value) {
        ASSERT_EQ(written, printed) << value;
    } else {
        ASSERT_EQ(SafeStrToFloat(written), value) << written;
        ASSERT_GT(written.size(), std::string(printed).size()) << value;
    }
}

TEST_F(ConfigCsvWriter, NumbersAreWrittenAsPrintfWritesThemWhereThatReadsBack) {
    // Floats of every magnitude and sign, ties of the decimal rounding among them.
    std::vector<float> values = {0.0f,  -0.0f,       -0.0001f, 0.0005f,  0.0015f, 1.0f / 3, -2.5f,
                                 1e-7f, 123456.789f, 3.4e38f,  -3.4e38f, 9.0e12f, 0.125f,   0.0625f};
    uint32_t bits = 12345;
    for (int i = 0; i < 3000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values.push_back(value);
    }
    TConnection c = Connection(1, static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        c.Channels[i + 1].Offset = values[i];
        c.Channels[i + 1].HH = values[i];
    }
    std::string text;
    AppendConfigCsvBlock(c, text);
    size_t at = text.find("\r\nCH1=");
    for (size_t i = 0; i < values.size(); ++i) {
        at = text.find("\r\nCH" + std::to_string(i + 1) + "=", at);
        ASSERT_NE(at, std::string::npos);
        const std::string line = text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
        std::vector<std::string> fields;
        for (size_t start = 0, comma;; start = comma + 1) {
            comma = line.find(',', start);
            std::string field =
                line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            while (!field.empty() && field.back() == ' ') field.pop_back();
            fields.push_back(field.substr(field.find_first_not_of(' ') == std::string::npos
                                              ? field.size()
                                              : field.find_first_not_of(' ')));
            if (comma == std::string::npos) break;
        }
        expectWrittenAsPrintfWhereItReadsBack(fields[5], "%.6f", values[i]);
        expectWrittenAsPrintfWhereItReadsBack(fields[9], "%.3f", values[i]);
    }
}

TEST_F(ConfigCsvWriter, PythonCsvReadsThePrefixAndFortyEightFields) {
    if (std::system("python3 -c 'import csv' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is missing";
    TConnection c = Connection(4, 3);
    c.Channels[1] = RichChannel();
    c.Channels[2].Name = "Temperature [a,b]";
    c.Channels[3].Expressions = "[4:1]+[4:2]";
    RoundTrip({c});
    const std::string script = scratch.file("fields.py");
    qortest::writeText(script,
                       "import csv, sys\n"
                       "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                       "    for row in csv.reader(f):\n"
                       "        if row and row[0].startswith('CH'):\n"
                       "            print(len(row[:48]) + 1 if len(row) >= 49 else len(row), "
                       "','.join(row[48:]).strip())\n");
    const std::string output = scratch.file("out.txt");
    ASSERT_EQ(std::system(("python3 " + script + " " + file() + " > " + output).c_str()), 0);
    // Every line: the prefix and 48 fields, the last one the expression with its commas.
    EXPECT_EQ(qortest::readText(output), "49 max([1:1],[1:2])\n49 \n49 [4:1]+[4:2]\n");
}

TEST_F(ConfigCsvWriter, SaveKeepsOneDatedCopyOfTheOldFile) {
    TConfiguration table;
    table.Connections = {TConnection{}, Connection(1, 1)};
    table.ConnectionCount = 1;
    qortest::writeText(file(), "old content");
    const double now = EncodeDateTime(2026, 3, 4, 5, 6, 7);
    TConfigCsvWrite write = SaveConfigCsvWithBackup(file(), table, now);
    ASSERT_TRUE(write.Written) << write.Reason;
    EXPECT_TRUE(write.HadFile);
    table.Connections[1].Channels[1].Name = "second";
    ASSERT_TRUE(SaveConfigCsvWithBackup(file(), table, now).Written);
    const std::string backup = file() + ".20260304050607";
    EXPECT_EQ(ConfigBackupName(file(), now), backup);
    EXPECT_EQ(write.BackupName, backup);
    EXPECT_EQ(qortest::readText(backup), "old content");  // the older content stays
    EXPECT_NE(qortest::readText(file()).find("second"), std::string::npos);
    // A file that cannot be written says why; nothing else is touched.
    const std::string missing = scratch.file("no-such-folder/Config.csv");
    write = SaveConfigCsvWithBackup(missing, table, now);
    EXPECT_FALSE(write.Written);
    EXPECT_FALSE(write.BackupFailed);
    EXPECT_FALSE(write.Reason.empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A save changes only the lines of what changed: a file in the short column set of a recording server keeps
// every other line byte for byte, a changed channel has only its changed fields rewritten, and a connection
// added later gets a whole block of its own.
TEST_F(ConfigCsvWriter, ASaveKeepsTheLinesOfWhatDidNotChange) {
    const std::string original =
        "[1,3CH,1.000ms,,21,Simulated 1,127.0.0.1,,,,,,,,,,,,,]\r\n"
        "No,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM\r\n"
        "CH1=,sim1_1,DB1.DBD4,,4,0,1,REAL,0\r\n"
        "CH2=,sim1_2,DB1.DBD8,,4,0,1,REAL,0\r\n"
        "CH3=,sim1_3,DB1.DBD12,,1,0,1,BIT,0\r\n"
        "[2,2CH,1.000ms,,21,Simulated 2,127.0.0.1,,,,,,,,,,,,,]\r\n"
        "No,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM\r\n"
        "CH1=,sim2_1,DB1.DBD4,,4,0,1,REAL,0\r\n"
        "CH2=,sim2_2,DB1.DBD8,,4,0,1,REAL,0\r\n";
    qortest::writeText(file(), original);
    ASSERT_TRUE(LoadConfigCsv(file()));
    const auto save = [this] {
        return SaveConfigCsvWithBackup(file(), WorkingConfiguration, NowDateTime()).Written;
    };
    Connections[1].Channels[2].Name = "renamed with a longer name";
    Connections[1].Channels[1].Gain = 2.5F;  // only the changed column takes the writer's form
    ASSERT_TRUE(save());
    std::string expected = original;
    const std::string gainBefore = "CH1=,sim1_1,DB1.DBD4,,4,0,1,REAL,0\r\n";
    expected.replace(expected.find(gainBefore), gainBefore.size(), "CH1=,sim1_1,DB1.DBD4,,4,0,2.500000,REAL,0\r\n");
    const std::string before = "CH2=,sim1_2,DB1.DBD8,,4,0,1,REAL,0\r\n";
    expected.replace(expected.find(before), before.size(),
                     "CH2=,renamed with a longer name,DB1.DBD8,,4,0,1,REAL,0\r\n");
    EXPECT_EQ(qortest::readText(file()), expected);
    ASSERT_TRUE(LoadConfigCsv(file()));
    EXPECT_EQ(Connections[1].Channels[2].Name, "renamed with a longer name");

    // Saved again unchanged: the file stays as it is.
    ASSERT_TRUE(save());
    EXPECT_EQ(qortest::readText(file()), expected);

    // A connection added at the end, one channel fewer in the first: the rest stays.
    Connections.resize(4);
    Connections[3] = Connection(3, 1);
    ConnectionCount = 3;
    Connections[1].ChannelCount = 2;
    ASSERT_TRUE(save());
    const std::string text = qortest::readText(file());
    EXPECT_EQ(text.find("CH3=,sim1_3"), std::string::npos);
    EXPECT_NE(text.find("[1,2CH,1.000ms,,21,Simulated 1,127.0.0.1,,,,,,,,,,,,,]\r\n"), std::string::npos);
    EXPECT_NE(text.find("CH1=,sim1_1,DB1.DBD4,,4,0,2.500000,REAL,0\r\n"), std::string::npos);
    EXPECT_NE(text.find(original.substr(original.find("[2,2CH"))), std::string::npos);
    ASSERT_TRUE(LoadConfigCsv(file()));
    EXPECT_EQ(ConnectionCount, 3);
    EXPECT_EQ(Connections[3].Number, 3);

    // A configuration that was not read from the file is written whole.
    ForgetConfigurationAsLoaded();
    ASSERT_TRUE(save());
    EXPECT_EQ(qortest::readText(file()), BuildConfigCsvText(Connections, ConnectionCount));
}

}  // namespace
}  // namespace qor
