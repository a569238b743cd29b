// A report job is one unattended transaction through the real main window. Every interfering event - each
// command of the copy-data table, the monitor pipe's request, a command picked from a menu, a box raised by
// the data layer or by a window - is given before the job, between each two of its steps and during its
// file opening: the picture always shows the job's own file on its time axis, the event runs after the
// job and does what it says, and the job's result is true. Jobs over missing, cut, empty and foreign files
// run with nobody at the screen: no box, no picture, "failed" with the reason, the user's view unchanged.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ReachableActions.h"
#include "ReportJobThread.h"
#include "UserStateWalk.h"
#include "app/AnalysisMenus.h"
#include "app/DataFileOpening.h"
#include "app/LoadProgressView.h"
#include "app/OnlineEndpoints.h"
#include "app/SimulationDataFile.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobTexts.h"
#include "app/shell/ReportJobWiring.h"
#include "app/shell/ReportJobs.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TwoChannelView.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatisticsWindow.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileInfo.h"
#include "datasources/DataFileOpen.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "online/CommandEndpoints.h"
#include "platform/CodePage.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

// Where in the job an event is given: before it, before a step (the step's name), or inside the opening.
struct TWhen {
    std::string Step;  // empty: before the job
    bool DuringOpening = false;
};

class ReportJobTransaction : public ShownMainWindowTest {
protected:
    void SetUp() override {
        ShownMainWindowTest::SetUp();
        fs::create_directories(data_);
        // The job's file and the user's, a day apart, so that a time axis tells them apart.
        jobStart_ = qor::NowDateTime() - 2.0;
        const std::string job = writeSimulation(jobStart_, 2000);
        fs::rename(job, data_ / "job.dat");
        const std::string user = writeSimulation(jobStart_ + 1.0, 2000);
        fs::rename(user, data_ / "user.dat");
        fs::create_directories(scratch_.path() / "Time");
        fs::create_directories(scratch_.path() / "Len");
        writeTwoChannelTemplate((data_ / "job.dat").string(), scratch_.path() / "Time" / "first.qor");
        // A template of the Analysis menu that a user (or another program) may apply during the job.
        fs::copy_file(scratch_.path() / "Time" / "first.qor", scratch_.path() / "other.qor");
        startMainWindow({QString::fromStdString(userFile())});
        ASSERT_TRUE(WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; }));
        target_ = std::make_unique<qor::TMainWindowCommandTarget>(window_.get());
        // No recording server here: the switch only flips.
        qor::SetMonitoringSwitch([] { qor::MonitoringOn = !qor::MonitoringOn; });
    }
    void TearDown() override {
        stop_ = true;
        qor::SetDataFileOpener({});
        target_.reset();
        ShownMainWindowTest::TearDown();
    }

    std::string jobFile() const { return (data_ / "job.dat").string(); }
    std::string userFile() const { return (data_ / "user.dat").string(); }
    std::string openedFile() const {
        return qor::OpenedDataFileCount > 0 ? fs::path(qor::OpenedDataFiles[0].FileName).filename().string()
                                            : std::string();
    }

    // The steps of the main window, each given the event first when its turn comes; the picture is looked
    // at as it is taken.
    qor::TReportJobSteps interfered(const TWhen& when, const std::function<void()>& event,
                                    std::string& faults) {
        qor::TReportJobSteps steps =
            qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop_);
        const auto onGui = [](const std::function<void()>& call) {
            QMetaObject::invokeMethod(
                qApp, [&] { call(); }, Qt::BlockingQueuedConnection);
        };
        // Given once, at the first call of the step. The moment is kept by value: callers pass temporaries,
        // and the steps outlive the call.
        const auto before = [when, event, onGui,
                             given = std::make_shared<std::atomic<bool>>(false)](const char* step) {
            if (when.Step == step && !when.DuringOpening && !given->exchange(true)) onGui(event);
        };
        steps.Begin = [real = steps.Begin, before](const std::string& name) {
            return before("Begin"), real(name);
        };
        steps.NewAnalysis = [real = steps.NewAnalysis, before] { return before("NewAnalysis"), real(); };
        steps.OpenDataFile = [real = steps.OpenDataFile, before](const std::string& file) {
            return before("OpenDataFile"), real(file);
        };
        steps.ApplyTemplate = [real = steps.ApplyTemplate, before](const std::string& file) {
            return before("ApplyTemplate"), real(file);
        };
        steps.OpenedFile = [real = steps.OpenedFile, before](const std::string& file) {
            return before("OpenedFile"), real(file);
        };
        steps.ShowsFile = [real = steps.ShowsFile, before](const std::string& file) {
            return before("ShowsFile"), real(file);
        };
        steps.Templates = [real = steps.Templates, before](bool lengthBased) {
            return before("Templates"), real(lengthBased);
        };
        steps.End = [real = steps.End, before] { before("End"), real(); };
        steps.Picture = [real = steps.Picture, before, onGui, this, &faults] {
            before("Picture");
            QImage picture = real();
            // Looked at right after the picture: the transaction still holds the view.
            onGui([this, &faults] {
                if (openedFile() != "job.dat") faults += "the picture shows " + openedFile() + "\n";
                if (!(qor::DataBeginTime >= jobStart_ - 1e-6 && qor::DataBeginTime < jobStart_ + 0.5))
                    faults += "the picture's time axis is not the job file's\n";
            });
            return picture;
        };
        if (when.DuringOpening)
            qor::SetDataFileOpener([this, event, given = std::make_shared<bool>(false)](
                                       qor::TOwnerWindow owner, const std::string& list, bool compare) {
                // Once, inside the job's own opening.
                if (!*given && list == jobFile()) {
                    *given = true;
                    event();
                }
                return qor::OpenDataFiles(owner, list, compare);
            });
        return steps;
    }

    std::unique_ptr<TRunningReportJob> startJob(const qor::TReportJobSteps& steps,
                                                std::vector<std::string> lines,
                                                std::string jobFile = "job.dov") {
        return StartReportJob(steps, std::move(lines), stop_, std::move(jobFile));
    }

    // Runs the job over job.dat on its own thread while the window runs.
    qor::TReportJobResult runJob(const qor::TReportJobSteps& steps, const std::string& base = "job") {
        const std::unique_ptr<TRunningReportJob> job = startJob(steps, {(data_ / base).string()});
        const qor::TReportJobResult result = FinishReportJob(*job, stop_);
        qor::SetDataFileOpener({});
        return result;
    }

    void removePictures() {
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.path().extension() == ".jpg") fs::remove(entry.path());
    }

    // The Analysis menu's item of other.qor, picked with the mouse as a user does.
    void pickOtherTemplateFromTheMenu() {
        for (QAction* item : window_->findChildren<QAction*>()) {
            if (!item->text().endsWith(QLatin1String("other.qor"))) continue;
            for (QObject* object : item->associatedObjects()) {
                auto* menu = qobject_cast<QMenu*>(object);
                if (menu == nullptr) continue;
                menu->popup(QPoint(0, 0));
                QCoreApplication::processEvents();
                const QPoint at = menu->actionGeometry(item).center();
                QMouseEvent move(QEvent::MouseMove, at, menu->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                                 Qt::NoModifier);
                QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton,
                                  Qt::LeftButton, Qt::NoModifier);
                QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
                for (QMouseEvent* given : {&move, &press, &release}) QCoreApplication::sendEvent(menu, given);
                while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
                return;
            }
        }
        ADD_FAILURE() << "no Analysis menu item for other.qor";
    }

    const fs::path data_ = scratch_.path() / "data";
    double jobStart_ = 0;
    std::atomic<bool> stop_{false};
    std::unique_ptr<qor::TMainWindowCommandTarget> target_;
};

