// End to end: the recording-server simulator runs as its own process, the client's main window switches
// monitoring on offscreen, and after a few seconds the curve buffers and the shown window hold the
// simulator's known signals; the composed panel is kept as a test artifact. Switching off pauses the view
// and holds the poll thread.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include "LiveGapPixels.h"
#include "PainterWarnings.h"
#include "PanelPixels.h"
#include "SimulatorMonitoring.h"
#include "app/AnalysisMenus.h"
#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/ServerFolderWindow.h"
#include "app/ToolButtonIcons.h"
#include "app/widget/MainWindowShow.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaAxes.h"
#include "curves/drawing/NavigatorPicture.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "datasources/CurveLoading.h"
#include "datasources/OnlineState.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "model/SafeParse.h"
#include "online/CommandEndpoints.h"

namespace qortest::app {
namespace {

// The signals of areas 2 to 4 (channels 2 to 4) against the counter of area 1 (channel 1), over the
// counter's samples from `first` on: the same stamps, and each value the one the simulator wrote for that
// frame. Each history is cut back to its window on a turn of its own, so the buffers hold the same newest
// samples but not as many older ones: they are compared from their ends. Under the curve data lock.
void expectChannelsFollowTheCounter(size_t first) {
    const int32_t counter = qor::CurveSlots[1][1].BufferIndex;
    const std::vector<float>& sequence = qor::CurveValues[counter];
    const std::vector<double>& times = qor::CurveTimes[counter];
    const size_t compared = sequence.size() - first;
    for (int16_t channel = 2; channel <= 4; ++channel) {
        const int32_t buffer = qor::CurveSlots[channel][1].BufferIndex;
        const std::vector<float>& values = qor::CurveValues[buffer];
        const std::vector<double>& channelTimes = qor::CurveTimes[buffer];
        ASSERT_GE(values.size(), compared) << channel;
        ASSERT_EQ(channelTimes.size(), values.size()) << channel;
        for (size_t back = 1; back <= compared; ++back) {
            const size_t i = sequence.size() - back;
            const size_t k = values.size() - back;
            ASSERT_EQ(channelTimes[k], times[i]) << channel << " " << i;
            ASSERT_EQ(values[k], qorsim::SampleValue(channel, static_cast<uint64_t>(sequence[i])))
                << channel << " " << i;
        }
    }
}

class OnlineMonitoring : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
};

TEST_F(OnlineMonitoring, TheCurvesFollowTheSimulatorAndTheSwitchEndsIt) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    // The deferred start read the server folder's configuration.
    ASSERT_GE(qor::ConnectionCount, 1);
    ASSERT_EQ(qor::Connections[1].Number, 1);
    showFourChannelsAndMonitor(window);
    EXPECT_TRUE(qor::MonitoringOn);
    EXPECT_FALSE(qor::ViewPaused);
    // Until the counter's samples span 30 % of the window (2 to 3 s on a quiet machine; longer on a loaded
    // one or under a sanitizer), then one more refresh draws them.
    const bool spanned = WaitFor(
        [] {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            const int counter = qor::CurveSlots[1][1].BufferIndex;
            if (counter < 1 || static_cast<size_t>(counter) >= qor::CurveTimes.size() ||
                qor::CurveTimes[counter].empty())
                return false;
            const double spanMs =
                (qor::CurveTimes[counter].back() - qor::CurveTimes[counter].front()) * qor::kMsPerDay;
            return spanMs >= 0.3 * qor::PlotWidth * qor::TimeBase;
        },
        30000);
    EXPECT_TRUE(spanned);
    // Until a refresh drew them all and the window ends close to the newest sample.
    EXPECT_TRUE(WaitFor([] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        for (int area = 1; area <= 4; ++area) {
            const QRgb color =
                qor::CurveColor(qor::CurveBufferInfos[qor::CurveSlots[area][1].BufferIndex]).rgb();
            if (PlotColumnsWith(qor::PanelBackBuffer, area, color) <= qor::PlotWidth / 4) return false;
        }
        return std::fabs(qor::DataEndTime - qor::ViewEndTime) * qor::kMsPerDay < 1000;
    }));

    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_TRUE(qor::RamOnlineActive);
        // The window spans PlotWidth x TimeBase and ends close to the newest sample.
        EXPECT_NEAR((qor::ViewEndTime - qor::ViewBeginTime) * qor::kMsPerDay, qor::PlotWidth * qor::TimeBase,
                    1);
        EXPECT_LT(std::fabs(qor::DataEndTime - qor::ViewEndTime) * qor::kMsPerDay, 1000);
        const int counter = qor::CurveSlots[1][1].BufferIndex;
        const std::vector<float>& sequence = qor::CurveValues[counter];
        const std::vector<double>& times = qor::CurveTimes[counter];
        ASSERT_GE(sequence.size(), 1000u);
        ASSERT_EQ(times.size(), sequence.size());
        const double start = times[0] - sequence[0] / qor::kMsPerDay;
        size_t inWindow = 0;
        size_t firstInWindow = sequence.size();
        for (size_t i = 0; i < sequence.size(); ++i) {
            ASSERT_NEAR(times[i], qorsim::FrameTime(start, 1.0, static_cast<uint64_t>(sequence[i])), 1e-9);
            if (times[i] < qor::ViewBeginTime || times[i] > qor::ViewEndTime) continue;
            firstInWindow = std::min(firstInWindow, i);
            ++inWindow;
        }
        EXPECT_GT(inWindow, 500u);
        expectChannelsFollowTheCounter(firstInWindow);
        // The areas were drawn: the counter's curve crosses its plot.
        const qor::TCurveBufferInfo& drawn = qor::CurveBufferInfos[counter];
        EXPECT_GE(drawn.FirstDrawnIndex, 0);
        EXPECT_GT(drawn.LastDrawnIndex, drawn.FirstDrawnIndex);
        ASSERT_FALSE(qor::PanelBackBuffer.isNull());
        for (int area = 1; area <= 4; ++area) {
            const QRgb color =
                qor::CurveColor(qor::CurveBufferInfos[qor::CurveSlots[area][1].BufferIndex]).rgb();
            EXPECT_GT(PlotColumnsWith(qor::PanelBackBuffer, area, color), qor::PlotWidth / 4) << area;
        }
        qor::PanelBackBuffer.save(
            QString::fromStdString((qortest::artifactDir() / "online-monitoring.png").string()));
        for (int area = 1; area <= 4; ++area)
            qor::AreaImages[area].save(QString::fromStdString(
                (qortest::artifactDir() / ("online-area" + std::to_string(area) + ".png")).string()));
    }

    qor::ToggleMonitoringSwitch();
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_FALSE(qor::OnlineReadBusy);
    window.close();
}

