// The running program keeps what the panel shows in step with the view: a spectrum area is transformed
// anew for every window the user zooms, steps or plays to, the time-base buttons tell the time base, a
// move bar released beside the panel arms nothing, opening data stops playback and forgets the picked
// curve, a long load shows its progress while the window answers, and the start template "config.qor"
// fills the statistics grid.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/DataFileOpening.h"
#include "app/LoadProgressView.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/OnlineEndpoints.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TreeSignals.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/CurveMoves.h"
#include "curves/commands/GraphModeCommands.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/templates/AnalysisFile.h"
#include "curves/transforms/AreaTransforms.h"
#include "datasources/OpenedDataFiles.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/DateTime.h"
#include "model/UnitLang.h"
#include "online/CommandEndpoints.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

const double kFollowedViewStart = qor::EncodeDateTime(2024, 3, 5, 10, 0, 0);

// Counts the events of one type that reach a widget.
class TEventCounter : public QObject {
public:
    TEventCounter(QWidget* widget, QEvent::Type type, int& count) : type_(type), count_(count) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count_;
        return false;
    }

private:
    QEvent::Type type_;
    int& count_;
};

class PanelFollowsView : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
    }
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }

    // The main window started with the simulation data file on its command line, shown.
    qor::TForm1& startWithSimulation() {
        file_ = writeSimulation(kFollowedViewStart, qor::kSimulationSampleCount);
        window_ = std::make_unique<qor::TForm1>(options({QString::fromStdString(file_)}));
        showMainWindowAndWait(*window_);
        return *window_;
    }

    qor::TStartupOptions options(QStringList arguments = {}) const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        startup.Arguments = std::move(arguments);
        return startup;
    }

    static void trigger(qor::TForm1& window, const char* button) {
        QAction* action = window.CommandMenus()->Action(button);
        ASSERT_NE(action, nullptr) << button;
        action->trigger();
    }

    std::string file_;
    std::unique_ptr<qor::TForm1> window_;
};

// The spectrum of curve 1 of area 1 is the one of the window shown: as many bins as the transform of the
// view's samples takes (twice the view's span, up to the data end, to the power of two below), and bin 0
// is the sum of the samples of that window.
void ExpectSpectrumOfTheView() {
    const qor::TCurveSlot& slot = qor::CurveSlots[1][1];
    const size_t b = static_cast<size_t>(slot.BufferIndex);
    const std::vector<float>& values = qor::CurveValues[b];
    const int64_t first = qor::TimeToSampleIndex(1, 1, qor::ViewBeginTime);
    const int64_t viewSamples =
        std::llround((qor::ViewEndTime - qor::ViewBeginTime) * qor::kMsPerDay / qor::kSimulationPeriodMs);
    const int64_t count = std::min<int64_t>(2 * viewSamples, static_cast<int64_t>(values.size()) - first);
    const int32_t length = qor::CurveBufferInfos[b].SpectrumLength;
    ASSERT_EQ(length, static_cast<int32_t>(std::bit_floor(static_cast<uint64_t>(count) + 1)));
    double sum = 0;
    for (int64_t i = first; i < first + length && i < static_cast<int64_t>(values.size()); ++i)
        sum += values[static_cast<size_t>(i)];
    EXPECT_NEAR(qor::SpectrumBins[b][0].re, sum, 1e-3 * std::max(1.0, std::fabs(sum)));
}

