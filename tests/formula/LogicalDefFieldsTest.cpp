#include <gtest/gtest.h>

#include <filesystem>

#include "formula/LogicalsTestSupport.h"
#include "formula/editor/LogicalDefFields.h"

namespace qortest::formula {
namespace {

using qor::TLogicalDefFields;

class LogicalDefFields : public LogicalsFolderTest {};

TEST_F(LogicalDefFields, PropertyLinesAndLoadingThemBack) {
    qor::TLogical logical;
    logical.Name = "x:y";
    logical.Expression = "[1:2]*2";
    logical.Note = "a:b";
    logical.Style = "REAL";
    logical.GFlag = 3;
    logical.TBase = 10;
    logical.Alarm = "1:Normal Alarm";
    logical.Opr = "2:HMI";
    logical.jOp = 3;
    logical.Reverse = 1;
    logical.DataFileNo = 2;
    const std::vector<std::string> lines = qor::LogicalPropertyLines(logical);
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], "Expr:[1:2]*2");
    EXPECT_EQ(lines[6], "GFlag:0x0003");
    EXPECT_EQ(lines[7], "TBase:10.000");
    EXPECT_EQ(lines[20], "jOp:>=");
    EXPECT_EQ(lines[33], "DataFileNo:2");

    TLogicalDefFields fields;
    qor::FieldsFromPropertyLines(fields, qor::LogicalNodeText(4, logical.Name), lines);
    EXPECT_EQ(fields.Name, "x:y");
    EXPECT_EQ(fields.Expr, "[1:2]*2");
    EXPECT_EQ(fields.Note, "a:b") << "a value holding \":\" comes back whole";
    EXPECT_EQ(fields.GFlag, "0x0003");
    EXPECT_EQ(fields.TBase, "10.000");
    EXPECT_EQ(fields.Alarm, 1);
    EXPECT_EQ(fields.Opr, 2);
    EXPECT_EQ(fields.JOp, 3);
    EXPECT_EQ(fields.Reverse, 1);
    EXPECT_EQ(fields.DataFileNo, "2");

    for (const auto& [style, image] : std::vector<std::pair<std::string, int>>{
             {"bit", 4}, {"BIT", 4}, {"lstring", 9}, {"CHAR", 9}, {"DOUBLE", 3}, {"", 3}})
        EXPECT_EQ(qor::LogicalStateImage(style), image) << style;
}

TEST_F(LogicalDefFields, NewKeepsSomeFieldsAndResetsTheRest) {
    TLogicalDefFields fields;
    fields.Name = "Old";
    fields.Expr = "[1:1]";
    fields.Style = "BIT";
    fields.Len = "1";
    fields.Max = "9";
    fields.HH = "5";
    fields.Alarm = 2;
    fields.JOp = -1;
    qor::BlankFields(fields);
    EXPECT_EQ(fields.Expr, "");
    EXPECT_EQ(fields.Style, "BIT");
    EXPECT_EQ(fields.Len, "1");
    EXPECT_EQ(fields.Max, "9");
    EXPECT_EQ(fields.HH, "0.000");
    EXPECT_EQ(fields.TBase, "0.000");
    EXPECT_EQ(fields.JValue, "0.0");
    EXPECT_EQ(fields.HeadS, "0.0");
    EXPECT_EQ(fields.GFlag, "0");
    EXPECT_EQ(fields.Alarm, 0);
    EXPECT_EQ(fields.JOp, 0);
}

TEST_F(LogicalDefFields, SaveWritesNormalisedValuesAndReloads) {
    TLogicalDefFields fields;
    fields.Name = " Speed[2] ";
    fields.Expr = "[1:2] + 1";
    fields.HH = "";
    fields.HI = "x";
    fields.Area = "abc";
    fields.JPort = "7";
    fields.TBase = "10";
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Saved);
    EXPECT_EQ(fields.HH, "0.000");
    EXPECT_EQ(fields.HI, "0.000");
    EXPECT_EQ(fields.TBase, "10.000");
    const std::string text = logicalsText();
    EXPECT_NE(text.find("[Speed(2)]"), std::string::npos) << text;
    EXPECT_NE(text.find("Area=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("jOp=>\r\n"), std::string::npos) << "no item chosen writes \">\"";
    EXPECT_NE(text.find("Alarm=0:No\r\n"), std::string::npos);
    ASSERT_EQ(qor::LogicalSignalCount, 1);
    EXPECT_EQ(qor::LogicalSignals[1].Name, "Speed(2)");

    fields.Expr = "[1:2] +";
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::InvalidExpression);
    fields.Expr = "[1:2]";
    fields.Name = "";
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Refused);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].find("Please input the logic signal name!"), std::string::npos);
}

// An expression longer than an ini value holds is refused, never stored cut; one already in the file
// loads whole.
TEST_F(LogicalDefFields, LongValuesAreNeverCut) {
    std::string longExpression = "[1:1]";
    while (longExpression.size() <= 2100) longExpression += "+[1:1]";
    TLogicalDefFields fields;
    fields.Name = "Long";
    fields.Expr = longExpression;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::ValueTooLong);
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].find("2047"), std::string::npos) << boxes_.boxes[0];
    EXPECT_FALSE(std::filesystem::exists(qor::LogicalsIniPath()));

    writeLogicals("[Long]\r\nExpr=" + longExpression + "\r\n");
    qor::LoadLogicalsIni();
    EXPECT_EQ(qor::LogicalSignals[1].Expression, longExpression);
}

TEST_F(LogicalDefFields, DeleteErasesTheSectionAndReferencesAreFound) {
    writeLogicals("[A]\r\nExpr=[1:1]\r\n[B]\r\nExpr=[-1:1]*2\r\n[C]\r\nExpr=[-1:11]+[-1:2]\r\n");
    qor::LoadLogicalsIni();
    EXPECT_EQ(qor::LogicalsReferringTo(1), std::vector<int32_t>{2});
    EXPECT_EQ(qor::LogicalsReferringTo(2), std::vector<int32_t>{3});
    EXPECT_TRUE(qor::LogicalsReferringTo(3).empty());
    EXPECT_TRUE(qor::DeleteLogicalSection("b"));
    ASSERT_EQ(qor::LogicalSignalCount, 2);
    EXPECT_EQ(qor::LogicalSignals[2].Name, "C");
    EXPECT_EQ(logicalsText().find("[B]"), std::string::npos);
}

}  // namespace
}  // namespace qortest::formula