// Monitoring switched off for a while and on again over the same live curve, with the menu item: no data
// were taken while it was off, and the drawn curve shows a gap there instead of a straight line from the
// last sample before to the first after.
TEST_F(OnlineMonitoring, TheTimeMonitoringWasOffIsAGapInTheLiveCurve) {
    writeText(scratch_.file("Logicals.ini"), "[Twice]\r\nExpr=[1:1]*2\r\n");
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    // The counter's newest stamp; none (-inf) while it holds nothing.
    const auto newestStamp = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        return buffer > 0 && !qor::CurveTimes[buffer].empty() ? qor::CurveTimes[buffer].back() : -HUGE_VAL;
    };
    const auto switchMonitoring = [&window] {
        window.CommandMenus()->Action("Monitoringonoff1")->trigger();
        QCoreApplication::processEvents();
    };
    ASSERT_GE(qor::ConnectionCount, 1);
    showChannel(1, 1);  // the counter
    showChannel(1, 4);  // a bit
    qor::LoadLogicalsIni();
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 3, 1, "[1:1]*2", 0));  // a formula of the counter
    qor::AreaRescaleRequests[3] = 1;
    window.Panel1()->AllRefresh();
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > qor::NowDateTime() - 5.0 / 86400; }));
    // A second of curve before the pause, so that its end is drawn over several columns.
    const double firstNewest = newestStamp();
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > firstNewest + 1.0 / 86400; }));
    // Off for longer than the server's ring keeps frames (what it holds of the pause is taken after the
    // switch-on), then on until the curve reaches a second past the pause, both sides in the window.
    const double offSeconds = 3;
    ASSERT_GT(qor::PlotWidth * qor::TimeBase / 1000, offSeconds + 2);
    switchMonitoring();
    ASSERT_FALSE(qor::MonitoringOn);
    const double heldBefore = newestStamp();
    LetTimePass(static_cast<int>(offSeconds * 1000));
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > heldBefore + (offSeconds + 1) / 86400; }));
    switchMonitoring();
    window.Panel1()->AllRefresh();
    QCoreApplication::processEvents();

    const qor::TCurveDataLock lock = qor::LockCurveData();
    const int buffer = qor::CurveSlots[1][1].BufferIndex;
    const std::vector<double>& times = qor::CurveTimes[buffer];
    // The pause in the samples: the one pair of neighbours further apart than a third of it, in view.
    const double pauseMs = offSeconds * 333;
    const std::vector<size_t> pauses = PausesIn(times, pauseMs);
    ASSERT_EQ(pauses.size(), 1u) << times.size() << " samples from "
                                 << (times.front() - heldBefore) * qor::kMsPerDay
                                 << " ms after the newest held before";
    const QImage& panel = qor::PanelBackBuffer;
    // Neither the number curve, the bit's level nor the formula is drawn on across the pause.
    int checked = 0;
    std::string faults;
    for (int area = 1; area <= 3; ++area) faults += LiveGapFaults(panel, area, pauseMs, checked);
    EXPECT_EQ(checked, 3) << "the pause lies in view, wide enough to look at";
    EXPECT_TRUE(faults.empty()) << faults;
    panel.save(QString::fromStdString((artifactDir() / "live-gap.png").string()));
}

