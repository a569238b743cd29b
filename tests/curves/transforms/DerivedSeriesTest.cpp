/*
 * Checks the series computed from a curve's samples: smoothing and derivation filters,
 * acceleration, integral and energy chart. A test adds curves, sets a mode flag and its parameters
 * in AreaSettings, runs the matching Compute function and compares DerivedCurveValues with values
 * worked out by hand or by scipy. The parameter fields are shared between modes, so AlignLevel is
 * a time constant for the filters but belongs to the integral elsewhere.
 */
#include "curves/statistics/StatisticsSettingsDialog.h"
#include "curves/transforms/DerivedSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curves/PanelTestModel.h"
#include "main/NumpyOracle.h"

namespace {

using namespace qor;
using qortest::addTestCurve;
using qortest::numberCurve;

class DerivedSeriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        OnlineTimeSpan = 0;  // the series are as long as the samples
    }
    // OnlineTimeSpan is a global, so it is put back for tests that run later in the same program.
    void TearDown() override { OnlineTimeSpan = 600000; }

    // Returns a reference into the global store, so a later call sees what the latest compute
    // wrote.
    static const std::vector<float>& derived(int area, int slot) {
        return DerivedCurveValues[static_cast<size_t>(CurveSlots[area][slot].BufferIndex)];
    }
};

TEST_F(DerivedSeriesTest, FiltersOnAUnitStep) {
    const std::vector<float> step = {0, 1, 1, 1, 1};
    struct TCase {
        // A pointer to member lets one loop switch on a different mode flag per case.
        uint8_t TAreaSettings::*Flag;
        float T1, TD, KP;
        // With a 10 ms period and T1 = 100 a step closes a tenth of the remaining gap: 0.1, then
        // 0.1 + 0.09 = 0.19. The derivation jumps to TD / T1 = 2 and decays by 0.9. With both
        // times 0 and KP = 2, the third case starts at the input 1 and swings around 2 without
        // settling. Expected may be shorter than Input; only its entries are compared.
        std::vector<float> Input, Expected;
    } cases[] = {
        {&TAreaSettings::SmoothingView, 100, 0, 0, step, {0, 0.1f, 0.19f, 0.271f}},
        {&TAreaSettings::DerivationView, 100, 200, 0, step, {0, 2.0f, 1.8f, 1.62f}},
        {&TAreaSettings::SmoothingDerivationView, 0, 0, 2, {1, 1, 1, 1, 1}, {1, 3, 1, 3, 1}},
        {&TAreaSettings::SmoothingView, 0, 0, 0, step, step},  // T1 = 0 (from a template): a plain copy
    };
    for (const TCase& c : cases) {
        qortest::resetPanelModel();
        const int slot = addTestCurve(1, numberCurve(c.Input).period(10));
        AreaSettings[1].*c.Flag = 1;
        AreaSettings[1].AlignLevel = c.T1;
        AreaSettings[1].ModeParam2 = c.TD;
        AreaSettings[1].ModeParam3 = c.KP;
        ComputeFilterCurves(1);
        for (size_t j = 0; j < c.Expected.size(); ++j)
            EXPECT_NEAR(derived(1, slot)[j], c.Expected[j], 1e-6) << j;
    }
}

TEST_F(DerivedSeriesTest, SmoothingMatchesScipyLfilter) {
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
    std::vector<float> x(400);
    // x[0] stays 0, so the filter's start agrees with lfilter, which begins from a zero state.
    for (size_t j = 1; j < x.size(); ++j) x[j] = static_cast<float>(std::sin(0.05 * j * j) * 10 + (j % 13));
    const int slot = addTestCurve(1, numberCurve(x).period(10));
    AreaSettings[1].SmoothingView = 1;
    AreaSettings[1].AlignLevel = 100;
    ComputeFilterCurves(1);
    // The coefficients are period / T1 = 10 / 100 = 0.1 and 1 - 0.1 = 0.9.
    const std::vector<double> expected =
        qortest::runNumpy("y = signal.lfilter([0.1], [1, -0.9], x)", std::vector<double>(x.begin(), x.end()));
    ASSERT_EQ(expected.size(), x.size());
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(derived(1, slot)[j], expected[j], 1e-4) << j;
}

