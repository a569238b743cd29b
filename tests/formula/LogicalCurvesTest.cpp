#include <random>

#include "curves/drawing/AreaLegends.h"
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
            ASSERT_TRUE(qor::DeleteLogicalSection("Stair"));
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

}  // namespace
}  // namespace qortest::datafile
