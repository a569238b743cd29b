// Speed of the monitor-file road at 200 REAL channels and a 0.05 ms base period (20 kHz), one client:
//  - the feeder's collection of 1000 frames (50 ms of recording), beside a plain loop that copies the same
//    values and time stamps out of the same frames into arrays that are already large enough;
//  - one block of 1.3 s (26,000 frames x 200 channels, about 62 MB): build and scramble, then write to
//    the client's monitor data file, beside a memcpy of as many bytes;
//  - the client's read of that block (descramble) and the lookup of all 200 items, beside a memcpy.
// Prints the ratios and the share of one core the feeder takes at that rate.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "model/Systems.h"
#include "online/MonitorFeeder.h"
#include "online/MonitorFiles.h"
#include "online/OnlineBlock.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;

constexpr int kChannels = 200;
constexpr int kFramesPerRound = 1000;   // 50 ms at 0.05 ms
constexpr int kFramesPerBlock = 26000;  // 1.3 s
constexpr int kRoundsPerBlock = kFramesPerBlock / kFramesPerRound;

bench::TScratchFolder Scratch("qor_bench_monitor_feeder");
std::vector<std::vector<uint8_t>> Frames;  // one round of frames
double CollectSeconds = 0, CopyLoopSeconds = 0, BuildWriteSeconds = 0, BlockMemcpySeconds = 0,
       ClientReadSeconds = 0;
size_t BlockBytes = 0;

void SetUp() {
    Scratch.remove();
    Scratch.create();
    std::filesystem::create_directories(Scratch.path() / "System Volume Infarmation");
    bench::InstallRealConnection(kChannels, 55, 0.05);
    const TConnection& c = Connections[1];
    Frames.assign(kFramesPerRound, std::vector<uint8_t>(c.RingFrameBytes, 0));
    for (int f = 0; f < kFramesPerRound; ++f) {
        putLE<double>(Frames[f].data(), 6, 45000.0 + f);
        for (int k = 1; k <= kChannels; ++k)
            putLE<float>(Frames[f].data(), c.Channels[k].FramePosition, f + 0.5f * k);
    }
    std::vector<TMonItem> items;
    for (int k = 1; k <= kChannels; ++k) items.push_back({1, 1, 5, static_cast<int16_t>(k), 0});
    const std::vector<uint8_t> request = EncodeMonitorRequest(items, 12345);
    std::FILE* file = std::fopen(Scratch.file("System Volume Infarmation/bench.mon").c_str(), "wb");
    std::fwrite(request.data(), 1, request.size(), file);
    std::fclose(file);
    MonitorFeeder().SetServerFolder(Scratch.path().string() + "/");
    MonitorFeeder().ScanMonitorFiles();
}

void CollectRound();

// A whole block collected, built and written once, so that the buffers hold their steady-state memory.
void WarmUp() {
    for (int r = 0; r < kRoundsPerBlock; ++r) CollectRound();
    MonitorFeeder().BuildMonitorData();
    MonitorFeeder().WriteMonitorFiles();
    for (int r = 0; r < kRoundsPerBlock; ++r) CollectRound();
    MonitorFeeder().BuildMonitorData();
    MonitorFeeder().WriteMonitorFiles();
}

void CollectRound() {
    for (const std::vector<uint8_t>& frame : Frames)
        MonitorFeeder().CollectMonitorSamples(1, frame.data(), static_cast<int32_t>(frame.size()));
}

void BM_CollectRound(benchmark::State& state) {
    int rounds = 0;
    for (auto _ : state) {
        CollectRound();
        if (++rounds == kRoundsPerBlock) {  // keep the buffers at the size of one block
            state.PauseTiming();
            MonitorFeeder().BuildMonitorData();
            rounds = 0;
            state.ResumeTiming();
        }
    }
    MonitorFeeder().BuildMonitorData();  // the next benchmark starts from empty buffers
}
BENCHMARK(BM_CollectRound)->Unit(benchmark::kMicrosecond);

