// A connection inserted into the configuration while monitoring runs, as the operator does it: the main
// window made by the start-up code against the recording-server simulator, four channels of its connection
// shown and monitoring switched on with its menu item, then the signal tree's "Insert connection" before the
// shown connection, confirmed. The shown connection moves one place down the table; its curves note its new
// place and go on receiving its samples. And the connection that sets the base period deleted the same way,
// then a faster one inserted, while the other connection's curve runs on. And a connection inserted and
// another deleted, then monitoring switched off and on: no step of the server's clock is told.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SignalTreeEdits.h"
#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "online/MonitorFiles.h"
#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConnectionEditor.h"
#include "tools/SimulatorSignals.h"

namespace qortest::app {
namespace {

// The main window against the simulator, with the signal tree's connection nodes at hand.
class LiveConnectionEdit : public SimulatorMainWindow {
protected:
    // The newest sample time of the curve of area `area`, slot 1; 0 while it has none.
    static double newestTime(int area) {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[area][1].BufferIndex;
        if (buffer <= 0 || static_cast<size_t>(buffer) >= qor::CurveTimes.size()) return 0;
        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer)];
        return times.empty() ? 0 : times.back();
    }
    static qor::TSignalTree& mainTree(qor::TForm5& tree) { return tree.TreeOfPage(0); }
    // The k-th connection node (0 the first) of the main tree.
    static qor::TTreeNode* connectionNode(qor::TForm5& tree, int k) { return ConnectionNode(tree, k); }
};

class LiveConnectionInsert : public LiveConnectionEdit {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
};

TEST_F(LiveConnectionInsert, TheShownChannelsGoOnReceivingTheirSamples) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    showFourChannelsAndMonitor(*window_);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestTime(1) > 0; }));

    qor::TForm5* tree = window_->SignalTreeWindow();
    ASSERT_NE(tree, nullptr);
    qor::TTreeNode* shown = connectionNode(*tree, 0);
    ASSERT_NE(shown, nullptr);
    mainTree(*tree).Select(shown);
    ASSERT_TRUE(InsertConnectionBeforeTheSelected(*tree)) << "the connection window did not take its proposal";
    ASSERT_EQ(qor::ConnectionCount, 2);
    ASSERT_EQ(qor::Connections[2].Number, 1) << "the shown connection moved one place down";
    for (int area = 1; area <= 4; ++area) EXPECT_EQ(qor::CurveSlots[area][1].ConnectionIndex, 2) << area;

    const double before = newestTime(1);
    EXPECT_TRUE(WaitFor([before] { return newestTime(1) > before; }))
        << "no new samples for the shown channels after the insert";
    EXPECT_TRUE(qor::MonitoringOn);
}

// The connection that sets the base period (1, at 1 ms) is deleted in the signal tree while monitoring runs,
// then a faster one is inserted before the one left (2, a self-timed kind, which sets none). The edited table
// derives its own base period and rings each time (one day and rings of 100 frames after the delete); the
// server runs on with the table it loaded, rings of 2000 frames, and the live road reads that one: the
// counter of connection 2 goes on with every frame once, and the copy says nothing of the rings. The curves
// note the places of their connections in the edited table.
class LiveConnectionDelete : public LiveConnectionEdit {
protected:
    QStringList simulatorConnections() const override {
        return {"--connection", "1:8:1", "--connection", "2:8:1:0"};
    }
    // The counter's samples (channel 1 of connection 2, area 1), each at its frame's stamp and none twice;
    // how many frames are missing between the first and the last.
    static size_t framesMissing() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        const std::vector<float>& counter = qor::CurveValues[static_cast<size_t>(buffer)];
        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer)];
        EXPECT_EQ(times.size(), counter.size());
        if (counter.size() < 2 || times.size() != counter.size()) return 0;
        const double start = times[0] - counter[0] / qor::kMsPerDay;
        size_t missing = 0;
        for (size_t i = 1; i < counter.size(); ++i) {
            EXPECT_GT(counter[i], counter[i - 1]) << "a frame repeated or out of order at sample " << i;
            EXPECT_NEAR(times[i], qorsim::FrameTime(start, 1.0, static_cast<uint64_t>(counter[i])), 1e-9)
                << i;
            if (counter[i] > counter[i - 1] + 1)
                missing += static_cast<size_t>(counter[i] - counter[i - 1] - 1);
        }
        return missing;
    }
    // The ring copy's log lines, but for those that say frames were lost while the copy was held longer than
    // the ring holds (a loaded machine), with those apart, and with them the read cycle's that say a monitor
    // data file was written again before it was read (the self-timed connection has no ring: the file feeds it).
    std::pair<std::string, std::string> copyLogLines() const {
        std::pair<std::string, std::string> said;
        std::istringstream log(FolderFilesText(scratch_.path() / "log"));
        for (std::string line; std::getline(log, line);) {
            if (line.find("RamOnlineCopy") != std::string::npos)
                (line.find("the copy was held for") != std::string::npos ? said.second : said.first) +=
                    line + "\n";
            else if (line.find("written over before they were read") != std::string::npos)
                said.second += line + "\n";
        }
        return said;
    }
    // The request file lists each channel under its connection's number and its place in the server's table,
    // which the server serves it by (here the places are the numbers).
    static void expectRequestInTheServersPlaces() {
        std::ifstream file(qor::MonitorRequestFileName, std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        const auto items = qor::DecodeMonitorRequest(image.data(), image.size());
        ASSERT_TRUE(items.has_value());
        ASSERT_FALSE(items->empty());
        for (const qor::TMonItem& item : *items) EXPECT_EQ(item.tag, item.port) << "channel " << item.No;
    }
    // The counter's curve takes samples the server wrote after this moment's newest.
    static bool goesOnReceiving() {
        const double before = newestTime(1);
        return WaitFor([before] { return newestTime(1) > before + 500 / qor::kMsPerDay; });
    }
};

