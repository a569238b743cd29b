#include "analysis/DataFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <numeric>

#include "analysis/SimdClones.h"
#include "datasources/MessageBoxHook.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

// ---- Basis values by their recurrences, from degree 0 up ----

// Value and first derivative of degree i of a three-term family, f(k) = a(k,x)·f(k-1) - c(k)·f(k-2),
// derived alongside: f'(k) = a(k,x)·f'(k-1) + a'(k)·f(k-1) - c(k)·f'(k-2) with a linear in x.
struct TFamily {
    double f1Slope;              // f(1) = f1Slope·x
    double (*slope)(int32_t k);  // a(k, x) = slope(k)·x
    double (*drop)(int32_t k);   // c(k)
};

constexpr TFamily kHermite{2.0, [](int32_t) { return 2.0; }, [](int32_t k) { return 2.0 * (k - 1); }};
constexpr TFamily kLegendre{1.0, [](int32_t k) { return (2.0 * k - 1) / k; },
                            [](int32_t k) { return (k - 1.0) / k; }};
constexpr TFamily kChebyshev{1.0, [](int32_t) { return 2.0; }, [](int32_t) { return 1.0; }};

double familyValue(const TFamily& family, int32_t i, double x) {
    if (i <= 0) return 1.0;
    double previous = 1.0;
    double current = family.f1Slope * x;
    for (int32_t k = 2; k <= i; ++k) {
        const double next = family.slope(k) * x * current - family.drop(k) * previous;
        previous = current;
        current = next;
    }
    return current;
}

double familyDeriv(const TFamily& family, int32_t i, double x) {
    if (i <= 0) return 0.0;
    double f2 = 1.0, f1 = family.f1Slope * x;  // f(k-2), f(k-1)
    double d2 = 0.0, d1 = family.f1Slope;      // f'(k-2), f'(k-1)
    for (int32_t k = 2; k <= i; ++k) {
        const double a = family.slope(k);
        const double c = family.drop(k);
        const double f = a * x * f1 - c * f2;
        const double d = a * (f1 + x * d1) - c * d2;
        f2 = f1;
        f1 = f;
        d2 = d1;
        d1 = d;
    }
    return d1;
}

// ---- Sums over the points ----

// The sums below are the whole cost of a large fit. They run over blocks of points that stay in the first
// level cache, one basis degree at a time over the block, four points at a time in vector registers; the
// processor's widest vector unit is chosen at run time.
using TDouble4 = double __attribute__((vector_size(32)));
constexpr size_t kMomentBlock = 512;  // points per block, a multiple of 4

