// Report jobs and outside commands while the operator follows the recording-server simulator: the window
// is started with the program's start-up code, monitoring is switched on with its menu item. Another
// program's "open data file" ends monitoring through the same switch, so every command the opened file
// needs comes back; a job during monitoring draws the picture of its job alone, and afterwards the
// operator's live view runs again with the operator's curves.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LiveGapPixels.h"
#include "ReportJobThread.h"
#include "SimulatorMonitoring.h"
#include "UserStateWalk.h"
#include "app/AnalysisMenus.h"
#include "app/MainCommandMenus.h"
#include "app/OnlineEndpoints.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/ReportJobWiring.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TwoChannelView.h"
#include "curves/PanelState.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OpenedDataFiles.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "online/CommandEndpoints.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

// The operator's live channels: the simulator's counter and three signals, one area each.
constexpr int16_t kLiveChannels[] = {1, 2, 3, 4};

class ReportJobMonitoring : public SimulatorMainWindow {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }

    void SetUp() override {
        SimulatorMainWindow::SetUp();
        if (HasFatalFailure()) return;
        fs::create_directories(data_);
        // The job's file two days back, so that a time axis tells it from the live one.
        jobStart_ = qor::NowDateTime() - 2.0;
        fs::rename(writeSimulation(jobStart_, 2000), data_ / "job.dat");
        fs::copy_file(data_ / "job.dat", data_ / "user.dat");
        fs::create_directories(scratch_.path() / "Time");
        fs::create_directories(scratch_.path() / "Len");
        writeTwoChannelTemplate((data_ / "job.dat").string(), scratch_.path() / "Time" / "first.qor");
        qor::TStartupOptions startup = options();
        startup.Arguments = {QString::fromStdString((data_ / "user.dat").string())};
        window_ = std::make_unique<qor::TForm1>(startup);
        showMainWindowAndWait(*window_);
        ASSERT_TRUE(WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; }));
        steps_ =
            qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop_);
    }
    void TearDown() override {
        stop_ = true;
        SimulatorMainWindow::TearDown();
    }

    // The operator's live view: monitoring switched on (the server's configuration replaces the opened
    // file's connections), the channels dropped onto the panel, until the counter has samples.
    void startLiveView() {
        switchMonitoring();
        ASSERT_TRUE(qor::MonitoringOn);
        ASSERT_TRUE(qor::ConnectionCount >= 1 && qor::Connections[1].Number == 1);
        for (const int16_t channel : kLiveChannels) showChannel(1, channel);
        window_->Panel1()->AllRefresh();
        ASSERT_TRUE(WaitFor([] { return counterSamples() > 200; }));
    }

    // Each command's enabled state, by its name.
    std::map<std::string, bool> commandStates() const {
        std::map<std::string, bool> states;
        for (const QAction* action : window_->findChildren<QAction*>())
            if (!action->objectName().isEmpty())
                states[action->objectName().toStdString()] = action->isEnabled();
        return states;
    }

    std::string openedFile() const {
        return qor::OpenedDataFileCount > 0 ? fs::path(qor::OpenedDataFiles[0].FileName).filename().string()
                                            : std::string();
    }

    // The job over job.dat; `during`, where it has a call, is given on the window's thread once the job has
    // taken the operator's view (right before its "New analysis"), while the job waits for it.
    qor::TReportJobResult runJob(const std::function<void()>& during = {}) {
        qor::TReportJobSteps steps = steps_;
        if (during)
            steps.NewAnalysis = [real = steps_.NewAnalysis, during,
                                 given = std::make_shared<std::atomic<bool>>(false)] {
                if (!given->exchange(true))
                    QMetaObject::invokeMethod(
                        qApp, [&during] { during(); }, Qt::BlockingQueuedConnection);
                return real();
            };
        const std::unique_ptr<TRunningReportJob> job = StartReportJob(steps, {(data_ / "job").string()}, stop_);
        return FinishReportJob(*job, stop_);
    }

    // Back to the user's file opened from the File menu's road, with no curve and monitoring off.
    void openUserFileAnew() {
        if (qor::MonitoringOn) switchMonitoring();
        window_->CommandMenus()->Action("Newanalysisfile1")->trigger();
        qor::TMainWindowCommandTarget target(window_.get());
        qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "user.dat").string()}, target);
    }

    // The recording server ended, as it is told to end (its shared-memory objects' names removed) or as a
    // crash ends it (its objects left with their frames), and started anew with the same connections.
    void restartServer(bool crash) {
        if (crash)
            simulator_.Kill();
        else
            simulator_.End();
        EXPECT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(),
                                     simulatorConnections()))
            << simulator_.Output;
    }

    // The user-state walk over the live view, the server started anew during every job; its faults.
    std::string walkWithRestartDuringJob(bool crash) {
        TUserStateWalk walk;
        walk.Bases = {{"live view", [this] { startLiveView(); }}};
        walk.Reset = [this] { openUserFileAnew(); };
        walk.RunJob = [this](std::string&, const std::function<void()>& during) { return runJob(during); };
        walk.Picture = data_ / "job.first.jpg";
        walk.DuringJob = {crash ? "the server killed and started anew" : "the server ended and started anew",
                          [this, crash] { restartServer(crash); }};
        // Seed 1 leaves the live view paused, seed 5 following.
        return WalkUserStates(*window_, walk, UserStateSeeds({1, 5}));
    }

    const fs::path data_ = scratch_.path() / "data";
    double jobStart_ = 0;
    std::atomic<bool> stop_{false};
    qor::TReportJobSteps steps_;
};

