// Speed of the Config.csv writer and of opening the configuration editors. The writer on the largest
// configuration (100 connections x 300 channels) beside fwrite of the same bytes in the same run, and the
// write followed by a load back through LoadConfigCsv; the connection and channel editors opened on a
// connection of 30,000 channels.
#include "BenchSupport.h"  // before Qt, which defines the word "signals"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "datasources/OpenedDataFiles.h"
#include "model/ConfigCsv.h"
#include "model/ConfigCsvWriter.h"
#include "model/Systems.h"
#include "model/UnitLang.h"
#include "signals/SignalTreeBuild.h"
#include "signals/config/ChannelEditor.h"
#include "signals/config/ConnectionEditor.h"

namespace {

using namespace qor;

// The writer's table holds 100 x 300 = 30,000 channels in all, as many as the editors meet in
// their single connection.
constexpr int kConnections = 100;
constexpr int kChannels = 300;
constexpr int kLargeConnectionChannels = 30000;

// Filled through the pointers main hands to the reporter, and read by printRatio after the run.
double fwriteSeconds = 0, writerSeconds = 0, roundTripSeconds = 0, connectionEditorSeconds = 0,
       channelEditorSeconds = 0;

// One object for the whole program, made on first use. main creates the folder before the
// benchmarks run, since they open files in it, and removes it after them.
const bench::TScratchFolder& scratch() {
    static const bench::TScratchFolder folder("qor-bench-config-csv");
    return folder;
}

TConnection makeConnection(int number, int channels) {
    TConnection c = bench::NamedConfigurationConnection(number, channels, 21);
    for (int ch = 1; ch <= channels; ++ch) {
        TChannelRecord& r = c.Channels[ch];
        r.Gain = 1.5f;
        r.HH = 100;
        r.LL = -100;
        r.Rate = 1;
        // Channels 11, 22, 33 and so on carry an expression, so 300 channels give 27 of them; in
        // connection 3 the text is "[3:1]*2".
        if (ch % 11 == 0) r.Expressions = "[" + std::to_string(number) + ":1]*2";
    }
    return c;
}

std::vector<TConnection>& largestConfiguration() {
    static std::vector<TConnection> table = [] {
        // Element 0 is a placeholder, so that connection n stands at index n.
        std::vector<TConnection> connections(1);
        for (int n = 1; n <= kConnections; ++n) connections.push_back(makeConnection(n, kChannels));
        return connections;
    }();
    // Built on the first call and kept. BM_FwriteSameBytes is registered first and calls this
    // ahead of its loop, so in a full run the timed loops after it find the table ready; filtered
    // out, the next user's first pass pays for the building.
    return table;
}

void BM_FwriteSameBytes(benchmark::State& state) {
    // The text is built outside the loop: only opening, writing and closing the file are timed
    // here, whereas BM_WriteConfigCsv builds its text in every pass.
    const std::string text = BuildConfigCsvText(largestConfiguration(), kConnections);
    const std::string file = scratch().file("fwrite.csv");
    for (auto _ : state) {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        std::fclose(out);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WriteConfigCsv(benchmark::State& state) {
    const std::string file = scratch().file("Config.csv");
    std::string error;
    for (auto _ : state)
        if (!ReplaceFileText(file, BuildConfigCsvText(largestConfiguration(), kConnections), error))
            state.SkipWithError(error.c_str());
}
BENCHMARK(BM_WriteConfigCsv)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_WriteAndLoadBack(benchmark::State& state) {
    const std::string file = scratch().file("Config.csv");
    std::string error;
    for (auto _ : state) {
        ReplaceFileText(file, BuildConfigCsvText(largestConfiguration(), kConnections), error);
        if (!LoadConfigCsv(file)) state.SkipWithError("load failed");
    }
    // Taken from the model after the last load, to be compared with the 100 connections written.
    state.counters["connections"] = ConnectionCount;
}
BENCHMARK(BM_WriteAndLoadBack)->Unit(benchmark::kMillisecond)->Iterations(10);

// The main tree over one connection of 30,000 channels, with channel 30,000 among its nodes.
struct TLargeTree {
    // Replaces the global connection table, so whatever an earlier benchmark loaded is gone. The
    // table is complete before the nodes are made from it, and the connection node must exist
    // before it can be expanded into its channels. The last child is then channel 30,000.
    TLargeTree() {
        Connections.assign(1, TConnection{});
        Connections.push_back(makeConnection(1, kLargeConnectionChannels));
        ConnectionCount = 1;
        FinishConnectionSetup();
        DataSourceMode = kDataSourceConfigCsv;
        tree.Root()->Text = "QOR";
        SignalTreeViews[kMainTreeSlot] = &tree;
        FillConnectionNodes(&tree, false, 0);
        connection = tree.Root()->FirstChild();
        ExpandConnectionNode(&tree, connection, false, 0);
        channel = connection->Children.back().get();
    }
    // The global slot points at the tree inside this object and would dangle once it is gone.
    ~TLargeTree() { SignalTreeViews[kMainTreeSlot] = nullptr; }
    TSignalTree tree;
    // Both nodes belong to the tree; the pointers hold only as long as it keeps them.
    TTreeNode* connection = nullptr;
    TTreeNode* channel = nullptr;
};

// The tree is built once, untimed. Each pass makes a new dialog, gives it the node, fills it and
// destroys it, so the time covers the dialog's whole life.
void BM_OpenConnectionEditor(benchmark::State& state) {
    TLargeTree large;
    for (auto _ : state) {
        TfmConnection dialog;
        dialog.SetConnectionNode(large.connection);
        dialog.FormShow();
        benchmark::DoNotOptimize(dialog.EditedConnection());
    }
}
BENCHMARK(BM_OpenConnectionEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OpenChannelEditor(benchmark::State& state) {
    TLargeTree large;
    for (auto _ : state) {
        TfmVar dialog;
        dialog.SetChannelNode(&large.tree, large.channel);
        dialog.FormShow();
        // Guards the figure: a dialog that did not find its channel would be timed without the
        // work meant to be measured.
        if (!dialog.HoldsChannel()) state.SkipWithError("channel not found");
    }
}
BENCHMARK(BM_OpenChannelEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

// A reference of 0 prints ratio 0.00 instead of dividing by it. Against a goal, 0.05 s with 0.2 s
// prints 50.000 ms, 200.000 ms and ratio 0.25, so up to 1 meets the goal.
void printRatio(const char* what, double seconds, double reference, const char* referenceName) {
    std::printf("%-36s %9.3f ms   %-28s %9.3f ms   ratio %8.2f\n", what, seconds * 1e3, referenceName,
                reference * 1e3, reference > 0 ? seconds / reference : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, whose constructor picks the platform plugin; with this
    // one the dialogs need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitLanguageTexts();
    scratch().create();
    benchmark::Initialize(&argc, argv);
    // The names must match the registered benchmarks, or a variable keeps its 0.
    bench::TWallTimeReporter reporter({{"BM_FwriteSameBytes", &fwriteSeconds},
                                       {"BM_WriteConfigCsv", &writerSeconds},
                                       {"BM_WriteAndLoadBack", &roundTripSeconds},
                                       {"BM_OpenConnectionEditor", &connectionEditorSeconds},
                                       {"BM_OpenChannelEditor", &channelEditorSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    scratch().remove();
    std::printf(
        "\n100 connections x 300 channels; the goals: the writer within 2 x fwrite of its bytes, the "
        "round trip under 200 ms, either editor opened on 30,000 channels under 100 ms\n");
    printRatio("writer (build, write, rename)", writerSeconds, fwriteSeconds, "fwrite of the same bytes");
    // The goals are passed in seconds, 0.2 for 200 ms and 0.1 for 100 ms, and repeat those in the
    // text above; change both together.
    printRatio("write and load back", roundTripSeconds, 0.2, "goal");
    printRatio("open the connection editor", connectionEditorSeconds, 0.1, "goal");
    printRatio("open the channel editor", channelEditorSeconds, 0.1, "goal");
    return 0;
}