// Adds Σ f_k and Σ f_(k+1) over the block (and, when withY, Σ f_k·y and Σ f_(k+1)·y) to sum[0], sum[1],
// ySum[0], ySum[1], where cur holds f_k and prev f_(k-1) at every point; then advances cur (and prev) by
// two degrees. Two degrees a pass halve the loads and stores per degree; the f_(k+1) of each point stays in
// registers. When only one degree is left, second is false and cur advances by one degree.
template <bool Chebyshev>
[[gnu::always_inline]] inline void momentPass(double* cur, double* prev, const double* x, const double* y,
                                              size_t len, bool withY, bool second, double* sum,
                                              double* ySum) {
    const TDouble4 zero = {0, 0, 0, 0};
    TDouble4 s0 = zero, s1 = zero, u0 = zero, u1 = zero;  // Σ f_k, Σ f_(k+1) of the two vectors
    TDouble4 t0 = zero, t1 = zero, w0 = zero, w1 = zero;  // the same times y
    // The next degree from the current and the previous one (vectors by reference: passed by value they would
    // cross the call in a calling convention that depends on the processor's vector unit).
    const auto step = [](TDouble4& next, const TDouble4& c, const TDouble4& p, const TDouble4& xv) {
        if constexpr (Chebyshev)
            next = 2.0 * xv * c - p;
        else
            next = c * xv;
    };
    for (size_t i = 0; i < len; i += 8) {
        TDouble4 c0, c1, x0, x1, p0 = zero, p1 = zero, y0 = zero, y1 = zero;
        std::memcpy(&c0, cur + i, sizeof c0);
        std::memcpy(&c1, cur + i + 4, sizeof c1);
        std::memcpy(&x0, x + i, sizeof x0);
        std::memcpy(&x1, x + i + 4, sizeof x1);
        if constexpr (Chebyshev) {
            std::memcpy(&p0, prev + i, sizeof p0);
            std::memcpy(&p1, prev + i + 4, sizeof p1);
        }
        if (withY) {
            std::memcpy(&y0, y + i, sizeof y0);
            std::memcpy(&y1, y + i + 4, sizeof y1);
        }
        s0 += c0;
        s1 += c1;
        if (withY) {
            t0 += c0 * y0;
            t1 += c1 * y1;
        }
        TDouble4 d0, d1;  // f_(k+1)
        step(d0, c0, p0, x0);
        step(d1, c1, p1, x1);
        if (!second) {
            if constexpr (Chebyshev) {
                std::memcpy(prev + i, &c0, sizeof c0);
                std::memcpy(prev + i + 4, &c1, sizeof c1);
            }
            std::memcpy(cur + i, &d0, sizeof d0);
            std::memcpy(cur + i + 4, &d1, sizeof d1);
            continue;
        }
        u0 += d0;
        u1 += d1;
        if (withY) {
            w0 += d0 * y0;
            w1 += d1 * y1;
        }
        TDouble4 e0, e1;  // f_(k+2)
        step(e0, d0, c0, x0);
        step(e1, d1, c1, x1);
        if constexpr (Chebyshev) {
            std::memcpy(prev + i, &d0, sizeof d0);
            std::memcpy(prev + i + 4, &d1, sizeof d1);
        }
        std::memcpy(cur + i, &e0, sizeof e0);
        std::memcpy(cur + i + 4, &e1, sizeof e1);
    }
    const auto lanes = [](const TDouble4& v) { return (v[0] + v[1]) + (v[2] + v[3]); };
    sum[0] += lanes(s0 + s1);
    if (withY) ySum[0] += lanes(t0 + t1);
    if (second) {
        sum[1] += lanes(u0 + u1);
        if (withY) ySum[1] += lanes(w0 + w1);
    }
}

// Sums over the points of f(k, x) for k = 0 .. count-1 and of f(k, x)·y for k = 0 .. yCount-1, where f is
// the power family (chebyshev false) or the Chebyshev family (true). Blocks of whole multiples of 8 points
// go through momentStep; the last few points are summed one by one.
template <bool Chebyshev>
QOR_SIMD_CLONES void blockMoments(const double* xs, const double* ys, size_t n, int count, int yCount,
                                  double* sums, double* ySums) {
    alignas(64) double cur[kMomentBlock];
    alignas(64) double prev[kMomentBlock];
    for (size_t start = 0; start < n; start += kMomentBlock) {
        const size_t len = std::min(kMomentBlock, n - start);
        const double* x = xs + start;
        const double* y = ys + start;
        const size_t whole = len / 8 * 8;
        if (whole > 0) {
            // Degree 0 is 1 everywhere, degree 1 is x in both families.
            std::fill_n(prev, whole, 1.0);
            std::copy_n(x, whole, cur);
            sums[0] += static_cast<double>(whole);
            if (yCount > 0) ySums[0] += std::accumulate(y, y + whole, 0.0);
            for (int k = 1; k < count; k += 2) {
                // ySums has room for a degree beyond yCount: the pair may reach one past it.
                momentPass<Chebyshev>(cur, prev, x, y, whole, k < yCount, k + 1 < count, &sums[k], &ySums[k]);
            }
        }
        for (size_t p = whole; p < len; ++p) {
            double previous = 1, current = x[p];
            sums[0] += 1;
            if (yCount > 0) ySums[0] += y[p];
            for (int k = 1; k < count; ++k) {
                sums[k] += current;
                if (k < yCount) ySums[k] += current * y[p];
                const double next = Chebyshev ? 2.0 * x[p] * current - previous : current * x[p];
                previous = current;
                current = next;
            }
        }
    }
}

