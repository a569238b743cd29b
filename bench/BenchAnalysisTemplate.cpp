// Speed of the analysis template file: a save (image built field by field, written to a temporary file and
// renamed over the template) beside writing the same number of bytes to a temporary file, flushing it to
// the disk and renaming it; a load (read whole, every field parsed, applied to the curve model) beside
// reading the file's bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/templates/AnalysisTemplate.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"

namespace {

using namespace qor;

// The folder is made on every call, which does nothing when it already exists, so a benchmark can
// write its file at once whichever one runs first. They all share this folder, and main deletes it
// at the end.
std::string benchFile(const char* name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qor-bench-template";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// A full arrangement: every area with 20 curves.
void fillModel() {
    ResetCurveModel();
    // Buffers are numbered through the areas without a gap: with 20 curves each, area 2 starts at
    // buffer 21 and its first curve is Signal_21. No two curves share a buffer or a name.
    int16_t buffer = 1;
    for (int area = 1; area <= kAreaCount; ++area)
        for (int s = 1; s <= 20; ++s) {
            TCurveSlot& slot = CurveSlots[area][s];
            slot.Name.assign("Signal_" + std::to_string(buffer));
            slot.ConnectionNumber = 1;
            slot.ValueKind = 5;
            slot.ChannelNumber = static_cast<int16_t>(s);
            slot.BufferIndex = buffer;
            slot.CurveNumber = 1;
            CurveBufferInfos[static_cast<size_t>(buffer)].LineWidth = 1;
            ++buffer;
        }
    AreaCount = kAreaCount;
}

// The model is filled once before the loop, so the time holds only the save itself.
void BM_SaveTemplate(benchmark::State& state) {
    fillModel();
    const std::string file = benchFile("save.qor");
    for (auto _ : state)
        if (!WriteAnalysisFile(file, 0)) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveTemplate)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_WriteAndRenameBytes(benchmark::State& state) {
    const std::vector<char> bytes(kTemplateBytes, 1);
    const std::string file = benchFile("raw.qor");
    // Beside the target in the same folder, so the rename stays within one file system and copies
    // no bytes.
    const std::string temporary = file + ".tmp";
    for (auto _ : state) {
        // As durable as the save: the bytes reach the disk before the rename.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // A short write counts as a failure just like an error. The tests stop at the first one
        // that fails, so neither write nor fsync is given a bad descriptor.
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0) ::close(fd);
        std::filesystem::rename(temporary, file);
    }
}
BENCHMARK(BM_WriteAndRenameBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_LoadTemplate(benchmark::State& state) {
    fillModel();
    const std::string file = benchFile("load.qor");
    // Written before the loop: the load is timed without the save that made its file.
    WriteAnalysisFile(file, 0);
    for (auto _ : state)
        if (!LoadAnalysisFile(file, 0, "bench")) state.SkipWithError("load failed");
}
BENCHMARK(BM_LoadTemplate)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ReadBytes(benchmark::State& state) {
    fillModel();
    const std::string file = benchFile("read.qor");
    WriteAnalysisFile(file, 0);
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        // Allocated and zeroed anew in every pass, so the reference time includes the memory as
        // well as the read.
        std::vector<char> bytes(kTemplateBytes);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    InitLanguageTexts();
    benchmark::Initialize(&argc, argv);
    // Google Benchmark appends "/repeats:5" to the name of a repeated run, while the table below
    // looks the times up by the bare name.
    qor::bench::TRatioReporter reporter("/repeats");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "\nAnalysis template, project / plain file i/o of 3,122,288 bytes (min and median of the runs):\n");
    const struct {
        const char* What;
        const char* Ours;
        const char* Reference;
    } pairs[] = {{"save", "BM_SaveTemplate", "BM_WriteAndRenameBytes"},
                 {"load", "BM_LoadTemplate", "BM_ReadBytes"}};
    for (const auto& pair : pairs) {
        std::vector<double>& ours = reporter.Seconds[pair.Ours];
        std::vector<double>& reference = reporter.Seconds[pair.Reference];
        // A benchmark left out by a filter has no times. The pair is skipped then, as min_element
        // of an empty vector must not be dereferenced.
        if (ours.empty() || reference.empty()) continue;
        // The minima compare the least disturbed runs. With 6, 7, 8, 9, 12 ms against 2, 3, 4, 5,
        // 6 ms the line shows ratio min 3.00 (6 / 2) and median 2.00 (8 / 4).
        const double oursMin = *std::min_element(ours.begin(), ours.end());
        const double referenceMin = *std::min_element(reference.begin(), reference.end());
        std::printf("  %s: %8.2f ms vs %8.2f ms  ratio min %.2f, median %.2f\n", pair.What,
                    qor::bench::Median(ours) * 1e3, qor::bench::Median(reference) * 1e3,
                    oursMin / referenceMin, qor::bench::Median(ours) / qor::bench::Median(reference));
    }
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "qor-bench-template");
    return 0;
}
