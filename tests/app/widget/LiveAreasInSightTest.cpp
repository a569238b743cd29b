// The live view draws the areas its window shows: an area scrolled out of sight is passed over by the
// rounds, and drawn when its rows come into sight or the whole picture is read (the clipboard, reports,
// printing), as a whole drawing of the view's window of then would draw it. The main window is started with
// the program's start-up code and follows the recording-server simulator.
#include <QCoreApplication>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

#include "SimulatorMonitoring.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/LiveAreasInSight.h"
#include "curves/drawing/LivePlotLayer.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/panel/PanelA.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"

namespace qortest::app {
namespace {

constexpr int kAreas = 16;
// An area below the window's first screen of the panel, and not the selected one (the last shown is).
constexpr int kLow = kAreas - 1;

class LiveAreasInSight : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    void SetUp() override {
        SimulatorMainWindow::SetUp();
        if (HasFatalFailure()) return;
        window_ = std::make_unique<qor::TForm1>(options());
        showMainWindowAndWait(*window_);
    }

    QScrollBar& scrollBar() const { return *window_->Frame21()->verticalScrollBar(); }

    // Scrolled to the top, until the rounds pass over the low area again (a round after the scroll) and the
    // view has moved on by some columns since.
    void scrollToTheTop() {
        scrollBar().setValue(0);
        QCoreApplication::processEvents();
        ASSERT_TRUE(WaitFor([] {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            return qor::AreaLacksRounds(kLow) && !qor::AreaLacksRounds(1);
        }));
        double begin = 0;
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            begin = qor::ViewBeginTime;
        }
        ASSERT_TRUE(WaitFor([&] {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            return (qor::ViewBeginTime - begin) * qor::kMsPerDay > 5 * qor::TimeBase;
        }));
    }

    // The area's picture and strip in the panel.
    static QRect areaPlace(int area) {
        return qor::AreaRows(area, qor::PanelWidth)
            .intersected(QRect(0, 0, qor::PanelWidth, qor::PanelHeight));
    }
};

TEST_F(LiveAreasInSight, AnAreaScrolledIntoSightOrReadWholeShowsWhatAWholeDrawingShows) {
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    for (int area = 1; area <= kAreas; ++area) showChannel(1, static_cast<int16_t>((area - 1) % 8 + 1));
    window_->Panel1()->AllRefresh();
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 500; }));
    ASSERT_GT(qor::AreaTops[kLow], window_->Frame21()->viewport()->height());  // below the first screen
    scrollToTheTop();
    if (HasFatalFailure()) return;

    // The rounds go on drawing the first area and leave the low one's picture as it was.
    qint64 firstKey = 0;
    qint64 lowKey = 0;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        firstKey = qor::AreaImages[1].cacheKey();
        lowKey = qor::AreaImages[kLow].cacheKey();
    }
    EXPECT_TRUE(WaitFor([&] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::AreaImages[1].cacheKey() != firstKey;
    }));
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_EQ(qor::AreaImages[kLow].cacheKey(), lowKey);
    }

    qor::TPanelA& panel = *window_->Panel1();
    const struct {
        const char* Road;
        std::function<QImage(const QRect&)> Picture;  // the low area's place as the road shows it (the
                                                      // window: with the area's controls over it)
    } roads[] = {
        {"read whole", [](const QRect& place) { return qor::WholePanelPicture().copy(place); }},
        {"scrolled into sight",
         [&](const QRect& place) {
             scrollBar().setValue(scrollBar().maximum());
             EXPECT_TRUE(panel.visibleRegion().boundingRect().intersects(place));
             return panel.grab(place).toImage();
         }},
    };
    for (const auto& road : roads) {
        scrollToTheTop();
        if (HasFatalFailure()) return;
        // The rounds wait meanwhile: the road and the whole drawing see the same samples and window.
        const qor::TCurveDataLock lock = qor::LockCurveData();
        ASSERT_TRUE(qor::AreaLacksRounds(kLow)) << road.Road;
        const QRect place = areaPlace(kLow);
        const QImage stale = qor::AreaImages[kLow].copy();
        const QImage shown = road.Picture(place).convertToFormat(QImage::Format_RGB32);
        EXPECT_FALSE(qor::AreaLacksRounds(kLow)) << road.Road;

        // A whole drawing of the same window, on a fresh picture, with its caption, and composed.
        qor::AreaImages[kLow] = QImage();
        qor::ForgetLivePlotLayer(kLow);
        qor::DrawAreasRealtime();
        qor::DrawAreaCaption(kLow);
        ASSERT_FALSE(qor::AreaImages[kLow] == stale) << road.Road;  // the rounds moved on since it was drawn
        qor::ComposePanel(false);
        const QImage whole = road.Picture(place).convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(shown == whole) << road.Road;
    }
}

}  // namespace
}  // namespace qortest::app