TEST_F(ReportJobMonitoring, AnOutsideOpeningEndsMonitoringThroughItsSwitchAndEveryCommandComesBack) {
    const std::map<std::string, bool> offline = commandStates();
    ASSERT_TRUE(offline.at("Openonedatafile1"));
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    ASSERT_FALSE(commandStates().at("Openonedatafile1"));  // greyed while monitoring runs

    qor::TMainWindowCommandTarget target(window_.get());
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "user.dat").string()}, target);
    ASSERT_TRUE(WaitFor(
        [this] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy && openedFile() == "user.dat"; }));
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_FALSE(window_->CommandMenus()->Action("Monitoringonoff1")->isChecked());
    // Every command is as usable as before monitoring: File > Open, the imports, Export, play, Exit.
    const std::map<std::string, bool> after = commandStates();
    std::string differing;
    for (const auto& [name, enabled] : offline)
        if (after.count(name) != 0 && after.at(name) != enabled)
            differing += name + (enabled ? " greyed\n" : " enabled\n");
    EXPECT_TRUE(differing.empty()) << differing;
    // The online cycle is held: the opened file's curves stay as read.
    EXPECT_GT(qor::DataBeginTime, jobStart_ - 1e-6);
    EXPECT_LT(qor::DataEndTime, jobStart_ + 0.5);
    const size_t samples = counterSamples();
    EXPECT_TRUE(HoldsFor([samples] { return counterSamples() == samples && !qor::OnlineReadBusy; }, 500));
    // The switch works as before: on again with the menu item.
    switchMonitoring();
    EXPECT_TRUE(qor::MonitoringOn);
}

// Another program's "open data file" naming a file that does not exist leaves monitoring running: the file
// is judged before the switch (it stopped the operator's live view for a command that opened nothing).
TEST_F(ReportJobMonitoring, AnOutsideOpeningOfAMissingFileLeavesMonitoringOn) {
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    qor::TMainWindowCommandTarget target(window_.get());
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "missing.dat").string()}, target);
    ASSERT_TRUE(WaitFor([] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy; }));
    EXPECT_TRUE(qor::MonitoringOn);
    const size_t samples = counterSamples();
    EXPECT_TRUE(WaitFor([samples] { return counterSamples() > samples; }));
}

// A file opened from outside while the operator follows the server: its data range is the file's own,
// the same before and after a job, and the Navigator shows the same labels.
TEST_F(ReportJobMonitoring, AFileOpenedDuringMonitoringKeepsItsNavigatorRangeOverAJob) {
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    qor::TMainWindowCommandTarget target(window_.get());
    qor::DeliverCopyDataCommand({qor::kCommandOpenDataFile, (data_ / "user.dat").string()}, target);
    ASSERT_TRUE(WaitFor(
        [this] { return !qor::DataWorkWaiting() && !qor::CurveLoadBusy && openedFile() == "user.dat"; }));
    SettleDataWork();
    const auto range = [] { return std::to_string(qor::DataBeginTime) + ".." + std::to_string(qor::DataEndTime); };
    const double begin = qor::DataBeginTime;
    const double end = qor::DataEndTime;
    const std::string before = range();
    const QImage navigatorBefore = NavigatorShot();
    ASSERT_EQ(runJob().Written, 1);
    SettleDataWork();
    EXPECT_EQ(qor::DataBeginTime, begin) << before << " after " << range();
    EXPECT_EQ(qor::DataEndTime, end) << before << " after " << range();
    const QImage navigatorAfter = NavigatorShot();
    EXPECT_TRUE(navigatorAfter == navigatorBefore) << DifferingPixels(navigatorBefore, navigatorAfter);
    navigatorBefore.save(QString::fromStdString((artifactDir() / "navigator-before-job.png").string()));
    navigatorAfter.save(QString::fromStdString((artifactDir() / "navigator-after-job.png").string()));
}

