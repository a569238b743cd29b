#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "formula/LogicalsTestSupport.h"
#include "formula/editor/LogicalDefFields.h"
#include "model/FormatNumber.h"
#include "model/SafeParse.h"

namespace qortest::formula {
namespace {

using qor::TLogicalDefFields;

class LogicalDefFields : public LogicalsFolderTest {};

// The fields of logical n as a selection in the logicals tree loads them: from its node and property lines.
TLogicalDefFields Reopened(int32_t n) {
    const qor::TLogical& logical = qor::LogicalSignals[static_cast<size_t>(n)];
    TLogicalDefFields fields;
    qor::FieldsFromPropertyLines(fields, qor::LogicalNodeText(n, logical.Name), qor::LogicalPropertyLines(logical));
    return fields;
}

// The fields saved as a new logical and loaded again as the last of the list.
TLogicalDefFields SavedAndReopened(TLogicalDefFields fields) {
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Saved) << fields.Name;
    return Reopened(qor::LogicalSignalCount);
}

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
    fields.HI = "1.5";
    fields.Area = "";
    fields.JPort = "7";
    fields.TBase = "10";
    fields.Len = "-0";
    fields.Dec = " +3";
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Saved);
    EXPECT_EQ(fields.HH, "0.000");
    EXPECT_EQ(fields.HI, "1.500");
    EXPECT_EQ(fields.TBase, "10.000");
    const std::string text = logicalsText();
    EXPECT_NE(text.find("[Speed(2)]"), std::string::npos) << text;
    EXPECT_NE(text.find("Area=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("Len=0\r\n"), std::string::npos) << "a whole number is kept in its plain form";
    EXPECT_NE(text.find("Dec=3\r\n"), std::string::npos);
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

// A number saved is shown again as held when the logical is selected again: three decimals where they hold
// it, as many as it needs where they would show another value.
TEST_F(LogicalDefFields, ANumberSavedIsShownAgainAsHeld) {
    using F = TLogicalDefFields;
    const std::tuple<std::string F::*, const char*, const char*> cases[] = {
        {&F::TBase, "0.0125", "0.0125"},      {&F::TBase, "10", "10.000"},
        {&F::HH, "-0.0001234", "-0.0001234"}, {&F::LL, "0.5", "0.500"},
        {&F::Max, "100.00001", "100.00001"},  {&F::Min, "1", "1.000"},
        {&F::JValue, "0.0001", "0.0001"},     {&F::HeadM, "0.0002", "0.0002"},
    };
    int n = 0;
    for (const auto& [field, typed, shownAgain] : cases) {
        TLogicalDefFields fields;
        fields.Name = "S" + std::to_string(++n);
        fields.Expr = "[1:2]";
        fields.*field = typed;
        EXPECT_EQ(SavedAndReopened(fields).*field, shownAgain) << typed;
    }
}

// A value of seven significant digits typed and saved reopens as that value, though its form of three
// decimals ("100000.100") claims digits its single lacks: saved again without an edit it is not refused, and
// the file stays as it was.
TEST_F(LogicalDefFields, ASevenDigitValueSavedReopensAsTyped) {
    using F = TLogicalDefFields;
    const std::pair<std::string F::*, const char*> cases[] = {
        {&F::Max, "123456.7"}, {&F::HH, "100000.1"}, {&F::Min, "-234567.8"}, {&F::TBase, "1234567"},
        {&F::JValue, "-99999.99"}, {&F::TailM, "99999.99"}};
    int n = 0;
    for (const auto& [field, typed] : cases) {
        TLogicalDefFields fields;
        fields.Name = "Seven" + std::to_string(++n);
        fields.Expr = "[1:2]";
        fields.*field = typed;
        TLogicalDefFields again = SavedAndReopened(fields);
        EXPECT_EQ(std::stod(again.*field), std::stod(typed)) << typed << " reopened as " << again.*field;

        const std::string before = logicalsText();
        const TLogicalDefFields shown = again;
        int32_t loaded = qor::LogicalSignalCount;
        boxes_.boxes.clear();
        EXPECT_EQ(qor::SaveLogicalFields(0, again, &loaded, nullptr, &shown), qor::TSaveOutcome::Saved) << typed;
        EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front();
        EXPECT_EQ(logicalsText(), before) << typed;
        EXPECT_EQ(std::stod(Reopened(loaded).*field), std::stod(typed)) << typed;
    }
}

// Saved again to the logical they were loaded from, the fields left as shown keep what its section holds: an
// empty length and group flags (shown as 0), an alarm and a comparison in the number form other writers use,
// a key the section lacks, the table fields no field shows, a count of decimals the rule would refuse. OK
// without an edit changes nothing; an edit writes its own key only; a copy under a new name takes them all.
TEST_F(LogicalDefFields, FieldsLeftAsShownKeepWhatTheSectionHolds) {
    const std::string section =
        "[Kept]\r\nExpr=[1:1] * 2\r\nNote=\r\nStyle=real\r\nLen=\r\nGFlag=\r\nAlarm=1\r\nMax=123456.7\r\n"
        "HH=1e3\r\njOp=3\r\nDec=12\r\nTableName=T1\r\nId=7\r\n";
    writeLogicals(section);
    qor::LoadLogicalsIni();
    const TLogicalDefFields shown = Reopened(1);
    EXPECT_EQ(shown.Len, "0");
    EXPECT_EQ(shown.GFlag, "0x0000");
    EXPECT_EQ(shown.Dec, "12");

    TLogicalDefFields fields = shown;
    int32_t loaded = 1;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded, nullptr, &shown), qor::TSaveOutcome::Saved);
    EXPECT_EQ(logicalsText(), section) << "OK without an edit";
    EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front();

    fields = shown;
    fields.Len = "4";
    fields.HI = "2.5";
    fields.Reverse = 1;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded, nullptr, &shown), qor::TSaveOutcome::Saved);
    std::string edited = section;
    edited.replace(edited.find("Len=\r\n"), 6, "Len=4\r\n");
    EXPECT_EQ(logicalsText(), edited + "HI=2.500\r\nReverse=1\r\n");

    fields.Name = "Copy";
    loaded = 1;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded, nullptr, &shown), qor::TSaveOutcome::Saved);
    ASSERT_EQ(qor::LogicalSignalCount, 2);
    EXPECT_EQ(qor::LogicalSignals[2].Dec, 12);
    EXPECT_EQ(qor::LogicalSignals[2].Max, qor::LogicalSignals[1].Max);
    EXPECT_TRUE(boxes_.boxes.empty()) << boxes_.boxes.front();
}

