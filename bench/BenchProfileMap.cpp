// The flatness colour map: 61 zone curves of 1,000,000 samples each (plus width start and interval) over
// an area 1920 pixels wide, drawn from samples with a fixed period, beside one vectorised min/max pass over
// the same 61 x 10^6 samples in the same run (goal: at most 2 x). Then the live map: the same 61 zones as
// time-stamped data at 20 kHz, a 6 s window of 120,000 samples per zone redrawn once per 50 ms round, as
// the online refresh does it; printed as the share of one core the drawing takes (goal: below 25 %).
//
//   build/release/bench/BenchProfileMap [--benchmark_repetitions=5]
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "bench/RatioReporter.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/ProfileMapDrawing.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace {

using namespace qor;

constexpr int kZones = 61;
constexpr int64_t kSamples = 1'000'000;
constexpr double kPeriodMs = 1;
constexpr int kPlotWidth = 1920;
constexpr int64_t kLiveSamples = 120'000;  // 6 s at 0.05 ms
constexpr double kLivePeriodMs = 0.05;
constexpr double kRoundMs = 50;

void addCurve(int slot, std::vector<float> values, double periodMs) {
    const int buffer = slot;
    EnsureCurveBufferIndex(buffer);
    TCurveSlot& s = CurveSlots[1][slot];
    s.ConnectionNumber = 1;
    s.ChannelNumber = static_cast<int16_t>(slot);
    s.ValueKind = kValueKindNumber;
    s.BufferIndex = static_cast<int16_t>(buffer);
    s.CurveNumber = 1;
    s.SamplePeriodMs = periodMs;
    TCurveBufferInfo& info = CurveBufferInfos[static_cast<size_t>(buffer)];
    info.StartTime = DataBeginTime;
    info.SampleCount = static_cast<int32_t>(values.size());
    info.DisplayMax = 610;
    info.DisplayMin = 0;
    info.Color = 0x0000FF;
    info.LineWidth = 1;
    CurveValues[static_cast<size_t>(buffer)] = std::move(values);
}

// Area 1 in the flatness map: zones of a slowly moving profile, start 0, interval 10.
void buildModel(int64_t samples, double periodMs, bool stamped) {
    ResetCurveModel();
    ResetPanelState();
    ClearAllAreaCaches();
    InitPanelDrawing();
    InstallProfileDrawers();
    ViewPaused = true;
    RealtimeDataMode = stamped;
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = DataBeginTime + static_cast<double>(samples) * periodMs / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    for (int z = 1; z <= kZones; ++z) {
        std::vector<float> zone(static_cast<size_t>(samples));
        for (int64_t i = 0; i < samples; ++i)
            zone[static_cast<size_t>(i)] =
                static_cast<float>(15 + 10 * std::sin(static_cast<double>(i) * 1e-5 + z * 0.1) + (i % 7));
        addCurve(z, std::move(zone), periodMs);
    }
    addCurve(kZones + 1, std::vector<float>(static_cast<size_t>(samples), 0), periodMs);
    addCurve(kZones + 2, std::vector<float>(static_cast<size_t>(samples), 10), periodMs);
    if (stamped)
        for (int slot = 1; slot <= kZones + 2; ++slot) {
            std::vector<double>& times = CurveTimes[static_cast<size_t>(slot)];
            times.resize(static_cast<size_t>(samples));
            for (int64_t i = 0; i < samples; ++i)
                times[static_cast<size_t>(i)] = DataBeginTime + static_cast<double>(i) * periodMs / kMsPerDay;
        }
    AreaSettings[1].TimeView = 1;
    AreaSettings[1].MapView = 1;
    AreaSettings[1].FlatnessMax = 30;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    // A frame whose plot is 1920 pixels wide.
    LayoutPanel({kPlotWidth + 200, 600, 600});
}

TFrameSize frame() {
    return {kPlotWidth + 200, 600, 600};
}

void BM_FlatnessMapOf61x1MSamples(benchmark::State& state) {
    buildModel(kSamples, kPeriodMs, false);
    for (auto _ : state) RefreshPanel(frame());
    state.counters["plot"] = PlotWidth;
}
BENCHMARK(BM_FlatnessMapOf61x1MSamples)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The yardstick: the smallest and largest of every zone's samples in one pass each.
void BM_MinMaxPassSameSamples(benchmark::State& state) {
    buildModel(kSamples, kPeriodMs, false);
    for (auto _ : state) {
        float lo = 3.4e38f, hi = -3.4e38f;
        for (int z = 1; z <= kZones; ++z) {
            const std::vector<float>& v = CurveValues[static_cast<size_t>(z)];
            constexpr int kLanes = 8;
            float mins[kLanes], maxs[kLanes];
            for (int k = 0; k < kLanes; ++k) mins[k] = lo, maxs[k] = hi;
            size_t i = 0;
            for (; i + kLanes <= v.size(); i += kLanes)
                for (int k = 0; k < kLanes; ++k) {
                    mins[k] = v[i + k] < mins[k] ? v[i + k] : mins[k];
                    maxs[k] = v[i + k] > maxs[k] ? v[i + k] : maxs[k];
                }
            for (int k = 0; k < kLanes; ++k) lo = std::min(lo, mins[k]), hi = std::max(hi, maxs[k]);
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
    }
}
BENCHMARK(BM_MinMaxPassSameSamples)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double LiveCpuSeconds = 0;
int LiveRounds = 0;

// One round of the live view: the window slides on by 50 ms and the map is drawn anew.
void BM_LiveFlatnessMapRound(benchmark::State& state) {
    buildModel(kLiveSamples, kLivePeriodMs, true);
    ViewPaused = false;
    const double span = ViewEndTime - ViewBeginTime;
    ViewEndTime = ViewBeginTime + span / 2;
    for (auto _ : state) {
        ViewBeginTime += kRoundMs / kMsPerDay / 40;
        ViewEndTime = ViewBeginTime + span / 2;
        const double cpu = threadCpuSeconds();
        DrawAreasRealtime();
        LiveCpuSeconds += threadCpuSeconds() - cpu;
        ++LiveRounds;
    }
}
BENCHMARK(BM_LiveFlatnessMapRound)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double map = qor::bench::Median(reporter.Seconds["BM_FlatnessMapOf61x1MSamples"]);
    const double minmax = qor::bench::Median(reporter.Seconds["BM_MinMaxPassSameSamples"]);
    std::printf("\nFlatness map of 61 zones x 10^6 samples over %d pixels, medians:\n", kPlotWidth);
    std::printf(
        "  map (whole panel refresh) %.1f ms; min/max pass of the same samples %.1f ms; ratio %.2f "
        "(goal <= 2)\n",
        map * 1e3, minmax * 1e3, map / minmax);
    if (LiveRounds > 0) {
        const double perRound = LiveCpuSeconds / LiveRounds;
        std::printf(
            "Live flatness map, 61 zones x 120000 time-stamped samples, one drawing per %.0f ms round:\n"
            "  %.2f ms of CPU a round = %.1f %% of one core (goal below 25 %%)\n",
            kRoundMs, perRound * 1e3, 100 * perRound * 1e3 / kRoundMs);
    }
    return 0;
}