TEST_F(LiveConnectionDelete, TheLiveRoadReadsTheServersTableAcrossTheEdits) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount == 2 && qor::Connections[1].Number == 1);
    ASSERT_EQ(qor::SamplesPerMap, 2000);
    showChannel(2, 1);  // area 1: the counter of connection 2
    showFourChannelsAndMonitor(*window_);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestTime(1) > 0; }));

    qor::TForm5* tree = window_->SignalTreeWindow();
    ASSERT_NE(tree, nullptr);
    mainTree(*tree).Select(connectionNode(*tree, 0));
    boxes_.questions.plan(qor::TAnswer::Yes);
    tree->MenuItem("DeleteConnection2")->trigger();
    ASSERT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::SamplesPerMap, 100) << "the edited table's own rings";
    EXPECT_EQ(qor::CurveSlots[1][1].ConnectionIndex, 1) << "the other connection moved one place up";
    for (int area = 2; area <= 5; ++area)
        EXPECT_EQ(qor::CurveSlots[area][1].ConnectionIndex, 0) << "the deleted connection's curves note none";
    EXPECT_TRUE(goesOnReceiving()) << "no new samples after the delete";
    // A server that restarts takes the request file away; the client writes it again.
    ASSERT_TRUE(std::filesystem::remove(qor::MonitorRequestFileName));
    ASSERT_TRUE(WaitFor([] { return std::filesystem::exists(qor::MonitorRequestFileName); }));
    expectRequestInTheServersPlaces();

    mainTree(*tree).Select(connectionNode(*tree, 0));
    bool confirmed = false;
    QTimer::singleShot(0, [&confirmed] {
        auto* dialog = qobject_cast<qor::TfmConnection*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        qor::TConnectionFields fields = dialog->FieldsFromControls();
        fields.Kind = "21";  // a kind that sets the base period, faster than the server's
        fields.TimeBase = "0.5";
        dialog->ShowFields(fields);
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        confirmed = !dialog->isVisible();
        if (!confirmed) dialog->reject();
    });
    tree->MenuItem("InsertConnection1")->trigger();
    ASSERT_TRUE(confirmed) << "the connection window did not take the faster connection";
    ASSERT_EQ(qor::ConnectionCount, 2);
    EXPECT_EQ(qor::BasePeriodMs, 0.5) << "the edited table's own base period";
    EXPECT_EQ(qor::CurveSlots[1][1].ConnectionIndex, 2) << "the other connection moved one place down";
    EXPECT_TRUE(goesOnReceiving()) << "no new samples after the insert";

    // Every frame once: none lost but those a copy held past the ring's length lost and said.
    const auto [copyLines, heldLines] = copyLogLines();
    EXPECT_EQ(copyLines, "");
    if (framesMissing() > 0) {
        EXPECT_NE(heldLines, "") << "frames lost without a line";
    }
    EXPECT_TRUE(qor::MonitoringOn);
}

// Connections inserted before the first one or the first one deleted, then monitoring switched off and on:
// the switch-on loads the server's table again, which still has the deleted connection at its old place and
// none inserted. Neither the edits nor the switch-off is a step of the server's clock: no step is told, and
// every curve keeps the history it had. So too after a server that was started anew and stepped its clock
// before the edits (its step told then, once), with the delete saved into the server folder's Config.csv
// while the server records on, on the monitor-file road of a server without shared memory, and with a
// switch-on whose panel part lasts until the live road took a block (before, the switch-on loaded the
// server's table only after that: the road read the server's rings by the edited table's places and length).
struct TEditsAcrossASwitchOff {
    const char* Name;
    bool RestartedWithAStep;  // the server started anew before the edits, its clock stepped 30 s forward
    bool InsertBefore;        // a connection inserted before connection 1
    bool DeleteFirst;         // connection 1 deleted
    bool FileRoad;            // the server writes no shared memory: the monitor data file feeds the cycle
    // The panel's part of the switch-on lasts until the live road took a block (a busy machine's repaint).
    bool SlowPanelStart = false;
    // The delete saved into the server folder's Config.csv at once, the server left recording.
    bool Saved = false;
};

