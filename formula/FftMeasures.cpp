#include "formula/FftMeasures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formula/FunctionSupport.h"
#include "model/FftRoutines.h"

namespace qor {

using namespace formula_support;

namespace {

// The degrees of an angle in radians, with the constant the phases have always been scaled by.
constexpr double kPhasePi = 3.1415926535897265;

double Degrees(double radians) {
    return radians / kPhasePi * 180;
}

// The spectrum of the first N samples of one input.
struct TSpectrum {
    explicit TSpectrum(const float* input, int32_t n) : Bins(static_cast<size_t>(n)), N(n) {
        ForwardRealFFT(input, Bins.data(), n);
    }
    double amplitude(int32_t k) const {
        const TComplex& c = Bins[static_cast<size_t>(k)];
        return std::sqrt(c.re * c.re + c.im * c.im) / (N / 2.0);
    }
    double phase(int32_t k) const {
        const double re = Bins[static_cast<size_t>(k)].re;
        const double im = Bins[static_cast<size_t>(k)].im;
        if (re == 0) return im > 0 ? 90 : im < 0 ? 270 : 0;
        if (re > 0) return im >= 0 ? Degrees(std::atan(im / re)) : 360 - Degrees(std::atan(-im / re));
        return im >= 0 ? 180 - Degrees(std::atan(-im / re)) : Degrees(std::atan(im / re)) + 180;
    }
    TComplexArray Bins;
    int32_t N;
};

// m of bin k: k in the lower half, N - k in the upper (the mirror of bin k). Bin 0 is the mean at any N,
// also at N = 1, where it would otherwise count as the mirror of a bin that does not exist.
int32_t MirrorIndex(int32_t k, int32_t n) {
    return k < n / 2 || k == 0 ? k : n - k;
}
double BinFrequency(int32_t k, int32_t n, double periodMs) {
    return MirrorIndex(k, n) * 1000.0 / (n * periodMs);
}

// The bin of largest amplitude above 0.1 Hz (the lower of equal ones); -1 when none.
int32_t StrongestBin(const TSpectrum& spectrum, double periodMs) {
    double best = 0;
    int32_t found = -1;
    for (int32_t k = 0; k < spectrum.N; ++k) {
        const double a = spectrum.amplitude(k);
        if (a <= best || BinFrequency(k, spectrum.N, periodMs) <= 0.1) continue;
        best = a;
        found = k;
    }
    return found;
}

// |bins[k]| / half for k = 0..count-1, as TSpectrum::amplitude computes it, two bins at a time where the
// processor allows (square root and division are correctly rounded either way: the same numbers).
void AmplitudesOf(const TComplex* bins, int32_t count, double half, float* output) {
    static_assert(sizeof(TComplex) == 2 * sizeof(double), "a bin is its real and imaginary part, packed");
    int32_t k = 0;
#if defined(__SSE2__)
    const __m128d divisor = _mm_set1_pd(half);
    for (; k + 2 <= count; k += 2) {
        const __m128d a = _mm_loadu_pd(&bins[k].re);  // re, im of bin k
        const __m128d b = _mm_loadu_pd(&bins[k + 1].re);
        const __m128d re = _mm_unpacklo_pd(a, b);
        const __m128d im = _mm_unpackhi_pd(a, b);
        const __m128d power = _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
        const __m128 amplitude = _mm_cvtpd_ps(_mm_div_pd(_mm_sqrt_pd(power), divisor));
        _mm_storel_pi(reinterpret_cast<__m64*>(output + k), amplitude);
    }
#endif
    for (; k < count; ++k) {
        const TComplex& c = bins[k];
        output[k] = static_cast<float>(std::sqrt(c.re * c.re + c.im * c.im) / half);
    }
}

bool Usable(const float* input, const float* output, int32_t count) {
    return input != nullptr && output != nullptr && count > 0;
}

}  // namespace

int32_t FftLength(int64_t count) {
    if (count < 1) return 0;
    int64_t n = 1;
    while (n * 2 <= count && n < (int64_t{1} << 30)) n *= 2;
    return static_cast<int32_t>(n);
}

void FftAmplMax(const float* input, float* output, int32_t count, double periodMs) {
    if (!Usable(input, output, count)) return;
    const TSpectrum spectrum(input, FftLength(count));
    double best = 0;
    for (int32_t k = 0; k < spectrum.N; ++k) {
        // The threshold is the bin's m × 1000 / period, without the division by N.
        if (MirrorIndex(k, spectrum.N) * 1000.0 / periodMs <= 0.1) continue;
        best = std::max(best, spectrum.amplitude(k));
    }
    std::fill(output, output + count, static_cast<float>(best));
}

void FftAmpl(const float* input, float* output, int32_t count, double) {
    if (!Usable(input, output, count)) return;
    // A live curve transforms its newest window every round: the bins go to a buffer kept by the thread
    // (the transform writes every one of them; a transform of a long recording does not keep its memory),
    // and the upper half, the conjugates of the lower half for the lengths of four and more, takes the
    // lower half's amplitudes instead of computing them again.
    constexpr size_t kKeptBins = size_t{1} << 17;
    const int32_t n = FftLength(count);
    thread_local TComplexArray bins;
    if (bins.size() < static_cast<size_t>(n)) bins.resize(static_cast<size_t>(n));
    ForwardRealFFT(input, bins.data(), n);
    const int32_t lower = n >= 4 ? n / 2 + 1 : n;
    AmplitudesOf(bins.data(), lower, n / 2.0, output);
    if (bins.size() > kKeptBins) TComplexArray().swap(bins);
    for (int32_t j = lower; j < n; ++j) output[j] = output[n - j];
    std::fill(output + n, output + count, output[n - 1]);
}

void FftPhase(const float* input, float* output, int32_t count, double) {
    if (!Usable(input, output, count)) return;
    const TSpectrum spectrum(input, FftLength(count));
    for (int32_t j = 0; j < count; ++j)
        output[j] = j < spectrum.N ? static_cast<float>(spectrum.phase(j)) : 0.0f;
}

void FftFrequency(const float* input, float* output, int32_t count, double periodMs) {
    if (!Usable(input, output, count)) return;
    const int32_t n = FftLength(count);
    for (int32_t j = 0; j < count; ++j)
        output[j] = j < n ? static_cast<float>(BinFrequency(j, n, periodMs)) : 0.0f;
}

void FftPhaseDiff(const float* input1, const float* input2, float* output, int32_t count, double periodMs) {
    if (!Usable(input1, output, count) || input2 == nullptr) return;
    const int32_t n = FftLength(count);
    const TSpectrum first(input1, n);
    const TSpectrum second(input2, n);
    const int32_t k1 = StrongestBin(first, periodMs);
    const int32_t k2 = StrongestBin(second, periodMs);
    double d = std::fabs((k2 >= 0 ? second.phase(k2) : 0) - (k1 >= 0 ? first.phase(k1) : 0));
    if (d > 180) d = 360 - d;
    std::fill(output, output + count, static_cast<float>(d));
}

void FftBandFilter(const float* input, float* output, int64_t count, double periodMs, double low, double high,
                   bool keepInside) {
    if (input == nullptr || output == nullptr || count < 1) return;
    const int32_t n = FftLength(count);
    TComplexArray bins(static_cast<size_t>(n));
    ForwardRealFFT(input, bins.data(), n);
    for (int32_t k = 0; k < n; ++k) {
        const double f = BinFrequency(k, n, periodMs);
        const bool clear = keepInside ? (f < low || f > high) : (low < f && f < high);
        if (clear) bins[static_cast<size_t>(k)] = TComplex{};
    }
    InverseFFT(bins.data(), bins.data(), n);
    for (int32_t u = 0; u < n; ++u) {
        const TComplex& c = bins[static_cast<size_t>(u)];
        const double magnitude = std::sqrt(c.re * c.re + c.im * c.im);
        output[u] = static_cast<float>(c.re < 0 ? -magnitude : magnitude);
    }
    std::fill(output + n, output + count, 0.0f);
}

namespace {

using TMeasure = void (*)(const float* input, float* output, int32_t count, double periodMs);

template <TMeasure Measure>
std::string MeasureFunction(TFunctionCall& call) {
    const TOperand& arg = call.Args[0];
    if (!arg.isArray()) return "0.0";
    LiveReach(call, kWholeWindow, 0);  // a spectrum of the whole signal
    const int32_t row = call.Engine.newIntermediate(arg.Length, false);
    // A count beyond 32 bits cannot be transformed here; the row is then all zero.
    if (arg.Length > static_cast<size_t>(INT32_MAX)) {
        std::fill(call.Engine.rowData(row), call.Engine.rowData(row) + arg.Length, 0.0f);
        return IntermediateText(row);
    }
    Measure(arg.Data, call.Engine.rowData(row), static_cast<int32_t>(arg.Length), call.PeriodMs);
    return IntermediateText(row);
}

std::string PhaseDiffFunction(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    if (kind == TPairKind::Numbers) return "0.0";
    LiveReach(call, kWholeWindow, 0);  // spectra of the whole signals
    const TPairRow row = NewPairRow(call, kind);
    if (kind == TPairKind::Arrays && row.Count <= static_cast<size_t>(INT32_MAX))
        FftPhaseDiff(a.Data, b.Data, row.Out, static_cast<int32_t>(row.Count), call.PeriodMs);
    return IntermediateText(row.Row);
}

}  // namespace

void RegisterFftFunctions() {
    RegisterFormulaFunction("fftamplmax", MeasureFunction<FftAmplMax>);
    RegisterFormulaFunction("fftampl", MeasureFunction<FftAmpl>);
    RegisterFormulaFunction("fftphase", MeasureFunction<FftPhase>);
    RegisterFormulaFunction("fftfrequency", MeasureFunction<FftFrequency>);
    RegisterFormulaFunction("fftphasediff", PhaseDiffFunction);
}

}  // namespace qor