TEST_F(PanelFollowsView, SpectrumAreaIsTransformedForEveryNewWindow) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {2, 3});
    ASSERT_EQ(qor::AreaCount, 2);
    qor::ApplyFftView(1, qor::TFftView::Amplitude, 0, "0", "0");
    const size_t b = static_cast<size_t>(qor::CurveSlots[1][1].BufferIndex);
    EXPECT_EQ(qor::CurveBufferInfos[b].SpectrumLength, 131072);  // the whole ten minutes
    ExpectSpectrumOfTheView();

    // A rubber band over a fifth of the time view of area 2.
    qor::TPanelA* panel = window.Panel1();
    auto rubberBand = [&](int area) {
        const qor::TPixelRect& plot = qor::AreaPlotRects[area];
        const int y = (plot.Top + plot.Bottom) / 2;
        const QPoint from(plot.Left + 100, y - 20);
        const QPoint to(plot.Left + 100 + (plot.Right - plot.Left) / 5, y + 20);
        QTest::mousePress(panel, Qt::LeftButton, {}, from);
        QTest::mouseMove(panel, to);
        QTest::mouseRelease(panel, Qt::LeftButton, {}, to);
    };
    rubberBand(2);
    ASSERT_EQ(qor::ZoomHistoryCount, 2);
    EXPECT_LT(qor::CurveBufferInfos[b].SpectrumLength, 131072);
    ExpectSpectrumOfTheView();

    // Every other way of moving the window: zoom back and forward, the time base, a play step, the
    // wheel on the time strip, panning on it.
    const qor::TPixelRect& plot = qor::AreaPlotRects[2];
    const QPoint strip(plot.Left + 200, plot.Bottom + 6);
    const struct {
        const char* Name;
        std::function<void()> Move;
    } moves[] = {
        {"zoom back", [&] { trigger(window, "ToolButton29"); }},
        {"zoom forward", [&] { trigger(window, "ToolButton31"); }},
        {"time base down", [&] { trigger(window, "ToolButton44"); }},
        {"step forward", [&] { trigger(window, "ToolButton17"); }},
        {"wheel", [&] { panel->MouseWheel(panel->mapToGlobal(strip), 120); }},
        {"pan",
         [&] {
             QTest::mousePress(panel, Qt::LeftButton, {}, strip);
             QTest::mouseMove(panel, strip - QPoint(60, 0));
             QTest::mouseRelease(panel, Qt::LeftButton, {}, strip - QPoint(60, 0));
         }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.Name);
        const double begin = qor::ViewBeginTime, end = qor::ViewEndTime;
        move.Move();
        ASSERT_TRUE(qor::ViewBeginTime != begin || qor::ViewEndTime != end);
        ExpectSpectrumOfTheView();
    }

    // A rubber band inside the spectrum zooms its frequencies and keeps its bins.
    const int32_t length = qor::CurveBufferInfos[b].SpectrumLength;
    const double highest = qor::XRangeHigh;
    rubberBand(1);
    EXPECT_LT(qor::XRangeHigh, highest);
    EXPECT_EQ(qor::CurveBufferInfos[b].SpectrumLength, length);
}

TEST_F(PanelFollowsView, TimeBaseButtonsTellTheTimeBase) {
    qor::TForm1& window = startWithSimulation();
    auto hint = [&](const char* button) { return window.CommandMenus()->Action(button)->toolTip(); };
    char expected[64];
    std::snprintf(expected, sizeof expected, "(%.3fms)", qor::TimeBase);
    EXPECT_TRUE(hint("ToolButton43").startsWith("Increase time interval" + QString(expected)))
        << hint("ToolButton43").toStdString();

    trigger(window, "ToolButton44");
    std::snprintf(expected, sizeof expected, "(%.3fms)", qor::TimeBase);
    EXPECT_EQ(hint("ToolButton43"),
              "Increase time interval" + QString(expected) + "\nIncrease time interval");
    EXPECT_EQ(hint("ToolButton44"),
              "Decrease time interval" + QString(expected) + "\nIncrease time interval");
    EXPECT_TRUE(hint("ToolButton45").startsWith("Set time interval to 0.030ms" + QString(expected)))
        << hint("ToolButton45").toStdString();
    EXPECT_TRUE(hint("ToolButton14").startsWith("Increase time interval to max "));
    const QString setTo = window.CommandMenus()->Action("RestominconnTB1")->text();
    EXPECT_TRUE(setTo.startsWith("Set time interval to 0.030ms")) << setTo.toStdString();
}

// A move bar pressed and released over the tool bar, the signal tree or the statistics grid: the pointer
// brought back over the panel moves no area.
TEST_F(PanelFollowsView, MoveBarReleasedBesideThePanelArmsNothing) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {2, 3});
    ASSERT_EQ(qor::AreaCount, 2);
    qor::TPanelA* panel = window.Panel1();
    QWidget* bar = nullptr;
    for (QFrame* frame : panel->findChildren<QFrame*>())
        if (frame->property("qorArea").toInt() == 1 && frame->width() == 3) bar = frame;
    ASSERT_NE(bar, nullptr);
    const QPoint overArea2((qor::AreaPlotRects[2].Left + qor::AreaPlotRects[2].Right) / 2,
                           (qor::AreaPlotRects[2].Top + qor::AreaPlotRects[2].Bottom) / 2);

    QWidget* beside[] = {window.CommandMenus()->ToolBar1(), window.findChild<QDockWidget*>("Panel2"),
                         window.findChild<QDockWidget*>("Panel5")};
    for (QWidget* place : beside) {
        SCOPED_TRACE(place->objectName().toStdString());
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 5));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(1, 5));
        ASSERT_EQ(qor::AreaMovePending, 1);
        QTest::mouseMove(place, QPoint(place->width() / 2, place->height() / 2));
        QTest::mouseMove(panel, overArea2);
        EXPECT_EQ(qor::AreaCount, 2);
        EXPECT_EQ(qor::CurveSlots[1][1].ChannelNumber, 2);
        EXPECT_EQ(qor::AreaMovePending, 0);
    }
}

