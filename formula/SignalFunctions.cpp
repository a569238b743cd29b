// The two-argument functions with memory along the signal: a time shift, a value held between sign
// changes of a second signal, a set-reset latch, a central difference and a first-order lag. Each is one
// pass over the samples.
#include <cmath>

#include "formula/FftMeasures.h"
#include "formula/FunctionSupport.h"

namespace qor {

using namespace formula_support;

namespace {

// Sample u := a[u - s], s the integer value of delay / period; samples whose source lies outside stay.
// A failing conversion (a delay beyond the 64-bit range) skips the sample.
std::string Span(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    if (kind == TPairKind::Numbers) return FormulaNumberText(a.Value);
    const TPairRow row = NewPairRow(call, kind);
    const auto last = static_cast<int64_t>(row.Count) - 1;
    if (kind == TPairKind::NumberArray) {
        for (size_t u = 0; u < row.Count; ++u) row.Out[u] = static_cast<float>(a.Value);
        return IntermediateText(row.Row);
    }
    // A live channel window may reach back into its buffer's older samples; an intermediate may not.
    const auto before = static_cast<int64_t>(a.Before);
    for (int64_t u = 0; u <= last; ++u) {
        const int64_t s = IntegerValue(static_cast<double>(At(b, static_cast<size_t>(u))) / call.PeriodMs);
        // j = u - s within -before..last, compared without forming u - s (s may be any 64-bit value).
        if (s != INT64_MIN && s <= u + before && s >= u - last) row.Out[u] = a.Data[u - s];
    }
    return IntermediateText(row.Row);
}

// a's value captured where b changes sign (and 1 where a steps from exactly 0 to exactly 1).
std::string PassNoCalc(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    if (kind == TPairKind::Numbers) return FormulaNumberText(a.Value);
    const TPairRow row = NewPairRow(call, kind, false);
    if (kind != TPairKind::Arrays) {
        for (size_t u = 0; u < row.Count; ++u) row.Out[u] = At(a, u);
        return IntermediateText(row.Row);
    }
    if (row.Count == 0) return IntermediateText(row.Row);
    const float* x = a.Data;
    const float* s = b.Data;
    double held = x[0];
    for (size_t u = 0; u + 1 < row.Count; ++u) {
        if ((s[u] <= 0 && s[u + 1] > 0) || (s[u] >= 0 && s[u + 1] < 0)) held = x[u];
        if (x[u] == 0 && x[u + 1] == 1) held = 1;
        row.Out[u] = static_cast<float>(held);
    }
    row.Out[row.Count - 1] = static_cast<float>(held);
    return IntermediateText(row.Row);
}

// A latch set by a's rise above 0.5 and reset (with priority) by b's fall from above 0.5.
std::string Rsa(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None) return {};
    if (kind == TPairKind::Numbers) return FormulaNumberText(0);
    const TPairRow row = NewPairRow(call, kind);
    if (row.Count == 0) return IntermediateText(row.Row);
    double q = 0;
    for (size_t u = 0; u + 1 < row.Count; ++u) {
        if (At(a, u) <= 0 && At(a, u + 1) > 0.5f) q = 1;
        if (At(b, u) > 0.5f && At(b, u + 1) <= 0) q = 0;
        row.Out[u + 1] = static_cast<float>(q);
    }
    row.Out[row.Count - 1] = static_cast<float>(q);
    return IntermediateText(row.Row);
}

// The slope per millisecond over 2d samples, d a number.
std::string Difa(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None || kind == TPairKind::Numbers) return {};
    const TPairRow row = NewPairRow(call, kind);
    if (kind != TPairKind::ArrayNumber) return IntermediateText(row.Row);
    const int64_t d = Low32(IntegerValue(b.Value));
    const auto last = static_cast<int64_t>(row.Count) - 1;
    if (d <= 0 || last < 2 * d) return IntermediateText(row.Row);
    const double step = 2.0 * static_cast<double>(d) * call.PeriodMs;
    for (int64_t u = d; u <= last - d; ++u)
        row.Out[u] = static_cast<float>((static_cast<double>(a.Data[u + d]) - a.Data[u - d]) / step);
    return IntermediateText(row.Row);
}

// A first-order lag with time constant T ms, over the samples as stored.
std::string Filter(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None || kind == TPairKind::Numbers) return {};
    const TPairRow row = NewPairRow(call, kind, kind != TPairKind::ArrayNumber);
    if (kind != TPairKind::ArrayNumber || row.Count == 0) return IntermediateText(row.Row);
    const double factor = call.PeriodMs / b.Value;
    float y = a.Data[0];
    row.Out[0] = y;
    for (size_t u = 1; u < row.Count; ++u) {
        y = static_cast<float>(y + factor * (static_cast<double>(a.Data[u]) - y));
        row.Out[u] = y;
    }
    return IntermediateText(row.Row);
}

// The FFT filters: bins above ("lowpass") or below ("highpass") the number f in Hz are cleared.
template <bool Low>
std::string FftPass(TFunctionCall& call) {
    const TOperand& a = call.Args[0];
    const TOperand& b = call.Args[1];
    const TPairKind kind = PairKind(a, b);
    if (kind == TPairKind::None || kind == TPairKind::Numbers) return {};
    const TPairRow row = NewPairRow(call, kind);
    if (kind != TPairKind::ArrayNumber) return IntermediateText(row.Row);
    if (Low)
        FftBandFilter(a.Data, row.Out, static_cast<int64_t>(row.Count), call.PeriodMs, -HUGE_VAL, b.Value,
                      true);
    else
        FftBandFilter(a.Data, row.Out, static_cast<int64_t>(row.Count), call.PeriodMs, b.Value, HUGE_VAL,
                      true);
    return IntermediateText(row.Row);
}

}  // namespace

void RegisterSignalFunctions() {
    RegisterFormulaFunction("span", Span);
    RegisterFormulaFunction("passnocalc", PassNoCalc);
    RegisterFormulaFunction("rsa", Rsa);
    RegisterFormulaFunction("difa", Difa);
    RegisterFormulaFunction("filter", Filter);
    RegisterFormulaFunction("lowpass", FftPass<true>);
    RegisterFormulaFunction("highpass", FftPass<false>);
}

}  // namespace qor
