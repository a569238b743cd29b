// The three- and four-argument functions: bounds and conversions, window timers and counters, a latch
// with a time limit, a priority selector, a speed-dependent sample-and-delay and the two cast trackers
// that look back along an integrated speed from each trigger. The FFT band filters live with the other
// FFT filters.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/FftMeasures.h"
#include "formula/FunctionSupport.h"
#include "model/TextFields.h"

namespace qor {

using namespace formula_support;

namespace {

// "S", "Y" or "N" per argument; "?" for an operand of no kind a position accepts.
std::string KindLetters(const TFunctionCall& call) {
    std::string letters;
    for (int i = 0; i < call.ArgCount; ++i) {
        const TOperandKind kind = call.Args[static_cast<size_t>(i)].Kind;
        letters += kind == TOperandKind::Signal         ? 'S'
                   : kind == TOperandKind::Intermediate ? 'Y'
                   : kind == TOperandKind::Number       ? 'N'
                                                        : '?';
    }
    return letters;
}

bool Among(const std::string& letters, std::initializer_list<const char*> combinations) {
    return std::any_of(combinations.begin(), combinations.end(),
                       [&letters](const char* c) { return letters == c; });
}

// Every combination any of these functions accepts.
bool KnownCombination(const std::string& letters) {
    return Among(letters, {"SNN", "YNN", "SSN", "SYN", "SSS", "SNS", "NSS", "NSN", "NNS", "NNN", "YYN", "YSN",
                           "SSY", "YSY", "SSNS", "SYNS", "YYNS", "YSNS"});
}

// The result row over the samples every array argument has.
struct TMultiRow {
    int32_t Row = 0;
    float* Out = nullptr;
    int64_t Last = -1;
};
TMultiRow NewMultiRow(TFunctionCall& call, bool zeroFill = true) {
    size_t count = SIZE_MAX;
    for (int i = 0; i < call.ArgCount; ++i) {
        const TOperand& arg = call.Args[static_cast<size_t>(i)];
        if (arg.isArray()) count = std::min(count, arg.Length);
    }
    if (count == SIZE_MAX) count = 0;
    TMultiRow row;
    row.Row = call.Engine.newIntermediate(count, zeroFill);
    row.Out = call.Engine.rowData(row.Row);
    row.Last = static_cast<int64_t>(count) - 1;
    return row;
}

// The common frame: a combination no function accepts writes nothing; one this function does not accept
// hands out an untouched row. Returns false when the function's own code is to run.
bool Rejected(TFunctionCall& call, const std::string& letters, std::initializer_list<const char*> accepted,
              std::string& written) {
    if (!KnownCombination(letters) || letters == "NNN") {
        written.clear();
        return true;
    }
    if (Among(letters, accepted)) return false;
    written = IntermediateText(NewMultiRow(call).Row);
    return true;
}

float Value(const TOperand& operand, int64_t i) {
    return At(operand, static_cast<size_t>(i));
}

// "limit" and "hold" over any mix of arrays and numbers.
template <bool IsLimit>
std::string LimitOrHold(TFunctionCall& call) {
    const std::string letters = KindLetters(call);
    const TOperand& x = call.Args[0];
    const TOperand& g = call.Args[1];
    const TOperand& h = call.Args[2];
    const auto compute = [](float xv, float gv, float hv) -> float {
        if constexpr (IsLimit)
            return ClampSingle(xv, gv, hv);
        else
            return gv == hv ? xv : 0.0f;
    };
    if (letters == "NNN") {
        const auto gv = static_cast<float>(g.Value);
        const auto hv = static_cast<float>(h.Value);
        if (!IsLimit && gv != hv) return "0.0";
        return FormulaNumberText(compute(static_cast<float>(x.Value), gv, hv));
    }
    std::string written;
    if (Rejected(call, letters, {"SNN", "YNN", "SSN", "SYN", "SSS", "SNS", "NSS", "NSN", "NNS"}, written))
        return written;
    const TMultiRow row = NewMultiRow(call, false);
    if (letters == "SNN" || letters == "YNN") {
        // The two number bounds are sorted, live as over recorded data.
        const auto g0 = static_cast<float>(g.Value);
        const auto h0 = static_cast<float>(h.Value);
        const float lo = std::min(g0, h0);
        const float hi = std::max(g0, h0);
        for (int64_t i = 0; i <= row.Last; ++i) row.Out[i] = compute(x.Data[i], lo, hi);
    } else {
        for (int64_t i = 0; i <= row.Last; ++i) row.Out[i] = compute(Value(x, i), Value(g, i), Value(h, i));
    }
    return IntermediateText(row.Row);
}

// The open window (lo, hi) of the array-number-number forms, bounds sorted.
struct TWindow {
    float Lo;
    float Hi;
    bool inside(float v) const { return Lo < v && v < Hi; }
};
TWindow SortedBounds(const TFunctionCall& call) {
    const auto g = static_cast<float>(call.Args[1].Value);
    const auto h = static_cast<float>(call.Args[2].Value);
    return {std::min(g, h), std::max(g, h)};
}

using TWindowFunction = void (*)(const float* x, float* y, int64_t last, TWindow window, double periodMs,
                                 TCarriedState& carry);

// Carries: memory along the signal, carried live from round to round. Whole: the function needs the whole
// history (live, it is computed over the newest window).
template <TWindowFunction F, bool Carries, bool Whole = false>
std::string WindowFunction(TFunctionCall& call) {
    std::string written;
    if (Rejected(call, KindLetters(call), {"SNN", "YNN"}, written)) return written;
    if (Whole) LiveReach(call, kWholeWindow, 0);
    TCarriedState carry = Carries ? TCarriedState(call) : TCarriedState();
    const TMultiRow row = NewMultiRow(call, carry.Start > 0);
    F(call.Args[0].Data, row.Out, row.Last, SortedBounds(call), call.PeriodMs, carry);
    return IntermediateText(row.Row);
}

void Convert(const float* x, float* y, int64_t last, TWindow w, double, TCarriedState&) {
    for (int64_t i = 0; i <= last; ++i) y[i] = x[i] > w.Lo ? x[i] - w.Hi : x[i];
}

// Milliseconds since the signal entered the window, 0 outside it (and at a first sample inside it). The
// state: the output at the sample before, once there is one.
void Timer(const float* x, float* y, int64_t last, TWindow w, double periodMs, TCarriedState& carry) {
    auto before = static_cast<float>(carry.State[0]);
    bool started = !carry.Fresh;
    for (auto i = static_cast<int64_t>(carry.Start); i <= last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {before});
        y[i] = w.inside(x[i]) && started ? static_cast<float>(before + periodMs) : 0.0f;
        before = y[i];
        started = true;
    }
    carry.keepAt(static_cast<size_t>(last + 1), {before});
}

// The number of entries into the window. The state: the count and the input at the sample before.
void Counter(const float* x, float* y, int64_t last, TWindow w, double, TCarriedState& carry) {
    auto count = static_cast<float>(carry.State[0]);
    auto before = static_cast<float>(carry.State[1]);
    bool started = !carry.Fresh;
    for (auto i = static_cast<int64_t>(carry.Start); i <= last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {count, before});
        count = started ? count + (!w.inside(before) && w.inside(x[i]) ? 1.0f : 0.0f) : 0.0f;
        y[i] = count;
        before = x[i];
        started = true;
    }
    carry.keepAt(static_cast<size_t>(last + 1), {count, before});
}

