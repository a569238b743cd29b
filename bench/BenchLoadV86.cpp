// Loading speed of the compressed-format reader: every channel of a format-86 file (by default 200
// channels x 1,000,000 frames, the content of the format-80 benchmark: channel + frame x 0.001) read with
// ReadChannelSamplesV70 as curve loading calls it, beside inflating the same zlib streams with zlib alone
// (streams already in memory, one reused output buffer) in the same run. Prints the ratio of the two speeds
// (goal: at least 0.8) and the peak resident memory beside the curve buffers' own bytes.
//
// A load fills curve buffers in memory the process has not touched before (every load frees the buffers of
// the previous one), which zlib alone, writing one reused buffer, never pays for; the run therefore also
// times a load whose buffers land in memory the allocator keeps, which shows the reader's own cost.
//
// Smaller runs: BenchLoadV86 --channels=20 --frames=100000. Generating the file compresses every series
// at level 9, as the writers of the format do; --level=1 makes a large file faster to build. The file goes
// to the temporary folder and is removed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "datasources/CompressedIndex.h"
#include "datasources/CompressedReaders.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SampleReader.h"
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
int Level = 9;
constexpr int kConnectionNumber = 1;
constexpr double kPeriodMs = 1;

struct Stream {
    uint32_t Offset = 0;
    uint32_t Length = 0;
};
std::vector<Stream> Streams;  // by channel - 1
int64_t FileBytes = 0;
int64_t SampleBytes = 0;
double InflateSeconds = 0;
double FreshInflateSeconds = 0;
double LoadSeconds = 0;
double WarmLoadSeconds = 0;
long PeakAfterLoadKb = 0;

std::filesystem::path Folder() {
    return std::filesystem::temp_directory_path() / "qor-bench-load86";
}
std::string FilePath() {
    return (Folder() / "load86.dat").string();
}

float SampleValue(int channel, int frame) {
    return static_cast<float>(channel) + static_cast<float>(frame) * 0.001f;
}

