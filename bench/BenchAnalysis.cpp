// Speed of the analysis numerics, each beside one plain pass over the same samples (their sum and sum of
// squares, the least any statistic of them costs): the SPC of 10^7 samples, and polynomial fits of degree
// 10 over 10^6 points in each family.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "BenchSupport.h"
#include "analysis/DataFit.h"
#include "analysis/SpcStatistics.h"
#include "model/CurveModel.h"

namespace {

using namespace qor;

constexpr int kSpcSamples = 10'000'000;
constexpr int kFitPoints = 1'000'000;
constexpr int kFitTerms = 11;  // degree 10
constexpr int kSpcBuffer = 1;

double PlainSpcSeconds = 0, SpcSeconds = 0;
double PlainFitSeconds = 0, PowerFitSeconds = 0, LegendreFitSeconds = 0, ChebyshevFitSeconds = 0,
       HermiteFitSeconds = 0;

const std::vector<float>& spcSamples() {
    static const std::vector<float> samples = [] {
        std::mt19937 random(7);
        std::normal_distribution<float> normal(100, 3);
        std::vector<float> values(kSpcSamples);
        for (float& v : values) v = normal(random);
        return values;
    }();
    return samples;
}

struct TFitPoints {
    TArray1d X, Y;
};

const TFitPoints& fitPoints() {
    static const TFitPoints points = [] {
        TFitPoints p;
        std::mt19937 random(9);
        std::uniform_real_distribution<double> noise(-0.05, 0.05);
        p.X.resize(kFitPoints);
        p.Y.resize(kFitPoints);
        for (int i = 0; i < kFitPoints; ++i) {
            p.X[i] = -1.0 + 2.0 * i / (kFitPoints - 1);
            p.Y[i] = std::sin(3 * p.X[i]) + noise(random);
        }
        return p;
    }();
    return points;
}

// One pass: the sum and the sum of squares of the samples.
template <typename T>
void plainPass(benchmark::State& state, const std::vector<T>& values) {
    for (auto _ : state) {
        double sum = 0, squares = 0;
        for (const T v : values) {
            sum += v;
            squares += static_cast<double>(v) * v;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(squares);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_PlainPassSpcSamples(benchmark::State& state) {
    plainPass(state, spcSamples());
}
BENCHMARK(BM_PlainPassSpcSamples)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SpcCalc(benchmark::State& state) {
    ResetCurveModel();
    EnsureCurveBufferIndex(kSpcBuffer);
    CurveValues[kSpcBuffer] = spcSamples();
    TSpcInputs in;
    in.CurveBuffer = kSpcBuffer;
    in.StartIndex = 0;
    in.EndIndex = kSpcSamples - 1;
    in.ChartWidth = 405;
    in.TargetText = "100";
    in.UpperText = "110";
    in.LowerText = "90";
    TSpcResults results;
    TSpcReport report;
    for (auto _ : state) {
        if (!SpcCalc(in, results, report)) state.SkipWithError("the range was refused");
        benchmark::DoNotOptimize(results.Sigma);
    }
    state.SetItemsProcessed(state.iterations() * kSpcSamples);
    state.counters["subgroups"] = results.SubgroupCount;
}
BENCHMARK(BM_SpcCalc)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_PlainPassFitPoints(benchmark::State& state) {
    plainPass(state, fitPoints().Y);
}
BENCHMARK(BM_PlainPassFitPoints)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole fit as a window runs it: copies in, normal equations, solve, coefficients out.
void BM_Fit(benchmark::State& state) {
    const TFitPoints& p = fitPoints();
    const auto kind = static_cast<uint8_t>(state.range(0));
    TArray1d c;
    for (auto _ : state) {
        TDataFit fit;
        fit.SetPointCount(kFitPoints);
        fit.SetTermCount(kFitTerms);
        fit.SetBasis(kind);
        fit.SetX(p.X);
        fit.SetY(p.Y);
        fit.Calculate();
        fit.GetCoefficients(c);
        if (fit.LastResult != TGaussResult::Solved) state.SkipWithError("the fit found no solution");
        benchmark::DoNotOptimize(c.data());
    }
    state.SetItemsProcessed(state.iterations() * kFitPoints);
}
BENCHMARK(BM_Fit)->Name("BM_FitPower")->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fit)->Name("BM_FitLegendre")->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fit)->Name("BM_FitChebyshev")->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Fit)->Name("BM_FitHermite")->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void printRatio(const char* what, double seconds, double reference, double limit) {
    if (seconds <= 0 || reference <= 0) return;
    std::printf("%-34s %8.2f ms  plain pass %7.2f ms  ratio %5.2f  (limit %.0f)\n", what, seconds * 1e3,
                reference * 1e3, seconds / reference, limit);
}

}  // namespace

int main(int argc, char** argv) {
    // Each fit copies its 16 MB of points into a fresh object. Freed memory is kept by the allocator, as in
    // a running program that has fitted before, so that the figures compare the work itself with the plain
    // pass over memory already touched; the first fit of a process also pays the kernel's first touch of
    // those pages.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    qor::bench::TWallTimeReporter reporter({
        {"BM_PlainPassSpcSamples", &PlainSpcSeconds},
        {"BM_SpcCalc", &SpcSeconds},
        {"BM_PlainPassFitPoints", &PlainFitSeconds},
        {"BM_FitPower", &PowerFitSeconds},
        {"BM_FitLegendre", &LegendreFitSeconds},
        {"BM_FitChebyshev", &ChebyshevFitSeconds},
        {"BM_FitHermite", &HermiteFitSeconds},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n");
    printRatio("SPC of 10^7 samples", SpcSeconds, PlainSpcSeconds, 3);
    printRatio("power fit, degree 10, 10^6 points", PowerFitSeconds, PlainFitSeconds, 10);
    printRatio("Legendre fit, degree 10", LegendreFitSeconds, PlainFitSeconds, 10);
    printRatio("Chebyshev fit, degree 10", ChebyshevFitSeconds, PlainFitSeconds, 10);
    printRatio("Hermite fit, degree 10", HermiteFitSeconds, PlainFitSeconds, 10);
    return 0;
}
