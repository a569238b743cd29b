// Speed of the signal trees on the largest configuration: 100 connections x 300 channels (30,000 signals).
// The first fill of all trees, a refresh of an unchanged configuration (no tree work), the group build,
// the expansion of one connection of 30,000 channels (the store alone and with a tree view showing it)
// and a Shift-click range over all of them, each next to one plain pass over the same channel records in the
// same run.
#include "BenchSupport.h"  // before Qt, which defines the word "signals"

#include <QApplication>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "datasources/ConfigurationSource.h"
#include "datasources/OpenedDataFiles.h"
#include "model/Systems.h"
#include "signals/ConnectionSnapshot.h"
#include "signals/SignalGroups.h"
#include "signals/SignalTreeBuild.h"
#include "signals/SignalTreeView.h"
#include "signals/TreeSelection.h"

namespace {

using namespace qor;

constexpr int kConnections = 100;
constexpr int kChannels = 300;
constexpr int kLargeConnectionChannels = 30000;
constexpr int kGroupKinds[] = {0, 1, 2, 3, 4, 5, 6, 15, 13};

TConnection makeConnection(int number, int channels) {
    TConnection c = bench::NamedConfigurationConnection(number, channels, 1);
    for (int ch = 1; ch <= channels; ++ch) {
        TChannelRecord& r = c.Channels[ch];
        if (ch % 5 == 0) r.GFlag = 0x7E;  // kinds 1..6
        if (ch % 7 == 0) {
            r.CodeA = "A" + std::to_string(number % 4);
            r.NameA = "Area";
            r.CodeB = "B" + std::to_string(ch % 6);
            r.NameB = "Section";
            r.CodeC = "U" + std::to_string(ch % 9);
            r.NameC = "Unit " + std::to_string(ch % 11);
        }
    }
    return c;
}

void setConfiguration(int connections, int channels) {
    Connections.assign(1, TConnection{});
    for (int n = 1; n <= connections; ++n) Connections.push_back(makeConnection(n, channels));
    ConnectionCount = connections;
    FinishConnectionSetup();
    DataSourceMode = kDataSourceConfigCsv;
    OpenedDataFileCount = 0;
    OnlineConfigFileName = "Config.csv";
}

// The trees of the signal tree window (main tree and nine group trees), registered.
struct TTrees {
    TTrees() {
        SignalTreeViews[kMainTreeSlot] = &main;
        for (int k = 0; k <= 6; ++k) {
            groups[k].GroupFlag = true;
            groups[k].GroupKind = k;
            SignalTreeViews[kFirstGroupTreeSlot + k] = &groups[k];
        }
        SignalTreeViews[kGroup15TreeSlot] = &groups[7];
        SignalTreeViews[kGroup13TreeSlot] = &groups[8];
    }
    ~TTrees() { SignalTreeViews.fill(nullptr); }
    TSignalTree main;
    TSignalTree groups[9];
};

// One plain pass over the channel records: the texts the change test compares.
size_t plainPass() {
    size_t sum = 0;
    for (int k = 1; k <= ConnectionCount; ++k)
        for (const TChannelRecord& r : Connections[k].Channels)
            sum += r.Name.size() + r.AdrNote.size() + r.Type.size() + r.Group.size();
    return sum;
}

void buildGroups() {
    for (int kind : kGroupKinds) BuildGroupList(kind);
}

double plainSeconds = 0, fillSeconds = 0, unchangedSeconds = 0, groupSeconds = 0;
double plainLargeSeconds = 0, expandSeconds = 0, expandViewSeconds = 0, rangeSeconds = 0;

void BM_PlainPass(benchmark::State& state) {
    setConfiguration(kConnections, kChannels);
    for (auto _ : state) benchmark::DoNotOptimize(plainPass());
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_FirstFillOfAllTrees(benchmark::State& state) {
    setConfiguration(kConnections, kChannels);
    buildGroups();
    TTrees trees;
    for (auto _ : state) {
        ConnectionSnapshot.assign(1, {});  // nothing shown yet
        RefreshRegisteredTrees();
    }
    state.counters["connections"] = static_cast<double>(trees.main.Root()->Children.size());
}
BENCHMARK(BM_FirstFillOfAllTrees)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_UnchangedRefresh(benchmark::State& state) {
    setConfiguration(kConnections, kChannels);
    buildGroups();
    TTrees trees;
    RefreshRegisteredTrees();
    for (auto _ : state) RefreshRegisteredTrees();
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_GroupBuild(benchmark::State& state) {
    setConfiguration(kConnections, kChannels);
    for (auto _ : state) buildGroups();
    state.counters["kind0_groups"] = GroupConnectionCounts[0];
}
BENCHMARK(BM_GroupBuild)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_PlainPassLarge(benchmark::State& state) {
    setConfiguration(1, kLargeConnectionChannels);
    for (auto _ : state) benchmark::DoNotOptimize(plainPass());
}
BENCHMARK(BM_PlainPassLarge)->Unit(benchmark::kMillisecond)->MinTime(0.5);

void BM_ExpandLargeConnection(benchmark::State& state) {
    setConfiguration(1, kLargeConnectionChannels);
    TSignalTree tree;
    for (auto _ : state) {
        state.PauseTiming();
        ClearSignalTree(&tree, true);
        FillConnectionNodes(&tree, false, 0);
        state.ResumeTiming();
        ExpandConnectionNode(&tree, tree.Root()->Children[0].get(), false, 0);
    }
    state.counters["channels"] = static_cast<double>(tree.Root()->Children[0]->Children.size());
}
BENCHMARK(BM_ExpandLargeConnection)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same with a tree view showing the tree: the click until the view has laid out the new rows.
void BM_ExpandLargeConnectionInView(benchmark::State& state) {
    setConfiguration(1, kLargeConnectionChannels);
    TSignalTree tree;
    TSignalTreeView view(tree);
    view.resize(300, 800);
    view.show();
    for (auto _ : state) {
        state.PauseTiming();
        ClearSignalTree(&tree, true);
        FillConnectionNodes(&tree, false, 0);
        QApplication::processEvents();
        state.ResumeTiming();
        view.expand(view.Model().IndexOf(tree.Root()->Children[0].get()));
        view.grab();  // the view lays out and paints the rows it shows
    }
    state.counters["channels"] = static_cast<double>(tree.Root()->Children[0]->Children.size());
}
BENCHMARK(BM_ExpandLargeConnectionInView)->Unit(benchmark::kMillisecond)->Iterations(20);

// A Shift-click from the first to the last channel of the opened 30,000-channel connection: the marks,
// the drag-tip rows and the picked signals of the whole range.
void BM_ShiftRangeOverLargeConnection(benchmark::State& state) {
    setConfiguration(1, kLargeConnectionChannels);
    TSignalTree tree;
    FillConnectionNodes(&tree, false, 0);
    TTreeNode* connection = tree.Root()->Children[0].get();
    ExpandConnectionNode(&tree, connection, false, 0);
    tree.SetExpanded(connection, true);
    for (auto _ : state) {
        ClearTreeSelection();
        MaskTreeVarSelected(&tree, connection->Children.front().get(), kMarkSingle);
        MaskTreeVarSelected(&tree, connection->Children.back().get(), kMarkRange);
        RebuildDragTipList(&tree);
    }
    state.counters["rows"] = static_cast<double>(DragTipRows.size());
    ClearTreeSelection();
}
BENCHMARK(BM_ShiftRangeOverLargeConnection)->Unit(benchmark::kMillisecond)->Iterations(10);

void printRatio(const char* what, double seconds, double reference, const char* referenceName) {
    std::printf("%-44s %9.3f ms   %-24s %9.3f ms   ratio %8.2f\n", what, seconds * 1e3, referenceName,
                reference * 1e3, reference > 0 ? seconds / reference : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::TWallTimeReporter reporter({{"BM_PlainPass/", &plainSeconds},
                                       {"BM_FirstFillOfAllTrees", &fillSeconds},
                                       {"BM_UnchangedRefresh", &unchangedSeconds},
                                       {"BM_GroupBuild", &groupSeconds},
                                       {"BM_PlainPassLarge", &plainLargeSeconds},
                                       {"BM_ExpandLargeConnection/", &expandSeconds},
                                       {"BM_ExpandLargeConnectionInView", &expandViewSeconds},
                                       {"BM_ShiftRangeOverLargeConnection", &rangeSeconds}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf(
        "\n100 connections x 300 channels; the goal: every action under 100 ms, the unchanged refresh "
        "within 2 x one pass\n");
    printRatio("first fill of all trees", fillSeconds, plainSeconds, "plain pass (30,000)");
    printRatio("unchanged refresh (no tree work)", unchangedSeconds, plainSeconds, "plain pass (30,000)");
    printRatio("group build (9 kinds)", groupSeconds, plainSeconds, "plain pass (30,000)");
    printRatio("expand one connection of 30,000", expandSeconds, plainLargeSeconds,
               "plain pass (1 x 30,000)");
    printRatio("expand 30,000 with the view", expandViewSeconds, plainLargeSeconds,
               "plain pass (1 x 30,000)");
    printRatio("Shift range over 30,000 (marks, rows)", rangeSeconds, plainLargeSeconds,
               "plain pass (1 x 30,000)");
    return 0;
}