// Smallest and largest value (NaN values take no part), four lanes at a time.
QOR_SIMD_CLONES void valueRange(const double* v, size_t n, double* low, double* high) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    TDouble4 lo = {kInf, kInf, kInf, kInf}, hi = -lo;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        TDouble4 a;
        std::memcpy(&a, v + i, sizeof a);
        lo = a < lo ? a : lo;
        hi = a > hi ? a : hi;
    }
    double l = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    double h = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    for (; i < n; ++i) {
        l = v[i] < l ? v[i] : l;
        h = v[i] > h ? v[i] : h;
    }
    *low = l;
    *high = h;
}

// to := (2·from - high - low) / (high - low), four lanes at a time (from and to may be the same array).
QOR_SIMD_CLONES void mapAllToUnit(const double* from, double* to, size_t n, double low, double high) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        TDouble4 a;
        std::memcpy(&a, from + i, sizeof a);
        a = (2.0 * a - high - low) / (high - low);
        std::memcpy(to + i, &a, sizeof a);
    }
    for (; i < n; ++i) to[i] = MapToUnit(from[i], low, high);
}

void basisMoments(const TArray1d& xs, const TArray1d& ys, size_t n, bool chebyshev, int count, int yCount,
                  TArray1d& sums, TArray1d& ySums) {
    sums.assign(count, 0.0);
    ySums.assign(count + 1, 0.0);
    if (chebyshev)
        blockMoments<true>(xs.data(), ys.data(), n, count, yCount, sums.data(), ySums.data());
    else
        blockMoments<false>(xs.data(), ys.data(), n, count, yCount, sums.data(), ySums.data());
    ySums.resize(yCount);
}

// Coefficients of the Legendre polynomials P0 .. P(m-1) in the Chebyshev basis: row i holds P_i as a sum
// of T_0 .. T_i. Built by the Legendre recurrence with x·T_k = (T_(k+1) + T_|k-1|) / 2.
TMatrx2d legendreInChebyshev(int m) {
    TMatrx2d p(m, TArray1d(m, 0.0));
    if (m > 0) p[0][0] = 1;
    if (m > 1) p[1][1] = 1;
    for (int i = 2; i < m; ++i) {
        TArray1d xTimes(m, 0.0);
        for (int k = 0; k < i; ++k) {
            const double c = p[i - 1][k];
            if (c == 0) continue;
            if (k == 0) {
                xTimes[1] += c;
            } else {
                xTimes[k + 1] += c / 2;
                xTimes[k - 1] += c / 2;
            }
        }
        const double a = (2.0 * i - 1) / i, c = (i - 1.0) / i;
        for (int k = 0; k <= i; ++k) p[i][k] = a * xTimes[k] - c * p[i - 2][k];
    }
    return p;
}

// Σ a[i]·b[i] over the block (a multiple of 4 long).
[[gnu::always_inline]] inline double blockDot(const double* a, const double* b, size_t len) {
    TDouble4 s0 = {0, 0, 0, 0}, s1 = s0;
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        TDouble4 a0, a1, b0, b1;
        std::memcpy(&a0, a + i, sizeof a0);
        std::memcpy(&a1, a + i + 4, sizeof a1);
        std::memcpy(&b0, b + i, sizeof b0);
        std::memcpy(&b1, b + i + 4, sizeof b1);
        s0 += a0 * b0;
        s1 += a1 * b1;
    }
    for (; i < len; i += 4) {
        TDouble4 a0, b0;
        std::memcpy(&a0, a + i, sizeof a0);
        std::memcpy(&b0, b + i, sizeof b0);
        s0 += a0 * b0;
    }
    const TDouble4 t = s0 + s1;
    return (t[0] + t[1]) + (t[2] + t[3]);
}