// The decimals a logical's field takes are the decimals its readouts show it with (they show at most 8): a
// count saved that the readouts cannot show is refused, not kept to mean another.
TEST_F(LogicalDefFields, ADecimalCountTakenIsTheCountItsReadoutsShow) {
    qor::CurrentLang = 0;
    for (const char* typed : {"4", "8", "9", "10"}) {
        if (qor::LogicalFieldRefuses(&TLogicalDefFields::Dec, typed)) continue;  // refused: sound
        TLogicalDefFields fields;
        fields.Name = std::string("Dec") + typed;
        fields.Expr = "[1:2]";
        fields.Dec = typed;
        ASSERT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Saved) << typed;
        const qor::TLogical& saved = qor::LogicalSignals[qor::LogicalSignalCount];
        const std::string shown = qor::FormatByMagnitude(0.5f, 1e12f, static_cast<uint8_t>(saved.Dec));
        const size_t point = shown.find('.');
        const size_t decimals = point == std::string::npos ? 0 : shown.size() - point - 1;
        EXPECT_EQ(decimals, std::stoul(typed)) << "taken " << typed << ", shown " << shown;
    }
}

// Every number field refuses, by its name and range, what Logicals.ini would keep as another value
// ("0,5" as 5, "1e40" as 0 beside "inf", "abc" as text, 99999 in 8 bits as 159): nothing is written.
TEST_F(LogicalDefFields, EveryNumberFieldRefusesWhatItCannotHold) {
    qor::CurrentLang = 0;
    for (const qor::TLogicalNumberField& field : qor::LogicalNumberFields())
        for (const char* input : {"abc", "1e40", "nan", "inf", "0,5", "1e-50", "   1x", "99999", "-1", ""}) {
            double value = 0;
            if (qor::ReadNumberField(input, field.Rule, value)) continue;  // "-1" where it is "no channel"
            TLogicalDefFields fields;
            fields.Name = "Bad";
            fields.Expr = "[1:2]";
            fields.*field.Field = input;
            boxes_.boxes.clear();
            std::string TLogicalDefFields::*refused = nullptr;
            EXPECT_EQ(qor::SaveLogicalFields(0, fields, nullptr, &refused), qor::TSaveOutcome::NumberRefused)
                << qor::LogicalFieldLabel(field) << " \"" << input << "\"";
            EXPECT_EQ(refused, field.Field);
            ASSERT_EQ(boxes_.boxes.size(), 1u);
            EXPECT_NE(boxes_.boxes[0].find(qor::LogicalFieldLabel(field) + ": \"" + qor::TrimText(input) +
                                           "\" is not accepted"),
                      std::string::npos)
                << boxes_.boxes[0];
            EXPECT_FALSE(std::filesystem::exists(qor::LogicalsIniPath())) << "nothing was written";
        }
    EXPECT_EQ(qor::LogicalFieldLabel(qor::LogicalNumberFields().back()), "target CH");
    // The cases of the report, in their own fields.
    TLogicalDefFields fields;
    fields.Name = "Bad";
    fields.Expr = "[1:2]";
    for (const auto& [member, input, message] :
         {std::tuple{&TLogicalDefFields::TBase, "0,5", "TBase: \"0,5\" is not accepted. Enter a number from 0 to 86400000."},
          std::tuple{&TLogicalDefFields::Len, "99999", "length: \"99999\" is not accepted. Enter a whole number from 0 to 255."},
          std::tuple{&TLogicalDefFields::Max, "abc", "Max: \"abc\" is not accepted. Enter a number from -3.40282e+38 to 3.40282e+38."},
          std::tuple{&TLogicalDefFields::HeadM, "-5", "\"-5\" is not accepted. Enter a number from 0 to 100000."}}) {
        TLogicalDefFields bad = fields;
        bad.*member = input;
        boxes_.boxes.clear();
        EXPECT_EQ(qor::SaveLogicalFields(0, bad), qor::TSaveOutcome::NumberRefused);
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_NE(boxes_.boxes[0].find(message), std::string::npos) << boxes_.boxes[0];
    }
    // Accepted texts are written as the values typed.
    fields.Max = "2.5e3";
    fields.Len = "200";
    fields.HH = "1e3";
    EXPECT_EQ(qor::SaveLogicalFields(0, fields), qor::TSaveOutcome::Saved);
    ASSERT_EQ(qor::LogicalSignalCount, 1);
    EXPECT_EQ(qor::LogicalSignals[1].Max, 2500.0f);
    EXPECT_EQ(qor::LogicalSignals[1].Len, 200);
    EXPECT_EQ(qor::LogicalSignals[1].HH, 1000.0f);
    // More decimals than the file's three are kept, and shown again as typed; three or fewer keep "%.3f".
    int32_t saved = 1;
    for (const auto& [typed, stored] : {std::pair{"0.0001", "0.0001"}, std::pair{"12.3456", "12.3456"},
                                        std::pair{"0.05", "0.050"}, std::pair{"86400000", "86400000.000"}}) {
        fields.TBase = typed;
        fields.LO = typed;
        EXPECT_EQ(qor::SaveLogicalFields(0, fields, &saved), qor::TSaveOutcome::Saved) << typed;
        EXPECT_EQ(fields.TBase, stored);
        EXPECT_NE(logicalsText().find(std::string("TBase=") + stored + "\r\n"), std::string::npos) << typed;
        EXPECT_NE(logicalsText().find(std::string("LO=") + stored + "\r\n"), std::string::npos) << typed;
        EXPECT_EQ(static_cast<float>(qor::LogicalSignals[1].TBase), qor::SafeStrToFloat(typed)) << typed;
    }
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

// The delete question names the logicals that refer to the one deleted (the pass selector names a place,
// not that logical); afterwards their references name no logical, and every other reference follows its
// logical; a reference past the end keeps its number.
TEST_F(LogicalDefFields, DeleteRenumbersTheReferencesOfTheOthers) {
    writeLogicals(
        "[A]\r\nExpr=[1:1]\r\n[B]\r\nExpr=[-1:1]*2\r\n[C]\r\nExpr=[-1:11]+[-1:2]\r\nHiExpr=[-1:2]\r\n"
        "[D]\r\nExpr=hold([1:1],[-1:1],2)+[-1:3]\r\n");
    qor::LoadLogicalsIni();
    EXPECT_EQ(qor::LogicalsReferringTo(1), std::vector<int32_t>{2});
    EXPECT_EQ(qor::LogicalsReferringTo(2), std::vector<int32_t>{3});
    EXPECT_EQ(qor::LogicalsReferringTo(3), std::vector<int32_t>{4});
    EXPECT_TRUE(qor::LogicalsReferringTo(4).empty());
    EXPECT_TRUE(qor::DeleteLogical(0, 2, "B"));
    ASSERT_EQ(qor::LogicalSignalCount, 3);
    EXPECT_EQ(qor::LogicalSignals[2].Name, "C");
    EXPECT_EQ(qor::LogicalSignals[2].Expression, "[-1:11]+[-1:0]");
    EXPECT_EQ(qor::LogicalSignals[2].HiExpr, "[-1:0]");
    EXPECT_EQ(qor::LogicalSignals[3].Expression, "hold([1:1],[-1:1],2)+[-1:2]");
    EXPECT_EQ(logicalsText(),
              "[A]\r\nExpr=[1:1]\r\n[C]\r\nExpr=[-1:11]+[-1:0]\r\nHiExpr=[-1:0]\r\n"
              "[D]\r\nExpr=hold([1:1],[-1:1],2)+[-1:2]\r\n");
    EXPECT_EQ(qor::ExpandLogicalRefs("[-1:2]"), "") << "a reference to a deleted logical is an error";
    EXPECT_TRUE(boxes_.boxes.empty());

    // The file changed since it was read: nothing is deleted, the list is read again, the user is told.
    writeLogicals("[Z]\r\nExpr=[1:1]\r\n[A]\r\nExpr=[1:2]\r\n");
    EXPECT_FALSE(qor::DeleteLogical(0, 1, "A"));
    EXPECT_EQ(logicalsText(), "[Z]\r\nExpr=[1:1]\r\n[A]\r\nExpr=[1:2]\r\n");
    ASSERT_EQ(qor::LogicalSignalCount, 2);
    EXPECT_EQ(qor::LogicalSignals[1].Name, "Z");
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].find("does not hold the list shown"), std::string::npos) << boxes_.boxes[0];
}