// An interfering event: how it is given, and what must hold once the job has ended.
struct TInterference {
    std::string Name;
    std::function<void()> Give;
    std::function<std::string()> DidWhatItSays;  // empty when it did
};

TEST_F(ReportJobTransaction, EveryEventGivenAroundAndInsideTheJobWaitsForItAndThenDoesWhatItSays) {
    std::vector<TInterference> events;
    // Every command of the copy-data table; the arguments name the user's file and the other template.
    for (const qor::TCopyDataCommandKind& kind : qor::kCopyDataCommands) {
        TInterference event{kind.Name, {}, {}};
        std::string argument;
        if (kind.Code == qor::kCommandOpenDataFile) argument = userFile();
        if (kind.Code == qor::kCommandApplyTemplate) argument = (scratch_.path() / "other.qor").string();
        if (kind.Code == qor::kCommandEnableUpa) argument = "1";
        event.Give = [this, code = kind.Code, argument] {
            if (code == qor::kCommandMonitoringOff) qor::MonitoringOn = true;  // something to switch off
            qor::DeliverCopyDataCommand({code, argument}, *target_);
        };
        event.DidWhatItSays = [this, code = kind.Code]() -> std::string {
            switch (code) {
                case qor::kCommandOpenDataFile:
                    // The File command's road: the file, its curves loaded on its own time axis.
                    if (openedFile() != "user.dat") return "opened " + openedFile();
                    if (qor::DataBeginTime < jobStart_ + 0.5) return "the curves are not the opened file's";
                    return window_->windowTitle().isEmpty() ? "no title" : "";
                case qor::kCommandApplyTemplate:
                    return qor::AreaCount > 0 && qor::DataEndTime > qor::DataBeginTime ? "" : "no template";
                case qor::kCommandMonitoringOff:
                    return qor::MonitoringOn ? "monitoring still on" : "";
                case qor::kCommandPauseView:
                    return qor::ViewPaused ? "" : "not paused";
                case qor::kCommandEnableUpa:
                    return qor::EnableUPA == 1 ? "" : "UPA not enabled";
                default:
                    return "";
            }
        };
        events.push_back(std::move(event));
    }
    events.push_back({"monitor pipe", [this] { qor::RequestMonitoringToggle(window_.get()); },
                      [] { return qor::MonitoringOn ? std::string() : "monitoring not switched on"; }});
    events.push_back({"menu command", [this] { pickOtherTemplateFromTheMenu(); },
                      [] { return qor::AreaCount > 0 ? std::string() : "the template was not applied"; }});
    events.push_back({"data layer box", [] { qor::ShowMessageBox(0, "Caption", "a data layer box"); }, {}});
    events.push_back({"window box",
                      [this] {
                          // Before the job a user is there and answers it; during the job nobody is.
                          QMessageBox box(QMessageBox::Information, "Caption", "a window's box",
                                          QMessageBox::Ok, window_.get());
                          QTimer::singleShot(300, &box, &QDialog::reject);
                          box.exec();
                      },
                      {}});

    const std::vector<TWhen> whens = {
        {"", false},           {"Begin", false},        {"NewAnalysis", false},
        {"Templates", false},  {"OpenDataFile", false}, {"OpenDataFile", true},
        {"OpenedFile", false}, {"ShowsFile", false},    {"ApplyTemplate", false},
        {"Picture", false},    {"End", false}};
    std::string faults;
    for (const TInterference& event : events) {
        for (const TWhen& when : whens) {
            const std::string at = event.Name + " at " + (when.Step.empty() ? "the start" : when.Step) +
                                   (when.DuringOpening ? " (inside)" : "") + ": ";
            ResetApplicationState();
            ASSERT_TRUE(qor::OpenDataFiles(0, userFile(), false));
            qor::MonitoringOn = false;
            qor::EnableUPA = 0;
            window_->setEnabled(true);
            removePictures();
            boxes_.boxes.clear();
            std::string pictureFaults;
            const qor::TReportJobSteps steps = interfered(when, event.Give, pictureFaults);
            // Given before the job: it runs at once and the job comes after it.
            if (when.Step.empty()) {
                event.Give();
                WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
                if (event.DidWhatItSays)
                    if (const std::string missed = event.DidWhatItSays(); !missed.empty())
                        faults += at + missed + "\n";
            }
            const qor::TReportJobResult result = runJob(steps);
            if (!pictureFaults.empty()) faults += at + pictureFaults;
            if (result.Written != 1 || !result.Failures.empty())
                faults += at + qor::ReportJobResultLine(result) + "\n";
            if (!fs::exists(data_ / "job.first.jpg")) faults += at + "no picture\n";
            // What waited runs now, in order.
            WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
            // Given while the job runs: it runs after the job.
            const bool duringTheJob = !when.Step.empty() && when.Step != "Begin";
            if (duringTheJob && event.DidWhatItSays)
                if (const std::string missed = event.DidWhatItSays(); !missed.empty())
                    faults += at + missed + "\n";
            if (!boxes_.boxes.empty() && event.Name.find("box") == std::string::npos)
                faults += at + "a box reached the screen: " + boxes_.boxes.front().Text + "\n";
            if (qor::DataTransactionOpen()) faults += at + "the transaction is still open\n";
        }
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ReportJobTransaction, AJobWaitsWhileAPlugInRunsAndMonitoringComesBackAfterIt) {
    // A plug-in runs: the window is disabled until it ends.
    window_->setEnabled(false);
    std::string faults;
    const qor::TReportJobSteps steps = interfered(
        {}, [] {}, faults);
    const std::unique_ptr<TRunningReportJob> job = startJob(steps, {(data_ / "job").string()});
    EXPECT_TRUE(HoldsFor([&] { return !job->Done.load(); }, 400));
    EXPECT_EQ(openedFile(), "user.dat");
    // The plug-in ends; monitoring is on when the job begins.
    qor::MonitoringOn = true;
    window_->setEnabled(true);
    bool toldMonitoringOff = false;
    WaitFor([&] {
        if (const QLabel* notice = qor::ReportJobWaitNotice(*window_))
            toldMonitoringOff = toldMonitoringOff || notice->toolTip().contains(QLatin1String("monitoring"));
        return job->Done.load();
    });
    job->Thread.join();
    EXPECT_EQ(job->Result.Written, 1) << qor::ReportJobResultLine(job->Result);
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_TRUE(toldMonitoringOff);
    EXPECT_TRUE(qor::MonitoringOn);  // back on after the job
    EXPECT_EQ(qor::ReportJobWaitNotice(*window_), nullptr);
}

TEST_F(ReportJobTransaction, JobsOverUnreadableFilesFailUnattendedAndLeaveTheUsersViewAlone) {
    // The user's view: the user's file with the template.
    const std::string templateFile = (scratch_.path() / "other.qor").string();
    qor::ApplyTemplateFromOutside(templateFile);
    ASSERT_TRUE(WaitFor([] { return qor::AreaCount > 0 && !qor::CurveLoadBusy; }));
    const double userBegin = qor::DataBeginTime;
    const int userAreas = qor::AreaCount;
    // Cut within its header; empty; not a data file at all.
    fs::copy_file(jobFile(), data_ / "cut.dat");
    fs::resize_file(data_ / "cut.dat", 40);
    // Cut past its header: the opening itself finds that nothing can be read.
    fs::copy_file(jobFile(), data_ / "cutlate.dat");
    fs::resize_file(data_ / "cutlate.dat", 3000);
    { std::ofstream(data_ / "empty.dat"); }
    { std::ofstream(data_ / "foreign.dat") << "Time;Value\n1;2\n"; }
    // A data file whose header counts no frame; one that ends right after its header.
    fs::copy_file(jobFile(), data_ / "noframes.dat");
    {
        std::fstream patch(data_ / "noframes.dat", std::ios::binary | std::ios::in | std::ios::out);
        patch.seekp(qor::kHeaderFrameCountOffset);
        const char zero[4] = {0, 0, 0, 0};
        patch.write(zero, 4);
    }
    fs::copy_file(jobFile(), data_ / "headeronly.dat");
    fs::resize_file(data_ / "headeronly.dat", 300);
    // Cut halfway through its samples: the index at its end, through which they are found, is lost.
    fs::copy_file(jobFile(), data_ / "cuthalf.dat");
    fs::resize_file(data_ / "cuthalf.dat", fs::file_size(jobFile()) / 2);
    std::string faults;
    for (const char* base :
         {"missing", "cut", "cutlate", "empty", "foreign", "noframes", "headeronly", "cuthalf"}) {
        const qor::TReportJobResult result = runJob(interfered(
                                                        {}, [] {}, faults),
                                                    base);
        EXPECT_EQ(result.Written, 0) << base;
        ASSERT_EQ(result.Failures.size(), 1u) << base;
        EXPECT_NE(result.Failures[0].find(std::string(base) + ".dat: "), std::string::npos)
            << result.Failures[0];
        EXPECT_EQ(qor::ReportJobResultLine(result).rfind("job failed", 0), 0u);
        EXPECT_FALSE(fs::exists(data_ / (std::string(base) + ".first.jpg"))) << base;
        EXPECT_EQ(openedFile(), "user.dat") << base;
        EXPECT_EQ(qor::AreaCount, userAreas) << base;
        EXPECT_EQ(qor::DataBeginTime, userBegin) << base;
        EXPECT_TRUE(boxes_.boxes.empty()) << base;
    }
}

TEST_F(ReportJobTransaction, AJobOverTwoFilesWhoseSecondIsCutPicturesEachFileOnlyWithItsOwnData) {
    // The second file of the job is another recording, cut within its samples.
    const std::string second = writeSimulation(jobStart_ + 0.25, 2000);
    fs::rename(second, data_ / "cut2.dat");
    fs::resize_file(data_ / "cut2.dat", fs::file_size(data_ / "cut2.dat") / 2);
    qor::TReportJobSteps steps =
        qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop_);
    std::vector<std::string> shown;
    steps.Picture = [real = steps.Picture, &shown, this] {
        QImage picture = real();
        QMetaObject::invokeMethod(
            qApp,
            [&shown, this] { shown.push_back(openedFile() + "@" + std::to_string(qor::DataBeginTime)); },
            Qt::BlockingQueuedConnection);
        return picture;
    };
    const std::unique_ptr<TRunningReportJob> job =
        startJob(steps, {(data_ / "job").string(), (data_ / "cut2").string()}, "two.dov");
    WaitFor([&] { return job->Done.load(); });
    stop_ = !job->Done;
    job->Thread.join();
    std::string told;
    for (const std::string& picture : shown) told += "picture of " + picture + "\n";
    for (const std::string& failure : job->Result.Failures) told += "failure " + failure + "\n";
    // The first file pictured with its own data; the second, whose samples cannot be found, failed.
    EXPECT_TRUE(fs::exists(data_ / "job.first.jpg")) << told;
    EXPECT_FALSE(fs::exists(data_ / "cut2.first.jpg")) << told;
    EXPECT_EQ(job->Result.Written, 1) << told;
    ASSERT_EQ(shown.size(), 1u) << told;
    EXPECT_EQ(shown[0].rfind("job.dat@", 0), 0u) << told;
    ASSERT_EQ(job->Result.Failures.size(), 1u) << told;
    EXPECT_NE(job->Result.Failures[0].find("cut2.dat: "), std::string::npos) << told;
    EXPECT_TRUE(boxes_.boxes.empty()) << told;
}