// Σ φi·φj and Σ φi·y of the Hermite family (a flat m × m matrix A): the values of every degree are built
// for a block of points by the recurrence, then every product sum is a dot product over the block; the
// symmetric half is copied.
QOR_SIMD_CLONES void hermiteNormalEquations(const double* xs, const double* ys, size_t n, int m, double* A,
                                            double* b) {
    constexpr size_t kBlock = 256;
    std::vector<double> rows(static_cast<size_t>(m) * kBlock);
    for (size_t start = 0; start < n; start += kBlock) {
        const size_t len = std::min(kBlock, n - start);
        const double* x = xs + start;
        const double* y = ys + start;
        const size_t whole = len / 4 * 4;
        if (whole > 0) {
            std::fill_n(rows.data(), whole, 1.0);
            if (m > 1)
                for (size_t i = 0; i < whole; ++i) rows[kBlock + i] = 2 * x[i];
            for (int k = 2; k < m; ++k) {
                double* row = rows.data() + k * kBlock;
                const double* previous = row - kBlock;
                const double* before = row - 2 * kBlock;
                const double drop = 2.0 * (k - 1);
                for (size_t i = 0; i < whole; ++i) row[i] = 2 * x[i] * previous[i] - drop * before[i];
            }
            for (int i = 0; i < m; ++i) {
                const double* ri = rows.data() + i * kBlock;
                for (int j = i; j < m; ++j) A[i * m + j] += blockDot(ri, rows.data() + j * kBlock, whole);
                b[i] += blockDot(ri, y, whole);
            }
        }
        for (size_t p = whole; p < len; ++p) {
            double phi[64];
            double* values = m <= 64 ? phi : nullptr;
            std::vector<double> many;
            if (values == nullptr) {
                many.resize(m);
                values = many.data();
            }
            for (int k = 0; k < m; ++k) values[k] = HermiteBasis(k, x[p]);
            for (int i = 0; i < m; ++i) {
                for (int j = i; j < m; ++j) A[i * m + j] += values[i] * values[j];
                b[i] += values[i] * y[p];
            }
        }
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < i; ++j) A[i * m + j] = A[j * m + i];
}

void directNormalEquations(const TDataFit& fit, size_t n, int m, TMatrx2d& A, TArray1d& b) {
    std::vector<double> flat(static_cast<size_t>(m) * m, 0.0);
    hermiteNormalEquations(fit.X.data(), fit.Y.data(), n, m, flat.data(), b.data());
    for (int i = 0; i < m; ++i) std::copy_n(flat.data() + i * m, m, A[i].begin());
}

// Polynomials of degree below m are fixed by their values at m distinct abscissae; with fewer the normal
// equations are singular whatever rounding makes of their pivots.
bool fewerDistinctThan(const TArray1d& xs, size_t n, int m) {
    std::vector<double> seen;
    for (size_t p = 0; p < n && static_cast<int>(seen.size()) < m; ++p)
        if (std::find(seen.begin(), seen.end(), xs[p]) == seen.end()) seen.push_back(xs[p]);
    return static_cast<int>(seen.size()) < m;
}

void reportGaussResult(TGaussResult result) {
    if (result == TGaussResult::LengthMismatch)
        ShowMessageBox(0, LangText(0, LangSection::SoftName), kDataEnterErrorText, TMessageIcon::Error);
    else if (result == TGaussResult::Singular)
        ShowMessageBox(0, LangText(0, LangSection::SoftName), kNoSolutionText, TMessageIcon::Information);
}

}  // namespace

// ---- Basis functions ----

double PowerBasis(int32_t i, double x) {
    double value = 1.0;
    for (int32_t k = 0; k < i; ++k) value *= x;
    return value;
}

double PowerBasisDeriv(int32_t i, double x) {
    if (i <= 0) return 0.0;
    return i * PowerBasis(i - 1, x);
}

double HermiteBasis(int32_t i, double x) {
    return familyValue(kHermite, i, x);
}
double HermiteBasisDeriv(int32_t i, double x) {
    return familyDeriv(kHermite, i, x);
}
double LegendreBasis(int32_t i, double x) {
    return familyValue(kLegendre, i, x);
}
double LegendreBasisDeriv(int32_t i, double x) {
    return familyDeriv(kLegendre, i, x);
}
double ChebyshevBasis(int32_t i, double x) {
    return familyValue(kChebyshev, i, x);
}
double ChebyshevBasisDeriv(int32_t i, double x) {
    return familyDeriv(kChebyshev, i, x);
}