TEST_F(ReportJobMonitoring, AJobDuringMonitoringPicturesItsFileAloneAndTheLiveViewRunsAgainAfterIt) {
    const fs::path picture = data_ / "job.first.jpg";
    ASSERT_EQ(runJob().Written, 1);
    const std::vector<uint8_t> reference = readBytes(picture.string());
    fs::remove(picture);
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    std::vector<std::string> liveCurves;
    for (int area = 1; area <= 4; ++area) liveCurves.push_back(qor::CurveSlots[area][1].Name.str());

    const qor::TReportJobResult result = runJob();
    EXPECT_EQ(result.Written, 1) << qor::ReportJobResultLine(result);
    EXPECT_EQ(readBytes(picture.string()), reference);

    // Monitoring runs again with the operator's curves, on the live time axis.
    EXPECT_TRUE(qor::MonitoringOn);
    EXPECT_TRUE(window_->CommandMenus()->Action("Monitoringonoff1")->isChecked());
    EXPECT_EQ(qor::AreaCount, 4);
    for (int area = 1; area <= 4; ++area) {
        EXPECT_EQ(qor::CurveSlots[area][1].Name.str(), liveCurves[static_cast<size_t>(area - 1)]) << area;
        EXPECT_EQ(qor::CurveSlots[area][1].ConnectionNumber, qor::Connections[1].Number) << area;
    }
    EXPECT_EQ(qor::OpenedDataFileCount, 0);
    // The curves move: samples arrive, the window follows them and the panel is drawn anew.
    const size_t samples = counterSamples();
    QImage panel;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        panel = qor::PanelBackBuffer.copy();
    }
    EXPECT_TRUE(WaitFor([samples] { return counterSamples() > samples + 200; }));
    EXPECT_TRUE(WaitFor([&panel] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::PanelBackBuffer != panel;
    }));
    EXPECT_TRUE(WaitFor([this] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::DataEndTime > jobStart_ + 1.5 &&
               (qor::DataEndTime - qor::ViewEndTime) * qor::kMsPerDay < 1000;
    }));
}

// After a job during monitoring the operator's history comes back, then what the rounds read on. Then the
// window is busy for a while (the given-back view drawn anew, a big template): the online rounds wait for
// it, the server's ring is written over meanwhile, and the frames of that time are not taken. The live
// curves show the gaps, drawn up to each and on from it. (Found joined
// straight across it in a real run: the break noted at the switch-on reached only the first round's
// samples.)
TEST_F(ReportJobMonitoring, TheLiveCurvesShowAGapWhereTheWindowWasBusyAfterAJob) {
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    const auto newestStamp = [] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        return times.empty() ? -HUGE_VAL : times.back();
    };
    // The operator's history up to the job: it comes back after it.
    const double jobBegin = NewestCommonLiveStamp();
    const std::string history = LiveSamplesIn(-HUGE_VAL, jobBegin);
    const qor::TReportJobResult result = runJob();
    ASSERT_EQ(result.Written, 1) << qor::ReportJobResultLine(result);
    ASSERT_TRUE(qor::MonitoringOn);
    EXPECT_EQ(LiveSamplesIn(-HUGE_VAL, jobBegin), history);
    // Half a second of live curve after the job, then the window holds the curves for longer than the
    // server's ring keeps frames (1.25 s at 1 ms).
    const double jobEnd = qor::NowDateTime();
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > jobEnd + 0.5 / 86400; }));
    {
        const qor::TCurveDataLock busy = qor::LockCurveData();
        LetTimePass(3000);
    }
    // Until the curves reach two seconds past the busy time; then the view stands still for its look.
    const double busyEnd = qor::NowDateTime();
    ASSERT_TRUE(WaitFor([&] { return newestStamp() > busyEnd + 2.0 / 86400; }));
    switchMonitoring();
    window_->Panel1()->AllRefresh();
    QCoreApplication::processEvents();

    const qor::TCurveDataLock lock = qor::LockCurveData();
    const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
    // The busy time is a pause; the job's time is one too where the server's ring no longer held its
    // frames when the rounds went on, else it is read from the ring.
    const std::vector<size_t> pauses = PausesIn(times, 100);
    ASSERT_GE(pauses.size(), 1u);
    ASSERT_LE(pauses.size(), 2u);
    EXPECT_GE(times[pauses.back()], jobEnd);
    if (pauses.size() == 2) {
        EXPECT_GE(times[pauses[0]], jobBegin);
        EXPECT_LT(times[pauses[0]], jobEnd);
    }
    int checked = 0;
    std::string faults;
    for (int area = 1; area <= 4; ++area) faults += LiveGapFaults(qor::PanelBackBuffer, area, 100, checked);
    EXPECT_GE(checked, 4);
    EXPECT_TRUE(faults.empty()) << faults;
    qor::PanelBackBuffer.save(QString::fromStdString((artifactDir() / "live-gap-after-job.png").string()));
}

