/*
 * Checks the spectrum and filter results of one display area against signals whose transform is
 * known in closed form. A test puts curves into the global panel model, sets mode fields in
 * AreaSettings, calls ComputeAreaTransforms and then reads the stores or GetTransformedValue. The
 * stores are indexed by a curve's BufferIndex, not by its slot. Some tests write the bins
 * themselves and skip the compute step, so that the display formulas are tested apart from the
 * transform. Because the model, view and settings are globals, the fixture resets state around the
 * tests.
 */
#include "curves/TransformSeriesHook.h"
#include "curves/transforms/AreaTransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "curves/PanelTestModel.h"

namespace {

using namespace qor;
using qortest::addTestCurve;
using qortest::bufferOf;
using qortest::numberCurve;

// Spelled out because M_PI is not part of standard C++.
constexpr double kPi = 3.14159265358979323846;

// Sample i lies at i * periodMs milliseconds, hence the division by 1000 for a frequency in Hz: at
// 1 ms and 20 Hz, sample 50 completes the first cycle. The phase is in degrees. The count must not
// be negative, since it is cast to size_t.
std::vector<float> sine(int count, double periodMs, double hz, double amplitude, double phaseDeg = 0,
                        double offset = 0) {
    std::vector<float> v(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        v[static_cast<size_t>(i)] = static_cast<float>(
            offset + amplitude * std::sin(2 * kPi * hz * i * periodMs / 1000 + phaseDeg * kPi / 180));
    return v;
}

class AreaTransformsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qortest::resetPanelModel();
        ResetAreaTransforms();
        // Times are in days, so milliseconds are divided by kMsPerDay. This comes after the model
        // reset because it builds on ViewBeginTime.
        ViewEndTime = ViewBeginTime + 1000.0 / kMsPerDay;  // one second shown
    }
    void TearDown() override { ResetAreaTransforms(); }

    // Area 1 in the amplitude view with the spectrum mode.
    void amplitudeView(uint8_t mode = kSpectrumPlain) {
        AreaSettings[1].FftAmplitude = 1;
        AreaSettings[1].SpectrumMode = mode;
    }
};

TEST_F(AreaTransformsTest, WindowLengthFrequenciesAndMirrorBins) {
    // 1 ms period, 1000 ms shown: 2000 samples are taken, N = 1024, the top of the spectrum is 500 Hz.
    const int m = 40;
    // 40 whole cycles fit into the 1024 samples, so nothing leaks into neighbouring bins; only
    // thus can bin 43 be expected to be 0 below.
    const double hz = m * 1000.0 / 1024;  // exactly on bin 40
    const int slot = addTestCurve(1, numberCurve(sine(5000, 1, hz, 2.5)).period(1));
    amplitudeView();
    ComputeAreaTransforms(1);
    const TCurveBufferInfo& info = bufferOf(1, slot);
    EXPECT_EQ(info.SpectrumLength, 1024);
    EXPECT_DOUBLE_EQ(info.SpectrumSpan, 500.0);
    EXPECT_EQ(AreaSettings[1].FftPointsShown, 512);
    const std::vector<float>& f = SpectrumFrequencies[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)];
    // Lines are 1000 / 1024 = 0.977 Hz apart, so the last one shown, 511, is at about 499 Hz, just
    // under the 500 Hz span.
    EXPECT_FLOAT_EQ(f[511], static_cast<float>(511 * 1000.0 / 1024));
    // Bin k mirrors bin N - k: the same frequency, the same amplitude; the last bin is not 0 Hz.
    EXPECT_FLOAT_EQ(f[1024 - m], f[m]);
    EXPECT_FLOAT_EQ(f[1023], f[1]);
    EXPECT_FLOAT_EQ(f[0], 0);
    EXPECT_NEAR(GetTransformedValue(1, slot, m), 2.5, 1e-4);
    EXPECT_NEAR(GetTransformedValue(1, slot, 1024 - m), 2.5, 1e-4);
    EXPECT_NEAR(GetTransformedValue(1, slot, m + 3), 0, 1e-4);
    EXPECT_DOUBLE_EQ(XRangeLow, static_cast<double>(FftMaskFrequency));
    EXPECT_DOUBLE_EQ(XRangeHigh, 500.0);
    // Out of range indexes give 0.
    EXPECT_EQ(GetTransformedValue(1, slot, -1), 0);
    EXPECT_EQ(GetTransformedValue(1, slot, 5000), 0);
}

