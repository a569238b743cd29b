// Speed of the plain CSV import: a file of 1,000,000 lines x 20 columns (by default) read whole, cut into
// lines and fields and parsed into the import's series (ReadCsvImport), beside reading the same file and
// parsing every field with std::from_chars into floats on one thread, in the same run (goal: at most 2 x).
// The level-9 compression of the series and the writing of the data file are measured apart: the import's
// writer, which compresses the series on all cores, beside the same writer on one thread.
//
// Beside them the realtime CSV import of 400,000 lines at 2.5 ms whose times are written in milliseconds,
// with the period it takes and the distance of its last sample from the last line's time.
//
// Smaller runs: BenchCsvImport --rows=100000 --columns=8. The generated CSV stays in the temporary folder
// between runs (it takes a while to print) and is made anew when its size flags change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "bench/BenchSupport.h"
#include "datasources/CsvExportTable.h"
#include "datasources/CsvImport.h"
#include "datasources/ImportDataFile.h"
#include "datasources/ImportText.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/TextInput.h"

namespace {

using namespace qor;
using namespace qor::bench;

int Rows = 1000000;
int Columns = 20;
const TScratchFolder Scratch("qor-bench-csv-import");

std::string CsvPath() {
    return Scratch.file("import-" + std::to_string(Rows) + "x" + std::to_string(Columns) + ".csv");
}

// Measurement-like columns: slow waves with a little noise, printed with six significant digits.
void WriteCsv() {
    if (std::filesystem::exists(CsvPath())) return;
    Scratch.create();
    std::FILE* out = std::fopen(CsvPath().c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + CsvPath());
    for (int c = 0; c < Columns; ++c) std::fprintf(out, c == 0 ? "ch%d" : ",ch%d", c + 1);
    std::fputc('\n', out);
    uint32_t noise = 12345;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            noise = noise * 1664525u + 1013904223u;
            const double value = 1000.0 * std::sin(r * 0.0005 * (c + 1)) + (noise >> 20) * 0.001 - 2;
            std::fprintf(out, c == 0 ? "%.6g" : ",%.6g", value);
        }
        std::fputc('\n', out);
    }
    std::fclose(out);
}

TImportSource Source() {
    TImportSource source;
    source.Files = {CsvPath()};
    source.Now = 45353.5;
    source.CsvTimeBase = 10.0;
    return source;
}

void BM_ImportRead(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        const TImportRead read = ReadCsvImport(TCsvImportKind::Plain, Source());
        if (!read.Ok) state.SkipWithError(read.Error.c_str());
        samples = read.Data.Connections.empty() ? 0 : read.Data.Connections[0].Series.size() * Rows;
    }
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_ImportRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// A realtime CSV of 400,000 lines at 2.5 ms with its times written in whole milliseconds (steps of 2 and
// 3 ms): the import's speed, the period it takes and how far its last sample lies from the last line's
// time (at most one period; lines 8 and 9 alone gave 2 or 3 ms and put it 200 s off).
constexpr int kRealtimeLines = 400000;
constexpr double kRealtimePeriodMs = 2.5;

std::string RealtimeCsvPath() {
    return Scratch.file("realtime-2.5ms.csv");
}

double RealtimeLineTime(int line) {
    return 45353.5 + line * kRealtimePeriodMs / kMsPerDay;
}

void WriteRealtimeCsv() {
    if (std::filesystem::exists(RealtimeCsvPath())) return;
    Scratch.create();
    std::string text = "time,level,flow\n,,\n,,\n,mm,l/s\n,REAL,REAL\n,4,4\n,,\n";
    for (int line = -2; line < kRealtimeLines; ++line) {
        // Lines 8 and 9 hold the times of the first two samples alone.
        AppendCsvTime(text, RealtimeLineTime(line < 0 ? line + 2 : line));
        text += line < 0 ? "\n" : "," + std::to_string(line % 1000) + ",1.5\n";
    }
    std::FILE* out = std::fopen(RealtimeCsvPath().c_str(), "wb");
    if (out == nullptr) throw std::runtime_error("cannot write " + RealtimeCsvPath());
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
}