TEST_F(ReportJobTransaction, AnOutsideOpeningDuringMonitoringSwitchesItOffAndTellsTheUserWhatItMet) {
    int switched = 0;
    qor::SetMonitoringSwitch([&switched] {
        ++switched;
        qor::MonitoringOn = !qor::MonitoringOn;
    });
    qor::MonitoringOn = true;
    // Cut halfway through its samples: the opening says so in a box that nobody sees.
    fs::copy_file(jobFile(), data_ / "cuthalf.dat");
    fs::resize_file(data_ / "cuthalf.dat", fs::file_size(jobFile()) / 2);
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "cuthalf.dat").string()}, *target_);
    WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
    // The monitoring switch ran as the menu runs it, once.
    EXPECT_EQ(switched, 1);
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_TRUE(boxes_.boxes.empty());
    QLabel* notice = qor::ReportJobWaitNotice(*window_);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->toolTip().contains(QLatin1String("cuthalf.dat"))) << notice->toolTip().toStdString();
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), notice->mapToGlobal(QPointF(2, 2)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(notice, &click);
    EXPECT_EQ(qor::ReportJobWaitNotice(*window_), nullptr);
}

TEST_F(ReportJobTransaction, ANoticeLastsAsLongAsTheContentItSpeaksOfAndShowsItsWholeText) {
    fs::copy_file(jobFile(), data_ / "cuthalf.dat");
    fs::resize_file(data_ / "cuthalf.dat", fs::file_size(jobFile()) / 2);
    const auto openFromOutside = [this](const fs::path& file) {
        qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, file.string()}, *target_);
        WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
    };
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    openFromOutside(data_ / "cuthalf.dat");
    ASSERT_TRUE(told().contains(QLatin1String("cuthalf.dat"))) << told().toStdString();
    // A job over the file the notice speaks of keeps the notice for the user's view after it.
    std::string faults;
    EXPECT_EQ(runJob(interfered(TWhen{}, [] {}, faults)).Written, 1);
    EXPECT_TRUE(told().contains(QLatin1String("cuthalf.dat"))) << "lost by the job";

    // Wider than the window: cut with an ellipsis on screen, whole on hover.
    window_->resize(260, window_->height());
    openFromOutside(data_ / "cuthalf.dat");
    const QLabel* notice = qor::ReportJobWaitNotice(*window_);
    ASSERT_NE(notice, nullptr);
    EXPECT_LE(notice->geometry().right(), window_->width());
    EXPECT_TRUE(notice->text().endsWith(QChar(0x2026))) << notice->text().toStdString();
    EXPECT_TRUE(notice->toolTip().contains(QLatin1String("cuthalf.dat")));

    // Another program opens a whole file: the notice about the cut one goes, and no later job brings it back.
    openFromOutside(userFile());
    EXPECT_EQ(told(), QString());
    removePictures();
    EXPECT_EQ(runJob(interfered(TWhen{}, [] {}, faults)).Written, 1);
    EXPECT_EQ(told(), QString()) << "brought back by the job";
    EXPECT_TRUE(faults.empty()) << faults;
}

