// A report job dropped while a dialog or a tool window is open waits until the last one has closed. Every
// command of the menus, the tool bar and the panel's pop-ups is run over an opened data file; each window it
// opens, modal or not, whoever made it, is met by a job step that must not run while the window is open nor
// while its loop is still ending, and the main window must say what the job waits for; only the windows
// that keep nothing of the opened data (kWindowsThatHoldNoJob) let the job run at once. A window added to
// the program later is walked here without being named.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "app/AnalysisMenus.h"
#include "app/MainCommandMenus.h"
#include "app/SimulationDataFile.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobWiring.h"
#include "app/shell/ReportJobs.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/ReachableActions.h"
#include "app/widget/TwoChannelView.h"
#include "curves/DataReaders.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/panel/MemoMark.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/CursorBroadcast.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"

namespace qortest::app {
namespace {

// Commands that end the program or act beyond it, opening no window of their own.
const std::set<std::string> kNotWalked = {
    "Exit1",             // closes the window
    "Monitoringonoff1",  // the server's monitoring (and its tool button)
    "ToolButton40",
    "Createconlinedata1",     // writes the per-channel files of a running server
    "Createsimulationdata1",  // writes a data file of its own and opens it, with no window
};

// The commands whose window shows only live data or mirrors the shown data, keeping nothing of the opened
// files, and so holds no job: the alarm list and the mimic screen (modal), the flatness and crown bars
// (beside the main window); either may stay open all day beside the monitoring view. Every other window
// holds, the SPC window too (it computes again over the curve it took).
const std::set<std::string> kWindowsThatHoldNoJob = {"Alarm1", "Digitalmeters1", "ToolButton60",
                                                     "ToolButton46"};

class ReportJobWaitWalk : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        file_ = writeSimulation(qor::NowDateTime() - 0.01, 2000);
        ASSERT_FALSE(file_.empty());
        startMainWindow({QString::fromStdString(file_)});
        // The cursors the commands switch on are not sent to the user's other clients.
        qor::SendPlayerSync = nullptr;
        ASSERT_TRUE(WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; }));
        window_->CommandMenus()->Action("mark1")->trigger();  // a memo mark for the mark pop-up
        steps_ =
            qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop_);
    }
    void TearDown() override {
        stop_ = true;
        ShownMainWindowTest::TearDown();
        qor::Marks.assign(1, nullptr);  // the marks went with the panel
        qor::MarkCount = 0;
    }

    // Runs the command. Each window found open on the way (in its own loop, or left open after the command)
    // meets the job's step, which must wait and be named by the main window, and is then closed. Returns
    // the faults; `opened` gathers the windows met.
    std::string walk(QAction& command, std::set<std::string>& opened) {
        std::string faults;
        const std::string name = command.objectName().toStdString();
        std::atomic<bool> done{false};
        std::unique_ptr<std::thread> job;
        std::set<QWidget*> met;
        bool meeting = false;
        auto meet = [&] {
            // The window open now, whether it holds the job or not.
            QWidget* window = QApplication::activeModalWidget();
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (window != nullptr) break;
                const Qt::WindowType type = shown->windowType();
                const bool tip = type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen ||
                                 shown->testAttribute(Qt::WA_DontShowOnScreen);
                if (shown != window_.get() && shown->isVisible() && !tip && met.count(shown) == 0 &&
                    qobject_cast<QDockWidget*>(shown) == nullptr)
                    window = shown;
            }
            if (meeting || window == nullptr || met.count(window) != 0) return;
            meeting = true;
            met.insert(window);
            const std::string shown = name + " (" + window->metaObject()->className() + " \"" +
                                      window->windowTitle().toStdString() + "\")";
            opened.insert(shown);
            const qor::TDataReader reader = qor::OpenDataReader(window_.get());
            if (kWindowsThatHoldNoJob.count(name) != 0) {
                // A job dropped now runs at once.
                if (reader)
                    faults += shown + ": holds the jobs, though it keeps nothing of the opened data\n";
                std::atomic<bool> ran{false};
                std::thread free([this, &ran] {
                    steps_.Picture();
                    ran = true;
                });
                if (!WaitFor([&] { return ran.load(); })) faults += shown + ": a job waited under it\n";
                stop_ = !ran;
                free.join();
                stop_ = false;
            } else {
                if (reader.Window != window) faults += shown + ": does not hold the jobs\n";
                // The job dropped now: its step reaches the GUI thread and waits there, saying why.
                if (job == nullptr)
                    job = std::make_unique<std::thread>([this, &done] {
                        steps_.Picture();
                        done = true;
                    });
                const QString expected = qor::ReportJobWaitText(reader);
                const bool named = WaitFor([&] {
                    const QLabel* notice = qor::ReportJobWaitNotice(*window_);
                    return notice != nullptr && notice->toolTip() == expected;
                });
                if (!named) faults += shown + ": the main window does not say what the job waits for\n";
                if (done) faults += shown + ": the job ran under the window\n";
            }
            const bool modal = window->isModal();
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
            // A modal window's loop still runs until this returns: the job still waits.
            if (modal && kWindowsThatHoldNoJob.count(name) == 0 && !qor::OpenDataReader(window_.get()))
                faults += shown + ": the job would run before the window's loop has ended\n";
            meeting = false;
        };
        QTimer guard;
        guard.setInterval(5);
        QObject::connect(&guard, &QTimer::timeout, meet);
        guard.start();
        showTwoChannelsAndCursors(*window_, file_);
        // Every command over the same area, curve and mark.
        qor::SelectedArea = 1;
        qor::PopupCurveArea = 1;
        qor::PopupCurveSlot = 1;
        qor::PopupMarkIndex = qor::MarkCount;
        command.trigger();
        // Windows the command leaves open (tool windows) are met in turn.
        WaitFor([&] {
            meet();
            return !qor::OpenDataReader(window_.get()) && QApplication::activeModalWidget() == nullptr;
        });
        guard.stop();
        if (job != nullptr) {
            if (!WaitFor([&] { return done.load(); }))
                faults += name + ": the job did not run once the windows had closed\n";
            stop_ = !done;  // a job still held gives up, so that its thread ends
            job->join();
            stop_ = false;
            if (qor::ReportJobWaitNotice(*window_) != nullptr)
                faults += name + ": the wait is still shown after the job went on\n";
        }
        return faults;
    }

    std::string file_;
    std::atomic<bool> stop_{false};
    qor::TReportJobSteps steps_;
};

TEST_F(ReportJobWaitWalk, EveryWindowOfEveryCommandHoldsAJobUntilItCloses) {
    std::string faults;
    std::set<std::string> opened;
    for (QAction* command : ReachableActions(*window_)) {
        if (command->menu() != nullptr || !command->isEnabled()) continue;
        if (kNotWalked.count(command->objectName().toStdString()) != 0) continue;
        faults += walk(*command, opened);
    }
    EXPECT_TRUE(faults.empty()) << faults;
    std::string list;
    for (const std::string& window : opened) list += window + "\n";
    // The walk met the windows the fault was found with, and many more.
    EXPECT_NE(list.find("Exportdatafromfile1"), std::string::npos) << list;
    EXPECT_NE(list.find("AllasExcel1"), std::string::npos) << list;
    EXPECT_NE(list.find("AllwithasExcel1"), std::string::npos) << list;
    EXPECT_NE(list.find("ToolButton63"), std::string::npos) << list;  // the SPC window, not modal
    for (const std::string& free : kWindowsThatHoldNoJob)
        EXPECT_NE(list.find(free), std::string::npos) << list;
    EXPECT_GT(opened.size(), 90u) << list;
}

}  // namespace
}  // namespace qortest::app
