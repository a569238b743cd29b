#include "formula/OnlineEvaluation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "datasources/CurveLoading.h"
#include "datasources/LiveHistory.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaLanguage.h"
#include "formula/LiveCarry.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/TextFields.h"
#include "model/TimeStampRevisions.h"

namespace qor {

TOnlineExpr OnlineExpr;
double OnlineLatestTime = 0;
int32_t OnlineWindowLength = 0;

namespace {

constexpr const char* kOnlineLogTag = "EvaluateLogicalOnline";
constexpr int32_t kOnlineFailureCode = 1;
constexpr double kTargetTrimFactor = 1.2;
constexpr double kLatestToleranceMs = 0.2;  // a source's sample "at" the latest time

// The window of a source: its buffer and first sample; false when the entry or its buffer cannot hold W
// samples from there.
bool SourceWindow(int32_t entry, const std::vector<float>*& values, const std::vector<double>*& times,
                  size_t& start) {
    if (entry < 0 || entry >= OnlineExpr.Count) return false;
    const int32_t row = OnlineExpr.BufferRows[static_cast<size_t>(entry)];
    const int32_t offset = OnlineExpr.StartOffsets[static_cast<size_t>(entry)];
    if (row < 1 || static_cast<size_t>(row) >= CurveValues.size() ||
        static_cast<size_t>(row) >= CurveTimes.size() || offset < 0 || OnlineWindowLength < 0)
        return false;
    values = &CurveValues[static_cast<size_t>(row)];
    times = &CurveTimes[static_cast<size_t>(row)];
    start = static_cast<size_t>(offset);
    const size_t end = start + static_cast<size_t>(OnlineWindowLength);
    return values->size() >= end && times->size() >= end;
}

// Channel references as the live windows of the sources.
class LiveSignals : public TSignalArrays {
public:
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        TSignalWindow window;
        if (!signalWindow(reference, window)) return false;
        data = window.Data;
        length = window.Length;
        return true;
    }
    bool signalWindow(std::string_view reference, TSignalWindow& window) override {
        const int32_t channel = GetRefChannelNumber(reference);
        if (channel < 1 || channel > INT16_MAX) return false;
        const std::vector<float>* values = nullptr;
        const std::vector<double>* times = nullptr;
        size_t start = 0;
        if (!SourceWindow(
                FindOnlineExprChannel(GetRefConnectionNumber(reference), static_cast<int16_t>(channel)),
                values, times, start))
            return false;
        window.Data = values->data() + start;
        window.Length = static_cast<size_t>(OnlineWindowLength);
        window.Before = start;
        window.Times = times->data() + start;
        return true;
    }
};

// What the rounds of one logical curve carry: the expression they are for, the newest sample taken (its
// time stamp in the first source) and how many samples before the one after it the next round's window
// begins, and how far the expression reaches (TFormulaEngine::liveReach), once an evaluation found it.
struct TLiveRound {
    std::string Expression;
    bool Started = false;
    double Last = 0;
    size_t Back = 0;
    bool NextIsFirst = false;  // the next window begins with the first sample of the history
    bool ReachKnown = false;
    size_t Reach = 0;
    bool Filling = false;  // its history is being computed slice by slice
};

// The lock guards the carried states, the rounds and the failures logged as well.
struct OnlineEngineState : TGuardedEngine {
    TLiveCarry carry;
    std::map<int32_t, TLiveRound> rounds;  // by logical curve buffer
    std::set<std::string> logged;          // expressions that failed since the switch-on
    TOnlineSlicing slicing;
    double cycleSpentMs = 0;  // what the rounds of the read cycle took so far
    bool cycleSliced = false;  // a slice of a history ran in the read cycle
};

// Adds the time of a round to its read cycle's.
class TCycleCharge {
public:
    explicit TCycleCharge(double& spentMs) : spentMs_(spentMs) {}
    ~TCycleCharge() { spentMs_ += elapsedMs(); }
    TCycleCharge(const TCycleCharge&) = delete;
    TCycleCharge& operator=(const TCycleCharge&) = delete;
    double elapsedMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began_).count();
    }

private:
    double& spentMs_;
    std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
};

OnlineEngineState& OnlineEngine() {
    static OnlineEngineState state;
    return state;
}