// The notice line follows a switch of the shown language (what a box told, the running job's line), and the
// user's own File > Open takes a line about another file away without anything else being shown or sent.
TEST_F(ReportJobTransaction, ANoticeFollowsTheLanguageAndGoesWithTheUsersOwnOpening) {
    fs::copy_file(jobFile(), data_ / "cuthalf.dat");
    fs::resize_file(data_ / "cuthalf.dat", fs::file_size(jobFile()) / 2);
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    const auto holdsChinese = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
    };
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "cuthalf.dat").string()}, *target_);
    WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
    const QString english = told();
    ASSERT_TRUE(english.contains(QLatin1String("cuthalf.dat"))) << english.toStdString();
    ASSERT_FALSE(holdsChinese(english));

    switchLanguageTo(1);
    EXPECT_TRUE(holdsChinese(told())) << told().toStdString();
    EXPECT_TRUE(told().contains(QLatin1String("cuthalf.dat"))) << told().toStdString();
    qor::ShowReportJobRunning(*window_, QStringLiteral("r.dov"));
    const QString running = told();
    EXPECT_TRUE(holdsChinese(running) && running.contains(QLatin1String("r.dov"))) << running.toStdString();
    switchLanguageTo(0);
    EXPECT_FALSE(holdsChinese(told())) << told().toStdString();
    EXPECT_TRUE(told().contains(QLatin1String("r.dov"))) << told().toStdString();
    qor::ShowReportJobRunning(*window_, QString());
    EXPECT_EQ(told(), english) << "the told line, back in English";

    ASSERT_TRUE(window_->OpenMemo_OpenDialog({QString::fromStdString(userFile())}, qor::kOpenModeInRow));
    EXPECT_TRUE(WaitFor([&] { return told().isEmpty(); })) << told().toStdString();
}