// The FFT band filters: "bandpass" clears the bins outside [lo, hi], "bandstop" those inside (lo, hi).
template <bool Pass>
void Band(const float* x, float* y, int64_t last, TWindow w, double periodMs, TCarriedState&) {
    FftBandFilter(x, y, last + 1, periodMs, w.Lo, w.Hi, Pass);
}

// A latch whose set state lasts at most lim ms in total since the last reset.
std::string Rsb(TFunctionCall& call) {
    std::string written;
    if (Rejected(call, KindLetters(call), {"SSN", "SYN", "YYN", "YSN"}, written)) return written;
    // The state: the latch and the samples it has been set since the last reset.
    TCarriedState carry(call);
    const TMultiRow row = NewMultiRow(call, carry.Start > 0);
    const float* x = call.Args[0].Data;
    const float* g = call.Args[1].Data;
    const double limit = call.Args[2].Value;
    auto latch = static_cast<float>(carry.State[0]);
    auto setSamples = static_cast<int64_t>(carry.State[1]);
    for (auto i = static_cast<int64_t>(carry.Start); i <= row.Last; ++i) {
        carry.keepAt(static_cast<size_t>(i), {latch, static_cast<double>(setSamples)});
        if (x[i] > 0.5f) latch = 1;
        if (x[i] < 0.5f && g[i] > 0.5f) {
            latch = 0;
            setSamples = 0;
        }
        if (latch > 0.5f) ++setSamples;
        row.Out[i] = static_cast<double>(setSamples) * call.PeriodMs > limit ? 0.0f : latch;
    }
    carry.keepAt(static_cast<size_t>(row.Last + 1), {latch, static_cast<double>(setSamples)});
    return IntermediateText(row.Row);
}

