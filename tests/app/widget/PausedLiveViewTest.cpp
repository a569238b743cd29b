// A live view the operator paused stands still while the rounds go on reading the server: its scales and
// its Navigator stay until the operator moves it, and its pictures stay once the history kept no longer
// reaches back to its window. The window is started with the program's start-up code and follows the
// recording-server simulator.
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SimulatorMonitoring.h"
#include "UserStateWalk.h"
#include "app/MainCommandMenus.h"
#include "app/shell/ReportJobNotice.h"
#include "app/widget/MainWindowShow.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

class PausedLiveView : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    void SetUp() override {
        SimulatorMainWindow::SetUp();
        if (HasFatalFailure()) return;
        window_ = std::make_unique<qor::TForm1>(options());
        showMainWindowAndWait(*window_);
    }
    void TearDown() override {
        qor::OnlineTimeSpan = onlineSpan_;
        SimulatorMainWindow::TearDown();
    }

    // Monitoring on, the counter and a sine shown, until the counter has samples; then paused with the
    // play menu's item, as the operator pauses.
    void pausedLiveView() {
        switchMonitoring();
        ASSERT_TRUE(qor::MonitoringOn);
        showChannel(1, 1);
        showChannel(1, 3);
        window_->Panel1()->AllRefresh();
        ASSERT_TRUE(WaitFor([] { return counterSamples() > 500; }));
        window_->CommandMenus()->Action("Stopplay1")->trigger();
        QCoreApplication::processEvents();
        ASSERT_TRUE(qor::ViewPaused);
    }

    // A short history kept, set once the paused window was drawn while its samples were all kept: the window
    // falls out of it within seconds. (Set before, a slow machine could draw the paused window only after it had
    // left the history, and rightly show nothing and say why.)
    static void keepShortHistory() { qor::OnlineTimeSpan = 2000; }

    // The statistics window's tab switched there and back, which draws every area anew.
    static void switchStatisticsTab() {
        QTabWidget& tabs = *qor::frmSingalGrid->PageControl1();
        const int shown = tabs.currentIndex();
        tabs.setCurrentIndex(shown == 1 ? 0 : 1);
        QCoreApplication::processEvents();
        tabs.setCurrentIndex(shown);
        QCoreApplication::processEvents();
    }

    // The counter's display range (its Y labels), under the curve data lock.
    static std::pair<double, double> counterScale() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const qor::TCurveBufferInfo& buffer = qor::CurveBufferInfos[qor::CurveSlots[1][1].BufferIndex];
        return {buffer.DisplayMin, buffer.DisplayMax};
    }

    static double newestCounterStamp() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        return times.empty() ? -HUGE_VAL : times.back();
    }

    static QImage panelPicture() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::PanelBackBuffer.copy();
    }

    const double onlineSpan_ = qor::OnlineTimeSpan;
};

// The counter rises with every sample: where the rounds add samples to the paused window, a scale taken
// anew at each drawing would climb.
TEST_F(PausedLiveView, KeepsItsScalesAndNavigatorUntilTheOperatorMovesIt) {
    ASSERT_NO_FATAL_FAILURE(pausedLiveView());
    // The window placed past the newest sample, as it lies while the server's stamps lag this machine's
    // clock: the rounds fill its end from now on.
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const double shift = newestCounterStamp() + 0.5 / 86400 - qor::ViewEndTime;
        qor::ViewBeginTime += shift;
        qor::ViewEndTime += shift;
    }
    ASSERT_GT(qor::ViewEndTime, newestCounterStamp());
    ASSERT_TRUE(qor::ViewPaused);
    window_->Panel1()->AllRefresh();
    const std::pair<double, double> scale = counterScale();
    const QImage navigator = NavigatorShot();
    const double windowEnd = qor::ViewEndTime;
    ASSERT_TRUE(WaitFor([windowEnd] { return newestCounterStamp() > windowEnd; }));
    switchStatisticsTab();
    EXPECT_EQ(counterScale(), scale) << "the labels moved while the view stood still";
    const QImage navigatorAfter = NavigatorShot();
    EXPECT_TRUE(navigatorAfter == navigator) << DifferingPixels(navigator, navigatorAfter);

    // Moved back (as a drag of the Navigator's frame moves it): the counter is scaled over the window it
    // shows now.
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        qor::ViewBeginTime -= 0.3 / 86400;
        qor::ViewEndTime -= 0.3 / 86400;
    }
    window_->Panel1()->AllRefresh();
    EXPECT_NE(counterScale(), scale) << "still the scale of the window before the move";
}

