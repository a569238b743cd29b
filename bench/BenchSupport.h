#pragma once
// What the benchmarks share: their size flags, a scratch folder for the generated file, a file writer and
// the head of a binary data file, one connection of REAL channels with known sample values, the check of
// the loaded samples, the loads into fresh and into reused memory, the online benchmarks' connection, the
// current and peak resident memory and a reporter that keeps the wall times for the speed ratios printed at
// the end.
//
// Header only: every bench/*.cpp is a program of its own.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datasources/DataFileInfo.h"
#include "model/ConnectionImage.h"
#include "model/CurveModel.h"
#include "model/Systems.h"
#include "platform/ByteLayout.h"

namespace qor::bench {

// ---- Command line ----

// A flag "--name=value" that sets a whole number.
struct TSizeFlag {
    std::string_view Prefix;  // "--name="
    int* Value;
};

// Takes the size flags out of the command line and hands the rest to Google Benchmark.
inline void InitializeWithSizeFlags(int argc, char** argv, std::initializer_list<TSizeFlag> flags) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        bool taken = false;
        for (const TSizeFlag& flag : flags) {
            if (argument.rfind(flag.Prefix, 0) != 0) continue;
            *flag.Value = std::stoi(argument.substr(flag.Prefix.size()));
            taken = true;
            break;
        }
        if (!taken) rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
}

// ---- The generated file ----

// A folder of the benchmark's own in the temporary folder, for the generated file and the log.
class TScratchFolder {
public:
    explicit TScratchFolder(std::string_view name) : folder_(std::filesystem::temp_directory_path() / name) {}

    const std::filesystem::path& path() const { return folder_; }
    std::string file(std::string_view name) const { return (folder_ / name).string(); }
    void create() const { std::filesystem::create_directories(folder_); }
    void remove() const { std::filesystem::remove_all(folder_); }

private:
    std::filesystem::path folder_;
};

// Writes a file front to back through a large buffer; every failure throws.
class TBenchFileWriter {
public:
    explicit TBenchFileWriter(const std::string& path) : buffer_(1 << 20) {
        out_ = std::fopen(path.c_str(), "wb");
        if (out_ == nullptr) throw std::runtime_error("cannot create " + path);
        std::setvbuf(out_, buffer_.data(), _IOFBF, buffer_.size());
    }
    ~TBenchFileWriter() { close(); }
    TBenchFileWriter(const TBenchFileWriter&) = delete;
    TBenchFileWriter& operator=(const TBenchFileWriter&) = delete;

    void write(const void* data, size_t count) {
        if (std::fwrite(data, 1, count, out_) != count) throw std::runtime_error("write failed");
        position_ += count;
    }
    void write(const std::vector<uint8_t>& bytes) { write(bytes.data(), bytes.size()); }
    uint64_t position() const { return position_; }
    void close() {
        if (out_ != nullptr) std::fclose(out_);
        out_ = nullptr;
    }

private:
    std::vector<char> buffer_;
    std::FILE* out_ = nullptr;
    uint64_t position_ = 0;
};

// One connection of `channels` REAL channels "CH1" .. of a kind that keeps the common frame times.
inline TConnection BenchConnection(int channels, int32_t number, double periodMs) {
    TConnection connection;
    connection.Number = number;
    connection.Kind = 8;
    connection.PeriodMs = periodMs;
    connection.ChannelCount = static_cast<int16_t>(channels);
    connection.Channels.resize(static_cast<size_t>(channels) + 1);
    for (int c = 1; c <= channels; ++c) {
        connection.Channels[c].Name = "CH" + std::to_string(c);
        connection.Channels[c].Type = "REAL";
        connection.Channels[c].Len = 4;
        connection.Channels[c].Gain = 1;
    }
    return connection;
}

