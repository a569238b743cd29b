// Signals from the tree reach the panel in the running program: dropped or double-clicked onto an empty
// panel (at start and after a new analysis) they make curves, the server's request file is written anew
// after every addition, and the signals of one drop on a legend row share one Y scale.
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
#include "model/DateTime.h"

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

}  // namespace
}  // namespace qortest::app
