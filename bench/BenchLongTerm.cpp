// Speed of the long-term builder: one day at a time base of 1 s (86,400 snapshot files of a configuration of
// 4 connections x 50 REAL channels by default) built into one format-80 file, beside reading the same
// snapshot files (open, read whole, close, the names made beforehand) in the same run (goal: at most 2 x).
//
// Smaller runs: BenchLongTerm --connections=2 --channels=20. The snapshots stay in the temporary folder
// between runs (writing 86,400 files takes a while) and are made anew when the size flags change.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "bench/BenchSupport.h"
#include "datasources/LongTermBuilder.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;
using namespace qor::bench;

// Both sizes are set from the command line and clamped in main before anything reads them, since
// the folder name and the snapshot layout depend on them.
int ConnectionCountFlag = 4;
int ChannelsFlag = 50;
const TScratchFolder Scratch("qor-bench-longterm");
// Serves as both the first and the last day of the range, so a 1 s step gives 24 x 3600 = 86,400
// snapshots.
const double kDay = EncodeDateTime(2024, 3, 1);

// The name carries both sizes, for example BigData-4x50/, so a run with other sizes finds no
// finished set there and writes its own. The closing slash is needed because WriteSnapshots
// appends the marker's name directly.
std::string SnapshotFolder() {
    return Scratch.file("BigData-" + std::to_string(ConnectionCountFlag) + "x" +
                        std::to_string(ChannelsFlag)) +
           "/";
}

// Connections and channels count from 1, so element 0 of each list is only a placeholder. This
// must run before WriteSnapshots, which takes its buffer size and value offsets from the finished
// configuration.
void SetUpConfiguration() {
    Connections.assign(1, TConnection{});
    for (int i = 1; i <= ConnectionCountFlag; ++i) {
        TConnection connection;
        connection.Number = i;
        connection.Kind = 1;
        connection.PeriodMs = 20;
        connection.ChannelCount = static_cast<int16_t>(ChannelsFlag);
        connection.Channels.resize(static_cast<size_t>(ChannelsFlag) + 1);
        for (int c = 1; c <= ChannelsFlag; ++c) {
            connection.Channels[c].Name = "CH" + std::to_string(c);
            connection.Channels[c].Type = "REAL";
            connection.Channels[c].Gain = 1;
        }
        Connections.push_back(connection);
    }
    ConnectionCount = ConnectionCountFlag;
    BasePeriodMs = 20;
    FinishConnectionSetup();
}

// Walks the same day and the same 1 s step that the build is given, so the files written, built
// and read back are one set.
std::vector<std::string> SnapshotNames() {
    std::vector<std::string> names;
    ForEachLongTermStep(LongTermRange(kDay, kDay), 1, [&](double t) {
        names.push_back(LongTermSnapshotName(SnapshotFolder(), t));
        return true;
    });
    return names;
}

// Every second's snapshot: slowly changing values, as a plant's signals are.
void WriteSnapshots(const std::vector<std::string>& names) {
    // The marker vouches only for a complete set, not for its contents: after a change to the
    // values written below, the old folder must be deleted or the old snapshots are used again.
    const std::string done = SnapshotFolder() + "complete";
    if (std::filesystem::exists(done)) return;
    // One buffer serves every second. Only the channel values are overwritten, so all other bytes,
    // frame headers included, stay zero.
    std::vector<uint8_t> bytes(static_cast<size_t>(AllFramesSize), 0);
    for (size_t s = 0; s < names.size(); ++s) {
        // The division is between integers, so channel c steps up by 1 every 10 + c seconds and
        // wraps after 100 steps. For channel 1 of connection 1, second 25 gives 25 / 11 = 2, plus
        // 1, so 3; at second 1100 it is back to 1.
        for (int i = 1; i <= ConnectionCount; ++i)
            for (int c = 1; c <= Connections[i].ChannelCount; ++c)
                putLE<float>(bytes.data(),
                             static_cast<size_t>(Connections[i].FrameOffset) + kFrameHeaderBytes +
                                 static_cast<size_t>(Connections[i].Channels[c].RingOffset),
                             static_cast<float>((s / (10 + c)) % 100) + static_cast<float>(i));
        std::filesystem::create_directories(std::filesystem::path(names[s]).parent_path());
        std::ofstream(names[s], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Written last, so an interrupted run leaves no marker and the next one writes the whole set
    // again.
    std::ofstream(done) << "ok";
}

void BM_LongTermBuild(benchmark::State& state) {
    int64_t steps = 0;
    for (auto _ : state) {
        TWorkProgress progress;
        // The callback runs the work it is handed at once, on the calling thread.
        const TLongTermResult result = RunLongTermBuild({SnapshotFolder(), kDay, kDay, 1}, progress,
                                                        [](const std::function<void()>& work) { work(); });
        if (!result.Ok) state.SkipWithError(result.Error.c_str());
        steps = result.Steps;
        // Measuring and deleting the output stays outside the timing, and each repetition starts
        // without the file of the one before.
        state.PauseTiming();
        for (const std::string& file : result.FileNames) {
            state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
            std::filesystem::remove(file);
        }
        state.ResumeTiming();
    }
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_LongTermBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// The yardstick: the same files read whole, one after the other.
void BM_ReadSnapshotsReference(benchmark::State& state) {
    const std::vector<std::string> names = SnapshotNames();
    // Larger than a snapshot of AllFramesSize bytes, so one read call can take in the whole file.
    std::vector<uint8_t> buffer(static_cast<size_t>(AllFramesSize) + 100);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& name : names) {
            const int handle = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            if (handle < 0) continue;
            const ssize_t got = ::read(handle, buffer.data(), buffer.size());
            // A failed read returns -1, which would become a huge number in the unsigned sum.
            bytes += got > 0 ? static_cast<size_t>(got) : 0;
            ::close(handle);
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadSnapshotsReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    InitializeWithSizeFlags(argc, argv,
                            {{"--connections=", &ConnectionCountFlag}, {"--channels=", &ChannelsFlag}});
    ConnectionCountFlag = std::clamp(ConnectionCountFlag, 1, 100);
    ChannelsFlag = std::clamp(ChannelsFlag, 1, 2000);
    Scratch.create();
    SetLogFolder(Scratch.path().string());
    SetUpConfiguration();
    // Done before the benchmarks start, so writing the files is never part of a measured time.
    WriteSnapshots(SnapshotNames());
    std::printf("snapshots: one day at 1 s, %d connections x %d channels, %d bytes each\n",
                ConnectionCountFlag, ChannelsFlag, AllFramesSize);
    TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, std::vector<double>>& seconds = reporter.Seconds;
    std::printf("\nLong-term build of one day at 1 s:\n");
    for (const char* name : {"BM_LongTermBuild", "BM_ReadSnapshotsReference"})
        PrintMinMedian(name, seconds[name]);
    // Medians keep one slow repetition out of five from deciding the result; 6 s against 4 s would
    // print 1.50.
    std::printf("  build / reading the same snapshots: %.2f (goal <= 2)\n",
                Median(seconds["BM_LongTermBuild"]) / Median(seconds["BM_ReadSnapshotsReference"]));
    return 0;
}
