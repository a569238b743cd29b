// Speed of the limit alarms: 10^7 drawn samples of one watched channel through the road of the drawing
// (a TCurveAlarmSamples per curve of 10,000 samples, checked by the installed alarm check) beside a plain
// loop that does the same work inline (time test, the four band tests against the previous value, storing
// value and time), and loading a 25,000-entry alarm log into the history list beside reading the file's
// bytes. Prints the ratios (goal: detection within 2 x the plain loop; the history in under 1 s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "datasources/ChannelAlarmHook.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Systems.h"
#include "online/AlarmCheckHook.h"
#include "online/AlarmDetection.h"
#include "online/AlarmHistory.h"
#include "online/AlarmLog.h"

namespace {

using namespace qor;

constexpr int kSamples = 10'000'000;
constexpr int kCurveSamples = 10'000;  // the drawn samples of one curve
constexpr float kHH = 200, kHI = 100, kLO = -100, kLL = -200;

std::vector<float> Values;
std::vector<double> Times;
std::string HistoryFile;

void SetUpDetection() {
    TConnection connection;
    connection.Number = 3;
    connection.ChannelCount = 8;
    connection.Channels.resize(9);
    TChannelRecord& channel = connection.Channels[1];
    channel.ALM = 1;
    channel.HH = kHH;
    channel.HI = kHI;
    channel.LO = kLO;
    channel.LL = kLL;
    Connections.assign(1, TConnection{});
    Connections.push_back(connection);
    ConnectionCount = 1;
    CurveSlots[1][1].ConnectionNumber = 3;
    CurveSlots[1][1].ChannelNumber = 1;
    AlarmsEnabled = true;
    // The alarm check reads the published configuration and keeps its last values per channel.
    PublishWorkingConfiguration();
    GrowLastValues();
    InstallAlarmCheckHook();
    // A sine that stays inside the limits: the common case of a drawing, no alarm raised.
    Values.resize(kSamples);
    Times.resize(kSamples);
    const double start = EncodeDateTime(2024, 3, 5, 14);
    for (int i = 0; i < kSamples; ++i) {
        Values[i] = static_cast<float>(90 * std::sin(i * 0.001));
        Times[i] = start + i / kMsPerDay;
    }
}

void SetUpHistory() {
    HistoryFile = (std::filesystem::temp_directory_path() / "qor_bench_alarm_history.ini").string();
    TAlarmRow row = BuildAlarmRow(Connections[1], 1, "Alarm", Times[0], 250, TAlarmKind::HH);
    row[kAlarmColDuration] = "00:00:01.000";
    std::ofstream file(HistoryFile, std::ios::binary);
    for (int i = 0; i < 25000; ++i) file << AlarmEntryText(row);
}

void Detection(benchmark::State& state) {
    double shift = 0;  // every pass draws newer samples, so that every sample is tested
    for (auto _ : state) {
        shift += 1;
        for (int first = 0; first < kSamples; first += kCurveSamples) {
            TCurveAlarmSamples alarms(1, 1, ChannelAlarmHookInUse().alarmsEnabled());
            for (int i = first; i < first + kCurveSamples; ++i) alarms.add(Times[i] + shift, Values[i]);
            alarms.check();
        }
    }
    if (LastValues.size() > 1 && LastValues[1].size() > 1) benchmark::DoNotOptimize(LastValues[1][1]);
}

void PlainLoop(benchmark::State& state) {
    double shift = 0;
    float prev = 0;
    double last = 0;
    long crossings = 0;
    for (auto _ : state) {
        shift += 1;
        for (int i = 0; i < kSamples; ++i) {
            const double t = Times[i] + shift;
            const float x = Values[i];
            if (!(t <= last)) {
                crossings += ((prev >= kHH) != (x >= kHH)) + ((prev >= kHI) != (x >= kHI)) +
                             ((prev <= kLO) != (x <= kLO)) + ((prev <= kLL) != (x <= kLL));
                last = t;
            }
            prev = x;
        }
    }
    benchmark::DoNotOptimize(crossings);
}

void HistoryLoad(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(LoadAlarmHistoryFiles({HistoryFile}, AlarmHistoryGrid()));
}

void HistoryRead(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream file(HistoryFile, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(text.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    SetUpDetection();
    SetUpHistory();
    using TRun = void (*)(benchmark::State&);
    const std::pair<const char*, TRun> runs[] = {{"Detection", Detection},
                                                 {"PlainLoop", PlainLoop},
                                                 {"HistoryLoad", HistoryLoad},
                                                 {"HistoryRead", HistoryRead}};
    for (const auto& [name, run] : runs)
        benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.Seconds;
    if (!s["Detection"].empty() && !s["PlainLoop"].empty()) {
        const double detection = qor::bench::Median(s["Detection"]);
        const double plain = qor::bench::Median(s["PlainLoop"]);
        std::printf("10^7 samples: alarm check %.1f ms, plain loop %.1f ms, ratio %.2f (goal <= 2)\n",
                    detection * 1e3, plain * 1e3, detection / plain);
    }
    if (!s["HistoryLoad"].empty() && !s["HistoryRead"].empty()) {
        const double load = qor::bench::Median(s["HistoryLoad"]);
        const double read = qor::bench::Median(s["HistoryRead"]);
        std::printf("25,000-entry history: load %.1f ms (goal < 1000), file read %.1f ms, ratio %.2f\n",
                    load * 1e3, read * 1e3, load / read);
    }
    std::filesystem::remove(HistoryFile);
    benchmark::Shutdown();
    return 0;
}
