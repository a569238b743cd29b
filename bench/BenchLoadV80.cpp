// Loading speed of the block reader: every channel of a format-80 file (200 channels x 1,000,000 frames,
// about 1 GB, every sample its own run-length record: the reader's worst case) loaded with
// LoadAllCurveData, beside one plain sequential read() of the same file in the same run. Prints, each as a
// ratio to the plain read's speed:
//   - a reload of the same channels (the curve buffers keep their memory between loads; goal >= 1.0),
//   - a first load into buffers whose memory the process has not touched before (goal >= 0.7),
// and the peak resident memory of the loads beside the curve buffers' own bytes and the file's common frame
// times (goal: no more than 64 MB above them).
//
// On some machines, virtual ones above all, the first touch of fresh memory costs far more than reading
// the file from the page cache; the run also times that first touch alone (the buffers' size, allocated
// and written once, on one thread and on as many as a load takes), the floor under every first load. It also
// times a copy of the file's bytes between two buffers already in memory, on as many threads as a load takes:
// what memory allows for the pass a reload makes beyond the plain read (the read bytes once more read, and
// four fifths as many written).
//
// Beside the plain read it times the file read by four threads with pread (goal of the reload: >= 0.8 x its
// speed). The reloads and these references are timed alike: a first pass untimed, the median of the timed
// passes. The file is in the system's cache, so the loads read it in groups of channels; the run also times a
// reload by the road of a file read from a disk (one pass in large runs), for comparison.
//
// Smaller runs: BenchLoadV80 --channels=20 --frames=100000. The file goes to a folder of the process's own
// in the temporary folder and is removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ReadersV32.h"
#include "model/BcdDateTime.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;
using namespace qor::bench;

int Channels = 200;
int Frames = 1000000;
constexpr int kRecordsPerBlock = 3000;  // a full float block of the recorder
constexpr int kConnectionNumber = 1;
constexpr double kPeriodMs = 1;

// A folder of the process's own: two runs at once (on a machine shared with other work) would otherwise
// write, read and remove the same file, and one of them report samples that differ or a file it cannot open.
const TScratchFolder Scratch("qor-bench-load-" + std::to_string(::getpid()));
std::string FilePath() {
    return Scratch.file("load80.dat");
}

int64_t FileBytes = 0;
double PlainSeconds = 0;
double FirstLoadSeconds = 0;
double ReloadSeconds = 0;
double TouchSeconds = 0;
double ThreadedTouchSeconds = 0;
double CopySeconds = 0;
double PreadKeptSeconds = 0;
double PreadDroppedSeconds = 0;
long RssBeforeLoadKb = 0;
long PeakAfterLoadKb = 0;

// Writes the file in the layout the recorder leaves: header, connection section, the channels' blocks
// interleaved as they fill, the common time list, the scrambled block index and its length.
void WriteBenchFile() {
    Scratch.create();
    TBenchFileWriter out(FilePath());
    const double start = EncodeDateTime(2024, 3, 5, 14, 0, 0);
    EmitBinaryFileHead(out, kFormatBinary80, BenchConnection(Channels, kConnectionNumber, kPeriodMs), start,
                       kPeriodMs, Frames);

    std::vector<std::vector<uint32_t>> offsets(static_cast<size_t>(Channels) + 1);
    std::vector<uint8_t> block(2 + kRecordsPerBlock * 5);
    for (int first = 0; first < Frames; first += kRecordsPerBlock) {
        const int records = std::min(kRecordsPerBlock, Frames - first);
        for (int c = 1; c <= Channels; ++c) {
            offsets[c].push_back(static_cast<uint32_t>(out.position()));
            putLE<uint16_t>(block.data(), 0, static_cast<uint16_t>(records));
            for (int r = 0; r < records; ++r) {
                block[2 + r * 5] = 1;
                putLE<float>(block.data(), 3 + r * 5, SampleValue(c, first + r));
            }
            XorDescramble(block.data() + 2, records * 5);
            out.write(block.data(), 2 + static_cast<size_t>(records) * 5);
        }
    }
    // The common time list is written in pieces: held whole (80 MB at 10^7 frames) it would stand in the
    // peak memory the loads are measured by.
    const uint32_t timesAt = static_cast<uint32_t>(out.position());
    constexpr int kTimesPerPiece = 1 << 16;
    std::vector<uint8_t> times(static_cast<size_t>(kTimesPerPiece) * 8);
    for (int first = 0; first < Frames; first += kTimesPerPiece) {
        const int count = std::min(kTimesPerPiece, Frames - first);
        for (int f = 0; f < count; ++f)
            putLE<double>(times.data(), static_cast<size_t>(f) * 8,
                          start + (first + f) * kPeriodMs / kMsPerDay);
        out.write(times.data(), static_cast<size_t>(count) * 8);
    }

    std::vector<uint8_t> index;
    const TBcdDateTime firstValue = DateTimeToBcd(start);
    for (int c = 1; c <= Channels; ++c) {
        std::vector<uint8_t> entry(19 + offsets[c].size() * 4);
        entry[0] = 17;
        entry[1] = 253;
        putLE<int32_t>(entry.data(), 2, kConnectionNumber);
        entry[6] = 5;
        putLE<int16_t>(entry.data(), 7, static_cast<int16_t>(c));
        std::memcpy(entry.data() + 9, firstValue.data(), firstValue.size());
        putLE<uint16_t>(entry.data(), 17, static_cast<uint16_t>(offsets[c].size()));
        for (size_t k = 0; k < offsets[c].size(); ++k)
            putLE<uint32_t>(entry.data(), 19 + k * 4, offsets[c][k]);
        index.insert(index.end(), entry.begin(), entry.end());
    }
    std::vector<uint8_t> list(23, 0);
    list[0] = 17;
    list[1] = 253;
    list[6] = 10;
    putLE<uint32_t>(list.data(), 13, static_cast<uint32_t>(static_cast<size_t>(Frames) * 8));
    putLE<uint16_t>(list.data(), 17, 1);
    putLE<uint32_t>(list.data(), 19, timesAt);
    index.insert(index.end(), list.begin(), list.end());
    XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    out.write(index);
    std::vector<uint8_t> trailer(4);
    putLE<uint32_t>(trailer.data(), 0, static_cast<uint32_t>(index.size()));
    out.write(trailer);
    out.close();
    FileBytes = static_cast<int64_t>(out.position());
}

