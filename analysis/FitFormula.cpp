/*
 * Turns fit coefficients into a readable formula and evaluates the same sum at a point.
 * Coefficient j belongs to basis function j in both, and the Legendre and Chebyshev kinds work on
 * u, x mapped by the range, instead of x itself.
 */
#include "analysis/FitFormula.h"

#include <cmath>

#include "model/FormatNumber.h"

namespace qor {

namespace {

constexpr float kCoefficientLimit = 1e12f;

std::string coefficientText(double c) {
    return FormatByMagnitudeShort(static_cast<float>(c), kCoefficientLimit);
}

// " + 2x^2" and the like: sign, magnitude, then the term's own text.
std::string signedTerm(double c, const std::string& term) {
    // The sign goes into the separator and only the magnitude is formatted, which avoids texts
    // such as "+ -2".
    return (c < 0 ? " - " : " + ") + coefficientText(std::fabs(c)) + term;
}

bool isMapped(uint8_t kind) {
    return kind == static_cast<uint8_t>(TBasisKind::Legendre) ||
           kind == static_cast<uint8_t>(TBasisKind::Chebyshev);
}

}  // namespace

std::string PowerFormulaText(const TArray1d& c, const std::string& variable) {
    if (c.empty()) return "y = ";
    std::string text = "y = " + coefficientText(c[0]);
    for (size_t j = 1; j < c.size(); ++j)
        text += signedTerm(c[j], j == 1 ? variable : variable + "^" + std::to_string(j));
    return text;
}

std::string FitFormulaText(const TArray1d& c, uint8_t kind, double xMin, double xMax) {
    static const char kLetters[] = {'x', 'H', 'P', 'T'};
    if (kind > 3 || kind == static_cast<uint8_t>(TBasisKind::Power)) return PowerFormulaText(c, "x");
    const std::string argument = isMapped(kind) ? "(u)" : "(x)";
    std::string text = "y = " + (c.empty() ? std::string() : coefficientText(c[0]));
    for (size_t j = 1; j < c.size(); ++j)
        text += signedTerm(c[j], kLetters[kind] + std::to_string(j) + argument);
    // The sum is negated so that signedTerm prints the subtraction: a range of 0 to 10 gives u =
    // (2x - 10) / 10.
    if (isMapped(kind))
        text += ", u = (2x" + signedTerm(-(xMax + xMin), "") + ") / " + coefficientText(xMax - xMin);
    return text;
}

// The range must be the one the coefficients were fitted with, or u shifts. Without coefficients
// the result is 0.
double EvaluateFit(const TArray1d& c, uint8_t kind, double x, double xMin, double xMax) {
    const TBasisFunction phi = BasisFunctionOf(kind);
    const double at = isMapped(kind) ? MapToUnit(x, xMin, xMax) : x;
    double sum = 0;
    for (size_t j = 0; j < c.size(); ++j) sum += c[j] * phi(static_cast<int32_t>(j), at);
    return sum;
}

}  // namespace qor