// The navigator tab's overview of the live history, as the program shows it: the tab in front while the
// operator monitors holds the curve over the history's whole range, and after monitoring was off for a while
// it shows the same gap as the areas. Found blank in the program (only the view's mark at its left edge),
// found drawn straight across the pause, and found without the second before the pause (scaled to the
// buffer's data range, which follows the areas' window over the newest samples only).
TEST_F(OnlineMonitoring, TheNavigatorTabShowsTheLiveCurveAndTheGapWhereMonitoringWasOff) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    const auto newestStamp = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        return buffer > 0 && !qor::CurveTimes[buffer].empty() ? qor::CurveTimes[buffer].back() : -HUGE_VAL;
    };
    const auto switchMonitoring = [&window] {
        window.CommandMenus()->Action("Monitoringonoff1")->trigger();
        QCoreApplication::processEvents();
    };
    showChannel(1, 1);  // the counter
    window.Panel1()->AllRefresh();
    ASSERT_NE(qor::frmSingalGrid, nullptr);
    qor::TfrmSingalGrid& grid = *qor::frmSingalGrid;
    grid.PageControl1()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.Panel1()->isVisible());
    const QRgb colour = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::CurveColor(qor::CurveBufferInfos[qor::CurveSlots[1][1].BufferIndex]).rgb();
    }();
    // The tab's picture as the user sees it, without the frame of the view laid over it; the columns of its
    // plot that hold the curve's colour.
    QImage overview;
    const auto curveColumns = [&](int from, int to) {
        int columns = 0;
        for (int x = std::max(from, 0); x < std::min(to, overview.width()); ++x)
            for (int y = 0; y < qor::NavigatorPlotHeight(overview.height()); ++y)
                if (SameColour(overview.pixel(x, y), colour)) {
                    ++columns;
                    break;
                }
        return columns;
    };
    const auto plotColumnsWithCurve = [&] {
        grid.Panel1()->repaint();
        overview = grid.Panel1()->BandPicture;
        return curveColumns(qor::YScaleWidth, qor::YScaleWidth + qor::NavigatorPlotWidth(overview.width()));
    };

    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > qor::NowDateTime() - 5.0 / 86400; }));
    // Two seconds of live curve: the overview follows it across most of its plot.
    const double firstNewest = newestStamp();
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > firstNewest + 2.0 / 86400; }));
    const int plotWidth = qor::NavigatorPlotWidth(grid.Panel1()->width());
    ASSERT_GT(plotWidth, 100);
    EXPECT_TRUE(WaitFor([&] { return plotColumnsWithCurve() > plotWidth / 2; }))
        << "monitoring on: " << plotColumnsWithCurve() << " of " << plotWidth << " columns hold the curve";
    overview.save(QString::fromStdString((artifactDir() / "navigator-live.png").string()));

    const double offSeconds = 3;
    switchMonitoring();
    const double heldBefore = newestStamp();
    LetTimePass(static_cast<int>(offSeconds * 1000));
    switchMonitoring();
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > heldBefore + (offSeconds + 1) / 86400; }));
    switchMonitoring();
    ASSERT_FALSE(qor::MonitoringOn);
    window.Panel1()->AllRefresh();
    QCoreApplication::processEvents();

    double lastBefore = 0;
    double firstAfter = 0;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        for (const size_t i : PausesIn(times, offSeconds * 333)) {
            lastBefore = times[i];
            firstAfter = times[i + 1];
        }
    }
    ASSERT_GT(firstAfter, lastBefore);
    const int columns = plotColumnsWithCurve();
    EXPECT_GT(columns, plotWidth / 2) << "monitoring off: the overview holds the curve";
    // The overview spans the history, from the data's begin to its end, as the tab draws it.
    const double spanMs = (qor::DataEndTime - qor::DataBeginTime) * qor::kMsPerDay;
    const qor::TRealtimeXMap xMap{qor::DataBeginTime, spanMs, plotWidth, qor::YScaleWidth};
    const int from = xMap.x(lastBefore) + 2;
    const int to = xMap.x(firstAfter) - 2;
    ASSERT_GT(to - from, 10);
    EXPECT_GT(curveColumns(from - 20, from - 2), 0) << "the overview draws the curve up to the pause";
    EXPECT_EQ(curveColumns(from, to), 0) << "overview columns " << from << ".." << to;
    overview.save(QString::fromStdString((artifactDir() / "navigator-gap.png").string()));
}