// The job thread's own tellings (a job file still empty, a job not taken) reach the line as entries and
// their arguments: the line words them in the shown language at every switch, the running job's two
// sentences joined as that language joins them, and the thread's take-back finds the line whatever language
// it is shown in.
TEST_F(ReportJobTransaction, AJobsOwnTellingFollowsTheLanguageAndIsTakenBackAfterASwitch) {
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    const auto holdsChinese = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
    };
    const qor::TReportJobTelling emptyFile =
        qor::JobTelling(qor::ReportJobTextKey::EmptyJobFile, {qor::JobFileName("e.dov")});
    const std::string english = qor::ReportJobText(qor::ReportJobTextKey::EmptyJobFile, {"e.dov"});
    switchLanguageTo(1);
    qor::ShowReportJobTellings(*window_, {emptyFile});
    EXPECT_EQ(told(), qor::toQString(qor::ReportJobText(qor::ReportJobTextKey::EmptyJobFile, {"e.dov"}), 1));

    // The running job's line: two sentences, joined with the ideographic full stop under Chinese.
    qor::ShowReportJobRunning(*window_, QStringLiteral("r.dov"), true);
    EXPECT_FALSE(told().contains(QLatin1String(". "))) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral(u"\u3002"))) << told().toStdString();
    switchLanguageTo(0);
    EXPECT_TRUE(told().contains(QLatin1String("ended. Report job r.dov"))) << told().toStdString();
    qor::ShowReportJobRunning(*window_, QString());

    EXPECT_EQ(told().toStdString(), english) << "the telling in the shown language";
    EXPECT_FALSE(holdsChinese(told()));
    // The writer has filled e.dov: the thread takes back what it told.
    qor::WithdrawReportJobTelling(*window_, emptyFile);
    EXPECT_TRUE(told().isEmpty()) << told().toStdString();
}

