// The two-argument functions with memory along the signal: a time shift, a value held between sign
// changes of a second signal, a set-reset latch, a central difference and a first-order lag. Each is one
// pass over the samples.
#include <algorithm>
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
    // Live: a number delay looks back (or ahead) by its samples; a delay that changes along the signal may
    // look anywhere.
    if (kind == TPairKind::ArrayNumber) {
        const int64_t s = IntegerValue(static_cast<double>(At(b, 0)) / call.PeriodMs);
        const auto reach = static_cast<size_t>(
            std::min<int64_t>(s == INT64_MIN ? 0 : (s < 0 ? -s : s), static_cast<int64_t>(kWholeWindow)));
        LiveReach(call, s > 0 ? reach : 0, s < 0 ? reach : 0);
    } else if (kind == TPairKind::Arrays) {
        LiveReach(call, kWholeWindow, 0);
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
    LiveReach(call, 0, 1);
    TCarriedState carry(call);
    carry.clearLeadIn(row.Out, row.Count);
    if (row.Count <= carry.Start) return IntermediateText(row.Row);
    const float* x = a.Data;
    const float* s = b.Data;
    double held = carry.Fresh ? x[carry.Start] : carry.State[0];
    for (size_t u = carry.Start; u + 1 < row.Count; ++u) {
        carry.keepAt(u, {held});
        if ((s[u] <= 0 && s[u + 1] > 0) || (s[u] >= 0 && s[u + 1] < 0)) held = x[u];
        if (x[u] == 0 && x[u + 1] == 1) held = 1;
        row.Out[u] = static_cast<float>(held);
    }
    carry.keepAt(row.Count - 1, {held});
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
    // The state: the latch and both inputs' sample before, once there is one.
    TCarriedState carry(call);
    double q = carry.State[0];
    float aBefore = static_cast<float>(carry.State[1]);
    float bBefore = static_cast<float>(carry.State[2]);
    bool started = !carry.Fresh;
    for (size_t u = carry.Start; u < row.Count; ++u) {
        carry.keepAt(u, {q, aBefore, bBefore});
        if (started) {
            if (aBefore <= 0 && At(a, u) > 0.5f) q = 1;
            if (bBefore > 0.5f && At(b, u) <= 0) q = 0;
            row.Out[u] = static_cast<float>(q);
        }
        aBefore = At(a, u);
        bBefore = At(b, u);
        started = true;
    }
    carry.keepAt(row.Count, {q, aBefore, bBefore});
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
    if (d > 0) LiveReach(call, static_cast<size_t>(d), static_cast<size_t>(d));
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
    if (kind != TPairKind::ArrayNumber) return IntermediateText(row.Row);
    // The state: the output at the sample before, once there is one.
    TCarriedState carry(call);
    carry.clearLeadIn(row.Out, row.Count);
    const double factor = call.PeriodMs / b.Value;
    auto y = static_cast<float>(carry.State[0]);
    bool started = !carry.Fresh;
    for (size_t u = carry.Start; u < row.Count; ++u) {
        carry.keepAt(u, {y});
        y = started ? static_cast<float>(y + factor * (static_cast<double>(a.Data[u]) - y)) : a.Data[u];
        started = true;
        row.Out[u] = y;
    }
    carry.keepAt(row.Count, {y});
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
    LiveReach(call, kWholeWindow, 0);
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
