/*
 * Fits curves to the data in the global OilFilmTable and writes the results back there. The
 * surface fit sums up normal equations over the theory grid, solves them with the Gauss-Jordan
 * solver, and evaluates the solution for the fitted grid, the stand file and the oil film at the
 * actual points. The stretch fit subtracts that oil film from the positions, so a surface fit has
 * to come first if its values are to count. It solves by rotations instead of normal equations.
 * Combining the sides needs both side curves fitted beforehand.
 */
#include "mill/oilfilm/OilFilmFit.h"

#include <cmath>
#include <limits>

#include "datasources/MessageBoxHook.h"
#include "mill/oilfilm/OilFilmTable.h"
#include "model/FormatNumber.h"
#include "platform/IniFile.h"

namespace qor {

namespace {

constexpr float kCoefficientLimit = 1e10f;
constexpr uint8_t kCoefficientPrecision = 5;
constexpr int kFitRowsCleared = 20;  // the [Fit] rows a new fit clears first

}  // namespace

double GeneralPower(double base, double exponent) {
    // The order of the tests matters: the zero cases are settled before the logarithm is reached.
    // Integral exponents use pow and so accept a negative base; 4 to the power 0.5 goes through
    // exp(0.5 * ln 4) = 2.
    if (exponent == 0) return 1;
    if (base == 0 && exponent > 0) return 0;
    if (std::trunc(exponent) == exponent && std::fabs(exponent) < 2147483647.0)
        return std::pow(base, exponent);
    return std::exp(exponent * std::log(base));
}

double SignOf(double x) {
    return x > 0 ? 1 : (x == 0 ? 0 : -1);
}

bool GaussJordanSolve(std::vector<std::vector<double>>& a, std::vector<double>& b) {
    const size_t n = b.size();
    bool square = n > 0 && a.size() == n;
    for (size_t r = 0; square && r < n; ++r) square = a[r].size() == n;
    if (!square) {
        ShowMessageBox(0, "QORClient", kSingularMatrixText);
        return false;
    }
    // Counts how often each column has been the pivot column. As the pivot row is swapped onto the
    // diagonal, the same count also marks the rows already used.
    std::vector<int> pivotCount(n, 0);
    std::vector<size_t> pivotRows(n), pivotColumns(n);
    for (size_t step = 0; step < n; ++step) {
        double big = 0;
        size_t pr = 0, pc = 0;
        for (size_t r = 0; r < n; ++r) {
            if (pivotCount[r] == 1) continue;
            for (size_t c = 0; c < n; ++c) {
                // The comparison admits equality, so even an all-zero remainder yields a free
                // position, whose zero pivot is refused below. A count above 1 can arise only when
                // NaN values left an earlier search without a candidate and it fell back to column
                // 0.
                if (pivotCount[c] == 0 && std::fabs(a[r][c]) >= big) {
                    big = std::fabs(a[r][c]);
                    pr = r;
                    pc = c;
                } else if (pivotCount[c] > 1) {
                    ShowMessageBox(0, "QORClient", kSingularMatrixText);
                    return false;
                }
            }
        }
        ++pivotCount[pc];
        // Moves the pivot to the diagonal. The right side moves with its row, but the exchange
        // amounts to a column swap in the inverse, so both indices are recorded for the end.
        if (pr != pc) {
            std::swap(a[pr], a[pc]);
            std::swap(b[pr], b[pc]);
        }
        pivotRows[step] = pr;
        pivotColumns[step] = pc;
        if (a[pc][pc] == 0) {
            ShowMessageBox(0, "QORClient", kSingularMatrixText);
            return false;
        }
        const double p = 1 / a[pc][pc];
        // The pivot place is set to 1 before scaling, so it ends as 1 / pivot. That builds the
        // inverse in the storage of the matrix: a single equation 4 x = 8 leaves 0.25 in a and 2
        // in b.
        a[pc][pc] = 1;
        for (double& v : a[pc]) v *= p;
        b[pc] *= p;
        for (size_t r = 0; r < n; ++r) {
            if (r == pc) continue;
            // The factor is saved before its place is cleared; the subtraction then writes the
            // inverse's element there.
            const double d = a[r][pc];
            a[r][pc] = 0;
            for (size_t c = 0; c < n; ++c) a[r][c] -= a[pc][c] * d;
            b[r] -= b[pc] * d;
        }
    }
    // Undoes the exchanges in reverse order; b is already in order. For rows (0, 2), (4, 0) and b
    // = (6, 8), the first pivot 4 swaps the rows and b becomes (2, 3). The matrix is then (0.25,
    // 0), (0, 0.5), and swapping its columns gives the inverse (0, 0.25), (0.5, 0).
    for (size_t step = n; step-- > 0;)
        if (pivotRows[step] != pivotColumns[step])
            for (auto& row : a) std::swap(row[pivotRows[step]], row[pivotColumns[step]]);
    return true;
}

std::string CoefficientText(double c) {
    // The formula and the [Fit] rows both use this text, so they show numbers in the same format.
    return FormatByMagnitude(static_cast<float>(c), kCoefficientLimit, kCoefficientPrecision);
}

std::string SurfaceFormulaText(const std::vector<double>& b, const std::string& yName,
                               const std::string& xName, const std::string& wName) {
    const std::string& x = xName;
    const std::string& w = wName;
    // The order must match SurfaceBasis, as both are indexed by the same coefficient number. The
    // first entry is empty because the constant term is printed without a factor.
    const std::string factors[kSurfaceTerms] = {"",
                                                x,
                                                w,
                                                x + "*" + x,
                                                x + "*" + w,
                                                w + "*" + w,
                                                x + "*" + x + "*" + w,
                                                x + "*" + w + "*" + w,
                                                x + "*" + x + "*" + w + "*" + w};
    // Coefficients missing from a short vector are printed as 0.
    const auto at = [&b](int k) { return k < static_cast<int>(b.size()) ? b[k] : 0.0; };
    std::string text = yName + " = " + CoefficientText(at(0));
    for (int k = 1; k < kSurfaceTerms; ++k) {
        if (k >= 2) text += " ";
        if (at(k) > 0) text += "+";
        text += CoefficientText(at(k)) + "*" + factors[k];
    }
    return text;
}

std::array<double, kSurfaceTerms> SurfaceBasis(float f, float w) {
    const double F = f, W = w;
    // The products are formed in double from the float inputs. For f = 2 and w = 3 the values are
    // 1, 2, 3, 4, 6, 9, 12, 18, 36.
    return {1, F, W, F * F, F * W, W * W, F * F * W, F * W * W, F * F * W * W};
}

double SurfaceValue(const std::vector<double>& c, float f, float w) {
    const std::array<double, kSurfaceTerms> phi = SurfaceBasis(f, w);
    double sum = 0;
    for (int k = 0; k < kSurfaceTerms && k < static_cast<int>(c.size()); ++k) sum += c[k] * phi[k];
    return sum;
}

bool FitOilFilmSurface(const std::string& folder, float exponent, std::string& formula) {
    TOilFilmTable& t = OilFilmTable;
    const int nf = std::min<int>(t.Nf, static_cast<int>(std::min(t.TheoryF.size(), t.TheoryO.size())));
    const int nw = std::min<int>(t.Nw, static_cast<int>(t.TheoryW.size()));
    std::vector<float> forces(static_cast<size_t>(std::max(nf, 0)));
    // The exponent is applied once here; the fit and the evaluation below must use these same
    // transformed forces.
    for (int i = 0; i < nf; ++i)
        forces[i] = static_cast<float>(GeneralPower(static_cast<float>(t.TheoryF[i]), exponent));
    std::vector<std::vector<double>> m(kSurfaceTerms, std::vector<double>(kSurfaceTerms, 0.0));
    std::vector<double> v(kSurfaceTerms, 0.0);
    for (int i = 0; i < nf; ++i)
        for (int j = 0; j < nw && j < static_cast<int>(t.TheoryO[i].size()); ++j) {
            const std::array<double, kSurfaceTerms> phi =
                SurfaceBasis(forces[i], static_cast<float>(t.TheoryW[j]));
            const double o = static_cast<float>(t.TheoryO[i][j]);
            for (int r = 0; r < kSurfaceTerms; ++r) {
                // Adds this node's share of the normal equations: products of the basis values in
                // m, and basis value times thickness in v. Powers go up to 2 in both directions,
                // so a full grid needs at least three different forces and three different speeds
                // to determine nine terms.
                for (int c = 0; c < kSurfaceTerms; ++c) m[r][c] += phi[r] * phi[c];
                v[r] += phi[r] * o;
            }
        }
    // On success v holds the coefficients. On failure the formula, the table and the file are
    // still untouched.
    if (!GaussJordanSolve(m, v)) return false;
    formula = SurfaceFormulaText(v, "o", "F", "w");

    t.FitO.assign(static_cast<size_t>(std::max(nf, 0)),
                  std::vector<double>(static_cast<size_t>(std::max(nw, 0)), 0.0));
    IniFile ini(OilFilmFilePath(folder, CurrentStand));
    // Rows o0 to o19 are removed first, so a grid of 5 forces does not leave o5 to o19 of a larger
    // earlier fit behind.
    for (int k = 0; k < kFitRowsCleared; ++k) ini.deleteKey("Fit", "o" + std::to_string(k));
    for (int i = 0; i < nf; ++i) {
        // The row starts with a comma and ends with the unit; two speeds give a comma, the first
        // value, a comma, the second value, a comma and mm.
        std::string row = ",";
        for (int j = 0; j < nw; ++j) {
            t.FitO[i][j] = SurfaceValue(v, forces[i], static_cast<float>(t.TheoryW[j]));
            row += CoefficientText(t.FitO[i][j]) + ",";
        }
        ini.writeString("Fit", "o" + std::to_string(i), row + "mm");
    }
    for (int k = 0; k < t.Npos && k < static_cast<int>(t.OilAct.size()); ++k) {
        // The surface is taken at the total of the four forces, raised to the same exponent as the
        // grid forces. This happens before the file is written, so OilAct is renewed even if
        // writing fails.
        const auto f = static_cast<float>(
            GeneralPower(static_cast<float>(t.FrOs[k] + t.FrDs[k] + t.FbOs[k] + t.FbDs[k]), exponent));
        t.OilAct[k] = SurfaceValue(v, f, static_cast<float>(t.WAct[k]));
    }
    if (ini.updateFile()) return true;
    ReportOilFilmWriteFailure(ini.fileName(), ini.writeOutcome());
    return false;
}

void FitStretchCurve(int side) {
    TOilFilmTable& t = OilFilmTable;
    // Called before the loop, which indexes the point arrays up to Npos.
    t.SizeActualPoints();
    const int n = t.Npos;
    for (int k = 0; k < n; ++k) {
        t.NetOs[k] = t.PosOs[k] - t.OilAct[k];
        t.NetDs[k] = t.PosDs[k] - t.OilAct[k];
        t.ForceOs[k] = t.FrOs[k] + t.FbOs[k];
        t.ForceDs[k] = t.FrDs[k] + t.FbDs[k];
    }
    std::array<double, 3>& curve = side == 0 ? t.StretchOs : (side == 1 ? t.StretchDs : t.StretchBoth);
    // Three coefficients need three points. The net values and forces above are refreshed even
    // then, while the old curve is replaced by NaN.
    if (n < 3) {
        curve.fill(std::numeric_limits<double>::quiet_NaN());
        return;
    }
    std::vector<std::array<double, 3>> a(static_cast<size_t>(n));
    std::vector<double> b(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double force =
            side == 0 ? t.ForceOs[k] : (side == 1 ? t.ForceDs[k] : t.ForceOs[k] + t.ForceDs[k]);
        a[k] = {1, force, std::sqrt(force)};
        // The right side is the negated net value; the minus sign in the back substitution cancels
        // it.
        b[k] = side == 0 ? -t.NetOs[k] : (side == 1 ? -t.NetDs[k] : -(t.NetOs[k] + t.NetDs[k]) / 2);
    }
    const double eps = std::numeric_limits<double>::epsilon();
    for (int k = 0; k < 3; ++k)
        for (int i = k + 1; i < n; ++i) {
            if (a[i][k] == 0) continue;
            const double p = a[k][k], q = a[i][k];
            double r = 0, c = 0, s = 0;
            // Chooses a rotation that turns (p, q) into (r, 0). For p = 3 and q = 4, r = 5, c =
            // 0.6 and s = -0.8, so the lower element becomes -0.8 * 3 + 0.6 * 4 = 0. If p is
            // negligible beside q, the rows are simply exchanged with one sign change, which
            // avoids dividing by a vanishing r.
            if (std::fabs(p) >= eps * std::fabs(q)) {
                r = SignOf(p) * std::sqrt(p * p + q * q);
                c = p / r;
                s = -q / r;
            } else {
                r = -q;
                c = 0;
                s = 1;
            }
            a[k][k] = r;
            a[i][k] = 0;
            // Both old values are saved first, because each new value needs the two of them.
            for (int j = k + 1; j < 3; ++j) {
                const double top = a[k][j], bottom = a[i][j];
                a[k][j] = c * top - s * bottom;
                a[i][j] = s * top + c * bottom;
            }
            const double top = b[k], bottom = b[i];
            b[k] = c * top - s * bottom;
            b[i] = s * top + c * bottom;
        }
    std::array<double, 3> x{};
    // Back substitution from the last coefficient up, using the first three rows, which are now
    // triangular.
    for (int k = 2; k >= 0; --k) {
        double sum = b[k];
        for (int j = k + 1; j < 3; ++j) sum += a[k][j] * x[j];
        x[k] = -sum / a[k][k];
    }
    curve = x;
}

void CombineSideStretchFits() {
    TOilFilmTable& t = OilFilmTable;
    const auto& a = t.StretchOs;
    const auto& d = t.StretchDs;
    // Each side is taken to carry half the total force P. The linear term therefore gets a factor
    // 0.5, and the root term 1 / sqrt(2), since sqrt(P / 2) = sqrt(P) / sqrt(2). Two sides with a
    // linear coefficient of 0.004 give 0.002. A NaN in either side carries over to the combined
    // curve.
    t.StretchBoth = {(a[0] + d[0]) / 2, (a[1] + d[1]) * 0.5 / 2, (1 / std::sqrt(2.0)) * (a[2] + d[2]) / 2};
}

}  // namespace qor
