#pragma once
// The walk of user states around a report job. A state is a base the user's view starts from (a file, a
// template, monitoring, ...) and a few commands of the panel's menus, keys and wheel notches, each given
// once or several times, picked by a seeded generator. In every state the same job runs: its picture must
// be the reference picture of the job alone, and afterwards the user's view must be as it was - by its
// values, and, while nothing moves by itself, by a screenshot of the whole window.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PainterWarnings.h"
#include "ReachableActions.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobs.h"
#include "curves/PanelState.h"
#include "curves/drawing/PausedLiveHold.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "online/NewerSamples.h"

namespace qortest::app {

// The live curves' samples stamped within [begin, end]: for each curve in use, their count and a digest of
// their stamps and values.
inline std::string LiveSamplesIn(double begin, double end) {
    const qor::TCurveDataLock lock = qor::LockCurveData();
    std::string shown = " samples";
    for (int area = 1; area <= qor::AreaCount; ++area)
        for (int s = 1; s <= qor::CountedSlots(area); ++s) {
            const qor::TCurveSlot& slot = qor::CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(s)];
            if (!qor::IsCurveSlotUsed(slot) || !qor::IsValidBufferIndex(slot.BufferIndex)) continue;
            const auto buffer = static_cast<size_t>(slot.BufferIndex);
            const std::vector<double>& times = qor::CurveTimes[buffer];
            const std::vector<float>* values =
                buffer < qor::CurveValues.size() ? &qor::CurveValues[buffer] : nullptr;
            uint64_t digest = 1469598103934665603ULL;
            const auto mix = [&digest](const void* bytes, size_t size) {
                for (size_t k = 0; k < size; ++k)
                    digest = (digest ^ static_cast<const uint8_t*>(bytes)[k]) * 1099511628211ULL;
            };
            size_t count = 0;
            for (size_t i = 0; i < times.size(); ++i) {
                if (times[i] < begin || times[i] > end) continue;
                ++count;
                mix(&times[i], sizeof times[i]);
                if (values != nullptr && i < values->size()) mix(&(*values)[i], sizeof(float));
            }
            shown += " " + std::to_string(area) + "." + std::to_string(s) + ":" + std::to_string(count) +
                     "#" + std::to_string(digest);
        }
    return shown;
}

// The oldest of the live curves' newest stamps (-inf where a curve holds none): every curve holds its
// samples up to it.
inline double NewestCommonLiveStamp() {
    const qor::TCurveDataLock lock = qor::LockCurveData();
    double newest = HUGE_VAL;
    for (int area = 1; area <= qor::AreaCount; ++area)
        for (int s = 1; s <= qor::CountedSlots(area); ++s) {
            const qor::TCurveSlot& slot = qor::CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(s)];
            if (!qor::IsCurveSlotUsed(slot) || !qor::IsValidBufferIndex(slot.BufferIndex)) continue;
            const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(slot.BufferIndex)];
            newest = std::min(newest, times.empty() ? -HUGE_VAL : times.back());
        }
    return newest;
}

// Until every live curve of a paused view holds a sample past its window (the read cycle goes on while the
// view is paused): then no later sample falls into the window. And until its statistics grid holds the
// view's rows: a fill waits for the read, and leaves the grid as it was when the read keeps it waiting.
inline void WaitForPausedWindowFilled(qor::TForm1& window) {
    if (!qor::MonitoringOn || !qor::ViewPaused) return;
    WaitFor([&window] {
        if (qor::StatGridDirty == 0) return true;
        window.Panel1()->AllRefresh();
        return false;
    });
    if (!qor::OnlineRefreshPausing) return;
    WaitFor([] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        for (int area = 1; area <= qor::AreaCount; ++area)
            for (int s = 1; s <= qor::CountedSlots(area); ++s) {
                const qor::TCurveSlot& slot =
                    qor::CurveSlots[static_cast<size_t>(area)][static_cast<size_t>(s)];
                if (!qor::IsCurveSlotUsed(slot) || !qor::IsValidBufferIndex(slot.BufferIndex)) continue;
                const std::vector<double>& times = qor::CurveTimes[static_cast<size_t>(slot.BufferIndex)];
                if (!times.empty() && times.back() <= qor::ViewEndTime) return false;
            }
        return true;
    });
}