// The x cursors switched on from the View menu while another thread draws an area picture under the curve
// data lock, as the online refresh's rounds do: the command's captions wait for the lock and are drawn into
// the picture after it, rather than beside the other painter (which Qt refuses, leaving the caption
// undrawn, and which races on the picture's pixels).
TEST_F(OnlineMonitoring, TheXCursorsSwitchedOnWhileAnAreaIsDrawnWaitForItsPicture) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    showChannel(1, 1);
    window.Panel1()->AllRefresh();
    const auto switchMonitoring = [&window] {
        window.CommandMenus()->Action("Monitoringonoff1")->trigger();
        QCoreApplication::processEvents();
    };
    switchMonitoring();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 100; }));
    // Off again: the thread below is the only one that draws beside the window.
    switchMonitoring();
    ASSERT_FALSE(qor::MonitoringOn);
    ASSERT_TRUE(qor::AreaSurfaceReady(1));
    ASSERT_EQ(qor::ShowX1X2, 0);

    TPainterWarnings warnings;
    std::atomic<bool> painting{false};
    std::atomic<bool> commandDone{false};
    std::thread round([&] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        QPainter dc(&qor::AreaImages[1]);
        painting = dc.isActive();
        // The area is drawn until the window waits for the curve data, or its command came back without.
        WaitFor([&] { return qor::CurveDataWaiters() > 0 || commandDone; });
        dc.fillRect(QRect(0, 0, 4, 4), Qt::black);
    });
    ASSERT_TRUE(WaitFor([&] { return painting.load(); }));
    window.CommandMenus()->Action("N8")->trigger();
    commandDone = true;
    round.join();
    EXPECT_EQ(qor::ShowX1X2, 1);
    EXPECT_EQ(warnings.Take(), "");
}

// The README's road for a newcomer: the simulator runs in a folder of its own; the client, started from
// its program folder, learns that folder in the server folder window, selects it, applies the template
// the simulator wrote there and switches monitoring on with its tool button. The areas then show the
// simulator's signals on scales of their data, and the pause button shows whether the live view runs.
class OnlineRoad : public OnlineMonitoring {
protected:
    std::string simulatorFolder() const override { return (scratch_.path() / "qorserver").string(); }

