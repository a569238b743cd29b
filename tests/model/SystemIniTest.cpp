/*
 * Checks how the text of System.ini becomes program-wide settings and how those settings become
 * text again. A test puts a text in ConfigTextBuffer and parses it, then looks at the globals it
 * filled: SystemIni, the trigger variables, the DOV records and the data file values. Connections
 * have to be set up before the parse, because triggers and channel names are resolved against them
 * while reading. Later tests build the text from the globals, reset them and parse it back, or
 * save it to a scratch folder and look at the files left there, also when writing fails. The
 * fixture saves, resets and restores the shared state around each test, so the tests do not depend
 * on their order.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "main/TestSupport.h"
#include "model/ConfigTextBuffer.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemIniReader.h"
#include "model/SystemIniWriter.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"

namespace qor {
namespace {

namespace fs = std::filesystem;

// A System.ini text: an empty first line (a key on the first line is never found), then the lines.
std::string Ini(const std::vector<std::string>& lines) {
    // With no lines the result is just this line break, a text without a key, which the tests use
    // to see what missing keys do.
    std::string text = "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// Every test starts from the start values, with the program folder in a scratch folder and drive letters
// mapped below it, and puts the program-wide state back afterwards.
class SystemIniTest : public ::testing::Test {
protected:
    // The old values are copied before anything is overwritten, as ExeDir and the connections are
    // globals that the code under test reads directly. Connections keeps one unused entry at index
    // 0, so that real connections start at index 1 and index 0 can stand for "not found".
    void SetUp() override {
        savedConnections_ = Connections;
        savedConnectionCount_ = ConnectionCount;
        savedExeDir_ = ExeDir;
        ResetSystemSettings();
        Connections.assign(1, TConnection{});
        ConnectionCount = 0;
        ExeDir = scratch_.path().string();
        setDriveRoot((scratch_.path() / "drives").string());
        // Drive D: has a folder from the start, so a path on it can pass a check for existence,
        // while a letter without a folder, such as Q:, cannot.
        fs::create_directories(scratch_.path() / "drives" / "d");
    }
    // Undoes SetUp. The text buffer is emptied as well, since Parse leaves its last text there.
    void TearDown() override {
        Connections = savedConnections_;
        ConnectionCount = savedConnectionCount_;
        ExeDir = savedExeDir_;
        setDriveRoot("");
        ResetSystemSettings();
        ConfigTextBuffer.clear();
    }

    // The parser takes a range and not a text: it works on the global ConfigTextBuffer, which
    // therefore has to be filled first. Settings are not reset here, so a second Parse in one test
    // runs on top of what the first one left.
    void Parse(const std::string& text) {
        ConfigTextBuffer = text;
        ParseSystemIni(0, static_cast<int32_t>(ConfigTextBuffer.size()));
    }
    // A connection with `channels` channels named "CH1", "CH2", ... (channel 5 is "Speed").
    void AddConnection(int32_t number, int channels) {
        TConnection connection;
        connection.Number = number;
        connection.ChannelCount = static_cast<int16_t>(channels);
        // One entry more than there are channels, because channel numbers start at 1 and entry 0
        // stays unused.
        connection.Channels.resize(channels + 1);
        for (int c = 1; c <= channels; ++c)
            connection.Channels[c].Name = c == 5 ? "Speed" : "CH" + std::to_string(c);
        Connections.push_back(connection);
        // The count leaves out the unused entry 0: after two calls the vector holds three entries
        // and ConnectionCount is 2, which is also the index of the last connection.
        ConnectionCount = static_cast<int32_t>(Connections.size()) - 1;
    }
    // Creates the folder below the scratch folder, with its parents if the name has several
    // levels, and gives its full path. Tests call it where a path has to exist to be accepted.
    std::string Folder(const std::string& name) {
        const fs::path folder = scratch_.path() / name;
        fs::create_directories(folder);
        return folder.string();
    }

    qortest::ScratchDir scratch_;

private:
    // Held from SetUp to TearDown, because the tests replace these globals.
    std::vector<TConnection> savedConnections_;
    int32_t savedConnectionCount_ = 0;
    std::string savedExeDir_;
};

TEST_F(SystemIniTest, KeyCountsOnlyAtTheStartOfALine) {
    struct Case {
        std::string text;
        bool found;
        std::string value;
    };
    const std::string x255(255, 'x');
    // Three limits show here: a value ends at CR LF, at a zero character or after 255 characters.
    // The text with the zero character is given its length, 14, since a plain literal would be cut
    // off at the zero.
    const std::vector<Case> cases = {
        {"\r\nPath=abc\r\nNext=1\r\n", true, "abc"},
        {"\r\n Path=abc\r\n", false, ""},
        {"\r\nPath =abc\r\n", false, ""},
        {"\r\npath=abc\r\n", false, ""},
        {"Path=first line\r\n", false, ""},
        {"Path=first line\r\nPath=second\r\n", true, "second"},
        {"\r\n[A]\r\nPath=one\r\n[B]\r\nPath=two\r\n", true, "one"},
        {"\r\nPath=a\nb\r\n", true, "a\nb"},  // a lone LF does not end the value
        {"\r\nPath=abc", true, "abc"},        // the text's end does
        {"\r\nPath=" + x255 + "yyy\r\n", true, x255},
        {"\r\nPath=" + x255 + "\r\n", true, x255},
        {std::string("\r\nPath=ab\0cd\r\n", 14), true, "ab"},
        {"\r\nPath", false, ""},
    };
    for (const Case& c : cases) {
        ConfigTextBuffer = c.text;
        std::string value = "unchanged";
        // The end passed here is the index of the last character, and a value that reaches it is
        // still read whole: in "\r\nPath=abc" the end is 9, the index of the "c".
        const int32_t position =
            FindIniKeyInSection(0, static_cast<int32_t>(c.text.size()) - 1, "Path", &value);
        EXPECT_EQ(position != 0, c.found) << testing::PrintToString(c.text);
        // The value is compared just where the key is found, so these cases do not settle what a
        // failed search leaves in it.
        if (c.found) {
            EXPECT_EQ(value, c.value) << testing::PrintToString(c.text);
        }
    }
    ConfigTextBuffer = "\r\nA=1\r\nPath=abc\r\n";
    // The result is the index of the value's first character: "Path" starts at 7, its "=" is at 11
    // and "abc" at 12. That leaves 0 free to mean "not found". The range end of 30 lies past the
    // text, which is allowed, and a null value pointer asks for the position alone.
    EXPECT_EQ(FindIniKeyInSection(0, 30, "Path", nullptr), 12);
    // Index 7 is the "P" itself. Its line break, at 5 and 6, lies before the range, so the key
    // does not count as standing at the start of a line.
    EXPECT_EQ(FindIniKeyInSection(7, 30, "Path", nullptr), 0) << "a key before the range is not found";
}

TEST_F(SystemIniTest, NumbersAreReadFromTheFirstFieldAndLimited) {
    struct Case {
        std::vector<std::string> lines;
        std::function<int64_t()> setting;
        int64_t expected;
    };
    // The settings are read through functions because the cases are listed before anything is
    // parsed; a value taken here would be the one from before the reading.
    const auto duration = [] { return int64_t{DataFileDurationMs}; };
    const auto days = [] { return int64_t{SystemIni.Days}; };
    const auto freeSpace = [] { return int64_t{SystemIni.FreeSpace}; };
    const auto cycle = [] { return int64_t{SystemIni.Cycle}; };
    // LastTime is in minutes and kept in milliseconds, limited to 1 to 480 minutes: 30 gives 30 *
    // 60000 = 1800000, and 1000 is cut to 480 * 60000 = 28800000. Of two equal keys the first
    // counts. Cycle has a gap in its range: 0 and below give 0, but 5 is raised to 10. Auto is
    // stored as -1 for 1 and as 0 for 2.
    const std::vector<Case> cases = {
        {{"LastTime=0"}, duration, 60000},
        {{"LastTime=1000"}, duration, 28800000},
        {{"LastTime=30,Data file duration(minute)"}, duration, 1800000},
        {{"LastTime=7", "LastTime=9"}, duration, 420000},
        {{"[Remain]", "Days=5"}, days, 15},
        {{"Days=2000"}, days, 1080},
        {{}, days, 90},
        {{"FreeSpace=1"}, freeSpace, 20},
        {{"FreeSpace=300, The range is 20 to 5000G"}, freeSpace, 300},
        {{"Cycle=-3"}, cycle, 0},
        {{"Cycle=0"}, cycle, 0},
        {{"Cycle=5"}, cycle, 10},
        {{"Cycle=70000"}, cycle, 60000},
        {{"QORServer=7"}, [] { return int64_t{SystemIni.WatchDog.QORServer}; }, 1},
        {{"QORClient=2"}, [] { return int64_t{SystemIni.WatchDog.QORClient}; }, 2},
        {{"ZadIR=3"}, [] { return int64_t{SystemIni.WatchDog.ZadIR}; }, 3},
        {{"MaskSizeFileNum=99"}, [] { return int64_t{SystemIni.WatchDog.MaskSizeFileNum}; }, 99},
        {{"Auto=1,Whether to enter"}, [] { return int64_t{SystemIni.Auto}; }, -1},
        {{"Auto=2"}, [] { return int64_t{SystemIni.Auto}; }, 0},
        {{"Route=12"}, [] { return int64_t{SystemIni.Route}; }, 12},
        {{"DOV_Only=1"}, [] { return int64_t{SystemIni.DOV_Only}; }, 1},
        {{"CloudRT=3"}, [] { return int64_t{SystemIni.CloudRT}; }, 3},
    };
    for (const Case& c : cases) {
        // Without the reset a case could pass on a value left by the one before it, as some
        // missing keys keep the last value.
        ResetSystemSettings();
        Parse(Ini(c.lines));
        EXPECT_EQ(c.setting(), c.expected) << testing::PrintToString(c.lines);
    }

    // A missing LastTime keeps the duration; a missing FreeSpace keeps the last value, limited.
    ResetSystemSettings();
    // 1234 ms is below the one-minute minimum, so finding it again shows that a missing LastTime
    // skips the limit too, whereas FreeSpace is limited from 9000 to 5000 even without its key.
    DataFileDurationMs = 1234;
    SystemIni.FreeSpace = 9000;
    Parse(Ini({}));
    EXPECT_EQ(DataFileDurationMs, 1234);
    EXPECT_EQ(SystemIni.FreeSpace, 5000);
}

TEST_F(SystemIniTest, AddressesAndTextsFollowTheirRules) {
    Parse(Ini({"FileRecv3=1.2.3.4,0",
               "FileRecv4=1.2.3.256,99",
               "IpA=0.0.0.0",
               "IpB=no address",
               "IpC=010.001.002.003",
               "ModbusTcpServerIP=10.0.0.0",
               "DOV_IP=",
               "DOV_ServerIP=1.2.3",
               "EMail=someone@host",
               "SourceDir3= a , b,c",
               "TargetDir7=x:\\target,, , ",
               "Title=" + std::string(300, 't'),
               "SourceIP=1.2.3.4",
               "IP2=1.2.3",
               "MonitorIP=1.2.3.4,1",
               "Alarm=1.2.3.4,5000",
               "csvTarget=1.2.3.4,user,secret,D:,the comment",
               "dbUpgrade1=255.255.255.255,80,c:\\in",
               "OpcUaServer=opc-host,4840,comment",
               "TimeSeries1=host,disk,8086,org,tok,1,9,IP or computer name"}));
    const TSystemIniSettings& s = SystemIni;
    EXPECT_EQ(s.FileRecv[3].Address, "1.2.3.4");
    // The line gives port 0, which counts as no port and becomes 207, the same as for a missing
    // key.
    EXPECT_EQ(s.FileRecv[3].Port, 207);
    EXPECT_EQ(s.FileRecv[4].Address, "");
    EXPECT_EQ(s.FileRecv[4].Port, 99);
    EXPECT_EQ(s.FileRecv[0].Port, 207) << "a missing FileRecv gets the default port";
    EXPECT_EQ(s.IpA, "");
    EXPECT_EQ(s.IpB, "");
    // Each part is read as a number and written anew, so leading zeros vanish.
    EXPECT_EQ(s.IpC, "10.1.2.3");
    EXPECT_EQ(s.ModbusTcpServerIP, "10.0.0.0") << "only the all-zero address counts as none";
    EXPECT_EQ(s.DOV_IP, "0.0.0.0");
    EXPECT_EQ(s.DOV_ServerIP, "1.2.3.0");
    EXPECT_EQ(s.EMail, "") << "an address without a dot";
    // SourceDir holds five trimmed fields joined by commas, filled up with empty ones: " a , b,c"
    // becomes "a,b,c,,". A missing key gives the four commas alone. TargetDir keeps just its first
    // field.
    EXPECT_EQ(s.SourceDir[3], "a,b,c,,");
    EXPECT_EQ(s.SourceDir[7], ",,,,");
    EXPECT_EQ(s.TargetDir[7], "x:\\target");
    EXPECT_EQ(s.Title, std::string(255, 't'));
    EXPECT_EQ(s.SourceIP, (TAddressFlag{"1.2.3.4", 1}));
    EXPECT_EQ(s.IP[2], (TAddressFlag{"", 0}));
    EXPECT_EQ(s.MonitorIP, "1.2.3.4");
    EXPECT_EQ(s.MonitorTransfer, 1);
    EXPECT_EQ(s.Alarm, (TAddressPort{"1.2.3.4", 5000}));
    EXPECT_EQ(s.csvTarget, (TCsvTarget{"1.2.3.4", "user", "secret", "D:"}));
    EXPECT_EQ(s.dbUpgrade[1], (TDbUpgradeTarget{"", 80, "c:\\in"}));
    EXPECT_EQ(s.OpcUaServer, (TAddressPort{"opc-host", 4840}));
    EXPECT_EQ(s.TimeSeries[1], (TTimeSeries{"host", "disk", 8086, "org", "tok", 1, 9}));

    // An address needs both "@" and "."; several addresses joined by ";" pass as one text. A text
    // that fails is replaced by an empty one and not left at the previous value.
    for (const auto& [mail, kept] : std::vector<std::pair<std::string, bool>>{
             {"a@b.c", true}, {"a@b.c;x@y.z", true}, {"ab.c", false}, {"a@bc", false}}) {
        Parse(Ini({"EMail=" + mail}));
        EXPECT_EQ(SystemIni.EMail, kept ? mail : "") << mail;
    }
}

TEST_F(SystemIniTest, FoldersFallBackWhenTheyDoNotExist) {
    const std::string data = Folder("data");
    const std::string lta = Folder("lta");
    const std::string pdi = Folder("pdi");
    // Closing slashes are removed before folders are compared, so idatDir, given as the data
    // folder plus a backslash, counts as equal to it. The folder named by PDI1 does not exist and
    // gives an empty entry, but a missing BigDataDir folder falls back to the data folder.
    Parse(Ini({"Path=" + data + ",Directory where data files are saved", "idatDir=" + data + "\\",
               "LTADir=" + lta + "\\", "PDI0=" + pdi, "PDI1=" + data + "/missing", "DBPath=c:\\db\\",
               "BigDataDir=" + data + "/missing"}));
    EXPECT_EQ(DataDir, data);
    EXPECT_EQ(SystemIni.idatDir, data + "/idat") << "idatDir equal to the data folder gets /idat";
    EXPECT_EQ(SystemIni.LTADir, lta);
    EXPECT_EQ(SystemIni.PDI[0], pdi);
    EXPECT_EQ(SystemIni.PDI[1], "");
    // No folder was made for drive C:, so DBPath is kept without a check for existence, in its
    // Windows form.
    EXPECT_EQ(SystemIni.DBPath, "c:\\db");
    EXPECT_EQ(SystemIni.BigDataDir, data);

    struct PathCase {
        std::string line;
        std::string dataDir;
    };
    // A bare letter gets its colon, and a root loses its backslash. Drive D: exists because SetUp
    // made its folder; Q: does not, so that path falls back to the program folder, as a blank one
    // does.
    for (const PathCase& c : std::vector<PathCase>{{"Path=D:\\", "D:"},
                                                   {"Path=d", "d:"},
                                                   {"Path=q:\\nowhere", ExeDir},
                                                   {"Path=               ,comment", ExeDir}}) {
        Parse(Ini({c.line}));
        EXPECT_EQ(DataDir, c.dataDir) << c.line;
    }

    Parse(Ini({"DBPath=C:\\", "QORServerDir=\\\\server\\rt"}));
    EXPECT_EQ(SystemIni.DBPath, "C:");
    EXPECT_EQ(SystemIni.QORServerDir, "\\\\server\\rt");

    // A stored Windows folder is this system's folder from the reading on, shown with "/".
    Folder("drives/e/idat");
    Parse(Ini({"idatDir=E:\\idat\\"}));
    EXPECT_EQ(SystemIni.idatDir, (scratch_.path() / "drives/e/idat").string());

    // The folders read by the earlier parses do not linger: without their keys they go back to
    // values derived from the program folder.
    Parse(Ini({}));
    EXPECT_EQ(DataDir, ExeDir);
    EXPECT_EQ(SystemIni.idatDir, ExeDir + "/idat");
    EXPECT_EQ(SystemIni.BigDataDir, ExeDir);
    EXPECT_EQ(SystemIni.LTADir, ExeDir);
}

TEST_F(SystemIniTest, TriggerIsCheckedAgainstTheConnections) {
    // The order matters: connection 3000 is added second, so the trigger has to resolve to index
    // 2, which differs both from its number and from the first entry.
    AddConnection(1, 4);
    AddConnection(3000, 16);
    Parse(Ini({"Trigger=3000,CH16>2.5"}));
    EXPECT_EQ(TriggerConnection, 3000);
    EXPECT_EQ(TriggerConnectionIndex, 2);
    EXPECT_EQ(TriggerChannel, 16);
    EXPECT_EQ(TriggerMode, kTriggerGreater);
    EXPECT_FLOAT_EQ(TriggerValue, 2.5f);
    EXPECT_EQ(Trigger2Connection, 0);
    EXPECT_EQ(Trigger2Mode, kTriggerNone);

    // The value may hold a second condition after the first, again as connection, then channel,
    // sign and value. "ch4" in small letters is accepted.
    Parse(Ini({"Trigger=3000,ch4=1.5,1,CH2<7"}));
    EXPECT_EQ(TriggerMode, kTriggerEqual);
    EXPECT_EQ(TriggerChannel, 4);
    EXPECT_FLOAT_EQ(TriggerValue, 1.5f);
    EXPECT_EQ(Trigger2Connection, 1);
    EXPECT_EQ(Trigger2ConnectionIndex, 1);
    EXPECT_EQ(Trigger2Channel, 2);
    EXPECT_EQ(Trigger2Mode, kTriggerLess);
    EXPECT_FLOAT_EQ(Trigger2Value, 7.0f);

    Parse(Ini({"Trigger=3000,CH99999>1"}));
    EXPECT_EQ(TriggerChannel, 0) << "a channel beyond 16 bits must not wrap into a valid one";
    EXPECT_EQ(TriggerMode, kTriggerNone);

    Parse(Ini({"Trigger=4000,CH1>1"}));
    EXPECT_EQ(TriggerMode, kTriggerNone) << "connection absent";

    TriggerConnection = 77;
    Parse(Ini({}));
    EXPECT_EQ(TriggerMode, kTriggerNone);
    EXPECT_EQ(TriggerConnection, 77) << "a missing key changes nothing but the mode";

    // Connection 3000 still exists but now ends at channel 8, so CH16 is refused although the same
    // line was accepted at the start of this test.
    Connections[2].ChannelCount = 8;
    Connections[2].Channels.resize(9);
    Parse(Ini({"Trigger=3000,CH16>2.5"}));
    EXPECT_EQ(TriggerChannel, 0);
    EXPECT_EQ(TriggerMode, kTriggerNone);
}

TEST_F(SystemIniTest, QualityDataRecordReferences) {
    AddConnection(3000, 8);
    // A DOV_Begin or DOV_End value is three references followed by the judged one with its sign
    // and limit. DOV_Filename has seven references: the first three are product id parts and the
    // next four spec parts, so [3000:CH7] in fourth place lands in SpecParts[0].
    Parse(Ini({"DOV_Begin0=[1:a],[2:b],[3:c],[3000:Coil]>=1.50", "DOV_End1=[1:a],[2:b],[3:c],[3000:x<=y]>2",
               "DOV_Filename=[3000:speed],[3000:CH2],[9:x],[3000:CH7],[],[],[]",
               "DOV_Area5=[1:p],[2:q],[3:r]," + std::string(60, 'c'), "DOV_Reverse=", "Name0=3000,CH5",
               "Name1=-1,CH3"}));
    const TQDR_JudgeCoilId& begin = DOV_Begin[0];
    EXPECT_EQ(begin.CoilIds[0].ConnectionNumber, 1);
    EXPECT_EQ(begin.CoilIds[2].Name, "c");
    EXPECT_EQ(begin.Judge.ConnectionNumber, 3000);
    EXPECT_EQ(begin.Judge.Name, "Coil");
    EXPECT_EQ(begin.Judge.CompareOp, kCompareGreaterEqual);
    EXPECT_FLOAT_EQ(begin.Judge.SetValue, 1.5f);
    EXPECT_EQ(DOV_End[1].Judge.Name, "x<=y");
    EXPECT_EQ(DOV_End[1].Judge.CompareOp, kCompareLessEqual) << "the name's \"<=\" counts";
    EXPECT_FLOAT_EQ(DOV_End[1].Judge.SetValue, 2.0f);
    EXPECT_EQ(DOV_Reverse, TQDR_JudgeCoilId{}) << "an empty value leaves the record";

    const TQDR_fn& fn = DOVFilename;
    EXPECT_EQ(fn.ProductIdParts[0].ConnectionIndex, 1);
    EXPECT_EQ(fn.ProductIdParts[0].Channel, 5) << "names match without regard to case";
    EXPECT_EQ(fn.ProductIdParts[1].Channel, 2);
    // No connection 9 exists, so both index and channel stay 0, the mark of an unresolved
    // reference.
    EXPECT_EQ(fn.ProductIdParts[2].ConnectionIndex, 0);
    EXPECT_EQ(fn.ProductIdParts[2].Channel, 0);
    EXPECT_EQ(fn.SpecParts[0].Channel, 7);
    EXPECT_EQ(fn.SpecParts[1].Channel, 0);

    EXPECT_EQ(DOV_Area[5].ProductIdParts[1].Name, "q");
    // The comment is cut to 50 of its 60 characters.
    EXPECT_EQ(DOV_Area[5].Comment, std::string(50, 'c'));

    // Channel 5 is named "Speed" here, so "CH5" is found by its number, while "speed" in
    // DOV_Filename above is found by name.
    EXPECT_EQ(SystemIni.Name[0], (TChannelName{3000, 1, 5}));
    // The connection number is unsigned: -1 becomes 4294967295, which is 2 to the power of 32 less
    // 1.
    EXPECT_EQ(SystemIni.Name[1], (TChannelName{4294967295u, 0, 0}));
}

TEST_F(SystemIniTest, ReadSystemIniReadsTheProgramFolder) {
    // ReadSystemIni takes no path. It finds this file because SetUp pointed ExeDir at the scratch
    // folder.
    qortest::writeText((scratch_.path() / "System.ini").string(),
                       Ini({"[FileName]", "Prefix=Line1", "Suffix= Mill ,comment", "[Remain]", "Days=30"}));
    ReadSystemIni();
    EXPECT_EQ(DataFilePrefix, "Line1");
    EXPECT_EQ(DataFileSuffix, "Mill");
    EXPECT_EQ(SystemIni.Days, 30);

    fs::remove(scratch_.path() / "System.ini");
    // Reading without a file is no error: the values of the earlier reading are replaced by the
    // defaults, so Days goes from 30 back to 90 and the prefix is emptied.
    ReadSystemIni();
    EXPECT_EQ(DataFilePrefix, "");
    EXPECT_EQ(SystemIni.Days, 90);
    EXPECT_EQ(DataDir, ExeDir);
    EXPECT_TRUE(ConfigTextBuffer.empty());
}

// Index and channel default to 0, which is how the reader leaves a reference that it cannot
// resolve or does not look up.
TQDR_Var Var(int32_t number, const std::string& name, int16_t index = 0, int16_t channel = 0,
             uint8_t compareOp = 0, float setValue = 0) {
    TQDR_Var var;
    var.ConnectionNumber = number;
    var.ConnectionIndex = index;
    var.Channel = channel;
    var.Name = name;
    var.CompareOp = compareOp;
    var.SetValue = setValue;
    return var;
}

// Settings that keep to the forms and limits of the reader, so that they read back unchanged.
void FillSettings(const std::string& existingFolder) {
    // The caller must first have added connection 3000 as the only connection, with at least 7
    // channels. The indexes and channels set below are those the reader will find again, index 1
    // among them; with other connections the comparison after reading would fail.
    DataFilePrefix = "Line1";
    DataFileSuffix = "Mill";
    // Whole minutes, as the file holds no smaller unit for this duration.
    DataFileDurationMs = 45 * 60000;
    TriggerConnection = 3000;
    TriggerConnectionIndex = 1;
    TriggerChannel = 6;
    TriggerMode = kTriggerLess;
    // Values such as 2.25 and 0.25 survive the writing, which keeps three decimals for triggers
    // and two for DOV limits. A limit of 1.234 would come back as 1.23.
    TriggerValue = 2.25f;
    Trigger2Connection = 3000;
    Trigger2ConnectionIndex = 1;
    Trigger2Channel = 7;
    Trigger2Mode = kTriggerGreater;
    Trigger2Value = 9.5f;
    for (size_t i = 0; i < 3; ++i) {
        DOVFilename.ProductIdParts[i] =
            Var(3000, "CH" + std::to_string(i + 1), 1, static_cast<int16_t>(i + 1));
        DOV_Begin[i].Judge = Var(3000, "Coil", 0, 0, kCompareLessEqual, 1.5f);
        DOV_Begin[i].CoilIds[i] = Var(static_cast<int32_t>(10 + i), "Id" + std::to_string(i));
    }
    DOVFilename.SpecParts[3] = Var(3000, "Speed", 1, 5);
    DOV_End[3].Judge = Var(7, "End", 0, 0, kCompareNotEqual, -3.0f);
    DOV_Reverse.Judge = Var(8, "Rev", 0, 0, kCompareEqual, 0.25f);
    DOV_Area[31] = {{Var(1, "a"), Var(2, "b"), Var(3, "c")}, "area comment"};
    TSystemIniSettings& s = SystemIni;
    s.Title = "Hot strip mill";
    s.DOV_Only = true;
    s.DOV_Dir = "d:\\dov";
    s.DOV_IP = "192.168.0.1";
    // An all-zero address stays as text in this field, whereas the reader would turn it into an
    // empty one for IpA.
    s.DOV_ServerIP = "0.0.0.0";
    s.DOVServer[9] = "e:\\dov9";
    // These folders have to exist, because the reader empties a PDI entry whose folder is missing.
    s.PDI[2] = existingFolder;
    s.PDItarget = existingFolder;
    s.csv[0] = existingFolder;
    s.csvTarget = {"192.168.0.9", "ftpuser", "pw", "F:"};
    s.DiagnosisDir = "d:\\diag";
    s.HDServer = "d:\\hd";
    s.Stiffness[1] = "st1";
    s.Calibrate[8] = "cal8";
    s.StiffnessDir = "d:\\stiff";
    s.CalibrateDir = "d:\\cal";
    s.RollChange[3] = "d:\\roll";
    s.Search[4] = "d:\\search";
    s.FilesDeleteDir = "d:\\logs";
    // These two are the reader's own fallback values when the data folder is the program folder,
    // so they come back even if the file leaves them blank.
    s.idatDir = ExeDir + "/idat";
    s.BigDataDir = ExeDir;
    s.LTADir = existingFolder;
    s.Name[2] = {3000, 1, 4};
    s.Route = 3;
    s.Days = 120;
    s.FreeSpace = 250;
    s.WatchDog = {2, 3, -5, 77, 1, 1, 2, 3, 0, 1, 2};
    // Stored as -1 but written as 1, the form the reader turns back into -1.
    s.Auto = -1;
    s.MonitorIP = "10.1.1.1";
    s.MonitorTransfer = 1;
    s.Alarm = {"10.1.1.2", 6000};
    s.FileRecv[1] = {"10.1.1.3", 208};
    s.dbUpgrade[2] = {"10.1.1.4", 9000, "d:\\up"};
    s.Cycle = 500;
    s.DBPath = "d:\\bigdata";
    s.QORServerDir = "d:\\rt";
    s.OpcUaServer = {"opc", 4840};
    s.ADOConnection[0] = "Provider=SQLOLEDB.1;Password=\"p:w\";Data Source=10.1.1.5:1433";
    s.ADOConnection[9] = "DSN=j";
    s.IpA = "10.1.1.5";
    s.IpC = "10.1.1.6";
    s.TimeSeries[2] = {"tshost", "E", 8086, "org", "token==", 1, 20};
    s.ModbusTcpServerIP = "10.1.1.7";
    s.EMail = "ops@mill.example";
    s.CloudDir = "d:\\cloud";
    s.CloudRT = 1;
    s.CloudLogin = "user";
    s.NetworkConnection = "LAN 1";
    s.NetworkAdapter = "eth0";
    s.SourceDir[0] = "1.2.3.4,u,p,dir,1";
    // Exactly four commas, as the reader normalizes a SourceDir to five fields; with fewer, the
    // text read back would differ from this one.
    s.SourceDir[25] = "\\\\share\\x,,,,7";
    s.TargetDir[0] = "d:\\copy";
    s.SourceIP = {"10.1.1.8", 1};
    s.SourcePort = 5001;
    s.IP[19] = {"10.1.1.9", 1};
}

TEST_F(SystemIniTest, WrittenSettingsReadBackEqual) {
    AddConnection(3000, 8);
    const std::string folder = Folder("existing");
    DataDir = ExeDir;
    FillSettings(folder);
    // These are copies and not references, since the reset below clears the globals they are
    // compared with.
    const TSystemIniSettings written = SystemIni;
    const TQDR_fn writtenFn = DOVFilename;
    const auto writtenBegin = DOV_Begin;
    const auto writtenEnd = DOV_End;
    const auto writtenReverse = DOV_Reverse;
    const auto writtenArea = DOV_Area;

    const std::string text = BuildSystemIniText();
    // After the reset, a value that matches must have come from the text. The connections are not
    // affected by it, so the triggers can still be resolved.
    ResetSystemSettings();
    Parse(text);

    EXPECT_EQ(DataFilePrefix, "Line1");
    EXPECT_EQ(DataFileSuffix, "Mill");
    EXPECT_EQ(DataFileDurationMs, 45 * 60000);
    EXPECT_EQ(DataDir, ExeDir);
    EXPECT_EQ(TriggerConnection, 3000);
    EXPECT_EQ(TriggerChannel, 6);
    EXPECT_EQ(TriggerMode, kTriggerLess);
    EXPECT_FLOAT_EQ(TriggerValue, 2.25f);
    EXPECT_EQ(Trigger2Connection, 3000) << "the second condition is kept in the file";
    EXPECT_EQ(Trigger2Channel, 7);
    EXPECT_EQ(Trigger2Mode, kTriggerGreater);
    EXPECT_FLOAT_EQ(Trigger2Value, 9.5f);
    EXPECT_EQ(DOVFilename, writtenFn);
    EXPECT_EQ(DOV_Begin, writtenBegin);
    EXPECT_EQ(DOV_End, writtenEnd);
    EXPECT_EQ(DOV_Reverse, writtenReverse);
    EXPECT_EQ(DOV_Area, writtenArea);
    EXPECT_EQ(SystemIni.WatchDog, written.WatchDog);
    EXPECT_EQ(SystemIni.ADOConnection, written.ADOConnection) << "connection strings keep \":\" and quotes";
    // Two kinds of unset value do not come back as they were: a receiver port of 0 is read as 207,
    // and an empty SourceDir as four commas. The expectation is adapted for these and the rest
    // must match exactly.
    TSystemIniSettings expected = written;
    for (TAddressPort& receiver : expected.FileRecv) {
        if (receiver.Port == 0) receiver.Port = 207;
    }
    expected.SourceDir.fill(",,,,");
    expected.SourceDir[0] = written.SourceDir[0];
    expected.SourceDir[25] = written.SourceDir[25];
    EXPECT_EQ(SystemIni, expected);
}

TEST_F(SystemIniTest, WriterKeepsTheFormsTheReaderExpects) {
    AddConnection(3000, 16);
    DataDir = ExeDir;
    // Differs from the default form in slash and case, yet is written as blank, so the comparison
    // with the program folder's idat ignores both. Folders equal to the program folder are left
    // blank as well, which keeps the file free of its path.
    SystemIni.idatDir = ExeDir + "\\IDAT";
    SystemIni.BigDataDir = ExeDir;
    SystemIni.LTADir = ExeDir;
    // Zero stands for "not set" and is written as the default of 90.
    SystemIni.Days = 0;
    SystemIni.Name[0] = {4294967295u, 0, 0};
    SystemIni.IpB = "0.0.0.0";
    SystemIni.DBPath = "\"d:\\db\"";
    // A line break inside a value would end it early and make the rest look like a new line of the
    // file. CR and LF are each replaced by a space, hence the two spaces expected below.
    SystemIni.Title = "two\r\nlines";
    DOV_Begin[1].Judge = Var(3000, "Coil", 0, 0, kCompareGreater, 1.234f);
    TriggerConnection = 3000;
    TriggerChannel = 16;
    TriggerMode = kTriggerNone;
    TriggerValue = 2.5f;
    Trigger2Mode = kTriggerNone;

    const std::string text = BuildSystemIniText();
    // The text has to open with an empty line, because a key on the first line is not found by the
    // reader.
    EXPECT_EQ(text.substr(0, 22), "\r\n[FileName]\r\nPrefix=\r");
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    // Line ends must be whole pairs: the reader does not end a value at a lone LF and would run on
    // into the next line.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
        }
        if (text[i] == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at " << i;
        }
    }
    // Each text starts with a line break, so "Path=" cannot be matched inside "DBPath=". Where a
    // closing line break is given too, the whole line is compared. A trigger that is off is
    // written with connection -1 and the sign "<", but keeps its channel and value.
    const std::vector<std::string> expectedLines = {
        "\r\nPath=               ,Directory where data files are saved\r\n",
        "\r\nidatDir=        \r\n",
        "\r\nBigDataDir=         ,Directory where BigData files are saved\r\n",
        "\r\nLTADir=             ,Directory where data files for LTA(Long Trend Analysis) are saved\r\n",
        "\r\nDays=90, The default is 90 and the range is 15 to 1080\r\n",
        "\r\nName0=4294967295,CH0\r\n",
        "\r\nIpB=\r\n",
        "\r\nDBPath=d:\\db,BigData source",
        "\r\nTitle=two  lines\r\n",
        "\r\nDOV_Begin1=[0:],[0:],[0:],[3000:Coil]>1.23\r\n",
        "\r\nTrigger=-1,CH16<2.500\r\n",
        "\r\nLastTime=10,Data file duration(minute)\r\n",
        "\r\n[Retransfer]\r\nSourceIP=\r\nSourcePort=0\r\nIP0=\r\n",
    };
    for (const std::string& line : expectedLines) EXPECT_NE(text.find(line), std::string::npos) << line;
    size_t previousSection = 0;
    for (const char* section : {"[FileName]", "[Quality data record]", "[DataFile]", "[Remain]", "[WatchDog]",
                                "[Monitor]", "[Database]", "[Retransfer]"}) {
        const size_t at = text.find(std::string("\r\n") + section + "\r\n");
        ASSERT_NE(at, std::string::npos) << section;
        // The position found is that of the line break before the section name, so the two
        // characters before it must be another line break. For [FileName] it is 0, and the break
        // that opens the text is itself the empty line.
        EXPECT_TRUE(at == 0 || text.compare(at - 2, 2, "\r\n") == 0) << section << " follows an empty line";
        EXPECT_GE(at, previousSection) << section << " in its place";
        previousSection = at;
    }

    // An idatDir of the default form reads back as the program folder's idat, the trigger as none.
    ResetSystemSettings();
    Parse(text);
    // Connection -1 matches no connection, so the mode stays off, while the channel and value are
    // still taken over for later use.
    EXPECT_EQ(TriggerMode, kTriggerNone);
    EXPECT_EQ(TriggerChannel, 16);
    EXPECT_FLOAT_EQ(TriggerValue, 2.5f);
    EXPECT_EQ(SystemIni.idatDir, ExeDir + "/idat");
    EXPECT_EQ(SystemIni.Days, 90);
    EXPECT_FLOAT_EQ(DOV_Begin[1].Judge.SetValue, 1.23f);
}

// With no configuration loaded yet, a trigger counts as none but saving must not lose it: its
// connection, channel, sign and value go back to the file as they were read.
TEST_F(SystemIniTest, AnUnresolvedTriggerIsSavedAsItStood) {
    // No connection has been added, so neither 3000 nor 4000 can be resolved.
    Parse(Ini({"Trigger=3000,CH16>2.5,4000,CH3=7"}));
    ASSERT_EQ(TriggerMode, kTriggerNone);
    ASSERT_EQ(Trigger2Mode, kTriggerNone);
    const std::string text = BuildSystemIniText();
    EXPECT_NE(text.find("\r\nTrigger=3000,CH16>2.500,4000,CH3=7.000\r\n"), std::string::npos);

    // Read again once the connection is configured, the trigger is live.
    AddConnection(3000, 16);
    ResetSystemSettings();
    Parse(text);
    EXPECT_EQ(TriggerConnection, 3000);
    EXPECT_EQ(TriggerChannel, 16);
    EXPECT_EQ(TriggerMode, kTriggerGreater);
    EXPECT_FLOAT_EQ(TriggerValue, 2.5f);

    // A trigger switched to another connection after reading is written from the live fields.
    TriggerConnection = 5000;
    TriggerMode = kTriggerNone;
    EXPECT_NE(BuildSystemIniText().find("\r\nTrigger=-1,CH16<2.500"), std::string::npos);
}

// Python's configparser, given the written file, finds every key and sees as its first comma field what
// the reader takes.
TEST_F(SystemIniTest, ConfigParserFindsTheFirstFields) {
    if (!qortest::haveProgram("python3")) GTEST_SKIP() << "python3 is not installed";
    AddConnection(3000, 8);
    const std::string folder = Folder("existing");
    // Unlike in the tests above, the data folder is not the program folder, so Path is written out
    // and can be compared; otherwise it would be blank.
    DataDir = folder;
    FillSettings(folder);
    const std::string iniFile = (scratch_.path() / "written.ini").string();
    const std::string text = BuildSystemIniText();
    qortest::writeText(iniFile, text);
    const std::string script = (scratch_.path() / "dump.py").string();
    // With "=" as the one delimiter, a ":" in a key or value does not split the line, and
    // optionxform keeps the case of the keys. strict turns a key repeated within a section into an
    // error, which shows up as a nonzero exit code. latin-1 can decode whatever bytes the file
    // holds.
    qortest::writeText(
        script,
        "import configparser, sys\n"
        "p = configparser.RawConfigParser(delimiters=('=',), interpolation=None, strict=True)\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1], encoding='latin-1')\n"
        "for s in p.sections():\n"
        "    for k, v in p.items(s):\n"
        "        sys.stdout.write(k + '\\t' + v.split(',')[0].strip() + '\\n')\n");
    int exitCode = -1;
    const std::string output = qortest::runCommand("python3 '" + script + "' '" + iniFile + "'", &exitCode);
    ASSERT_EQ(exitCode, 0) << output;

    // FindIniKeyInSection searches this buffer, so it must hold the same text that was written for
    // Python.
    ConfigTextBuffer = text;
    std::map<std::string, std::string> firstFields;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string key = line.substr(0, tab);
        firstFields[key] = line.substr(tab + 1);
        std::string value;
        ASSERT_NE(FindIniKeyInSection(0, static_cast<int32_t>(text.size()), key, &value), 0) << key;
        // Fields are counted from 1. Both sides have to agree on the first field, also for keys
        // that the table below does not list.
        EXPECT_EQ(line.substr(tab + 1), GetDelimitedField(value, 1, ",")) << key;
    }
    // Counts lines and not signs, as a connection string holds several "=" in one line. The map
    // has one entry per key, so a key used in two sections would also make the numbers differ.
    size_t equalsLines = 0;
    std::istringstream all(text);
    while (std::getline(all, line)) equalsLines += line.find('=') != std::string::npos ? 1 : 0;
    EXPECT_EQ(firstFields.size(), equalsLines) << "every key line was seen by configparser";

    const std::map<std::string, std::string> expected = {
        {"Prefix", "Line1"},
        {"Suffix", "Mill"},
        {"Title", "Hot strip mill"},
        {"LastTime", "45"},
        {"Path", folder},
        {"Days", "120"},
        {"FreeSpace", "250"},
        {"QORServer", "2"},
        {"MaskSizeFileNum", "-5"},
        {"Auto", "1"},
        {"MonitorIP", "10.1.1.1"},
        {"Cycle", "500"},
        {"DBPath", "d:\\bigdata"},
        {"QORServerDir", "d:\\rt"},
        {"IpA", "10.1.1.5"},
        {"EMail", "ops@mill.example"},
        {"Network connection", "LAN 1"},
        {"TargetDir0", "d:\\copy"},
        {"SourceIP", "10.1.1.8"},
        {"IP19", "10.1.1.9"},
        {"Trigger", "3000"},
        {"DOV_Dir", "d:\\dov"},
        {"FilesDeleteDir", "d:\\logs"},
        {"PDItarget", folder},
    };
    // Looking up a missing key this way adds an empty entry, so this has to come after the count
    // of the keys has been compared.
    for (const auto& [key, value] : expected) EXPECT_EQ(firstFields[key], value) << key;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A folder is listed in no fixed order, so the names are sorted to make them comparable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SystemIniTest, SaveKeepsADatedCopyAndReplacesTheFileWhole) {
    const fs::path folder = Folder("server");
    const fs::path ini = folder / "System.ini";
    std::string error;

    ASSERT_TRUE(SaveSystemIni(folder.string(), error)) << error;
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"System.ini"}) << "no old file, no copy";
    EXPECT_EQ(qortest::readText(ini.string()), BuildSystemIniText());

    qortest::writeText(ini.string(), "old text");
    SystemIni.Title = "new title";
    ASSERT_TRUE(SaveSystemIni(folder.string(), error)) << error;
    // Sorting puts "System.ini" before the longer name that starts with it, so the copy is at
    // index 1. Its 25 characters are the 11 of "System.ini." and 14 digits of date and time.
    std::vector<std::string> names = FilesIn(folder);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].substr(0, 11), "System.ini.");
    EXPECT_EQ(names[1].size(), 25u);
    EXPECT_EQ(qortest::readText((folder / names[1]).string()), "old text");
    EXPECT_NE(qortest::readText(ini.string()).find("\r\nTitle=new title\r\n"), std::string::npos);

    // An existing copy of the same name is kept.
    for (const std::string& name : names) {
        if (name != "System.ini") fs::remove(folder / name);
    }
    // Times are counted in days, so second / 86400.0 moves on by one second. The names for now and
    // the next two seconds are taken in advance, so that the save meets an existing copy even if
    // the clock moves on meanwhile. Four files afterwards means that it neither replaced a copy
    // nor added one, and still succeeded.
    const double now = NowDateTime();
    std::vector<std::string> copies;
    for (int second = 0; second < 3; ++second) {
        copies.push_back(SystemIniBackupName(now + second / 86400.0));
        qortest::writeText((folder / copies.back()).string(), "kept");
    }
    ASSERT_TRUE(SaveSystemIni(folder.string(), error)) << error;
    EXPECT_EQ(FilesIn(folder).size(), 4u);
    for (const std::string& copy : copies) EXPECT_EQ(qortest::readText((folder / copy).string()), "kept");

    EXPECT_EQ(SystemIniBackupName(EncodeDateTime(2024, 3, 5, 14, 7, 9)), "System.ini.20240305140709");
}

TEST_F(SystemIniTest, AFailedSaveLeavesTheOldFile) {
    std::string error;
    // A missing folder is not created by the save; it fails and gives a reason.
    EXPECT_FALSE(SaveSystemIni((scratch_.path() / "missing").string(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(SystemIniUnsaved()) << "the settings now hold values that System.ini does not";
    // A folder under a regular file cannot be written, also by root.
    qortest::writeText((scratch_.path() / "plain").string(), "x");
    EXPECT_FALSE(SaveSystemIni((scratch_.path() / "plain" / "server").string(), error));
    EXPECT_TRUE(SystemIniUnsaved());
    ASSERT_TRUE(SaveSystemIni(Folder("written"), error)) << error;
    EXPECT_FALSE(SystemIniUnsaved()) << "a save that succeeds keeps them";

    const fs::path folder = Folder("server");
    const fs::path ini = folder / "System.ini";
    qortest::writeText(ini.string(), "old=1\r\n");
    // Files may grow to 1 KB only: the copy of the old file fits, the new text does not.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Just the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 1024;
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the save can report.
    sighandler_t savedHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool savedOk = SaveSystemIni(folder.string(), error);
    // The limit holds for the whole process, so it is lifted before the checks, which may read and
    // print.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(savedOk);
    EXPECT_NE(error.find("System.ini"), std::string::npos) << error;
    EXPECT_EQ(qortest::readText(ini.string()), "old=1\r\n");
    // The dated copy may remain after the failure, but a file under another name would be a partly
    // written one left over.
    for (const std::string& name : FilesIn(folder)) {
        EXPECT_TRUE(name == "System.ini" || name.rfind("System.ini.", 0) == 0) << "left behind: " << name;
    }
}

// When the dated copy of the old file cannot be made, nothing is written and the box says so in the shown
// language, naming the file and its copy.
TEST_F(SystemIniTest, ACopyThatCannotBeKeptIsToldInTheShownLanguage) {
    InitLanguageTexts();
    InstallSystemReasonTexts(nullptr);
    const fs::path folder = Folder("server");
    const fs::path ini = folder / "System.ini";
    const struct {
        int16_t Lang;
        QString Says;
    } languages[] = {{0, QStringLiteral("no copy of")}, {1, QStringLiteral("副本")}, {2, QStringLiteral("副本")}};
    for (const auto& language : languages) {
        CurrentLang = language.Lang;
        qortest::writeText(ini.string(), "old=1\r\n");
        // The old file is written before the fault is set, as otherwise that write would be the
        // one to fail.
        InjectWriteFault({TWriteStep::Create, 1, ENOSPC});  // the copy is the first file written
        std::string error;
        EXPECT_FALSE(SaveSystemIni(folder.string(), error));
        // The fault is program-wide and is cleared at once, so that it cannot strike a later
        // write, such as the one at the start of the next round.
        InjectWriteFault({});
        EXPECT_EQ(qortest::readText(ini.string()), "old=1\r\n");
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"System.ini"});
        // The message is converted under the same language it was made in, so CurrentLang must not
        // change between the save and this line.
        const QString shown = toQString(error, CurrentLang);
        // "System.ini." with its closing dot is how the name of a copy begins, so the check looks
        // for more than the name of the file itself.
        EXPECT_TRUE(shown.contains(language.Says) && shown.contains(QStringLiteral("System.ini.")))
            << shown.toStdString();
    }
    // The language is not among the values the fixture saves, so the test sets it back itself.
    CurrentLang = 0;
}

}  // namespace
}  // namespace qor