// What the user sees of the view, as plain values. While monitoring runs the time window follows the
// server, so it is left out and the curves' channels are compared instead; a live view the user paused
// stands still, and its window and the samples in it are compared too.
inline std::string UserViewState(const qor::TForm1& window) {
    std::string state = window.windowTitle().toStdString();
    for (int row = 0; row < qor::OpenedDataFileCount; ++row)
        state += " file " + std::filesystem::path(qor::OpenedDataFiles[static_cast<size_t>(row)].FileName)
                                .filename()
                                .string();
    state += " areas " + std::to_string(qor::AreaCount);
    const bool moving = qor::MonitoringOn && !qor::ViewPaused;
    if (qor::MonitoringOn) {
        for (int area = 1; area <= qor::AreaCount; ++area) {
            const qor::TCurveSlot& slot = qor::CurveSlots[static_cast<size_t>(area)][1];
            state += " curve " + slot.Name.str() + "@" + std::to_string(slot.ConnectionNumber) + ":" +
                     std::to_string(slot.ChannelNumber);
        }
    }
    if (!moving) {
        // Exact: a window a few milliseconds apart is drawn on another scale.
        const auto exact = [](double days) {
            std::ostringstream text;
            text.precision(17);
            text << days;
            return text.str();
        };
        // The live data are read anew after a job: their range is the server's.
        if (!qor::MonitoringOn)
            state += " data " + exact(qor::DataBeginTime) + ".." + exact(qor::DataEndTime);
        state += " view " + exact(qor::ViewBeginTime) + ".." + exact(qor::ViewEndTime);
        if (qor::MonitoringOn) state += LiveSamplesIn(qor::ViewBeginTime, qor::ViewEndTime);
    }
    // The grid's phase follows the live time too.
    if (!moving) state += " phase " + std::to_string(qor::GridPhaseMs);
    state += " base " + std::to_string(qor::TimeBase) + " cursors " + std::to_string(qor::ShowX1X2) + " at " +
             std::to_string(qor::CursorX1Pos) + "," + std::to_string(qor::CursorX2Pos) + " template " +
             qor::AnalysisFileName + " monitoring " + std::to_string(qor::MonitoringOn.load()) + " paused " +
             std::to_string(qor::ViewPaused) + " bar graph " + std::to_string(qor::BarGraphOn) +
             " plot width " + std::to_string(qor::PlotWidth) + " by stamps " +
             std::to_string(qor::RealtimeDataMode.load()) + " strip " + std::to_string(qor::RightStripWidth);
    // The statistics grid's selected cells and its current cell.
    if (qor::frmSingalGrid != nullptr) {
        const QItemSelectionModel& selected = *qor::frmSingalGrid->StringGrid1()->selectionModel();
        state += " grid";
        for (const QItemSelectionRange& range : selected.selection())
            state += " " + std::to_string(range.top()) + "," + std::to_string(range.left()) + ".." +
                     std::to_string(range.bottom()) + "," + std::to_string(range.right());
        state += " current " + std::to_string(selected.currentIndex().row()) + "," +
                 std::to_string(selected.currentIndex().column());
    }
    return state;
}

// The commands that change the user's panel, found from the menus: the Play, View and Zoom menus and the
// time-base items, without the items that open a window or a box.
inline std::vector<QAction*> PanelMenuCommands(qor::TForm1& window) {
    std::vector<QAction*> commands;
    for (QAction* action : ReachableActions(window)) {
        const QString name = action->objectName();
        if (action->menu() != nullptr || name.isEmpty() || name.startsWith(QLatin1String("ToolButton")))
            continue;
        bool onPanelMenu = false;
        for (QObject* object : action->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(object))
                for (const char* panelMenu : {"Control1", "Search1", "Zoom1"})
                    onPanelMenu = onPanelMenu || menu->menuAction()->objectName() == QLatin1String(panelMenu);
        const bool timeBase =
            name.contains(QLatin1String("timebase")) || name == QLatin1String("RestominconnTB1");
        if (!onPanelMenu && !timeBase) continue;
        // Items that open a window of their own rather than change the panel.
        if (name == QLatin1String("ShowToolbar1") || name == QLatin1String("ShowSignalTree1")) continue;
        commands.push_back(action);
    }
    return commands;
}

