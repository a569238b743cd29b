/*
 * Checks FIR filter design by windowed ideal responses against hand-worked fractions, numpy and
 * scipy. The steps pass their data through global arrays and must run in order: FirIdealImpulse
 * fills FirIdealTaps, ApplyWindow derives FirWindowTaps and FirTaps, and FirAmplitudeResponse
 * turns FirTaps into dB and phase columns. Each design overwrites the one before it, so a test
 * copies what it needs later. The length search instead starts from SchemePoints and leaves its
 * answer in FirOrder.
 */
#include "analysis/FirDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/NumpyOracle.h"

namespace {

using namespace qor;

class FirDesignTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFirDesign(); }
    void TearDown() override { ResetFirDesign(); }

    static std::vector<float> window(int kind, int n) {
        // Every ideal tap is set to 1, so nothing left by an earlier design can enter the values
        // read back.
        FirIdealTaps.fill(1);
        ApplyWindow(kind, n);
        return {FirWindowTaps.begin(), FirWindowTaps.begin() + n};
    }
    static void expectNear(const std::vector<float>& actual, const std::vector<double>& expected,
                           double tolerance, const std::string& what) {
        // A failed ASSERT leaves only this helper: it keeps the loop from reading past the shorter
        // list, but the calling test goes on.
        ASSERT_EQ(actual.size(), expected.size()) << what;
        for (size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
    }
};

TEST_F(FirDesignTest, LengthSearchOfTheDefaultSchemes) {
    struct TCase {
        float StopHz;
        int Order;
    } cases[] = {{62, 63}, {75, 31}};
    for (const TCase& c : cases) {
        // Points 3 and 4 are the pass and stop corners. The narrow step from 50 to 62 Hz needs 63
        // taps, the wider one to 75 Hz only 31.
        SchemePoints[3] = {0, 0, 50, -3};
        SchemePoints[4] = {0, 0, c.StopHz, -30};
        RunFirOrderSearch();
        EXPECT_EQ(FirOrder, c.Order) << c.StopHz << " Hz";
    }
    // A stop band 60 dB down right next to the pass band cannot be had within 10 dB up to 97 taps.
    SchemePoints[3] = {0, 0, 50, -3};
    SchemePoints[4] = {0, 0, 51, -60};
    RunFirOrderSearch();
    // An order of 0 means that no length fits, so it must not be taken as a tap count.
    EXPECT_EQ(FirOrder, 0);
}

TEST_F(FirDesignTest, FoldedAndPlainWindowsOfFivePoints) {
    // Parzen rises as (2i + 1) / 6 and Welch as its squares 1, 9, 25 over 30; both mirror the
    // first half and peak at 5/6, not at 1.
    expectNear(window(kFirParzen, 5), {1 / 6.0, 3 / 6.0, 5 / 6.0, 3 / 6.0, 1 / 6.0}, 1e-7, "Parzen");
    expectNear(window(kFirWelch, 5), {1 / 30.0, 9 / 30.0, 25 / 30.0, 9 / 30.0, 1 / 30.0}, 1e-7, "Welch");
    expectNear(window(kFirBartlett, 5), {0, 0.5, 1, 0.5, 0}, 1e-7, "Bartlett");
    expectNear(window(kFirRectangular, 5), {1, 1, 1, 1, 1}, 0, "Rectangular");
    const std::vector<float> gauss = window(kFirGaussian, 7);
    // The exponent is -5 at the ends but -5/49 in the middle, so the centre tap is about 0.903.
    EXPECT_FLOAT_EQ(gauss[3], std::exp(-5.0f / 49));
    EXPECT_FLOAT_EQ(gauss[0], std::exp(-5.0f));
    EXPECT_FLOAT_EQ(gauss[1], gauss[5]);
    EXPECT_EQ(BesselI0(0), 1);
}

