// Speed of finding signals and of importing tag lists. The two-keyword search of the search page over 100
// connections x 300 channels (nine text fields each, the result tree filled) beside one pass that folds
// and searches the channel names alone, in the same run (goal: at most 3 x); a KEPServerEX import of
// 30,000 tags beside reading the same file (goal: under 1 s).
#include "BenchSupport.h"  // before Qt, which defines the word "signals"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "datasources/OpenedDataFiles.h"
#include "model/Systems.h"
#include "model/TagImports.h"
#include "model/UnitLang.h"
#include "signals/SignalTreeNode.h"
#include "signals/search/TreeSearch.h"

namespace {

using namespace qor;

// Four timed loops make two pairs, each a piece of work beside a cheap reference over the same
// data, so that the printed ratios depend less on the machine. The searches read the global
// configuration filled once in main; the import and the plain read use a generated CSV in the
// scratch folder. The reporter stores each mean wall time through pointers into the file's
// globals, and main prints the ratios from them after the run. The folder and the configuration
// therefore have to exist before the benchmarks start.
constexpr int kConnections = 100;
constexpr int kChannels = 300;
constexpr int kKepTags = 30000;

// Seconds per iteration, written by the reporter in main. One stays 0 when a command-line filter
// leaves its benchmark out.
double namePassSeconds = 0, searchSeconds = 0, readFileSeconds = 0, importSeconds = 0;

// Only builds the path, on the first call; main creates and removes the folder itself.
const bench::TScratchFolder& scratch() {
    static const bench::TScratchFolder folder("qor-bench-tree-search");
    return folder;
}

// Connections and channels count from 1, so element 0 of both vectors is a filler. Every 50th
// channel gets the text with both search keywords: 6 per connection, 600 in all.
void fillConfiguration() {
    Connections.assign(1, TConnection{});
    for (int n = 1; n <= kConnections; ++n) {
        TConnection c;
        c.Number = n;
        c.Note = "Line " + std::to_string(n);
        c.ChannelCount = kChannels;
        c.Channels.resize(kChannels + 1);
        for (int ch = 1; ch <= kChannels; ++ch) {
            TChannelRecord& r = c.Channels[ch];
            r.Name = "Stand" + std::to_string(n) + "_Signal_" + std::to_string(ch);
            r.AdrNote = "DB" + std::to_string(n) + ".DBD" + std::to_string(4 * ch);
            r.Field = "Area.Group" + std::to_string(ch % 17);
            if (ch % 50 == 0) r.NameA = "Oven temperature";
        }
        Connections.push_back(std::move(c));
    }
    ConnectionCount = kConnections;
    DataSourceMode = kDataSourceConfigCsv;
}

// The reference: every channel name lower-cased into one buffer and searched for one keyword.
void BM_FoldAndSearchNames(benchmark::State& state) {
    const std::string key = "oven";
    // Kept outside the loops so that its capacity is reused and the pass doesn't time an
    // allocation per name.
    std::string folded;
    for (auto _ : state) {
        int hits = 0;
        for (int n = 1; n <= ConnectionCount; ++n)
            for (int ch = 1; ch <= Connections[n].ChannelCount; ++ch) {
                const std::string& name = Connections[n].Channels[ch].Name;
                folded.resize(name.size());
                for (size_t i = 0; i < name.size(); ++i)
                    folded[i] = static_cast<char>(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
                // No generated name contains the keyword, so each one is scanned to its end.
                hits += folded.find(key) != std::string::npos ? 1 : 0;
            }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_FoldAndSearchNames)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_TwoKeywordSearch(benchmark::State& state) {
    TSignalTree results;
    for (auto _ : state) benchmark::DoNotOptimize(SearchSignals(results, "Oven", "temp", true));
}
BENCHMARK(BM_TwoKeywordSearch)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Called ahead of the timed loops, so writing isn't measured. The stream is closed on return,
// which flushes the rows before a caller opens the file.
std::string kepFile() {
    const std::string file = scratch().file("Device1.csv");
    std::ofstream out(file, std::ios::binary);
    out << "Tag Name,Address,Data Type,Respect Data Type,Client Access,Scan Rate,Scaling,Raw Low,Raw High,"
           "Scaled Low,Scaled High,Scaled Data Type,Clamp Low,Clamp High,Eng Units,Description,Negate "
           "Value\r\n";
    // Tag 1 gets address "410001" and tag 30000 gets "440000". The description holds a comma
    // inside its quotes, so a reader that splits at every comma would see one column too many.
    for (int k = 1; k <= kKepTags; ++k)
        out << "\"Tag_" << k << "\",\"4" << (10000 + k) << "\",\"Float\",1,R/W,100,,,,,,,,,,\"Pump " << k
            << ", outlet pressure\",\r\n";
    return file;
}

void BM_ReadKepFile(benchmark::State& state) {
    const std::string file = kepFile();
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReadKepFile)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ImportKepServer(benchmark::State& state) {
    const std::string file = kepFile();
    for (auto _ : state) {
        if (!ImportKepServerTags({file})) state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportKepServer)->Unit(benchmark::kMillisecond)->Iterations(5);

// Takes seconds and prints milliseconds: 0.030 against 0.010 gives 30.000 ms, 10.000 ms and ratio
// 3.00. A reference of 0, from a benchmark that didn't run, prints ratio 0.00 instead of dividing.
void printRatio(const char* what, double seconds, double reference, const char* referenceName) {
    std::printf("%-36s %9.3f ms   %-28s %9.3f ms   ratio %8.2f\n", what, seconds * 1e3, referenceName,
                reference * 1e3, reference > 0 ? seconds / reference : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InitLanguageTexts();
    scratch().create();
    fillConfiguration();
    benchmark::Initialize(&argc, argv);
    // Matched by prefix because the library appends settings such as "/iterations:5" to the
    // reported names.
    bench::TWallTimeReporter reporter({{"BM_FoldAndSearchNames", &namePassSeconds},
                                       {"BM_TwoKeywordSearch", &searchSeconds},
                                       {"BM_ReadKepFile", &readFileSeconds},
                                       {"BM_ImportKepServer", &importSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    scratch().remove();
    std::printf(
        "\n100 connections x 300 channels; the goals: the two-keyword search within 3 x one pass over the "
        "channel names, a KEPServerEX import of 30,000 tags under 1 s\n");
    printRatio("two-keyword search", searchSeconds, namePassSeconds, "one pass over the names");
    printRatio("KEPServerEX import of 30,000 tags", importSeconds, readFileSeconds, "reading the file");
    // The reference is one second, so the ratio is the import time in seconds and the goal is met
    // below 1.00.
    printRatio("KEPServerEX import of 30,000 tags", importSeconds, 1.0, "goal");
    return 0;
}
