// Loading speed of the compressed-format reader: every channel of a format-86 file (by default 200
// channels x 1,000,000 frames, the content of the format-80 benchmark: channel + frame x 0.001) loaded with
// LoadAllCurveData, beside inflating the same zlib streams with zlib alone on one thread (streams already in
// memory, one reused output buffer) in the same run. Prints, each as a ratio to that zlib speed (goal:
// at least 3):
//   - a reload of the same channels (the curve buffers keep their memory between loads),
//   - a first load into buffers whose memory the process has not touched before,
// and the peak resident memory of the loads beside the curve buffers' own bytes (goal: no more than 64 MB
// above them). It says which inflater the build uses (libdeflate or zlib).
//
// Smaller runs: BenchLoadV86 --channels=20 --frames=100000. Generating the file compresses every series
// at level 9, as the writers of the format do; --level=1 makes a large file faster to build. The file goes
// to the temporary folder and is removed at the end.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "datasources/CompressedIndex.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileIo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SeriesInflate.h"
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
double FirstLoadSeconds = 0;
double ReloadSeconds = 0;
long PeakAfterLoadKb = 0;
long RssBeforeLoadKb = 0;
long PeakBeforeLoadKb = 0;

const TScratchFolder Scratch("qor-bench-load86");
std::string FilePath() {
    return Scratch.file("load86.dat");
}

// Header, connection section, one zlib stream per channel, the scrambled index of 25-byte entries and its
// length, as the format-86 writers leave them.
void WriteBenchFile() {
    Scratch.create();
    TBenchFileWriter out(FilePath());
    // No frame count: the writers of the format leave it 0.
    EmitBinaryFileHead(out, kFormatCompressed86, BenchConnection(Channels, kConnectionNumber, kPeriodMs),
                       EncodeDateTime(2024, 3, 5, 14, 0, 0), kPeriodMs, 0);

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
        entry.SeriesOffset = static_cast<uint32_t>(out.position());
        entry.SeriesLength = static_cast<int32_t>(length);
        entry.MinValue = samples.front();
        entry.MaxValue = samples.back();
        Streams.push_back({entry.SeriesOffset, static_cast<uint32_t>(length)});
        out.write(packed.data(), length);
        uint8_t bytes[kChannelIndexEntryBytes];
        EncodeChannelIndexEntry(entry, bytes);
        index.insert(index.end(), bytes, bytes + sizeof bytes);
    }
    XorDescramble(index.data(), static_cast<int32_t>(index.size()));
    out.write(index);
    uint8_t trailer[4];
    putLE<uint32_t>(trailer, 0, static_cast<uint32_t>(index.size()));
    out.write(trailer, sizeof trailer);
    out.close();
    FileBytes = static_cast<int64_t>(out.position());
    SampleBytes = static_cast<int64_t>(Channels) * Frames * static_cast<int64_t>(sizeof(float));
}

void LoadAll() {
    LoadAllCurveData(0);
}

std::vector<std::vector<uint8_t>> StreamsInMemory() {
    std::vector<std::vector<uint8_t>> streams;
    for (const Stream& stream : Streams) {
        streams.emplace_back();
        ReadDataFileBytes(OpenedDataFiles[0].Handle, stream.Offset, stream.Length, streams.back());
    }
    return streams;
}

double InflateCpuSeconds = 0;
double ReloadCpuSeconds = 0;

void BM_InflateWithZlibAlone(benchmark::State& state) {
    const std::vector<std::vector<uint8_t>> streams = StreamsInMemory();
    std::vector<uint8_t> output(static_cast<size_t>(Frames) * sizeof(float));
    const TCpuMeter cpu(state, InflateCpuSeconds);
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

void BM_FirstLoad(benchmark::State& state) {
    RssBeforeLoadKb = CurrentRssKb();
    PeakBeforeLoadKb = PeakRssKb();
    TimeFirstLoads(state, LoadAll, SampleBytes, Channels, Frames);
    PeakAfterLoadKb = PeakRssKb();
}

// Loads of the same channels once more, one after another (the buffers keep their memory between loads).
void BM_Reload(benchmark::State& state) {
    LoadAll();
    const TCpuMeter cpu(state, ReloadCpuSeconds);
    TimeLoads(state, LoadAll, SampleBytes, Channels, Frames);
    PeakAfterLoadKb = std::max(PeakAfterLoadKb, PeakRssKb());
}

}  // namespace

BENCHMARK(BM_InflateWithZlibAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Reload)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

int main(int argc, char** argv) {
    InitializeWithSizeFlags(argc, argv,
                            {{"--channels=", &Channels}, {"--frames=", &Frames}, {"--level=", &Level}});
    Channels = std::clamp(Channels, 1, kAreaCount * kSlotsPerArea);
    Frames = std::clamp(Frames, 1, 100000000);
    Level = std::clamp(Level, 1, 9);

    SetLogFolder(Scratch.path().string());
    WriteBenchFile();
    if (!OpenDataFiles(0, FilePath(), false)) throw std::runtime_error("cannot open " + FilePath());
    PlaceChannelCurves(Channels, kConnectionNumber);
    std::printf("file: %d channels x %d frames, %.1f MB compressed (level %d) from %.1f MB of samples; %s\n",
                Channels, Frames, FileBytes / 1e6, Level, SampleBytes / 1e6,
                FastInflaterBuiltIn() ? "inflated with libdeflate" : "inflated with zlib");
    TWallTimeReporter reporter({{"BM_InflateWithZlibAlone", &InflateSeconds},
                                {"BM_FirstLoad", &FirstLoadSeconds},
                                {"BM_Reload", &ReloadSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (InflateSeconds > 0 && ReloadSeconds > 0) {
        std::printf("reload speed / zlib speed on one thread: %.2f (goal >= 3.0)\n",
                    InflateSeconds / ReloadSeconds);
        std::printf("  CPU of all threads: %.0f ms a reload, %.0f ms zlib alone\n", ReloadCpuSeconds * 1e3,
                    InflateCpuSeconds * 1e3);
    }
    if (InflateSeconds > 0 && FirstLoadSeconds > 0)
        std::printf("first load speed / zlib speed on one thread: %.2f (goal >= 3.0)\n",
                    InflateSeconds / FirstLoadSeconds);
    const double bufferMb = static_cast<double>(SampleBytes) / (1 << 20);
    const double peakMb = PeakAfterLoadKb / 1024.0;
    std::printf(
        "peak RSS after the loads %.1f MB, curve buffers %.1f MB, above them %.1f MB (goal <= 64 MB)\n",
        peakMb, bufferMb, peakMb - bufferMb);
    std::printf("  of the peak, mapped from files (the program's code and libraries, at the end): %.1f MB\n",
                CurrentRssFileKb() / 1024.0);
    if (RssBeforeLoadKb > 0)
        std::printf("  RSS before the first load %.1f MB (its peak until then %.1f MB)\n",
                    RssBeforeLoadKb / 1024.0, PeakBeforeLoadKb / 1024.0);
    CloseOpenedDataFiles();
    Scratch.remove();
    benchmark::Shutdown();
    return 0;
}