// The priority selector: 1, 2 or 3 for the first input above 0; nothing when none is.
std::string Sn(TFunctionCall& call) {
    std::string written;
    if (Rejected(call, KindLetters(call), {"SSS"}, written)) return written;
    const TMultiRow row = NewMultiRow(call);
    const float* x = call.Args[0].Data;
    const float* g = call.Args[1].Data;
    const float* h = call.Args[2].Data;
    for (int64_t i = 0; i <= row.Last; ++i) {
        if (x[i] > 0)
            row.Out[i] = 1;
        else if (g[i] > 0)
            row.Out[i] = 2;
        else if (h[i] > 0)
            row.Out[i] = 3;
    }
    return IntermediateText(row.Row);
}

// The value of g captured at each trigger of x, written a speed-dependent number of samples later
// (h × 90, kept within 1000..9000) and held until the next.
std::string Spana(TFunctionCall& call) {
    std::string written;
    if (Rejected(call, KindLetters(call), {"SSY", "YSY"}, written)) return written;
    // Live: a value is written at most 9000 samples after its trigger and held; a restart finds the same
    // triggers after twice that.
    LiveReach(call, 2 * 9001, 0);
    const TMultiRow row = NewMultiRow(call);
    const float* x = call.Args[0].Data;
    const float* g = call.Args[1].Data;
    const float* h = call.Args[2].Data;
    float* y = row.Out;
    float captured = 0;
    for (int64_t u = 0; u < row.Last; ++u) {
        if (captured == 0 && x[u] > 0.5f) captured = g[u];
        if (x[u] < 0.5f && x[u + 1] > 0.5f) captured = g[u + 1];
        const int64_t delay = std::clamp<int64_t>(IntegerValue(static_cast<double>(h[u]) * 90), 1000, 9000);
        if (u + delay <= row.Last) y[u + delay] = captured;
    }
    for (int64_t u = 1; u <= row.Last; ++u)
        if (y[u] == 0 && y[u - 1] != 0) y[u] = y[u - 1];
    return IntermediateText(row.Row);
}