// A picture is never written over; a job whose picture is already there did not make its report, and
// says so instead of "done".
TEST_F(ReportJobTransaction, AJobWhosePictureIsAlreadyThereIsNotReportedDone) {
    std::string faults;
    ASSERT_EQ(runJob(interfered(TWhen{}, [] {}, faults)).Written, 1);
    const qor::TReportJobResult again = runJob(interfered(TWhen{}, [] {}, faults));
    EXPECT_EQ(again.Written, 0);
    EXPECT_EQ(again.Failures.size(), 1u) << qor::ReportJobResultLine(again);
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ReportJobTransaction, CommandsThatArriveWhileAJobWaitsRunAfterItInTheirOrder) {
    fs::copy_file(userFile(), data_ / "cmd.dat");
    // A tool window of the program is open: the job waits for it.
    QDialog tool(window_.get());
    tool.setWindowTitle("tool window");
    tool.show();
    QCoreApplication::processEvents();
    std::vector<std::string> opened;  // GUI thread only
    qor::SetDataFileOpener([&opened](qor::TOwnerWindow owner, const std::string& list, bool compare) {
        opened.push_back(fs::path(list).filename().string());
        return qor::OpenDataFiles(owner, list, compare);
    });
    std::string faults;
    const qor::TReportJobSteps steps = interfered(
        {}, [] {}, faults);
    const std::unique_ptr<TRunningReportJob> job = startJob(steps, {(data_ / "job").string()});
    EXPECT_TRUE(HoldsFor([&] { return !job->Done.load(); }, 300));
    // Another program asks for its file and its template after the job came.
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "cmd.dat").string()}, *target_);
    qor::DeliverCopyDataCommand({qor::kCommandApplyTemplate, (scratch_.path() / "other.qor").string()},
                                *target_);
    tool.hide();
    EXPECT_TRUE(WaitFor([&] { return job->Done.load(); }));
    stop_ = !job->Done;
    job->Thread.join();
    WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
    EXPECT_EQ(job->Result.Written, 1) << qor::ReportJobResultLine(job->Result);
    EXPECT_TRUE(faults.empty()) << faults;
    std::string order;
    for (const std::string& file : opened) order += file + " ";
    const auto firstCommand = std::find(opened.begin(), opened.end(), "cmd.dat");
    ASSERT_NE(firstCommand, opened.end()) << order;
    EXPECT_EQ(std::find(firstCommand, opened.end(), "job.dat"), opened.end()) << order;
    // What the other program asked for is what the user finds.
    EXPECT_EQ(openedFile(), "cmd.dat");
    EXPECT_GT(qor::AreaCount, 0);
}

TEST_F(ReportJobTransaction, AJobDrawsInAViewOfItsOwnAndGivesTheUsersViewBack) {
    const auto jobPicture = [this] {
        removePictures();
        std::string faults;
        const qor::TReportJobResult result = runJob(interfered(
            {}, [] {}, faults));
        EXPECT_EQ(result.Written, 1) << qor::ReportJobResultLine(result);
        EXPECT_TRUE(faults.empty()) << faults;
        WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; });
        return readBytes((data_ / "job.first.jpg").string());
    };
    const std::vector<uint8_t> reference = jobPicture();
    ASSERT_FALSE(reference.empty());
    // The user's view: the other template over the user's file, the cursors on, the view stepped on and
    // scrolled back with the wheel's step.
    qor::ApplyTemplateFromOutside((scratch_.path() / "other.qor").string());
    ASSERT_TRUE(WaitFor([] { return qor::AreaCount > 0 && !qor::CurveLoadBusy; }));
    window_->CommandMenus()->Action("N8")->trigger();
    for (int step = 0; step < 3; ++step) window_->CommandMenus()->Action("Playstepbystep1")->trigger();
    qor::MoveViewOneStep(qor::kPlayStepBack);
    QCoreApplication::processEvents();
    ASSERT_NE(qor::ShowX1X2, 0);
    // In the statistics grid row 1 selected and a cell of row 2 added, as with the mouse and Ctrl.
    QTableView& grid = *qor::frmSingalGrid->StringGrid1();
    ASSERT_GE(grid.model()->rowCount(), 2);
    grid.selectRow(0);
    grid.selectionModel()->setCurrentIndex(grid.model()->index(1, 4), QItemSelectionModel::Select);
    const std::string before = UserViewState(*window_);
    ASSERT_NE(before.find(" 1,4..1,4"), std::string::npos) << before;
    ASSERT_NE(before.find("current 1,4"), std::string::npos) << before;
    EXPECT_EQ(jobPicture(), reference);
    EXPECT_EQ(UserViewState(*window_), before);
}

