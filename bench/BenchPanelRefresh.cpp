// Speed of the curve panel's full refresh: 32 areas of 4 curves with 1,000,000 samples each at 1920 x 1080,
// next to one plain min/max pass over the same visible samples; and the refresh that returns to a view whose
// pictures were kept.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "PanelBenchModel.h"
#include "curves/AreaPictureCache.h"
#include "curves/PanelRefresh.h"
#include "curves/PanelState.h"
#include "curves/TimeBaseDrawing.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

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
BENCHMARK(BM_PlainMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same pass taking four samples at a time in vector registers, as the drawing's column reduction does:
// about the cost of reading the samples from memory, the lower bound of any pass over them.
void BM_VectorMinMaxPass(benchmark::State& state) {
    buildModel();
    using TFloat4 = float __attribute__((vector_size(16)));
    for (auto _ : state) {
        float sum = 0;
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer) {
            const float* values = CurveValues[buffer].data();
            constexpr float kInf = std::numeric_limits<float>::infinity();
            TFloat4 low0 = {kInf, kInf, kInf, kInf}, low1 = low0, high0 = -low0, high1 = high0;
            for (int64_t i = 0; i + 8 <= kSamples; i += 8) {
                TFloat4 a, b;
                std::memcpy(&a, values + i, sizeof a);
                std::memcpy(&b, values + i + 4, sizeof b);
                low0 = a < low0 ? a : low0;
                high0 = a > high0 ? a : high0;
                low1 = b < low1 ? b : low1;
                high1 = b > high1 ? b : high1;
            }
            for (int k = 0; k < 4; ++k) sum += std::max(high0[k], high1[k]) - std::min(low0[k], low1[k]);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_VectorMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// AllRefresh with every area drawn from its samples.
void BM_FullAllRefresh(benchmark::State& state) {
    buildModel();
    RefreshPanel(kFrame);
    int64_t drawnBefore = AreaDrawCounts.Drawn;
    for (auto _ : state) {
        markAllDirty();
        RefreshPanel(kFrame);
    }
    state.counters["areas drawn/refresh"] =
        static_cast<double>(AreaDrawCounts.Drawn - drawnBefore) / static_cast<double>(state.iterations());
    state.counters["plot width"] = PlotWidth;
}
BENCHMARK(BM_FullAllRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