    static QAction* itemNamed(QMenu* menu, const std::function<bool(const QString&)>& fits) {
        for (QAction* action : menu->actions())
            if (fits(action->text())) return action;
        return nullptr;
    }
};

TEST_F(OnlineRoad, FromTheServerFolderWindowToLiveCurves) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    qor::TMainCommandMenus& commands = *window.CommandMenus();
    ASSERT_EQ(qor::ConnectionCount, 0) << "the program folder holds no configuration";

    // Setup › "Set paths of QORServer...": the simulator's folder into the third row, saved.
    const std::string server = simulatorFolder();
    QTimer::singleShot(0, [&] {
        auto* paths = qobject_cast<qor::TFrmSetQORServerPath*>(QApplication::activeModalWidget());
        if (paths == nullptr) return;
        paths->StringGrid1()->item(2, 1)->setText(QString::fromStdString(server));
        paths->BitBtn1()->click();
    });
    commands.Action("SetpathsofQORServer1")->trigger();

    // "Select QORServer" › the folder: its configuration and templates arrive.
    qor::TAnalysisMenus& menus = *window.AnalysisMenus();
    QAction* folderItem = itemNamed(menus.SelectQORServer1(),
                                    [&](const QString& text) { return text.toStdString() == server + "/"; });
    ASSERT_NE(folderItem, nullptr);
    folderItem->trigger();
    ASSERT_GE(qor::ConnectionCount, 1);
    QAction* templateItem =
        itemNamed(menus.Analysis1(), [](const QString& text) { return text.endsWith("Simulator.qor"); });
    ASSERT_NE(templateItem, nullptr);
    templateItem->trigger();
    ASSERT_EQ(qor::AreaCount, 4);

    // The monitoring button of the tool bar.
    QAction* monitoring = commands.Action("ToolButton40");
    ASSERT_TRUE(commands.ToolBar1()->actions().contains(monitoring));
    monitoring->trigger();
    ASSERT_TRUE(qor::MonitoringOn);
    // Until every area holds more than a thousand samples and draws its curve over a quarter of the plot.
    EXPECT_TRUE(WaitFor([&] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        for (int area = 1; area <= 4; ++area) {
            const qor::TCurveBufferInfo& curve = qor::CurveBufferInfos[qor::CurveSlots[area][1].BufferIndex];
            if (curve.SampleCount <= 1000 ||
                PlotColumnsWith(qor::PanelBackBuffer, area, qor::CurveColor(curve).rgb()) <=
                    qor::PlotWidth / 4)
                return false;
        }
        return true;
    }));
    EXPECT_TRUE(monitoring->isChecked());
    QAction* pause = commands.Action("ToolButton1");
    EXPECT_EQ(commands.Action("Stopplay1")->text().simplified(), "Stop/Play Pause");
    EXPECT_EQ(pause->toolTip(), "Pause / play");
    EXPECT_EQ(pause->property(qor::kStatePictureProperty), QVariant(false))
        << "the picture of a running view";

    QImage panel;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_TRUE(qor::RamOnlineActive);
        for (int area = 1; area <= 4; ++area) {
            const qor::TCurveBufferInfo& curve = qor::CurveBufferInfos[qor::CurveSlots[area][1].BufferIndex];
            EXPECT_GT(curve.SampleCount, 1000) << area;
            if (qor::CurveSlots[area][1].ValueKind == qor::kValueKindNumber) {  // bits are drawn as steps
                EXPECT_GT(curve.DisplayMax, curve.DisplayMin) << "a scale of its data, area " << area;
            }
            EXPECT_GT(PlotColumnsWith(qor::PanelBackBuffer, area, qor::CurveColor(curve).rgb()),
                      qor::PlotWidth / 4)
                << area;
        }
        panel = qor::PanelBackBuffer.copy();
    }
    panel.save(QString::fromStdString((qortest::artifactDir() / "online-road-panel.png").string()));
    window.grab().save(QString::fromStdString((qortest::artifactDir() / "online-road-window.png").string()));

    // Paused, the live view says so on its button; the switch brings the offline texts back.
    pause->trigger();
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_EQ(pause->property(qor::kStatePictureProperty), QVariant(true));
    monitoring->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_FALSE(monitoring->isChecked());
    EXPECT_EQ(commands.Action("Stopplay1")->text().simplified(), "Stop Pause");
    EXPECT_EQ(pause->toolTip(), "Pause");
    window.close();
}