TEST_F(AreaTransformsTest, LengthsPhasesAndDb) {
    const std::vector<std::pair<int64_t, int32_t>> lengths = {
        {-5, 1}, {0, 1}, {1, 2}, {2, 2}, {3, 4}, {1023, 1024}, {1024, 1024}, {2000, 1024}};
    // The pairs agree with the largest power of two not above count + 1: 3 gives 4 and 1023 gives
    // 1024, but 2 stays 2. Counts of 0 or less give 1, so a length is never 0.
    for (const auto& [count, n] : lengths) EXPECT_EQ(TransformLength(count), n) << count;

    // Angles are expected in 0 to 360 degrees, not atan2's -180 to 180: (0, -1) is 270, not -90.
    // The zero vector, which has no direction, gives 0.
    const struct {
        double Re, Im, Degrees;
    } phases[] = {{0, 1, 90}, {0, -1, 270}, {-1, 0, 180}, {1, -1, 315}, {0, 0, 0}, {1, 1, 45}, {-1, -1, 225}};
    for (const auto& p : phases)
        EXPECT_NEAR(PhaseDegrees(p.Re, p.Im), p.Degrees, 1e-9) << p.Re << "," << p.Im;

    // dB of a bin of magnitude N/2 is 0, of a zero bin 0.
    const int slot = addTestCurve(1, numberCurve({1, 2, 3}).period(1));
    const size_t b = static_cast<size_t>(CurveSlots[1][slot].BufferIndex);
    // Length and bins are set by hand: N = 8 makes the reference magnitude N/2 = 4. Bin 2 has
    // magnitude 5, so it shows 20 * log10(5 / 4), about 1.94 dB. Bin 1 would be minus infinity
    // without its special case.
    CurveBufferInfos[b].SpectrumLength = 8;
    SpectrumBins[b] = {{0, 4}, {0, 0}, {3, 4}};
    AreaSettings[1].FftDb = 1;
    EXPECT_NEAR(GetTransformedValue(1, slot, 0), 0, 1e-6);
    EXPECT_EQ(GetTransformedValue(1, slot, 1), 0);
    EXPECT_NEAR(GetTransformedValue(1, slot, 2), 20 * std::log10(5.0 / 4), 1e-5);
}

TEST_F(AreaTransformsTest, SpectrumEvaluationsGiveFlatLines) {
    const double hz = 30 * 1000.0 / 1024;
    struct TCase {
        uint8_t Mode;
        double Expected;
    } cases[] = {{kSpectrumFundamentalAmplitude, 1.5},
                 {kSpectrumFundamentalFrequency, hz},
                 {kSpectrumHalfPeakToPeak, 1.5}};
    for (const TCase& c : cases) {
        qortest::resetPanelModel();
        ViewEndTime = ViewBeginTime + 1000.0 / kMsPerDay;
        // The offset of 7 puts a large value into bin 0. The fundamental must still be found at
        // bin 30, and half the peak to peak is (8.5 - 5.5) / 2 = 1.5.
        const int slot = addTestCurve(1, numberCurve(sine(5000, 1, hz, 1.5, 0, 7)).period(1));
        amplitudeView(c.Mode);
        ComputeAreaTransforms(1);
        // These modes yield one number per curve, so distant bins must read the same.
        for (int k : {0, 100, 511})
            EXPECT_NEAR(GetTransformedValue(1, slot, k), c.Expected, 2e-3) << int(c.Mode) << " bin " << k;
    }

    // Two sines of one frequency, 270 degrees apart: a difference of 90.
    qortest::resetPanelModel();
    ViewEndTime = ViewBeginTime + 1000.0 / kMsPerDay;
    const int s1 = addTestCurve(1, numberCurve(sine(5000, 1, hz, 1)).period(1));
    // The angle is taken the short way round, 360 - 270 = 90, and both curves show it. The
    // differing amplitudes must not matter.
    const int s2 = addTestCurve(1, numberCurve(sine(5000, 1, hz, 2, 270)).numbered(2).period(1));
    amplitudeView(kSpectrumPhaseDifference);
    ComputeAreaTransforms(1);
    EXPECT_NEAR(GetTransformedValue(1, s1, 5), 90, 1e-3);
    EXPECT_NEAR(GetTransformedValue(1, s2, 5), 90, 1e-3);
}

