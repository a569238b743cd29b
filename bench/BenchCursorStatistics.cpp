// Speed of the cursor statistics: 32 curves of 10,000,000 samples with both cursors over (nearly) all of
// them, next to one plain pass over the same samples that sums the values and their squares in double
// precision - the least any statistics of those samples must do. And the fill of a statistics grid of 116
// rows from computed statistics.
// The benchmark harness first: Qt's headers define a macro named like one of its members.
#include "BenchSupport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "curves/PanelState.h"
#include "curves/statistics/CursorStatistics.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"

namespace {

using namespace qor;

constexpr int kAreas = 8;
constexpr int kCurvesPerArea = 4;
constexpr int64_t kSamples = 10'000'000;
constexpr int kPlotWidth = 1000;
constexpr int kGridCurves = 116;

double PlainSeconds = 0;
double StatisticsSeconds = 0;
double GridSeconds = 0;

void setGeometry() {
    FrameBorder = 1;
    LeftStripWidth = 16;
    YScaleWidth = 60;
    RightStripWidth = 0;
    PlotWidth = kPlotWidth;
    AreaColumnWidth = LeftStripWidth + YScaleWidth + PlotWidth;
    ShowX1X2 = 1;
    ViewPaused = true;
    MonitoringOn = false;
    // The cursors at the first and the last plot x.
    CursorX1Pos = FrameBorder + LeftStripWidth + YScaleWidth + 1;
    CursorX2Pos = FrameBorder + LeftStripWidth + YScaleWidth + kPlotWidth;
}

// One curve of `count` samples of 1 ms in every used slot, drawn whole over the plot.
void addCurve(int area, int slot, int buffer, int64_t count, std::mt19937& random) {
    EnsureCurveBufferIndex(buffer);
    std::vector<float>& values = CurveValues[buffer];
    values.resize(static_cast<size_t>(count));
    std::normal_distribution<float> noise(0, 1);
    float level = 100;
    for (float& v : values) {
        level += noise(random) * 0.01f;
        v = level + noise(random);
    }
    TCurveSlot& s = CurveSlots[area][slot];
    s.ConnectionNumber = 1;
    s.ChannelNumber = static_cast<int16_t>(slot);
    s.ValueKind = kValueKindNumber;
    s.BufferIndex = static_cast<int16_t>(buffer);
    s.CurveNumber = 1;
    s.SamplePeriodMs = 1;
    s.Name.assign("curve " + std::to_string(buffer));
    s.LimitLine1 = 103;
    s.LimitLine2 = 102;
    s.LimitLine3 = 98;
    s.LimitLine4 = 97;
    TCurveBufferInfo& info = CurveBufferInfos[buffer];
    info.StartTime = DataBeginTime;
    info.SampleCount = static_cast<int32_t>(count);
    info.FirstDrawnIndex = 0;
    info.LastDrawnIndex = static_cast<int32_t>(count - 1);
    info.DrawnMsPerPixel = static_cast<double>(count) / kPlotWidth;
    AreaSettings[area].TimeView = 1;
    AreaSettings[area].StandardTimeView = 1;
    AreaSettings[area].AreaViewBegin = DataBeginTime;
    AreaSettings[area].AreaViewEnd = DataBeginTime + static_cast<double>(count) / kMsPerDay;
}

void buildLargeModel() {
    static bool built = false;
    if (built) return;
    built = true;
    ResetCurveModel();
    ResetPanelState();
    ResetCursorState();
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = DataBeginTime + kSamples / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    std::mt19937 random(3);
    for (int area = 1; area <= kAreas; ++area)
        for (int slot = 1; slot <= kCurvesPerArea; ++slot)
            addCurve(area, slot, (area - 1) * kCurvesPerArea + slot, kSamples, random);
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    setGeometry();
    StatTimeLimit = 1e12;  // the whole range is computed
}

// The reference: every sample of every curve read once, its value and its square summed in double.
void BM_PlainSumAndSquares(benchmark::State& state) {
    buildLargeModel();
    for (auto _ : state) {
        double total = 0;
        for (int buffer = 1; buffer <= kAreas * kCurvesPerArea; ++buffer) {
            const float* v = CurveValues[buffer].data();
            double sum = 0, squares = 0;
            for (int64_t i = 0; i < kSamples; ++i) {
                const double x = v[i];
                sum += x;
                squares += x * x;
            }
            total += sum + squares;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["samples"] = static_cast<double>(kAreas * kCurvesPerArea * kSamples);
}
BENCHMARK(BM_PlainSumAndSquares)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CursorStatistics(benchmark::State& state) {
    buildLargeModel();
    for (auto _ : state) CursorStatistics();
    state.counters["included per curve"] = CurveSlots[1][1].StatCount;
}
BENCHMARK(BM_CursorStatistics)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 116 curves of 10,000 samples in one area; the statistics are computed once, the fill is measured.
void BM_FillStatGrid116Rows(benchmark::State& state) {
    ResetCurveModel();
    ResetPanelState();
    ResetCursorState();
    ResetStatGridState();
    DataBeginTime = EncodeDateTime(2024, 3, 1, 10, 0, 0);
    DataEndTime = DataBeginTime + 10'000 / kMsPerDay;
    ViewBeginTime = DataBeginTime;
    ViewEndTime = DataEndTime;
    std::mt19937 random(4);
    for (int slot = 1; slot <= kGridCurves; ++slot) addCurve(1, slot, slot, 10'000, random);
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    setGeometry();
    CursorStatistics();
    for (auto _ : state) {
        StatGridDirty = 1;
        FillStatGrid();
    }
    state.counters["rows"] = StatGrid.RowCount() - 1;
}
BENCHMARK(BM_FillStatGrid116Rows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    qor::bench::TWallTimeReporter reporter({{"BM_PlainSumAndSquares", &PlainSeconds},
                                            {"BM_CursorStatistics", &StatisticsSeconds},
                                            {"BM_FillStatGrid116Rows", &GridSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (PlainSeconds > 0 && StatisticsSeconds > 0)
        std::printf("cursor statistics / plain sum-and-squares pass: %.2f (goal <= 2.00)\n",
                    StatisticsSeconds / PlainSeconds);
    if (GridSeconds > 0) std::printf("grid fill of 116 rows: %.3f ms (goal < 20 ms)\n", GridSeconds * 1e3);
    return 0;
}
