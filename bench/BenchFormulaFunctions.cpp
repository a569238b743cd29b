// Speed of the formula function library over whole arrays: Msamples/s at 10^6 and 10^7 samples for "abs",
// "filter", "integral", "delay", "castoncalc" (a rise every 4 samples and a limit never reached, the
// case where a backward walk per rise would be quadratic) and "lowpass", each beside a reference in the
// same run: a plain C++ loop doing the same work ("abs", "filter", "integral"), one pass reading the
// inputs and writing the output ("delay", "castoncalc": the least any one-pass method must do), and FFTW
// (real forward, mask, real inverse over the same power-of-two block) for "lowpass". Prints the ratio of
// the fastest repetitions (goal: at most 2 for the element-wise "abs"). A function the table lacks
// (the FFT filters until the FFT routines are in) is skipped with its error.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "formula/FormulaEngine.h"

namespace {

using namespace qor;

constexpr double kPeriodMs = 10;

class TableSignals : public TSignalArrays {
public:
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const auto found = arrays.find(std::string(reference));
        if (found == arrays.end()) return false;
        data = found->second.data();
        length = found->second.size();
        return true;
    }
    std::map<std::string, std::vector<float>> arrays;
};

TableSignals Signals;
size_t Prepared = 0;

// [1:1] random values, [1:2] a square wave rising every 4 samples, [1:3] a speed of 1.
void Prepare(size_t n) {
    if (Prepared == n) return;
    Prepared = n;
    std::mt19937 random(17);
    std::uniform_real_distribution<float> value(-100, 100);
    std::vector<float>& a = Signals.arrays["[1:1]"];
    std::vector<float>& x = Signals.arrays["[1:2]"];
    std::vector<float>& g = Signals.arrays["[1:3]"];
    a.resize(n);
    x.resize(n);
    g.assign(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        a[i] = value(random);
        x[i] = (i / 2) % 2 == 1 ? 1.0f : 0.0f;
    }
}

const float* Input(const char* reference) {
    return Signals.arrays[reference].data();
}

using TPlain = void (*)(size_t n, float* out);

struct TCase {
    const char* Name;
    const char* Expression;
    TPlain Plain;
};

void PlainAbs(size_t n, float* out) {
    const float* a = Input("[1:1]");
    for (size_t i = 0; i < n; ++i) out[i] = std::fabs(a[i]);
}
void PlainFilter(size_t n, float* out) {
    const float* a = Input("[1:1]");
    const double k = kPeriodMs / 100;
    float y = a[0];
    out[0] = y;
    for (size_t i = 1; i < n; ++i) out[i] = y = static_cast<float>(y + k * (static_cast<double>(a[i]) - y));
}
void PlainIntegral(size_t n, float* out) {
    const float* a = Input("[1:1]");
    double acc = 0;
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(acc);
        acc += static_cast<double>(a[i]) * kPeriodMs;
    }
}
void PlainCopy(size_t n, float* out) {
    std::memcpy(out, Input("[1:2]"), n * sizeof(float));
}
void PlainTwoInputPass(size_t n, float* out) {
    const float* x = Input("[1:2]");
    const float* g = Input("[1:3]");
    for (size_t i = 0; i < n; ++i) out[i] = x[i] > 0.5f ? g[i] : 1.0f;
}

