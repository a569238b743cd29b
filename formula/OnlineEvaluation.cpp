#include "formula/OnlineEvaluation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <set>

#include "datasources/CurveLoading.h"
#include "datasources/PageAdvice.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaLanguage.h"
#include "formula/LiveIntegrals.h"
#include "model/CurveModel.h"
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

// The lock guards the running integrals and the failures logged as well.
struct OnlineEngineState : TGuardedEngine {
    TLiveIntegrals integrals;
    std::set<std::string> logged;  // expressions that failed since the switch-on
};

OnlineEngineState& OnlineEngine() {
    static OnlineEngineState state;
    return state;
}

// What the live functions need besides the windows: the integral key and the first source's stamps.
TLiveWindow LiveWindowOf(OnlineEngineState& state, int32_t targetBuffer) {
    TLiveWindow live;
    live.TargetBuffer = targetBuffer;
    live.Integrals = &state.integrals;
    const std::vector<float>* values = nullptr;
    const std::vector<double>* times = nullptr;
    size_t start = 0;
    if (SourceWindow(0, values, times, start)) live.SourceTimes = times->data() + start;
    return live;
}

template <typename T>
void KeepNewest(std::vector<T>& samples, size_t keep) {
    if (samples.size() > keep) samples.erase(samples.begin(), samples.end() - static_cast<ptrdiff_t>(keep));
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

// W and every source's window start; false when a source has no stamps or too short a history.
bool FixWindow(double periodMs) {
    if (!(periodMs > 0) || OnlineExpr.Count < 1) return false;
    double spanMs = kOnlineWindowMaxMs;
    for (int32_t i = 0; i < OnlineExpr.Count; ++i) {
        const int32_t row = OnlineExpr.BufferRows[static_cast<size_t>(i)];
        if (row < 1 || static_cast<size_t>(row) >= CurveTimes.size()) return false;
        const std::vector<double>& times = CurveTimes[static_cast<size_t>(row)];
        if (times.empty()) return false;
        spanMs = std::min(spanMs, (OnlineLatestTime - times.front()) * kMsPerDay);
    }
    // In milliseconds, so that the 3 s of the cap are whole periods exactly.
    const double samples = std::trunc(spanMs / periodMs);
    if (!(samples >= 0) || samples > INT32_MAX) return false;
    OnlineWindowLength = static_cast<int32_t>(samples);
    OnlineExpr.StartOffsets.assign(static_cast<size_t>(OnlineExpr.Count), 0);
    for (int32_t i = 0; i < OnlineExpr.Count; ++i) {
        const std::vector<double>& times =
            CurveTimes[static_cast<size_t>(OnlineExpr.BufferRows[static_cast<size_t>(i)])];
        const size_t j = LastNear(times, OnlineLatestTime * kMsPerDay, kLatestToleranceMs);
        const size_t atLatest = j > 0 ? j - 1 : 0;
        if (atLatest < static_cast<size_t>(OnlineWindowLength)) return false;
        OnlineExpr.StartOffsets[static_cast<size_t>(i)] =
            static_cast<int32_t>(atLatest - static_cast<size_t>(OnlineWindowLength));
    }
    return true;
}

// The target's sample where the new window begins: the last one within half a period of
// OnlineLatestTime - W periods, 0 when none is.
size_t PlacementOf(const std::vector<double>& times, double periodMs) {
    const double beginMs = OnlineLatestTime * kMsPerDay - periodMs * OnlineWindowLength;
    const size_t found = LastNear(times, beginMs, periodMs / 2);
    return found > 0 ? found - 1 : 0;
}

void LogFailure(OnlineEngineState& state, const std::string& expression, const char* reason) {
    if (!state.logged.insert(expression).second) return;
    WriteLogLine(true, kOnlineLogTag, kOnlineFailureCode, PlainFormulaText(expression) + ": " + reason);
}

template <typename Step>
std::string RunOnlineStep(int32_t targetBuffer, double periodMs, Step step) {
    OnlineEngineState& state = OnlineEngine();
    LiveSignals signals;
    const TLiveWindow live = LiveWindowOf(state, targetBuffer);
    return state.runStep(signals, periodMs, &live, step);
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
    state.Engine.reset();
    std::vector<float>& values = CurveValues[static_cast<size_t>(targetBuffer)];
    std::vector<double>& times = CurveTimes[static_cast<size_t>(targetBuffer)];
    const auto keep = static_cast<size_t>(std::max<int64_t>(windowLength, 0));
    if (static_cast<double>(times.size()) > kTargetTrimFactor * static_cast<double>(keep)) {
        KeepNewest(values, keep);
        KeepNewest(times, keep);
        MarkTimeStampsRewritten(times);
    }
    if (!FixWindow(periodMs)) return false;

    LiveSignals signals;
    const TLiveWindow live = LiveWindowOf(state, targetBuffer);
    TOperand result;
    try {
        result = state.Engine.resolve(state.Engine.evaluate(expression, signals, periodMs, true, &live));
    } catch (const std::exception& error) {
        LogFailure(state, expression, error.what());
        return false;
    }
    const auto w = static_cast<size_t>(OnlineWindowLength);
    const float* source = result.Data;
    const double* stamps = nullptr;
    if (result.Kind == TOperandKind::Signal)
        stamps = result.Times;
    else if (result.Kind == TOperandKind::Intermediate)
        stamps = live.SourceTimes;
    else
        return false;  // a number gives no curve
    if (stamps == nullptr || result.Length < w) return false;

    const size_t h = PlacementOf(times, periodMs);
    const size_t held = std::min(times.size(), values.size());
    // The stamps from h on that the buffer holds came from the same source when both ends of that stretch
    // agree: only those beyond are written, and the array counts as appended to, not rewritten.
    const size_t overlap = held > h ? std::min(held - h, w) : 0;
    const bool sameStamps =
        overlap > 0 && times[h] == stamps[0] && times[h + overlap - 1] == stamps[overlap - 1];
    const size_t keptStamps = sameStamps ? overlap : 0;
    const bool rewritten = keptStamps < overlap || h + w < held;
    // The buffer takes the memory of its largest history at once (1.2 times what it keeps and a window),
    // so that it never moves while it fills.
    const size_t largest = static_cast<size_t>(kTargetTrimFactor * static_cast<double>(keep)) + w + 1;
    if (values.capacity() < largest) {
        values.reserve(largest);
        AdviseHugePages(values.data(), largest * sizeof(float));
    }
    if (times.capacity() < largest) {
        times.reserve(largest);
        AdviseHugePages(times.data(), largest * sizeof(double));
    }
    values.resize(h + w);
    times.resize(h + w);
    std::copy(source, source + w, values.begin() + static_cast<ptrdiff_t>(h));
    std::copy(stamps + keptStamps, stamps + w, times.begin() + static_cast<ptrdiff_t>(h + keptStamps));
    if (rewritten) MarkTimeStampsRewritten(times);
    CurveBufferInfos[static_cast<size_t>(targetBuffer)].SampleCount =
        static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX));
    return true;
}

void RestartOnlineEvaluationLog() {
    OnlineEngineState& state = OnlineEngine();
    std::lock_guard guard(state.Lock);
    state.logged.clear();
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