// What the live functions need besides the windows: the first source's stamps (for an intermediate).
TLiveWindow LiveWindowOf(int32_t targetBuffer) {
    TLiveWindow live;
    live.TargetBuffer = targetBuffer;
    const std::vector<float>* values = nullptr;
    const std::vector<double>* times = nullptr;
    size_t start = 0;
    if (SourceWindow(0, values, times, start)) live.SourceTimes = times->data() + start;
    return live;
}

// A logical curve's history is cut back to what it keeps once it holds 1.2 times that (after the cycle).
size_t targetCutAbove(size_t keep) {
    return static_cast<size_t>(kTargetTrimFactor * static_cast<double>(keep));
}

// One past the last stamp within toleranceMs of centreMs, 0 when none is. Stamps rise as a rule: then
// the last near one is the last at or below the tolerance's upper end, found by bisection; otherwise
// the stamps are walked from the end.
size_t LastNear(const std::vector<double>& times, double centreMs, double toleranceMs) {
    const auto near = [&](size_t h) { return std::fabs(times[h] * kMsPerDay - centreMs) <= toleranceMs; };
    const auto above = std::upper_bound(times.begin(), times.end(), (centreMs + toleranceMs) / kMsPerDay);
    const auto guess = static_cast<size_t>(above - times.begin());
    if (guess > 0 && near(guess - 1) && (guess == times.size() || !near(guess))) return guess;
    for (size_t h = times.size(); h > 0; --h)
        if (near(h - 1)) return h;
    return 0;
}

// The sample of exactly that stamp, if the stamps hold it.
std::optional<size_t> SampleAt(const std::vector<double>& times, double stamp) {
    const auto found = std::lower_bound(times.begin(), times.end(), stamp);
    if (found == times.end() || *found != stamp) return std::nullopt;
    return static_cast<size_t>(found - times.begin());
}

const std::vector<double>& SourceTimes(int32_t entry) {
    return CurveTimes[static_cast<size_t>(OnlineExpr.BufferRows[static_cast<size_t>(entry)])];
}

// The window of a round, in the first source's samples: from First to End (its sample at the latest time),
// New of them not evaluated before; FromStart when First is the first sample of the history.
struct TRoundWindow {
    size_t First = 0;
    size_t End = 0;
    size_t New = 0;
    bool FromStart = false;
    bool Whole = false;    // the expression needs the whole history: the newest window of at most 3 s
    bool History = false;  // the round takes the whole history (its first, or its last samples are gone)
};

// The round's window and every source's window start; false when a source has no stamps, or nothing new
// came since the last round.
bool FixWindow(const TLiveRound& round, double periodMs, TRoundWindow& window) {
    if (!(periodMs > 0) || OnlineExpr.Count < 1) return false;
    std::vector<size_t> ends(static_cast<size_t>(OnlineExpr.Count));
    size_t shortest = SIZE_MAX;
    for (int32_t i = 0; i < OnlineExpr.Count; ++i) {
        const int32_t row = OnlineExpr.BufferRows[static_cast<size_t>(i)];
        if (row < 1 || static_cast<size_t>(row) >= CurveTimes.size()) return false;
        const size_t j = LastNear(SourceTimes(i), OnlineLatestTime * kMsPerDay, kLatestToleranceMs);
        if (j == 0) return false;
        ends[static_cast<size_t>(i)] = j - 1;
        shortest = std::min(shortest, j);
    }
    const std::vector<double>& times = SourceTimes(0);
    window.End = ends[0];
    window.Whole = round.ReachKnown && round.Reach >= kWholeWindow;
    size_t length = shortest;
    std::optional<size_t> last;
    std::optional<size_t> next;
    if (round.Started) last = SampleAt(times, round.Last);
    if (last && *last >= window.End) return false;  // nothing new
    if (last && *last + 1 >= round.Back) next = *last + 1 - round.Back;
    if (window.Whole) {
        // In milliseconds, so that the 3 s of the cap are whole periods exactly.
        const auto cap = static_cast<size_t>(std::max(std::trunc(kOnlineWindowMaxMs / periodMs), 1.0));
        length = std::min(length, cap);
        window.New = length;
    } else if (last && next) {
        length = std::min(length, window.End - *next + 1);
        window.New = window.End - *last;
        window.FromStart = *next == 0 && round.NextIsFirst;
    } else {
        // The first round, or the samples of the last one are gone: the whole history.
        window.New = length;
        window.FromStart = true;
        window.History = true;
    }
    if (length > static_cast<size_t>(INT32_MAX)) return false;
    window.First = window.End + 1 - length;
    window.New = std::min(window.New, length);
    OnlineWindowLength = static_cast<int32_t>(length);
    OnlineExpr.StartOffsets.assign(static_cast<size_t>(OnlineExpr.Count), 0);
    for (int32_t i = 0; i < OnlineExpr.Count; ++i)
        OnlineExpr.StartOffsets[static_cast<size_t>(i)] =
            static_cast<int32_t>(ends[static_cast<size_t>(i)] + 1 - length);
    return true;
}

