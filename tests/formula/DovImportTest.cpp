/*
 * Checks how a DOV configuration file turns into groups, logical signals and channel settings.
 * Each test writes a small ini text, passes it to QDRiniRead alone or to ImportDovConfig, and then
 * looks at the global tables, the log or the error text. The reader fills DovGroups and
 * DovGroupCount; the import goes on to the logical signals, the pseudo-connection numbered -1 and
 * the channels of the installed connections. These tables are shared by the whole process, so the
 * fixture prepares them before each test. Several tests import one file twice, because a repeat
 * must neither add signals nor lengthen notes.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QSysInfo>

#include <filesystem>
#include <string>
#include <utility>

#include "formula/LogicalsTestSupport.h"
#include "formula/dov/DovConfig.h"
#include "formula/dov/DovImport.h"
#include "model/LogWriter.h"
#include "model/SystemSettings.h"

namespace qortest::formula {
namespace {

using qor::Connections;
using qor::DovGroups;
using qor::LogicalSignals;

// A program folder, a log folder of the test's own and connection 2 (judge and speed) and 3 (variables).
class DovImport : public LogicalsFolderTest {
protected:
    void SetUp() override {
        LogicalsFolderTest::SetUp();
        // Both are globals, so TearDown puts the saved values back. They are emptied here so that
        // nothing set elsewhere reaches these tests.
        savedPrefix_ = qor::DataFilePrefix;
        savedSuffix_ = qor::DataFileSuffix;
        qor::DataFilePrefix.clear();
        qor::DataFileSuffix.clear();
        qor::SetLogFolder(scratch_.file("logs"));
        qor::DovGroups.clear();
        qor::DovGroupCount = 0;
        // The tests on generated signals expect this value as their TBase.
        qor::BasePeriodMs = 2;
        // Channels are numbered from 1, so "Strip present" is channel 7 here and "Thickness"
        // channel 12 of connection 3; expressions name them [2:7] and [3:12]. In the Connections
        // table the two connections sit in rows 1 and 2, so a row is not a connection number.
        qor::TConnection two =
            qor::testing_tables::makeConnection(2, {"Speed", "b", "c", "d", "e", "f", "Strip present"});
        two.Channels[7].AdrNote = "strip";
        two.Channels[7].Type = "BIT";
        two.Channels[7].IsBit = 1;
        qor::TConnection three = qor::testing_tables::makeConnection(
            3, {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9", "c10", "c11", "Thickness"});
        three.Channels[12].AdrNote = "gauge";
        three.Channels[12].Field = "TH";
        three.Channels[12].Type = "REAL";
        qor::testing_tables::setConnections({two, three});
    }
    void TearDown() override {
        // Reset before the base class tears down, so that logging no longer points into this
        // test's folder.
        qor::SetLogFolder("");
        qor::DataFilePrefix = savedPrefix_;
        qor::DataFileSuffix = savedSuffix_;
        qor::DovGroups.clear();
        qor::DovGroupCount = 0;
        LogicalsFolderTest::TearDown();
    }
    // Each call writes to the same path, so a new text replaces the one before and an older
    // returned path leads to the new text.
    std::string dovFile(const std::string& text) const {
        const std::string path = scratch_.file("dov.ini");
        writeText(path, text);
        return path;
    }
    // Every line of the daily log files written so far.
    std::string logText() const {
        std::string text;
        // With an error code, a folder that does not exist gives an empty text instead of an
        // exception. The order in which files are listed is unspecified, so tests should search
        // for single lines.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(scratch_.file("logs"), error))
            text += readText(entry.path().string());
        return text;
    }
    // Searches by number, because the row depends on how many connections are installed. The
    // pointer leads into the global table, so fetch it after the last import.
    const qor::TConnection* logicals() const {
        for (int32_t i = 1; i <= qor::ConnectionCount; ++i)
            if (Connections[static_cast<size_t>(i)].Number == -1) return &Connections[static_cast<size_t>(i)];
        return nullptr;
    }
    // Signals are numbered from 1, which leaves 0 free to mean that no signal has exactly this
    // name.
    int32_t logicalNamed(const std::string& name) const {
        for (int32_t n = 1; n <= qor::LogicalSignalCount; ++n)
            if (LogicalSignals[static_cast<size_t>(n)].Name == name) return n;
        return 0;
    }

private:
    std::string savedPrefix_, savedSuffix_;
};

TEST_F(DovImport, ReaderKeysRangesAndLogLines) {
    qor::QDRiniRead(
        dovFile("[A]\r\nv1=3,Thickness\r\nPass=9\r\nv2=3,c1\r\n"
                "[B]\r\npass=256\r\nAREA=abc\r\nv3=3,c2\r\n"
                "[C]\r\non=5,Strip,,>=,0.5\r\nspeed=\r\n"
                "[Group name of twenty]\r\nv=-1,Thickness\r\nw=3\r\nx=4,c4\r\n"));
    ASSERT_EQ(qor::DovGroupCount, 4);
    EXPECT_EQ(DovGroups[0].Pass, 9);
    EXPECT_EQ(DovGroups[0].VarCount, 1) << "the keys after a refused pass are not read";
    EXPECT_EQ(DovGroups[1].Pass, 0) << "256 kept in one byte";
    EXPECT_EQ(DovGroups[1].Area, 0) << "a refused area is not kept";
    EXPECT_EQ(DovGroups[1].VarCount, 0);
    // The judge entry reads as port, name, note, operator and value. The empty third part gives an
    // empty note, and >= is kept as operator code 3.
    EXPECT_EQ(DovGroups[2].JudgePort, 5);
    EXPECT_EQ(DovGroups[2].JudgeName, "Strip");
    EXPECT_EQ(DovGroups[2].JudgeNote, "");
    EXPECT_EQ(DovGroups[2].JudgeOp, 3);
    EXPECT_FLOAT_EQ(DovGroups[2].JudgeValue, 0.5f);
    // The group keeps the first 16 characters of its name, while the message about w further down
    // quotes all 20.
    EXPECT_EQ(DovGroups[3].Name, "Group name of tw");
    // The line w=3 lacks a name and is logged, and x=4 refers to a connection that is not
    // installed; the reader counts both along with v.
    ASSERT_EQ(DovGroups[3].VarCount, 3) << "a faulty variable line still counts";
    EXPECT_EQ(DovGroups[3].Vars[0].Port, -1);
    EXPECT_EQ(DovGroups[3].Vars[0].Name, "Thickness");
    const std::string log = logText();
    EXPECT_NE(log.find(", SysUtil.QDRiniRead, 1000, Error:Read DOV config!  \"A\",Pass=9is over range!\r\n"),
              std::string::npos)
        << log;
    // The text abc appears as -1 in the message, although the group itself holds 0.
    EXPECT_NE(log.find(", 1001, Error:Read DOV config!  \"B\",AREA=-1is over range!"), std::string::npos);
    EXPECT_NE(log.find(", 1003, Error:Read DOV config!  \"C\",speed,Port=0,Name=\"\""), std::string::npos);
    EXPECT_NE(
        log.find(", 1005, Error:Read DOV config!  \"Group name of twenty\", w, Port=3, Name=\"\", Note=\"\""),
        std::string::npos);
    for (const std::string& message : logMessages(log))
        EXPECT_EQ(message.find("256"), std::string::npos) << "256 is stored without a message: " << message;

    // A shorter file: the count follows it and a reused slot starts empty.
    qor::QDRiniRead(dovFile("[C]\r\nv=3,c1\r\n"));
    EXPECT_EQ(qor::DovGroupCount, 1);
    EXPECT_EQ(DovGroups[0].JudgePort, 0);
    EXPECT_EQ(DovGroups[1].Name, "B") << "groups beyond the count keep their data";
    // A file that does not exist leaves the count of the previous read in place, so the count
    // alone does not tell whether a read succeeded.
    qor::QDRiniRead(scratch_.file("missing.ini"));
    EXPECT_EQ(qor::DovGroupCount, 1);
}

TEST_F(DovImport, JudgeLogicalsAndThePseudoConnection) {
    // This signal comes first and takes channel 1 of the pseudo-connection. The three pass signals
    // follow it, hence the count of 4 and "Strip present-1" in channel 2.
    writeLogicals("[Pass]\r\nExpr=[2:1]\r\n");
    const std::string file =
        dovFile("[Strip]\r\npass=3\r\narea=4\r\non=2,Strip present,,>=,0.5\r\nspeed=2,Speed\r\n");
    qor::ImportDovConfig(file);
    qor::ImportDovConfig(file);  // a second import refreshes the same signals
    ASSERT_EQ(qor::LogicalSignalCount, 4);
    // Each pass gets its own signal, with the judge channel looked up by port and name. For k = 2
    // the expression is Hold([2:7],[-1:1],2) and Reverse is 1; passes 1 and 3 have Reverse 0.
    for (int k = 1; k <= 3; ++k) {
        const int32_t n = logicalNamed("Strip present-" + std::to_string(k));
        ASSERT_GT(n, 0) << k;
        const qor::TLogical& logical = LogicalSignals[static_cast<size_t>(n)];
        EXPECT_EQ(logical.Expression, "Hold([2:7],[-1:1]," + std::to_string(k) + ")");
        EXPECT_EQ(logical.Reverse, k % 2 == 0 ? 1 : 0);
        EXPECT_EQ(logical.Style, "BIT");
        EXPECT_TRUE(logical.IsBit);
        EXPECT_EQ(logical.Area, 4);
        EXPECT_DOUBLE_EQ(logical.TBase, 2);
    }
    const qor::TConnection* pseudo = logicals();
    ASSERT_NE(pseudo, nullptr);
    EXPECT_EQ(pseudo->Kind, 25);
    ASSERT_EQ(pseudo->ChannelCount, 4);
    EXPECT_EQ(pseudo->Channels[2].Name, "Strip present-1");
    EXPECT_EQ(pseudo->Channels[2].Expressions, "Hold([2:7],[-1:1],1)");
    // The two installed connections and the pseudo-connection make 3.
    EXPECT_EQ(qor::PublishedConfiguration()->ConnectionCount, 3) << "the import publishes its table";
}

TEST_F(DovImport, AFileNotOfItsKindIsRefusedOnceAndChangesNothing) {
    writeLogicals("[Pass]\r\nExpr=[2:1]\r\n");
    // A good import comes first, so that a refusal which cleared or rebuilt the tables would show
    // in the counts.
    qor::ImportDovConfig(dovFile("[Strip]\r\npass=3\r\narea=4\r\non=2,Strip present,,>=,0.5\r\n"));
    const int32_t logicals = qor::LogicalSignalCount;
    const int16_t groups = qor::DovGroupCount;
    std::string noise(300, 'x');
    // 100 of the 300 bytes get values from 0 to 30, beginning with a zero byte, which is far more
    // control characters than a text holds.
    for (size_t k = 0; k < noise.size(); k += 3) noise[k] = static_cast<char>(k % 31);
    // Each input is paired with words its error must contain. The third is readable, but neither
    // of its lines is a section or a key, so the error names both.
    const std::pair<std::string, std::string> inputs[] = {
        {"", "is empty"}, {noise, "is not a text file"}, {"plain words\r\nno profile\r\n", "lines 1, 2"}};
    for (const auto& [bytes, says] : inputs) {
        const std::string file = dovFile(bytes);
        std::string error;
        EXPECT_FALSE(qor::ImportDovConfig(file, nullptr, &error));
        EXPECT_NE(error.find(says), std::string::npos) << error;
        EXPECT_EQ(qor::LogicalSignalCount, logicals);
        EXPECT_EQ(qor::DovGroupCount, groups);
    }
}

TEST_F(DovImport, EveryEncodingAndLineEndOfAFileReadsTheSameGroups) {
    writeLogicals("[Pass]\r\nExpr=[2:1]\r\n");
    const QString text =
        QStringLiteral("[Strip]\npass=3\narea=4\non=2,Strip present,,>=,0.5\nspeed=2,Speed\n");
    // QString::replace changes the string itself, so each variant starts from a fresh copy of the
    // text.
    auto withEnds = [&](const char* end) { return QString(text).replace("\n", end).toStdString(); };
    auto utf16 = [&](QSysInfo::Endian order, bool mark) {
        std::string bytes = mark ? (order == QSysInfo::LittleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
        // A named copy: the loop would otherwise run over a reference into a temporary gone before it.
        const QString crLfText = QString(text).replace("\n", "\r\n");
        for (const QChar c : crLfText) {
            // Splitting by value keeps the result independent of the host's byte order: "["
            // becomes 5B 00 in little-endian and 00 5B in big-endian order.
            const char low = static_cast<char>(c.unicode() & 0xFF);
            const char high = static_cast<char>(c.unicode() >> 8);
            bytes += order == QSysInfo::LittleEndian ? std::string{low, high} : std::string{high, low};
        }
        return bytes;
    };
    const std::pair<const char*, std::string> variants[] = {
        {"LF", withEnds("\n")},
        {"CR LF", withEnds("\r\n")},
        {"CR", withEnds("\r")},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + withEnds("\r\n")},
        {"UTF-16LE with its mark", utf16(QSysInfo::LittleEndian, true)},
        {"UTF-16BE with its mark", utf16(QSysInfo::BigEndian, true)},
        {"UTF-16LE without a mark", utf16(QSysInfo::LittleEndian, false)},
    };
    for (const auto& [name, bytes] : variants) {
        SCOPED_TRACE(name);
        const std::string file = dovFile(bytes);
        // Without this reset, a variant that the reader turned away could still pass the next
        // check on the count of 1 left by the variant before it.
        qor::DovGroupCount = 0;
        qor::QDRiniRead(file);
        ASSERT_EQ(qor::DovGroupCount, 1);
        EXPECT_EQ(DovGroups[0].Name, "Strip");
        EXPECT_EQ(DovGroups[0].Pass, 3);
        EXPECT_EQ(DovGroups[0].Area, 4);
        EXPECT_EQ(DovGroups[0].JudgeName, "Strip present");
        EXPECT_EQ(DovGroups[0].SpeedName, "Speed");
        // The import can refuse a file as a whole, so each variant has to get through it as well
        // as through the reader.
        std::string error;
        EXPECT_TRUE(qor::ImportDovConfig(file, nullptr, &error)) << error;
        EXPECT_EQ(readText(file), bytes) << "the file read stays as it was";
    }
}

TEST_F(DovImport, PassChannelsOfRawVariablesAndTheCheck) {
    // The th line gives port, name, note and unit. With two passes, the pseudo-connection receives
    // both judge signals first and then one Thickness channel for each pass. No logicals file is
    // written in this test, so the judge signals start at channel 1.
    const std::string file = dovFile(
        "[Gauge]\r\npass=2\r\narea=3\r\non=2,Strip "
        "present,,>,0\r\nspeed=2,Speed\r\nth=3,Thickness,exit,mm\r\n");
    qor::ImportDovConfig(file);
    qor::ImportDovConfig(file);
    const qor::TConnection* pseudo = logicals();
    ASSERT_NE(pseudo, nullptr);
    std::vector<std::string> names;
    for (int n = 1; n <= pseudo->ChannelCount; ++n)
        names.push_back(pseudo->Channels[static_cast<size_t>(n)].Name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"Strip present-1", "Strip present-2", "Thickness-1", "Thickness-2"}))
        << "a second import keeps one set";
    // Pass k sits at channel 2 + k and refers back to judge channel k through port -1. For k = 2
    // that is channel 4, judged by channel 2, with Rev set to 1.
    for (int k = 1; k <= 2; ++k) {
        const qor::TChannelRecord& channel = pseudo->Channels[static_cast<size_t>(2 + k)];
        EXPECT_EQ(channel.Expressions, "Hold([3:12],[-1:1]," + std::to_string(k) + ")");
        EXPECT_EQ(channel.I, k);
        EXPECT_EQ(static_cast<int32_t>(channel.jPort), -1);
        EXPECT_EQ(channel.jCH, k) << "the judge logical of the pass";
        EXPECT_EQ(channel.Rev, k == 2 ? 1 : 0);
        EXPECT_EQ(channel.Field, "TH_" + std::to_string(k));
        EXPECT_EQ(channel.Unit, "mm");
        EXPECT_EQ(channel.Area, 3);
        // The note of the source channel, "gauge", is joined by a dot to the note from the file,
        // "exit".
        EXPECT_EQ(channel.AdrNote, "gauge.exit") << "the note is not appended again";
        // A signal has the same number as its channel in the pseudo-connection, so the two tables
        // must stay in step.
        EXPECT_EQ(LogicalSignals[static_cast<size_t>(2 + k)].Name, channel.Name);
        EXPECT_DOUBLE_EQ(LogicalSignals[static_cast<size_t>(2 + k)].TBase, 2) << "the base period, not 0";
    }
    // The next test gets this message after its area is refused; here area 3 was accepted, so it
    // must not appear.
    EXPECT_EQ(logText().find("1625, The production completion signal"), std::string::npos) << "areas exist";
}

TEST_F(DovImport, SinglePassReferencesAndTheLogLines) {
    // Row 1 is connection 2 with its 7 channels, so judge channel 40 leads nowhere. The velocity
    // reference to channel 1 of connection 3 does exist, which shows that it is cleared because of
    // the judge and not for a fault of its own.
    Connections[1].Channels[3].jPort = 2;
    Connections[1].Channels[3].jCH = 40;  // beyond connection 2's channels
    Connections[1].Channels[3].vPort = 3;
    Connections[1].Channels[3].vCH = 1;
    // Without a pass key no channel is made for each pass, and the settings land on Thickness
    // itself. The section name becomes its group and the last part of the th line, 2, its gain.
    const std::string file = dovFile("[One]\r\nth=3,Thickness,exit,,0,2\r\narea=40\r\n");
    qor::ImportDovConfig(file);
    const qor::TChannelRecord& thickness = Connections[2].Channels[12];
    EXPECT_EQ(thickness.Group, "One");
    EXPECT_EQ(thickness.Area, 0) << "the refused area never reaches the channel";
    EXPECT_FLOAT_EQ(thickness.Gain, 2);
    EXPECT_EQ(thickness.AdrNote, "gauge.exit");
    // Joining the note a second time would give "gauge.exit.exit".
    qor::ImportDovConfig(file);
    EXPECT_EQ(Connections[2].Channels[12].AdrNote, "gauge.exit");
    EXPECT_EQ(Connections[1].Channels[3].jCH, 0);
    EXPECT_EQ(Connections[1].Channels[3].vCH, 0) << "no judge: the velocity reference goes too";
    const std::string log = logText();
    // Port is the connection number and Tag the table row, here 2 and 1. The message quotes judge
    // channel 40, the value from before it was set to 0.
    EXPECT_NE(
        log.find(
            ", SysUtil.DOVConfigCheck, 1622, Port=2 Tag=1 CH=3 judgePort=2 or judgeCH=40 is not existing!"),
        std::string::npos)
        << log;
    EXPECT_NE(
        log.find(", SysUtil.DOVConfigCheck, 1625, The production completion signal is not existing!\r\n"),
        std::string::npos);
}

}  // namespace
}  // namespace qortest::formula