TEST_F(PanelFollowsView, OpeningDataStopsPlayback) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {2});
    trigger(window, "ToolButton29");
    trigger(window, "ToolButton5");  // play
    ASSERT_TRUE(qor::PlayTimerEnabled);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    EXPECT_FALSE(qor::PlayTimerEnabled);
    EXPECT_TRUE(qor::ViewPaused);
}

// The copy-data command that opens a data file forgets the curve picked on the panel, whether the file
// opens or not.
TEST_F(PanelFollowsView, CopyDataOpenForgetsThePickedCurve) {
    qor::TForm1& window = startWithSimulation();
    qor::TMainWindowCommandTarget target(&window);
    for (const std::string& name : {file_, scratch_.file("missing.dat")}) {
        qor::LegendHitArea = 2;
        qor::LegendHitSlot = 3;
        qor::ExecuteCopyDataCommand({qor::kCommandOpenDataFile, name}, target);
        EXPECT_EQ(qor::LegendHitArea, 0) << name;
        EXPECT_EQ(qor::LegendHitSlot, 0) << name;
    }
    EXPECT_EQ(qor::OpenedDataFileCount, 1);
}

// Another program's command to open a data file waits while a window of the program is open (it could be
// exporting or reporting the opened file), then runs once the window has closed.
TEST_F(PanelFollowsView, CopyDataOpenWaitsForAnOpenWindow) {
    qor::TForm1& window = startWithSimulation();
    const std::string other = writeSimulation(kFollowedViewStart + 1, 200);
    ASSERT_NE(other, file_);
    qor::TMainWindowCommandTarget target(&window);
    QDialog reader;
    reader.show();
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, other}, target);
    QCoreApplication::processEvents();
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName, file_);
    reader.close();
    WaitFor([&] { return qor::OpenedDataFiles[0].FileName == other; });
    EXPECT_EQ(qor::OpenedDataFiles[0].FileName, other);
}

// A load that takes more than a moment shows its progress over the panel's frame and lets the window's
// events run meanwhile (here every report counts as a moment).
TEST_F(PanelFollowsView, ALongLoadShowsProgressAndTheWindowAnswers) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {1, 2, 3, 4, 5, 6});
    qor::InstallLoadProgressView({0, 0});
    struct TSeen {
        int TicksWhileLoading = 0;
        std::vector<int> Bar;
        int Deferred = 0;  // a call that changes the curves, asked for during the load: 1 asked, 2 run
        bool DeferredRanDuringLoad = false;
    } seen;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!qor::CurveLoadBusy) return;
        ++seen.TicksWhileLoading;
        if (const QProgressBar* bar = qor::LoadProgressBar()) seen.Bar.push_back(bar->value());
        if (seen.Deferred != 0) return;
        seen.Deferred = 1;
        qor::RunWhenNoLoad(&window, [&] {
            seen.Deferred = 2;
            seen.DeferredRanDuringLoad = qor::CurveLoadBusy || qor::ViewResetBusy;
        });
    });
    tick.start(0);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    tick.stop();
    EXPECT_GE(seen.TicksWhileLoading, 2);
    ASSERT_GE(seen.Bar.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.Bar.begin(), seen.Bar.end()));
    EXPECT_LT(seen.Bar.front(), seen.Bar.back());
    EXPECT_EQ(qor::LoadProgressBar(), nullptr) << "the bar goes with the load";
    WaitFor([&] { return seen.Deferred == 2; });
    EXPECT_EQ(seen.Deferred, 2);
    EXPECT_FALSE(seen.DeferredRanDuringLoad);
    EXPECT_EQ(qor::CurveBufferInfos[qor::CurveSlots[6][1].BufferIndex].SampleCount,
              qor::kSimulationSampleCount);
}

