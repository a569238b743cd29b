// A connection inserted into the configuration while monitoring runs, as the operator does it: the main
// window made by the start-up code against the recording-server simulator, four channels of its connection
// shown and monitoring switched on with its menu item, then the signal tree's "Insert connection" before the
// shown connection, confirmed. The shown connection moves one place down the table; its curves go on
// receiving its samples.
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
#include "model/CurveModel.h"
#include "signals/SignalTreeNode.h"
#include "signals/SignalTreeWindow.h"
#include "signals/config/ConnectionEditor.h"

namespace qortest::app {
namespace {

class LiveConnectionInsert : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    // The newest sample time of the counter's curve (area 1); 0 while it has none.
    static double newestCounterTime() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        if (buffer <= 0 || static_cast<size_t>(buffer) >= qor::CurveTimes.size()) return 0;
        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer)];
        return times.empty() ? 0 : times.back();
    }
};

TEST_F(LiveConnectionInsert, TheShownChannelsGoOnReceivingTheirSamples) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    showFourChannelsAndMonitor(*window_);
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestCounterTime() > 0; }));

    qor::TForm5* tree = window_->SignalTreeWindow();
    ASSERT_NE(tree, nullptr);
    qor::TSignalTree& main = tree->TreeOfPage(0);
    qor::TTreeNode* shown = nullptr;
    for (const auto& node : main.Root()->Children)
        if (node->Level() == 1 && shown == nullptr) shown = node.get();
    ASSERT_NE(shown, nullptr);
    main.Select(shown);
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

    const double before = newestCounterTime();
    EXPECT_TRUE(WaitFor([before] { return newestCounterTime() > before; }))
        << "no new samples for the shown channels after the insert";
    EXPECT_TRUE(qor::MonitoringOn);
}

}  // namespace
}  // namespace qortest::app
