/*
 * Checks the path from force and position curves to a stiffness fit, on the synthetic calibration
 * that putStiffnessArea places in the global curve model. StiffnessRegression selects the loaded
 * sample range and collects the four value arrays and their correlations, and FitStiffnessSide
 * then fits one side from that result. The linear fit is compared with numpy when it is installed.
 * The model is global, so the fixture resets it before each test.
 */
#include "mill/stiffness/StiffnessTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "datasources/MessageBoxHook.h"
#include "main/NumpyOracle.h"
#include "main/TestSupport.h"
#include "mill/StiffnessArea.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/UnitLang.h"

using namespace qor;

namespace {

class StiffnessTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCurveModel();
        InitLanguageTexts();
        CurrentLang = 0;
    }
};

TEST_F(StiffnessTraceTest, StretchRangeOfTheForcesAndOfTheStatusCurve) {
    qortest::putStiffnessArea(1);
    TStiffnessRange r = StiffnessRegression(1, TStiffnessExpression::Linear, 2500);
    EXPECT_EQ(r.Start, 100);
    EXPECT_EQ(r.End, 181);  // the first sample below
    EXPECT_TRUE(r.Fitted);
    EXPECT_FALSE(r.Diameters[0].has_value());  // no diameter curves: nothing carried over
    // Times count in days: sample 100 at a period of 1000 ms is 100 s after the start, which is
    // 100 / 86400 of a day.
    EXPECT_DOUBLE_EQ(r.StartTime, 45000 + 100.0 / 86400);

    // Loaded to the end of the view: the range ends at the last shown sample.
    for (int slot : {1, 3}) CurveBufferInfos[20 + slot].LastDrawnIndex = 150;
    r = StiffnessRegression(1, TStiffnessExpression::Linear, 2500);
    EXPECT_EQ(r.End, 150);

    // A status bit curve that is 1 on 50..120 narrows the range to the loaded samples within it.
    for (int slot : {1, 3}) CurveBufferInfos[20 + slot].LastDrawnIndex = qortest::kStiffnessSamples - 1;
    std::vector<float> status(qortest::kStiffnessSamples, 0.0f);
    for (int i = 50; i <= 120; ++i) status[i] = 1;
    // Buffer 25 follows the area * 20 + slot numbering of putStiffnessArea for slot 5. The curves
    // are counted again afterwards, since the area was last counted with four.
    EnsureCurveBufferIndex(25);
    CurveValues[25] = status;
    TCurveSlot& s = CurveSlots[1][5];
    s.ConnectionNumber = 1, s.ChannelNumber = 25, s.ValueKind = kValueKindBit, s.BufferIndex = 25;
    CurveBufferInfos[25].SampleCount = qortest::kStiffnessSamples;
    CurveBufferInfos[25].LastDrawnIndex = qortest::kStiffnessSamples - 1;
    CountAreaCurves();
    r = StiffnessRegression(1, TStiffnessExpression::Linear, 2500);
    EXPECT_EQ(r.Start, 100);
    EXPECT_EQ(r.End, 121);  // the status range ends at the first sample after it
    std::fill(CurveValues[25].begin(), CurveValues[25].end(), 0.0f);
    EXPECT_FALSE(StiffnessRegression(1, TStiffnessExpression::Linear, 2500).Fitted);

    // Exactly six samples are not fitted.
    std::fill(CurveValues[25].begin(), CurveValues[25].end(), 0.0f);
    // The five ones on 100..104 end the range at 105, the first sample after them. Counting that
    // end sample too makes six, which is still too few for a fit.
    for (int i = 100; i <= 104; ++i) CurveValues[25][i] = 1;
    r = StiffnessRegression(1, TStiffnessExpression::Linear, 2500);
    EXPECT_EQ(r.End - r.Start, 5);
    EXPECT_FALSE(r.Fitted);
}