// A connection as a configuration holds it: channels "Signal_<number>_<ch>" at DB addresses, every tenth a
// BIT, every third in one of 40 groups; gain 1.
inline TConnection NamedConfigurationConnection(int32_t number, int channels, int16_t kind) {
    TConnection c;
    c.Number = number;
    c.Note = "connection " + std::to_string(number);
    c.PeriodMs = 10;
    c.Kind = kind;
    c.ChannelCount = static_cast<int16_t>(channels);
    c.Channels.resize(static_cast<size_t>(channels) + 1);
    for (int ch = 1; ch <= channels; ++ch) {
        TChannelRecord& r = c.Channels[ch];
        r.Name = "Signal_" + std::to_string(number) + "_" + std::to_string(ch);
        r.AdrNote = "DB" + std::to_string(number) + ".DBD" + std::to_string(4 * ch);
        r.Type = ch % 10 == 0 ? "BIT" : "REAL";
        r.Unit = "mm";
        r.Gain = 1;
        if (ch % 3 == 0) r.Group = "Group " + std::to_string(ch % 40);
    }
    return c;
}

// Makes connection 1 of `channels` REAL channels of that packet kind the only one of the configuration (the
// online benchmarks' 200-channel connection at 20 kHz); with `isBit`, the channels it names are BIT channels.
inline void InstallRealConnection(int channels, uint16_t kind, double periodMs, bool (*isBit)(int) = nullptr) {
    TConnection connection;
    connection.Number = 1;
    connection.Kind = kind;
    connection.PeriodMs = periodMs;
    connection.ChannelCount = static_cast<int16_t>(channels);
    connection.Channels.resize(static_cast<size_t>(channels) + 1);
    for (int c = 1; c <= channels; ++c)
        connection.Channels[c].Type = isBit != nullptr && isBit(c) ? "BIT" : "REAL";
    Connections.assign(1, TConnection{});
    Connections.push_back(connection);
    ConnectionCount = 1;
    FinishConnectionSetup();
}

// The header of a binary data file of the current layout with one connection, then the connection's and
// its channels' records.
inline void EmitBinaryFileHead(TBenchFileWriter& out, TDataFileFormat format, const TConnection& connection,
                               double startTime, double clockMs, int32_t frameCount) {
    std::vector<uint8_t> header(kBinaryHeaderBytes, 0);
    const std::string_view signature = DataFileSignature(format);
    std::memcpy(header.data(), signature.data(), signature.size());
    putLE<double>(header.data(), kHeaderStartTimeOffset, startTime);
    putLE<int16_t>(header.data(), kHeaderConnectionCountOffset, 1);
    putLE<double>(header.data(), kHeaderClockOffset, clockMs);
    putLE<int32_t>(header.data(), kHeaderFrameCountOffset, frameCount);
    header[kHeaderLayoutVersionOffset] = 2;
    out.write(header);
    out.write(ConnectionImage(connection));
    for (int c = 1; c <= connection.ChannelCount; ++c) out.write(ChannelImage(connection.Channels[c]));
}

// The value written for a channel's sample of a frame.
inline float SampleValue(int channel, int frame) {
    return static_cast<float>(channel) + static_cast<float>(frame) * 0.001f;
}

// ---- Loads ----

// Whether curve buffers 1 .. channels hold every frame's SampleValue (first, middle and last checked).
inline bool AllSamplesLoaded(int channels, int frames) {
    for (int c = 1; c <= channels; ++c) {
        const std::vector<float>& values = CurveValues[c];
        if (values.size() != static_cast<size_t>(frames) || values.front() != SampleValue(c, 0) ||
            values.back() != SampleValue(c, frames - 1) ||
            values[values.size() / 2] != SampleValue(c, frames / 2))
            return false;
    }
    return true;
}

