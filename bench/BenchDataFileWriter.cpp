// Speed of the data-file writer: a whole file from its first frame to its completion (WriteFrame for a
// connection of 200 channels whose values all change at every frame, the writer's worst case: one
// run-length entry per value; then FlushDataFile), beside a plain fwrite of the bytes it wrote (the same
// file, in block-sized pieces through a buffer of the writer's size, from fopen to fclose) and beside an
// fwrite of the frames themselves; and the block scrambler beside memcpy. The writer also reports how many
// heap allocations it made per frame (it should make none). The end prints the speed ratios of the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "datasources/DataFileWriter.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/RecordingTrigger.h"
#include "model/BcdDateTime.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/LogWriter.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

std::atomic<size_t> HeapAllocations{0};

}  // namespace

void* operator new(size_t size) {
    HeapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace {

using namespace qor;

constexpr int kChannels = 200;
constexpr int kFramesPerRun = 100000;  // about 100 MB of data file per run

std::filesystem::path BenchFolder() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qor-bench-writer";
    std::filesystem::create_directories(folder);
    return folder;
}

void SetUpConnection() {
    TConnection connection;
    connection.Number = 1;
    connection.Kind = 1;
    connection.PeriodMs = 1;
    connection.ChannelCount = kChannels;
    connection.Channels.resize(kChannels + 1);
    for (int c = 1; c <= kChannels; ++c) {
        connection.Channels[c].Name = "CH" + std::to_string(c);
        connection.Channels[c].Type = "REAL";
        connection.Channels[c].Gain = 1;
    }
    Connections.assign(1, TConnection{});
    Connections.push_back(connection);
    ConnectionCount = 1;
    FinishConnectionSetup();
}

// The bytes of the data file of the first timed run: the reference writes them again with fwrite.
std::vector<uint8_t> WrittenFileBytes;

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr || std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    if (file != nullptr) std::fclose(file);
    return bytes;
}

// The frames of one run, built beforehand so that the timed loop only writes.
std::vector<std::vector<uint8_t>> BuildFrames(int count) {
    const TConnection& connection = Connections[1];
    std::vector<std::vector<uint8_t>> frames(count, std::vector<uint8_t>(connection.RingFrameBytes, 0));
    const double start = EncodeDateTime(2024, 3, 5, 14, 0, 0);
    for (int f = 0; f < count; ++f) {
        std::vector<uint8_t>& frame = frames[f];
        frame[0] = 254;
        frame[1] = 253;
        putLE<int32_t>(frame.data(), 2, connection.Number);
        const TBcdDateTime bcd = DateTimeToBcd(start + f / kMsPerDay);
        std::memcpy(frame.data() + 6, bcd.data(), bcd.size());
        for (int c = 1; c <= kChannels; ++c) {
            putLE<float>(frame.data(), kFrameHeaderBytes + connection.Channels[c].RingOffset,
                         static_cast<float>(f) * 0.5f + static_cast<float>(c));
        }
    }
    return frames;
}