// A round of a logical filling its history: the window ends after at most `slice` new samples, as if the
// newer ones had not come yet (in every source alike, so that each window still begins where it did).
// True when samples were left for later rounds.
bool CutWindow(TRoundWindow& window, size_t slice) {
    slice = std::max<size_t>(slice, 1);
    if (window.New <= slice) return false;
    const size_t later = window.New - slice;
    window.End -= later;
    window.New = slice;
    OnlineWindowLength -= static_cast<int32_t>(later);
    return true;
}

void LogFailure(OnlineEngineState& state, const std::string& expression, const char* reason) {
    if (!state.logged.insert(expression).second) return;
    WriteLogLine(true, kOnlineLogTag, kOnlineFailureCode, PlainFormulaText(expression) + ": " + reason);
}

template <typename Step>
std::string RunOnlineStep(int32_t targetBuffer, double periodMs, Step step) {
    OnlineEngineState& state = OnlineEngine();
    LiveSignals signals;
    const TLiveWindow live = LiveWindowOf(targetBuffer);
    return state.runStep(signals, periodMs, &live, step);
}

// Writes the result's samples from `from` on into the curve buffer, from its sample of the same stamp on:
// the samples a round computes anew replace those the buffer held for them. `appendResult` appends the
// result's samples [from, w) to the values.
template <typename TAppendResult>
void WriteResult(int32_t targetBuffer, const TAppendResult& appendResult, const double* stamps, size_t from,
                 size_t w, size_t keep) {
    const size_t n = w - from;
    // The buffer takes the memory of its largest history at once, so that it never moves while it fills.
    const size_t cutAbove = targetCutAbove(keep);
    PrepareLiveAppend(targetBuffer, n, keep, cutAbove, true);
    std::vector<float>& values = CurveValues[static_cast<size_t>(targetBuffer)];
    std::vector<double>& times = CurveTimes[static_cast<size_t>(targetBuffer)];
    const size_t held = std::min(times.size(), values.size());
    const auto placed =
        std::lower_bound(times.begin(), times.begin() + static_cast<ptrdiff_t>(held), stamps[from]);
    const auto h = static_cast<size_t>(placed - times.begin());
    // The stamps from h on that the buffer holds came from the same source when both ends of that stretch
    // agree: only those beyond are written, and the array counts as appended to, not rewritten.
    const size_t overlap = held > h ? std::min(held - h, n) : 0;
    const bool sameStamps =
        overlap > 0 && times[h] == stamps[from] && times[h + overlap - 1] == stamps[from + overlap - 1];
    const size_t keptStamps = sameStamps ? overlap : 0;
    const bool rewritten = keptStamps < overlap || h + n < held;
    // Cut at h, then appended: the new samples are written once, not zeroed first.
    values.erase(values.begin() + static_cast<ptrdiff_t>(h), values.end());
    appendResult(values);
    times.erase(times.begin() + static_cast<ptrdiff_t>(h + keptStamps), times.end());
    times.insert(times.end(), stamps + from + keptStamps, stamps + w);
    if (rewritten)
        MarkTimeStampsRewritten(times);
    else if (h < held)
        // Same stamps, values computed anew from h on (a look-ahead's pending samples, or a window
        // computed whole every round): the drawing's summary takes only those samples again.
        MarkCurveSamplesRewrittenFrom(values, static_cast<int64_t>(h));
    CurveBufferInfos[static_cast<size_t>(targetBuffer)].SampleCount =
        static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX));
    NoteLiveAppend(targetBuffer, n, keep, cutAbove);
}

}  // namespace