// Runs one pass per iteration and keeps the wall time of each, so that a figure and its reference are
// both told by the median of their passes (a mean takes in a pass that the system set aside).
template <typename TPass>
void TimePasses(benchmark::State& state, const TPass& pass, std::vector<double>& passSeconds) {
    passSeconds.clear();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pass();
        passSeconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

inline double MedianSeconds(std::vector<double> passSeconds) {
    if (passSeconds.empty()) return 0;
    std::sort(passSeconds.begin(), passSeconds.end());
    const size_t middle = passSeconds.size() / 2;
    return passSeconds.size() % 2 == 1 ? passSeconds[middle]
                                       : (passSeconds[middle - 1] + passSeconds[middle]) / 2;
}

// Times one load per iteration, then checks the samples of the last. With passSeconds the wall time of
// each load is kept there.
template <typename TLoad>
void TimeLoads(benchmark::State& state, const TLoad& load, int64_t bytesPerLoad, int channels, int frames,
               std::vector<double>* passSeconds = nullptr) {
    if (passSeconds != nullptr)
        TimePasses(state, load, *passSeconds);
    else
        for (auto _ : state) load();
    state.SetBytesProcessed(state.iterations() * bytesPerLoad);
    if (!AllSamplesLoaded(channels, frames))
        state.SkipWithError("the loaded samples differ from the written ones");
}

// Puts channels 1 .. channels of a connection into curve slots, 116 to an area, channel c into buffer c.
inline void PlaceChannelCurves(int channels, int32_t connectionNumber) {
    for (int c = 1; c <= channels; ++c) {
        const int area = 1 + (c - 1) / kSlotsPerArea;
        const int slot = 1 + (c - 1) % kSlotsPerArea;
        TCurveSlot& curve = CurveSlots[area][slot];
        curve.ConnectionNumber = connectionNumber;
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

// Loads into memory the process has not touched before: ahead of each load (untimed) the curve buffers
// are released and the freed memory is given back to the system.
template <typename TLoad>
void TimeFirstLoads(benchmark::State& state, const TLoad& load, int64_t bytesPerLoad, int channels,
                    int frames) {
    for (auto _ : state) {
        state.PauseTiming();
        EmptyCurveBuffers();
        malloc_trim(0);
        state.ResumeTiming();
        load();
    }
    state.SetBytesProcessed(state.iterations() * bytesPerLoad);
    if (!AllSamplesLoaded(channels, frames))
        state.SkipWithError("the loaded samples differ from the written ones");
}

// The peak resident memory of the process so far, in KB.
inline long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The resident memory of the process now, in KB.
inline long CurrentRssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The resident pages of the process mapped from files now (its code and libraries), in KB: counted in the
// resident memory, though no load takes them.
inline long CurrentRssFileKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("RssFile:", 0) == 0) return std::atol(line.c_str() + 8);
    return 0;
}

// The CPU time the process has taken so far, all threads together, in seconds.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Keeps the CPU time of all threads per iteration of a benchmark loop: on a machine shared with other work
// the wall times of several threads stretch far more than the work they do.
class TCpuMeter {
public:
    TCpuMeter(const benchmark::State& state, double& secondsPerIteration)
        : state_(state), seconds_(secondsPerIteration), start_(ProcessCpuSeconds()) {}
    ~TCpuMeter() {
        if (state_.iterations() > 0)
            seconds_ = (ProcessCpuSeconds() - start_) / static_cast<double>(state_.iterations());
    }
    TCpuMeter(const TCpuMeter&) = delete;
    TCpuMeter& operator=(const TCpuMeter&) = delete;

private:
    const benchmark::State& state_;
    double& seconds_;
    double start_;
};

// ---- Report ----

// The console report, keeping the mean wall time of an iteration of each watched benchmark.
class TWallTimeReporter : public benchmark::ConsoleReporter {
public:
    struct TWatched {
        std::string_view NamePrefix;  // the benchmark names that start with it
        double* Seconds;
    };

    explicit TWallTimeReporter(std::vector<TWatched> watched) : watched_(std::move(watched)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            for (const TWatched& watched : watched_)
                if (run.benchmark_name().rfind(watched.NamePrefix, 0) == 0) *watched.Seconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::vector<TWatched> watched_;
};

}  // namespace qor::bench
