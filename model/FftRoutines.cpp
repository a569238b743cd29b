#include "model/FftRoutines.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>

namespace qor {

namespace {

// Butterfly constants as the transform has always used them (14 significant digits).
constexpr double c3_1 = -1.5;
constexpr double c3_2 = 0.86602540378444;
constexpr double c5_1 = -1.25;
constexpr double c5_2 = 0.55901699437495;
constexpr double c5_3 = -0.95105651629515;
constexpr double c5_4 = -1.5388417685876;
constexpr double c5_5 = 0.36327126400268;
constexpr double c8 = 0.70710678118655;
constexpr double kTwoPi = 6.283185307179586476925286766559;

inline TComplex add(TComplex a, TComplex b) {
    return {a.re + b.re, a.im + b.im};
}
inline TComplex sub(TComplex a, TComplex b) {
    return {a.re - b.re, a.im - b.im};
}
inline TComplex mul(TComplex a, TComplex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline TComplex scale(TComplex a, double s) {
    return {a.re * s, a.im * s};
}
// -i times a.
inline TComplex mulMinusI(TComplex a) {
    return {a.im, -a.re};
}

// ---- Butterflies (forward direction, in place on z[0..f-1]) ----

inline void fft2(TComplex* z) {
    const TComplex t = z[1];
    z[1] = sub(z[0], t);
    z[0] = add(z[0], t);
}

inline void fft3(TComplex* z) {
    const TComplex t1 = add(z[1], z[2]);
    const TComplex x0 = add(z[0], t1);
    const TComplex m1 = add(x0, scale(t1, c3_1));
    const TComplex m2 = mulMinusI(scale(sub(z[1], z[2]), c3_2));
    z[0] = x0;
    z[1] = add(m1, m2);
    z[2] = sub(m1, m2);
}

inline void fft4(TComplex* z) {
    const TComplex a0 = add(z[0], z[2]);
    const TComplex a1 = sub(z[0], z[2]);
    const TComplex b0 = add(z[1], z[3]);
    const TComplex b1 = mulMinusI(sub(z[1], z[3]));
    z[0] = add(a0, b0);
    z[1] = add(a1, b1);
    z[2] = sub(a0, b0);
    z[3] = sub(a1, b1);
}

inline void fft5(TComplex* z) {
    const TComplex t1 = add(z[1], z[4]);
    const TComplex t2 = add(z[2], z[3]);
    const TComplex t3 = sub(z[1], z[4]);
    const TComplex t4 = sub(z[2], z[3]);
    const TComplex t5 = add(t1, t2);
    const TComplex x0 = add(z[0], t5);
    const TComplex s1 = add(x0, scale(t5, c5_1));
    const TComplex m2 = scale(sub(t1, t2), c5_2);
    const TComplex m3 = scale(add(t3, t4), c5_3);
    const TComplex m4 = scale(t3, c5_4);
    const TComplex m5 = scale(t4, c5_5);
    const TComplex s2 = add(s1, m2);
    const TComplex s4 = sub(s1, m2);
    // The odd parts: b1 = sin72 t3 + sin144 t4, b2 = sin144 t3 - sin72 t4, both times -i.
    const TComplex b1 = scale(add(m3, m5), -1.0);
    const TComplex b2 = sub(m3, m4);
    z[0] = x0;
    z[1] = add(s2, mulMinusI(b1));
    z[4] = sub(s2, mulMinusI(b1));
    z[2] = add(s4, mulMinusI(b2));
    z[3] = sub(s4, mulMinusI(b2));
}

inline void fft8(TComplex* z) {
    std::array<TComplex, 4> a, b;
    for (int k = 0; k < 4; ++k) {
        a[k] = add(z[k], z[k + 4]);
        b[k] = sub(z[k], z[k + 4]);
    }
    // Twiddles e^(-i pi k/4) of the odd half.
    b[1] = {(b[1].re + b[1].im) * c8, (b[1].im - b[1].re) * c8};
    b[2] = mulMinusI(b[2]);
    b[3] = {(b[3].im - b[3].re) * c8, -(b[3].re + b[3].im) * c8};
    fft4(a.data());
    fft4(b.data());
    for (int m = 0; m < 4; ++m) {
        z[2 * m] = a[m];
        z[2 * m + 1] = b[m];
    }
}

// Ten points as two by five without twiddles (the factors are coprime): input index (5 n1 + 2 n2) mod 10,
// output index (5 k1 + 6 k2) mod 10.
inline void fft10(TComplex* z) {
    std::array<TComplex, 5> even, odd;
    for (int n2 = 0; n2 < 5; ++n2) {
        const TComplex u0 = z[(2 * n2) % 10];
        const TComplex u1 = z[(5 + 2 * n2) % 10];
        even[n2] = add(u0, u1);
        odd[n2] = sub(u0, u1);
    }
    fft5(even.data());
    fft5(odd.data());
    for (int k2 = 0; k2 < 5; ++k2) {
        z[(6 * k2) % 10] = even[k2];
        z[(5 + 6 * k2) % 10] = odd[k2];
    }
}

// Any other factor (an odd prime from the factorisation): the direct transform from the factor's roots of
// unity, using the sums and differences of values j and f - j. `roots` holds (cos(2 pi k/f), -sin(2 pi k/f))
// for k = 0..f-1; `work` has room for 3 f values.
void fftOther(TComplex* z, int f, const TComplex* roots, TComplex* work) {
    TComplex* sums = work;
    TComplex* diffs = work + f;
    TComplex* result = work + 2 * f;
    const int half = (f - 1) / 2;
    TComplex x0 = z[0];
    for (int j = 1; j <= half; ++j) {
        sums[j] = add(z[j], z[f - j]);
        diffs[j] = sub(z[j], z[f - j]);
        x0 = add(x0, sums[j]);
    }
    result[0] = x0;
    for (int k = 1; k <= half; ++k) {
        TComplex a = z[0];
        TComplex b{0, 0};  // sum of sin(2 pi jk/f) x diffs
        int index = 0;
        for (int j = 1; j <= half; ++j) {
            index += k;
            if (index >= f) index -= f;
            const TComplex& w = roots[index];
            a.re += sums[j].re * w.re;
            a.im += sums[j].im * w.re;
            b.re -= diffs[j].re * w.im;
            b.im -= diffs[j].im * w.im;
        }
        result[k] = add(a, mulMinusI(b));
        result[f - k] = sub(a, mulMinusI(b));
    }
    for (int k = 0; k < f; ++k) z[k] = result[k];
}

// ---- Roots of unity of a length ----

void fillRoots(std::vector<TComplex>& roots, int n) {
    roots.resize(static_cast<size_t>(n));
    TComplex* r = roots.data();
    if (n % 8 == 0) {
        // One eighth computed, the rest by symmetry: exact symmetric values and n/8 sine pairs only.
        const int e = n / 8;
        for (int m = 0; m <= e; ++m) {
            const double a = kTwoPi * m / n;
            r[m] = {std::cos(a), -std::sin(a)};
        }
        for (int m = e + 1; m <= 2 * e; ++m) r[m] = {-r[2 * e - m].im, -r[2 * e - m].re};
        for (int m = 2 * e + 1; m < 4 * e; ++m) r[m] = {r[m - 2 * e].im, -r[m - 2 * e].re};
        for (int m = 4 * e; m < n; ++m) r[m] = {-r[m - 4 * e].re, -r[m - 4 * e].im};
    } else {
        for (int m = 0; m < n; ++m) {
            const double a = kTwoPi * m / n;
            r[m] = {std::cos(a), -std::sin(a)};
        }
    }
}

// ---- Permutation and passes ----

struct TPassPlan {
    int Count = 0;
    std::array<int, 32> Factor{};
    std::array<int, 32> Sofar{};
    std::array<int, 32> Remain{};
};

TPassPlan planOf(const std::vector<int>& factors, int n) {
    TPassPlan p;
    p.Count = static_cast<int>(factors.size());
    int sofar = 1;
    int remain = n;
    for (int i = 0; i < p.Count; ++i) {
        p.Factor[i] = factors[static_cast<size_t>(i)];
        remain /= p.Factor[i];
        p.Sofar[i] = sofar;
        p.Remain[i] = remain;
        sofar *= p.Factor[i];
    }
    return p;
}

// Output position p = sum d_i sofar_i receives input index sum d_i remain_i (digit d_0 runs fastest).
void fillPermutation(std::vector<int>& source, int n, const TPassPlan& p) {
    source.resize(static_cast<size_t>(n));
    std::array<int, 32> digit{};
    long long j = 0;
    for (int pos = 0; pos < n; ++pos) {
        source[static_cast<size_t>(pos)] = static_cast<int>(j);
        for (int i = 0; i < p.Count; ++i) {
            j += p.Remain[i];
            if (++digit[i] < p.Factor[i]) break;
            digit[i] = 0;
            j -= static_cast<long long>(p.Factor[i]) * p.Remain[i];
        }
    }
}

// Everything a length needs besides the data: its passes, the digit-reversed order and the roots of
// unity. Kept per thread for the two lengths used last, so that repeated transforms of a length (every
// recomputation of a spectrum view) compute no sines and allocate nothing.
struct TLengthPlan {
    int N = 0;
    TPassPlan Passes;
    std::vector<int> Source;
    std::vector<TComplex> Roots;
};

// The plan of a length, made when it is not kept; throws TFftLengthError (keeping nothing) for a length
// with a factor above the limit.
const TLengthPlan& planFor(int n) {
    thread_local std::array<TLengthPlan, 2> plans;
    thread_local int next = 0;
    for (const TLengthPlan& plan : plans)
        if (plan.N == n) return plan;
    const std::vector<int> factors = FftFactors(n);
    for (int f : factors)
        if (f > cMaxPrimeFactor) throw TFftLengthError();
    TLengthPlan& plan = plans[static_cast<size_t>(next)];
    next = 1 - next;
    plan.N = 0;
    plan.Passes = planOf(factors, n);
    fillPermutation(plan.Source, n, plan.Passes);
    fillRoots(plan.Roots, n);
    plan.N = n;
    return plan;
}

void butterfly(TComplex* z, int f) {
    switch (f) {
        case 2:
            fft2(z);
            break;
        case 3:
            fft3(z);
            break;
        case 4:
            fft4(z);
            break;
        case 5:
            fft5(z);
            break;
        case 8:
            fft8(z);
            break;
        case 10:
            fft10(z);
            break;
    }
}

// The dedicated radices with their block loop unrolled by the compiler through the template.
template <int F>
void passFixed(TComplex* data, int sofar, int remain, const TComplex* roots) {
    const int blockSize = sofar * F;
    TComplex z[F];
    for (int block = 0; block < remain; ++block) {
        TComplex* base = data + static_cast<ptrdiff_t>(block) * blockSize;
        // Group 0: no twiddle.
        for (int k = 0; k < F; ++k) z[k] = base[k * sofar];
        butterfly(z, F);
        for (int k = 0; k < F; ++k) base[k * sofar] = z[k];
        for (int g = 1; g < sofar; ++g) {
            z[0] = base[g];
            const ptrdiff_t step = static_cast<ptrdiff_t>(g) * remain;
            for (int k = 1; k < F; ++k) z[k] = mul(base[g + k * sofar], roots[step * k]);
            butterfly(z, F);
            for (int k = 0; k < F; ++k) base[g + k * sofar] = z[k];
        }
    }
}

void passOther(TComplex* data, int f, int sofar, int remain, const TComplex* roots, int n) {
    std::vector<TComplex> factorRoots(static_cast<size_t>(f));
    const int stride = n / f;  // e^(-2 pi i k/f) = roots[k n/f]
    for (int k = 0; k < f; ++k)
        factorRoots[static_cast<size_t>(k)] = roots[static_cast<ptrdiff_t>(k) * stride];
    std::vector<TComplex> z(static_cast<size_t>(f)), work(3 * static_cast<size_t>(f));
    const int blockSize = sofar * f;
    for (int block = 0; block < remain; ++block) {
        TComplex* base = data + static_cast<ptrdiff_t>(block) * blockSize;
        for (int g = 0; g < sofar; ++g) {
            const ptrdiff_t step = static_cast<ptrdiff_t>(g) * remain;
            z[0] = base[g];
            for (int k = 1; k < f; ++k) {
                const TComplex v = base[g + k * sofar];
                z[static_cast<size_t>(k)] = g == 0 ? v : mul(v, roots[step * k]);
            }
            fftOther(z.data(), f, factorRoots.data(), work.data());
            for (int k = 0; k < f; ++k) base[g + k * sofar] = z[static_cast<size_t>(k)];
        }
    }
}

// The first pass (no twiddles) reads its values straight from the input in digit-reversed order, which
// saves the separate permutation pass over the data.
template <int F>
void firstPassFrom(const TComplex* input, TComplex* data, const int* source, int remain) {
    TComplex z[F];
    for (int block = 0; block < remain; ++block) {
        const int* from = source + static_cast<ptrdiff_t>(block) * F;
        for (int k = 0; k < F; ++k) z[k] = input[from[k]];
        butterfly(z, F);
        TComplex* to = data + static_cast<ptrdiff_t>(block) * F;
        for (int k = 0; k < F; ++k) to[k] = z[k];
    }
}

// Returns false when the first factor has no dedicated butterfly (the caller then permutes first).
bool runFirstPassFrom(const TComplex* input, TComplex* data, const int* source, const TPassPlan& p) {
    switch (p.Factor[0]) {
        case 2:
            firstPassFrom<2>(input, data, source, p.Remain[0]);
            return true;
        case 3:
            firstPassFrom<3>(input, data, source, p.Remain[0]);
            return true;
        case 4:
            firstPassFrom<4>(input, data, source, p.Remain[0]);
            return true;
        case 5:
            firstPassFrom<5>(input, data, source, p.Remain[0]);
            return true;
        case 8:
            firstPassFrom<8>(input, data, source, p.Remain[0]);
            return true;
        case 10:
            firstPassFrom<10>(input, data, source, p.Remain[0]);
            return true;
        default:
            return false;
    }
}

void runPasses(TComplex* data, int n, const TPassPlan& p, const TComplex* roots, int firstPass = 0) {
    for (int i = firstPass; i < p.Count; ++i) {
        const int f = p.Factor[i], sofar = p.Sofar[i], remain = p.Remain[i];
        switch (f) {
            case 2:
                passFixed<2>(data, sofar, remain, roots);
                break;
            case 3:
                passFixed<3>(data, sofar, remain, roots);
                break;
            case 4:
                passFixed<4>(data, sofar, remain, roots);
                break;
            case 5:
                passFixed<5>(data, sofar, remain, roots);
                break;
            case 8:
                passFixed<8>(data, sofar, remain, roots);
                break;
            case 10:
                passFixed<10>(data, sofar, remain, roots);
                break;
            default:
                passOther(data, f, sofar, remain, roots, n);
                break;
        }
    }
}

}  // namespace

TFftLengthError::TFftLengthError() : std::domain_error(kFftPrimeFactorMessage) {}

std::vector<int> FftFactors(int n) {
    std::vector<int> found;
    if (n < 1) return found;
    if (n == 1) return {1};
    int rest = n;
    for (int radix : {10, 8, 5, 4, 3, 2}) {
        while (rest % radix == 0) {
            found.push_back(radix);
            rest /= radix;
        }
    }
    // 8 x 2 makes two passes of radix 4 instead: fewer operations than a radix-2 pass.
    if (!found.empty() && found.back() == 2) {
        for (size_t i = found.size() - 1; i-- > 0;) {
            if (found[i] == 8) {
                found[i] = 4;
                found.back() = 4;
                break;
            }
        }
    }
    if (rest > 1) {
        const int limit = static_cast<int>(std::sqrt(static_cast<double>(rest)));
        for (int d = 2; d <= limit; ++d) {
            while (rest % d == 0) {
                found.push_back(d);
                rest /= d;
            }
        }
        if (rest > 1) found.push_back(rest);
    }
    return {found.rbegin(), found.rend()};
}

void ForwardFFT(const TComplex* input, TComplex* output, int n) {
    if (n < 1 || input == nullptr || output == nullptr) return;
    if (n == 1) {
        output[0] = input[0];
        return;
    }
    const TLengthPlan* plan = &planFor(n);
    const int* source = plan->Source.data();
    std::vector<TComplex> copy;
    if (input == output) {
        copy.assign(input, input + n);
        input = copy.data();
    }
    if (runFirstPassFrom(input, output, source, plan->Passes)) {
        runPasses(output, n, plan->Passes, plan->Roots.data(), 1);
    } else {
        for (int k = 0; k < n; ++k) output[k] = input[source[k]];
        runPasses(output, n, plan->Passes, plan->Roots.data());
    }
}

void InverseFFT(const TComplex* input, TComplex* output, int n) {
    if (n < 1 || input == nullptr || output == nullptr) return;
    std::vector<TComplex> conjugated(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) conjugated[static_cast<size_t>(k)] = {input[k].re, -input[k].im};
    ForwardFFT(conjugated.data(), output, n);
    const double s = 1.0 / n;
    for (int k = 0; k < n; ++k) output[k] = {output[k].re * s, -output[k].im * s};
}

namespace {

// e^(-2 pi i k/N) for k = 0..N/2, the twiddles that split the half-length transform of a real signal;
// kept per thread for the length used last. A quarter is computed, the rest follows by symmetry.
const TComplex* halfTurnRoots(int n) {
    thread_local int length = 0;
    thread_local std::vector<TComplex> roots;
    if (length == n) return roots.data();
    length = 0;
    const int half = n / 2;
    roots.resize(static_cast<size_t>(half) + 1);
    if (n % 4 == 0) {
        const int quarter = n / 4;
        for (int k = 0; k <= quarter; ++k) {
            const double a = kTwoPi * k / n;
            roots[static_cast<size_t>(k)] = {std::cos(a), -std::sin(a)};
        }
        for (int k = quarter + 1; k <= half; ++k) {
            const TComplex& r = roots[static_cast<size_t>(k - quarter)];
            roots[static_cast<size_t>(k)] = {r.im, -r.re};
        }
    } else {
        for (int k = 0; k <= half; ++k) {
            const double a = kTwoPi * k / n;
            roots[static_cast<size_t>(k)] = {std::cos(a), -std::sin(a)};
        }
    }
    length = n;
    return roots.data();
}

template <typename T>
void forwardReal(const T* input, TComplex* output, int n) {
    if (n < 1 || input == nullptr || output == nullptr) return;
    if (n % 2 != 0 || n < 4) {
        std::vector<TComplex> complex(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) complex[static_cast<size_t>(j)] = {static_cast<double>(input[j]), 0};
        ForwardFFT(complex.data(), output, n);
        return;
    }
    // The even samples as real parts and the odd ones as imaginary parts make one transform of half the
    // length; the two interleaved spectra are then taken apart and joined.
    const int m = n / 2;
    const TLengthPlan& plan = planFor(m);  // throws before anything is written
    const int* source = plan.Source.data();
    for (int k = 0; k < m; ++k) {
        const int j = source[k];
        output[k] = {static_cast<double>(input[2 * j]), static_cast<double>(input[2 * j + 1])};
    }
    runPasses(output, m, plan.Passes, plan.Roots.data());
    const TComplex* w = halfTurnRoots(n);
    const TComplex z0 = output[0];
    output[0] = {z0.re + z0.im, 0};
    output[m] = {z0.re - z0.im, 0};
    for (int k = 1; k <= m / 2; ++k) {
        const int l = m - k;
        const TComplex zk = output[k], zl = output[l];
        // Even and odd spectra at k (and at l by symmetry).
        const TComplex ek{(zk.re + zl.re) * 0.5, (zk.im - zl.im) * 0.5};
        const TComplex ok{(zk.im + zl.im) * 0.5, -(zk.re - zl.re) * 0.5};
        const TComplex el{ek.re, -ek.im};
        const TComplex ol{ok.re, -ok.im};
        output[k] = add(ek, mul(w[k], ok));
        output[l] = add(el, mul(w[l], ol));
    }
    for (int k = 1; k < m; ++k) output[n - k] = {output[k].re, -output[k].im};
}

}  // namespace

void ForwardRealFFT(const float* input, TComplex* output, int n) {
    forwardReal(input, output, n);
}

void ForwardRealFFT(const double* input, TComplex* output, int n) {
    forwardReal(input, output, n);
}

}  // namespace qor