void BM_WriteFrame(benchmark::State& state) {
    SetLogFolder(BenchFolder().string());
    SetUpConnection();
    DataDir = (BenchFolder() / "data").string();
    std::filesystem::create_directories(DataDir);
    TriggerMode = kTriggerNone;
    const std::vector<std::vector<uint8_t>> frames = BuildFrames(kFramesPerRun);
    const int32_t frameBytes = Connections[1].RingFrameBytes;
    size_t allocations = 0;
    int64_t written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetWriteBuffers();
        LastConnectionFrames.assign(1, std::vector<uint8_t>(frameBytes));
        WriterCommonTimes[0].clear();
        WriterCommonTimes[1].clear();
        WriterCommonTimes[0].reserve(kFramesPerRun);
        WriterCommonTimes[1].reserve(kFramesPerRun);
        FileStartTime = NullTime;
        DataFileCreating = 0;
        NewDataFileRequest = -1;
        MonitorFeedOff = true;
        state.ResumeTiming();
        WriterCommonTimes[ActiveBufferSet].push_back(0);
        WriteFrame(1, kDataFrameKind, frames[0].data(), frameBytes);  // creates the file
        const size_t before = HeapAllocations.load();
        for (int f = 1; f < kFramesPerRun; ++f) {
            WriterCommonTimes[ActiveBufferSet].push_back(f);
            WriteFrame(1, kDataFrameKind, frames[f].data(), frameBytes);
        }
        allocations += HeapAllocations.load() - before;
        MonitorFeedOff = false;
        FlushDataFile(ActiveBufferSet);
        state.PauseTiming();
        written += static_cast<int64_t>(std::filesystem::file_size(CurrentDataFileName));
        if (WrittenFileBytes.empty()) WrittenFileBytes = ReadWholeFile(CurrentDataFileName);
        std::filesystem::remove(CurrentDataFileName);
        state.ResumeTiming();
    }
    const double frameCount = static_cast<double>(state.iterations()) * kFramesPerRun;
    state.SetItemsProcessed(static_cast<int64_t>(frameCount));
    state.SetBytesProcessed(static_cast<int64_t>(frameCount) * frameBytes);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / (frameCount - state.iterations());
    state.counters["file_MB"] = static_cast<double>(written) / state.iterations() / 1e6;
}
BENCHMARK(BM_WriteFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

// The bytes the writer wrote, written again as they are with fwrite: in pieces of one full block (count and
// entries) through a buffer of the writer's size.
void BM_FwriteSameBytes(benchmark::State& state) {
    if (WrittenFileBytes.empty()) {
        state.SkipWithError("run BM_WriteFrame first: it provides the bytes");
        return;
    }
    const std::string path = (BenchFolder() / "same.bin").string();
    std::vector<char> buffer(1 << 16);
    constexpr size_t kPiece = 2 + kSampleBlockBytes;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        for (size_t at = 0; at < WrittenFileBytes.size(); at += kPiece)
            std::fwrite(WrittenFileBytes.data() + at, 1, std::min(kPiece, WrittenFileBytes.size() - at),
                        file);
        std::fclose(file);
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * WrittenFileBytes.size()));
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

// The same frames, written as they are with fwrite through a buffer of the writer's size.
void BM_FwriteSameFrames(benchmark::State& state) {
    SetUpConnection();
    const std::vector<std::vector<uint8_t>> frames = BuildFrames(kFramesPerRun);
    const size_t frameBytes = frames[0].size();
    const std::string path = (BenchFolder() / "plain.bin").string();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        for (const std::vector<uint8_t>& frame : frames) std::fwrite(frame.data(), 1, frameBytes, file);
        std::fclose(file);
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    const double frameCount = static_cast<double>(state.iterations()) * kFramesPerRun;
    state.SetItemsProcessed(static_cast<int64_t>(frameCount));
    state.SetBytesProcessed(static_cast<int64_t>(frameCount * frameBytes));
}
BENCHMARK(BM_FwriteSameFrames)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(7);

void BM_XorDescramble(benchmark::State& state) {
    std::vector<uint8_t> buffer(static_cast<size_t>(state.range(0)), 0x5A);
    for (auto _ : state) {
        XorDescramble(buffer.data(), static_cast<int32_t>(buffer.size()));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XorDescramble)->Arg(15000)->Arg(1 << 20);

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> source(static_cast<size_t>(state.range(0)), 0x5A);
    std::vector<uint8_t> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Memcpy)->Arg(15000)->Arg(1 << 20);

void PrintFigures(const std::string& name, const std::vector<double>& seconds) {
    if (seconds.empty()) return;
    std::printf("  %-22s min %7.1f ms  median %7.1f ms\n", name.c_str(),
                *std::min_element(seconds.begin(), seconds.end()) * 1e3, qor::bench::Median(seconds) * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qor::bench::TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, std::vector<double>>& seconds = reporter.Seconds;
    std::printf("\nData-file writer, 200 changing channels x %d frames, a whole file (one run each):\n",
                kFramesPerRun);
    for (const char* name : {"BM_WriteFrame", "BM_FwriteSameBytes", "BM_FwriteSameFrames"})
        PrintFigures(name, seconds[name]);
    const double writer = qor::bench::Median(seconds["BM_WriteFrame"]);
    std::printf("  speed of the writer / fwrite of the bytes it wrote: %.2f (goal >= 0.8)\n",
                qor::bench::Median(seconds["BM_FwriteSameBytes"]) / writer);
    std::printf("  speed of the writer / fwrite of the frames it took: %.2f\n",
                qor::bench::Median(seconds["BM_FwriteSameFrames"]) / writer);
    return 0;
}