TEST_F(DerivedSeriesTest, AccelerationAndIntegral) {
    const int ramp = addTestCurve(1, numberCurve({0, 5, 10, 15, 20}).period(2));
    AreaSettings[1].Acceleration = 1;
    // Filled with 9 beforehand so that an entry left unwritten can be told from a computed one.
    // The others are (5 - 0) / 2 = 2.5.
    DerivedCurveValues[static_cast<size_t>(CurveSlots[1][ramp].BufferIndex)] = {9, 9, 9, 9, 9};
    ComputeAcceleration(1);
    EXPECT_EQ(derived(1, ramp), (std::vector<float>{2.5f, 2.5f, 2.5f, 2.5f, 9}));  // the last is not written

    qortest::resetPanelModel();
    const int first = addTestCurve(1, numberCurve(std::vector<float>(8, 3)).period(1000));
    const int other = addTestCurve(1, qortest::bitCurve({0, 1, 1}).period(1000));
    AreaSettings[1].IntegralFirstCurve = 1;
    AreaSettings[1].AlignLevel = 1;
    ComputeIntegral(1);
    // A step adds 3 * 1 s, starting from 0 at the first sample.
    EXPECT_EQ(derived(1, first), (std::vector<float>{0, 3, 6, 9, 12, 15, 18, 21}));
    // The second curve comes out as its own samples; an integral would end in 2.
    EXPECT_EQ(derived(1, other), (std::vector<float>{0, 1, 1}));
    ShowX1X2 = 1;
    CurveSlots[1][first].CursorSample1 = 4;
    ComputeIntegral(1);
    // Entries up to and including the cursor sample 4 are 0, and summing starts with sample 5.
    EXPECT_EQ(derived(1, first), (std::vector<float>{0, 0, 0, 0, 0, 3, 6, 9}));
    CurveSlots[1][first].CursorSample1 = -7;  // a cursor left of the data starts at the first sample
    ComputeIntegral(1);
    EXPECT_EQ(derived(1, first)[1], 3);
    // TearDown does not restore this global.
    ShowX1X2 = 0;
}

TEST_F(DerivedSeriesTest, EnergyChartSumsOneReferenceCycle) {
    // Reference: falls for five samples and rises for five, twice; valleys at 0 (start), 10 and 20.
    std::vector<float> r;
    for (int cycle = 0; cycle < 3; ++cycle)
        for (float v : {5.f, 4.f, 3.f, 2.f, 1.f, 0.f, 1.f, 2.f, 3.f, 4.f}) r.push_back(v);
    r.push_back(5);
    std::vector<float> x(r.size());
    for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(i % 7);
    // The curve added first is the reference. Its slot is not kept, as only the second curve's
    // series is checked.
    addTestCurve(1, numberCurve(r).period(1));
    const int slot = addTestCurve(1, numberCurve(x).numbered(2).period(1));
    AreaSettings[1].EnergyChart = 1;
    ComputeEnergyChart(1);
    const std::vector<float>& y = derived(1, slot);
    // The first window that is a valley begins at i = 0; the next at i = 10: from then on the samples show
    // |sum over i = 0..9 of (r[i+6] - r[i+5]) x[i+5]|.
    float cycle = 0;
    // The reference rises for i = 0 to 4, adding x = 5, 6, 0, 1, 2 (14), and falls for i = 5 to 9,
    // subtracting 3, 4, 5, 6, 0 (18). The sum is -4, so the chart shows 4.
    for (size_t i = 0; i < 10; ++i) cycle += (r[i + 6] - r[i + 5]) * x[i + 5];
    // The total appears only once the cycle is complete: the window beginning at i = 10 writes
    // sample 15, and samples 5 to 14 stay 0.
    for (size_t i = 5; i < 15; ++i) EXPECT_EQ(y[i], 0) << i;
    EXPECT_EQ(y[15], std::fabs(cycle));
    EXPECT_EQ(y[0], 0);

    // A constant reference is a valley everywhere: every sample 0. A short curve computes nothing.
    qortest::resetPanelModel();
    addTestCurve(1, numberCurve(std::vector<float>(30, 2)).period(1));
    const int flat = addTestCurve(1, numberCurve(std::vector<float>(30, 4)).numbered(2).period(1));
    const int shortCurve = addTestCurve(1, numberCurve(std::vector<float>(10, 4)).numbered(3).period(1));
    AreaSettings[1].EnergyChart = 1;
    ComputeEnergyChart(1);
    for (float v : derived(1, flat)) EXPECT_EQ(v, 0);
    // The series still has one entry per sample, all 0.
    EXPECT_EQ(derived(1, shortCurve), std::vector<float>(10, 0));
}

}  // namespace
