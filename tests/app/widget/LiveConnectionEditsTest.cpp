// A connection inserted into the configuration while monitoring runs, as the operator does it: the main
// window made by the start-up code against the recording-server simulator, four channels of its connection
// shown and monitoring switched on with its menu item, then the signal tree's "Insert connection" before the
// shown connection, confirmed. The shown connection moves one place down the table; its curves note its new
// place and go on receiving its samples. And a shown connection deleted the same way.
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConnectionEditor.h"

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
    static qor::TTreeNode* connectionNode(qor::TForm5& tree, int k) {
        for (const auto& node : mainTree(tree).Root()->Children)
            if (node->Level() == 1 && k-- == 0) return node.get();
        return nullptr;
    }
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
    bool confirmed = false;
    QTimer::singleShot(0, [&confirmed] {
        auto* dialog = qobject_cast<qor::TfmConnection*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        dialog->findChild<QPushButton*>("BitBtn1")->click();
        confirmed = !dialog->isVisible();
        if (!confirmed) dialog->reject();
    });
    tree->MenuItem("InsertConnection1")->trigger();
    ASSERT_TRUE(confirmed) << "the connection window did not take its proposal";
    ASSERT_EQ(qor::ConnectionCount, 2);
    ASSERT_EQ(qor::Connections[2].Number, 1) << "the shown connection moved one place down";
    for (int area = 1; area <= 4; ++area) EXPECT_EQ(qor::CurveSlots[area][1].ConnectionIndex, 2) << area;

    const double before = newestTime(1);
    EXPECT_TRUE(WaitFor([before] { return newestTime(1) > before; }))
        << "no new samples for the shown channels after the insert";
    EXPECT_TRUE(qor::MonitoringOn);
}

// The shown connection, which sets the base period, is deleted in the signal tree while monitoring runs; the
// other one (a self-timed kind, which sets none) stays shown. The server goes on writing rings of the length it
// derived from its own table (2000 frames at 1 ms): the configuration the copy reads keeps that length, where
// the edited table alone would give rings of 100 frames ("announcement skipped ... ring of 100"). The curves
// note the places of their connections in the edited table.
class LiveConnectionDelete : public LiveConnectionEdit {
protected:
    QStringList simulatorConnections() const override {
        return {"--connection", "1:8:1", "--connection", "2:8:1:0"};
    }
};

TEST_F(LiveConnectionDelete, TheRingsKeepTheServersLengthAndTheCurvesTheirConnectionsPlaces) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount == 2 && qor::Connections[1].Number == 1);
    const int32_t ringFrames = qor::SamplesPerMap;
    ASSERT_EQ(ringFrames, 2000);
    showChannel(2, 1);  // area 1
    showFourChannelsAndMonitor(*window_);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestTime(2) > 0; }));

    qor::TForm5* tree = window_->SignalTreeWindow();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(connectionNode(*tree, 0), nullptr);
    mainTree(*tree).Select(connectionNode(*tree, 0));
    boxes_.questions.plan(qor::TAnswer::Yes);
    tree->MenuItem("DeleteConnection2")->trigger();
    ASSERT_EQ(qor::ConnectionCount, 1);
    EXPECT_EQ(qor::PublishedConfiguration()->SamplesPerMap, ringFrames);
    EXPECT_EQ(qor::CurveSlots[1][1].ConnectionIndex, 1) << "the other connection moved one place up";
    for (int area = 2; area <= 5; ++area)
        EXPECT_EQ(qor::CurveSlots[area][1].ConnectionIndex, 0) << "the deleted connection's curves note none";
    EXPECT_TRUE(qor::MonitoringOn);
}

}  // namespace
}  // namespace qortest::app