// A formula's curve over the operator's channels: after the job it holds the samples it held before, computed
// again over the given-back history of its sources.
TEST_F(ReportJobMonitoring, AFormulaCurveHoldsTheSameSamplesBeforeTheJobAfterIt) {
    constexpr const char* kExpression = "[1:3]*2-abs([1:2])";
    writeText(scratch_.file("Logicals.ini"), std::string("[Mixed]\r\nExpr=") + kExpression + "\r\n");
    qor::LoadLogicalsIni();
    ASSERT_GE(qor::LogicalSignalCount, 1);
    ASSERT_NO_FATAL_FAILURE(startLiveView());
    const int area = qor::CountUsedAreas() + 1;
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, area, 1, kExpression, 0));
    ASSERT_EQ(qor::CurveSlots[area][1].SourceKind, qor::kLogicalSourceKind);
    const int formula = qor::CurveSlots[area][1].BufferIndex;
    const auto formulaSamples = [formula] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::CurveValues[static_cast<size_t>(formula)].size();
    };
    ASSERT_TRUE(WaitFor([&] { return formulaSamples() > 500; }));
    const double jobStart = NewestCommonLiveStamp();
    const std::string before = LiveSamplesIn(-HUGE_VAL, jobStart);
    ASSERT_EQ(runJob().Written, 1);
    ASSERT_TRUE(qor::MonitoringOn);
    const double jobEnd = NewestCommonLiveStamp();
    EXPECT_TRUE(WaitFor([&] {
        return NewestCommonLiveStamp() > jobEnd && LiveSamplesIn(-HUGE_VAL, jobStart) == before;
    })) << "before the job:" << before << "\n after it:" << LiveSamplesIn(-HUGE_VAL, jobStart);
}

TEST_F(ReportJobMonitoring, TheSameJobGivesTheSamePictureFromLiveAndEmptyViewsAndGivesEachBack) {
    const auto liveView = [this] { startLiveView(); };
    // The job's template applied during monitoring: curves of a file, which the server does not deliver.
    const auto undeliveredCurves = [this, liveView] {
        liveView();
        qor::ApplyTemplateFromOutside((scratch_.path() / "Time" / "first.qor").string());
        SettleDataWork();
    };
    TUserStateWalk walk;
    walk.Bases = {{"live view", liveView},
                  {"live view of curves the server does not deliver", undeliveredCurves},
                  {"curves without samples", [this, undeliveredCurves] {
                       undeliveredCurves();
                       switchMonitoring();
                   }}};
    // Each state starts from the user's file opened from the File menu's road, with no curve.
    walk.Reset = [this] { openUserFileAnew(); };
    walk.RunJob = [this](std::string&, const std::function<void()>& during) { return runJob(during); };
    walk.Picture = data_ / "job.first.jpg";
    // Seed 2 draws the bar graph of curves without samples, which once showed the bars of the curves drawn
    // in their slots before. Seeds 1 and 2 leave the live view paused, seed 5 following: each once came back
    // without the samples the operator had. Seed 6 pauses a view of curves without samples after step play,
    // which once kept the areas drawn over the live window of the switch-on.
    const std::string faults = WalkUserStates(*window_, walk, UserStateSeeds({1, 2, 5, 6}));
    EXPECT_TRUE(faults.empty()) << faults;
}

// The recording server started anew while a job runs during monitoring, ended as told or killed (its rings
// then keep the frames of the run that ended, and the new run writes over them): the operator's live view
// comes back with the history it held before the job, paused or following, and goes on with the new run.
// (Killed, the rounds after the job once took the new run's frames for a step of the server's clock and
// emptied the curves, history and all.)
TEST_F(ReportJobMonitoring, AServerStartedAnewDuringAJobGivesTheLiveHistoryBeforeTheJobBack) {
    for (const bool crash : {false, true}) {
        const std::string faults = walkWithRestartDuringJob(crash);
        EXPECT_TRUE(faults.empty()) << faults;
    }
}

}  // namespace
}  // namespace qortest::app
