#pragma once
// The complex discrete Fourier transform of any length and its inverse, shared by the spectrum views of
// the curve panel, the FFT functions of the formula engine and the FFT filters. The method is the
// mixed-radix FFT: the length is split into factors (10, 8, 5, 4, 3, 2, then primes), the input is put
// into digit-reversed order, and one pass per factor combines the partial transforms, with dedicated
// butterflies for 2, 3, 4, 5, 8 and 10 and a direct transform for any other factor up to 1021.
//
// Plain numeric code: no Qt, no global state except a per-thread table of roots of unity that is kept for
// the lengths transformed last, so that repeated transforms of one length compute no sines or cosines.
#include <stdexcept>
#include <vector>

namespace qor {

struct TComplex {
    double re = 0;
    double im = 0;
    bool operator==(const TComplex&) const = default;
};
using TComplexArray = std::vector<TComplex>;

// The largest factor (prime or radix) a length may have.
inline constexpr int cMaxPrimeFactor = 1021;

// Raised by ForwardFFT and InverseFFT for a length with a factor above cMaxPrimeFactor; the output is then
// not written.
class TFftLengthError : public std::domain_error {
public:
    TFftLengthError();
};
inline constexpr const char* kFftPrimeFactorMessage =
    "Prime factor for FFT length too large. Change value for cMaxPrimeFactor in FFTs unit";

// The factors of n in the order the passes use them (e.g. 2048 -> 4, 8, 8, 8; 1026 -> 19, 2, 3, 3, 3);
// {1} for n = 1, empty for n < 1.
std::vector<int> FftFactors(int n);

// Output[k] := sum over j of Input[j] e^(-2 pi i jk/n), unscaled. Input may be Output (it is copied
// first). n < 1 returns at once and writes nothing. Throws TFftLengthError.
void ForwardFFT(const TComplex* input, TComplex* output, int n);
// The transform of n real samples: the same Output as ForwardFFT of (Input[j], 0), all n bins (the upper
// half the conjugates of the lower), in about half the time for an even n. Input must not overlap Output.
void ForwardRealFFT(const float* input, TComplex* output, int n);
void ForwardRealFFT(const double* input, TComplex* output, int n);
// Output[j] := (1/n) sum over k of Input[k] e^(+2 pi i jk/n). Same rules as ForwardFFT.
void InverseFFT(const TComplex* input, TComplex* output, int n);

}  // namespace qor