void PrintTo(const TEditsAcrossASwitchOff& edits, std::ostream* out) {
    *out << edits.Name;
}

// The program's panel hooks, whose start of the live view lasts until the live road took a block of
// connection 2 since the switch-on, as the panel's wait for the data and its repaint last on a busy machine.
// (Only where the rings feed the road: the monitor data file brings no block before the switch-on wrote its
// request, after the panel's start.)
class SlowPanelStart : public qor::CurvePanelHooks {
public:
    SlowPanelStart(qor::CurvePanelHooks& program, std::function<bool()> blockTaken)
        : program_(program), blockTaken_(std::move(blockTaken)) {}
    void allRefresh() override { program_.allRefresh(); }
    void startOnline() override {
        program_.startOnline();
        WaitFor(blockTaken_);
    }
    void refreshOnline() override { program_.refreshOnline(); }
    void cursorStatistics() override { program_.cursorStatistics(); }
    void fillStatGrid() override { program_.fillStatGrid(); }
    void drawAreaCaption(int area) override { program_.drawAreaCaption(area); }
    void composeView(bool flag) override { program_.composeView(flag); }
    void showTimeBase() override { program_.showTimeBase(); }
    void clearDragTip() override { program_.clearDragTip(); }
    void computeAreaTransforms(int area) override { program_.computeAreaTransforms(area); }
    bool checkAnalysisFileVersion(const std::string& fileName, qor::TOwnerWindow owner,
                                  const std::string& callerTag) override {
        return program_.checkAnalysisFileVersion(fileName, owner, callerTag);
    }
    void loadAnalysisFile(const std::string& fileName, qor::TOwnerWindow owner,
                          const std::string& callerTag) override {
        program_.loadAnalysisFile(fileName, owner, callerTag);
    }
    void setWaitCursor(bool waiting) override { program_.setWaitCursor(waiting); }
    void selectArea(int area) override { program_.selectArea(area); }

private:
    qor::CurvePanelHooks& program_;
    std::function<bool()> blockTaken_;
};

class LiveConnectionEditsAcrossASwitchOff : public LiveConnectionEdit,
                                            public ::testing::WithParamInterface<TEditsAcrossASwitchOff> {
protected:
    QStringList simulatorConnections() const override {
        QStringList arguments{"--connection", "1:32:1", "--connection", "2:8:2"};
        if (GetParam().FileRoad) arguments << "--no-shared-memory";
        return arguments;
    }
    // The oldest sample time of the curve of area `area`, slot 1; 0 while it has none.
    static double oldestTime(int area) {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[area][1].BufferIndex;
        if (buffer <= 0 || static_cast<size_t>(buffer) >= qor::CurveTimes.size()) return 0;
        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer)];
        return times.empty() ? 0 : times.front();
    }
    static std::string FileText(const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::string stepLines() const {
        std::string said;
        std::istringstream log(FolderFilesText(scratch_.path() / "log"));
        for (std::string line; std::getline(log, line);)
            if (line.find("OnlineTimeLine") != std::string::npos) said += line + "\n";
        return said;
    }
    // The server killed and started anew over the objects it left, its clock stepped 30 s forward 2 s into
    // the new run; back once both curves took the new run's samples past the step.
    void restartWithAStep() {
        const double before = newestTime(2);
        simulator_.Kill();
        QStringList arguments = simulatorConnections();
        arguments << "--clock-step"
                  << "2:30";
        ASSERT_TRUE(
            simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(), arguments))
            << simulator_.Output;
        ASSERT_TRUE(simulator_.WaitForOutput("clock stepped"));
        const double past = before + 31000 / qor::kMsPerDay;
        ASSERT_TRUE(WaitFor([past] { return newestTime(1) > past && newestTime(2) > past; }))
            << "the curves did not follow the new run past its step";
    }
    // The signal tree's "Insert connection" before the first connection, its proposal confirmed.
    void insertBeforeTheFirst(qor::TForm5& tree) {
        const int count = qor::ConnectionCount;
        mainTree(tree).Select(connectionNode(tree, 0));
        ASSERT_TRUE(InsertConnectionBeforeTheSelected(tree)) << "the connection window did not take its proposal";
        ASSERT_EQ(qor::ConnectionCount, count + 1);
        ASSERT_EQ(qor::Connections[2].Number, 1);
    }
    // The signal tree's "Delete connection" on connection 1, confirmed; or its "Delete this connection and
    // save all to Config.csv", the server left recording with its old configuration.
    void deleteTheFirst(qor::TForm5& tree, bool saved) {
        const int count = qor::ConnectionCount;
        const std::filesystem::path served = scratch_.path() / "Config.csv";
        const std::string before = FileText(served);
        mainTree(tree).Select(connectionNode(tree, qor::FindConnectionIndex(1) - 1));
        boxes_.questions.plan(qor::TAnswer::Yes);
        if (saved) boxes_.questions.plan(qor::TAnswer::No);  // the server not ended
        tree.MenuItem(saved ? "DeletethisconnectionandsavealltoConfigcsv1" : "DeleteConnection2")->trigger();
        if (saved) {
            EXPECT_NE(FileText(served), before) << "nothing saved";
        }
        ASSERT_EQ(qor::ConnectionCount, count - 1);
        ASSERT_EQ(qor::FindConnectionIndex(1), 0);
        ASSERT_EQ(qor::Connections[qor::ConnectionCount].Number, 2);
    }
};

