// The reach walk with monitoring on, as an operator watching the plant opens the windows: the main window
// is made by the program's start-up code against the recording-server simulator, monitoring is switched on
// with its menu item and live channels are shown in four areas; then every window the reach walk finds (and
// the windows those open) is opened, each of its buttons pressed (its fits, searches, tests and reports
// compute over the live curves), and closed while the live curves run. No command may still wait after its
// bound, and after the walk the live view still follows the server: monitoring on, new samples coming in.
// A command that ends monitoring (one that puts a recorded file in place of the live view) is named, and
// monitoring is switched on again before the next road, so that every road is walked live. A number a button
// writes into its window's field (a span button's time base) is one the field's rule takes: no press is met
// by a refusal of a number, since the walk types none.
#include <QAction>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SimulatorMonitoring.h"
#include "analysis/SpcWindow.h"
#include "app/AreaDataMenus.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachFixtures.h"
#include "app/widget/ReachWalk.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/AreaTimeShift.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/Cursors.h"
#include "datasources/OnlineState.h"
#include "main/FakePrograms.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/HelpDocuments.h"

namespace qortest::app {
namespace {

// Commands left out: those that end the program or the monitoring itself, that act on the server the
// simulator stands for (recording, ending it), that make data beside the live view, and the print dialog,
// whose own loop the walk cannot reach offscreen.
const std::set<std::string> kNotWalkedLive = {
    "Exit1",           "Monitoringonoff1",       "ToolButton40",       "Record1",
    "Closeqorserver1", "RequestcloseQORServer1", "Createconlinedata1", "Createsimulationdata1",
    "ToolButton47",
};

// The simulator's counter and three signals, one area each.
constexpr int16_t kLiveChannels[] = {1, 2, 3, 4};
// Shown in the first area beside the counter: five number curves of one period, as the windows that compute
// over an area's curves (the fits, the cylinder tests) need them to read the samples rather than refuse.
constexpr int16_t kFirstAreaAlso[] = {2, 3, 5, 6};

// A field's refusal of a text that is not empty ('TimeBase: "44.54342984409799" is not accepted: ...').
bool RefusesANumber(const std::string& box) {
    static const std::regex kRefusal(R"(: "[^"]+" is not accepted)");
    return std::regex_search(box, kRefusal);
}

class MonitoringReachWalk : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    // The newest stamp of the counter's live curve; none (0) while it holds nothing.
    static double newestStamp() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        return buffer > 0 && static_cast<size_t>(buffer) < qor::CurveTimes.size() &&
                       !qor::CurveTimes[buffer].empty()
                   ? qor::CurveTimes[buffer].back()
                   : 0;
    }