// Two logicals of one name: the older file that holds them is told once; saving the one loaded writes its
// own section, deleting one deletes it alone, and no new logical can take a name in use.
TEST_F(LogicalDefFields, ALogicalIsItsPlaceNotItsName) {
    writeLogicals("[Twin]\r\nExpr=[1:1]\r\n[Twin]\r\nExpr=[1:2]\r\n[Speed(2)]\r\nExpr=[1:3]\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_NE(boxes_.boxes[0].find("of the name \"Twin\""), std::string::npos) << boxes_.boxes[0];
    qor::LoadLogicalsIni();
    EXPECT_EQ(boxes_.boxes.size(), 1u) << "told once, not at every reading";
    boxes_.boxes.clear();

    TLogicalDefFields fields;
    fields.Name = "Twin";
    fields.Expr = "[1:2]*5";
    int32_t loaded = 2;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded), qor::TSaveOutcome::Saved);
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(qor::LogicalSignals[1].Expression, "[1:1]") << "the other logical of the name is untouched";
    EXPECT_EQ(qor::LogicalSignals[2].Expression, "[1:2]*5");

    // A new logical, or the loaded one renamed, under a name in use (any case, brackets as stored): refused
    // with a message that names it, the file as it was.
    const std::string before = logicalsText();
    const std::pair<const char*, int32_t> refused[] = {{"twin", 0}, {"Speed[2]", 0}, {" SPEED(2) ", 0},
                                                       {"Speed(2)", 1}};
    for (const auto& [name, at] : refused) {
        boxes_.boxes.clear();
        fields.Name = name;
        loaded = at;
        EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded), qor::TSaveOutcome::Refused) << name;
        ASSERT_EQ(boxes_.boxes.size(), 1u) << name;
        EXPECT_NE(boxes_.boxes[0].find("exists already"), std::string::npos) << boxes_.boxes[0];
        EXPECT_EQ(logicalsText(), before) << name;
    }
    EXPECT_NE(boxes_.boxes[0].find("\"Speed(2)\""), std::string::npos) << boxes_.boxes[0];

    EXPECT_TRUE(qor::DeleteLogical(0, 1, "Twin"));
    ASSERT_EQ(qor::LogicalSignalCount, 2);
    EXPECT_EQ(qor::LogicalSignals[1].Name, "Twin");
    EXPECT_EQ(qor::LogicalSignals[1].Expression, "[1:2]*5");
    EXPECT_NE(logicalsText().find("[Twin]"), std::string::npos) << "the other section of the name stays";
}

