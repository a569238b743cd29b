// Speed of one view step of the curve panel, from the command to the finished picture, beside the full
// refresh of the same model in the same run: a zoom step (the wheel on a time strip) and a scroll step (the
// wheel on a plot, one playback step), on 32 areas of 4 curves with 1,000,000 samples each at 1920 x 1080.
// The ratios step / full refresh are printed at the end.
// The shared bench header first: it has a member named like a Qt keyword macro.
#include "BenchSupport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>

#include "PanelBenchModel.h"
#include "curves/PanelCommandHooks.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/drawing/TimeBaseDrawing.h"

namespace {

using namespace qor;
using namespace qor::bench;

// The view the steps start from, drawn: a quarter of the data, in its middle. Every step then starts
// from the picture of this view, as a step after the previous one does.
void startView() {
    const double span = (DataEndTime - DataBeginTime) / 4;
    ViewBeginTime = DataBeginTime + 1.5 * span;
    ViewEndTime = ViewBeginTime + span;
    TimeBase = span * kMsPerDay / PlotWidth;
    ViewPaused = true;
    RefreshPanel(kFrame);
}

void prepare() {
    buildModel();
    PanelCommands.AllRefresh = [] { RefreshPanel(kFrame); };
    RefreshPanel(kFrame);
    startView();
}

// How the areas of the timed steps were produced.
void addCounts(TAreaDrawCounts& sum, const TAreaDrawCounts& before) {
    sum.Drawn += AreaDrawCounts.Drawn - before.Drawn;
    sum.Reused += AreaDrawCounts.Reused - before.Reused;
}

void reportCounts(benchmark::State& state, const TAreaDrawCounts& sum) {
    const double n = static_cast<double>(state.iterations());
    state.counters["areas drawn/step"] = static_cast<double>(sum.Drawn) / n;
    state.counters["areas reused/step"] = static_cast<double>(sum.Reused) / n;
}

QPoint timeStripPoint() {
    const TPixelRect& r = AreaPlotRects[kAreas];
    return {(r.Left + r.Right) / 2, r.Bottom + 6};
}

QPoint plotPoint() {
    const TPixelRect& r = AreaPlotRects[1];
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
}

// The reference, as BenchPanelRefresh measures it: the whole range with every area drawn from its samples.
void BM_FullAllRefresh(benchmark::State& state) {
    prepare();
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    RefreshPanel(kFrame);
    for (auto _ : state) {
        for (int area = 1; area <= kAreas; ++area) AreaDirty[area] = 1;
        RefreshPanel(kFrame);
    }
}
BENCHMARK(BM_FullAllRefresh)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One notch away from the user on the last area's time strip: the time base x 0.9 around the mouse.
void BM_WheelZoomStep(benchmark::State& state) {
    prepare();
    const QPoint at = timeStripPoint();
    TAreaDrawCounts step;
    for (auto _ : state) {
        state.PauseTiming();
        startView();
        const TAreaDrawCounts before = AreaDrawCounts;
        state.ResumeTiming();
        PanelMouseWheel(at.x(), at.y(), 120);
        state.PauseTiming();
        addCounts(step, before);
        state.ResumeTiming();
    }
    reportCounts(state, step);
}
BENCHMARK(BM_WheelZoomStep)->Unit(benchmark::kMillisecond)->Iterations(20);

// One notch towards the user over a plot: one playback step forward.
void BM_WheelScrollStep(benchmark::State& state) {
    prepare();
    const QPoint at = plotPoint();
    TAreaDrawCounts step;
    for (auto _ : state) {
        state.PauseTiming();
        startView();
        const TAreaDrawCounts before = AreaDrawCounts;
        state.ResumeTiming();
        PanelMouseWheel(at.x(), at.y(), -120);
        state.PauseTiming();
        addCounts(step, before);
        state.ResumeTiming();
    }
    reportCounts(state, step);
}
BENCHMARK(BM_WheelScrollStep)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    double full = 0, zoom = 0, scroll = 0;
    qor::bench::TWallTimeReporter reporter(
        {{"BM_FullAllRefresh", &full}, {"BM_WheelZoomStep", &zoom}, {"BM_WheelScrollStep", &scroll}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (full > 0) {
        std::printf("zoom step / full refresh:   %.3f (goal <= 1)\n", zoom / full);
        std::printf("scroll step / full refresh: %.3f (goal <= 1)\n", scroll / full);
    }
    return 0;
}
