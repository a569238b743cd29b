/*
 * Checks the spectrum measures and the band filters at two levels: the measure functions called
 * directly on arrays, and the same work reached through formula text in the engine. The direct
 * tests feed waves whose spectrum is known, or random samples, and compare the output with worked
 * numbers or with a plain calculation from the forward transform. The engine tests put arrays into
 * a signal table under their reference text, evaluate an expression and read the resulting row
 * back. The filter results are also compared with numpy where it is installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <random>

#include "formula/FftMeasures.h"
#include "formula/FormulaEngine.h"
#include "formula/NumpyOracle.h"
#include "model/FftRoutines.h"

namespace {

using namespace qor;
using qortest::formula::HaveNumpy;
using qortest::formula::NumpyResult;
using Floats = std::vector<float>;

// With a whole number of periods over n samples the wave falls into exactly one bin and its
// mirror, so Wave(1024, 8, ...) shows up at bins 8 and 1016 and nowhere else. The angle is
// computed in double and rounded only when stored.
Floats Wave(size_t n, double periods, double phaseDegrees, bool sine) {
    Floats x(n);
    for (size_t i = 0; i < n; ++i) {
        const double angle =
            2 * std::numbers::pi * periods * static_cast<double>(i) / static_cast<double>(n) +
            phaseDegrees * std::numbers::pi / 180;
        x[i] = static_cast<float>(sine ? std::sin(angle) : std::cos(angle));
    }
    return x;
}

// The output starts at -99, a value none of the tests expects, so an entry the measure leaves
// unwritten makes a comparison fail instead of passing as 0.
Floats Measure(void (*measure)(const float*, float*, int32_t, double), const Floats& x, double periodMs = 1) {
    Floats out(x.size(), -99);
    measure(x.data(), out.data(), static_cast<int32_t>(x.size()), periodMs);
    return out;
}

TEST(FftMeasures, LengthAndUnitWaves) {
    // The transform length is the largest power of two not above the sample count: 1023 gives 512,
    // and zero or negative counts give 0.
    const std::pair<int64_t, int32_t> lengths[] = {{1000, 512}, {1023, 512}, {1024, 1024},
                                                   {1, 1},      {0, 0},      {-3, 0}};
    for (const auto& [count, n] : lengths) EXPECT_EQ(FftLength(count), n) << count;

    const Floats cosine = Wave(1024, 8, 0, false);
    const Floats amplitude = Measure(FftAmpl, cosine);
    EXPECT_NEAR(amplitude[8], 1, 1e-6);
    EXPECT_NEAR(amplitude[1016], 1, 1e-6);  // the mirror of bin 8 is bin 1024 - 8
    EXPECT_NEAR(amplitude[9], 0, 1e-6);
    EXPECT_NEAR(Measure(FftAmplMax, cosine)[0], 1, 1e-6);
    EXPECT_NEAR(Measure(FftPhase, Wave(1024, 8, 45, false))[8], 45, 1e-3);
    // A sine is a cosine 90 degrees late, and the phase is reported as 270, not as -90.
    EXPECT_NEAR(Measure(FftPhase, Wave(1024, 8, 0, true))[8], 270, 1e-3);
    Floats diff(1024);
    FftPhaseDiff(Wave(1024, 8, 0, true).data(), cosine.data(), diff.data(), 1024, 1);
    EXPECT_NEAR(diff[0], 90, 1e-3);
    // The phase difference is a single number repeated over the whole output.
    EXPECT_EQ(diff[1023], diff[0]);

    // Bin frequencies at 1 ms over 8 samples: the upper half mirrors the lower, bin 7 is not 0 Hz.
    EXPECT_EQ(Measure(FftFrequency, Floats(8, 0)), (Floats{0, 125, 250, 375, 500, 375, 250, 125}));
    // ... and they use the signal's own period: 10 ms halves... a tenth of them.
    EXPECT_EQ(Measure(FftFrequency, Floats(8, 0), 10), (Floats{0, 12.5f, 25, 37.5f, 50, 37.5f, 25, 12.5f}));
}

TEST(FftMeasures, EntriesBeyondTheTransformAndDegenerateInputs) {
    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-1, 1);
    Floats x(1000);
    for (float& v : x) v = value(random);
    const Floats amplitude = Measure(FftAmpl, x);
    const Floats phase = Measure(FftPhase, x);
    const Floats frequency = Measure(FftFrequency, x);
    // 1000 samples are transformed as 512, so entries 512 to 999 have no bin of their own.
    // Amplitude repeats the last bin there, while phase and frequency are 0.
    for (size_t j = 512; j < 1000; ++j) {
        EXPECT_EQ(amplitude[j], amplitude[511]) << j;
        EXPECT_EQ(phase[j], 0) << j;
        EXPECT_EQ(frequency[j], 0) << j;
    }
    // A constant: 2v at bin 0, which the maximum leaves out.
    const Floats constant(64, 3);
    // The 64 samples of 3 sum to 192, and dividing by N/2 = 32 gives 6.
    EXPECT_NEAR(Measure(FftAmpl, constant)[0], 6, 1e-9);
    EXPECT_NEAR(Measure(FftAmplMax, constant)[0], 0, 1e-9);
    // A single sample has only bin 0, so no bin is left for the maximum and the result is 0.
    EXPECT_EQ(Measure(FftAmplMax, Floats{5}), Floats{0});
    // Nothing is written without samples or arrays.
    Floats untouched{-99};
    FftAmpl(x.data(), untouched.data(), 0, 1);
    FftAmpl(nullptr, untouched.data(), 1, 1);
    FftPhaseDiff(x.data(), nullptr, untouched.data(), 1, 1);
    EXPECT_EQ(untouched, Floats{-99});
}

TEST(FftMeasures, AmplitudesAreThoseOfEveryBinToTheLastBit) {
    // The amplitudes of the upper half are taken over from the lower half and computed two at a time: the
    // numbers must be those of each bin's own |X| / (N/2), also for NaN, infinities and huge values, and
    // also when a longer transform ran on the same thread before (and one so long that its buffer is not
    // kept).
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(-1e3f, 1e3f);
    // The longest count comes first so that each shorter transform runs after a longer one on this
    // thread.
    for (const int32_t count : {300000, 65536, 1, 2, 3, 4, 5, 8, 1000, 1024, 4097}) {
        for (const bool special : {false, true}) {
            Floats x(static_cast<size_t>(count));
            for (float& v : x) v = value(random);
            // The special values take indices 1 to 3, so shorter inputs must stay without them.
            if (special && count >= 4) {
                x[1] = std::numeric_limits<float>::quiet_NaN();
                x[2] = std::numeric_limits<float>::infinity();
                x[3] = 3e38f;
            }
            const int32_t n = FftLength(count);
            TComplexArray bins(static_cast<size_t>(n));
            ForwardRealFFT(x.data(), bins.data(), n);
            Floats expected(static_cast<size_t>(count));
            for (int32_t j = 0; j < count; ++j) {
                // Entries past the transform take the last bin: with count 1000, entry 700 reads
                // bin 511.
                const TComplex& c = bins[static_cast<size_t>(std::min(j, n - 1))];
                // Dividing by 2.0 keeps the half for n = 1, where an integer division would give
                // 0.
                expected[static_cast<size_t>(j)] =
                    static_cast<float>(std::sqrt(c.re * c.re + c.im * c.im) / (n / 2.0));
            }
            const Floats amplitude = Measure(FftAmpl, x);
            for (int32_t j = 0; j < count; ++j) {
                const float got = amplitude[static_cast<size_t>(j)];
                const float want = expected[static_cast<size_t>(j)];
                // Comparing bytes also tells 0 from -0. NaNs are accepted whatever their bits, as
                // their payload may differ.
                ASSERT_TRUE(std::memcmp(&got, &want, sizeof got) == 0 ||
                            (std::isnan(got) && std::isnan(want)))
                    << count << " " << special << " bin " << j << ": " << got << " against " << want;
            }
        }
    }
}

class TableSignals : public TSignalArrays {
public:
    // The engine gets a pointer into the stored vector, not a copy, so the array must stay
    // unchanged while a result may still read it. An unknown reference returns false and leaves
    // data and length as they were.
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const auto found = arrays.find(std::string(reference));
        if (found == arrays.end()) return false;
        data = found->second.data();
        length = found->second.size();
        return true;
    }
    std::map<std::string, Floats> arrays;
};

class FftFunctions : public ::testing::Test {
protected:
    std::string eval(const std::string& expression) {
        try {
            return PlainFormulaText(engine.evaluate(expression, signals, 1));
        } catch (const FormulaError&) {
            return "error";
        }
    }
    // The samples are copied out because a later evaluation may reuse the same row. The explicit
    // return is needed since EXPECT_EQ does not stop the function, and a number operand has no row
    // to read.
    Floats values(const std::string& expression) {
        const TOperand operand = engine.resolve(eval(expression));
        EXPECT_EQ(operand.Kind, TOperandKind::Intermediate) << expression;
        if (operand.Kind != TOperandKind::Intermediate) return {};
        return Floats(operand.Data, operand.Data + operand.Length);
    }
    TFormulaEngine engine;
    TableSignals signals;
    qortest::ScratchDir scratch;
};

TEST_F(FftFunctions, NumberOperandsAndBranches) {
    signals.arrays["[1:1]"] = Wave(64, 4, 0, true);
    signals.arrays["[1:2]"] = Wave(64, 4, 0, false);
    for (const char* expression :
         {"fftampl(3)", "fftamplmax(3)", "fftphase(3)", "fftfrequency(3)", "fftphasediff(1,2)"})
        EXPECT_EQ(eval(expression), "0.0") << expression;
    // One array and one number give a row of zeros with the array's length, whereas number
    // operands alone give the plain text 0.0.
    EXPECT_EQ(values("fftphasediff([1:1],2)"), Floats(64, 0));
    EXPECT_NEAR(values("fftphasediff([1:1],[1:2])")[10], 90, 1e-3);
    EXPECT_EQ(values("lowpass([1:1],[1:2])"), Floats(64, 0));  // no code for two arrays
    EXPECT_EQ(eval("lowpass(1,2)+1"), "error");
    EXPECT_EQ(values("bandpass([1:1],[1:2],3)"), Floats(64, 0));
}

// The filters against numpy: the first N samples transformed, bins outside the band cleared together with
// their mirrors, transformed back (the real part), the rest 0.
TEST_F(FftFunctions, FiltersEqualNumpy) {
    if (!HaveNumpy()) GTEST_SKIP() << "/usr/bin/python3 with numpy is missing";
    std::mt19937 random(4);
    std::uniform_real_distribution<float> value(-10, 10);
    Floats x(1000);
    for (float& v : x) v = value(random);
    signals.arrays["[1:1]"] = x;
    // Every bin kept: the first 512 samples come back, the rest is 0.
    const Floats kept = values("lowpass([1:1],1e9)");
    // Only the first 512 of the 1000 samples enter the transform, hence the two ranges.
    for (size_t i = 0; i < 512; ++i) EXPECT_NEAR(kept[i], x[i], 1e-5) << i;
    for (size_t i = 512; i < 1000; ++i) EXPECT_EQ(kept[i], 0) << i;

    // A bin and its mirror get the same frequency, so one condition keeps or clears both. Bins are
    // 1000 / 512 = 1.95 Hz apart: a 100 Hz low pass keeps bins 0 to 51 (99.6 Hz) and clears bin 52
    // (101.6 Hz).
    const std::string frequencies = "np.minimum(np.arange(512), 512 - np.arange(512)) * 1000.0 / 512";
    // The bandpass case names its upper limit first and still expects the band from 100 to 300.
    const std::pair<const char*, const char*> cases[] = {
        {"lowpass([1:1],100)", "F <= 100"},
        {"highpass([1:1],100)", "F >= 100"},
        {"bandpass([1:1],300,100)", "(F >= 100) & (F <= 300)"},
        {"bandstop([1:1],100,300)", "~((F > 100) & (F < 300))"},
    };
    for (const auto& [expression, keep] : cases) {
        const Floats ours = values(expression);
        const Floats expected = NumpyResult(
            scratch, {x},
            std::string("(lambda F: np.concatenate([np.fft.ifft(np.fft.fft(a[:512].astype('f8')) * (") +
                keep + "), 512).real, np.zeros(488)]))(" + frequencies + ")");
        // The sizes must agree before the loop indexes both arrays; numpy's side is 512 filtered
        // samples plus 488 zeros.
        ASSERT_EQ(ours.size(), expected.size()) << expression;
        for (size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], expected[i], 1e-4) << expression << " at " << i;
    }
}

}  // namespace