TBasisFunction BasisFunctionOf(uint8_t kind) {
    static constexpr TBasisFunction kFunctions[] = {PowerBasis, HermiteBasis, LegendreBasis, ChebyshevBasis};
    return kind < 4 ? kFunctions[kind] : PowerBasis;
}

TBasisFunction BasisDerivOf(uint8_t kind) {
    static constexpr TBasisFunction kDerivs[] = {PowerBasisDeriv, HermiteBasisDeriv, LegendreBasisDeriv,
                                                 ChebyshevBasisDeriv};
    return kind < 4 ? kDerivs[kind] : PowerBasisDeriv;
}

// ---- Solver ----

TGaussResult GaussSolve(TMatrx2d& A, TArray1d& b, TArray1d& x) {
    const int n = static_cast<int>(b.size());
    if (static_cast<int>(x.size()) != n || static_cast<int>(A.size()) < n)
        return TGaussResult::LengthMismatch;
    for (int r = 0; r < n; ++r)
        if (static_cast<int>(A[r].size()) < n) return TGaussResult::LengthMismatch;
    if (n == 0) return TGaussResult::Solved;
    // A pivot that is not a number (a NaN or infinite sum) stops the solve like a zero one.
    const auto unusable = [](double pivot) { return pivot == 0 || !std::isfinite(pivot); };
    for (int i = 0; i + 1 < n; ++i) {
        int c = i;
        for (int j = i; j < n; ++j)
            if (std::fabs(A[j][i]) > std::fabs(A[c][i])) c = j;
        if (unusable(A[c][i])) return TGaussResult::Singular;
        if (c != i) {
            for (int h = i; h < n; ++h) std::swap(A[i][h], A[c][h]);
            std::swap(b[i], b[c]);
        }
        for (int j = i + 1; j < n; ++j) {
            const double factor = A[j][i];
            if (factor == 0) continue;  // the row is unchanged
            for (int k = i + 1; k < n; ++k) A[j][k] -= factor * A[i][k] / A[i][i];
            b[j] -= factor * b[i] / A[i][i];
        }
    }
    if (unusable(A[n - 1][n - 1])) return TGaussResult::Singular;
    TArray1d solution(n);
    solution[n - 1] = b[n - 1] / A[n - 1][n - 1];
    for (int i = n - 2; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j) sum -= A[i][j] * solution[j];
        solution[i] = sum / A[i][i];
    }
    // Overflow in the back substitution: no coefficient that is not a number is handed out.
    for (double v : solution)
        if (!std::isfinite(v)) return TGaussResult::Singular;
    x = std::move(solution);
    return TGaussResult::Solved;
}

// ---- The fit object ----

TDataFit::TDataFit() = default;

void TDataFit::SetPointCount(int32_t n) {
    n = std::max<int32_t>(n, 0);
    if (n == PointCount) return;
    PointCount = n;
    X.resize(n, 0.0);
    Y.resize(n, 0.0);
}

void TDataFit::SetTermCount(int32_t m) {
    m = std::max<int32_t>(m, 0);
    if (m == TermCount) return;
    TermCount = m;
    Coefficients.resize(m, 0.0);
}

void TDataFit::SetBasis(uint8_t kind) {
    BasisKind = kind;
    BasisFunc = BasisFunctionOf(kind);
    BasisDeriv = BasisDerivOf(kind);
}

void TDataFit::SetX(const TArray1d& values) {
    try {
        if (static_cast<int32_t>(values.size()) != PointCount)
            SetPointCount(static_cast<int32_t>(values.size()));
        XSet = true;
        NormalizeX(values.data());
    } catch (const std::exception&) {
        XSet = false;
    }
}

