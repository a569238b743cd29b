/*
 * Measures how long marked scopes last and sums the results per phase name in one process-wide
 * table. A mark takes its two start readings on construction; its destructor turns them into
 * milliseconds and adds them to the phase's entry. The report formats those entries under the same
 * mutex, so it can run while other threads end their marks.
 */
#include "datasources/CurveDataHolds.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace qor {

namespace {

struct THoldFigures {
    const char* Phase = nullptr;
    long long Count = 0;
    long long Long = 0;  // held 50 ms or more
    double SumMs = 0;
    double LongestMs = 0;
    double LongestCpuMs = 0;
};

constexpr double kLongHoldMs = 50;
constexpr size_t kMostPhases = 32;

struct THoldTable {
    std::mutex Lock;
    std::array<THoldFigures, kMostPhases> Phases{};
};

THoldTable& holdTable() {
    static THoldTable table;
    return table;
}

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

long long threadCpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

}  // namespace

bool CurveDataHoldsTraced() {
    // Read once, on the first call; setting the variable later in the run changes nothing.
    static const bool traced = std::getenv("QOR_CURVE_DATA_TRACE") != nullptr;
    return traced;
}

TCurveDataHold::TCurveDataHold(const char* phase) : phase_(CurveDataHoldsTraced() ? phase : nullptr) {
    if (phase_ == nullptr) return;
    startNs_ = nowNs();
    startCpuNs_ = threadCpuNs();
}

TCurveDataHold::~TCurveDataHold() {
    if (phase_ == nullptr) return;
    // Both clocks are read before the table is locked, so waiting for that mutex is not counted.
    // 75,000,000 ns gives 75 ms, a long hold.
    const double ms = static_cast<double>(nowNs() - startNs_) / 1e6;
    const double cpuMs = static_cast<double>(threadCpuNs() - startCpuNs_) / 1e6;
    THoldTable& table = holdTable();
    const std::lock_guard guard(table.Lock);
    for (THoldFigures& figures : table.Phases) {
        // Equal literals may have different addresses, hence the text comparison. Entries fill
        // from the front, so the first free one ends the search; with all 32 taken, a new phase
        // goes uncounted.
        if (figures.Phase != nullptr && figures.Phase != phase_ && std::strcmp(figures.Phase, phase_) != 0)
            continue;
        figures.Phase = phase_;
        ++figures.Count;
        if (ms >= kLongHoldMs) ++figures.Long;
        figures.SumMs += ms;
        if (ms > figures.LongestMs) figures.LongestMs = ms;
        // Kept apart from LongestMs: the two maxima may come from different holds.
        if (cpuMs > figures.LongestCpuMs) figures.LongestCpuMs = cpuMs;
        return;
    }
}

std::string CurveDataHoldReport() {
    THoldTable& table = holdTable();
    const std::lock_guard guard(table.Lock);
    std::string report;
    for (const THoldFigures& figures : table.Phases) {
        // An entry with a phase has a Count of at least 1, so the mean never divides by zero.
        if (figures.Phase == nullptr) break;
        char line[256];
        std::snprintf(line, sizeof line,
                      "curve data held by %s: %lld holds, mean %.3f ms, longest %.1f ms (its thread's CPU time "
                      "longest %.1f ms), %lld of 50 ms or more\n",
                      figures.Phase, figures.Count, figures.SumMs / static_cast<double>(figures.Count),
                      figures.LongestMs, figures.LongestCpuMs, figures.Long);
        report += line;
    }
    return report;
}

}  // namespace qor
