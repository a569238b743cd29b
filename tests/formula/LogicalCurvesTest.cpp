#include <algorithm>
#include <filesystem>
#include <random>

#include "curves/drawing/AreaLegends.h"
#include "curves/templates/AnalysisTemplate.h"
#include "datasources/FormulaHooks.h"
#include "datasources/LogicalCurveBinding.h"
#include "datasources/SampleFileTest.h"
#include "formula/EngineFormulaHooks.h"
#include "formula/FormulaDataFile.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "formula/NumpyOracle.h"
#include "formula/TreeNodeLogicals.h"
#include "formula/editor/LogicalDefFields.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"

namespace qortest::datafile {
namespace {

using qor::CurveSlots;
using qor::CurveValues;
using qor::LogicalSignals;
using qortest::formula::HaveNumpy;
using qortest::formula::NumpyResult;

class LogicalCurves : public SampleFileTest {
protected:
    void SetUp() override {
        SampleFileTest::SetUp();
        qor::ExeDir = scratch_.path().string();
        qor::InitLanguageTexts();
        qor::InstallFormulaHooks();
        LogicalSignals.clear();
        qor::LogicalSignalCount = 0;
    }
    void TearDown() override {
        qor::MonitoringOn = false;
        qor::SetFormulaHooks(nullptr);
        LogicalSignals.clear();
        qor::LogicalSignalCount = 0;
        qor::ExeDir.clear();
        SampleFileTest::TearDown();
    }
    void writeLogicals(const std::string& text) const { writeText(qor::LogicalsIniPath(), text); }
    // A logical curve in slot n of an area, as a template holds it.
    static void PutLogicalSlot(int area, int n, int16_t logical, int16_t buffer) {
        qor::TCurveSlot& slot = CurveSlots[area][n];
        slot.ConnectionNumber = -1;
        slot.ChannelNumber = logical;
        slot.BufferIndex = buffer;
        slot.ValueKind = 5;
        slot.SourceKind = qor::kLogicalSourceKind;
        qor::AreaCurveCounts[area] = std::max(qor::AreaCurveCounts[area], n);
        qor::AreaCount = std::max(qor::AreaCount, area);
        qor::EnsureCurveBufferIndex(buffer);
    }
    // Fills the first `count` slots of an area with channel curves.
    static void FillArea(int area, int count) {
        for (int n = 1; n <= count; ++n) {
            qor::TCurveSlot& slot = CurveSlots[area][n];
            slot.ConnectionNumber = 7;
            slot.ChannelNumber = 1;
            slot.BufferIndex = 1;
        }
        qor::AreaCount = std::max(qor::AreaCount, area);
    }
};

TEST_F(LogicalCurves, LoadWithTheFileAndEqualNumpy) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-20, 20);
    std::vector<std::vector<float>> channels(3);
    for (size_t k = 0; k < 3; ++k)
        for (size_t i = 0; i < 600 - 50 * k; ++i) channels[k].push_back(value(random));
    open("a.dat", File80(channels));
    writeLogicals("[Mix]\r\nExpr=[7:a] + [7:b]*2 - [7:3]/4\r\n[Twice]\r\nExpr=([-1:1])*(0-2)\r\n");
    qor::LoadLogicalsIni();
    PutLogicalSlot(1, 1, 1, 1);
    PutLogicalSlot(2, 1, 2, 2);

    qor::LoadAllCurveData(0);
    const std::vector<float> mix = NumpyResult(scratch_, channels, "a+b*f(2)-c/f(4)");
    EXPECT_EQ(Values(1), mix);
    EXPECT_EQ(Info(1).SampleCount, 500);
    EXPECT_FLOAT_EQ(static_cast<float>(Info(1).DataMax), *std::max_element(mix.begin(), mix.end()));
    EXPECT_FLOAT_EQ(static_cast<float>(Info(1).DataMin), *std::min_element(mix.begin(), mix.end()));
    EXPECT_EQ(Values(2), NumpyResult(scratch_, channels, "(a+b*f(2)-c/f(4))*f(-2)"));
    EXPECT_DOUBLE_EQ(CurveSlots[1][1].SamplePeriodMs, 10);
    EXPECT_FALSE(qor::CurveLoadBusy);
}

