#pragma once
// A console reporter that also keeps the wall time of every iteration run by benchmark name, so that a
// benchmark program can print its figures as ratios to a reference measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qor::bench {

class TRatioReporter : public benchmark::ConsoleReporter {
public:
    // Names are cut before the first `nameEnd` ("/" keeps the bare function name).
    explicit TRatioReporter(std::string nameEnd) : nameEnd_(std::move(nameEnd)) {}

    std::map<std::string, std::vector<double>> Seconds;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                Seconds[run.benchmark_name().substr(0, run.benchmark_name().find(nameEnd_))].push_back(
                    run.real_accumulated_time / static_cast<double>(run.iterations));
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::string nameEnd_;
};

inline double Median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// "  <name>  min <ms>  median <ms>" of the wall times of a benchmark's runs; nothing without runs.
inline void PrintMinMedian(const std::string& name, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::printf("  %-32s min %8.1f ms  median %8.1f ms\n", name.c_str(),
                *std::min_element(seconds.begin(), seconds.end()) * 1e3, Median(seconds) * 1e3);
}

}  // namespace qor::bench