int32_t FindOnlineExprChannel(int32_t connectionNumber, int16_t channel) {
    const auto count = std::min<size_t>({static_cast<size_t>(std::max(OnlineExpr.Count, 0)),
                                         OnlineExpr.ConnNumbers.size(), OnlineExpr.Channels.size()});
    for (size_t i = 0; i < count; ++i)
        if (OnlineExpr.ConnNumbers[i] == connectionNumber && OnlineExpr.Channels[i] == channel)
            return static_cast<int32_t>(i);
    return -1;
}

void FillOnlineExpr(const std::string& expression) {
    std::lock_guard guard(OnlineEngine().Lock);
    OnlineExpr = TOnlineExpr();
    double latest = HUGE_VAL;
    for (const std::string& reference : ListExprRefs(expression)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int32_t channel = GetRefChannelNumber(reference);
        if (channel < 1 || channel > INT16_MAX) continue;
        const int32_t row = FindChannelBufferIndex(number, static_cast<int16_t>(channel), 0);
        OnlineExpr.ConnNumbers.push_back(number);
        OnlineExpr.Channels.push_back(static_cast<int16_t>(channel));
        OnlineExpr.BufferRows.push_back(row);
        const bool stamped = row >= 1 && static_cast<size_t>(row) < CurveTimes.size() &&
                             !CurveTimes[static_cast<size_t>(row)].empty();
        latest = stamped ? std::min(latest, CurveTimes[static_cast<size_t>(row)].back()) : 0;
    }
    OnlineExpr.Count = static_cast<int32_t>(OnlineExpr.BufferRows.size());
    OnlineExpr.StartOffsets.assign(OnlineExpr.BufferRows.size(), 0);
    OnlineLatestTime = std::isfinite(latest) ? latest : 0;
}

bool EvaluateLogicalOnline(const std::string& expression, int32_t targetBuffer, int64_t windowLength,
                           double periodMs) {
    if (targetBuffer < 1 || !EnsureCurveBufferIndex(targetBuffer) || expression.empty()) return false;
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    const TCycleCharge charge(state.cycleSpentMs);
    state.Engine.reset();
    std::vector<double>& times = CurveTimes[static_cast<size_t>(targetBuffer)];
    const auto keep = static_cast<size_t>(std::max<int64_t>(windowLength, 0));
    TLiveRound& round = state.rounds[targetBuffer];
    // A curve emptied by others (put anew into an area, its sources started anew) starts anew too.
    if (round.Expression != expression || (round.Started && times.empty())) {
        round = TLiveRound{};
        round.Expression = expression;
        state.carry.forget(targetBuffer);
    }
    TRoundWindow window;
    if (!FixWindow(round, periodMs, window)) return false;
    if (!round.ReachKnown) {
        // The reach comes from the expression and its number arguments alone: learnt over the newest few
        // samples first, so that a curve shown over a long history takes that history once (and a spectrum
        // only its newest window).
        constexpr int32_t kProbeSamples = 16;
        const int32_t probe = std::min(OnlineWindowLength, kProbeSamples);
        for (int32_t& start : OnlineExpr.StartOffsets) start += OnlineWindowLength - probe;
        OnlineWindowLength = probe;
        LiveSignals probeSignals;
        const TLiveWindow probeLive = LiveWindowOf(targetBuffer);
        try {
            state.Engine.evaluate(expression, probeSignals, periodMs, true, &probeLive);
        } catch (const std::exception& error) {
            LogFailure(state, expression, error.what());
            return false;
        }
        round.Reach = state.Engine.liveReach();
        round.ReachKnown = true;
        state.Engine.reset();
        if (!FixWindow(round, periodMs, window)) return false;
    }
    // A history is taken slice by slice: the first slice of a read cycle always, the others while the
    // cycle's time lasts; a logical that waits keeps everything as it is for a later cycle.
    bool cut = false;
    if (!window.Whole && (round.Filling || window.History)) {
        if (state.cycleSliced && state.cycleSpentMs + charge.elapsedMs() >= state.slicing.CycleBudgetMs)
            return false;
        state.cycleSliced = true;
        cut = CutWindow(window, state.slicing.SliceSamples);
    }

    // Where the next round's window begins: as far back before its new samples as the expression reaches
    // (not before this window).
    const std::vector<double>& sourceTimes = SourceTimes(0);
    size_t next = window.First;
    if (!window.Whole && round.ReachKnown)
        next = std::max(window.First, window.End + 1 - std::min(window.End + 1, round.Reach));
    LiveSignals signals;
    TLiveWindow live = LiveWindowOf(targetBuffer);
    live.Carry = window.Whole ? nullptr : &state.carry;
    live.FromStart = window.FromStart;
    live.Advance = next - window.First;
    state.carry.beginRound(targetBuffer);
    // What stays pending runs before the lock is let go, whichever way the round ends: nothing is left for
    // later over windows that may be gone by then.
    struct TFinishPending {
        TFormulaEngine& Engine;
        ~TFinishPending() {
            try {
                Engine.finish();
            } catch (const FormulaError&) {
                // Only a stop check throws, and the live engine has none.
            }
        }
    } const finishPending{state.Engine};
    TOperand result;
    try {
        // The last operations stay pending: they write the result straight into the curve buffer.
        result = state.Engine.resolve(state.Engine.evaluate(expression, signals, periodMs, false, &live));
    } catch (const std::exception& error) {
        LogFailure(state, expression, error.what());
        return false;
    }
    const auto w = static_cast<size_t>(OnlineWindowLength);
    const double* stamps = nullptr;
    if (result.Kind == TOperandKind::Signal)
        stamps = result.Times;
    else if (result.Kind == TOperandKind::Intermediate)
        stamps = live.SourceTimes;
    else
        return false;  // a number gives no curve
    if (stamps == nullptr || result.Length < w || w == 0) return false;

    // The reach this evaluation found. When it is more than the window kept before its new samples, the
    // states were kept where they do not serve: the next round starts from the first sample again.
    const size_t reach = state.Engine.liveReach();
    bool restart = false;
    if (!window.Whole) {
        if (reach >= kWholeWindow) {
            round.Reach = kWholeWindow;
            restart = true;
        } else if (!round.ReachKnown || reach > round.Reach) {
            restart = round.ReachKnown;
            round.Reach = reach;
            next = window.First;
        }
        round.ReachKnown = true;
    }
    // The new samples, and before them those that a function looking ahead changes.
    const size_t settled = w - window.New;
    const size_t from = window.FromStart || window.Whole ? 0 : settled - std::min(settled, result.Pending);
    const auto appendResult = [&](std::vector<float>& values) {
        if (result.Kind == TOperandKind::Intermediate && state.Engine.finishInto(result.Row, from, w, values))
            return;
        state.Engine.finish();
        values.insert(values.end(), result.Data + from, result.Data + w);
    };
    WriteResult(targetBuffer, appendResult, stamps, from, w, keep);

    round.Started = !restart;
    round.Last = sourceTimes[window.End];
    round.Back = window.End + 1 - next;
    round.NextIsFirst = next == 0 && window.FromStart;
    round.Filling = cut;
    if (restart) state.carry.forget(targetBuffer);
    return true;
}