TEST_F(LogicalCurves, FailedEvaluationsWriteNothing) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    // A channel the file lacks, an operand of no known kind, a constant and a self-reference.
    writeLogicals(
        "[Missing]\r\nExpr=[7:1]+[7:9]\r\n[Unknown]\r\nExpr=[7:1]*-[7:2]\r\n[Const]\r\nExpr=2*3\r\n"
        "[Self]\r\nExpr=[-1:4]+1\r\n");
    qor::LoadLogicalsIni();
    for (int16_t k = 1; k <= 4; ++k) PutLogicalSlot(k, 1, k, k);
    qor::LoadAllCurveData(0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Info(k).SampleCount, 0) << k;
}

TEST_F(LogicalCurves, AnAreaTakesUpTo116Curves) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeLogicals("[Sum]\r\nExpr=[7:1]+[7:2]\r\nTBase=10\r\nNote=sum\r\n");
    qor::LoadLogicalsIni();
    FillArea(1, 115);
    qor::EnsureCurveBufferIndex(1);
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 1, LogicalSignals[1].Expression, 0));
    const qor::TCurveSlot& slot = CurveSlots[1][116];
    EXPECT_EQ(slot.ConnectionNumber, -1);
    EXPECT_EQ(slot.ChannelNumber, 1);
    EXPECT_EQ(slot.SourceKind, qor::kLogicalSourceKind);
    EXPECT_EQ(slot.Comment.str(), "sum");
    EXPECT_EQ(Values(slot.BufferIndex), (std::vector<float>{5, 7, 9}));
    EXPECT_EQ(qor::AreaCurveCounts[1], 116);
    EXPECT_FALSE(qor::CurveLoadBusy);

    EXPECT_FALSE(qor::ApplyLogicalToCurve(0, 1, 1, LogicalSignals[1].Expression, 0)) << "the area is full";
    EXPECT_EQ(qor::AreaCurveCounts[1], 116);
    qor::CurveLoadBusy = true;  // a load elsewhere: refused, and the flag stays that load's
    EXPECT_FALSE(qor::ApplyLogicalToCurve(0, 2, 1, LogicalSignals[1].Expression, 0));
    EXPECT_TRUE(qor::CurveLoadBusy);
    qor::CurveLoadBusy = false;

    // No curve buffer left.
    CurveValues.resize(qor::kCurveBufferCount);
    EXPECT_FALSE(qor::ApplyLogicalToCurve(0, 2, 1, LogicalSignals[1].Expression, 0));
    EXPECT_EQ(qor::AreaCurveCounts[2], 0);
}

TEST_F(LogicalCurves, ExpansionFailureShowsTheBox) {
    writeLogicals("[Self]\r\nExpr=[-1:1]*2\r\n");
    qor::LoadLogicalsIni();
    EXPECT_FALSE(qor::ApplyLogicalToCurve(0, 1, 1, LogicalSignals[1].Expression, 0));
    EXPECT_TRUE(boxes_.boxes.empty()) << "silent without an owner";
    EXPECT_FALSE(qor::ApplyLogicalToCurve(kOwner, 1, 1, LogicalSignals[1].Expression, 0));
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].caption, "Expression is error");
    EXPECT_NE(boxes_.boxes[0].text.find("\r\r[-1:1]*2"), std::string::npos);
    EXPECT_EQ(qor::AreaCurveCounts[1], 0);
}

// A tree command whose logical Logicals.ini cannot keep (its folder lies under a regular file, which binds
// root too) adds no curve and no logical that exists only in memory; the writer says why.
TEST_F(LogicalCurves, TreeCommandsAddNoCurveWhenLogicalsIniCannotBeWritten) {
    open("a.dat",
         File80({{}, {}, {}, {}, {}, {}, {1, 2, 3}}, 2, {"c1", "c2", "c3", "c4", "c5", "c6", "Pump"}));
    writeText((scratch_.path() / "plain").string(), "x");
    qor::ExeDir = (scratch_.path() / "plain" / "program").string();
    qor::TTreeNodeInfo node;
    node.Level = 2;
    node.StateIndex = 3;
    node.Text = "7:Pump";
    node.ParentText = "2:Connection 2";
    const int32_t count = std::max(qor::LogicalSignalCount, 0);
    boxes_.boxes.clear();
    EXPECT_EQ(qor::CreateBitLogical(0, node, 3, 1), 0);
    EXPECT_EQ(qor::CreateNegatedLogical(0, node, 1), 0);
    EXPECT_EQ(qor::CreateIntegralLogical(0, node, 1), 0);
    EXPECT_EQ(qor::AreaCurveCounts[1], 0) << "no curve bound to a logical the file does not keep";
    EXPECT_EQ(std::max(qor::LogicalSignalCount, 0), count);
    EXPECT_GE(boxes_.boxes.size(), 3u) << "each refusal is told";
}