TEST_F(StiffnessTraceTest, AreaChecksAndShortNames) {
    qortest::putStiffnessArea(1);
    EXPECT_EQ(StiffnessAreaCheck(1), "");
    AreaSettings[1].StandardTimeView = 0;
    EXPECT_EQ(StiffnessAreaCheck(1), "1 area, Please switch to time view mode!");
    AreaSettings[1].StandardTimeView = 1;
    CurveSlots[1][3].ValueKind = kValueKindText;
    EXPECT_EQ(StiffnessAreaCheck(1), "1 area, Curve type is error, the other beside 5 should be analog!");
    EXPECT_EQ(StiffnessAreaCheck(2), "2 area curve number is less than 4!");
    for (int t : {0, 6, 10, 11, 18, 19}) EXPECT_TRUE(IsAnalogSlotType(static_cast<uint8_t>(t))) << t;
    for (int t : {7, 9, 12, 17, 20, 255}) EXPECT_FALSE(IsAnalogSlotType(static_cast<uint8_t>(t))) << t;

    // The name is built from the first two characters, the given letter and the sides found in the
    // curve name. "PosDs" contains "os" as well as "Ds", which is why the next result ends in
    // "osds".
    EXPECT_EQ(NameCalc("f", "F3[PI]FcyOs"), "F3fos");
    EXPECT_EQ(NameCalc("S", "F1[PI]PosDs"), "F1Sosds");
    EXPECT_EQ(NameCalc("f", "W_w"), "W_fws");
    EXPECT_EQ(
        StiffnessReportName("Trace", TStiffnessExpression::Polynomial, EncodeDateTime(2024, 1, 5, 9, 30, 12)),
        "Trace[polynomial] 20240105_093012");
}

TEST_F(StiffnessTraceTest, LinearFitMatchesPolyfitAndCorrcoef) {
    qortest::putStiffnessArea(1);
    const TStiffnessRange r = StiffnessRegression(1, TStiffnessExpression::Linear, 2500);
    ASSERT_TRUE(r.Fitted);
    // The last argument picks the side, 0 for Os and 1 for Ds. Coefficients come in rising order,
    // constant first and slope second, the reverse of polyfit, so the comparisons below cross the
    // indexes.
    const TSideFit os = FitStiffnessSide(r, TStiffnessExpression::Linear, 0);
    const TSideFit ds = FitStiffnessSide(r, TStiffnessExpression::Linear, 1);
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy/scipy missing (python3-numpy, python3-scipy)";
    std::vector<double> input;
    // The values go out sample by sample in the order Os force, Os position, Ds force, Ds
    // position, which reshape(-1,4) turns into the columns used in the script.
    for (size_t i = 0; i < r.Arrays[0].size(); ++i)
        for (int k = 0; k < 4; ++k) input.push_back(r.Arrays[k][i]);
    const std::vector<double> expected = qortest::runNumpy(
        "p = x.reshape(-1,4)\n"
        "y = np.concatenate([np.polyfit(p[:,1], p[:,0], 1), np.polyfit(p[:,3], p[:,2], 1),"
        " [np.corrcoef(p[:,0], p[:,1])[0,1], np.corrcoef(p[:,2], p[:,3])[0,1]]])",
        input);
    ASSERT_EQ(expected.size(), 6u);
    EXPECT_NEAR(os[1], expected[0], 1e-3 * std::fabs(expected[0]));         // k
    // The constant gets an absolute allowance besides the relative one, because a relative
    // tolerance alone shrinks to nothing for a value near 0.
    EXPECT_NEAR(os[0], expected[1], 1e-3 * std::fabs(expected[1]) + 1e-3);  // b
    EXPECT_NEAR(ds[1], expected[2], 1e-3 * std::fabs(expected[2]));
    EXPECT_NEAR(ds[0], expected[3], 1e-3 * std::fabs(expected[3]) + 1e-3);
    EXPECT_NEAR(r.ROs, expected[4], 1e-9);
    EXPECT_NEAR(r.RDs, expected[5], 1e-9);
}

}  // namespace
