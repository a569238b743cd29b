// Speed of the curve panel's full refresh: 32 areas of 4 curves with 1,000,000 samples each at 1920 x 1080,
// next to one min/max pass over the same visible samples (plain, and vectorised on one thread: the
// reference, about the cost of reading the samples once), also with every sample read as without the
// buffers' min/max summaries; the refresh that returns to a view whose pictures were kept; and the building
// of the summaries. The ratios to the vectorised pass are printed at the end (goal of the refresh on the
// panel's threads: <= 0.1).
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "BenchSamples.h"
#include "PanelBenchModel.h"
#include "RatioReporter.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/CurveReduction.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/TimeBaseDrawing.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "model/SampleSummary.h"

namespace {

using namespace qor;
using namespace qor::bench;

void markAllDirty() {
    for (int area = 1; area <= kAreas; ++area) AreaDirty[area] = 1;
}

// One pass over every visible sample of every curve, taking its smallest and largest value.
void BM_PlainMinMaxPass(benchmark::State& state) {
    buildModel();
    for (auto _ : state) {
        float sum = 0;
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer) {
            const float* values = CurveValues[buffer].data();
            float mn = std::numeric_limits<float>::infinity();
            float mx = -std::numeric_limits<float>::infinity();
            for (int64_t i = 0; i < kSamples; ++i) {
                const float v = values[i];
                mn = v < mn ? v : mn;
                mx = v > mx ? v : mx;
            }
            sum += mx - mn;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["samples"] = static_cast<double>(kAreas * kCurvesPerArea * kSamples);
}
BENCHMARK(BM_PlainMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The reference: the same pass taking four samples at a time in vector registers (two pairs of
// accumulators), on one thread: about the cost of reading the samples from memory once.
void BM_VectorMinMaxPass(benchmark::State& state) {
    buildModel();
    for (auto _ : state) {
        float sum = 0;
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer)
            sum += VectorMinMaxPass(CurveValues[buffer].data(), kSamples);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VectorMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// The min/max summaries of all the curves built anew on one thread, each in the memory it kept (as at a
// reload): what a load spends on them beside the pass that reads the samples once.
void BM_BuildSummaries(benchmark::State& state) {
    buildModel();
    std::vector<TSampleSummary> summaries(kAreas * kCurvesPerArea);
    for (auto _ : state) {
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer) {
            TSampleSummary& summary = summaries[static_cast<size_t>(buffer - 1)];
            summary.clear();
            summary.extend(CurveValues[buffer].data(), kSamples);
        }
        benchmark::DoNotOptimize(summaries.data());
    }
}
BENCHMARK(BM_BuildSummaries)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// The column reduction alone: every curve of the panel reduced to its strokes through its summary, on one
// thread, as a refresh of the whole range reduces it (548 samples a column), no picture written. Its time
// per column is what a column costs the refresh besides the picture.
void BM_ReduceColumnsThroughSummaries(benchmark::State& state) {
    buildModel();
    constexpr int32_t kColumns = 1825;  // the plot's width at 1920 x 1080
    const TSampleXMap xMap(0, kPeriodMs, static_cast<double>(kSamples) * kPeriodMs / kColumns, 0);
    const TColumnStarts columns = ComputeColumnStarts(xMap, 0, kSamples - 1);
    std::vector<QLine> lines;
    int64_t reduced = 0;
    for (auto _ : state) {
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer) {
            const std::vector<float>& values = CurveValues[buffer];
            const TCurveBufferInfo& info = CurveBufferInfos[buffer];
            const TVerticalMap yMap(kFrame.Height / kAreas - kTimeStripHeight, AreaYFactors[1],
                                    info.DisplayMax, info.DisplayMin, 0);
            const TCurveSummaryLease summary = CurveSummaryOf(values);
            lines.clear();
            ReduceNumericColumns(values.data(), columns, kSamples - 1, yMap, lines, &summary);
            benchmark::DoNotOptimize(lines.data());
        }
        reduced += kAreas * kCurvesPerArea * static_cast<int64_t>(columns.Starts.size());
    }
    state.counters["ns/column"] = benchmark::Counter(
        static_cast<double>(reduced), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReduceColumnsThroughSummaries)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// AllRefresh with every area drawn from its samples, on the threads the panel chooses (argument 0) or on
// the calling thread alone (1).
void BM_FullAllRefresh(benchmark::State& state) {
    buildModel();
    SetAreaDrawThreads(static_cast<int>(state.range(0)));
    RefreshPanel(kFrame);
    int64_t drawnBefore = AreaDrawCounts.Drawn;
    for (auto _ : state) {
        markAllDirty();
        RefreshPanel(kFrame);
    }
    SetAreaDrawThreads(0);
    state.counters["areas drawn/refresh"] =
        static_cast<double>(AreaDrawCounts.Drawn - drawnBefore) / static_cast<double>(state.iterations());
    state.counters["plot width"] = PlotWidth;
}
BENCHMARK(BM_FullAllRefresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// The same with every sample read, as without the buffers' min/max summaries: what they spare, measured
// in the same run.
void BM_FullAllRefreshFromSamples(benchmark::State& state) {
    SetCurveSummariesUsed(false);
    BM_FullAllRefresh(state);
    SetCurveSummariesUsed(true);
}
BENCHMARK(BM_FullAllRefreshFromSamples)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->Repetitions(5);

// Zooming back to the whole range: the kept pictures come back without the curves being drawn again.
void BM_ZoomBackToCachedView(benchmark::State& state) {
    buildModel();
    markAllDirty();
    RefreshPanel(kFrame);  // the whole range, kept
    const int64_t drawnBefore = AreaDrawCounts.Drawn;
    const int64_t restoredBefore = AreaDrawCounts.Restored;
    for (auto _ : state) {
        state.PauseTiming();
        ViewBeginTime = DataBeginTime + (DataEndTime - DataBeginTime) / 4;
        ZoomHistoryCount = 2;
        RefreshPanel(kFrame);
        ViewBeginTime = DataBeginTime;
        ZoomHistoryCount = 1;
        state.ResumeTiming();
        RefreshPanel(kFrame);
    }
    state.counters["restored on zoom-back"] = static_cast<double>(AreaDrawCounts.Restored - restoredBefore) /
                                              static_cast<double>(state.iterations());
    state.counters["drawn on zoom-in"] =
        static_cast<double>(AreaDrawCounts.Drawn - drawnBefore) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ZoomBackToCachedView)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/min_time");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::vector<double>& reference = reporter.Seconds["BM_VectorMinMaxPass"];
    if (reference.empty()) return 0;
    std::printf(
        "\nFull refresh, summaries built / vectorised one-thread min/max pass over the same samples:\n");
    const auto minimum = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    for (const char* name :
         {"BM_FullAllRefresh/0", "BM_FullAllRefresh/1", "BM_FullAllRefreshFromSamples/0",
          "BM_FullAllRefreshFromSamples/1", "BM_BuildSummaries", "BM_ReduceColumnsThroughSummaries"}) {
        const std::vector<double>& runs = reporter.Seconds[name];
        if (runs.empty()) continue;
        std::printf("  %-32s min %7.1f ms / %7.1f ms = %.2f   median %7.1f ms / %7.1f ms = %.2f\n", name,
                    minimum(runs) * 1e3, minimum(reference) * 1e3, minimum(runs) / minimum(reference),
                    qor::bench::Median(runs) * 1e3, qor::bench::Median(reference) * 1e3,
                    qor::bench::Median(runs) / qor::bench::Median(reference));
    }
    return 0;
}