TEST_F(ReportJobTransaction, TheSameJobGivesTheSamePictureFromEveryUserStateAndGivesEachStateBack) {
    fs::copy_file(jobFile(), data_ / "cuthalf.dat");
    fs::resize_file(data_ / "cuthalf.dat", fs::file_size(jobFile()) / 2);
    TUserStateWalk walk;
    // What the user's view starts from: the user's file, the other template over it, a cut file opened by
    // another program, and that cut file under the other template: curves without samples.
    const auto otherTemplate = [this] {
        qor::ApplyTemplateFromOutside((scratch_.path() / "other.qor").string());
    };
    const auto cutFileFromOutside = [this] {
        qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "cuthalf.dat").string()}, *target_);
    };
    walk.Bases = {{"user file", [] {}},
                  {"other template", otherTemplate},
                  {"cut file from outside", cutFileFromOutside},
                  {"curves without samples", [otherTemplate, cutFileFromOutside] {
                       otherTemplate();
                       SettleDataWork();
                       cutFileFromOutside();
                   }}};
    // Each state starts from the user's file opened as another program opens it.
    walk.Reset = [this] { qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, userFile()}, *target_); };
    walk.RunJob = [this](std::string& faults, const std::function<void()>& during) {
        return runJob(interfered(during ? TWhen{"NewAnalysis"} : TWhen{}, during ? during : [] {}, faults));
    };
    walk.Picture = data_ / "job.first.jpg";
    // Seed 2 first: its bar graph, picked in a view without a template, was once lost to the job. Seed 4
    // switches the cursors on and off again: the user's grid kept their values, blank after the job. Seed 10
    // hides the statistics grid the job's template shows: the areas were laid out for the shorter frame.
    // Seeds 13 and 14 stop a play with the bar graph switched meanwhile: the window kept area pictures of the
    // play that the view's values do not draw, and only the job's give-back drew them anew.
    const std::string faults = WalkUserStates(*window_, walk, UserStateSeeds({2, 1, 3, 4, 10, 13, 14}));
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ReportJobTransaction, EventsThatArriveWhileAJobWaitsLeaveItsPictureAloneAndRunAfterItAsWithoutIt) {
    // What may happen while the job waits: other programs' commands, another window opened and closed, a
    // pause, a language switch, monitoring switched from the monitor pipe.
    const std::vector<std::pair<std::string, std::function<void()>>> events = {
        {"open data file",
         [this] {
             qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, userFile()}, *target_);
         }},
        {"apply template",
         [this] {
             qor::DeliverCopyDataCommand(
                 {qor::kCommandApplyTemplate, (scratch_.path() / "other.qor").string()}, *target_);
         }},
        {"pause",
         [this] {
             qor::DeliverCopyDataCommand({qor::kCommandPauseView, ""}, *target_);
         }},
        {"window opened and closed",
         [this] {
             QDialog other(window_.get());
             other.show();
             QCoreApplication::processEvents();
             other.hide();
         }},
        {"language", [this] { switchLanguageTo(1); }},
        {"monitoring", [this] { qor::RequestMonitoringToggle(window_.get()); }}};
    // Every round starts from the user's file with no curve, in English, monitoring off.
    const auto reset = [this] {
        switchLanguageTo(0);
        qor::MonitoringOn = false;
        window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
        qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, userFile()}, *target_);
        SettleDataWork();
    };
    std::string faults;
    // The job alone in each language: a picture carries the texts of the language it is drawn in.
    std::vector<std::vector<uint8_t>> references;
    for (const int16_t language : {0, 1}) {
        reset();
        switchLanguageTo(language);
        removePictures();
        EXPECT_EQ(runJob(interfered(
                             {}, [] {}, faults))
                      .Written,
                  1);
        references.push_back(readBytes((data_ / "job.first.jpg").string()));
        ASSERT_FALSE(references.back().empty());
    }
    for (const unsigned seed : UserStateSeeds({1, 2, 3})) {
        std::mt19937 generator(seed);
        std::vector<size_t> picked(2 + generator() % 3);
        std::string round = "seed " + std::to_string(seed) + ":";
        for (size_t& event : picked) {
            event = generator() % events.size();
            round += " " + events[event].first;
        }
        // The same events without a job: the state the user must find.
        reset();
        for (const size_t event : picked) events[event].second();
        SettleDataWork();
        const std::string expected = UserViewState(*window_);

        reset();
        removePictures();
        QDialog tool(window_.get());  // holds the job
        tool.show();
        QCoreApplication::processEvents();
        std::string jobFaults;
        const qor::TReportJobSteps steps = interfered(
            {}, [] {}, jobFaults);
        const std::unique_ptr<TRunningReportJob> job = startJob(steps, {(data_ / "job").string()});
        if (!HoldsFor([&] { return !job->Done.load(); }, 200)) faults += round + " the job did not wait\n";
        for (const size_t event : picked) events[event].second();
        tool.hide();
        const qor::TReportJobResult result = FinishReportJob(*job, stop_);
        SettleDataWork();
        if (result.Written != 1) faults += round + " " + qor::ReportJobResultLine(result) + "\n";
        if (!jobFaults.empty()) faults += round + " " + jobFaults;
        if (readBytes((data_ / "job.first.jpg").string()) !=
            references.at(static_cast<size_t>(qor::CurrentLang)))
            faults += round + " the picture differs\n";
        if (const std::string state = UserViewState(*window_); state != expected)
            faults += round + "\n    without the job: " + expected + "\n    after the job:   " + state + "\n";
    }
    switchLanguageTo(0);
    EXPECT_TRUE(faults.empty()) << faults;
}