// Saving the loaded logical under its own name keeps the name the file holds, brackets and all (a new
// logical has them made round): its curves still find it.
TEST_F(LogicalDefFields, SavingKeepsTheLoadedLogicalsName) {
    writeLogicals("[a[1]]\r\nExpr=[1:1]\r\n[Other]\r\nExpr=[1:2]\r\n");
    qor::LoadLogicalsIni();
    TLogicalDefFields fields;
    fields.Expr = "[1:3]";
    for (const char* name : {"a[1]", "A[1]"}) {
        fields.Name = name;
        int32_t loaded = 1;
        EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded), qor::TSaveOutcome::Saved) << name;
        EXPECT_EQ(loaded, 1) << name;
        ASSERT_EQ(qor::LogicalSignalCount, 2) << name;
        EXPECT_EQ(qor::LogicalSignals[1].Name, name);
        EXPECT_EQ(qor::LogicalSignals[1].Expression, "[1:3]") << name;
    }
    fields.Name = "b[2]";
    int32_t loaded = 0;
    EXPECT_EQ(qor::SaveLogicalFields(0, fields, &loaded), qor::TSaveOutcome::Saved);
    EXPECT_EQ(qor::LogicalSignals[3].Name, "b(2)");
    EXPECT_TRUE(boxes_.boxes.empty());
}

}  // namespace
}  // namespace qortest::formula
