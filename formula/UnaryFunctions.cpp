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

namespace qor {

using formula_support::LiveReach;
using formula_support::NumberValue;
using formula_support::TCarriedState;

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

// The sample-to-sample and conditioning functions over an array; a number operand is answered apart. Those
// with memory along the signal compute from the carried state (FunctionSupport.h), the others ignore it.
using TArrayFunction = void (*)(const float* x, float* y, int64_t last, double periodMs,
                                TCarriedState& carry);

// The carried state's sample index (a distance along the signal) back from its double.
int64_t CarriedCount(double value) {
    return static_cast<int64_t>(value);
}

void Integral(const float* x, float* y, int64_t last, double periodMs, TCarriedState& carry) {
    double acc = carry.Fresh ? 0.0 : carry.State[0];
    const auto start = static_cast<int64_t>(carry.Start);
    for (int64_t i = start; i <= last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {acc});
        y[i] = static_cast<float>(acc);
        acc += static_cast<double>(x[i]) * periodMs;
    }
    carry.keepAt(static_cast<size_t>(last + 1), {acc});
}

void Difference(const float* x, float* y, int64_t last, double periodMs, TCarriedState&) {
    for (int64_t i = 0; i < last; ++i)
        y[i] = static_cast<float>((static_cast<double>(x[i + 1]) - x[i]) / periodMs);
}

void RisingEdgeInterval(const float* x, float* y, int64_t last, double periodMs, TCarriedState& carry) {
    // The state: the sample before, whether there is one, and the samples since the last rise (from the
    // first sample while none was seen).
    double before = carry.Fresh ? 0.0 : carry.State[0];
    bool started = !carry.Fresh;
    int64_t sinceRise = carry.Fresh ? 0 : CarriedCount(carry.State[2]);
    for (auto i = static_cast<int64_t>(carry.Start); i < last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {before, started ? 1.0 : 0.0, static_cast<double>(sinceRise)});
        float value = started ? static_cast<float>(before) : 0.0f;
        if (x[i] < 1 && x[i + 1] >= 1) {
            value = static_cast<float>(static_cast<double>(sinceRise) * periodMs);
            sinceRise = 0;
        }
        y[i] = value;
        before = value;
        started = true;
        ++sinceRise;
    }
    if (last >= 0)
        carry.keepAt(static_cast<size_t>(last),
                     {before, started ? 1.0 : 0.0, static_cast<double>(sinceRise)});
}

void MaxPeak(const float* x, float* y, int64_t last, double, TCarriedState& carry) {
    double before = carry.Fresh ? 0.0 : carry.State[0];
    bool started = !carry.Fresh;
    for (auto i = static_cast<int64_t>(carry.Start); i < last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {before, started ? 1.0 : 0.0});
        float value = started ? static_cast<float>(before) : 0.0f;
        if (x[i] > x[i + 1]) value = x[i];
        y[i] = value;
        before = value;
        started = true;
    }
    if (last >= 0) carry.keepAt(static_cast<size_t>(last), {before, started ? 1.0 : 0.0});
}

void Fill(float* y, int64_t from, int64_t to, float value) {
    for (int64_t j = from; j <= to; ++j) y[j] = value;
}

// Removes high pulses shorter than 30 samples, then fills low gaps shorter than 300 samples.
void Thrill(const float* x, float* y, int64_t last, double, TCarriedState&) {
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

// Replaces plateaus shorter than 100 samples by the last plateau that lasted. The state: that plateau's
// value, the sample before, and the samples since the last change.
void ThrillAi(const float* x, float* y, int64_t last, double, TCarriedState& carry) {
    float held = static_cast<float>(carry.State[0]);
    float before = static_cast<float>(carry.State[1]);
    int64_t sinceChange = CarriedCount(carry.State[2]);
    bool started = !carry.Fresh;
    for (auto i = static_cast<int64_t>(carry.Start); i <= last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {held, before, static_cast<double>(sinceChange)});
        y[i] = x[i];
        if (!started) {
            held = x[i];
            started = true;
        } else if (x[i] != before) {
            if (sinceChange < 100)
                Fill(y, std::max<int64_t>(i - sinceChange, 0), i, held);
            else
                held = before;
            sinceChange = 0;
        }
        before = x[i];
        ++sinceChange;
    }
    carry.keepAt(static_cast<size_t>(last + 1), {held, before, static_cast<double>(sinceChange)});
}

