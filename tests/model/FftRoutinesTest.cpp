/*
 * Checks the complex and real Fourier transforms of many lengths against numpy, against each other
 * and against cases known by hand. A length is split into factors, so the lengths are picked to
 * reach different radices and large primes. A length with too large a prime must be refused before
 * the output is touched. The numpy comparison is skipped where numpy is missing.
 */
#include "model/FftRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "main/NumpyOracle.h"

namespace {

using qor::TComplex;

// The same n gives the same values, so the numpy test can build its input twice instead of keeping
// it. The two parts follow different formulas, so swapping them would show.
std::vector<TComplex> testSignal(int n) {
    std::vector<TComplex> x(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j)
        x[static_cast<size_t>(j)] = {std::sin(0.37 * j * j + 1.0) + 0.25 * (j % 7), std::cos(1.3 * j) - 0.5};
    return x;
}

// 16 gives two 4s, not 8 and 2, while 2048 is one 4 and three 8s. The prime 1031 is still listed
// here; the refusal comes from the transforms.
TEST(FftRoutines, FactorsFollowTheRadixOrder) {
    const std::vector<std::pair<int, std::vector<int>>> cases = {{1, {1}},
                                                                 {1000, {10, 10, 10}},
                                                                 {2048, {4, 8, 8, 8}},
                                                                 {1026, {19, 2, 3, 3, 3}},
                                                                 {1024, {4, 4, 8, 8}},
                                                                 {16, {4, 4}},
                                                                 {1021, {1021}},
                                                                 {12, {3, 4}},
                                                                 {2 * 1031, {1031, 2}},
                                                                 {0, {}}};
    for (const auto& [n, expected] : cases) EXPECT_EQ(qor::FftFactors(n), expected) << n;
}

TEST(FftRoutines, ForwardMatchesNumpy) {
    if (!qortest::haveNumpyScipy()) GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
    // Radix 2, 3, 4, 5, 8, 10 passes, a prime of its own (1021) and a mixed one with 19 (1026).
    const std::vector<int> lengths = {1, 8, 12, 1000, 1021, 1026, 2048, 7 * 11 * 13};
    // The signals go to Python as one flat run of re, im pairs, which x[0::2] and x[1::2] take
    // apart again.
    std::vector<double> flat;
    std::string split = "[";
    for (int n : lengths) {
        for (const TComplex& v : testSignal(n)) {
            flat.push_back(v.re);
            flat.push_back(v.im);
        }
        // The script turns the lengths into cut points by a running sum: 1, 8, 12 cut at 1, 9, 21.
        // The last sum is the total and is dropped, or an empty part would reach the transform.
        split += std::to_string(n) + ",";
    }
    // One Python run for all lengths: the answers follow each other in the order of the lengths.
    const std::vector<double> expected =
        qortest::runNumpy("z = x[0::2] + 1j * x[1::2]\nparts = np.split(z, np.cumsum(" + split +
                              "])[:-1])\n"
                              "y = np.concatenate([np.fft.fft(p) for p in parts])",
                          flat);
    ASSERT_EQ(expected.size(), flat.size());
    // Runs on through all lengths, two doubles per bin, so it must not be reset inside the loop.
    size_t at = 0;
    for (int n : lengths) {
        const std::vector<TComplex> x = testSignal(n);
        std::vector<TComplex> out(static_cast<size_t>(n));
        qor::ForwardFFT(x.data(), out.data(), n);
        // The error is measured against the largest bin, since rounding errors scale with it and
        // not with the small bins; starting at 1 also rules out a division by zero.
        double worst = 0, scale = 1;
        for (int k = 0; k < n; ++k, at += 2) {
            scale = std::max(scale, std::hypot(expected[at], expected[at + 1]));
            worst = std::max(worst, std::hypot(out[k].re - expected[at], out[k].im - expected[at + 1]));
        }
        EXPECT_LT(worst / scale, 1e-11) << "n = " << n;
    }
}

TEST(FftRoutines, SmallCasesAndInverse) {
    std::vector<TComplex> impulse(8), ones(8, TComplex{1, 0}), out(8);
    impulse[0] = {1, 0};
    qor::ForwardFFT(impulse.data(), out.data(), 8);
    for (const TComplex& v : out) EXPECT_EQ(v, (TComplex{1, 0}));
    qor::ForwardFFT(ones.data(), out.data(), 8);
    EXPECT_DOUBLE_EQ(out[0].re, 8);
    for (int k = 1; k < 8; ++k) EXPECT_NEAR(std::hypot(out[k].re, out[k].im), 0, 1e-12) << k;

    TComplex single{3, -2}, singleOut{};
    qor::ForwardFFT(&single, &singleOut, 1);
    EXPECT_EQ(singleOut, single);

    // In place gives the same as two arrays; the inverse brings the input back.
    const std::vector<TComplex> x = testSignal(12);
    std::vector<TComplex> apart(12), inPlace = x, back(12);
    qor::ForwardFFT(x.data(), apart.data(), 12);
    qor::ForwardFFT(inPlace.data(), inPlace.data(), 12);
    EXPECT_EQ(inPlace, apart);
    // The inverse includes the division by n; without it, back would be 12 times x.
    qor::InverseFFT(apart.data(), back.data(), 12);
    for (int j = 0; j < 12; ++j) {
        EXPECT_NEAR(back[j].re, x[j].re, 1e-13);
        EXPECT_NEAR(back[j].im, x[j].im, 1e-13);
    }
}

TEST(FftRoutines, RealTransformEqualsTheComplexOne) {
    for (int n : {1, 2, 3, 4, 6, 7, 12, 1000, 1024, 1026, 4096}) {
        std::vector<double> real(static_cast<size_t>(n));
        std::vector<float> single(static_cast<size_t>(n));
        std::vector<TComplex> complex(static_cast<size_t>(n)), expected(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            real[j] = std::sin(0.3 * j * j) + 0.1 * j;
            single[j] = static_cast<float>(real[j]);
            complex[j] = {real[j], 0};
        }
        qor::ForwardFFT(complex.data(), expected.data(), n);
        std::vector<TComplex> out(static_cast<size_t>(n)), outSingle(static_cast<size_t>(n));
        qor::ForwardRealFFT(real.data(), out.data(), n);
        qor::ForwardRealFFT(single.data(), outSingle.data(), n);
        // All n bins are compared, so the real transform must fill the mirrored upper half too.
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(out[k].re, expected[k].re, 1e-9 * n) << n << " bin " << k;
            EXPECT_NEAR(out[k].im, expected[k].im, 1e-9 * n) << n << " bin " << k;
            // The float input carries about seven digits, hence the wider tolerance.
            EXPECT_NEAR(outSingle[k].re, expected[k].re, 1e-4 * n) << n << " bin " << k;
        }
    }
    // Half of 2062 is the prime 1031, so working on half the length would not avoid the refusal.
    std::vector<double> x(2 * 1031);
    std::vector<TComplex> out(x.size());
    EXPECT_THROW(qor::ForwardRealFFT(x.data(), out.data(), 2 * 1031), qor::TFftLengthError);
}

TEST(FftRoutines, TooLargeAPrimeIsRefusedWithoutWriting) {
    // 1021, transformed above, and 1031 are neighbouring primes, so the tests pin the limit
    // between them. The 7s reveal a write to out.
    std::vector<TComplex> x = testSignal(1031), out(1031, TComplex{7, 7});
    try {
        qor::ForwardFFT(x.data(), out.data(), 1031);
        FAIL() << "no error";
    } catch (const qor::TFftLengthError& e) {
        EXPECT_STREQ(e.what(),
                     "Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit");
    }
    EXPECT_THROW(qor::InverseFFT(x.data(), out.data(), 1031), qor::TFftLengthError);
    for (const TComplex& v : out) ASSERT_EQ(v, (TComplex{7, 7}));
    // Nothing to do for an empty or negative length.
    qor::ForwardFFT(x.data(), out.data(), 0);
    qor::InverseFFT(x.data(), out.data(), -4);
    EXPECT_EQ(out[0], (TComplex{7, 7}));
}

}  // namespace
