// Speed of the data find: the first sample of 10,000,000 that meets a condition (here the very last one,
// so that every sample is looked at), next to a plain loop that compares sample by sample and stops at the
// first match. Both run in the same program, so the ratio holds on any machine.
// The benchmark harness first: Qt's headers define a macro named like one of its members.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "curves/dialogs/DataFind.h"

namespace {

using namespace qor;

int SampleCount = 10'000'000;
double PlainSeconds = 0;
double FindSeconds = 0;

const std::vector<float>& samples() {
    static std::vector<float> values;
    if (values.empty()) {
        values.resize(static_cast<size_t>(SampleCount));
        for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i % 1000) * 0.001f;
        values.back() = 2.0f;  // the only sample above 1.5
    }
    return values;
}

void BM_PlainComparisonLoop(benchmark::State& state) {
    const std::vector<float>& values = samples();
    const float x = 1.5f;
    for (auto _ : state) {
        int64_t found = -1;
        for (int64_t i = 0; i < static_cast<int64_t>(values.size()); ++i)
            if (values[static_cast<size_t>(i)] > x) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainComparisonLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DataFind(benchmark::State& state) {
    const std::vector<float>& values = samples();
    for (auto _ : state) {
        const int64_t found = FindFirstNumber(values.data(), 0, static_cast<int64_t>(values.size()),
                                              TFindCondition::Greater, 1.5f);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_DataFind)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    qor::bench::InitializeWithSizeFlags(argc, argv, {{"--samples=", &SampleCount}});
    qor::bench::TWallTimeReporter reporter(
        {{"BM_PlainComparisonLoop", &PlainSeconds}, {"BM_DataFind", &FindSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (PlainSeconds > 0 && FindSeconds > 0)
        std::printf("data find / plain comparison loop: %.2f (goal <= 2.00)\n", FindSeconds / PlainSeconds);
    return 0;
}