void BM_CopyLoopRound(benchmark::State& state) {
    // Arrays as large as one block's, filled round after round as the feeder fills its buffers.
    const TConnection& c = Connections[1];
    std::vector<std::vector<uint8_t>> values(kChannels + 1, std::vector<uint8_t>(4 * kFramesPerBlock));
    std::vector<std::vector<uint8_t>> times(kChannels + 1, std::vector<uint8_t>(8 * kFramesPerBlock));
    int round = 0;
    for (auto _ : state) {
        const size_t first = static_cast<size_t>(round) * kFramesPerRound;
        for (int f = 0; f < kFramesPerRound; ++f) {
            const uint8_t* frame = Frames[f].data();
            for (int k = 1; k <= kChannels; ++k) {
                std::memcpy(values[k].data() + 4 * (first + f), frame + c.Channels[k].FramePosition, 4);
                std::memcpy(times[k].data() + 8 * (first + f), frame + 6, 8);
            }
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
        round = (round + 1) % kRoundsPerBlock;
    }
}
BENCHMARK(BM_CopyLoopRound)->Unit(benchmark::kMicrosecond);

void BM_BuildAndWriteBlock(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        for (int r = 0; r < kRoundsPerBlock; ++r) CollectRound();
        state.ResumeTiming();
        MonitorFeeder().BuildMonitorData();
        MonitorFeeder().WriteMonitorFiles();
    }
    BlockBytes = static_cast<size_t>(std::filesystem::file_size(Scratch.file("bench.dat")));
    state.counters["block_MB"] = BlockBytes / 1e6;
}
BENCHMARK(BM_BuildAndWriteBlock)->Unit(benchmark::kMillisecond);

void BM_BlockMemcpy(benchmark::State& state) {
    const size_t bytes = BlockBytes > 0 ? BlockBytes : size_t{kChannels} * (13 + 12 * kFramesPerBlock);
    std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlockMemcpy)->Unit(benchmark::kMillisecond);

void BM_ClientReadBlock(benchmark::State& state) {
    TMonitorDataReader reader;
    reader.SetFileName(Scratch.file("bench.dat"));
    std::vector<uint8_t> buffer;
    uint32_t length = 0;
    TOnlineBlockIndex index;
    size_t found = 0;
    uint32_t first = 0;
    std::chrono::steady_clock::time_point writtenAt{};
    reader.ReadBlock(first, buffer, length, writtenAt);  // sizes the buffer
    for (auto _ : state) {
        uint32_t last = 0;  // the same block again each time
        reader.ReadBlock(last, buffer, length, writtenAt);
        index.Build(buffer.data(), length, nullptr);
        found = 0;
        for (int k = 1; k <= kChannels; ++k)
            found += index.Find({1, 1, 5, static_cast<int16_t>(k)}, 4) ? 1 : 0;
    }
    state.counters["items_found"] = static_cast<double>(found);
}
BENCHMARK(BM_ClientReadBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetUp();
    WarmUp();
    qor::bench::TWallTimeReporter reporter({{"BM_CollectRound", &CollectSeconds},
                                            {"BM_CopyLoopRound", &CopyLoopSeconds},
                                            {"BM_BuildAndWriteBlock", &BuildWriteSeconds},
                                            {"BM_BlockMemcpy", &BlockMemcpySeconds},
                                            {"BM_ClientReadBlock", &ClientReadSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (CollectSeconds > 0 && CopyLoopSeconds > 0)
        std::printf("collect 1000 frames x 200 channels: %.1f us, plain copy loop %.1f us, ratio %.2f\n",
                    CollectSeconds * 1e6, CopyLoopSeconds * 1e6, CollectSeconds / CopyLoopSeconds);
    if (BuildWriteSeconds > 0 && BlockMemcpySeconds > 0)
        std::printf("build and write a %.1f MB block: %.1f ms, memcpy %.1f ms, ratio %.2f\n",
                    BlockBytes / 1e6, BuildWriteSeconds * 1e3, BlockMemcpySeconds * 1e3,
                    BuildWriteSeconds / BlockMemcpySeconds);
    if (ClientReadSeconds > 0 && BlockMemcpySeconds > 0)
        std::printf("client read and item lookup of that block: %.1f ms, ratio to memcpy %.2f\n",
                    ClientReadSeconds * 1e3, ClientReadSeconds / BlockMemcpySeconds);
    if (CollectSeconds > 0 && BuildWriteSeconds > 0)
        std::printf("feeder share of one core at 20 kHz: %.1f %% (collection %.1f %%, blocks %.1f %%)\n",
                    (CollectSeconds / 0.050 + BuildWriteSeconds / 1.3) * 100, CollectSeconds / 0.050 * 100,
                    BuildWriteSeconds / 1.3 * 100);
    MonitorFeeder().Stop();
    Scratch.remove();
    benchmark::Shutdown();
    return 0;
}