// While a long load runs the user may open a menu and look through it; a command picked from it runs
// once the load is over, a press on the panel reaches nothing, and the progress's Cancel ends the load:
// the file is open, its curves hold what had arrived (nothing here: the cancel comes with the first sign of
// progress), and the next load loads them all.
TEST_F(PanelFollowsView, DuringALoadTheMenusOpenAndCancelEndsIt) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {1, 2, 3, 4, 5, 6});
    qor::InstallLoadProgressView({0, 0});
    QAction* menuAction = nullptr;
    for (QAction* action : window.menuBar()->actions())
        if (action->menu() != nullptr && menuAction == nullptr) menuAction = action;
    ASSERT_NE(menuAction, nullptr);
    QMenu* menu = menuAction->menu();
    QAction* probe = menu->addAction(QStringLiteral("probe"));
    struct TSeen {
        bool Done = false;
        bool MenuOpened = false;
        bool MenuClosedByCommand = false;
        bool ProbeRanDuringLoad = false;
        int ProbeRuns = 0;
        int PanelPresses = 0;
    } seen;
    QObject::connect(probe, &QAction::triggered, [&] {
        ++seen.ProbeRuns;
        seen.ProbeRanDuringLoad = qor::CurveLoadBusy || qor::ViewResetBusy;
    });
    TEventCounter panelPresses(window.Panel1(), QEvent::MouseButtonPress, seen.PanelPresses);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!qor::CurveLoadBusy && !qor::ViewResetBusy) return;
        QPushButton* cancel = qor::LoadCancelButton();
        if (seen.Done || cancel == nullptr) return;
        seen.Done = true;
        QMenuBar* bar = window.menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menuAction).center());
        seen.MenuOpened = menu->isVisible();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(probe).center());
        seen.MenuClosedByCommand = !menu->isVisible();
        QTest::mouseClick(window.Panel1(), Qt::LeftButton, {}, QPoint(200, 100));
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    tick.start(0);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    tick.stop();
    EXPECT_TRUE(seen.Done);
    EXPECT_TRUE(seen.MenuOpened);
    EXPECT_TRUE(seen.MenuClosedByCommand);
    EXPECT_EQ(seen.PanelPresses, 0);
    const size_t lastCurve = static_cast<size_t>(qor::CurveSlots[6][1].BufferIndex);
    EXPECT_EQ(qor::CurveBufferInfos[lastCurve].SampleCount, 0) << "the cancelled load read no part";
    WaitFor([&] { return seen.ProbeRuns != 0; });
    EXPECT_EQ(seen.ProbeRuns, 1);
    EXPECT_FALSE(seen.ProbeRanDuringLoad);

    qor::ResetViewAfterOpen(window.OwnerHandle());
    EXPECT_EQ(qor::CurveBufferInfos[lastCurve].SampleCount, qor::kSimulationSampleCount);
}

// The commands given during a long load by any road wait for its end and then run in their order: a tool
// button clicked, a function key (F12 presses the Y-mark button) and a menu item. Closing the window as
// the window system asks (Alt+F4) asks whether to cancel the load: No keeps the load and the window,
// Yes cancels the load and the window closes once it has stopped.
TEST_F(PanelFollowsView, DuringALoadCommandsWaitAndClosingAsks) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {1, 2, 3, 4, 5, 6});
    qor::InstallLoadProgressView({0, 0});
    QApplication::setActiveWindow(&window);  // the keys go to the panel of the active main window
    window.Panel1()->setFocus();
    QAction* probe = window.CommandMenus()->ToolBar1()->addAction(QStringLiteral("probe"));
    QAction* yMark = window.CommandMenus()->Action("ToolButton53");
    ASSERT_NE(yMark, nullptr);
    std::vector<std::string> ran;  // the commands in the order they ran, "!" after one that ran in a load
    const auto record = [&ran](const char* name) {
        ran.push_back(std::string(name) + (qor::CurveLoadBusy || qor::ViewResetBusy ? "!" : ""));
    };
    QObject::connect(probe, &QAction::triggered, [&] { record("probe"); });
    QObject::connect(yMark, &QAction::triggered, [&] { record("F12"); });
    // The question is answered as the test plans; its text is kept.
    const std::vector<std::string>& questions = boxes_.questions.asked;
    boxes_.questions.plan(qor::TAnswer::No);
    bool given = false;
    bool closedDuringLoad = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (given || qor::LoadCancelButton() == nullptr) return;
        given = true;
        QTest::mouseClick(window.CommandMenus()->ToolBar1()->widgetForAction(probe), Qt::LeftButton);
        QTest::keyClick(window.Panel1(), Qt::Key_F12);
        closedDuringLoad = window.windowHandle()->close();
    });
    tick.start(0);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    ASSERT_TRUE(given);
    // The window system gives the activation back to the main window once the box is gone; the offscreen
    // one does not.
    QApplication::setActiveWindow(&window);
    window.Panel1()->setFocus();
    EXPECT_FALSE(closedDuringLoad);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "Curves are being loaded. Cancel the load and close the program?");
    WaitFor([&] { return ran.size() >= 2; });
    EXPECT_EQ(ran, (std::vector<std::string>{"probe", "F12"}));
    EXPECT_TRUE(window.isVisible()) << "No keeps the window";
    const size_t lastCurve = static_cast<size_t>(qor::CurveSlots[6][1].BufferIndex);
    EXPECT_EQ(qor::CurveBufferInfos[lastCurve].SampleCount, qor::kSimulationSampleCount) << "and the load";

    boxes_.questions.plan(qor::TAnswer::Yes);
    given = false;
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    QApplication::setActiveWindow(&window);
    window.Panel1()->setFocus();
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_LT(qor::CurveBufferInfos[lastCurve].SampleCount, qor::kSimulationSampleCount) << "cancelled";
    WaitFor([&] { return !window.isVisible(); });
    EXPECT_FALSE(window.isVisible()) << "Yes closes the window";
    EXPECT_EQ(ran, (std::vector<std::string>{"probe", "F12", "probe", "F12"}))
        << "the commands of the second load ran too";
}

