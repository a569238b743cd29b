// Speed of the curve panel over a day of 1 ms samples: one area of 4 curves with 86,400,000 samples each at
// 1920 x 1080, next to a vectorised one-thread min/max pass over the same samples (about the cost of reading
// them once). The full range, a zoom step (the wheel on the time strip) and a scroll step (the wheel on the
// plot) from a view of a quarter of the day; the ratios are printed at the end with the min and median of
// the repetitions, and the memory of the buffers' min/max summaries beside that of their samples.
// The shared bench header first: it has a member named like a Qt keyword macro.
#include "BenchSupport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "BenchSamples.h"
#include "RatioReporter.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/drawing/PanelRefresh.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/CurveSummaries.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace {

using namespace qor;

constexpr int kDayCurves = 4;
int DaySamples = 86'400'000;
const TFrameSize kDayFrame{1920, 1080, 1080};

// A slow wave with fast noise on it, ranges set as loaded.
void buildDay() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    ResetPanelState();
    ClearAllAreaCaches();
    ViewPaused = true;
    DataBeginTime = EncodeDateTime(2024, 3, 1, 0, 0, 0);
    DataEndTime = DataBeginTime + DaySamples / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    uint32_t state = 7;
    for (int slot = 1; slot <= kDayCurves; ++slot) {
        TCurveSlot& s = qor::bench::AddDayCurve(slot, DaySamples, DataBeginTime, state);
        s.CurveNumber = 1;
        s.Name.assign("curve " + std::to_string(slot));
    }
    AreaSettings[1].TimeView = 1;
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    InitPanelDrawing();
    PanelCommands.AllRefresh = [] { RefreshPanel(kDayFrame); };
    RefreshPanel(kDayFrame);  // the summaries are taken here, as after a load
}

// The reference, as in BenchPanelRefresh: four samples at a time in two pairs of accumulators, one thread.
void BM_DayVectorMinMaxPass(benchmark::State& state) {
    buildDay();
    for (auto _ : state) {
        float sum = 0;
        for (int buffer = 1; buffer <= kDayCurves; ++buffer)
            sum += qor::bench::VectorMinMaxPass(CurveValues[buffer].data(), DaySamples);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DayVectorMinMaxPass)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(5);

void BM_DayFullRefresh(benchmark::State& state) {
    buildDay();
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    RefreshPanel(kDayFrame);
    for (auto _ : state) {
        AreaDirty[1] = 1;
        RefreshPanel(kDayFrame);
    }
}
BENCHMARK(BM_DayFullRefresh)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5);

// The view the steps start from, drawn: a quarter of the day, in its middle.
void startQuarterView() {
    const double span = (DataEndTime - DataBeginTime) / 4;
    ViewBeginTime = DataBeginTime + 1.5 * span;
    ViewEndTime = ViewBeginTime + span;
    TimeBase = span * kMsPerDay / PlotWidth;
    RefreshPanel(kDayFrame);
}

// One notch of the wheel at `at`, from the quarter view.
void wheelStep(benchmark::State& state, QPoint at, int delta) {
    buildDay();
    for (auto _ : state) {
        state.PauseTiming();
        startQuarterView();
        state.ResumeTiming();
        PanelMouseWheel(at.x(), at.y(), delta);
    }
}

void BM_DayZoomStep(benchmark::State& state) {
    buildDay();
    const TPixelRect& r = AreaPlotRects[1];
    wheelStep(state, {(r.Left + r.Right) / 2, r.Bottom + 6}, 120);
}
BENCHMARK(BM_DayZoomStep)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void BM_DayScrollStep(benchmark::State& state) {
    buildDay();
    const TPixelRect& r = AreaPlotRects[1];
    wheelStep(state, {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}, -120);
}
BENCHMARK(BM_DayScrollStep)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

void printRatio(const char* what, const std::vector<double>& runs, const std::vector<double>& reference,
                const char* goal) {
    if (runs.empty() || reference.empty()) return;
    const double runMin = *std::min_element(runs.begin(), runs.end());
    const double referenceMin = *std::min_element(reference.begin(), reference.end());
    std::printf("  %-28s min %8.2f ms / %8.2f ms = %.3f   median %8.2f ms / %8.2f ms = %.3f   (goal %s)\n",
                what, runMin * 1e3, referenceMin * 1e3, runMin / referenceMin, qor::bench::Median(runs) * 1e3,
                qor::bench::Median(reference) * 1e3, qor::bench::Median(runs) / qor::bench::Median(reference),
                goal);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    qor::bench::InitializeWithSizeFlags(argc, argv, {{"--samples=", &DaySamples}});
    qor::bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& seconds = reporter.Seconds;
    std::printf("\nOne area of %d curves x %d samples at 1920 x 1080:\n", kDayCurves, DaySamples);
    printRatio("full range / min-max pass", seconds["BM_DayFullRefresh"], seconds["BM_DayVectorMinMaxPass"],
               "<= 0.02");
    printRatio("zoom step / full range", seconds["BM_DayZoomStep"], seconds["BM_DayFullRefresh"], "<= 0.2");
    printRatio("scroll step / full range", seconds["BM_DayScrollStep"], seconds["BM_DayFullRefresh"],
               "<= 0.2");
    if (!CurveValues.empty() && CurveValues.size() > 1) {
        size_t summaries = 0, samples = 0;
        for (int buffer = 1; buffer <= kDayCurves; ++buffer) {
            summaries += CurveSummaryBytes(CurveValues[buffer]);
            samples += CurveValues[buffer].size() * sizeof(float);
        }
        std::printf("  summary memory / samples:    %.2f %% (goal <= 3 %%)\n", 100.0 * summaries / samples);
    }
    return 0;
}