// The server is killed and started anew with more channels over the objects it left: the main window loads
// its configuration again by itself, and the curves go on with the new run's values, never back in time.
TEST_F(OnlineMonitoring, AServerStartedAnewWithMoreChannelsIsFollowedWithoutASwitch) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    showFourChannelsAndMonitor(window);
    // The first run's counter shown for a while (a thousand samples), so that the new run starts after it.
    ASSERT_TRUE(WaitFor([&] { return counterSamples() > 1000; }));

    simulator_.Kill();
    ASSERT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(),
                                 {"--connection", "1:12:1", "--objects", "keep"}))
        << simulator_.Output;
    // Until the new run's configuration is loaded and more than a thousand of its counter samples are shown
    // (its counter starts again below the first run's).
    const auto newRunSamples = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        for (size_t i = sequence.size(); i-- > 1;)
            if (sequence[i] < sequence[i - 1]) return sequence.size() - i;
        return size_t{0};
    };
    EXPECT_TRUE(WaitFor([&] { return qor::Connections[1].ChannelCount == 12 && newRunSamples() > 1000; }));
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_EQ(qor::Connections[1].ChannelCount, 12);
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        size_t newRun = 0;
        for (size_t i = 1; i < sequence.size(); ++i) {
            ASSERT_GT(times[i], times[i - 1]) << i;
            if (sequence[i] < sequence[i - 1]) newRun = i;
        }
        ASSERT_GT(newRun, 0u);
        EXPECT_GT(sequence.size() - newRun, 1000u);
        expectChannelsFollowTheCounter(newRun);
        qor::PanelBackBuffer.save(
            QString::fromStdString((qortest::artifactDir() / "online-monitoring-restart.png").string()));
    }
    qor::ToggleMonitoringSwitch();
    window.close();
}

// A server on another machine whose folder is shared: it writes no shared memory here, only the monitor
// data files. The main window starts its online side as always (the status map is made when missing, the
// ring watch and copy run over the objects this client made itself), and the curves come from the monitor
// data file: every frame once, in order, with its stamp.
class RemoteServerMonitoring : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override {
        return {"--connection", "1:8:1", "--no-shared-memory"};
    }
};

TEST_F(RemoteServerMonitoring, TheMonitorDataFileFeedsTheCurvesWhenTheRingsStayEmpty) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    ASSERT_TRUE(qor::ServerFileMapOpen()) << "the client makes the status map when it is missing";
    showFourChannelsAndMonitor(window);
    ASSERT_TRUE(qor::MonitoringOn);
    // Two monitor data files at least (one about every 1.3 s).
    EXPECT_TRUE(WaitFor([&] { return counterSamples() > 2000; }, 30000)) << counterSamples();
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_FALSE(qor::RamOnlineActive);
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        ASSERT_EQ(times.size(), sequence.size());
        ASSERT_GT(sequence.size(), 2000u);
        const double start = times[0] - sequence[0] / qor::kMsPerDay;
        for (size_t i = 0; i < sequence.size(); ++i) {
            if (i > 0) {
                ASSERT_EQ(sequence[i], sequence[i - 1] + 1) << i;
            }
            ASSERT_NEAR(times[i], qorsim::FrameTime(start, 1.0, static_cast<uint64_t>(sequence[i])), 1e-9)
                << i;
        }
        expectChannelsFollowTheCounter(0);
    }
    window.grab().save(
        QString::fromStdString((qortest::artifactDir() / "online-remote-window.png").string()));
    qor::ToggleMonitoringSwitch();
    window.close();
}

class RemoteServerThenRings : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override {
        return {"--connection", "1:8:4", "--no-shared-memory"};
    }
};

