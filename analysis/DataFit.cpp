#include "analysis/DataFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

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

// Four points at a time in vector registers: the sums below are the whole cost of a large fit.
using TDouble4 = double __attribute__((vector_size(32)));

// Sums of the four lanes into out[k]. (Vectors are passed by address: the build has no wider registers
// than SSE2, and vectors as values would cross function boundaries in a changed calling convention.)
void addLanes(const std::vector<TDouble4>& acc, TArray1d& out) {
    for (size_t k = 0; k < acc.size(); ++k) {
        const TDouble4& v = acc[k];
        out[k] += (v[0] + v[1]) + (v[2] + v[3]);
    }
}

// Sums over the points of f(k, x) for k = 0 .. count-1 and of f(k, x)·y for k = 0 .. yCount-1, where f is
// the power family (chebyshev false) or the Chebyshev family (true).
void basisMoments(const TArray1d& xs, const TArray1d& ys, size_t n, bool chebyshev, int count, int yCount,
                  TArray1d& sums, TArray1d& ySums) {
    sums.assign(count, 0.0);
    ySums.assign(yCount, 0.0);
    std::vector<TDouble4> acc(count, TDouble4{0, 0, 0, 0});
    std::vector<TDouble4> accY(yCount, TDouble4{0, 0, 0, 0});
    size_t p = 0;
    for (; p + 4 <= n; p += 4) {
        TDouble4 x, y;
        std::memcpy(&x, xs.data() + p, sizeof x);
        std::memcpy(&y, ys.data() + p, sizeof y);
        TDouble4 previous = {1, 1, 1, 1};
        TDouble4 current = x;
        acc[0] += previous;
        if (yCount > 0) accY[0] += y;
        for (int k = 1; k < count; ++k) {
            acc[k] += current;
            if (k < yCount) accY[k] += current * y;
            const TDouble4 next = chebyshev ? 2.0 * x * current - previous : current * x;
            previous = current;
            current = next;
        }
    }
    addLanes(acc, sums);
    addLanes(accY, ySums);
    for (; p < n; ++p) {
        const double x = xs[p], y = ys[p];
        double previous = 1, current = x;
        sums[0] += 1;
        if (yCount > 0) ySums[0] += y;
        for (int k = 1; k < count; ++k) {
            sums[k] += current;
            if (k < yCount) ySums[k] += current * y;
            const double next = chebyshev ? 2.0 * x * current - previous : current * x;
            previous = current;
            current = next;
        }
    }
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

// Σ φi·φj and Σ φi·y with the basis evaluated at every point; the symmetric half is copied.
void directNormalEquations(const TDataFit& fit, size_t n, int m, TMatrx2d& A, TArray1d& b) {
    std::vector<double> phi(m);
    for (size_t p = 0; p < n; ++p) {
        for (int i = 0; i < m; ++i) phi[i] = fit.BasisFunc(i, fit.X[p]);
        for (int i = 0; i < m; ++i) {
            for (int j = i; j < m; ++j) A[i][j] += phi[i] * phi[j];
            b[i] += phi[i] * fit.Y[p];
        }
    }
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < i; ++j) A[i][j] = A[j][i];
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
        std::copy_n(values.begin(), PointCount, X.begin());
        XSet = true;
        NormalizeX();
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

void TDataFit::NormalizeX() {
    if (PointCount > 0) {
        const auto [low, high] = std::minmax_element(X.begin(), X.begin() + PointCount);
        XMin = *low;
        XMax = *high;
    }
    const bool mapped = BasisKind == static_cast<uint8_t>(TBasisKind::Legendre) ||
                        BasisKind == static_cast<uint8_t>(TBasisKind::Chebyshev);
    if (mapped) {
        if (XMax == XMin || PointCount == 0) {
            XSet = false;
            YSet = false;
            Ready = false;
            return;
        }
        for (int32_t k = 0; k < PointCount; ++k) X[k] = MapToUnit(X[k], XMin, XMax);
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