    // The live view as the walk needs it before each road: monitoring on, the channels shown.
    void liveView() {
        if (!qor::MonitoringOn) switchMonitoring();
        if (qor::CountUsedAreas() == 0 && qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1) {
            for (const int16_t channel : kLiveChannels) showChannel(1, channel);
            for (const int16_t channel : kFirstAreaAlso) showChannel(1, channel, 1);
            window_->Panel1()->AllRefresh();
        }
    }
};

TEST_F(MonitoringReachWalk, EveryWindowOpensAndClosesWhileTheLiveViewFollowsTheServer) {
    const FakePrograms noOutsidePrograms;  // nothing outside the program is started
    qor::SetHelpDocumentOpener([](const std::string&) { return true; });
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    liveView();
    ASSERT_TRUE(qor::MonitoringOn);
    ASSERT_TRUE(WaitFor([] { return newestStamp() > 0; }));

    // The roads after which monitoring was off.
    std::vector<std::string> endedMonitoring;
    TReachWalk reach(*window_, [this] { liveView(); });
    reach.Select = SelectFirstElement;
    // Each window computes what its buttons compute while the read cycle appends: every reading of the live
    // samples is taken with the curve data held (the fixture fails on one without it).
    reach.PressEveryButton = true;
    // The walk types nothing: a number refused on a road (a field's rule quoting a text that is not empty)
    // is one the window wrote into its own field, a text the program handed its own rule and then refused.
    std::string refusedOwnNumbers;
    size_t boxesSeen = 0;
    reach.After = [&](const TReachRoad& road, const TOpening&) {
        if (!qor::MonitoringOn) endedMonitoring.push_back(RoadName(road));
        for (; boxesSeen < boxes_.boxes.size(); ++boxesSeen)
            if (RefusesANumber(boxes_.boxes[boxesSeen].Text))
                refusedOwnNumbers += "  " + RoadName(road) + ": " + boxes_.boxes[boxesSeen].Text + "\n";
    };
    // Each command of the main window's menus and tool bar is a road of its own, an item without a name (a
    // recent file or folder of the File menu) too.
    // The recent files and folders are left out here: opened, one takes the place of the live view, and a
    // drive folder or the server's own file leaves no connection to monitor again (the walks over a recorded
    // file open each of them).
    std::set<std::string> commandKeys;
    std::set<std::string> notWalked = kNotWalkedLive;
    size_t commands = 0;
    for (QAction* action : ReachableActions(*window_)) {
        if (action->menu() != nullptr) continue;
        ++commands;
        if (action->objectName().isEmpty()) notWalked.insert(StepKey(*action, action->text()));
    }
    const std::vector<TReachRoad> mainRoads = reach.MainRoads();
    for (size_t i = 0; i < std::min(commands, mainRoads.size()); ++i)
        commandKeys.insert(mainRoads[i].front().Key);
    EXPECT_EQ(commandKeys.size(), commands);
    size_t visited = 0;
    reach.Walk(kReachDepth, notWalked, [&](QWidget&, const TReachRoad&, TOpening&) { ++visited; });
    std::string stalled;
    for (const std::string& road : reach.Stalled()) stalled += "  " + road + "\n";
    EXPECT_TRUE(stalled.empty()) << "still waiting after " << kReachBoundMs << " ms:\n" << stalled;
    EXPECT_TRUE(refusedOwnNumbers.empty()) << "numbers a window wrote and then refused:\n" << refusedOwnNumbers;
    EXPECT_GT(reach.Reached().size(), 40u) << reach.ReachedList();

    // The live view goes on after every window was closed.
    liveView();
    EXPECT_TRUE(qor::MonitoringOn);
    const double before = newestStamp();
    EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << "no new live sample after the walk";

    std::cout << "roads visited live: " << visited << ", windows reached: " << reach.Reached().size()
              << ", not opened: " << reach.NotOpened().size() << "\nmonitoring found off after:\n";
    for (const std::string& road : endedMonitoring) std::cout << "  " << road << "\n";
    std::cout << "reached:\n" << reach.ReachedList() << "not opened:\n";
    for (const auto& [road, reason] : reach.NotOpened()) std::cout << "  " << road << ": " << reason << "\n";
}

// The commands that rewrite or empty the shown curves, picked while the live curves run: the curve pop-up's
// edits of a live curve's samples and a new analysis, each a few times over rounds of the read cycle. Each
// changes the curve buffers with their lock held (the fixture fails on a change without it), and the live
// view goes on after them.
TEST_F(MonitoringReachWalk, CommandsThatRewriteTheShownCurvesHoldTheCurveDataWhileLive) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    for (int turn = 0; turn < 3; ++turn) {
        liveView();
        ASSERT_TRUE(WaitFor([] { return newestStamp() > 0; }));
        for (const char* item : {"N110", "xReverse1"}) {
            // As the right mouse button on the first curve of area 1 leaves the pop-up's curve.
            qor::PopupArea = qor::PopupCurveArea = 1;
            qor::PopupCurveSlot = 1;
            const double before = newestStamp();
            window_->CommandMenus()->Action(item)->trigger();
            EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << item;
        }
        window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(qor::CountUsedAreas(), 0);
    }
    liveView();
    const double before = newestStamp();
    EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << "no new live sample after the commands";
}