void OpenAndPlaceCurves() {
    SetLogFolder(Scratch.path().string());
    if (!OpenDataFiles(0, FilePath(), false)) throw std::runtime_error("cannot open " + FilePath());
    PlaceChannelCurves(Channels, kConnectionNumber);
}

double PlainCpuSeconds = 0;
double ReloadCpuSeconds = 0;

// The wall times of the passes of the figures and of their references, timed alike: a first pass
// untimed (a first pass writes into memory the process has just been given, several times slower than
// the later ones on virtual machines), the median of the timed passes.
std::vector<double> PlainPasses;
std::vector<double> PreadKeptPasses;
std::vector<double> PreadDroppedPasses;
std::vector<double> ReloadPasses;
std::vector<double> ReloadInRunsPasses;

void BM_PlainSequentialRead(benchmark::State& state) {
    std::vector<uint8_t> buffer(4 << 20);
    const auto readOnce = [&] {
        const int fd = ::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
        int64_t total = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += got;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    };
    readOnce();
    const TCpuMeter cpu(state, PlainCpuSeconds);
    TimePasses(state, readOnce, PlainPasses);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void LoadAll() {
    LoadAllCurveData(0);
}

void BM_FirstLoad(benchmark::State& state) {
    RssBeforeLoadKb = PeakRssKb();
    TimeFirstLoads(state, LoadAll, FileBytes, Channels, Frames);
    PeakAfterLoadKb = PeakRssKb();
}

// The file read by four threads side by side with pread, each its quarter in reads of 1 MB: into warm
// memory of the file's size (the bytes kept, as a load keeps its samples), or into one warm 1 MB buffer per
// thread (the bytes dropped at once).
void ThreadedPread(benchmark::State& state, bool keepBytes, std::vector<double>& passSeconds,
                   double* cpuSeconds = nullptr) {
    constexpr int kThreads = 4;
    constexpr size_t kPiece = 1 << 20;
    const auto bytes = static_cast<size_t>(FileBytes);
    std::vector<uint8_t> kept(keepBytes ? bytes : 0, 1);
    std::vector<std::vector<uint8_t>> pieces(kThreads, std::vector<uint8_t>(kPiece, 1));
    const size_t share = (bytes + kThreads - 1) / kThreads;
    const int fd = ::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
    const auto readOnce = [&] {
        std::vector<std::thread> reads;
        for (int t = 0; t < kThreads; ++t)
            reads.emplace_back([&, t] {
                const size_t end = std::min(bytes, (static_cast<size_t>(t) + 1) * share);
                for (size_t at = static_cast<size_t>(t) * share; at < end; at += kPiece) {
                    uint8_t* into = keepBytes ? kept.data() + at : pieces[static_cast<size_t>(t)].data();
                    if (::pread(fd, into, std::min(kPiece, end - at), static_cast<off_t>(at)) <= 0) break;
                }
            });
        for (std::thread& read : reads) read.join();
        benchmark::DoNotOptimize(kept.data());
    };
    readOnce();
    {
        double unmetered = 0;
        const TCpuMeter cpu(state, cpuSeconds != nullptr ? *cpuSeconds : unmetered);
        TimePasses(state, readOnce, passSeconds);
    }
    ::close(fd);
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

void BM_PreadFourThreadsKept(benchmark::State& state) {
    ThreadedPread(state, true, PreadKeptPasses);
}

double PreadDroppedCpuSeconds = 0;

void BM_PreadFourThreadsDropped(benchmark::State& state) {
    ThreadedPread(state, false, PreadDroppedPasses, &PreadDroppedCpuSeconds);
}

// Loads of the same channels once more, one after another (the buffers keep their memory between loads).
void BM_Reload(benchmark::State& state) {
    LoadAll();
    const TCpuMeter cpu(state, ReloadCpuSeconds);
    TimeLoads(state, LoadAll, FileBytes, Channels, Frames, &ReloadPasses);
    PeakAfterLoadKb = std::max(PeakAfterLoadKb, PeakRssKb());
}

double ReloadInRunsSeconds = 0;

// Reloads by the road a file takes that the system does not hold in its cache: one pass over the file in
// large runs (read from the cache here all the same).
void BM_InRunsReload(benchmark::State& state) {
    SetBlockReadRoad(TBlockReadRoad::InRuns);
    LoadAll();
    TimeLoads(state, LoadAll, FileBytes, Channels, Frames, &ReloadInRunsPasses);
    SetBlockReadRoad(TBlockReadRoad::Chosen);
}

// The threads a large load takes.
int LoadThreads() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxCurveLoadThreads);
}