TEST_P(LiveConnectionEditsAcrossASwitchOff, NoStepIsToldAndTheCurvesKeepTheirHistory) {
    const TEditsAcrossASwitchOff& edits = GetParam();
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount == 2 && qor::Connections[1].Number == 1);
    // As the operator had them: both connections, some channels in two areas, two curves in an area.
    showChannel(1, 1);  // area 1: connection 1
    showChannel(2, 1);  // area 2: connection 2
    showChannel(1, 28, 1);
    showChannel(1, 2);
    showChannel(1, 24, 3);
    for (const int16_t channel : {3, 4, 32, 28, 24, 3}) showChannel(1, channel);
    showChannel(2, 6);
    window_->Panel1()->AllRefresh();
    qor::ToggleMonitoringSwitch();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestTime(1) > 0 && newestTime(2) > 0; }));
    if (edits.RestartedWithAStep) restartWithAStep();
    if (HasFatalFailure()) return;
    // What was told before the edits (the restart's step, once) stays all that is told.
    const std::string toldBefore = stepLines();

    qor::TForm5* tree = window_->SignalTreeWindow();
    ASSERT_NE(tree, nullptr);
    if (edits.InsertBefore) insertBeforeTheFirst(*tree);
    if (HasFatalFailure()) return;
    if (edits.DeleteFirst) deleteTheFirst(*tree, edits.Saved);
    if (HasFatalFailure()) return;

    // Longer than the slack of the time lines, while connection 2 goes on.
    const double before = newestTime(2);
    ASSERT_TRUE(WaitFor([before] { return newestTime(2) > before + 5000 / qor::kMsPerDay; }));
    const double shownBeforeOff[] = {0, newestTime(1), newestTime(2)};
    qor::ToggleMonitoringSwitch();
    ASSERT_FALSE(qor::MonitoringOn);
    LetTimePass(3000);
    qor::CurvePanelHooks& program = qor::CurvePanelHooksInUse();
    SlowPanelStart slow(program, [newest = shownBeforeOff[2]] { return newestTime(2) > newest; });
    if (edits.SlowPanelStart) qor::SetCurvePanelHooks(&slow);
    qor::ToggleMonitoringSwitch();
    qor::SetCurvePanelHooks(&program);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_EQ(qor::Connections[1].Number, 1) << "the switch-on loads the server's table";

    for (int area = 1; area <= 2; ++area) {
        const double newest = newestTime(area);
        EXPECT_TRUE(WaitFor([area, newest] { return newestTime(area) > newest + 1000 / qor::kMsPerDay; }))
            << "no new samples in area " << area << " after the switch-on";
        EXPECT_LE(oldestTime(area), shownBeforeOff[area]) << "area " << area << " lost its history";
    }
    EXPECT_EQ(stepLines(), toldBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, LiveConnectionEditsAcrossASwitchOff,
    ::testing::Values(TEditsAcrossASwitchOff{"InsertBeforeAndDelete", false, true, true, false, false},
                      TEditsAcrossASwitchOff{"InsertBefore", false, true, false, false, true},
                      TEditsAcrossASwitchOff{"StepThenDelete", true, false, true, false, true},
                      TEditsAcrossASwitchOff{"StepThenInsertBeforeAndDelete", true, true, true, false, true},
                      TEditsAcrossASwitchOff{"StepThenDeleteSaved", true, false, true, false, true, true},
                      TEditsAcrossASwitchOff{"FileRoadStepThenInsertBeforeAndDelete", true, true, true,
                                             true}),
    [](const ::testing::TestParamInfo<TEditsAcrossASwitchOff>& info) {
        return std::string(info.param.Name);
    });

}  // namespace
}  // namespace qortest::app