// Finds, for a trigger at u, the largest i <= u where the integral of g over i..u (g × seconds) reaches
// the limit. The integral is kept as prefix sums P in double precision: P at the start of every block of
// 32 samples, and a tree of the blocks' smallest P, so that each search costs O(log n) whatever the
// distance, instead of a walk back to the start of the signal for every trigger whose limit is never
// reached. The sums inside a block are recomputed from its start in the order the build used, so they
// are the same values.
class TBackwardIntegral {
public:
    TBackwardIntegral(const float* g, int64_t last, double periodMs)
        : g_(g), count_(last + 1), periodMs_(periodMs) {
        const size_t prefixes = static_cast<size_t>(count_) + 1;  // P[0..count]
        const size_t blocks = (prefixes + kBlock - 1) / kBlock;
        blockStart_.resize(blocks);
        leaves_ = 1;
        while (leaves_ < blocks) leaves_ *= 2;
        tree_.assign(2 * leaves_, HUGE_VAL);
        double p = 0;
        for (size_t block = 0; block < blocks; ++block) {
            blockStart_[block] = p;
            double smallest = p;
            const size_t end = std::min(prefixes, (block + 1) * kBlock);
            for (size_t i = block * kBlock; i < end; ++i) {
                smallest = std::min(smallest, p);
                if (i < static_cast<size_t>(count_)) p += step(static_cast<int64_t>(i));
            }
            tree_[leaves_ + block] = smallest;
        }
        finite_ = std::isfinite(p) && std::all_of(blockStart_.begin(), blockStart_.end(),
                                                  [](double v) { return std::isfinite(v); });
        for (size_t node = leaves_ - 1; node >= 1; --node)
            tree_[node] = std::min(tree_[2 * node], tree_[2 * node + 1]);
    }
    // The index, or -1 when the limit is not reached down to index 0.
    int64_t find(int64_t u, double limit) const {
        if (!finite_) return walk(u, limit);
        // P[u+1] - P[i] >= limit  <=>  P[i] <= P[u+1] - limit, for i <= u
        const auto block = static_cast<size_t>(u) / kBlock;
        const auto first = static_cast<int64_t>(block * kBlock);
        const double* local = prefixes(block);
        const double threshold = local[u + 1 - first] - limit;
        // Not reached anywhere (the smallest P is above the threshold), or not in this block.
        if (std::isnan(threshold) || tree_[1] > threshold) return -1;
        for (int64_t i = tree_[leaves_ + block] <= threshold ? u : first - 1; i >= first; --i)
            if (local[i - first] <= threshold) return i;
        if (block == 0) return -1;
        const int64_t found = rightmostBlock(1, 0, leaves_ - 1, block - 1, threshold);
        if (found < 0) return -1;
        const auto foundFirst = found * static_cast<int64_t>(kBlock);
        local = prefixes(static_cast<size_t>(found));
        for (int64_t i = foundFirst + static_cast<int64_t>(kBlock) - 1; i >= foundFirst; --i)
            if (local[i - foundFirst] <= threshold) return i;
        return -1;
    }

private:
    static constexpr size_t kBlock = 32;
    double step(int64_t i) const { return static_cast<double>(g_[i]) * periodMs_ / 1000; }
    // P[block start + j] for j = 0..kBlock (those beyond the signal repeat its total); the block of the
    // last call is kept, as the rises of one block ask for it one after the other.
    const double* prefixes(size_t block) const {
        if (cachedBlock_ != block) {
            const auto first = static_cast<int64_t>(block * kBlock);
            double p = blockStart_[block];
            for (size_t j = 0; j <= kBlock; ++j) {
                cached_[j] = p;
                if (first + static_cast<int64_t>(j) < count_) p += step(first + static_cast<int64_t>(j));
            }
            cachedBlock_ = block;
        }
        return cached_;
    }
    // The last block at or before `upTo` whose smallest P is at most the threshold.
    int64_t rightmostBlock(size_t node, size_t from, size_t to, size_t upTo, double threshold) const {
        if (from > upTo || tree_[node] > threshold) return -1;
        if (from == to) return static_cast<int64_t>(from);
        const size_t middle = (from + to) / 2;
        const int64_t right = rightmostBlock(2 * node + 1, middle + 1, to, upTo, threshold);
        return right >= 0 ? right : rightmostBlock(2 * node, from, middle, upTo, threshold);
    }
    // With infinities or NaN in g the running sum is taken step by step, as those values dictate.
    int64_t walk(int64_t u, double limit) const {
        double acc = 0;
        for (int64_t i = u; i >= 0; --i) {
            acc += step(i);
            if (acc >= limit) return i;
        }
        return -1;
    }
    const float* g_;
    int64_t count_;
    double periodMs_;
    std::vector<double> blockStart_;
    std::vector<double> tree_;
    size_t leaves_ = 1;
    bool finite_ = true;
    mutable size_t cachedBlock_ = SIZE_MAX;
    mutable double cached_[kBlock + 1] = {};
};