// The first touch of as much fresh memory as the curve buffers take: one mapping per buffer, written once,
// the mappings shared out among `threads` threads.
void TouchFreshBufferMemory(benchmark::State& state, int threads) {
    const size_t bytes = static_cast<size_t>(Frames) * sizeof(float);
    std::vector<void*> mappings(static_cast<size_t>(Channels));
    const auto touchShare = [&](size_t first) {
        for (size_t m = first; m < mappings.size(); m += static_cast<size_t>(threads))
            std::memset(mappings[m], 1, bytes);
    };
    for (auto _ : state) {
        for (void*& mapping : mappings) {
            mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) {
                state.SkipWithError("no memory");
                return;
            }
        }
        std::vector<std::thread> touches;
        for (int t = 1; t < threads; ++t) touches.emplace_back(touchShare, static_cast<size_t>(t));
        touchShare(0);
        for (std::thread& touch : touches) touch.join();
        state.PauseTiming();
        for (void* mapping : mappings) ::munmap(mapping, bytes);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * Channels);
}

void BM_TouchFreshBufferMemory(benchmark::State& state) {
    TouchFreshBufferMemory(state, 1);
}

void BM_TouchOnLoadThreads(benchmark::State& state) {
    TouchFreshBufferMemory(state, LoadThreads());
}

