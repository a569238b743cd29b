// The one-argument functions: element-wise arithmetic, trigonometry and angle conversions; the
// sample-to-sample functions (integral, difference, edge interval, peak); the conditioning functions that
// clean up two-state and stepwise signals; and "random". The spectrum functions live with the FFT measures.
#include "formula/UnaryFunctions.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <utility>

#include "formula/FunctionSupport.h"
#include "formula/LiveIntegrals.h"

namespace qor {

using formula_support::NumberValue;

namespace {

std::atomic<uint32_t> RandomState{
    static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};

// An element-wise function: false leaves the sample unwritten (and gives "0.0" for a number).
using TElementFunction = bool (*)(double x, double& y);

template <TElementFunction F>
std::string Elementwise(TFunctionCall& call) {
    const TOperand& arg = call.Args[0];
    if (!arg.isArray()) {
        double y = 0;
        return F(NumberValue(arg), y) ? FormulaNumberText(y) : std::string("0.0");
    }
    const int32_t row = call.Engine.newIntermediate(arg.Length);
    const float* x = arg.Data;
    formula_support::ForEachSample(call, call.Engine.rowData(row), arg.Length, [x](size_t i, float& out) {
        double y = 0;
        if (!F(x[i], y)) return false;
        out = static_cast<float>(y);
        return true;
    });
    return IntermediateText(row);
}

// abs, the most common of them, as a plain float loop the compiler vectorises; the same values.
std::string Abs(TFunctionCall& call) {
    const TOperand& arg = call.Args[0];
    if (!arg.isArray()) return FormulaNumberText(std::fabs(NumberValue(arg)));
    const int32_t row = call.Engine.newIntermediate(arg.Length, false);
    float* out = call.Engine.rowData(row);
    const float* x = arg.Data;
    for (size_t i = 0; i < arg.Length; ++i) out[i] = std::fabs(x[i]);
    return IntermediateText(row);
}

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kBeyondPeriodic = 9223372036854775808.0;  // 2^63: sine and cosine give 0 from here on
constexpr double kTinyArgument = 1e-16;

double CubeRoot(double x) {
    if (x == 0) return 0;
    if (x < 0) return -std::exp(std::log(-x) / 3);
    return std::exp(std::log(x) / 3);
}

struct TElementEntry {
    const char* Name;
    TFormulaFunction Function;
};

// clang-format off
const TElementEntry kElementFunctions[] = {
    {"sqr", Elementwise<+[](double x, double& y) { y = x * x; return true; }>},
    {"sqrt", Elementwise<+[](double x, double& y) { y = std::sqrt(x); return true; }>},
    {"cube", Elementwise<+[](double x, double& y) { y = x * x * x; return true; }>},
    {"cbrt", Elementwise<+[](double x, double& y) { y = CubeRoot(x); return true; }>},
    {"reciprocal", Elementwise<+[](double x, double& y) {
        if (std::fabs(x) <= static_cast<double>(0.0001f)) return false;
        y = 1 / x;
        return true; }>},
    {"sign", Elementwise<+[](double x, double& y) { y = x < 0 ? -1.0 : x == 0 ? 0.0 : 1.0; return true; }>},
    {"random", Elementwise<+[](double x, double& y) {
        // A count below 1 has no value to draw from: the sample is skipped.
        const int32_t n = formula_support::Low32(formula_support::IntegerValue(x));
        if (n < 1) return false;
        y = NextFormulaRandom(n);
        return true; }>},
    {"exp", Elementwise<+[](double x, double& y) { y = std::exp(x); return true; }>},
    {"trunc", Elementwise<+[](double x, double& y) {
        y = static_cast<double>(formula_support::IntegerValue(x)); return true; }>},
    {"round", Elementwise<+[](double x, double& y) { y = std::nearbyint(x); return true; }>},
    {"ln", Elementwise<+[](double x, double& y) { y = std::log(x); return true; }>},
    {"log2", Elementwise<+[](double x, double& y) { y = std::log2(x); return true; }>},
    {"log10", Elementwise<+[](double x, double& y) { y = std::log10(x); return true; }>},
    {"sin", Elementwise<+[](double x, double& y) {
        y = std::fabs(x) >= kBeyondPeriodic ? 0.0 : std::sin(x); return true; }>},
    {"cos", Elementwise<+[](double x, double& y) {
        y = std::fabs(x) >= kBeyondPeriodic ? 0.0 : std::cos(x); return true; }>},
    {"tan", Elementwise<+[](double x, double& y) { y = std::tan(x); return true; }>},
    {"cot", Elementwise<+[](double x, double& y) { y = 1 / std::tan(x); return true; }>},
    {"sec", Elementwise<+[](double x, double& y) { y = 1 / std::cos(x); return true; }>},
    {"csc", Elementwise<+[](double x, double& y) { y = 1 / std::sin(x); return true; }>},
    {"arctan", Elementwise<+[](double x, double& y) { y = std::atan(x); return true; }>},
    {"arcsin", Elementwise<+[](double x, double& y) { y = std::atan2(x, std::sqrt(1 - x * x)); return true; }>},
    {"arccos", Elementwise<+[](double x, double& y) { y = std::atan2(std::sqrt(1 - x * x), x); return true; }>},
    {"arccot", Elementwise<+[](double x, double& y) {
        y = std::fabs(x) <= kTinyArgument ? kPi / 2 : std::atan(1 / x); return true; }>},
    {"arcsec", Elementwise<+[](double x, double& y) {
        y = std::fabs(x) <= kTinyArgument ? HUGE_VAL : std::acos(1 / x); return true; }>},
    {"arccsc", Elementwise<+[](double x, double& y) {
        y = std::fabs(x) <= kTinyArgument ? HUGE_VAL : std::asin(1 / x); return true; }>},
    {"radtodeg", Elementwise<+[](double x, double& y) { y = x * 57.29577951308232; return true; }>},
    {"radtograd", Elementwise<+[](double x, double& y) { y = x * 63.66197723675813; return true; }>},
    {"radtocycle", Elementwise<+[](double x, double& y) { y = x / kTwoPi; return true; }>},
    {"degtorad", Elementwise<+[](double x, double& y) { y = x * 0.017453292519943295; return true; }>},
    {"degtograd", Elementwise<+[](double x, double& y) { y = x * (kPi / 180) * (200 / kPi); return true; }>},
    {"degtocycle", Elementwise<+[](double x, double& y) { y = x * (kPi / 180) / kTwoPi; return true; }>},
    {"gradtorad", Elementwise<+[](double x, double& y) { y = x * 0.015707963267948967; return true; }>},
    {"gradtodeg", Elementwise<+[](double x, double& y) { y = x * (kPi / 200) * (180 / kPi); return true; }>},
    {"gradtocycle", Elementwise<+[](double x, double& y) { y = x * (kPi / 200) / kTwoPi; return true; }>},
    {"cycletorad", Elementwise<+[](double x, double& y) { y = x * kTwoPi; return true; }>},
    {"cycletodeg", Elementwise<+[](double x, double& y) { y = x * kTwoPi * (180 / kPi); return true; }>},
    {"cycletograd", Elementwise<+[](double x, double& y) { y = x * kTwoPi * (200 / kPi); return true; }>},
};
// clang-format on

// The sample-to-sample and conditioning functions over an array; a number operand is answered apart.
using TArrayFunction = void (*)(const float* x, float* y, int64_t last, double periodMs);

void Integral(const float* x, float* y, int64_t last, double periodMs) {
    double acc = 0;
    for (int64_t i = 0; i <= last; ++i) {
        y[i] = static_cast<float>(acc);
        acc += static_cast<double>(x[i]) * periodMs;
    }
}

void Difference(const float* x, float* y, int64_t last, double periodMs) {
    for (int64_t i = 0; i < last; ++i)
        y[i] = static_cast<float>((static_cast<double>(x[i + 1]) - x[i]) / periodMs);
}

void RisingEdgeInterval(const float* x, float* y, int64_t last, double periodMs) {
    int64_t lastRise = 0;
    for (int64_t i = 0; i < last; ++i) {
        if (i > 0) y[i] = y[i - 1];
        if (x[i] < 1 && x[i + 1] >= 1) {
            y[i] = static_cast<float>(static_cast<double>(i - lastRise) * periodMs);
            lastRise = i;
        }
    }
}

void MaxPeak(const float* x, float* y, int64_t last, double) {
    for (int64_t i = 0; i < last; ++i) {
        if (i > 0) y[i] = y[i - 1];
        if (x[i] > x[i + 1]) y[i] = x[i];
    }
}

void Fill(float* y, int64_t from, int64_t to, float value) {
    for (int64_t j = from; j <= to; ++j) y[j] = value;
}

// Removes high pulses shorter than 30 samples, then fills low gaps shorter than 300 samples.
void Thrill(const float* x, float* y, int64_t last, double) {
    for (int64_t i = 0; i <= last; ++i) y[i] = x[i];
    const auto pass = [y, last](bool pulses) {
        int64_t fall = 0;
        int64_t rise = 0;
        for (int64_t j = 1; j <= last; ++j) {
            if (y[j] < 0.5f && y[j - 1] > 0.5f) fall = j;
            if (y[j] > 0.5f && y[j - 1] < 0.5f) rise = j;
            if (pulses && fall > rise && fall - rise < 30) {
                Fill(y, rise, fall, 0);
                fall = rise = 0;
            } else if (!pulses && rise > fall && rise - fall < 300) {
                Fill(y, fall, rise, 1);
                fall = rise = 0;
            }
        }
    };
    pass(true);
    pass(false);
}

// Replaces plateaus shorter than 100 samples by the last plateau that lasted.
void ThrillAi(const float* x, float* y, int64_t last, double) {
    if (last < 0) return;
    float held = x[0];
    int64_t lastChange = 0;
    y[0] = x[0];
    for (int64_t i = 1; i <= last; ++i) {
        y[i] = x[i];
        if (x[i] != x[i - 1]) {
            if (i - lastChange < 100)
                Fill(y, lastChange, i, held);
            else
                held = x[i - 1];
            lastChange = i;
        }
    }
}

// 1 while the signal keeps changing, 0 over stretches of more than 100 equal samples.
void On(const float* x, float* y, int64_t last, double) {
    if (last < 0) return;
    Fill(y, 0, last, 1);
    int64_t lastChange = 0;
    float ref = x[0];
    for (int64_t i = 1; i <= last; ++i) {
        if (x[i] != ref) {
            if (i - lastChange > 100) Fill(y, lastChange, i, 0);
            lastChange = i;
            ref = x[i];
        }
    }
    if (last - lastChange > 100) Fill(y, lastChange, last, 0);
}

// Delays every rise to exactly 1 by 301 samples.
void Delay(const float* x, float* y, int64_t last, double) {
    for (int64_t i = 0; i <= last; ++i) y[i] = x[i];
    int64_t mark = 0;
    for (int64_t i = 0; i < last; ++i) {
        if (i > mark && y[i + 1] == 1 && y[i] != 1) {
            const float before = y[i];
            for (int64_t j = i + 1; j <= i + 301 && j <= last; ++j) {
                if (y[j] == 1) {
                    y[j] = before;
                    mark = j;
                }
            }
        }
    }
}

// "integral" over the live window: the running sum of the logical's curve, keyed by its buffer and the
// new intermediate's number; an intermediate argument takes the time stamps of the first source.
std::string LiveIntegral(TFunctionCall& call) {
    const TOperand& arg = call.Args[0];
    const int32_t row = call.Engine.newIntermediate(arg.Length);
    const double* times = arg.Kind == TOperandKind::Signal ? arg.Times : call.Live->SourceTimes;
    if (times != nullptr && call.Live->Integrals != nullptr)
        call.Live->Integrals->integrate(call.Live->TargetBuffer, row, arg.Data, times,
                                        call.Engine.rowData(row), arg.Length, call.PeriodMs);
    return IntermediateText(row);
}

enum class TNumberAnswer { Integral, Empty, Zero, Unchanged };

struct TArrayEntry {
    const char* Name;
    TArrayFunction Function;
    bool WritesAll;  // every sample 0..L is written (no zero fill needed)
    TNumberAnswer Number;
};

const TArrayEntry kArrayFunctions[] = {
    {"integral", Integral, true, TNumberAnswer::Integral},
    {"dif", Difference, false, TNumberAnswer::Empty},
    {"risingedgeinterval", RisingEdgeInterval, false, TNumberAnswer::Empty},
    {"maxpeak", MaxPeak, false, TNumberAnswer::Empty},
    {"thrill", Thrill, true, TNumberAnswer::Unchanged},
    {"thrillai", ThrillAi, true, TNumberAnswer::Unchanged},
    {"on", On, true, TNumberAnswer::Zero},
    {"delay", Delay, true, TNumberAnswer::Zero},
};

template <size_t Index>
std::string ArrayFunction(TFunctionCall& call) {
    const TArrayEntry& entry = kArrayFunctions[Index];
    const TOperand& arg = call.Args[0];
    if (!arg.isArray()) {
        switch (entry.Number) {
            case TNumberAnswer::Integral:
                return FormulaNumberText(NumberValue(arg) * call.PeriodMs);
            case TNumberAnswer::Empty:
                return {};
            case TNumberAnswer::Zero:
                return "0.0";
            case TNumberAnswer::Unchanged:
                return arg.Text;
        }
    }
    if (entry.Function == Integral && call.Live != nullptr) return LiveIntegral(call);
    const int32_t row = call.Engine.newIntermediate(arg.Length, !entry.WritesAll);
    entry.Function(arg.Data, call.Engine.rowData(row), static_cast<int64_t>(arg.Length) - 1, call.PeriodMs);
    return IntermediateText(row);
}

template <size_t... I>
void RegisterArrayFunctions(std::index_sequence<I...>) {
    (RegisterFormulaFunction(kArrayFunctions[I].Name, ArrayFunction<I>), ...);
}

}  // namespace

void SeedFormulaRandom(uint32_t seed) {
    RandomState.store(seed);
}

int32_t NextFormulaRandom(int32_t n) {
    uint32_t state = RandomState.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        next = state * 134775813u + 1u;
    } while (!RandomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int32_t>(
        static_cast<uint32_t>((static_cast<uint64_t>(next) * static_cast<uint32_t>(n)) >> 32));
}

void RegisterUnaryFunctions() {
    RegisterFormulaFunction("abs", Abs);
    for (const TElementEntry& entry : kElementFunctions) RegisterFormulaFunction(entry.Name, entry.Function);
    RegisterArrayFunctions(std::make_index_sequence<std::size(kArrayFunctions)>());
}

}  // namespace qor