void FillClipped(float* y, int64_t from, int64_t to, int64_t last, float value) {
    for (int64_t j = from; j <= std::min(to, last); ++j) y[j] = value;
}

// 0 over the 10 samples from where the backward integral from each rise of x reaches the limit, 1
// elsewhere.
std::string CastOnCalc(TFunctionCall& call) {
    std::string written;
    if (Rejected(call, KindLetters(call), {"SSN", "SYN", "YYN", "YSN"}, written)) return written;
    LiveReach(call, kWholeWindow, 0);  // the look-back from a rise has no bound
    const TMultiRow row = NewMultiRow(call, false);
    const float* x = call.Args[0].Data;
    std::fill(row.Out, row.Out + row.Last + 1, 1.0f);
    if (row.Last < 1) return IntermediateText(row.Row);
    const TBackwardIntegral integral(call.Args[1].Data, row.Last, call.PeriodMs);
    for (int64_t u = row.Last; u >= 1; --u) {
        if (!(x[u] > 0.5f && x[u - 1] < 0.5f)) continue;
        const int64_t i = integral.find(u, call.Args[2].Value);
        if (i >= 0) FillClipped(row.Out, i, i + 9, row.Last, 0);
    }
    return IntermediateText(row.Row);
}

// A staircase of identifiers: the identifier at each rise of x, from 4 samples after where the backward
// integral reaches the limit, carried forward.
std::string CastIdCalc(TFunctionCall& call) {
    const std::string letters = KindLetters(call);
    if (!Among(letters, {"SSNS", "SYNS", "YYNS", "YSNS"})) return {};
    LiveReach(call, kWholeWindow, 0);  // the look-back from a rise has no bound
    const TMultiRow row = NewMultiRow(call);
    const float* x = call.Args[0].Data;
    const float* id = call.Args[3].Data;
    float* y = row.Out;
    if (row.Last >= 1) {
        const TBackwardIntegral integral(call.Args[1].Data, row.Last, call.PeriodMs);
        for (int64_t u = row.Last; u >= 1; --u) {
            if (!(x[u] > 0.5f && x[u - 1] < 0.5f)) continue;
            const int64_t i = integral.find(u, call.Args[2].Value);
            if (i >= 0) FillClipped(y, i + 4, i + 9, row.Last, id[u]);
        }
    }
    float carry = 0;
    for (int64_t i = 0; i <= row.Last; ++i) {
        if (y[i] > 0)
            carry = y[i];
        else
            y[i] = carry;
    }
    return IntermediateText(row.Row);
}

}  // namespace

void RegisterMultiArgFunctions() {
    RegisterFormulaFunction("limit", LimitOrHold<true>);
    RegisterFormulaFunction("hold", LimitOrHold<false>);
    RegisterFormulaFunction("convert", WindowFunction<Convert, false>);
    RegisterFormulaFunction("timer", WindowFunction<Timer, true>);
    RegisterFormulaFunction("counter", WindowFunction<Counter, true>);
    RegisterFormulaFunction("bandpass", WindowFunction<Band<true>, false, true>);
    RegisterFormulaFunction("bandstop", WindowFunction<Band<false>, false, true>);
    RegisterFormulaFunction("rsb", Rsb);
    RegisterFormulaFunction("sn", Sn);
    RegisterFormulaFunction("spana", Spana);
    RegisterFormulaFunction("castoncalc", CastOnCalc);
    RegisterFormulaFunction("castidcalc", CastIdCalc);
}

}  // namespace qor