TEST_F(ReportJobTransaction, ClosingTheWindowDuringAJobAsksNobodyAndClosesOnceTheJobIsOver) {
    ASSERT_TRUE(qor::OpenDataTransaction(*window_, "job.dov"));
    window_->close();  // Alt+F4
    QCoreApplication::processEvents();
    EXPECT_TRUE(HoldsFor([this] { return window_->isVisible(); }, 200));
    // No question was put to a screen nobody watches (and so none was answered on the user's behalf).
    EXPECT_TRUE(qor::TakeDataTransactionMessages().empty());
    qor::CloseDataTransaction();
    EXPECT_TRUE(WaitFor([this] { return !window_->isVisible(); }));
}

// The close given while the job's own step loads its curves: the load answers the window's events, and the
// close meets the load's gate, not only the job's.
class ReportJobCloseDuringLoad : public ReportJobTransaction,
                                 public ::testing::WithParamInterface<std::pair<const char*, void (*)(QWidget&)>> {};

TEST_P(ReportJobCloseDuringLoad, WaitsForTheJobAndThenClosesTheWindowWithoutAskingNobody) {
    // The progress (and with it the gate of the load) from the load's first report on.
    qor::InstallLoadProgressView({0, 0});
    std::string faults;
    const qor::TReportJobSteps steps = interfered(
        TWhen{"", true},
        [this] {
            // Given as the window system gives it: it arrives when the window next answers, in the load.
            QTimer::singleShot(0, window_.get(), [this] { GetParam().second(*window_); });
        },
        faults);
    const qor::TReportJobResult result = runJob(steps);
    EXPECT_EQ(result.Written, 1) << qor::ReportJobResultLine(result);
    EXPECT_TRUE(faults.empty()) << faults;
    EXPECT_TRUE(WaitFor([this] { return !window_->isVisible(); })) << "the close was lost";
    // Nothing was asked on a screen that nobody watched.
    EXPECT_EQ(window_->property("unattendedTold").toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ReportJobCloseDuringLoad,
    ::testing::Values(std::pair<const char*, void (*)(QWidget&)>{"AltF4",
                                                                 [](QWidget& window) {
                                                                     window.windowHandle()->close();
                                                                 }},
                      std::pair<const char*, void (*)(QWidget&)>{"FileExit",
                                                                 [](QWidget& window) {
                                                                     window.findChild<QAction*>("Exit1")->trigger();
                                                                 }}),
    [](const auto& info) { return std::string(info.param.first); });

TEST_F(ReportJobTransaction, EveryCommandOfAnotherProgramMeetsItsBoxesWithNobodyAtTheScreen) {
    // The monitoring switch finds no configuration and says so in a box, as the online cycle's does.
    qor::SetMonitoringSwitch([this] {
        qor::ShowMessageBox(static_cast<qor::TOwnerWindow>(window_->winId()), "Caption", "no configuration");
    });
    std::vector<std::pair<std::string, std::function<void()>>> roads;
    for (const qor::TCopyDataCommandKind& kind : qor::kCopyDataCommands) {
        // Arguments that meet a box: a file and a template that are not there.
        std::string argument = (data_ / "gone.dat").string();
        if (kind.Code == qor::kCommandApplyTemplate) argument = (scratch_.path() / "gone.qor").string();
        if (kind.Code == qor::kCommandEnableUpa) argument = "1";
        roads.emplace_back(kind.Name, [this, code = kind.Code, argument] {
            if (code == qor::kCommandMonitoringOff) qor::MonitoringOn = true;
            qor::DeliverCopyDataCommand({code, argument}, *target_);
        });
    }
    roads.emplace_back("monitor pipe", [this] { qor::RequestMonitoringToggle(window_.get()); });
    for (const auto& [name, give] : roads) {
        boxes_.boxes.clear();
        give();
        ASSERT_TRUE(WaitFor([] {
            return !qor::DataWorkWaiting() && !qor::CurveLoadBusy &&
                   QApplication::activeModalWidget() == nullptr;
        })) << name
            << ": a box waits for a click";
        EXPECT_TRUE(boxes_.boxes.empty())
            << name << ": a box reached the screen: " << boxes_.boxes.front().Text;
    }
}

}  // namespace
}  // namespace qortest::app