TEST_F(AreaTransformsTest, PsdAndMeanFrequencyFollowThePower) {
    const int slot = addTestCurve(1, numberCurve({1}).period(2));
    const size_t b = static_cast<size_t>(CurveSlots[1][slot].BufferIndex);
    CurveBufferInfos[b].SpectrumLength = 4;
    SpectrumBins[b] = {{2, 0}, {0, 2}, {0, 0}, {4, 0}};
    SpectrumFrequencies[b] = {0, 10, 20, 10};
    amplitudeView(kSpectrumPsd);
    // With |c| = 2, N = 4 and a period of 2 the result is 1.
    EXPECT_FLOAT_EQ(GetTransformedValue(1, slot, 1), 2 * 4.0f / 4 / 2);  // 2 |c|^2 / (N/2)^2 / T
    AreaSettings[1].SpectrumMode = kSpectrumMeanFrequency;
    // Power 1, 1, 0, 4 at 0, 10, 20, 10 Hz: means 0, 5, 5, 50/6; asked in any order.
    for (int k : {3, 0, 1, 2, 3, 1}) {
        // Entry k is the power-weighted mean over bins 0 to k; for k = 3 it is (1*0 + 1*10 + 0*20
        // + 4*10) / 6. The loop starts at 3, jumps back and repeats bins, so a sum carried from
        // one call to the next must not show in the result.
        const float expected[] = {0, 5, 5, 50.0f / 6};
        EXPECT_FLOAT_EQ(GetTransformedValue(1, slot, k), expected[k]) << k;
    }
}

TEST_F(AreaTransformsTest, FiltersKeepTheSignalReal) {
    // 20 Hz + 100 Hz; the band 50..150 Hz keeps only the second, as a real signal in the time domain.
    std::vector<float> a = sine(5000, 1, 20, 1), b = sine(5000, 1, 100, 0.5);
    for (size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    const int slot = addTestCurve(1, numberCurve(a).period(1));
    AreaSettings[1].FftBandPass = 1;
    // AlignLevel is the lower band edge and ModeParam2 the upper one, in Hz.
    AreaSettings[1].AlignLevel = 50;
    AreaSettings[1].ModeParam2 = 150;
    ComputeAreaTransforms(1);
    // In the filter modes this store holds time samples instead of spectrum bins. The name is a
    // reference, so the checks after the second compute read the new result through it; that needs
    // the outer container to keep its elements in place.
    const TComplexArray& y = SpectrumBins[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)];
    double worstImag = 0, energy = 0;
    for (int k = 0; k < 1024; ++k) {
        worstImag = std::max(worstImag, std::fabs(y[k].im));
        energy += y[k].re * y[k].re;
    }
    // The result is real only if a bin and its mirror N - k are kept or dropped together.
    EXPECT_LT(worstImag, 1e-9);
    // The tolerance is wide because 100 Hz falls at bin 102.4, between two lines, so some of its
    // energy leaks past the band edges.
    EXPECT_NEAR(std::sqrt(energy / 1024), 0.5 / std::sqrt(2.0), 0.03);  // RMS of the kept sine
    EXPECT_DOUBLE_EQ(FilterTimes[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)][2],
                     ViewBeginTime + 2 / kMsPerDay);

    // The statistics read the same stores through their hook.
    const int buffer = CurveSlots[1][slot].BufferIndex;
    const TTransformSeries series = TransformSeriesOf(buffer);
    EXPECT_EQ(series.BinCount, 1024u);
    EXPECT_EQ(series.FilterTimeCount, 1024u);
    EXPECT_EQ(series.Bins[7].real(), y[7].re);
    double re = 0, im = 0;
    // Valid indexes run from 0 to 1023; outside them the call returns false.
    EXPECT_TRUE(FilteredSample(buffer, 1023, re, im));
    EXPECT_EQ(re, y[1023].re);
    EXPECT_FALSE(FilteredSample(buffer, 1024, re, im));
    EXPECT_FALSE(FilteredSample(buffer, -1, re, im));

    // A low pass below the first line keeps only the mean.
    AreaSettings[1].FftBandPass = 0;
    AreaSettings[1].FftLowPass = 1;
    // The first line is at 0.977 Hz, so a limit of 0.5 Hz passes bin 0 alone.
    AreaSettings[1].AlignLevel = 0.5f;
    CurveValues[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)] = sine(5000, 1, 20, 1, 0, 3);
    ComputeAreaTransforms(1);
    for (int k : {0, 300, 1023}) {
        // The window holds 20.48 cycles; the unfinished one shifts the mean by about 0.015, hence
        // the tolerance.
        EXPECT_NEAR(y[k].re, 3, 0.05) << k;
        EXPECT_NEAR(y[k].im, 0, 1e-9) << k;
    }
}