// A key pressed and released in the window.
inline void PressKey(QWidget& window, Qt::Key which) {
    QKeyEvent press(QEvent::KeyPress, which, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, which, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    QApplication::sendEvent(&window, &release);
}

// One wheel notch over the middle of the first area's plot.
inline void TurnWheel(qor::TForm1& window, int delta) {
    const qor::TPixelRect& plot = qor::AreaPlotRects[1];
    const QPointF global =
        window.Panel1()->mapToGlobal(QPointF((plot.Left + plot.Right) / 2, (plot.Top + plot.Bottom) / 2));
    QWheelEvent notch(window.mapFromGlobal(global), global, {}, QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &notch);
}

// A grab of the whole window once its events have run and its tool buttons show the state (as the
// window's state timer makes them every few seconds). With `drawFirst` the panel is drawn from the view's
// values first, also where a stopped play left it not drawing by itself; without, it shows what the last
// drawing left. The notice line's look at a paused view (made by the window's timer twice a second) is made
// once the drawing is done, as the user sees it a moment later: a paused window before the history kept is
// told once its held pictures are drawn anew.
inline QImage WindowShot(qor::TForm1& window, bool drawFirst) {
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    window.CommandMenus()->SyncChecks();
    if (drawFirst) {
        const bool paused = qor::ViewPaused;
        qor::ViewPaused = true;
        window.Panel1()->AllRefresh();
        qor::ViewPaused = paused;
    }
    QCoreApplication::processEvents();
    qor::ShowPausedViewNotice(window, qor::PausedWindowBeforeHistory());
    QCoreApplication::processEvents();
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The Navigator tab brought in front and drawn, then the user's tab put back: a grab of the tab as the user
// sees it (overview, labels and the frame of the view).
inline QImage NavigatorShot() {
    if (qor::frmSingalGrid == nullptr) return {};
    qor::TfrmSingalGrid& grid = *qor::frmSingalGrid;
    const int shownTab = grid.PageControl1()->currentIndex();
    grid.PageControl1()->setCurrentIndex(1);
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    grid.NavigatorRefresh();
    grid.Panel1()->repaint();
    const QImage shot = grid.Panel1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    grid.PageControl1()->setCurrentIndex(shownTab);
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    return shot;
}

// Where two grabs differ: the rectangle around the differing pixels and their number.
inline std::string DifferingPixels(const QImage& before, const QImage& after) {
    if (before.size() != after.size()) return "(size changed)";
    QRect around;
    int count = 0;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                around |= QRect(x, y, 1, 1);
                ++count;
            }
    return "(" + std::to_string(count) + " pixels in " + std::to_string(around.left()) + "," +
           std::to_string(around.top()) + " " + std::to_string(around.width()) + "x" +
           std::to_string(around.height()) + ")";
}

// A view's data and its window never end before they begin; one line for each that does. Read under the
// curve data lock, as the drawing reads them: a live round moves the window under it.
inline std::string NegativeSpans(const std::string& where) {
    const qor::TCurveDataLock lock = qor::LockCurveData();
    std::string faults;
    if (qor::DataEndTime < qor::DataBeginTime)
        faults += where + ": the data end before they begin (" + std::to_string(qor::DataBeginTime) + ".." +
                  std::to_string(qor::DataEndTime) + ")\n";
    if (qor::ViewEndTime < qor::ViewBeginTime)
        faults += where + ": the view ends before it begins (" + std::to_string(qor::ViewBeginTime) + ".." +
                  std::to_string(qor::ViewEndTime) + ")\n";
    return faults;
}

// The seeds a walk runs: its own few in CI, or those of QOR_USER_STATE_SEEDS (a comma-separated list) for
// a longer run.
inline std::vector<unsigned> UserStateSeeds(std::vector<unsigned> ciSeeds) {
    if (const char* asked = std::getenv("QOR_USER_STATE_SEEDS")) {
        ciSeeds.clear();
        std::stringstream list(asked);
        for (std::string seed; std::getline(list, seed, ',');)
            if (!seed.empty())
                ciSeeds.push_back(static_cast<unsigned>(std::strtoul(seed.c_str(), nullptr, 10)));
    }
    return ciSeeds;
}

// Until the data work that waits and the curve load have ended, and the window's events have run.
inline void SettleDataWork() {
    WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

using TNamedStep = std::pair<std::string, std::function<void()>>;

struct TUserStateWalk {
    std::vector<TNamedStep> Bases;
    std::function<void()> Reset;  // back to where every state starts
    // Runs the job (adding what went wrong in its steps to the faults); it writes `Picture`. `during`, where
    // it has a call, comes while the job runs, once the job has taken the user's view.
    std::function<qor::TReportJobResult(std::string& faults, const std::function<void()>& during)> RunJob;
    std::filesystem::path Picture;
    // An event that comes during the job in every state (the recording server started anew, ...); its name
    // is part of each state's line. None without a call; the reference picture is taken without it.
    TNamedStep DuringJob;
};

// The job's picture, written anew; `during` comes while the job runs.
inline std::vector<uint8_t> UserStateJobPicture(const TUserStateWalk& walk, std::string& faults,
                                                const std::function<void()>& during = {}) {
    std::filesystem::remove(walk.Picture);
    const qor::TReportJobResult result = walk.RunJob(faults, during);
    if (result.Written != 1) faults += qor::ReportJobResultLine(result) + "\n";
    SettleDataWork();
    return readBytes(walk.Picture.string());
}

// Takes the reference picture in the window's state at the call, then walks every base under every seed;
// the faults found, one line each.
inline std::string WalkUserStates(qor::TForm1& window, const TUserStateWalk& walk,
                                  const std::vector<unsigned>& seeds) {
    std::string faults;
    // Every picture of the walk is drawn whole: a painter Qt refused is a fault of the state it came in.
    TPainterWarnings painterWarnings;
    const std::vector<uint8_t> reference = UserStateJobPicture(walk, faults);
    if (reference.empty()) return "no reference picture: " + faults;
    if (const std::string refused = painterWarnings.Take(); !refused.empty())
        faults += "painters refused before the walk:\n" + refused;
    size_t states = 0;
    const std::vector<QAction*> commands = PanelMenuCommands(window);
    // Keys and the wheel, as the user gives them to the window.
    const std::vector<TNamedStep> gestures = {{"PgUp", [&window] { PressKey(window, Qt::Key_PageUp); }},
                                              {"PgDn", [&window] { PressKey(window, Qt::Key_PageDown); }},
                                              {"Home", [&window] { PressKey(window, Qt::Key_Home); }},
                                              {"F11", [&window] { PressKey(window, Qt::Key_F11); }},
                                              {"F5", [&window] { PressKey(window, Qt::Key_F5); }},
                                              {"wheel", [&window] { TurnWheel(window, 120); }},
                                              {"wheel back", [&window] { TurnWheel(window, -120); }}};
    for (const unsigned seed : seeds) {
        std::mt19937 generator(seed);
        for (const auto& [baseName, base] : walk.Bases) {
            walk.Reset();
            SettleDataWork();
            base();
            SettleDataWork();
            // Two to five commands or gestures, each given once or several times.
            std::string state = "seed " + std::to_string(seed) + ", " + baseName +
                                (walk.DuringJob.second ? ", " + walk.DuringJob.first + " during the job" : "") +
                                ":";
            const int steps = 2 + static_cast<int>(generator() % 4);
            for (int step = 0; step < steps; ++step) {
                const int times = 1 + static_cast<int>(generator() % 3);
                const size_t pick = generator() % (commands.size() + gestures.size());
                const bool isCommand = pick < commands.size();
                state += " " +
                         (isCommand ? commands[pick]->objectName().toStdString()
                                    : gestures[pick - commands.size()].first) +
                         "x" + std::to_string(times);
                // A command that asks something is answered "Cancel", as a user who changes nothing does.
                QTimer answer;
                QObject::connect(&answer, &QTimer::timeout, [] {
                    if (auto* asking = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                        asking->reject();
                });
                answer.start(20);
                for (int time = 0; time < times; ++time) {
                    if (isCommand)
                        commands[pick]->trigger();
                    else
                        gestures[pick - commands.size()].second();
                    QCoreApplication::processEvents();
                }
            }
            // A running play is stopped before the state is taken: its frames move on by themselves.
            window.CommandMenus()->Action("Stopplay1")->trigger();
            SettleDataWork();
            ++states;
            // A following live view moves by itself: it is compared by its values only. A paused one stands
            // still once the samples of its window are all read.
            WaitForPausedWindowFilled(window);
            const bool live = qor::MonitoringOn && !qor::ViewPaused;
            const std::string before = UserViewState(window);
            faults += NegativeSpans(state + " before the job");
            const QImage shotBefore = live ? QImage() : WindowShot(window, true);
            // The Navigator as the user sees it, its overview, labels and frame, in every view that stands
            // still: a paused live view's too, while the rounds go on reading.
            const QImage navigatorBefore = live ? QImage() : NavigatorShot();
            // A following view's history: what it held before the job comes back after it.
            const double jobStart = live ? NewestCommonLiveStamp() : -HUGE_VAL;
            const std::string historyBefore = live ? LiveSamplesIn(-HUGE_VAL, jobStart) : std::string();
            std::string jobFaults;
            if (UserStateJobPicture(walk, jobFaults, walk.DuringJob.second) != reference)
                faults += state + " the picture differs\n";
            if (!jobFaults.empty()) faults += state + " " + jobFaults;
            if (live && qor::MonitoringOn && jobStart > -HUGE_VAL) {
                // Once a round has read on after the job (a formula's curve is computed again by the rounds).
                const double jobEnd = NewestCommonLiveStamp();
                WaitFor([jobEnd] { return NewestCommonLiveStamp() > jobEnd; });
                const auto compareHistory = [&](const std::string& when) {
                    if (const std::string historyAfter = LiveSamplesIn(-HUGE_VAL, jobStart);
                        historyAfter != historyBefore)
                        faults += state + " the live history before the job:" + historyBefore + "\n    " + when +
                                  ":" + historyAfter + "\n";
                };
                compareHistory("after");
                // After an event during the job (a server started anew) also once the rounds have read on for
                // longer than a step of the server's clock takes to be confirmed: a confirmed step starts the
                // curves anew.
                if (walk.DuringJob.second) {
                    const double readOn = NewestCommonLiveStamp();
                    const double confirmed = (qor::kStepConfirmMs + qor::kTimeLineSlackMs) / qor::kMsPerDay;
                    WaitFor([readOn, confirmed] { return NewestCommonLiveStamp() > readOn + confirmed; });
                    compareHistory("after the rounds read on");
                }
            }
            faults += NegativeSpans(state + " after the job");
            if (const std::string after = UserViewState(window); after != before)
                faults += state + " view before: " + before + "\n    after:  " + after + "\n";
            // The window as the job left it, not drawn again, is the user's view drawn from its values.
            if (!live)
                if (const QImage shotAfter = WindowShot(window, false); shotAfter != shotBefore) {
                    faults += state + " the window looks different " +
                              DifferingPixels(shotBefore, shotAfter) + "\n";
                    // Both grabs kept as test artifacts for a look.
                    const std::string name =
                        "user-state-" + std::to_string(seed) + "-" + std::to_string(states);
                    shotBefore.save(
                        QString::fromStdString((artifactDir() / (name + "-before.png")).string()));
                    shotAfter.save(QString::fromStdString((artifactDir() / (name + "-after.png")).string()));
                }
            if (!live)
                if (const QImage navigatorAfter = NavigatorShot(); navigatorAfter != navigatorBefore) {
                    faults += state + " the Navigator looks different " +
                              DifferingPixels(navigatorBefore, navigatorAfter) + "\n";
                    const std::string name =
                        "user-state-navigator-" + std::to_string(seed) + "-" + std::to_string(states);
                    navigatorBefore.save(
                        QString::fromStdString((artifactDir() / (name + "-before.png")).string()));
                    navigatorAfter.save(
                        QString::fromStdString((artifactDir() / (name + "-after.png")).string()));
                }
            if (const std::string refused = painterWarnings.Take(); !refused.empty())
                faults += state + " painters refused:\n" + refused;
        }
    }
    if (states != seeds.size() * walk.Bases.size())
        faults += "walked " + std::to_string(states) + " states\n";
    return faults;
}

}  // namespace qortest::app
