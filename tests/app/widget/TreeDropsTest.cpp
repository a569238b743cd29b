// Signals from the tree reach the panel in the running program: dropped or double-clicked onto an empty
// panel (at start and after a new analysis) they make curves, the server's request file is written anew
// after every addition, the signals of one drop on a legend row share one Y scale, and a drop larger than
// its area's room adds what fits and tells the rest.
#include <QAction>
#include <QScrollArea>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "signals/PickedSignals.h"
#include "signals/TreeSelection.h"

namespace qortest::app {
namespace {

const double kDropFileStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

class TreeDrops : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        startMainWindow({QString::fromStdString(writeSimulation(kDropFileStart, 2000))});
        qor::PanelCommands.UpdateMonitorRequestFile = [this] { ++requestFileWrites_; };
    }
    // The middle of the empty face of the panel's frame, in window coordinates.
    QPoint frameCentre() const {
        QWidget* viewport = window_->Frame21()->viewport();
        return viewport->mapTo(window_.get(), viewport->rect().center());
    }

    // `count` signals marked as the tree's marking leaves them (the drag tip's rows and SelectedSignals):
    // channel 1, 2, .. of the first connection, over again after its last (a marking over many connections).
    void markSignals(int count) {
        qor::TTreeNode* connection = OpenFirstConnection(*window_);
        ASSERT_NE(connection, nullptr);
        qor::ClearTreeSelection();
        for (int i = 0; i < count; ++i) {
            const qor::TTreeNode* node = connection->Children[static_cast<size_t>(i) % connection->Children.size()].get();
            qor::NodeToVarSelect(node, &qor::SelectedSignals.emplace_back(), false, 0, false);
            qor::DragTipRows.push_back({node->Text, 1});
        }
    }
    // The middle of area 1's plot, in window coordinates.
    QPoint insideArea1() const {
        const QPoint onPanel(qor::AreaColumnLefts[1] + qor::AreaColumnWidth / 2,
                             qor::AreaBottoms[1] - qor::AreaSettings[1].AreaHeight / 4);
        return window_->Panel1()->mapTo(window_.get(), onPanel);
    }

    int requestFileWrites_ = 0;
};

TEST_F(TreeDrops, EmptyPanelTakesDropsAndDoubleClicks) {
    for (const bool afterNewAnalysis : {false, true}) {
        SCOPED_TRACE(afterNewAnalysis ? "after a new analysis" : "at start");
        if (afterNewAnalysis) window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
        ASSERT_EQ(qor::AreaCount, 0);
        const int writes = requestFileWrites_;
        MarkChannels(*window_, 2, 4);
        ASSERT_TRUE(DropMarkedAt(*window_, frameCentre()));
        ASSERT_EQ(qor::AreaCount, 1);
        EXPECT_EQ(qor::AreaCurveCounts[1], 3);
        EXPECT_EQ(requestFileWrites_, writes + 1);

        DoubleClickChannels(*window_, {5});
        EXPECT_EQ(qor::AreaCount, 2);
        EXPECT_EQ(qor::CurveSlots[2][1].ChannelNumber, 5);
        EXPECT_EQ(requestFileWrites_, writes + 2);
    }
}

// Three number signals dropped on the upper half of area 1's first legend row go before it, in their
// marking order, and all take the scale of the curve that was there.
TEST_F(TreeDrops, SignalsDroppedOnALegendRowShareItsScale) {
    DoubleClickChannels(*window_, {6});
    ASSERT_EQ(qor::AreaCount, 1);
    const int16_t scale = qor::CurveSlots[1][1].CurveNumber;
    const qor::TLegendRowRect& row = qor::LegendRowRects[1][1];
    const QPoint onRow((row[0] + row[2]) / 2, (row[1] + row[3]) / 2);
    MarkChannels(*window_, 2, 4);
    ASSERT_TRUE(DropMarkedAt(*window_, window_->Panel1()->mapTo(window_.get(), onRow)));
    ASSERT_EQ(qor::AreaCount, 1);
    ASSERT_EQ(qor::AreaCurveCounts[1], 4);
    for (int slot = 1; slot <= 4; ++slot) {
        EXPECT_EQ(qor::CurveSlots[1][slot].ChannelNumber, slot < 4 ? slot + 1 : 6) << slot;
        EXPECT_EQ(qor::CurveSlots[1][slot].CurveNumber, scale) << slot;
    }
}

// A drop larger than its area's room (116 curves) adds the signals that fit, the first ones of the marking,
// shows the limit message once with how many were left out, and leaves nothing set that stops the next drop.
TEST_F(TreeDrops, ADropLargerThanItsAreaAddsWhatFitsAndTellsTheRest) {
    struct Case {
        int Held;     // curves area 1 holds before the drop
        int Dropped;  // signals dropped onto it (onto the empty panel when it holds none)
    };
    for (const Case c : {Case{0, 117}, Case{0, 137}, Case{0, 200}, Case{47, 100}, Case{40, 80}}) {
        SCOPED_TRACE(std::to_string(c.Dropped) + " onto " + std::to_string(c.Held));
        window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
        if (c.Held > 0) {
            markSignals(c.Held);
            ASSERT_TRUE(DropMarkedAt(*window_, frameCentre()));
            ASSERT_EQ(qor::AreaCurveCounts[1], c.Held);
        }
        boxes_.boxes.clear();
        markSignals(c.Dropped);
        ASSERT_TRUE(DropMarkedAt(*window_, c.Held > 0 ? insideArea1() : frameCentre()));
        EXPECT_EQ(qor::AreaCount, 1);
        EXPECT_EQ(qor::AreaCurveCounts[1], qor::kSlotsPerArea);
        for (int slot = 1; slot <= qor::kSlotsPerArea && c.Held == 0; ++slot)
            ASSERT_EQ(qor::CurveSlots[1][slot].ChannelNumber, (slot - 1) % qor::kSimulationChannelCount + 1)
                << "slot " << slot << ": the first signals of the marking, in its order";
        ASSERT_EQ(boxes_.boxes.size(), 1u);
        EXPECT_EQ(boxes_.boxes[0].Caption, "System information");
        EXPECT_EQ(boxes_.boxes[0].Text, qor::CurveLimitMessage() + "\r\r" +
                                            std::to_string(c.Held + c.Dropped - qor::kSlotsPerArea) +
                                            " of the signals were not added.");
        EXPECT_TRUE(qor::DragTipRows.empty());
        EXPECT_TRUE(qor::SelectedSignals.empty());
        EXPECT_FALSE(qor::CurveLoadBusy);

        // The next drop that fits is taken whole, without a message: onto the same view and after a new one.
        for (const bool newView : {false, true}) {
            if (newView) window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
            const int areas = qor::AreaCount;
            markSignals(3);
            const QPoint below = window_->Panel1()->mapTo(
                window_.get(), QPoint(qor::AreaColumnLefts[1] + 20, qor::AreaBottoms[1] + qor::kTimeStripHeight / 2));
            ASSERT_TRUE(DropMarkedAt(*window_, newView ? frameCentre() : below));
            EXPECT_EQ(qor::AreaCount, areas + 1) << newView;
            EXPECT_EQ(qor::AreaCurveCounts[newView ? 1 : 2], 3) << newView;
        }
        EXPECT_EQ(boxes_.boxes.size(), 1u);
    }
}

}  // namespace
}  // namespace qortest::app
