// Speed of preparing one frame of the 3D view: an area of 8 curves with 1,000,000 samples each, shown
// whole, in the surface style (8) and the ribbon style (0), beside one vectorised min/max pass over the
// same samples in the same run. The ratios frame / min-max pass are printed at the end (goal <= 2).
// And the range lookup those frames make of the curves' summaries (ranges of a frame's columns and three
// times as long), beside a plain scan of the same ranges; the curves are noise over a slow wave, where the
// quarters of a block span nearly all of it.
// The shared bench header first: it has a member named like a Qt keyword macro.
#include "BenchSupport.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "analysis/SimdClones.h"
#include "analysis/View3DFrame.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SampleSummary.h"

namespace {

using namespace qor;

constexpr int kCurves = 8;
constexpr int kSamples = 1'000'000;
constexpr double kPeriodMs = 1.0;

void buildArea() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    for (int slot = 1; slot <= kCurves; ++slot) {
        const int buffer = slot;
        EnsureCurveBufferIndex(buffer);
        std::vector<float>& values = CurveValues[buffer];
        values.resize(kSamples);
        for (int i = 0; i < kSamples; ++i)
            values[i] = static_cast<float>(std::sin(i * 0.001 * slot) * 100 +
                                           (static_cast<int64_t>(i) * 7919 % 101) - 50);
        TCurveSlot& s = CurveSlots[1][slot];
        s.ConnectionNumber = 1;
        s.ChannelNumber = static_cast<int16_t>(slot);
        s.ValueKind = 5;
        s.BufferIndex = static_cast<int16_t>(buffer);
        s.SamplePeriodMs = kPeriodMs;
        TCurveBufferInfo& info = CurveBufferInfos[buffer];
        info.SampleCount = kSamples;
        info.FirstDrawnIndex = 0;
        info.LastDrawnIndex = kSamples - 1;
        info.DisplayMax = 160;
        info.DisplayMin = -160;
        info.StartTime = 45000;
        info.Color = 0x00FF00 >> slot;
    }
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    ViewBeginTime = 45000;
    ViewEndTime = 45000 + kSamples * kPeriodMs / kMsPerDay;
}

QOR_SIMD_CLONES void minMax(const float* p, int n, float& low, float& high) {
    float l = std::numeric_limits<float>::infinity(), h = -l;
    for (int i = 0; i < n; ++i) {
        l = p[i] < l ? p[i] : l;
        h = p[i] > h ? p[i] : h;
    }
    low = l;
    high = h;
}

void BM_MinMaxPass(benchmark::State& state) {
    buildArea();
    for (auto _ : state) {
        float low = 0, high = 0, sum = 0;
        for (int slot = 1; slot <= kCurves; ++slot) {
            minMax(CurveValues[slot].data(), kSamples, low, high);
            sum += low + high;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_MinMaxPass)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

void frameBenchmark(benchmark::State& state, int style) {
    buildArea();
    view3d::TFrameRequest request;
    request.Area = 1;
    request.Style = style;
    request.Colors = view3d::MaxMinCalc3D(1);
    size_t primitives = 0;
    for (auto _ : state) {
        const view3d::TFrame3D frame = view3d::PrepareFrame3D(request);
        primitives = frame.Primitives.size();
        benchmark::DoNotOptimize(frame.Vertices.data());
    }
    state.counters["primitives"] = static_cast<double>(primitives);
}

void BM_FrameSurface(benchmark::State& state) {
    frameBenchmark(state, 8);
}
BENCHMARK(BM_FrameSurface)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

void BM_FrameRibbons(benchmark::State& state) {
    frameBenchmark(state, 0);
}
BENCHMARK(BM_FrameRibbons)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(false);

// The summary of every curve, built once.
const std::vector<TSampleSummary>& curveSummaries() {
    static const std::vector<TSampleSummary> summaries = [] {
        buildArea();
        std::vector<TSampleSummary> built(kCurves);
        for (int slot = 1; slot <= kCurves; ++slot)
            built[slot - 1].extend(CurveValues[slot].data(), kSamples);
        return built;
    }();
    return summaries;
}

// The extents of every curve's ranges of state.range(0) samples, one after the other, from the summary or
// read sample by sample.
void rangeLookupBenchmark(benchmark::State& state, bool fromSummary) {
    const std::vector<TSampleSummary>& summaries = curveSummaries();
    const int64_t length = state.range(0);
    for (auto _ : state) {
        float sum = 0;
        for (int slot = 1; slot <= kCurves; ++slot) {
            const float* values = CurveValues[slot].data();
            for (int64_t from = 0; from + length <= kSamples; from += length) {
                const TSampleExtent extent = fromSummary
                                                 ? summaries[slot - 1].extent(values, from, from + length)
                                                 : ScanSampleExtent(values, from, from + length);
                sum += extent.Low + extent.High;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_RangeScan(benchmark::State& state) {
    rangeLookupBenchmark(state, false);
}
BENCHMARK(BM_RangeScan)->Arg(1333)->Arg(4000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

void BM_RangeSummary(benchmark::State& state) {
    rangeLookupBenchmark(state, true);
}
BENCHMARK(BM_RangeSummary)->Arg(1333)->Arg(4000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/repeats");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const char* length : {"1333", "4000"}) {
        const double scan = qor::bench::Median(reporter.Seconds[std::string("BM_RangeScan/") + length]);
        if (scan > 0)
            std::printf(
                "summary lookup / scan, ranges of %s samples: %.4f\n", length,
                qor::bench::Median(reporter.Seconds[std::string("BM_RangeSummary/") + length]) / scan);
    }
    const double reference = qor::bench::Median(reporter.Seconds["BM_MinMaxPass"]);
    if (reference > 0) {
        std::printf("surface frame / min-max pass: %.4f (goal <= 2)\n",
                    qor::bench::Median(reporter.Seconds["BM_FrameSurface"]) / reference);
        std::printf("ribbon frame / min-max pass:  %.4f (goal <= 2)\n",
                    qor::bench::Median(reporter.Seconds["BM_FrameRibbons"]) / reference);
    }
    return 0;
}
