// Speed of the search picker's walk: a tree of 10,000 files in 100 folders (two levels) searched for the
// data files whose names contain a text, next to a plain std::filesystem::recursive_directory_iterator
// walk over the same tree that looks at every name. Both run in the same program, so the ratio holds on
// any machine (the tree is made once in a scratch folder and removed at the end).
// The benchmark harness first: Qt's headers define a macro named like one of its members.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/pickers/FileSearch.h"

namespace {

using namespace qor;
namespace fs = std::filesystem;

int FileCount = 10'000;
double PlainSeconds = 0;
double SearchSeconds = 0;

const fs::path& tree() {
    static fs::path root;
    if (!root.empty()) return root;
    root = fs::temp_directory_path() / ("qor-bench-search-" + std::to_string(getpid()));
    for (int i = 0; i < FileCount; ++i) {
        const fs::path folder =
            root / ("day" + std::to_string(i % 10)) / ("hour" + std::to_string(i / 10 % 10));
        fs::create_directories(folder);
        const char* kind = i % 3 == 0 ? ".len.dat" : i % 3 == 1 ? ".dat" : ".txt";
        std::ofstream(folder / ("20240301_" + std::to_string(i) + "_stand" + std::to_string(i % 7) + kind))
            << 'x';
    }
    return root;
}

void BM_PlainRecursiveWalk(benchmark::State& state) {
    const fs::path& root = tree();
    for (auto _ : state) {
        size_t matches = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
            if (entry.path().filename().string().find("stand3") != std::string::npos) ++matches;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_PlainRecursiveWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SearchPickerWalk(benchmark::State& state) {
    const TFileSearchQuery query =
        MakeFileSearchQuery(tree().string(), {"stand3", "", "", "", "", ""}, TDataFileKind::All);
    size_t found = 0;
    for (auto _ : state) {
        found = SearchDataFiles(query).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchPickerWalk)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    qor::bench::InitializeWithSizeFlags(argc, argv, {{"--files=", &FileCount}});
    qor::bench::TWallTimeReporter reporter(
        {{"BM_PlainRecursiveWalk", &PlainSeconds}, {"BM_SearchPickerWalk", &SearchSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(tree(), error);
    if (PlainSeconds > 0 && SearchSeconds > 0)
        std::printf("search picker walk / plain recursive walk: %.2f (goal <= 2.00)\n",
                    SearchSeconds / PlainSeconds);
    return 0;
}