// A server that wrote its monitor file at 4 ms, started anew on this machine at 2 ms, writes rings of another
// size: the configuration it wrote anew is loaded, and the copy reads the rings by that geometry, so the
// counter goes on one by one, a period apart. (Before that load, the rings were read by the old ring size:
// "announcement skipped ... ring of 100", half the frames lost, a sawtooth drawn as a triangle.)
TEST_F(RemoteServerThenRings, AServerStartedAnewWithAnotherPeriodIsReadByItsOwnRings) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    showFourChannelsAndMonitor(window);
    ASSERT_TRUE(WaitFor([&] { return counterSamples() > 1000; }));
    simulator_.Kill();
    const double newPeriodMs = 2;
    ASSERT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(),
                                 {"--connection", "1:8:2"}))
        << simulator_.Output;
    const auto newRunSamples = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        for (size_t i = sequence.size(); i-- > 1;)
            if (sequence[i] < sequence[i - 1]) return sequence.size() - i;
        return size_t{0};
    };
    EXPECT_TRUE(WaitFor([&] { return newRunSamples() > 1500; }));
    qor::ToggleMonitoringSwitch();
    {
        // Let go before the window closes: the close joins the copy thread, which may wait for this lock.
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        size_t newRun = 0;
        for (size_t i = 1; i < sequence.size(); ++i)
            if (sequence[i] < sequence[i - 1]) newRun = i;
        ASSERT_GT(newRun, 0u);
        int wrongSteps = 0;
        std::string firstWrong;
        for (size_t i = newRun + 1; i < sequence.size(); ++i) {
            const double apartMs = (times[i] - times[i - 1]) * qor::kMsPerDay;
            if (sequence[i] - sequence[i - 1] == 1 && std::fabs(apartMs - newPeriodMs) <= 0.5) continue;
            if (++wrongSteps == 1)
                firstWrong = std::to_string(sequence[i - 1]) + " -> " + std::to_string(sequence[i]) + ", " +
                             std::to_string(apartMs) + " ms apart";
        }
        EXPECT_EQ(wrongSteps, 0) << "of " << sequence.size() - newRun << " samples of the new run; first "
                                 << firstWrong;
        expectChannelsFollowTheCounter(newRun);
    }
    window.close();
}

// The same server on this machine, its rings read for a while, is started anew writing its monitor data file
// only (without shared memory; the killed run's objects are left as they were): the monitor data file takes
// over as the road, and the curves and the window go on with the new run.
class RingsThenRemoteServer : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
};

TEST_F(RingsThenRemoteServer, TheMonitorDataFileTakesOverWhenTheRingsFallSilent) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    showFourChannelsAndMonitor(window);
    const auto newestCounterTime = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        return times.size() > 1000 ? times.back() : 0.0;
    };
    ASSERT_TRUE(WaitFor([&] { return newestCounterTime() > 0 && qor::RamOnlineActive; }));
    // The rings feed the view for some seconds (some fifty blocks) before the server is killed.
    const double ringsBegin = newestCounterTime();
    ASSERT_TRUE(WaitFor([&] { return newestCounterTime() > ringsBegin + 5000 / qor::kMsPerDay; }));
    simulator_.Kill();
    const double ringsEnd = newestCounterTime();
    ASSERT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(),
                                 {"--connection", "1:8:1", "--no-shared-memory"}))
        << simulator_.Output;
    // The new run's samples and the time axis go on, ten seconds past the rings' last frame.
    const double tenSeconds = 10000 / qor::kMsPerDay;
    const auto viewEnd = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::ViewEndTime;
    };
    EXPECT_TRUE(WaitFor(
        [&] { return newestCounterTime() > ringsEnd + tenSeconds && viewEnd() > ringsEnd + tenSeconds; },
        30000))
        << (newestCounterTime() - ringsEnd) * qor::kMsPerDay << " ms of samples, "
        << (viewEnd() - ringsEnd) * qor::kMsPerDay << " ms of the window past the rings' last frame";
    // The window ends 2 to 3 s behind the newest sample by the server's clock, however long the rings fed it
    // before; a block of the monitor data file (1.3 s) may come in between.
    EXPECT_LT((newestCounterTime() - viewEnd()) * qor::kMsPerDay, 4500);
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_FALSE(qor::RamOnlineActive);
        expectChannelsFollowTheCounter(qor::CurveValues[qor::CurveSlots[1][1].BufferIndex].size() - 1000);
    }
    qor::ToggleMonitoringSwitch();
    window.close();
}

}  // namespace
}  // namespace qortest::app