TEST_F(LogicalCurves, TreeNodeLogicals) {
    // Connection 2 with channel 7 named Pump.
    open("a.dat",
         File80({{}, {}, {}, {}, {}, {}, {1, 2, 3}}, 2, {"c1", "c2", "c3", "c4", "c5", "c6", "Pump"}));
    writeLogicals("[Kept]\r\nExpr=[2:1]\r\n");
    qor::TTreeNodeInfo node;
    node.Level = 2;
    node.StateIndex = 3;
    node.Text = "7:Pump";
    node.ParentText = "2:Connection 2";

    const int32_t bit = qor::CreateBitLogical(0, node, 3, 1);
    ASSERT_EQ(bit, 2) << "after the signals of the file";
    EXPECT_EQ(qor::LogicalSignalCount, 2);
    EXPECT_EQ(LogicalSignals[2].Expression, "Bit([2:7],3)");
    EXPECT_EQ(LogicalSignals[2].Name, "Pump.Bit3");
    EXPECT_EQ(LogicalSignals[2].Style, "BIT");
    EXPECT_EQ(qor::AreaCurveCounts[1], 1);
    EXPECT_EQ(CurveSlots[1][1].ChannelNumber, 2);
    const std::string ini = readText(qor::LogicalsIniPath());
    EXPECT_NE(ini.find("[Pump.Bit3]\r\nExpr=Bit([2:7],3)\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Style=Bit\r\nLen=1\r\n"), std::string::npos) << ini;

    // After a reload the stored, lower-cased expression is found again under the same number: only
    // another curve is added.
    qor::LoadLogicalsIni();
    EXPECT_EQ(LogicalSignals[2].Expression, "bit([2:7],3)");
    EXPECT_EQ(qor::CreateBitLogical(0, node, 3, 1), 2);
    EXPECT_EQ(qor::AreaCurveCounts[1], 2);
    EXPECT_EQ(readText(qor::LogicalsIniPath()), ini);

    const int32_t negated = qor::CreateNegatedLogical(0, node, 2);
    EXPECT_EQ(negated, 3);
    EXPECT_EQ(LogicalSignals[3].Name, "-Pump");
    EXPECT_EQ(CurveSlots[2][1].ChannelNumber, 3);
    EXPECT_EQ(Values(CurveSlots[2][1].BufferIndex), (std::vector<float>{-1, -2, -3}));
    const int32_t integral = qor::CreateIntegralLogical(0, node, 3);
    EXPECT_EQ(LogicalSignals[static_cast<size_t>(integral)].Expression, "integral([2:7])");
    EXPECT_EQ(LogicalSignals[static_cast<size_t>(integral)].Name, "integral_Pump");
    EXPECT_EQ(qor::CreateIntegralLogical(0, node, 3), integral);
    qor::LoadLogicalsIni();
    EXPECT_EQ(LogicalSignals[static_cast<size_t>(integral)].Name, "integral_Pump")
        << "the same number after a reload";

    // The same channel of a second data file gets a signal of its own, under a name of its own.
    qor::TTreeNodeInfo second = node;
    second.RootImageIndex = 1;
    const int32_t other = qor::CreateBitLogical(0, second, 3, 4);
    EXPECT_NE(other, 2);
    EXPECT_EQ(LogicalSignals[static_cast<size_t>(other)].Name, "Pump.Bit3(2)");
    EXPECT_NE(readText(qor::LogicalsIniPath()).find("[Pump.Bit3]\r\nExpr=Bit([2:7],3)"), std::string::npos)
        << "the first file's signal keeps its section";

    // Refused: bit 32, bit and text channel nodes, a property level, an unknown connection.
    const int32_t count = qor::LogicalSignalCount;
    EXPECT_EQ(qor::CreateBitLogical(0, node, 32, 1), 0);
    for (const int state : {4, 9}) {
        qor::TTreeNodeInfo refused = node;
        refused.StateIndex = state;
        EXPECT_EQ(qor::CreateNegatedLogical(0, refused, 1), 0);
    }
    qor::TTreeNodeInfo level3 = node;
    level3.Level = 3;
    EXPECT_EQ(qor::CreateIntegralLogical(0, level3, 1), 0);
    qor::TTreeNodeInfo unknown = node;
    unknown.ParentText = "99:none";
    EXPECT_EQ(qor::CreateNegatedLogical(0, unknown, 1), 0);
    EXPECT_EQ(qor::LogicalSignalCount, count);
}

