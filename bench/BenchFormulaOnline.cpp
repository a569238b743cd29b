// One refresh of a logical curve over the live window: "[1:1]+[1:2]*2-abs([1:3])" over a 3 s window of
// 20 kHz sources (60000 samples each), as the online read cycle runs it (sources listed, window fixed,
// expression evaluated, result window and its time stamps written into the curve's buffer), beside a
// hand-written loop that computes the same samples into the buffer. Every iteration takes the curve's whole
// history anew, in one slice (the curve is emptied, as when it is put anew into an area): a later round
// would find no new samples. Prints the ratio of the fastest repetitions (goal: at most 3).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "datasources/CurveLoading.h"
#include "formula/OnlineEvaluation.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace {

using namespace qor;

constexpr double kPeriodMs = 0.05;
constexpr int64_t kSamples = 60000;  // 3 s of samples up to the latest one
constexpr int64_t kKeep = 120000;    // the samples the logical curve keeps
const std::string kExpression = "[1:1]+[1:2]*2-abs([1:3])";

int32_t Sources[3] = {};
int32_t Target = 0;

void Prepare() {
    ResetCurveModel();
    LogicalVarSources.clear();
    for (int16_t channel = 1; channel <= 3; ++channel) {
        AddLogicalVarSource("[1:" + std::to_string(channel) + "]", 1, channel, 5, 0);
        const int32_t buffer = FindChannelBufferIndex(1, channel, 0);
        EnsureCurveBufferIndex(buffer);
        Sources[channel - 1] = buffer;
        std::vector<float>& values = CurveValues[static_cast<size_t>(buffer)];
        std::vector<double>& times = CurveTimes[static_cast<size_t>(buffer)];
        values.resize(static_cast<size_t>(kSamples));
        times.resize(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = static_cast<float>(std::sin(0.001 * static_cast<double>(i * channel)) * 100 - 20);
            times[i] = 46000.0 + static_cast<double>(i) * kPeriodMs / kMsPerDay;
        }
    }
    AddLogicalVarSource("[9:1]", 9, 1, 5, 0);
    Target = FindChannelBufferIndex(9, 1, 0);
    EnsureCurveBufferIndex(Target);
    SetOnlineSlicing({static_cast<size_t>(kSamples), 1e9});
}

void BM_Formula(benchmark::State& state) {
    Prepare();
    for (auto _ : state) {
        CurveValues[static_cast<size_t>(Target)].clear();
        CurveTimes[static_cast<size_t>(Target)].clear();
        BeginOnlineEvaluationCycle();
        FillOnlineExpr(kExpression);
        if (!EvaluateLogicalOnline(kExpression, Target, kKeep, kPeriodMs))
            state.SkipWithError("nothing written");
        benchmark::DoNotOptimize(CurveValues[static_cast<size_t>(Target)].data());
    }
    state.counters["window"] = OnlineWindowLength;
}

void BM_HandLoop(benchmark::State& state) {
    Prepare();
    const auto w = static_cast<size_t>(kSamples);
    for (auto _ : state) {
        const float* a = CurveValues[static_cast<size_t>(Sources[0])].data();
        const float* b = CurveValues[static_cast<size_t>(Sources[1])].data();
        const float* c = CurveValues[static_cast<size_t>(Sources[2])].data();
        std::vector<float>& out = CurveValues[static_cast<size_t>(Target)];
        out.resize(w);
        for (size_t i = 0; i < w; ++i) out[i] = a[i] + b[i] * 2 - std::fabs(c[i]);
        benchmark::DoNotOptimize(out.data());
    }
}

}  // namespace

BENCHMARK(BM_Formula)->Unit(benchmark::kMicrosecond)->Repetitions(7);
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMicrosecond)->Repetitions(7);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::vector<double>& formula = reporter.Seconds["BM_Formula"];
    const std::vector<double>& hand = reporter.Seconds["BM_HandLoop"];
    if (!formula.empty() && !hand.empty()) {
        const double best = *std::min_element(formula.begin(), formula.end());
        const double reference = *std::min_element(hand.begin(), hand.end());
        std::printf(
            "\none refresh of %s over a 3 s window at 20 kHz: %.1f us; hand-written loop %.1f us; "
            "ratio %.2f (goal: at most 3)\n",
            kExpression.c_str(), best * 1e6, reference * 1e6, best / reference);
    }
    benchmark::Shutdown();
    return 0;
}