TEST_F(AreaTransformsTest, RefusalsLeaveTheStoresOrGiveOneBin) {
    const int slot = addTestCurve(1, numberCurve(sine(5000, 1, 10, 1)).period(1));
    const int text = addTestCurve(1, qortest::textCurve({"a", "b"}));
    amplitudeView();
    TimeAxisActive = false;
    ComputeAreaTransforms(1);
    // Length 0 means that the call left the store as it was; a computed but empty view gives 1
    // instead, as below.
    EXPECT_EQ(bufferOf(1, slot).SpectrumLength, 0);
    TimeAxisActive = true;
    TransformBusy = true;
    ComputeAreaTransforms(1);
    EXPECT_EQ(bufferOf(1, slot).SpectrumLength, 0);
    TransformBusy = false;

    // An empty, undefined or past-the-end view: one bin and no span, never a negative count.
    for (double end : {ViewBeginTime, std::nan(""), ViewBeginTime - 1}) {
        ViewEndTime = end;
        ComputeAreaTransforms(1);
        EXPECT_EQ(bufferOf(1, slot).SpectrumLength, 1);
        EXPECT_EQ(bufferOf(1, slot).SpectrumSpan, 0);
    }
    // The curve covers 5000 samples of 1 ms, so 10 seconds after the data begin no sample is left.
    ViewBeginTime = DataBeginTime + 10.0 / 86400;  // after the last sample
    ViewEndTime = ViewBeginTime + 1000.0 / kMsPerDay;
    ComputeAreaTransforms(1);
    EXPECT_EQ(bufferOf(1, slot).SpectrumLength, 1);
    EXPECT_EQ(SpectrumBins[static_cast<size_t>(CurveSlots[1][slot].BufferIndex)][0], (TComplex{0, 0}));
    EXPECT_EQ(bufferOf(1, text).SpectrumLength, 0) << "text curves are not transformed";
    // The flag must be released on the early ways out too, or later calls would be refused.
    EXPECT_FALSE(TransformBusy);
}

TEST_F(AreaTransformsTest, TimeStampedWindowFollowsTheAreaWindow) {
    RealtimeDataMode = true;
    const int slot = addTestCurve(1, numberCurve(sine(100, 10, 5, 1)).period(10));
    const size_t b = static_cast<size_t>(CurveSlots[1][slot].BufferIndex);
    CurveTimes[b].resize(100);
    // In this mode the window is found through the samples' own times, here 10 ms apart.
    for (int i = 0; i < 100; ++i) CurveTimes[b][static_cast<size_t>(i)] = DataBeginTime + i * 10 / kMsPerDay;
    AreaSettings[1].AreaViewBegin = CurveTimes[b][20];
    AreaSettings[1].AreaViewEnd = CurveTimes[b][52] + 1e-12;
    AreaSettings[1].FftLowPass = 1;
    // The limit is far above the 50 Hz top of a 10 ms curve.
    AreaSettings[1].AlignLevel = 1e6f;  // keeps everything: the window comes back as it was
    ComputeAreaTransforms(1);
    RealtimeDataMode = false;
    // Both ends count, 52 - 20 + 1 = 33, and the transform takes the first 32 of them.
    EXPECT_EQ(bufferOf(1, slot).SpectrumLength, 32);  // samples 20..52: C = 33
    EXPECT_DOUBLE_EQ(FilterTimes[b][0], CurveTimes[b][20]);
    // Output 5 is sample 20 + 5.
    EXPECT_NEAR(SpectrumBins[b][5].re, CurveValues[b][25], 1e-6);
}

}  // namespace