TConnection BenchConnection() {
    TConnection connection;
    connection.Number = kConnectionNumber;
    connection.Kind = 8;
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

// Header, connection section, one zlib stream per channel, the scrambled index of 25-byte entries and its
// length, as the format-86 writers leave them.
void WriteBenchFile() {
    std::filesystem::create_directories(Folder());
    std::FILE* out = std::fopen(FilePath().c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot create " + FilePath());
    uint64_t position = 0;
    auto emit = [&](const void* data, size_t count) {
        if (std::fwrite(data, 1, count, out) != count) throw std::runtime_error("write failed");
        position += count;
    };

    const TConnection connection = BenchConnection();
    std::vector<uint8_t> header(kBinaryHeaderBytes, 0);
    const std::string_view signature = DataFileSignature(kFormatCompressed86);
    std::memcpy(header.data(), signature.data(), signature.size());
    putLE<double>(header.data(), kHeaderStartTimeOffset, EncodeDateTime(2024, 3, 5, 14, 0, 0));
    putLE<int16_t>(header.data(), kHeaderConnectionCountOffset, 1);
    putLE<double>(header.data(), kHeaderClockOffset, kPeriodMs);
    header[kHeaderLayoutVersionOffset] = 2;
    emit(header.data(), header.size());
    const std::vector<uint8_t> connectionImage = ConnectionImage(connection);
    emit(connectionImage.data(), connectionImage.size());
    for (int c = 1; c <= Channels; ++c) {
        const std::vector<uint8_t> image = ChannelImage(connection.Channels[c]);
        emit(image.data(), image.size());
    }

    std::vector<float> samples(static_cast<size_t>(Frames));
    std::vector<uint8_t> packed(compressBound(static_cast<uLong>(samples.size() * sizeof(float))));
    std::vector<uint8_t> index;
    Streams.clear();
    for (int c = 1; c <= Channels; ++c) {
        for (int f = 0; f < Frames; ++f) samples[static_cast<size_t>(f)] = SampleValue(c, f);
        uLongf length = static_cast<uLongf>(packed.size());
        if (compress2(packed.data(), &length, reinterpret_cast<const Bytef*>(samples.data()),
                      static_cast<uLong>(samples.size() * sizeof(float)), Level) != Z_OK)
            throw std::runtime_error("compress2 failed");
        TChannelIndexEntry entry;
        entry.ConnectionNumber = kConnectionNumber;
        entry.KindCode = 5;
        entry.ChannelNumber = static_cast<int16_t>(c);
        entry.SeriesOffset = static_cast<uint32_t>(position);
        entry.SeriesLength = static_cast<int32_t>(length);
        entry.MinValue = samples.front();
        entry.MaxValue = samples.back();
        Streams.push_back({entry.SeriesOffset, static_cast<uint32_t>(length)});
        emit(packed.data(), length);
        uint8_t bytes[kChannelIndexEntryBytes];
        EncodeChannelIndexEntry(entry, bytes);
        index.insert(index.end(), bytes, bytes + sizeof bytes);
    }
    XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    emit(index.data(), index.size());
    uint8_t trailer[4];
    putLE<uint32_t>(trailer, 0, static_cast<uint32_t>(index.size()));
    emit(trailer, sizeof trailer);
    std::fclose(out);
    FileBytes = static_cast<int64_t>(position);
    SampleBytes = static_cast<int64_t>(Channels) * Frames * static_cast<int64_t>(sizeof(float));
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One load as curve loading does it: the buffers emptied, a new load generation, every channel read.
void LoadAllChannels() {
    EmptyCurveBuffers();
    BeginSampleLoadGeneration();
    for (int c = 1; c <= Channels; ++c) {
        TSampleReadRequest request;
        request.FileRow = 0;
        request.ConnectionNumber = kConnectionNumber;
        request.ChannelNumber = static_cast<int16_t>(c);
        request.BufferIndex = c;
        request.ValueKind = 5;
        request.Gain = 1;
        request.PeriodMs = kPeriodMs;
        ReadChannelSamplesV70(request);
    }
}

bool AllSamplesLoaded() {
    for (int c = 1; c <= Channels; ++c) {
        const std::vector<float>& values = CurveValues[c];
        if (values.size() != static_cast<size_t>(Frames) || values.front() != SampleValue(c, 0) ||
            values.back() != SampleValue(c, Frames - 1) ||
            values[values.size() / 2] != SampleValue(c, Frames / 2))
            return false;
    }
    return true;
}

std::vector<std::vector<uint8_t>> StreamsInMemory() {
    std::vector<std::vector<uint8_t>> streams;
    for (const Stream& stream : Streams) {
        streams.emplace_back();
        ReadDataFileBytes(OpenedDataFiles[0].Handle, stream.Offset, stream.Length, streams.back());
    }
    return streams;
}

void BM_InflateWithZlibAlone(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> streams = StreamsInMemory();
    std::vector<uint8_t> output(static_cast<size_t>(Frames) * sizeof(float));
    for (auto _ : state) {
        for (const std::vector<uint8_t>& stream : streams) {
            uLongf length = static_cast<uLongf>(output.size());
            if (uncompress(output.data(), &length, stream.data(), static_cast<uLong>(stream.size())) !=
                Z_OK) {
                state.SkipWithError("uncompress failed");
                return;
            }
            benchmark::DoNotOptimize(output.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * SampleBytes);
}

// The same into one fresh buffer per channel, all kept until the round ends, as curve buffers are: zlib
// alone then pays the first touch of fresh memory that a load pays.
void BM_InflateWithZlibAloneIntoFreshBuffers(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> streams = StreamsInMemory();
    const size_t bytes = static_cast<size_t>(Frames) * sizeof(float);
    for (auto _ : state) {
        std::vector<std::unique_ptr<float[]>> buffers;
        for (const std::vector<uint8_t>& stream : streams) {
            buffers.emplace_back(new float[static_cast<size_t>(Frames)]);
            uLongf length = static_cast<uLongf>(bytes);
            if (uncompress(reinterpret_cast<Bytef*>(buffers.back().get()), &length, stream.data(),
                           static_cast<uLong>(stream.size())) != Z_OK) {
                state.SkipWithError("uncompress failed");
                return;
            }
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.SetBytesProcessed(state.iterations() * SampleBytes);
}

void BM_LoadAllChannels(benchmark::State& state) {
    for (auto _ : state) LoadAllChannels();
    PeakAfterLoadKb = PeakRssKb();
    state.SetBytesProcessed(state.iterations() * SampleBytes);
    if (!AllSamplesLoaded()) state.SkipWithError("the loaded samples differ from the written ones");
}

// Loads whose buffers reuse memory the process touched before (freed memory is kept by the allocator).
void BM_LoadAllChannelsReusedMemory(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    LoadAllChannels();
    for (auto _ : state) LoadAllChannels();
    state.SetBytesProcessed(state.iterations() * SampleBytes);
    if (!AllSamplesLoaded()) state.SkipWithError("the loaded samples differ from the written ones");
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            if (run.benchmark_name().find("BM_InflateWithZlibAlone/") == 0) InflateSeconds = seconds;
            if (run.benchmark_name().find("BM_InflateWithZlibAloneIntoFreshBuffers") == 0)
                FreshInflateSeconds = seconds;
            if (run.benchmark_name().find("BM_LoadAllChannels/") == 0) LoadSeconds = seconds;
            if (run.benchmark_name().find("BM_LoadAllChannelsReusedMemory") == 0) WarmLoadSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_LoadAllChannels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_InflateWithZlibAlone)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_InflateWithZlibAloneIntoFreshBuffers)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();
BENCHMARK(BM_LoadAllChannelsReusedMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--channels=", 0) == 0)
            Channels = std::stoi(argument.substr(11));
        else if (argument.rfind("--frames=", 0) == 0)
            Frames = std::stoi(argument.substr(9));
        else if (argument.rfind("--level=", 0) == 0)
            Level = std::stoi(argument.substr(8));
        else
            rest.push_back(argv[i]);
    }
    Channels = std::clamp(Channels, 1, kMaxCurveBufferIndex);
    Frames = std::clamp(Frames, 1, 100000000);
    Level = std::clamp(Level, 1, 9);
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    SetLogFolder(Folder().string());
    WriteBenchFile();
    if (!OpenDataFiles(0, FilePath(), false)) throw std::runtime_error("cannot open " + FilePath());
    for (int c = 1; c <= Channels; ++c) EnsureCurveBufferIndex(c);
    std::printf("file: %d channels x %d frames, %.1f MB compressed (level %d) from %.1f MB of samples\n",
                Channels, Frames, FileBytes / 1e6, Level, SampleBytes / 1e6);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (InflateSeconds > 0 && LoadSeconds > 0)
        std::printf("load speed / zlib inflate speed: %.2f (goal >= 0.80)\n", InflateSeconds / LoadSeconds);
    if (FreshInflateSeconds > 0 && LoadSeconds > 0)
        std::printf("  zlib alone into fresh buffers: %.0f ms, load speed / its speed: %.2f\n",
                    FreshInflateSeconds * 1e3, FreshInflateSeconds / LoadSeconds);
    if (InflateSeconds > 0 && WarmLoadSeconds > 0)
        std::printf("  load into reused memory: %.0f ms, speed / zlib inflate speed: %.2f\n",
                    WarmLoadSeconds * 1e3, InflateSeconds / WarmLoadSeconds);
    const double bufferMb = static_cast<double>(SampleBytes) / (1 << 20);
    const double peakMb = PeakAfterLoadKb / 1024.0;
    std::printf(
        "peak RSS after the loads %.1f MB, curve buffers %.1f MB, above them %.1f MB (goal <= 64 MB)\n",
        peakMb, bufferMb, peakMb - bufferMb);
    CloseOpenedDataFiles();
    std::filesystem::remove_all(Folder());
    benchmark::Shutdown();
    return 0;
}