// Curves of the logicals "Neg" and "Twice" follow their logicals when others are deleted, inserted or
// reordered; a curve whose logical is deleted draws nothing and its legend says so.
TEST_F(LogicalCurves, ACurveStaysWithItsLogicalWhenTheListChanges) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    const std::string stair = "[Stair]\r\nExpr=[7:1]*100\r\n";
    const std::string neg = "[Neg]\r\nExpr=0-[7:2]\r\n";
    const std::string twice = "[Twice]\r\nExpr=[7:3]*2\r\n";
    writeLogicals(stair + neg + twice);
    qor::LoadLogicalsIni();
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 2, LogicalSignals[2].Expression, 0));
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 2, 3, LogicalSignals[3].Expression, 0));
    qor::AreaCount = 2;
    const int16_t negBuffer = CurveSlots[1][1].BufferIndex;
    const int16_t twiceBuffer = CurveSlots[2][1].BufferIndex;
    const std::vector<float> negValues{-4, -5, -6}, twiceValues{14, 16, 18};

    struct Change {
        const char* What;
        std::string Ini;  // empty: delete "Stair" through the editor's delete
        int16_t NegAt, TwiceAt;
    };
    const Change changes[] = {
        {"another logical deleted", "", 1, 2},
        {"a logical inserted before both", "[Stair]\r\nExpr=[7:1]*100\r\n" + neg + twice, 2, 3},
        {"the two reordered", twice + stair + neg, 3, 1},
    };
    for (const Change& change : changes) {
        if (change.Ini.empty())
            ASSERT_TRUE(qor::DeleteLogical(0, 1, "Stair"));
        else {
            writeLogicals(change.Ini);
            qor::ReloadLogicalsIni();
        }
        EXPECT_EQ(CurveSlots[1][1].ChannelNumber, change.NegAt) << change.What;
        EXPECT_EQ(CurveSlots[2][1].ChannelNumber, change.TwiceAt) << change.What;
        qor::LoadAllCurveData(0);
        EXPECT_EQ(Values(negBuffer), negValues) << change.What;
        EXPECT_EQ(Values(twiceBuffer), twiceValues) << change.What;
        EXPECT_EQ(qor::PlainCaption(1, 1), "[-1:" + std::to_string(change.NegAt) + "]Neg") << change.What;
    }

    writeLogicals(stair + twice);
    qor::ReloadLogicalsIni();
    qor::LoadAllCurveData(0);
    EXPECT_EQ(Info(negBuffer).SampleCount, 0) << "its logical is gone";
    EXPECT_TRUE(qor::IsLogicalCurveMissing(CurveSlots[1][1]));
    EXPECT_EQ(qor::PlainCaption(1, 1), "[-1:3]Neg (logical signal missing)");
    EXPECT_EQ(Values(twiceBuffer), twiceValues);
    EXPECT_EQ(qor::PlainCaption(2, 1), "[-1:2]Twice");
}

// While monitoring, a logical put into an area or computed again is only bound and emptied: the read cycle
// computes it from the live sources on its own thread, never the window's thread over the live history.
TEST_F(LogicalCurves, WhileMonitoringTheReadCycleComputesTheCurve) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeLogicals("[Stair]\r\nExpr=[7:1]*100\r\n[Neg]\r\nExpr=0-[7:2]\r\n");
    qor::LoadLogicalsIni();
    qor::MonitoringOn = true;
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 2, LogicalSignals[2].Expression, 0));
    qor::AreaCount = 1;
    const int16_t buffer = CurveSlots[1][1].BufferIndex;
    EXPECT_TRUE(Values(buffer).empty());
    EXPECT_EQ(CurveSlots[1][1].ChannelNumber, 2);
    CurveValues[buffer] = {1, 2};  // as a read cycle computed it
    qor::CurveTimes[buffer] = {46000, 46000.1};
    ASSERT_TRUE(qor::DeleteLogical(0, 1, "Stair"));
    ASSERT_TRUE(qor::RecomputeLogicalCurves(0));
    EXPECT_TRUE(Values(buffer).empty());
    EXPECT_TRUE(qor::CurveTimes[buffer].empty());
    EXPECT_EQ(CurveSlots[1][1].ChannelNumber, 1);
    qor::MonitoringOn = false;
    ASSERT_TRUE(qor::RecomputeLogicalCurves(0));
    EXPECT_EQ(Values(buffer), (std::vector<float>{-4, -5, -6}));
}

