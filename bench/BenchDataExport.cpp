// Speed of the data exports, each beside a yardstick measured in the same run:
//  - the CSV table of 200 channels x 1,000,000 samples (by default) written by the exports' writer, beside
//    std::to_chars producing the same kind of text (a time field and the values with three decimals, ","
//    after every field) and fwrite putting it into a file (goal: at most 1.5 x);
//  - the reduced data file of the same samples written by the format-86 writer on all cores, beside zlib
//    compressing the same bytes at level 9 on one thread (goal: at most 0.5 x; the series are independent).
//
// Smaller runs: BenchDataExport --channels=50 --samples=100000.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "bench/BenchSupport.h"
#include "datasources/CsvExportTable.h"
#include "datasources/ImportDataFile.h"
#include "model/LogWriter.h"

namespace {

using namespace qor;
using namespace qor::bench;

int Channels = 200;
int Samples = 1000000;
const TScratchFolder Scratch("qor-bench-data-export");
constexpr double kBenchStart = 45353.5;
constexpr double kBenchPeriodDays = 1.0 / 86400000.0;

// Measurement-like series: slow waves with a little noise.
std::vector<float> Series(int channel) {
    std::vector<float> values(static_cast<size_t>(Samples));
    uint32_t noise = 777u + static_cast<uint32_t>(channel);
    for (int j = 0; j < Samples; ++j) {
        noise = noise * 1664525u + 1013904223u;
        values[static_cast<size_t>(j)] =
            static_cast<float>(500.0 * std::sin(j * 0.0003 * (channel + 1)) + (noise >> 22) * 0.01);
    }
    return values;
}

const TCsvTable& Table() {
    static const TCsvTable table = [] {
        TCsvTable t;
        t.StartTime = kBenchStart;
        t.EndTime = kBenchStart + Samples * kBenchPeriodDays;
        t.RowTimes.resize(static_cast<size_t>(Samples));
        for (int j = 0; j < Samples; ++j)
            t.RowTimes[static_cast<size_t>(j)] = kBenchStart + j * kBenchPeriodDays;
        for (int c = 0; c < Channels; ++c) {
            TCsvColumn column;
            column.Header = {"ch" + std::to_string(c + 1), "", "", "1.000ms", "REAL", "4", ""};
            column.Values = Series(c);
            t.Columns.push_back(std::move(column));
        }
        return t;
    }();
    return table;
}

const TImportData& DataFile() {
    static const TImportData data = [] {
        TImportData d;
        d.StartTime = kBenchStart;
        d.TimeBaseMs = 1;
        d.Connections.push_back(NewImportConnectionWithSeries(1000, 1.0, "bench", Channels));
        for (int c = 0; c < Channels; ++c)
            d.Connections[0].Series[static_cast<size_t>(c)].Values =
                Table().Columns[static_cast<size_t>(c)].Values;
        return d;
    }();
    return data;
}

void RemoveAfter(benchmark::State& state, const std::string& file) {
    state.PauseTiming();
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::filesystem::remove(file);
    state.ResumeTiming();
}

void BM_CsvExport(benchmark::State& state) {
    const TCsvTable& table = Table();
    const std::string file = Scratch.file("export.csv");
    for (auto _ : state) {
        const TCsvWriteResult written = WriteCsvTable(file, table);
        if (!written.Ok) state.SkipWithError(written.Error.c_str());
        RemoveAfter(state, file);
    }
}
BENCHMARK(BM_CsvExport)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The yardstick: the same rows made by std::to_chars and written with fwrite.
void BM_ToCharsFwriteReference(benchmark::State& state) {
    const TCsvTable& table = Table();
    const std::string file = Scratch.file("reference.csv");
    for (auto _ : state) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::string text;
        char number[64];
        for (size_t j = 0; j < static_cast<size_t>(Samples); ++j) {
            text += "2024-03-02 12:00:00.000,";
            for (const TCsvColumn& column : table.Columns) {
                const auto [end, ec] = std::to_chars(number, number + sizeof number, column.Values[j],
                                                     std::chars_format::fixed, 3);
                text.append(number, end);
                text.push_back(',');
            }
            text += "\r\n";
            if (text.size() >= (1 << 20)) {
                std::fwrite(text.data(), 1, text.size(), out);
                text.clear();
            }
        }
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
        RemoveAfter(state, file);
    }
}
BENCHMARK(BM_ToCharsFwriteReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_Format86Export(benchmark::State& state) {
    const TImportData& data = DataFile();
    const std::string file = Scratch.file("export.dat");
    for (auto _ : state) {
        const TImportWriteResult written = WriteImportDataFile(file, data);
        if (!written.Ok) state.SkipWithError(written.Error.c_str());
        RemoveAfter(state, file);
    }
}
BENCHMARK(BM_Format86Export)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The yardstick: zlib at level 9 over the same series, one after another on one thread.
void BM_ZlibOneThreadReference(benchmark::State& state) {
    const TImportData& data = DataFile();
    for (auto _ : state) {
        size_t total = 0;
        for (const TImportSeries& series : data.Connections[0].Series) {
            const uLong size = static_cast<uLong>(series.Values.size() * sizeof(float));
            uLongf length = compressBound(size);
            std::vector<Bytef> stream(length);
            compress2(stream.data(), &length, reinterpret_cast<const Bytef*>(series.Values.data()), size,
                      Z_BEST_COMPRESSION);
            total += length;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ZlibOneThreadReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    InitializeWithSizeFlags(argc, argv, {{"--channels=", &Channels}, {"--samples=", &Samples}});
    Channels = std::clamp(Channels, 1, 1000);
    Samples = std::clamp(Samples, 1, 10000000);
    Scratch.create();
    SetLogFolder(Scratch.path().string());
    std::printf("Data export: %d channels x %d samples\n", Channels, Samples);
    TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, std::vector<double>>& seconds = reporter.Seconds;
    for (const char* name :
         {"BM_CsvExport", "BM_ToCharsFwriteReference", "BM_Format86Export", "BM_ZlibOneThreadReference"})
        PrintMinMedian(name, seconds[name]);
    std::printf("  CSV export / to_chars + fwrite of the same text: %.2f (goal <= 1.5)\n",
                Median(seconds["BM_CsvExport"]) / Median(seconds["BM_ToCharsFwriteReference"]));
    std::printf("  format-86 export on all cores / zlib level 9 on one thread: %.2f (goal <= 0.5)\n",
                Median(seconds["BM_Format86Export"]) / Median(seconds["BM_ZlibOneThreadReference"]));
    return 0;
}