void RestartOnlineEvaluationLog() {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    state.logged.clear();
}

void SetOnlineSlicing(const TOnlineSlicing& slicing) {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    state.slicing = slicing;
}

TOnlineSlicing OnlineSlicing() {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    return state.slicing;
}

void BeginOnlineEvaluationCycle() {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    state.cycleSpentMs = 0;
    state.cycleSliced = false;
}

bool OnlineHistoryFilling(int32_t targetBuffer) {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    const auto found = state.rounds.find(targetBuffer);
    return found != state.rounds.end() && found->second.Filling;
}

std::string EvaluateFunctionsOnline(const std::string& expression, int32_t targetBuffer, double periodMs) {
    return RunOnlineStep(targetBuffer, periodMs,
                         [&](TFormulaEngine& engine) { return engine.evaluateFunctions(expression); });
}
std::string ReducePowerOnline(const std::string& text) {
    return RunOnlineStep(0, 0, [&](TFormulaEngine& engine) { return engine.reducePower(text); });
}
std::string ReduceMulDivOnline(const std::string& text) {
    return RunOnlineStep(0, 0, [&](TFormulaEngine& engine) { return engine.reduceMulDiv(text); });
}
std::string ReduceAddSubOnline(const std::string& text) {
    return RunOnlineStep(0, 0, [&](TFormulaEngine& engine) { return engine.reduceAddSub(text); });
}

int32_t OnlineIntermediateCount() {
    return OnlineEngine().intermediateCount();
}

void SetOnlineIntermediateCount(int32_t count) {
    OnlineEngine().setIntermediateCount(count);
}

std::vector<float> OnlineIntermediate(int32_t row) {
    return OnlineEngine().intermediate(row);
}

}  // namespace qor
