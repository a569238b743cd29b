// Loading speed of the block reader: every channel of a format-80 file (200 channels x 1,000,000 frames,
// about 1 GB, every sample its own run-length record: the reader's worst case) loaded with
// LoadAllCurveData, beside one plain sequential read of the same file in the same run. Prints the ratio of
// the two speeds (goal: at least 0.5) and the peak resident memory beside the curve buffers' own bytes
// (goal: no more than 64 MB above them).
//
// A load writes the curve buffers into memory the process has not touched before (a load frees the
// buffers of the previous one), and on some machines, virtual ones above all, the first touch of fresh
// memory costs far more than reading the file from the page cache. So the run also times that first touch
// alone (the buffers' size, allocated and written once) and a load whose buffers land in memory the
// process reuses, which shows the reader's own speed.
//
// Smaller runs: BenchLoadV80 --channels=20 --frames=100000. The file goes to the temporary folder and is
// removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datasources/CurveLoading.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "model/BcdDateTime.h"
#include "model/ConnectionImage.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/Descramble.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace {

using namespace qor;

int Channels = 200;
int Frames = 1000000;
constexpr int kRecordsPerBlock = 3000;  // a full float block of the recorder
constexpr int kConnectionNumber = 1;
constexpr double kPeriodMs = 1;

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / "qor-bench-load";
}
std::string FilePath() {
    return (Folder() / "load80.dat").string();
}

int64_t FileBytes = 0;
double PlainSeconds = 0;
double LoadSeconds = 0;
double WarmLoadSeconds = 0;
double TouchSeconds = 0;
long RssBeforeLoadKb = 0;
long PeakAfterLoadKb = 0;

TConnection BenchConnection() {
    TConnection connection;
    connection.Number = kConnectionNumber;
    connection.Kind = 8;  // a kind that keeps the common frame times
    connection.PeriodMs = kPeriodMs;
    connection.ChannelCount = static_cast<int16_t>(Channels);
    connection.Channels.resize(static_cast<size_t>(Channels) + 1);
    for (int c = 1; c <= Channels; ++c) {
        connection.Channels[c].Name = "CH" + std::to_string(c);
        connection.Channels[c].Type = "REAL";
        connection.Channels[c].Len = 4;
        connection.Channels[c].Gain = 1;
    }
    return connection;
}

float SampleValue(int channel, int frame) {
    return static_cast<float>(channel) + static_cast<float>(frame) * 0.001f;
}

// Writes the file in the layout the recorder leaves: header, connection section, the channels' blocks
// interleaved as they fill, the common time list, the scrambled block index and its length.
void WriteBenchFile() {
    std::filesystem::create_directories(Folder());
    std::FILE* out = std::fopen(FilePath().c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + FilePath());
    std::vector<char> streamBuffer(1 << 20);
    std::setvbuf(out, streamBuffer.data(), _IOFBF, streamBuffer.size());
    uint64_t position = 0;
    auto emit = [&](const void* data, size_t count) {
        if (std::fwrite(data, 1, count, out) != count) throw std::runtime_error("write failed");
        position += count;
    };

    const TConnection connection = BenchConnection();
    std::vector<uint8_t> header(kBinaryHeaderBytes, 0);
    const std::string_view signature = DataFileSignature(kFormatBinary80);
    std::memcpy(header.data(), signature.data(), signature.size());
    const double start = EncodeDateTime(2024, 3, 5, 14, 0, 0);
    putLE<double>(header.data(), kHeaderStartTimeOffset, start);
    putLE<int16_t>(header.data(), kHeaderConnectionCountOffset, 1);
    putLE<double>(header.data(), kHeaderClockOffset, kPeriodMs);
    putLE<int32_t>(header.data(), kHeaderFrameCountOffset, Frames);
    header[kHeaderLayoutVersionOffset] = 2;
    emit(header.data(), header.size());
    const std::vector<uint8_t> connectionImage = ConnectionImage(connection);
    emit(connectionImage.data(), connectionImage.size());
    for (int c = 1; c <= Channels; ++c) {
        const std::vector<uint8_t> image = ChannelImage(connection.Channels[c]);
        emit(image.data(), image.size());
    }

    std::vector<std::vector<uint32_t>> offsets(static_cast<size_t>(Channels) + 1);
    std::vector<uint8_t> block(2 + kRecordsPerBlock * 5);
    for (int first = 0; first < Frames; first += kRecordsPerBlock) {
        const int records = std::min(kRecordsPerBlock, Frames - first);
        for (int c = 1; c <= Channels; ++c) {
            offsets[c].push_back(static_cast<uint32_t>(position));
            putLE<uint16_t>(block.data(), 0, static_cast<uint16_t>(records));
            for (int r = 0; r < records; ++r) {
                block[2 + r * 5] = 1;
                putLE<float>(block.data(), 3 + r * 5, SampleValue(c, first + r));
            }
            XorDescramble(block.data() + 2, records * 5);
            emit(block.data(), 2 + static_cast<size_t>(records) * 5);
        }
    }
    const uint32_t timesAt = static_cast<uint32_t>(position);
    std::vector<uint8_t> times(static_cast<size_t>(Frames) * 8);
    for (int f = 0; f < Frames; ++f)
        putLE<double>(times.data(), static_cast<size_t>(f) * 8, start + f * kPeriodMs / kMsPerDay);
    emit(times.data(), times.size());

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
    putLE<uint32_t>(list.data(), 13, static_cast<uint32_t>(times.size()));
    putLE<uint16_t>(list.data(), 17, 1);
    putLE<uint32_t>(list.data(), 19, timesAt);
    index.insert(index.end(), list.begin(), list.end());
    XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    emit(index.data(), index.size());
    std::vector<uint8_t> trailer(4);
    putLE<uint32_t>(trailer.data(), 0, static_cast<uint32_t>(index.size()));
    emit(trailer.data(), trailer.size());
    std::fclose(out);
    FileBytes = static_cast<int64_t>(position);
}

