// Forward FFT of the project beside FFTW (estimate plan, out of place) for the same lengths in one run,
// and the ratio of the two at the end. FFTW is only the yardstick here; the program never uses it.
//
//   build/release/bench/BenchFft [--benchmark_repetitions=5]
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "model/FftRoutines.h"

namespace {

using qor::TComplex;

// Four powers of two (2^10, 2^12, 2^16, 2^20) and two mixed lengths: 1000 = 2^3 * 5^3 and 1026 = 2
// * 3^3 * 19, whose factor 19 needs more than small radices.
const std::vector<int> kLengths = {1024, 4096, 65536, 1000, 1026, 1 << 20};

std::vector<TComplex> signalOf(int n) {
    std::vector<TComplex> x(static_cast<size_t>(n));
    // 0.001 * j * j is evaluated from the left in double; j * j on its own would overflow int from
    // j = 46341 on, well below 2^20.
    for (int j = 0; j < n; ++j) x[static_cast<size_t>(j)] = {std::sin(0.001 * j * j), std::cos(0.7 * j)};
    return x;
}

void BM_QorForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TComplex> x = signalOf(n);
    std::vector<TComplex> out(static_cast<size_t>(n));
    qor::ForwardFFT(x.data(), out.data(), n);  // the table of roots is made once per length
    for (auto _ : state) {
        qor::ForwardFFT(x.data(), out.data(), n);
        // Together with ClobberMemory this makes the output count as used, so the compiler can't
        // drop the repeated transform.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_FftwForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TComplex> x = signalOf(n);
    fftw_complex* in = fftw_alloc_complex(static_cast<size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<size_t>(n));
    // Planned before the input is filled, an order that stays valid for planner flags that
    // overwrite the arrays. The out-of-place transform leaves its input intact, so every pass
    // works on the same signal.
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_ESTIMATE);
    for (int j = 0; j < n; ++j) {
        in[j][0] = x[static_cast<size_t>(j)].re;
        in[j][1] = x[static_cast<size_t>(j)].im;
    }
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
}

// Registers one run per length, named like "BM_QorForward/1024"; main builds the same names to
// find the times.
void lengths(benchmark::internal::Benchmark* b) {
    for (int n : kLengths) b->Arg(n);
}
BENCHMARK(BM_QorForward)->Apply(lengths)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftwForward)->Apply(lengths)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/repeats");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "\nForward FFT, project / FFTW (estimate), median of the runs (goal: <= 3 for powers of two, "
        "<= 5 for mixed radix):\n");
    for (int n : kLengths) {
        const std::string arg = "/" + std::to_string(n);
        // A length skipped by a benchmark filter has no entry under this key, and operator[] then
        // adds an empty list.
        const double ours = qor::bench::Median(reporter.Seconds["BM_QorForward" + arg]);
        const double fftw = qor::bench::Median(reporter.Seconds["BM_FftwForward" + arg]);
        // Times are in seconds, hence the 1e6; 30 us against 10 us prints ratio 3.00, so higher
        // means slower than FFTW.
        std::printf("  N = %8d: %10.2f us vs %10.2f us  ratio %.2f\n", n, ours * 1e6, fftw * 1e6,
                    ours / fftw);
    }
    return 0;
}