// The commands that act by the X cursors, picked while the live curves run: the area pop-up's "cut before X1"
// (by the cursors' distance) and the span the operator asks for, which move the samples of the area's curves
// along in place, "Show us", which takes the statistics between the cursors anew, and the compare set taken
// between them. The read cycle appends to the same arrays on its thread meanwhile; each command goes over them with their lock held (the fixture
// fails on a change without it), and the live view goes on after them.
TEST_F(MonitoringReachWalk, CommandsByTheXCursorsHoldTheCurveDataWhileLive) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    liveView();
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 50; }));
    window_->AreaDataMenus()->AskSpan = [] {
        return std::make_optional(std::make_pair(200.0, qor::TShiftDirection::Earlier));
    };
    // The commands act on an area in the standard time view, by the X cursors.
    qor::SelectedArea = 1;
    window_->findChild<QAction*>("timebased1")->trigger();
    ASSERT_NE(qor::AreaSettings[1].StandardTimeView, 0);
    if (qor::ShowX1X2 == 0) qor::ToggleXCursorsFromButton();
    ASSERT_TRUE(WaitFor([] { return qor::CursorX1PlotX != qor::CursorX2PlotX; }));
    for (int turn = 0; turn < 3; ++turn)
        for (const char* item : {"Cutthisareadatabeforex11", "Curvespan1", "Showus1", "Addsamecomparedata1"}) {
            qor::SelectedArea = 1;
            const double before = newestStamp();
            QAction* action = window_->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            action->trigger();
            EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << item;
        }
    EXPECT_TRUE(qor::MonitoringOn);
}

// The area pop-up's graph modes that compute series of their own from the area's curves (the acceleration,
// the energy chart, the spectra), picked while the live curves run: the drawing computes and draws the same
// series on its thread each round. Each command switches the area's mode and computes its series with the
// curve data lock held, and the live view goes on in each mode.
TEST_F(MonitoringReachWalk, GraphModesComputedFromTheLiveCurvesHoldTheCurveData) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    liveView();
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 50; }));
    for (const int area : {1, 2})
        for (const char* item :
             {"Acceleration1", "Energychart1", "Fundamentalamplitude", "Powerspectraldensity1", "timebased1"}) {
            qor::SelectedArea = area;
            const double before = newestStamp();
            QAction* action = window_->findChild<QAction*>(item);
            ASSERT_NE(action, nullptr) << item;
            action->trigger();
            EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << item << " in area " << area;
        }
    EXPECT_TRUE(qor::MonitoringOn);
}

// The area pop-up's exports of every sample of the area, picked while the live curves run: the samples are
// taken for the file on the export's worker thread while the read cycle appends to them. They are taken with
// the curve data lock held (the fixture fails on a read without it), the files are written, and the live view
// goes on after them.
TEST_F(MonitoringReachWalk, AreaExportsTakeTheLiveSamplesWithTheCurveDataHeld) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    liveView();
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 50; }));
    const std::string base = scratch_.file("export");
    window_->AreaDataMenus()->ChooseSaveFile = [&base](const QString&, const QString&) { return base; };
    for (const auto& [item, extension] : {std::pair{"AllasExcel1", ".csv"}, std::pair{"AllasBinary1", ".dat"}}) {
        qor::SelectedArea = 1;
        const double before = newestStamp();
        QAction* action = window_->findChild<QAction*>(item);
        ASSERT_NE(action, nullptr) << item;
        action->trigger();
        EXPECT_TRUE(std::filesystem::exists(base + extension)) << item;
        EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; })) << item;
    }
    EXPECT_TRUE(qor::MonitoringOn);
}

// The SPC window's calculation, asked for while the live curves run: it reads the samples of the curve its
// cursors fed it on the window's thread while the read cycle appends to them; it reads them with the curve
// data lock held.
TEST_F(MonitoringReachWalk, TheSpcCalculationReadsTheLiveSamplesWithTheCurveDataHeld) {
    window_ = std::make_unique<qor::TForm1>(options());
    showMainWindowAndWait(*window_);
    ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
    liveView();
    ASSERT_TRUE(WaitFor([] { return counterSamples() > 50; }));
    window_->CommandMenus()->Action("ToolButton63")->trigger();
    qor::TfrmSPC* spc = qor::ExistingSpcWindow();
    ASSERT_NE(spc, nullptr);
    for (int turn = 0; turn < 3; ++turn) {
        const double before = newestStamp();
        spc->Button2->click();
        EXPECT_TRUE(WaitFor([before] { return newestStamp() > before; }));
    }
    spc->close();
}

}  // namespace
}  // namespace qortest::app