// The file's bytes copied between two buffers that are in memory already, each thread its share.
void BM_CopyFileBytesInMemory(benchmark::State& state) {
    const auto bytes = static_cast<size_t>(FileBytes);
    const std::vector<uint8_t> from(bytes, 1);
    std::vector<uint8_t> to(bytes, 2);
    const int threads = LoadThreads();
    const size_t share = (bytes + static_cast<size_t>(threads) - 1) / static_cast<size_t>(threads);
    for (auto _ : state) {
        std::vector<std::thread> copies;
        for (int t = 0; t < threads; ++t)
            copies.emplace_back([&, t] {
                const size_t first = std::min(bytes, static_cast<size_t>(t) * share);
                std::memcpy(to.data() + first, from.data() + first, std::min(share, bytes - first));
            });
        for (std::thread& copy : copies) copy.join();
        benchmark::DoNotOptimize(to.data());
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

}  // namespace

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_InRunsReload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PreadFourThreadsDropped)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_PreadFourThreadsKept)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_TouchFreshBufferMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TouchOnLoadThreads)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CopyFileBytesInMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    InitializeWithSizeFlags(argc, argv, {{"--channels=", &Channels}, {"--frames=", &Frames}});
    Channels = std::clamp(Channels, 1, 2 * kSlotsPerArea);
    Frames = std::clamp(Frames, 1, 65535 * kRecordsPerBlock);

    WriteBenchFile();
    OpenAndPlaceCurves();
    std::printf("file: %d channels x %d frames, %.1f MB\n", Channels, Frames, FileBytes / 1e6);
    TWallTimeReporter reporter({{"BM_FirstLoad", &FirstLoadSeconds},
                                {"BM_TouchFreshBufferMemory", &TouchSeconds},
                                {"BM_TouchOnLoadThreads", &ThreadedTouchSeconds},
                                {"BM_CopyFileBytesInMemory", &CopySeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PlainSeconds = MedianSeconds(PlainPasses);
    PreadKeptSeconds = MedianSeconds(PreadKeptPasses);
    PreadDroppedSeconds = MedianSeconds(PreadDroppedPasses);
    ReloadSeconds = MedianSeconds(ReloadPasses);
    ReloadInRunsSeconds = MedianSeconds(ReloadInRunsPasses);
    std::printf(
        "medians of the timed passes (a first pass untimed): reload %.1f ms, in runs %.1f ms, plain read "
        "%.1f ms, four-thread pread into 1 MB buffers %.1f ms, into memory of the file's size %.1f ms\n",
        ReloadSeconds * 1e3, ReloadInRunsSeconds * 1e3, PlainSeconds * 1e3, PreadDroppedSeconds * 1e3,
        PreadKeptSeconds * 1e3);

    // The loads keep the file's common frame times (8 bytes a frame) beside the channels' samples: loaded
    // data like the samples, counted with the buffers.
    const double stampMb = static_cast<double>(Frames) * sizeof(double) / (1 << 20);
    const double bufferMb = static_cast<double>(Channels) * Frames * sizeof(float) / (1 << 20) + stampMb;
    const double peakMemoryMb = PeakAfterLoadKb / 1024.0;
    if (PlainSeconds > 0 && ReloadSeconds > 0) {
        std::printf("reload speed / plain read speed: %.2f (goal >= 1.0)\n", PlainSeconds / ReloadSeconds);
        std::printf("  CPU of all threads: %.0f ms a reload, %.0f ms a plain read\n", ReloadCpuSeconds * 1e3,
                    PlainCpuSeconds * 1e3);
    }
    if (PreadDroppedSeconds > 0 && ReloadSeconds > 0) {
        std::printf(
            "reload speed / four-thread pread speed into warm 1 MB buffers: %.2f (goal >= 0.8); into warm "
            "memory of the file's size: %.2f\n",
            PreadDroppedSeconds / ReloadSeconds, PreadKeptSeconds / ReloadSeconds);
        std::printf("  CPU of all threads: %.0f ms a reload, %.0f ms a four-thread pread\n",
                    ReloadCpuSeconds * 1e3, PreadDroppedCpuSeconds * 1e3);
        if (ReloadInRunsSeconds > 0)
            std::printf(
                "  a reload in runs (the road from a disk) / four-thread pread into 1 MB buffers: %.2f "
                "(%.0f ms)\n",
                PreadDroppedSeconds / ReloadInRunsSeconds, ReloadInRunsSeconds * 1e3);
    }
    if (PlainSeconds > 0 && CopySeconds > 0)
        std::printf("  copy of the file's bytes in memory on %d threads / plain read: %.2f (%.0f ms)\n",
                    LoadThreads(), PlainSeconds / CopySeconds, CopySeconds * 1e3);
    if (PlainSeconds > 0 && FirstLoadSeconds > 0) {
        std::printf("first load speed / plain read speed: %.2f (goal >= 0.7)\n",
                    PlainSeconds / FirstLoadSeconds);
        std::printf(
            "  first touch of fresh memory of the buffers' size alone: %.0f ms on one thread, %.0f ms on %d "
            "(first load: %.0f ms)\n",
            TouchSeconds * 1e3, ThreadedTouchSeconds * 1e3, LoadThreads(), FirstLoadSeconds * 1e3);
    }
    if (PeakAfterLoadKb > 0)
        std::printf(
            "peak RSS %.1f MB, curve buffers %.1f MB (of which the common frame times %.1f MB), above them "
            "%.1f MB (goal <= 64 MB); RSS before the first load %.1f MB\n",
            peakMemoryMb, bufferMb, stampMb, peakMemoryMb - bufferMb, RssBeforeLoadKb / 1024.0);
    std::printf("  of the peak, mapped from files (the program's code and libraries, at the end): %.1f MB\n",
                CurrentRssFileKb() / 1024.0);
    CloseOpenedDataFiles();
    Scratch.remove();
    benchmark::Shutdown();
    return 0;
}
