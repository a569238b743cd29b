// A signal dropped from the tree while monitoring runs, when it is shown already further down the panel: the
// new curve takes the channel's history, and the curve shown before keeps it. The main window is started
// with the program's start-up code and follows the recording-server simulator.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>

#include "SimulatorMonitoring.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelState.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"

namespace qortest::app {
namespace {

class LiveTreeDrops : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    void SetUp() override {
        SimulatorMainWindow::SetUp();
        if (HasFatalFailure()) return;
        window_ = std::make_unique<qor::TForm1>(options());
        showMainWindowAndWait(*window_);
    }

    // The middle of area 1's plot, in window coordinates.
    QPoint insideArea1() const {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const QPoint onPanel(qor::AreaColumnLefts[1] + qor::AreaColumnWidth / 2,
                             qor::AreaBottoms[1] - qor::AreaSettings[1].AreaHeight / 4);
        return window_->Panel1()->mapTo(window_.get(), onPanel);
    }

    // The first stamp and the count of a slot's samples (0 and 0 while it holds none); under the curve data
    // lock.
    struct THistory {
        double First = 0;
        size_t Count = 0;
    };
    static THistory historyOf(int area, int slot) {
        const int buffer = qor::CurveSlots[area][slot].BufferIndex;
        if (!qor::IsValidBufferIndex(buffer) || qor::CurveTimes[static_cast<size_t>(buffer)].empty())
            return {};
        const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(buffer)];
        return {times.front(), times.size()};
    }
    static THistory lockedHistoryOf(int area, int slot) {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return historyOf(area, slot);
    }
};

TEST_F(LiveTreeDrops, AChannelShownAlreadyKeepsItsHistoryWhenDroppedIntoAnEarlierArea) {
    const struct {
        const char* Kind;
        int16_t Channel;
        int ShownIn;  // its area before the drop
    } cases[] = {{"bit", 4, 2}, {"number", 2, 3}};
    showChannel(1, 1);  // area 1: the counter, where the channels are dropped
    for (const auto& c : cases) showChannel(1, c.Channel);
    window_->Panel1()->AllRefresh();
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        ASSERT_TRUE(WaitFor([&] { return lockedHistoryOf(c.ShownIn, 1).Count > 1000; }));
        const THistory before = lockedHistoryOf(c.ShownIn, 1);
        int row = 0;
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            row = qor::AreaCurveCounts[1] + 1;
        }
        MarkChannels(*window_, c.Channel, c.Channel);
        ASSERT_TRUE(DropMarkedAt(*window_, insideArea1()));
        // The new curve took samples, and the rounds went on for a while.
        ASSERT_TRUE(WaitFor([&] { return lockedHistoryOf(1, row).Count > before.Count + 200; }));

        const qor::TCurveDataLock lock = qor::LockCurveData();
        ASSERT_EQ(qor::CurveSlots[1][row].ChannelNumber, c.Channel);
        const THistory shownBefore = historyOf(c.ShownIn, 1);
        const THistory dropped = historyOf(1, row);
        EXPECT_EQ(shownBefore.First, before.First) << "the curve shown before lost its history";
        EXPECT_EQ(dropped.First, before.First) << "the dropped curve lacks the channel's history";
        EXPECT_EQ(dropped.Count, shownBefore.Count);
    }
}

}  // namespace
}  // namespace qortest::app
