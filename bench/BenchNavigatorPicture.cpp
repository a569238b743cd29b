// Speed of the navigator picture: a whole day of 1 ms samples (86,400,000 per curve) in four curves of area
// 1 drawn into a 400-pixel navigator, next to one plain min/max pass over the same samples - the least any
// picture of their extremes must read sample by sample. Both run in the same program, so the ratio holds on
// any machine.
// Each drawing goes the way the panel asks for one after its samples changed: the samples are marked
// rewritten (their min/max summaries are taken anew by the first reader, here the navigator) and the
// overview is redrawn on request. A second figure redraws over kept summaries, as a change of the
// navigator's size, of area 1's curves or a redraw request does.
// The benchmark harness first: Qt's headers define a macro named like one of its members.
#include "BenchSamples.h"
#include "BenchSupport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "curves/PanelExtensions.h"
#include "curves/PanelState.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace {

using namespace qor;

constexpr int kCurves = 4;
constexpr int kNavigatorWidth = 400;
constexpr int kNavigatorHeight = 120;
int DaySamples = 86'400'000;

double MinMaxSeconds = 0;
double NavigatorSeconds = 0;
double KeptSummariesSeconds = 0;

void buildDay() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    ResetPanelState();
    YScaleWidth = 60;
    RightStripWidth = 0;
    ViewPaused = false;  // no busy cursor
    DataBeginTime = EncodeDateTime(2024, 3, 1, 0, 0, 0);
    DataEndTime = DataBeginTime + DaySamples / kMsPerDay;
    uint32_t state = 7;
    for (int slot = 1; slot <= kCurves; ++slot) {
        qor::bench::AddDayCurve(slot, DaySamples, DataBeginTime, state);
        CurveBufferInfos[static_cast<size_t>(slot)].Color = 0x0000FF << (slot % 3 * 8);
    }
    AreaSettings[1].TimeView = 1;
    AreaSettings[1].StandardTimeView = 1;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    CreatePanelFonts();
    // The navigator page is shown at the benchmark's size.
    TPanelExtensions& x = PanelExtensions;
    x.NavigatorPageShown = [] { return true; };
    x.NavigatorPanelSize = [] { return QSize(kNavigatorWidth, kNavigatorHeight); };
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
}

// The overview drawn again on request, as the panel's refresh does it.
void redrawNavigator() {
    NavigatorRedrawRequested = true;
    UpdateNavigator(DrawNavigatorTimeBase, kNavigatorMarkMarginTimeBase);
    benchmark::DoNotOptimize(NavigatorBackground.constBits());
}

// The reference: the smallest and the largest value of every curve, one pass each, in 16 lanes that the
// compiler turns into vector minimum and maximum instructions.
constexpr int kLanes = 16;

void BM_PlainMinMaxPass(benchmark::State& state) {
    buildDay();
    for (auto _ : state) {
        float total = 0;
        for (int slot = 1; slot <= kCurves; ++slot) {
            const float* v = CurveValues[slot].data();
            float low[kLanes], high[kLanes];
            std::fill(low, low + kLanes, v[0]);
            std::fill(high, high + kLanes, v[0]);
            int i = 0;
            for (; i + kLanes <= DaySamples; i += kLanes)
                for (int j = 0; j < kLanes; ++j) {
                    low[j] = v[i + j] < low[j] ? v[i + j] : low[j];
                    high[j] = v[i + j] > high[j] ? v[i + j] : high[j];
                }
            for (; i < DaySamples; ++i) {
                low[0] = std::min(low[0], v[i]);
                high[0] = std::max(high[0], v[i]);
            }
            total += *std::min_element(low, low + kLanes) + *std::max_element(high, high + kLanes);
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["samples"] = static_cast<double>(kCurves) * DaySamples;
}
BENCHMARK(BM_PlainMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NavigatorPictureOfADay(benchmark::State& state) {
    buildDay();
    for (auto _ : state) {
        for (int slot = 1; slot <= kCurves; ++slot) MarkCurveSamplesRewritten(CurveValues[slot]);
        redrawNavigator();
    }
    state.counters["samples"] = static_cast<double>(kCurves) * DaySamples;
}
BENCHMARK(BM_NavigatorPictureOfADay)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NavigatorOverKeptSummaries(benchmark::State& state) {
    buildDay();
    redrawNavigator();  // the summaries are taken here
    for (auto _ : state) redrawNavigator();
    state.counters["samples"] = static_cast<double>(kCurves) * DaySamples;
}
BENCHMARK(BM_NavigatorOverKeptSummaries)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qor::bench::InitializeWithSizeFlags(argc, argv, {{"--samples=", &DaySamples}});
    qor::bench::TWallTimeReporter reporter({{"BM_PlainMinMaxPass", &MinMaxSeconds},
                                            {"BM_NavigatorPictureOfADay", &NavigatorSeconds},
                                            {"BM_NavigatorOverKeptSummaries", &KeptSummariesSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (MinMaxSeconds > 0 && NavigatorSeconds > 0)
        std::printf("navigator picture / plain min-max pass: %.2f (goal <= 1.50)\n",
                    NavigatorSeconds / MinMaxSeconds);
    if (MinMaxSeconds > 0 && KeptSummariesSeconds > 0)
        std::printf("  over kept summaries / plain min-max pass: %.5f\n",
                    KeptSummariesSeconds / MinMaxSeconds);
    return 0;
}