// 1 while the signal keeps changing, 0 over stretches of more than 100 equal samples.
void On(const float* x, float* y, int64_t last, double, TCarriedState&) {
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

// Delays every rise to exactly 1 by 301 samples: from a rise (a sample other than 1 before a 1, after the
// last sample the rise before changed), the ones of the 301 samples after it take the value before the rise.
// Computed sample by sample, so that a rise near the end of what is there goes on changing the samples that
// come after it. The state: the sample before (as changed), the samples since the last one changed and since
// the rise, and the value before the rise.
void Delay(const float* x, float* y, int64_t last, double, TCarriedState& carry) {
    constexpr double kNone = 1e18;  // no rise
    auto before = static_cast<float>(carry.State[0]);
    double sinceChanged = carry.State[1];
    double sinceRise = carry.Fresh ? kNone : carry.State[2];
    auto riseValue = static_cast<float>(carry.State[3]);
    bool started = !carry.Fresh;
    for (auto j = static_cast<int64_t>(carry.Start); j <= last; ++j) {
        carry.keepAt(static_cast<size_t>(j), {before, sinceChanged, sinceRise, riseValue});
        float value = x[j];
        if (sinceRise <= 301 && value == 1) {
            value = riseValue;
            sinceChanged = 0;
        }
        if (started && sinceChanged >= 2 && value == 1 && before != 1) {
            riseValue = before;
            sinceRise = 1;
            value = riseValue;
            sinceChanged = 0;
        }
        y[j] = value;
        before = value;
        started = true;
        sinceChanged += 1;
        sinceRise += 1;
    }
    carry.keepAt(static_cast<size_t>(last + 1), {before, sinceChanged, sinceRise, riseValue});
}

enum class TNumberAnswer { Integral, Empty, Zero, Unchanged };

struct TArrayEntry {
    const char* Name;
    TArrayFunction Function;
    bool WritesAll;  // every sample 0..L is written (no zero fill needed)
    TNumberAnswer Number;
    bool Carries;  // memory along the signal, carried from round to round live
    // Live: how far back the function looks (samples before the window that a restart there would miss)
    // and ahead (samples at the end that change as later ones come).
    size_t Back;
    size_t Ahead;
};

const TArrayEntry kArrayFunctions[] = {
    {"integral", Integral, true, TNumberAnswer::Integral, true, 0, 0},
    {"dif", Difference, false, TNumberAnswer::Empty, false, 0, 1},
    {"risingedgeinterval", RisingEdgeInterval, false, TNumberAnswer::Empty, true, 0, 1},
    {"maxpeak", MaxPeak, false, TNumberAnswer::Empty, true, 0, 1},
    // Pulses and gaps are judged over at most 30 and 300 samples, each pass starting anew after a fill.
    {"thrill", Thrill, true, TNumberAnswer::Unchanged, false, 660, 330},
    {"thrillai", ThrillAi, true, TNumberAnswer::Unchanged, true, 0, 100},
    // A stretch counts once it is longer than 100 samples, seen from any of its samples within 101.
    {"on", On, true, TNumberAnswer::Zero, false, 102, 102},
    {"delay", Delay, true, TNumberAnswer::Zero, true, 0, 0},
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
    LiveReach(call, entry.Back, entry.Ahead);
    TCarriedState carry = entry.Carries ? TCarriedState(call) : TCarriedState();
    const int32_t row = call.Engine.newIntermediate(arg.Length, !entry.WritesAll || carry.Start > 0);
    entry.Function(arg.Data, call.Engine.rowData(row), static_cast<int64_t>(arg.Length) - 1, call.PeriodMs,
                   carry);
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
