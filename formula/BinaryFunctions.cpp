// The two-argument functions that work sample by sample without memory: arithmetic, integer and bit
// operations, comparisons, logic and selection. Each is one pass; the branch (which operands are arrays)
// is chosen once per call by template, so the loop itself holds no tests of operand kinds.
#include <cmath>
#include <utility>

#include "formula/FunctionSupport.h"

namespace qor {

using namespace formula_support;

namespace {

// False leaves the sample unwritten (a number result becomes "0.0").
using TPairFunction = bool (*)(double a, double b, double& y);

// a^e by square-and-multiply: any 32-bit exponent in at most 64 multiplications.
double IntPower(double a, int32_t exponent) {
    uint64_t e = exponent < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(exponent))
                              : static_cast<uint64_t>(exponent);
    double result = 1;
    double base = a;
    while (e != 0) {
        if (e & 1u) result *= base;
        base *= base;
        e >>= 1;
    }
    return exponent < 0 ? 1 / result : result;
}

double Power(double a, double b) {
    if (b == 0) return 1;
    if (a == 0 && b > 0) return 0;
    if (b == std::trunc(b) && std::fabs(b) <= 2147483647.0) return IntPower(a, static_cast<int32_t>(b));
    return std::exp(b * std::log(a));
}

// The shift count: the low 8 bits of the integer value; 64..127 shift everything out, 128..255 shift by
// their low five bits.
uint64_t ShiftLeft(uint64_t v, int64_t countValue) {
    const auto count = static_cast<uint32_t>(static_cast<uint64_t>(countValue) & 0xffu);
    if (count >= 64 && count < 128) return 0;
    return v << (count < 64 ? count : count & 31u);
}
uint64_t ShiftRight(uint64_t v, int64_t countValue) {
    const auto count = static_cast<uint32_t>(static_cast<uint64_t>(countValue) & 0xffu);
    if (count >= 64 && count < 128) return 0;
    return v >> (count < 64 ? count : count & 31u);
}

bool Mod(double a, double b, double& y) {
    const int64_t x = IntegerValue(a);
    const int64_t d = IntegerValue(b);
    if (d == 0) return false;
    y = d == -1 ? 0.0 : static_cast<double>(x % d);  // INT64_MIN % -1 would trap
    return true;
}

bool Shr(double a, double b, double& y) {
    const int64_t v = IntegerValue(a);
    if (a >= 0) {
        y = static_cast<double>(static_cast<int64_t>(ShiftRight(static_cast<uint64_t>(v), IntegerValue(b))));
    } else {
        const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        y = -static_cast<double>(ShiftRight(magnitude, IntegerValue(b)));
    }
    return true;
}

struct TPairEntry {
    const char* Name;
    TPairFunction Function;
    // A number second argument in the array branches is taken as the low 32 bits of its integer value.
    bool NumberAs32Bit;
    // In the number-number branch the second argument is its text read as an integer.
    bool TextInteger;
};

// clang-format off
constexpr TPairEntry kPairFunctions[] = {
    {"intpower", +[](double a, double b, double& y) { y = IntPower(a, Low32(IntegerValue(b))); return true; }, false, true},
    {"power", +[](double a, double b, double& y) { y = Power(a, b); return true; }, false, false},
    {"mod", Mod, true, true},
    {"logn", +[](double a, double b, double& y) { y = std::log2(b) / std::log2(a); return true; }, false, false},
    {"max", +[](double a, double b, double& y) { y = a > b ? a : b; return true; }, false, false},
    {"min", +[](double a, double b, double& y) { y = a < b ? a : b; return true; }, false, false},
    {"shl", +[](double a, double b, double& y) {
        y = static_cast<double>(static_cast<int64_t>(ShiftLeft(static_cast<uint64_t>(IntegerValue(a)), IntegerValue(b))));
        return true; }, false, true},
    {"shr", Shr, false, true},
    {"lt", +[](double a, double b, double& y) { y = a < b; return true; }, false, false},
    {"le", +[](double a, double b, double& y) { y = a <= b; return true; }, false, false},
    {"gt", +[](double a, double b, double& y) { y = a > b; return true; }, false, false},
    {"ge", +[](double a, double b, double& y) { y = a >= b; return true; }, false, false},
    {"eq", +[](double a, double b, double& y) { y = a == b; return true; }, false, false},
    {"ne", +[](double a, double b, double& y) { y = a != b; return true; }, false, false},
    {"and", +[](double a, double b, double& y) { y = a > 0 && b > 0; return true; }, false, false},
    {"or", +[](double a, double b, double& y) { y = a > 0 || b > 0; return true; }, false, false},
    {"rif", +[](double a, double b, double& y) { y = a > 0 ? b : 0.0; return true; }, false, false},
};
// clang-format on

template <TPairFunction F, bool ArrayA, bool ArrayB>
void PairLoop(const TFunctionCall& call, const float* a, double av, const float* b, double bv, float* out,
              size_t n) {
    ForEachSample(call, out, n, [=](size_t i, float& y) {
        double v = 0;
        if (!F(ArrayA ? a[i] : av, ArrayB ? b[i] : bv, v)) return false;
        y = static_cast<float>(v);
        return true;
    });
}

template <size_t Index>
std::string PairFunction(TFunctionCall& call) {
    constexpr TPairEntry entry = kPairFunctions[Index];
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    if (kind == TPairKind::Numbers) {
        const double q = entry.TextInteger ? TextIntegerValue(b) : b.Value;
        double y = 0;
        return entry.Function(a.Value, q, y) ? FormulaNumberText(y) : std::string("0.0");
    }
    const TPairRow row = NewPairRow(call, kind);
    switch (kind) {
        case TPairKind::Arrays:
            PairLoop<entry.Function, true, true>(call, a.Data, 0, b.Data, 0, row.Out, row.Count);
            break;
        case TPairKind::ArrayNumber: {
            const double q = entry.NumberAs32Bit ? Low32(IntegerValue(b.Value)) : b.Value;
            PairLoop<entry.Function, true, false>(call, a.Data, 0, nullptr, q, row.Out, row.Count);
            break;
        }
        default:
            PairLoop<entry.Function, false, true>(call, nullptr, a.Value, b.Data, 0, row.Out, row.Count);
            break;
    }
    return IntermediateText(row.Row);
}

template <size_t... I>
void RegisterPairFunctions(std::index_sequence<I...>) {
    (RegisterFormulaFunction(kPairFunctions[I].Name, PairFunction<I>), ...);
}

// "bit": a number second argument only, the bit number 0..31; the integer form of a signal sample or
// number is rounded (halves to even), that of an intermediate sample truncated after adding 0.1.
std::string Bit(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    const auto testBit = [](int64_t v, int64_t n) {
        return (static_cast<uint64_t>(v) >> n) & 1u ? 1.0 : 0.0;
    };
    if (kind == TPairKind::Numbers) {
        const int32_t n = TextIntegerValue(b);
        if (n < 0 || n > 31) return {};
        return FormulaNumberText(testBit(IntegerValue(std::nearbyint(a.Value)), n));
    }
    const TPairRow row = NewPairRow(call, kind);
    if (kind != TPairKind::ArrayNumber) return IntermediateText(row.Row);
    const int32_t n = Low32(IntegerValue(b.Value));
    if (n < 0 || n > 31) return IntermediateText(row.Row);
    if (a.Kind == TOperandKind::Signal) {
        for (size_t i = 0; i < row.Count; ++i)
            row.Out[i] = static_cast<float>(testBit(IntegerValue(std::nearbyint(a.Data[i])), n));
    } else {
        for (size_t i = 0; i < row.Count; ++i)
            row.Out[i] = static_cast<float>(testBit(IntegerValue(static_cast<double>(a.Data[i]) + 0.1), n));
    }
    return IntermediateText(row.Row);
}

// "getdecimaldigit": the decimal digit of each sample at a number position 0..30 (0 the units).
std::string GetDecimalDigit(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None || kind == TPairKind::Numbers) return {};
    const TPairRow row = NewPairRow(call, kind);
    if (kind != TPairKind::ArrayNumber || b.Value < 0 || b.Value > 30) return IntermediateText(row.Row);
    // 10^d beyond the 64-bit range is the integer indefinite, and every sample's quotient by it is 0.
    const int64_t w = IntegerValue(std::pow(10.0, static_cast<double>(IntegerValue(b.Value))));
    for (size_t i = 0; i < row.Count; ++i) {
        const int64_t v = IntegerValue(a.Data[i]);
        const int64_t quotient = w == INT64_MIN ? 0 : v / w;
        row.Out[i] = static_cast<float>(quotient % 10);
    }
    return IntermediateText(row.Row);
}

}  // namespace

void RegisterBinaryFunctions() {
    RegisterPairFunctions(std::make_index_sequence<std::size(kPairFunctions)>());
    RegisterFormulaFunction("bit", Bit);
    RegisterFormulaFunction("getdecimaldigit", GetDecimalDigit);
}

}  // namespace qor
