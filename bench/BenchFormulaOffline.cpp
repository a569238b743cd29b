// Speed of the formula engine over recorded data: "[1:1]+[1:2]*2-abs([1:3])" evaluated into a curve buffer
// over 10^6 and 10^7 samples, beside a hand-written loop that computes the same float32 result in one pass
// in the same run. Prints the ratio of the fastest repetitions of the two (goal: at most 3) and the samples
// the engine's intermediate rows hold beside the sources (goal: at most two intermediates).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

#include "datasources/CurveLoading.h"
#include "formula/FormulaEngine.h"
#include "formula/OfflineEvaluation.h"
#include "model/CurveModel.h"

namespace {

using namespace qor;

constexpr const char* kExpression = "[1:1]+[1:2]*2-abs([1:3])";
constexpr int32_t kTarget = 10;
std::map<int64_t, double> HandSeconds;
std::map<int64_t, double> FormulaSeconds;
std::map<int64_t, double> HeldPerSample;

// Three loaded channels of connection 1 with n samples each.
void PrepareSources(int64_t n) {
    static int64_t prepared = -1;
    if (prepared == n) return;
    prepared = n;
    LogicalVarSources.clear();
    ResetCurveModel();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-100, 100);
    for (int16_t channel = 1; channel <= 3; ++channel) {
        AddLogicalVarSource("[1:" + std::to_string(channel) + "]", 1, channel, 5, 0);
        const int32_t buffer = FindChannelBufferIndex(1, channel, 0);
        EnsureCurveBufferIndex(buffer);
        std::vector<float>& samples = CurveValues[static_cast<size_t>(buffer)];
        samples.resize(static_cast<size_t>(n));
        for (float& v : samples) v = value(random);
    }
    EnsureCurveBufferIndex(kTarget);
}

const std::vector<float>& Source(int16_t channel) {
    return CurveValues[static_cast<size_t>(FindChannelBufferIndex(1, channel, 0))];
}

void BM_HandWrittenLoop(benchmark::State& state) {
    const int64_t n = state.range(0);
    PrepareSources(n);
    const float* a = Source(1).data();
    const float* b = Source(2).data();
    const float* c = Source(3).data();
    std::vector<float>& out = CurveValues[kTarget];
    out.resize(static_cast<size_t>(n));
    std::fill(out.begin(), out.end(), 0.0f);  // touched before the timing, as the engine's rows are
    for (auto _ : state) {
        float* o = out.data();
        for (int64_t i = 0; i < n; ++i) o[i] = a[i] + b[i] * 2.0f - std::fabs(c[i]);
        benchmark::ClobberMemory();
    }
}

void BM_FormulaEngine(benchmark::State& state) {
    const int64_t n = state.range(0);
    PrepareSources(n);
    // Intermediate rows are kept and reused from one evaluation to the next: time that steady state, not
    // the first touch of fresh memory.
    for (int warmUp = 0; warmUp < 2; ++warmUp) EvaluateLogicalOffline(kExpression, kTarget, 0, 1);
    for (auto _ : state) {
        EvaluateLogicalOffline(kExpression, kTarget, 0, 1);
        benchmark::ClobberMemory();
    }
    // The engine's result equals the hand-written one.
    const std::vector<float>& out = CurveValues[kTarget];
    const std::vector<float>& a = Source(1);
    const std::vector<float>& b = Source(2);
    const std::vector<float>& c = Source(3);
    if (out.size() != static_cast<size_t>(n)) state.SkipWithError("wrong result length");
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != a[i] + b[i] * 2.0f - std::fabs(c[i])) {
            state.SkipWithError("the result differs from the hand-written loop");
            break;
        }
    }
    HeldPerSample[n] = static_cast<double>(OfflineIntermediateSamplesHeld()) / static_cast<double>(n);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            const int64_t n = std::stoll(name.substr(name.find('/') + 1));
            // The fastest repetition of each: the machine is shared, and a slower one measures the others.
            auto keep = [seconds](std::map<int64_t, double>& best, int64_t key) {
                if (best.count(key) == 0 || seconds < best[key]) best[key] = seconds;
            };
            if (name.rfind("BM_HandWrittenLoop", 0) == 0) keep(HandSeconds, n);
            if (name.rfind("BM_FormulaEngine", 0) == 0) keep(FormulaSeconds, n);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_HandWrittenLoop)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);
BENCHMARK(BM_FormulaEngine)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(false);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [n, formula] : FormulaSeconds) {
        const double hand = HandSeconds[n];
        if (hand <= 0) continue;
        std::printf(
            "%lld samples: engine / hand-written loop time: %.2f (goal <= 3.00); "
            "intermediate samples held: %.2f x n (goal <= 2)\n",
            static_cast<long long>(n), formula / hand, HeldPerSample[n]);
    }
    benchmark::Shutdown();
    return 0;
}