// A template written before keeps a logical curve's position in the list and its name; the name decides.
TEST_F(LogicalCurves, ATemplatesStoredPositionIsMappedByName) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeLogicals("[Neg]\r\nExpr=0-[7:2]\r\n[Twice]\r\nExpr=[7:3]*2\r\n");
    qor::LoadLogicalsIni();
    PutLogicalSlot(1, 1, 1, 1);
    CurveSlots[1][1].Name.assign("Twice");  // stored when "Twice" was logical 1
    PutLogicalSlot(1, 2, 2, 2);             // a curve that keeps no name goes by its position
    qor::BindLogicalCurves();
    EXPECT_EQ(CurveSlots[1][1].ChannelNumber, 2);
    EXPECT_EQ(CurveSlots[1][2].ChannelNumber, 2);
    qor::LoadAllCurveData(0);
    EXPECT_EQ(Values(1), (std::vector<float>{14, 16, 18}));
    EXPECT_EQ(Values(2), (std::vector<float>{14, 16, 18}));
}

// Two logicals of one name side by side and a template saved with a curve of each: after a logical before
// them is deleted, the template's position of the first names the second; each curve still computes its
// own logical, told by what it took from it.
TEST_F(LogicalCurves, ATemplateSavedBeforeADeleteKeepsEachTwin) {
    open("a.dat", File80({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    writeLogicals("[X]\r\nExpr=[7:1]\r\n[Pair]\r\nExpr=[7:1]*10\r\nNote=first\r\n"
                  "[Pair]\r\nExpr=[7:2]\r\nNote=second\r\n");
    qor::LoadLogicalsIni();
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 2, LogicalSignals[2].Expression, 0));
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 2, 3, LogicalSignals[3].Expression, 0));
    qor::AreaCount = 2;
    const std::vector<uint8_t> image = qor::AnalysisTemplateImage(0);
    ASSERT_TRUE(qor::DeleteLogical(0, 1, "X"));
    const std::optional<qor::TAnalysisTemplate> parsed = qor::ParseAnalysisTemplate(image);
    ASSERT_TRUE(parsed.has_value());
    qor::ApplyAnalysisTemplate(*parsed);
    qor::LoadAllCurveData(0);
    EXPECT_EQ(CurveSlots[1][1].ChannelNumber, 1);
    EXPECT_EQ(Values(CurveSlots[1][1].BufferIndex), (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(CurveSlots[2][1].ChannelNumber, 2);
    EXPECT_EQ(Values(CurveSlots[2][1].BufferIndex), (std::vector<float>{4, 5, 6}));
}

// Logicals that name others by number and two logicals of one name, each with a curve, and a template
// saved before anything moved: whatever is deleted, inserted or reordered, every curve computes what its
// logical's expression written out by hand gives over the recorded samples. Deleting a logical that
// another names leaves that one (and one naming it in turn) computing nothing, with a legend that says why.
TEST_F(LogicalCurves, ReferencesAndCurvesFollowTheirLogicals) {
    const std::vector<float> a{1, 2, 3, 4}, b{10, 20, 30, 40}, c{-1, 5, 0.5f, 7};
    open("a.dat", File80({a, b, c}));
    writeLogicals(
        "[Base]\r\nExpr=[7:1]*10\r\n[Filt]\r\nExpr=[7:2]+1\r\n[Dup]\r\nExpr=[7:3]*3\r\nNote=first\r\n"
        "[UsesBase]\r\nExpr=[-1:1]+1\r\n[Dup]\r\nExpr=[7:1]-[7:2]\r\nNote=second\r\n"
        "[Chain]\r\nExpr=[-1:4]*2+[-1:5]\r\n");
    qor::LoadLogicalsIni();
    ASSERT_EQ(boxes_.boxes.size(), 1u) << "the name given twice is told";
    const auto byHand = [&](double (*f)(double, double, double)) {
        std::vector<float> v;
        for (size_t i = 0; i < a.size(); ++i) v.push_back(static_cast<float>(f(a[i], b[i], c[i])));
        return v;
    };
    struct Curve {
        const char* Name;
        int32_t Logical;  // where it stands at first
        std::vector<float> Values;
    };
    const Curve curves[] = {
        {"UsesBase", 4, byHand([](double x, double, double) { return x * 10 + 1; })},
        {"Dup (second)", 5, byHand([](double x, double y, double) { return x - y; })},
        {"Chain", 6, byHand([](double x, double y, double) { return (x * 10 + 1) * 2 + (x - y); })},
        {"Dup (first)", 3, byHand([](double, double, double z) { return z * 3; })},
    };
    for (int area = 1; area <= 4; ++area) {
        const int32_t n = curves[area - 1].Logical;
        ASSERT_TRUE(qor::ApplyLogicalToCurve(0, area, n, LogicalSignals[static_cast<size_t>(n)].Expression, 0));
    }
    qor::AreaCount = 4;
    const qor::TCurveSlot savedSecondDup = CurveSlots[2][1];  // as a template saved now keeps it
    const auto expectCurves = [&](const std::string& when, std::initializer_list<int> areas) {
        qor::LoadAllCurveData(0);
        for (const int area : areas) {
            const std::vector<float> values = Values(CurveSlots[area][1].BufferIndex);
            const std::vector<float>& expected = curves[area - 1].Values;
            ASSERT_EQ(values.size(), expected.size()) << when << ": " << curves[area - 1].Name;
            for (size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], expected[i], 1e-4) << when << ": " << curves[area - 1].Name << " " << i;
        }
    };
    const auto numberOf = [](const std::string& expression) {
        for (int32_t n = 1; n <= qor::LogicalSignalCount; ++n)
            if (LogicalSignals[static_cast<size_t>(n)].Expression == expression) return n;
        return 0;
    };
    expectCurves("at first", {1, 2, 3, 4});

    ASSERT_TRUE(qor::DeleteLogical(0, 2, "Filt"));
    EXPECT_NE(readText(qor::LogicalsIniPath()).find("[Chain]\r\nExpr=[-1:3]*2+[-1:4]\r\n"), std::string::npos);
    EXPECT_EQ(CurveSlots[2][1].ChannelNumber, 4);
    EXPECT_EQ(CurveSlots[4][1].ChannelNumber, 2);
    expectCurves("an unrelated logical deleted", {1, 2, 3, 4});
    // The template's curve keeps the old place (now Chain's) and a name two logicals carry: it finds the
    // second "Dup" by what it took from it.
    CurveSlots[5][1] = savedSecondDup;
    qor::AreaCount = 5;
    qor::BindLogicalCurves();
    EXPECT_EQ(CurveSlots[5][1].ChannelNumber, 4);
    qor::LoadAllCurveData(0);
    EXPECT_EQ(Values(CurveSlots[5][1].BufferIndex), curves[1].Values);
    CurveSlots[5][1] = qor::TCurveSlot{};
    qor::AreaCount = 4;

    // Insert: a new logical written at the end, then moved to the front.
    qor::TLogicalIniValues early{};
    early[0] = "[7:2]*0";
    ASSERT_EQ(qor::WriteLogicalToIni(0, 0, "Early", early), 6);
    qor::ReloadLogicalsIni();
    ASSERT_TRUE(qor::MoveLogicals(0, qor::LogicalMoves(6, {6, 1, 2, 3, 4, 5})));
    EXPECT_EQ(LogicalSignals[1].Name, "Early");
    EXPECT_EQ(LogicalSignals[6].Expression, "[-1:4]*2+[-1:5]");
    expectCurves("a logical inserted before all", {1, 2, 3, 4});

    ASSERT_TRUE(qor::MoveLogicals(0, qor::LogicalMoves(6, {6, 5, 4, 3, 2, 1})));
    EXPECT_EQ(LogicalSignals[1].Expression, "[-1:3]*2+[-1:2]");
    expectCurves("the list reversed", {1, 2, 3, 4});

    // Base deleted: UsesBase and Chain (through UsesBase) compute nothing and say why; the others go on.
    const int32_t base = numberOf("[7:1]*10");
    ASSERT_GT(base, 0);
    EXPECT_EQ(qor::LogicalsReferringTo(base), std::vector<int32_t>{CurveSlots[1][1].ChannelNumber});
    ASSERT_TRUE(qor::DeleteLogical(0, base, "Base"));
    EXPECT_EQ(LogicalSignals[static_cast<size_t>(CurveSlots[1][1].ChannelNumber)].Expression, "[-1:0]+1");
    expectCurves("a named logical deleted", {2, 4});
    for (const int area : {1, 3}) {
        EXPECT_EQ(Info(CurveSlots[area][1].BufferIndex).SampleCount, 0) << area;
        const std::string caption = qor::PlainCaption(area, 1);
        EXPECT_NE(caption.find("(refers to a logical signal that does not exist)"), std::string::npos) << caption;
    }
    EXPECT_EQ(boxes_.boxes.size(), 1u) << "the names given twice are told once";
}

}  // namespace
}  // namespace qortest::datafile
