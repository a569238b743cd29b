// The spectrum view of one curve of 10,000,000 samples (0.1 ms period, the whole 1000 s shown, of which
// the transform takes its 600 s limit): the area transform and the full panel refresh that draws it, beside
// FFTW's forward transform (estimate plan) of the same length in the same run. Goal: the whole within 1 s.
//
//   build/release/bench/BenchSpectrum [--benchmark_repetitions=5]
#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/TransformDrawing.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace {

using namespace qor;

constexpr int64_t kSamples = 10'000'000;
constexpr double kPeriodMs = 0.1;
const TFrameSize kFrame{1280, 400, 400};

void buildModel() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    ResetPanelState();
    ResetAreaTransforms();
    ClearAllAreaCaches();
    InitPanelDrawing();
    InstallTransformDrawers();
    ViewPaused = true;
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = DataBeginTime + kSamples * kPeriodMs / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    EnsureCurveBufferIndex(1);
    std::vector<float>& values = CurveValues[1];
    values.resize(kSamples);
    for (int64_t i = 0; i < kSamples; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(std::sin(2 * M_PI * 50 * i * kPeriodMs / 1000) +
                                                            0.3 * std::sin(0.37 * static_cast<double>(i)));
    TCurveSlot& s = CurveSlots[1][1];
    s.ConnectionNumber = 1;
    s.ChannelNumber = 1;
    s.ValueKind = kValueKindNumber;
    s.BufferIndex = 1;
    s.CurveNumber = 1;
    s.SamplePeriodMs = kPeriodMs;
    TCurveBufferInfo& info = CurveBufferInfos[1];
    info.StartTime = DataBeginTime;
    info.SampleCount = static_cast<int32_t>(kSamples);
    info.Color = 0x0000FF;
    info.LineWidth = 1;
    AreaSettings[1].TimeView = 1;
    AreaSettings[1].FftAmplitude = 1;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
}

// The first showing: the transform stores are grown from nothing (the FFT's tables of this length are
// made in the first run of the program only).
void BM_SpectrumViewFirstShowing(benchmark::State& state) {
    buildModel();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& v : SpectrumBins) TComplexArray().swap(v);
        for (auto& v : SpectrumFrequencies) std::vector<float>().swap(v);
        for (auto& v : FilterTimes) std::vector<double>().swap(v);
        state.ResumeTiming();
        AreaSettings[1].RescaleOnce = 1;
        ComputeAreaTransforms(1);
        RefreshPanel(kFrame);
    }
}
BENCHMARK(BM_SpectrumViewFirstShowing)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The machine's limit for the first showing: getting the same amount of fresh zeroed memory (the bins,
// frequencies and times of the transform length) from the system.
void BM_FreshMemoryOfTheStores(benchmark::State& state) {
    buildModel();
    const size_t n = static_cast<size_t>(TransformLength(static_cast<int64_t>(600000 / kPeriodMs * 2)));
    for (auto _ : state) {
        TComplexArray bins(n);
        std::vector<float> frequencies(n);
        std::vector<double> times(n);
        benchmark::DoNotOptimize(bins.data());
        benchmark::DoNotOptimize(frequencies.data());
        benchmark::DoNotOptimize(times.data());
    }
}
BENCHMARK(BM_FreshMemoryOfTheStores)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// Every later recomputation and redraw (zoom, playback step).
void BM_SpectrumViewOf10MSamples(benchmark::State& state) {
    buildModel();
    for (auto _ : state) {
        AreaSettings[1].RescaleOnce = 1;
        ComputeAreaTransforms(1);
        RefreshPanel(kFrame);
    }
    state.counters["N"] = CurveBufferInfos[1].SpectrumLength;
}
BENCHMARK(BM_SpectrumViewOf10MSamples)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The two halves of the above.
void BM_TransformOnly(benchmark::State& state) {
    buildModel();
    for (auto _ : state) ComputeAreaTransforms(1);
}
BENCHMARK(BM_TransformOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_DrawingOnly(benchmark::State& state) {
    buildModel();
    ComputeAreaTransforms(1);
    for (auto _ : state) {
        AreaSettings[1].RescaleOnce = 1;
        RefreshPanel(kFrame);
    }
}
BENCHMARK(BM_DrawingOnly)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_FftwForwardSameLength(benchmark::State& state) {
    buildModel();
    ComputeAreaTransforms(1);
    const int n = CurveBufferInfos[1].SpectrumLength;
    fftw_complex* in = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int j = 0; j < n; ++j) {
        in[j][0] = CurveValues[1][static_cast<size_t>(j)];
        in[j][1] = 0;
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    state.counters["N"] = n;
}
BENCHMARK(BM_FftwForwardSameLength)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double first = qor::bench::Median(reporter.Seconds["BM_SpectrumViewFirstShowing"]);
    const double fresh = qor::bench::Median(reporter.Seconds["BM_FreshMemoryOfTheStores"]);
    const double view = qor::bench::Median(reporter.Seconds["BM_SpectrumViewOf10MSamples"]);
    const double fftw = qor::bench::Median(reporter.Seconds["BM_FftwForwardSameLength"]);
    std::printf("\nSpectrum view of 10^7 samples (transform + refresh), goal <= 1000 ms, medians:\n");
    std::printf("  later showings %.1f ms; FFTW forward of the same length %.1f ms; ratio %.2f\n", view * 1e3,
                fftw * 1e3, view / fftw);
    std::printf("  first showing  %.1f ms; fresh memory of the stores alone %.1f ms; ratio %.2f\n",
                first * 1e3, fresh * 1e3, first / fresh);
    return 0;
}