void BM_RealtimeImportRead(benchmark::State& state) {
    WriteRealtimeCsv();
    TImportSource source;
    source.Files = {RealtimeCsvPath()};
    for (auto _ : state) {
        const TImportRead read = ReadCsvImport(TCsvImportKind::Realtime, source);
        if (!read.Ok || read.Data.SampleTimes.empty()) {
            state.SkipWithError(read.Error.c_str());
            break;
        }
        // The last line's time as it is written, in whole milliseconds.
        std::string last;
        AppendCsvTime(last, RealtimeLineTime(kRealtimeLines - 1));
        state.counters["period_ms"] = read.Data.TimeBaseMs;
        state.counters["last_sample_off_ms"] =
            (read.Data.SampleTimes.back() - ParseDateTimeText(last)) * kMsPerDay;
    }
}
BENCHMARK(BM_RealtimeImportRead)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The yardstick: the same file read whole, every field parsed with std::from_chars into a float.
void BM_FromCharsReference(benchmark::State& state) {
    for (auto _ : state) {
        std::string text;
        if (!ReadFileBytes(CsvPath(), text)) state.SkipWithError("the file cannot be read");
        std::vector<float> values;
        values.reserve(static_cast<size_t>(Rows) * Columns);
        const char* at = text.data();
        const char* end = at + text.size();
        at = static_cast<const char*>(std::memchr(at, '\n', text.size())) + 1;  // the names
        while (at < end) {
            float value = 0;
            const auto [next, ec] = std::from_chars(at, end, value);
            values.push_back(value);
            at = next + 1;  // the "," or the line feed
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_FromCharsReference)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

TImportData& ImportedData() {
    static TImportData data = ReadCsvImport(TCsvImportKind::Plain, Source()).Data;
    return data;
}

void WriteWith(benchmark::State& state, int threads) {
    const TImportData& data = ImportedData();
    const std::string output = Scratch.file("import.dat");
    for (auto _ : state) {
        const TImportWriteResult written = WriteImportDataFile(output, data, nullptr, threads);
        if (!written.Ok) state.SkipWithError(written.Error.c_str());
        state.PauseTiming();
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(output)) / 1e6;
        std::filesystem::remove(output);
        state.ResumeTiming();
    }
}

void BM_CompressAndWrite(benchmark::State& state) {
    WriteWith(state, 0);
}
BENCHMARK(BM_CompressAndWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_CompressAndWriteOnOneThread(benchmark::State& state) {
    WriteWith(state, 1);
}
BENCHMARK(BM_CompressAndWriteOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    InitializeWithSizeFlags(argc, argv, {{"--rows=", &Rows}, {"--columns=", &Columns}});
    Rows = std::clamp(Rows, 1, 100000000);
    Columns = std::clamp(Columns, 1, 1000);
    SetLogFolder(Scratch.path().string());
    WriteCsv();
    std::printf("CSV: %d lines x %d columns, %.1f MB\n", Rows, Columns,
                static_cast<double>(std::filesystem::file_size(CsvPath())) / 1e6);
    TRatioReporter reporter("/");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::map<std::string, std::vector<double>>& seconds = reporter.Seconds;
    std::printf("\nPlain CSV import, %d lines x %d columns:\n", Rows, Columns);
    for (const char* name : {"BM_ImportRead", "BM_FromCharsReference", "BM_CompressAndWrite",
                             "BM_CompressAndWriteOnOneThread", "BM_RealtimeImportRead"})
        PrintMinMedian(name, seconds[name]);
    const double read = Median(seconds["BM_ImportRead"]);
    const double reference = Median(seconds["BM_FromCharsReference"]);
    std::printf("  import read and parse / from_chars of the same file: %.2f (goal <= 2)\n",
                read / reference);
    std::printf("  level-9 compression and writing, all cores / one thread: %.2f\n",
                Median(seconds["BM_CompressAndWrite"]) / Median(seconds["BM_CompressAndWriteOnOneThread"]));
    std::printf("  whole import (read, compress, write) / from_chars: %.2f\n",
                (read + Median(seconds["BM_CompressAndWrite"])) / reference);
    return 0;
}
