// Speed and memory of the shared-memory ring copy: 200 REAL channels at a 0.05 ms base period, one 50 ms
// round (1000 new frames, written and announced outside the timing) per iteration through the copy thread's
// round (signal list, ring checks, packing),
// beside a plain memcpy of as many bytes as the round packs. Prints the ratio, the share of one core that
// the copy takes at one round per 50 ms, and the resident memory before and after ten minutes of rounds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "datasources/CoordinationFlags.h"
#include "model/CurveModel.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"
#include "platform/SharedMemory.h"

namespace {

using namespace qor;

constexpr int kChannels = 200;
constexpr int32_t kFramesPerRound = 1000;  // 50 ms at 0.05 ms
constexpr int kRoundsInTenMinutes = 12000;

std::unique_ptr<TSharedMemory> Ring;
double CopySeconds = 0;
double MemcpySeconds = 0;
uint32_t BytesPerRound = 0;
long RssBeforeKb = 0;
long RssAfterKb = 0;

void SetUp() {
    SetSharedMemoryPrefix("qorbench" + std::to_string(getpid()) + "_");
    bench::InstallRealConnection(kChannels, 55, 0.05);  // a 20 kHz packet kind, copied through the ring
    const TConnection& ring = Connections[1];
    Ring = TSharedMemory::createOrOpen(ConnectionMapName(1),
                                       static_cast<size_t>(ring.RingFrameBytes) * SamplesPerMap);
    for (int32_t f = 0; f < SamplesPerMap; ++f) {
        uint8_t* frame = Ring->data() + static_cast<size_t>(f) * ring.RingFrameBytes;
        putLE<double>(frame, 6, 44999.0);  // older than every round's frames
        for (int c = 1; c <= kChannels; ++c)
            putLE<float>(frame, ring.Channels[c].FramePosition, f * 0.5f + c);
    }
    // The 200 channels shown in two areas.
    for (int c = 1; c <= kChannels; ++c) {
        TCurveSlot& slot = CurveSlots[1 + (c - 1) / 100][1 + (c - 1) % 100];
        slot.ConnectionNumber = 1;
        slot.ConnectionIndex = 1;
        slot.ChannelNumber = static_cast<int16_t>(c);
    }
    AreaCount = 2;
    AreaCurveCounts[1] = AreaCurveCounts[2] = 100;
    MonitoringOn = true;
    RealtimeDataMode = true;
    ViewPaused = false;
    OpenConnectionFileMap(1);
}

// The server's side of a round: the next 1000 frames get time stamps newer than every frame before them,
// as a running server writes them, and are announced.
void WriteRound(int32_t& index) {
    static int64_t sequence = 0;
    index = (index + kFramesPerRound) % SamplesPerMap;
    const size_t frameBytes = Connections[1].RingFrameBytes;
    for (int32_t f = 0; f < kFramesPerRound; ++f)
        putLE<double>(Ring->data() + static_cast<size_t>(index + f) * frameBytes, 6,
                      45000.0 + static_cast<double>(sequence++) * 0.05 / 86400000.0);
    ServerRingIndex = index;
    ServerRingInfo = static_cast<uint32_t>(kFramesPerRound) << 16;
}

void CopyRound() {
    static const std::atomic<bool> closing{false};
    RamOnlineCopyRound(closing);
}

void Round(int32_t& index) {
    WriteRound(index);
    CopyRound();
}

void BM_RingCopyRound(benchmark::State& state) {
    int32_t index = SamplesPerMap - kFramesPerRound;
    LastRingFrame = index - 1;
    LastRingIndex = -1;
    Round(index);  // lists the channels and sizes the block
    for (auto _ : state) {
        state.PauseTiming();
        WriteRound(index);
        state.ResumeTiming();
        CopyRound();
    }
    BytesPerRound = OnlineDataLength;
    state.SetBytesProcessed(state.iterations() * OnlineDataLength);
    state.counters["bytes_per_round"] = OnlineDataLength;
    state.counters["items"] = RamOnlineSignalCount;
}
BENCHMARK(BM_RingCopyRound)->Unit(benchmark::kMicrosecond);

void BM_MemcpySameBytes(benchmark::State& state) {
    const size_t bytes = BytesPerRound > 0 ? BytesPerRound : 200u * (13 + 12 * kFramesPerRound);
    std::vector<uint8_t> source(bytes, 0x5A), target(bytes);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMicrosecond);

// Ten minutes of rounds (12000): the block buffer and everything else must stay as they are.
void BM_TenMinutesOfRounds(benchmark::State& state) {
    int32_t index = 0;
    LastRingFrame = SamplesPerMap - 1;
    LastRingIndex = -1;
    Round(index);
    RssBeforeKb = bench::CurrentRssKb();
    for (auto _ : state)
        for (int r = 0; r < kRoundsInTenMinutes; ++r) Round(index);
    RssAfterKb = bench::CurrentRssKb();
    state.counters["rss_before_MB"] = RssBeforeKb / 1024.0;
    state.counters["rss_after_MB"] = RssAfterKb / 1024.0;
}
BENCHMARK(BM_TenMinutesOfRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SetUp();
    qor::bench::TWallTimeReporter reporter(
        {{"BM_RingCopyRound", &CopySeconds}, {"BM_MemcpySameBytes", &MemcpySeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (CopySeconds > 0 && MemcpySeconds > 0) {
        std::printf("round of 1000 frames x 200 channels: %u bytes, copy %.1f us, memcpy %.1f us\n",
                    BytesPerRound, CopySeconds * 1e6, MemcpySeconds * 1e6);
        std::printf("copy time / memcpy time: %.2f (goal <= 5)\n", CopySeconds / MemcpySeconds);
        std::printf("share of one core at one round per 50 ms: %.2f %% (goal well under 5 %%)\n",
                    CopySeconds / 0.050 * 100);
    }
    if (RssBeforeKb > 0)
        std::printf("resident memory over ten minutes of rounds: %.1f MB -> %.1f MB\n", RssBeforeKb / 1024.0,
                    RssAfterKb / 1024.0);
    qor::ReleaseConnectionFileMaps();
    Ring.reset();
    benchmark::Shutdown();
    return 0;
}