TEST_F(FirDesignTest, WindowsMatchNumpy) {
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    const int n = 21;
    std::vector<double> flat;
    for (int kind : {kFirHamming, kFirHanning, kFirBlackman, kFirBartlett, kFirKaiser})
        for (float v : window(kind, n)) flat.push_back(v);
    // The windows must come in the order of the kinds above, as only the position in the flat list
    // pairs them. The Kaiser parameter is rounded to single precision first, to match the value
    // used on this side.
    const std::vector<double> expected = qortest::runNumpy(
        "n = 21\ny = np.concatenate([np.hamming(n), np.hanning(n), np.blackman(n), np.bartlett(n), "
        "np.kaiser(n, np.float32(7.865))])");
    ASSERT_EQ(expected.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
        EXPECT_NEAR(flat[i], expected[i], 2e-7) << "window " << i / n << " [" << i % n << "]";
}

TEST_F(FirDesignTest, TapsAndResponseMatchScipy) {
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "scipy is not installed for /usr/bin/python3";
    // Ideal responses against firwin without scaling (rectangular window), and the dB response against
    // freqz of our own taps, for every type.
    struct TCase {
        int Type;
        // X is the cut-off or the lower band edge in Hz, Y the upper edge, left at 0 where the
        // type has one edge.
        float X, Y;
        std::string Firwin;
    } cases[] = {
        {kFirLowPass, 50, 0, "signal.firwin(31, 50, fs=500, window='boxcar', scale=False)"},
        {kFirHighPass, 112, 0,
         "signal.firwin(31, 112, fs=500, window='boxcar', scale=False, pass_zero=False)"},
        {kFirBandPass, 100, 150,
         "signal.firwin(31, [100, 150], fs=500, window='boxcar', scale=False, pass_zero=False)"},
        {kFirBandStop, 87, 162, "signal.firwin(31, [87, 162], fs=500, window='boxcar', scale=False)"},
    };
    const int n = 31, m = 472;
    std::vector<double> taps;  // the Hamming-windowed designs, one after the other
    std::string ideals = "y = np.concatenate([";
    for (const TCase& c : cases) {
        FirIdealImpulse(c.Type, 500, n, c.X, c.Y);
        ApplyWindow(kFirHamming, n);
        // The next design overwrites FirTaps, so the taps are copied out here for the single
        // Python run.
        taps.insert(taps.end(), FirTaps.begin(), FirTaps.begin() + n);
        ideals += c.Firwin + ",";
    }
    // One Python run: the four ideal responses, then the four dB responses of our taps.
    const std::vector<double> expected =
        qortest::runNumpy(ideals +
                              "])\nfor t in x.reshape(4, 31):\n"
                              "    w, h = signal.freqz(t, worN=np.pi * np.arange(472) / 472)\n"
                              "    y = np.concatenate([y, 20 * np.log10(np.abs(h))])",
                          taps);
    // Four types with 31 taps and 472 dB columns each make 4 x 503 = 2012 numbers.
    ASSERT_EQ(expected.size(), 4u * (n + m));
    for (size_t t = 0; t < 4; ++t) {
        const TCase& c = cases[t];
        // The first loop left only the last design in the globals, so each one is computed again.
        FirIdealImpulse(c.Type, 500, n, c.X, c.Y);
        // A rectangular window is all ones, which makes FirTaps the ideal response that firwin
        // gives unscaled.
        ApplyWindow(kFirRectangular, n);
        expectNear({FirTaps.begin(), FirTaps.begin() + n},
                   {expected.begin() + t * n, expected.begin() + (t + 1) * n}, 2e-6,
                   "type " + std::to_string(c.Type));
        ApplyWindow(kFirHamming, n);
        FirAmplitudeResponse(n, m, true);
        // The dB blocks follow the 4 x 31 = 124 taps; type 1 starts at 124 + 472 = 596.
        const double* db = expected.data() + 4 * n + t * m;
        for (int i = 0; i < m; ++i) {
            if (db[i] <= -90) continue;  // deep nulls: single precision says little there
            EXPECT_NEAR(FirAmplitudeDb[i], db[i], 0.01) << "type " << c.Type << " column " << i;
        }
    }
    // A band stop passes both outer bands with the same sign: the centre tap is 1 - 2g + 2e.
    FirIdealImpulse(kFirBandStop, 500, 3, 87, 162);
    // With g = 162/500 = 0.324 and e = 87/500 = 0.174 the centre tap is 1 - 0.648 + 0.348 = 0.7.
    EXPECT_FLOAT_EQ(FirIdealTaps[1], 1 - 2 * (162.0f / 500) + 2 * (87.0f / 500));
}

TEST_F(FirDesignTest, LinearPhase) {
    FirIdealImpulse(kFirLowPass, 500, 11, 50, 0);
    ApplyWindow(kFirBlackman, 11);
    FirAmplitudeResponse(11, 472, true);
    EXPECT_EQ(FirPhaseDeg[0], 0);
    // Eleven symmetric taps delay by (11 - 1) / 2 = 5 samples. Column 100 of 472 gives about
    // -190.7 degrees, so the phase is not wrapped at -180.
    EXPECT_FLOAT_EQ(FirPhaseDeg[100], static_cast<float>(-5.0 * 180 * 100 / 472));
    EXPECT_FLOAT_EQ(FirPhaseMax, 0);
    // The phase falls in a straight line from 0, so the lowest value sits in the last column.
    EXPECT_FLOAT_EQ(FirPhaseMin, FirPhaseDeg[471]);
}

}  // namespace
