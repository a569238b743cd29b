// Every window and dialog the commands open is freed by the time the program has ended: every window the
// reach walk finds (and the windows their own commands open) is opened and closed, every box that comes up
// is closed, and then the program ends as its block ends it: the main window goes with what it owns, and the
// windows left beside it are freed. No window may be left; under the sanitizer the program of this test ends
// without a leak report.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <set>
#include <string>
#include <vector>

#include "app/WindowsAtExit.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachWalk.h"
#include "app/widget/TreeSignals.h"
#include "main/FakePrograms.h"
#include "model/DateTime.h"
#include "model/HelpDocuments.h"

namespace qortest::app {
namespace {

// Commands that end the program, or reach outside it (a running server, the monitoring of one), not windows.
const std::set<std::string> kNotWindows = {
    "Exit1", "ToolButton40", "Record1", "Closeqorserver1", "RequestcloseQORServer1",
};

class WindowsFreed : public ShownMainWindowTest {};

TEST_F(WindowsFreed, EveryWindowTheCommandsOpenIsFreedWhenTheProgramEnds) {
    const FakePrograms noOutsidePrograms;  // nothing outside the program is started
    qor::SetHelpDocumentOpener([](const std::string&) { return true; });
    const std::vector<QPointer<QWidget>> before = [] {
        std::vector<QPointer<QWidget>> widgets;
        for (QWidget* w : QApplication::topLevelWidgets()) widgets.emplace_back(w);
        return widgets;
    }();
    startMainWindow(
        {QString::fromStdString(writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 500))});
    DoubleClickChannels(*window_, {1, 2, 3, 4, 5});  // an area that the area commands can work on
    // Every window the reach walk finds, and the windows those open, is opened and closed again.
    TReachWalk reach(*window_, {});
    std::vector<std::string> given;
    reach.Walk(kReachDepth, kNotWindows,
               [&](QWidget&, const TReachRoad& road, TOpening&) { given.push_back(RoadName(road)); });
    EXPECT_GT(given.size(), 40u) << reach.ReachedList();

    window_.reset();
    qor::FreeWindowsLeftAtExit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::string left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        bool earlier = false;
        for (const QPointer<QWidget>& b : before) earlier = earlier || b == w;
        if (!earlier)
            left +=
                std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString() + "\"\n";
    }
    EXPECT_TRUE(left.empty()) << left;
    qor::SetHelpDocumentOpener({});
}

}  // namespace
}  // namespace qortest::app