void TDataFit::SetY(const TArray1d& values) {
    try {
        if (static_cast<int32_t>(values.size()) != PointCount)
            SetPointCount(static_cast<int32_t>(values.size()));
        std::copy_n(values.begin(), PointCount, Y.begin());
        YSet = true;
        if (XSet) Ready = true;
    } catch (const std::exception&) {
        YSet = false;
    }
}

// Takes the new abscissae into X: their range first, then X gets them as they are, or mapped onto [-1, 1]
// for Legendre and Chebyshev (in the same pass as the copy).
void TDataFit::NormalizeX(const double* values) {
    const size_t n = static_cast<size_t>(PointCount);
    if (n > 0) valueRange(values, n, &XMin, &XMax);
    const bool mapped = BasisKind == static_cast<uint8_t>(TBasisKind::Legendre) ||
                        BasisKind == static_cast<uint8_t>(TBasisKind::Chebyshev);
    if (!mapped || XMax == XMin || n == 0) std::copy_n(values, n, X.begin());
    if (mapped) {
        if (XMax == XMin || n == 0) {
            XSet = false;
            YSet = false;
            Ready = false;
            return;
        }
        mapAllToUnit(values, X.data(), n, XMin, XMax);
    }
    if (YSet) Ready = true;
}

void TDataFit::BuildNormalEquations(TMatrx2d& A, TArray1d& b) const {
    const int m = TermCount;
    const size_t n = static_cast<size_t>(PointCount);
    A.assign(m, TArray1d(m, 0.0));
    b.assign(m, 0.0);
    if (m == 0) return;
    TArray1d sums, ySums;
    switch (static_cast<TBasisKind>(BasisKind)) {
        case TBasisKind::Hermite:
            directNormalEquations(*this, n, m, A, b);
            return;
        case TBasisKind::Legendre:
        case TBasisKind::Chebyshev: {
            // T_a·T_b = (T_(a+b) + T_|a-b|) / 2: the sums of T_0 .. T_(2m-2) give every product sum.
            basisMoments(X, Y, n, true, 2 * m - 1, m, sums, ySums);
            TMatrx2d gram(m, TArray1d(m));
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) gram[i][j] = (sums[i + j] + sums[std::abs(i - j)]) / 2;
            if (BasisKind == static_cast<uint8_t>(TBasisKind::Chebyshev)) {
                A = std::move(gram);
                b = std::move(ySums);
                return;
            }
            // Legendre: A = P·G·Pᵀ and b = P·(Σ T_k·y), P the Legendre polynomials in Chebyshev terms.
            const TMatrx2d p = legendreInChebyshev(m);
            TMatrx2d pg(m, TArray1d(m, 0.0));
            for (int i = 0; i < m; ++i)
                for (int c = 0; c < m; ++c)
                    for (int a = 0; a <= i; ++a) pg[i][c] += p[i][a] * gram[a][c];
            for (int i = 0; i < m; ++i) {
                for (int j = 0; j < m; ++j)
                    for (int c = 0; c <= j; ++c) A[i][j] += pg[i][c] * p[j][c];
                for (int a = 0; a <= i; ++a) b[i] += p[i][a] * ySums[a];
            }
            return;
        }
        default:
            // Σ x^i·x^j = Σ x^(i+j).
            basisMoments(X, Y, n, false, 2 * m - 1, m, sums, ySums);
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < m; ++j) A[i][j] = sums[i + j];
            b = std::move(ySums);
            return;
    }
}

void TDataFit::Calculate() {
    if (!Ready) return;
    if (fewerDistinctThan(X, static_cast<size_t>(PointCount), TermCount)) {
        LastResult = TGaussResult::Singular;
    } else {
        TMatrx2d A;
        TArray1d b;
        BuildNormalEquations(A, b);
        LastResult = GaussSolve(A, b, Coefficients);
    }
    Solved = true;
    reportGaussResult(LastResult);
}

void TDataFit::GetCoefficients(TArray1d& out) const {
    out.assign(Coefficients.begin(), Coefficients.begin() + TermCount);
}

}  // namespace qor