// With a short history kept the paused window falls out of it within seconds; a redraw then keeps what the
// areas showed rather than drawing them empty.
TEST_F(PausedLiveView, KeepsItsPicturesOnceItsWindowLeftTheHistoryKept) {
    ASSERT_NO_FATAL_FAILURE(pausedLiveView());
    WaitForPausedWindowFilled(*window_);
    window_->Panel1()->AllRefresh();
    keepShortHistory();
    const QImage before = panelPicture();
    const double windowEnd = qor::ViewEndTime;
    ASSERT_TRUE(WaitFor([windowEnd] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        return !times.empty() && times.front() > windowEnd;
    }));
    switchStatisticsTab();
    window_->Panel1()->AllRefresh();
    const QImage after = panelPicture();
    EXPECT_TRUE(after == before) << DifferingPixels(before, after);
    before.save(QString::fromStdString((artifactDir() / "paused-window-in-history.png").string()));
    after.save(QString::fromStdString((artifactDir() / "paused-window-out-of-history.png").string()));
}

// Moved back before the history kept, the paused view has nothing to draw: the notice line says why, in the
// shown language, while the window stays where the operator put it. A window that left the history while it
// stood still keeps its pictures and needs no word; the line goes once the view follows the plant again.
TEST_F(PausedLiveView, ANoticeTellsWhyAWindowBeforeTheHistoryKeptShowsNoCurve) {
    ASSERT_NO_FATAL_FAILURE(pausedLiveView());
    WaitForPausedWindowFilled(*window_);
    window_->Panel1()->AllRefresh();
    keepShortHistory();
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    const auto tableText = [](int16_t language) {
        return qor::toQString(qor::LangText(language, qor::LangSection::Label, 1406), language);
    };
    const double windowEnd = qor::ViewEndTime;
    ASSERT_TRUE(WaitFor([windowEnd] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        return !times.empty() && times.front() > windowEnd;
    }));
    LetTimePass(1500);
    EXPECT_EQ(told(), QString()) << "the areas still show what they drew";

    // A window's length back, as the operator steps back: no sample kept lies there.
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const double span = qor::ViewEndTime - qor::ViewBeginTime;
        qor::ViewBeginTime -= span;
        qor::ViewEndTime -= span;
    }
    window_->Panel1()->AllRefresh();
    const double begin = qor::ViewBeginTime;
    ASSERT_TRUE(WaitFor([&] { return told() == tableText(0); })) << told().toStdString();
    EXPECT_EQ(qor::ViewBeginTime, begin) << "the window stays where the operator put it";
    EXPECT_TRUE(qor::ViewPaused);

    QAction* traditional = window_->findChild<QAction*>(QStringLiteral("Chinese2"));
    ASSERT_NE(traditional, nullptr);
    traditional->trigger();
    EXPECT_TRUE(WaitFor([&] { return told() == tableText(2); })) << told().toStdString();
    window_->findChild<QAction*>(QStringLiteral("English1"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return told() == tableText(0); })) << told().toStdString();

    window_->CommandMenus()->Action("Stopplay1")->trigger();
    ASSERT_FALSE(qor::ViewPaused);
    EXPECT_TRUE(WaitFor([&] { return told().isEmpty(); })) << told().toStdString();
}

}  // namespace
}  // namespace qortest::app
