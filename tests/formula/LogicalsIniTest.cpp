/*
 * Checks how Logicals.ini is loaded into the LogicalSignals table, written one signal at a time
 * and exported to another file. A test writes the ini text into the program folder, calls
 * LoadLogicalsIni and compares the records, which count from 1. LogicalSignals and
 * LogicalSignalCount are global, so records read before a reload are gone after it. Written and
 * exported files are also parsed by Python's configparser, as a reader independent of the loader,
 * and are then loaded again to show that nothing was lost on the way.
 */
#include "datasources/CoordinationFlags.h"
#include "formula/LogicalsTestSupport.h"
#include "formula/NumpyOracle.h"
#include "model/SafeParse.h"

#include <filesystem>

namespace qortest::formula {
namespace {

using qor::LogicalSignalCount;
using qor::LogicalSignals;
using qor::testing_tables::makeConnection;
using qor::testing_tables::setConnections;

// Adds to the program folder a connection with named channels, and a second scratch folder that
// keeps exports and the Python script away from the Logicals.ini under test.
class LogicalsIni : public LogicalsFolderTest {
protected:
    // The position in this list is the channel number that names resolve to, counted from 1:
    // "Speed" is 3, "Speed ref" is 4 and "Motor[2]" is 6. Reordering the names changes the
    // expressions expected below.
    void SetUp() override {
        LogicalsFolderTest::SetUp();
        setConnections({makeConnection(1, {"a", "b", "Speed", "Speed ref", "x", "Motor[2]"})});
    }
    // configparser's view of a file: "section|key=value" lines in file order.
    std::string configParser(const std::string& path) const {
        const std::string script = dir_.file("parse.py");
        // The parser options keep the text as written: no interpolation leaves % alone,
        // optionxform=str keeps the case of keys, and latin-1 can decode any byte. With
        // strict=False a repeated section is merged instead of raising an error. read() skips a
        // file it can't open, so a missing file shows up as empty output, not as a bad status.
        writeText(script,
                  "import configparser, sys\n"
                  "p = configparser.ConfigParser(interpolation=None, strict=False)\n"
                  "p.optionxform = str\n"
                  "p.read(sys.argv[1], encoding='latin-1')\n"
                  "for s in p.sections():\n"
                  "    for k, v in p.items(s):\n"
                  "        print(s + '|' + k + '=' + v)\n");
        // Starts as a failure, so a command that never sets the status can't pass. Python's error
        // text is sent into the output, where the failure message shows it.
        int status = 1;
        const std::string out =
            runCommand(std::string(kPython) + " " + script + " '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }
    ScratchDir dir_;
};

TEST_F(LogicalsIni, ReadsEveryKeyAndNormalisesExpressions) {
    writeLogicals(
        "Expr=[1:1]\r\n"  // before any section: belongs to no signal
        "[Speed diff]\r\n"
        "Expr=[1:Speed] - [1:Speed ref]\r\n"
        "TBase=20\r\nStyle=bit\r\nHead(s)=1.5\r\nTail(m)=-2\r\nArea=3\r\njPort=3\r\njCH=4\r\njOp=>=\r\n"
        "jValue=2.5\r\nvPort=5\r\nvCH=6\r\ntPort=7\r\ntCH=8\r\nGroup=abcdefghijklmnopqrst\r\nGFlag=0x11\r\n"
        "\r\n"
        "[Other]\r\n"
        "tbase=abc\r\nmhead=2.25\r\njop=4\r\nExpr=[1:Motor[2]]+1\r\nStyle=string\r\nhiexpr=[1:Speed] * "
        "2\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(LogicalSignalCount, 2);
    // The table keeps its full size whatever the file holds: slots 0 to 1000, with signals
    // starting at slot 1. LogicalSignalCount tells how many are in use.
    EXPECT_EQ(LogicalSignals.size(), 1001u);
    const qor::TLogical& speed = LogicalSignals[1];
    EXPECT_EQ(speed.Name, "Speed diff");
    // Names are looked up before blanks are dropped. "Speed ref" needs its inner blank to be found
    // as channel 4, while the blanks around the minus sign disappear.
    EXPECT_EQ(speed.Expression, "[1:3]-[1:4]");
    EXPECT_DOUBLE_EQ(speed.TBase, 20);
    EXPECT_EQ(speed.Style, "BIT");
    EXPECT_TRUE(speed.IsBit);
    EXPECT_FLOAT_EQ(speed.SHead, 1.5f);
    EXPECT_FLOAT_EQ(speed.MTail, -2);
    EXPECT_EQ(speed.Area, 3);
    EXPECT_EQ(speed.jPort, 3);
    EXPECT_EQ(speed.jCH, 4);
    EXPECT_EQ(speed.jOp, qor::kCompareGreaterEqual);
    EXPECT_FLOAT_EQ(speed.jValue, 2.5f);
    EXPECT_EQ(speed.vPort, 5);
    EXPECT_EQ(speed.vCH, 6);
    EXPECT_EQ(speed.tPort, 7);
    EXPECT_EQ(speed.tCH, 8);
    // The file gives 20 letters and the first 16 are kept.
    EXPECT_EQ(speed.Group, "abcdefghijklmnop");
    // The 0x prefix is honoured, so the value is 17 in decimal.
    EXPECT_EQ(speed.GFlag, 0x11);
    const qor::TLogical& other = LogicalSignals[2];
    // A value that is no number reads as 0 and does not stop the load. This section also spells
    // its keys in lower case, which must match all the same, and gives jOp as a number where the
    // first section used the sign >=.
    EXPECT_DOUBLE_EQ(other.TBase, 0);
    EXPECT_FLOAT_EQ(other.MHead, 2.25f);
    EXPECT_EQ(other.jOp, 4);
    EXPECT_EQ(other.Expression, "[1:6]+1") << "the brackets inside the name stay while it is looked up";
    EXPECT_TRUE(other.IsText);
    EXPECT_EQ(other.HiExpr, "[1:3]*2");

    // A smaller file leaves no trace of the earlier signals.
    writeLogicals("[Only]\r\nExpr=[1:1]\r\n");
    qor::LoadLogicalsIni();
    EXPECT_EQ(LogicalSignalCount, 1);
    EXPECT_EQ(LogicalSignals[2].Name, "");
    writeLogicals("");
    qor::LoadLogicalsIni();
    EXPECT_EQ(LogicalSignalCount, 0);
}

TEST_F(LogicalsIni, LoadsLongValuesAndBracketedNamesWhole) {
    // Each piece has 6 characters, so the loop stops after 600 pieces at 3600, and the last
    // reference brings the length to 3605.
    std::string longExpression;
    while (longExpression.size() < 3600) longExpression += "[1:1]+";
    longExpression += "[1:2]";
    ASSERT_EQ(longExpression.size(), 3605u);
    // The section name runs to the last bracket of the line, so "[a[1]] " gives "a[1]" despite the
    // trailing blank. "Note" and "note" count as one key.
    writeLogicals("[a[1]] \r\nExpr=" + longExpression + "\r\nNote=first\r\nnote= second \r\n[Plain]\r\n" +
                  "Expr=[1:3]\r\n[Plain]\r\nExpr=[1:4]\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(LogicalSignalCount, 3) << "every section line opens a signal";
    EXPECT_EQ(LogicalSignals[1].Name, "a[1]");
    EXPECT_EQ(LogicalSignals[1].Expression, longExpression);
    EXPECT_EQ(LogicalSignals[1].Note, "second") << "a key given twice takes its later value";
    EXPECT_EQ(LogicalSignals[3].Expression, "[1:4]");

    // The export keeps the name and the whole expression, for configparser and for the next load.
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 is missing";
    const std::string exported = dir_.file("long.ini");
    ASSERT_TRUE(qor::ExportLogicalsIni(exported));
    EXPECT_NE(configParser(exported).find("a[1]|Expr=" + longExpression + "\n"), std::string::npos);
    // Puts the export in the place of Logicals.ini, so the loader has to read back what the
    // exporter wrote.
    writeText(qor::LogicalsIniPath(), readText(exported));
    qor::LoadLogicalsIni();
    EXPECT_EQ(LogicalSignals[1].Name, "a[1]");
    EXPECT_EQ(LogicalSignals[1].Expression, longExpression);
}

TEST_F(LogicalsIni, NamesAndExpansion) {
    EXPECT_EQ(qor::NormalizeLogicalExpr("[1:speed]^2"), "[1:speed]^2") << "a ] before ^ ends no reference";
    // A channel name that is not found becomes number 0; the rest of the expression is kept.
    EXPECT_EQ(qor::NormalizeLogicalExpr("[1:nothing]+1"), "[1:0]+1");
    EXPECT_TRUE(qor::IsAllDigits("0123"));
    EXPECT_FALSE(qor::IsAllDigits(""));

    writeLogicals(
        "[Power]\r\nExpr=[1:1] * 2\r\n[Loop]\r\nExpr=[-1:2]+1\r\n[Uses]\r\nExpr=abs([-1:Power])\r\n");
    EXPECT_EQ(qor::GetLogicalExpr(1), "[1:1]*2") << "loads the file on first use";
    // Slot 0 holds no signal and gives an empty text, whereas an index beyond the table gives the
    // text "0".
    EXPECT_EQ(qor::GetLogicalExpr(0), "");
    EXPECT_EQ(qor::GetLogicalExpr(5000), "0");
    EXPECT_EQ(LogicalSignals[3].Expression, "abs([-1:1])") << "a name after [-1: names a logical signal";
    EXPECT_EQ(qor::ExpandLogicalRefs("abs([-1:1])"), "abs(([1:1]*2))");
    // Each reference is replaced by the signal's expression in parentheses, and references inside
    // it are expanded too. Signal 3 is abs([-1:1]) and signal 1 is [1:1]*2, so the first part
    // becomes (abs(([1:1]*2))). Without the parentheses, operators around a reference could bind
    // into the inserted text.
    EXPECT_EQ(qor::ExpandLogicalRefs("[-1:3]-[-1:1]"), "(abs(([1:1]*2)))-([1:1]*2)");
    EXPECT_EQ(qor::ExpandLogicalRefs("[-1:2]"), "") << "a reference cycle";
    EXPECT_EQ(qor::ExpandLogicalRefs("[1:1]+[-1:1"), "") << "no ]";
    EXPECT_EQ(qor::ExpandLogicalRefs("[1:1]^"), "") << "fails the syntax check";
}

// Gives each numeric slot a value of its own, slot k holding k+1 and a half, so a value that lands
// under the wrong key is noticed. Slots 0 to 3 and 5 are then overwritten with texts.
qor::TLogicalIniValues SampleValues(const std::string& expression) {
    qor::TLogicalIniValues values;
    for (size_t k = 0; k < values.size(); ++k) values[k] = std::to_string(k + 1) + ".500";
    values[0] = expression;
    values[1] = "note";
    values[2] = "rpm";
    values[3] = "REAL";
    values[5] = "G1";
    return values;
}

TEST_F(LogicalsIni, WriterKeepsKeyOrderAndReadsBack) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 is missing";
    // A 0 as second argument adds a new signal, and the result is its number. The square brackets
    // of the name are stored as parentheses, as the expected section name shows.
    ASSERT_EQ(qor::WriteLogicalToIni(0, 0, "Speed[2]", SampleValues("[1:1]*2")), 1);
    const std::string parsed = configParser(qor::LogicalsIniPath());
    std::string expected;
    // Keys from kLogicalValueKeys onwards have no entry in the values array and must still be
    // written, with nothing after the equals sign.
    for (size_t k = 0; k < qor::kLogicalIniKeys.size(); ++k) {
        const std::string value = k < qor::kLogicalValueKeys ? SampleValues("[1:1]*2")[k] : "";
        expected += std::string("Speed(2)|") + qor::kLogicalIniKeys[k] + "=" + value + "\n";
    }
    EXPECT_EQ(parsed, expected);

    // Rewriting updates the section in place.
    qor::LoadLogicalsIni();
    // A signal number as second argument rewrites that signal and returns the same number; the 0
    // in the next call appends "Flow" as number 2.
    ASSERT_EQ(qor::WriteLogicalToIni(0, 1, "Speed[2]", SampleValues("[1:2]*3")), 1);
    ASSERT_EQ(qor::WriteLogicalToIni(0, 0, "Flow", SampleValues("[1:3]")), 2);
    qor::LoadLogicalsIni();
    ASSERT_EQ(LogicalSignalCount, 2);
    EXPECT_EQ(LogicalSignals[1].Name, "Speed(2)");
    EXPECT_EQ(LogicalSignals[1].Expression, "[1:2]*3");
    // Slot 28 holds "29.500", so this ties the Head(s) key to its place in the value order.
    EXPECT_FLOAT_EQ(LogicalSignals[1].SHead, 29.5f) << "Head(s) comes back";
    EXPECT_FLOAT_EQ(LogicalSignals[1].MTail, 32.5f);
    // Whole-number fields drop the fraction: slot 18 holds "19.500" and reads as 19.
    EXPECT_EQ(LogicalSignals[1].jPort, 19) << "judge, velocity and target fields come back";
    EXPECT_EQ(LogicalSignals[1].tCH, 26);

    EXPECT_EQ(qor::WriteLogicalToIni(0, 0, "", SampleValues("[1:1]")), 0);
    // An empty name is refused with one message. The count also shows that the writes before it
    // raised none, and it must hold before the first entry is read.
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0], "System information|Please input the logic signal name!");
}

TEST_F(LogicalsIni, ExportRoundTripAndRepeat) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 is missing";
    // The first section fills the keys with values that differ from the defaults of an empty
    // record; the second has a blank name, which the export replaces by the signal's number,
    // "[2]".
    writeLogicals(
        "[First]\r\nExpr=[1:1]*2\r\nNote=n\r\nUnit=u\r\nStyle=REAL\r\nLen=4\r\nGroup=g\r\nGFlag=3\r\nTBase="
        "10\r\n"
        "Alarm=1\r\nMax=100\r\nHH=90\r\nHI=80\r\nLO=20\r\nLL=10\r\nMin=-5\r\nOpr=2\r\nFFS=f\r\nArea=4\r\n"
        "jPort=1\r\njCH=2\r\njOp=<=\r\njValue=1.25\r\nvPort=3\r\nvCH=4\r\ntPort=5\r\ntCH=6\r\nReverse=1\r\n"
        "Syn=2\r\nHead(s)=1\r\nTail(s)=2\r\nHead(m)=3\r\nTail(m)=4\r\nDec=2\r\nDataFileNo=1\r\n"
        "[ ]\r\nExpr=[1:2]\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(LogicalSignalCount, 2);
    const std::string exported = dir_.file("export.ini");
    ASSERT_TRUE(qor::ExportLogicalsIni(exported));
    const std::vector<uint8_t> first = readBytes(exported);
    ASSERT_TRUE(qor::ExportLogicalsIni(exported));
    EXPECT_EQ(readBytes(exported), first) << "exporting again adds nothing";
    const std::string text = readText(exported);
    EXPECT_NE(text.find("DataFileNo=1\r\n\r\n[2]\r\n"), std::string::npos) << "a blank line between sections";
    const std::string parsed = configParser(exported);
    EXPECT_NE(parsed.find("First|jOp=<=\n"), std::string::npos) << parsed;
    EXPECT_NE(parsed.find("First|TBase=10.000\n"), std::string::npos) << parsed;

    // The export as Logicals.ini gives the same records: a save loses nothing it loaded.
    const qor::TLogical before = LogicalSignals[1];
    writeText(qor::LogicalsIniPath(), text);
    qor::LoadLogicalsIni();
    const qor::TLogical& after = LogicalSignals[1];
    // Compares the records as the texts the writer would save, so the numbers only need to agree
    // to the decimals written.
    EXPECT_EQ(qor::LogicalToIniValues(after), qor::LogicalToIniValues(before));
    EXPECT_EQ(after.jOp, qor::kCompareLessEqual);
    EXPECT_EQ(after.Area, 4);
    EXPECT_EQ(LogicalSignals[2].Name, "2");
}

TEST_F(LogicalsIni, ExportCommand) {
    writeLogicals("[A]\r\nExpr=[1:1]\r\n");
    qor::LoadLogicalsIni();
    qor::CurveLoadBusy = true;
    EXPECT_FALSE(qor::ExportLogicalsCommand(0, dir_.file("busy")));
    qor::CurveLoadBusy = false;
    EXPECT_TRUE(qor::ExportLogicalsCommand(0, dir_.file("out")));
    // The command adds .ini to a name without it; "Upper.INI" below already counts as having the
    // extension and is kept as it is.
    EXPECT_TRUE(std::filesystem::exists(dir_.file("out.ini")));
    EXPECT_TRUE(qor::ExportLogicalsCommand(0, dir_.file("Upper.INI")));
    EXPECT_TRUE(std::filesystem::exists(dir_.file("Upper.INI")));
    EXPECT_FALSE(qor::CurveLoadBusy);
    EXPECT_FALSE(qor::ExportLogicalsCommand(0, dir_.file("missing/folder/x.ini")));
    EXPECT_FALSE(qor::CurveLoadBusy) << "a failed export does not keep the flag";
    // Of the two calls that return false, only one shows a message.
    EXPECT_EQ(boxes_.boxes.size(), 1u);
}

TEST_F(LogicalsIni, ExportReadsTheFileWhenNothingLoadedItYet) {
    writeLogicals("[A]\r\nExpr=[1:1]\r\n[B]\r\nExpr=[1:2]\r\n");
    // Puts the table back to its state before any load, so the command has to read the file itself
    // or it would export nothing.
    LogicalSignals.clear();
    LogicalSignalCount = 0;
    ASSERT_TRUE(qor::ExportLogicalsCommand(0, dir_.file("first")));
    const std::string text = readText(dir_.file("first.ini"));
    EXPECT_NE(text.find("[A]\r\nExpr=[1:1]\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[B]\r\nExpr=[1:2]\r\n"), std::string::npos) << text;

    // No signal at all: the chosen file is still made, and holds no section.
    std::filesystem::remove(qor::LogicalsIniPath());
    LogicalSignals.clear();
    LogicalSignalCount = 0;
    ASSERT_TRUE(qor::ExportLogicalsCommand(0, dir_.file("none")));
    EXPECT_EQ(readText(dir_.file("none.ini")), "");
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace qortest::formula