// Escape during a long load ends it as the progress's Cancel does, and is not given again after the load
// (it would switch the cursors off). A press, a right click and a turn of the wheel on the panel during the
// load are refused and told above the progress bar.
TEST_F(PanelFollowsView, EscapeCancelsALoadAndRefusedInputIsTold) {
    qor::TForm1& window = startWithSimulation();
    DoubleClickChannels(window, {1, 2, 3, 4, 5, 6});
    qor::InstallLoadProgressView({0, 0});
    trigger(window, "N8");  // the cursors x1 and x2
    ASSERT_NE(qor::ShowX1X2, 0);
    QApplication::setActiveWindow(&window);
    window.Panel1()->setFocus();
    bool given = false;
    std::vector<QString> notes;  // the note after each refused input
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (given || qor::LoadCancelButton() == nullptr) return;
        given = true;
        const auto note = [&notes] {
            const QLabel* shown = qor::LoadRefusedInputNote();
            notes.push_back(shown != nullptr ? shown->text() : QString());
        };
        QTest::mouseClick(window.Panel1(), Qt::LeftButton, {}, QPoint(200, 100));
        note();
        QTest::mouseClick(window.Panel1(), Qt::RightButton, {}, QPoint(200, 100));
        QWheelEvent wheel(QPointF(200, 100), window.Panel1()->mapToGlobal(QPointF(200, 100)), {}, {0, 120},
                          Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.Panel1(), &wheel);
        note();
        QTest::keyClick(window.Panel1(), Qt::Key_Escape);
    });
    tick.start(0);
    ASSERT_TRUE(window.OpenMemo_OpenDialog({QString::fromStdString(file_)}, qor::kOpenModeInRow));
    tick.stop();
    ASSERT_TRUE(given);
    const QString told = qor::toQString(qor::LangText(qor::LangSection::Label, 1164), 0);
    EXPECT_EQ(notes, (std::vector<QString>{told, told}));
    EXPECT_EQ(qor::LoadRefusedInputNote(), nullptr) << "the note goes with the load";
    const size_t lastCurve = static_cast<size_t>(qor::CurveSlots[6][1].BufferIndex);
    EXPECT_LT(qor::CurveBufferInfos[lastCurve].SampleCount, qor::kSimulationSampleCount)
        << "Escape cancelled";
    EXPECT_TRUE(HoldsFor([] { return qor::ShowX1X2 != 0; }, 200))
        << "Escape was not given again after the load";
}

// "config.qor" in the program folder is applied at the first showing, and the statistics grid lists its
// curves at once (before the first paint).
TEST_F(PanelFollowsView, StartTemplateFillsTheStatisticsGrid) {
    ShowSimulationChannels({2, 3});
    ASSERT_TRUE(qor::WriteAnalysisFile(scratch_.file("config.qor"), 0));
    ResetApplicationState();
    qor::StatGrid.SetRowCount(2);
    qor::StatGrid.ClearCells(1, 0, qor::kStatGridColumns - 1);

    qor::TForm1 window(options());
    window.show();  // the first showing applies the template; the first paint is still queued
    ASSERT_EQ(qor::AreaCount, 2);
    ASSERT_GE(qor::StatGrid.RowCount(), 3);
    EXPECT_NE(qor::StatGrid.Cell(1, 1).find("CH2"), std::string::npos) << qor::StatGrid.Cell(1, 1);
    EXPECT_NE(qor::StatGrid.Cell(1, 2).find("CH3"), std::string::npos) << qor::StatGrid.Cell(1, 2);
}

}  // namespace
}  // namespace qortest::app
