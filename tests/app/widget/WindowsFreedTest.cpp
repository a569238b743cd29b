// Every window and dialog the commands open is freed by the time the program has ended: each command of the
// menus, the tool bar and the panel's pop-ups is given once (and the pop-up commands of the windows they
// open), every box or dialog that comes up modally is closed, and then the program ends as its block ends
// it: the main window goes with what it owns, and the windows left beside it are freed. No window may be
// left; under the sanitizer the program of this test ends without a leak report.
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
#include "app/widget/ReachableActions.h"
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

class WindowsFreed : public ShownMainWindowTest {
protected:
    // Gives the command once; boxes and dialogs that come up modally meanwhile are closed, and pop-ups.
    static void give(QAction* action) {
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start(5);
        action->trigger();
        QCoreApplication::processEvents();
    }
    static bool givenHere(const QAction* action) {
        return action->menu() == nullptr && action->isEnabled() &&
               kNotWindows.count(action->objectName().toStdString()) == 0;
    }
};

TEST_F(WindowsFreed, EveryWindowTheCommandsOpenIsFreedWhenTheProgramEnds) {
    const FakePrograms noOutsidePrograms;  // nothing outside the program is started
    qor::SetHelpDocumentOpener([](const std::string&) { return true; });
    const std::vector<QPointer<QWidget>> before = [] {
        std::vector<QPointer<QWidget>> widgets;
        for (QWidget* w : QApplication::topLevelWidgets()) widgets.emplace_back(w);
        return widgets;
    }();
    startMainWindow({QString::fromStdString(writeSimulation(qor::EncodeDateTime(2024, 3, 5, 10, 0, 0), 500))});
    DoubleClickChannels(*window_, {1, 2, 3, 4, 5});  // an area that the area commands can work on
    std::vector<std::string> given;
    for (QAction* action : ReachableActions(*window_)) {
        if (!givenHere(action)) continue;
        given.push_back(action->objectName().toStdString());
        give(action);
    }
    // The pop-up menus of the windows the commands opened.
    std::set<QMenu*> walked;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == window_.get() || qobject_cast<QMenu*>(window) != nullptr) continue;
        for (QMenu* menu : window->findChildren<QMenu*>()) {
            if (!walked.insert(menu).second) continue;
            for (QAction* action : menu->actions())
                if (givenHere(action) && !action->isSeparator()) {
                    given.push_back(action->objectName().toStdString());
                    give(action);
                }
        }
    }
    EXPECT_GT(given.size(), 100u);

    window_.reset();
    qor::FreeWindowsLeftAtExit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::string left;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        bool earlier = false;
        for (const QPointer<QWidget>& b : before) earlier = earlier || b == w;
        if (!earlier)
            left += std::string(w->metaObject()->className()) + " \"" + w->objectName().toStdString() + "\"\n";
    }
    EXPECT_TRUE(left.empty()) << left;
    qor::SetHelpDocumentOpener({});
}

}  // namespace
}  // namespace qortest::app