void OpenAndPlaceCurves() {
    SetLogFolder(Folder().string());
    if (!OpenDataFiles(0, FilePath(), false)) throw std::runtime_error("cannot open " + FilePath());
    for (int c = 1; c <= Channels; ++c) {
        const int area = 1 + (c - 1) / kSlotsPerArea;
        const int slot = 1 + (c - 1) % kSlotsPerArea;
        TCurveSlot& curve = CurveSlots[area][slot];
        curve.ConnectionNumber = kConnectionNumber;
        curve.ChannelNumber = static_cast<int16_t>(c);
        curve.BufferIndex = static_cast<int16_t>(c);
        curve.ValueKind = 5;
        curve.Gain = 1;
        curve.ConnectionIndex = 1;
        AreaCurveCounts[area] = slot;
        AreaCount = area;
        EnsureCurveBufferIndex(c);
    }
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_PlainSequentialRead(benchmark::State& state) {
    std::vector<uint8_t> buffer(4 << 20);
    for (auto _ : state) {
        const int fd = ::open(FilePath().c_str(), O_RDONLY | O_CLOEXEC);
        int64_t total = 0;
        for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += got;
        ::close(fd);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes);
}

bool AllSamplesLoaded() {
    for (int c = 1; c <= Channels; ++c) {
        const std::vector<float>& values = CurveValues[c];
        if (values.size() != static_cast<size_t>(Frames) || values.back() != SampleValue(c, Frames - 1) ||
            values.front() != SampleValue(c, 0))
            return false;
    }
    return true;
}

void BM_LoadAllChannels(benchmark::State& state) {
    RssBeforeLoadKb = PeakRssKb();
    for (auto _ : state) LoadAllCurveData(0);
    PeakAfterLoadKb = PeakRssKb();
    state.SetBytesProcessed(state.iterations() * FileBytes);
    if (!AllSamplesLoaded()) state.SkipWithError("the loaded samples differ from the written ones");
}

// The first touch of as much fresh memory as the curve buffers take: one mapping per buffer, written once.
void BM_TouchFreshBufferMemory(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(Frames) * sizeof(float);
    std::vector<void*> mappings(static_cast<size_t>(Channels));
    for (auto _ : state) {
        for (void*& mapping : mappings) {
            mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) {
                state.SkipWithError("no memory");
                return;
            }
            std::memset(mapping, 1, bytes);
        }
        state.PauseTiming();
        for (void* mapping : mappings) ::munmap(mapping, bytes);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes) * Channels);
}

// Loads whose buffers reuse memory the process touched before (freed memory is kept by the allocator).
void BM_LoadAllChannelsReusedMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    LoadAllCurveData(0);
    for (auto _ : state) LoadAllCurveData(0);
    state.SetBytesProcessed(state.iterations() * FileBytes);
    if (!AllSamplesLoaded()) state.SkipWithError("the loaded samples differ from the written ones");
}

// Keeps the measured wall time of each benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.benchmark_name().find("BM_PlainSequentialRead") == 0) PlainSeconds = seconds;
            if (run.benchmark_name().find("BM_LoadAllChannels/") == 0) LoadSeconds = seconds;
            if (run.benchmark_name().find("BM_LoadAllChannelsReusedMemory") == 0) WarmLoadSeconds = seconds;
            if (run.benchmark_name().find("BM_TouchFreshBufferMemory") == 0) TouchSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_PlainSequentialRead)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadAllChannels)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_TouchFreshBufferMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_LoadAllChannelsReusedMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--channels=", 0) == 0)
            Channels = std::stoi(argument.substr(11));
        else if (argument.rfind("--frames=", 0) == 0)
            Frames = std::stoi(argument.substr(9));
        else
            rest.push_back(argv[i]);
    }
    Channels = std::clamp(Channels, 1, 2 * kSlotsPerArea);
    Frames = std::clamp(Frames, 1, 65535 * kRecordsPerBlock);
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    WriteBenchFile();
    OpenAndPlaceCurves();
    std::printf("file: %d channels x %d frames, %.1f MB\n", Channels, Frames, FileBytes / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double bufferMb = static_cast<double>(Channels) * Frames * sizeof(float) / (1 << 20);
    const double peakMemoryMb = PeakAfterLoadKb / 1024.0;
    if (PlainSeconds > 0 && LoadSeconds > 0) {
        std::printf("load speed / plain read speed: %.2f (goal >= 0.50)\n", PlainSeconds / LoadSeconds);
        std::printf("  first touch of fresh memory of the buffers' size alone: %.0f ms (load: %.0f ms)\n",
                    TouchSeconds * 1e3, LoadSeconds * 1e3);
    }
    if (PlainSeconds > 0 && WarmLoadSeconds > 0)
        std::printf("  load into reused memory: %.0f ms, speed / plain read speed: %.2f\n",
                    WarmLoadSeconds * 1e3, PlainSeconds / WarmLoadSeconds);
    std::printf(
        "peak RSS %.1f MB, curve buffers %.1f MB, above them %.1f MB (goal <= 64 MB); "
        "RSS before the first load %.1f MB\n",
        peakMemoryMb, bufferMb, peakMemoryMb - bufferMb, RssBeforeLoadKb / 1024.0);
    CloseOpenedDataFiles();
    std::filesystem::remove_all(Folder());
    benchmark::Shutdown();
    return 0;
}