// FFTW over the largest power-of-two block, the bins above the cut-off zeroed, the rest of the output 0.
void PlainLowpass(size_t n, float* out) {
    static size_t planned = 0;
    static int m = 0;
    static double* time = nullptr;
    static fftw_complex* bins = nullptr;
    static fftw_plan forward = nullptr;
    static fftw_plan inverse = nullptr;
    if (planned != n) {
        planned = n;
        m = 1;
        while (static_cast<size_t>(m) * 2 <= n) m *= 2;
        if (forward != nullptr) {
            fftw_destroy_plan(forward);
            fftw_destroy_plan(inverse);
            fftw_free(time);
            fftw_free(bins);
        }
        time = fftw_alloc_real(static_cast<size_t>(m));
        bins = fftw_alloc_complex(static_cast<size_t>(m / 2 + 1));
        forward = fftw_plan_dft_r2c_1d(m, time, bins, FFTW_ESTIMATE);
        inverse = fftw_plan_dft_c2r_1d(m, bins, time, FFTW_ESTIMATE);
    }
    const float* a = Input("[1:1]");
    for (int i = 0; i < m; ++i) time[i] = a[i];
    fftw_execute(forward);
    for (int k = 0; k <= m / 2; ++k) {
        if (1000.0 * k / (m * kPeriodMs) > 5) bins[k][0] = bins[k][1] = 0;
    }
    fftw_execute(inverse);
    for (int i = 0; i < m; ++i) out[i] = static_cast<float>(time[i] / m);
    std::memset(out + m, 0, (n - static_cast<size_t>(m)) * sizeof(float));
}

const TCase kCases[] = {
    {"abs", "abs([1:1])", PlainAbs},
    {"filter", "filter([1:1],100)", PlainFilter},
    {"integral", "integral([1:1])", PlainIntegral},
    {"delay", "delay([1:2])", PlainCopy},
    {"castoncalc", "castoncalc([1:2],[1:3],1e30)", PlainTwoInputPass},
    {"lowpass", "lowpass([1:1],5)", PlainLowpass},
};

std::map<std::string, double> Best;  // fastest seconds by benchmark name without repetition suffixes

void Keep(const std::string& key, double seconds) {
    if (Best.count(key) == 0 || seconds < Best[key]) Best[key] = seconds;
}

void RunPlain(benchmark::State& state, const TCase* c) {
    const auto n = static_cast<size_t>(state.range(0));
    Prepare(n);
    std::vector<float> out(n, 0.0f);  // touched before the timing, as the engine's rows are
    for (auto _ : state) {
        c->Plain(n, out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

void RunFormula(benchmark::State& state, const TCase* c) {
    const auto n = static_cast<size_t>(state.range(0));
    Prepare(n);
    TFormulaEngine engine;
    try {
        // Rows are kept from one evaluation to the next: time that steady state.
        for (int warmUp = 0; warmUp < 2; ++warmUp) engine.evaluate(c->Expression, Signals, kPeriodMs);
        for (auto _ : state) {
            engine.evaluate(c->Expression, Signals, kPeriodMs);
            benchmark::ClobberMemory();
        }
    } catch (const FormulaError& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/repeats"));
            name = name.substr(0, name.find("/real_time"));
            Keep(name, run.real_accumulated_time / static_cast<double>(run.iterations));
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (const TCase& c : kCases) {
        for (const char* kind : {"Plain", "Formula"}) {
            const std::string name = std::string(kind) + "_" + c.Name;
            auto* b = kind[0] == 'P' ? benchmark::RegisterBenchmark(name.c_str(), RunPlain, &c)
                                     : benchmark::RegisterBenchmark(name.c_str(), RunFormula, &c);
            b->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
        }
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-12s %10s %16s %16s %8s\n", "function", "samples", "formula Ms/s", "reference Ms/s",
                "ratio");
    for (const TCase& c : kCases) {
        for (const long n : {1'000'000L, 10'000'000L}) {
            const std::string suffix = std::string("_") + c.Name + "/" + std::to_string(n);
            if (Best.count("Formula" + suffix) == 0 || Best.count("Plain" + suffix) == 0) continue;
            const double formula = Best["Formula" + suffix];
            const double plain = Best["Plain" + suffix];
            std::printf("%-12s %10ld %16.1f %16.1f %8.2f\n", c.Name, n,
                        static_cast<double>(n) / formula / 1e6, static_cast<double>(n) / plain / 1e6,
                        formula / plain);
        }
    }
    benchmark::Shutdown();
    return 0;
}
