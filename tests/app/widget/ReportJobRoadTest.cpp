// A report job through the real main window: the "Time" and "Len" menus from the program folder, the data
// files opened, each template applied on the GUI thread while the job runs on its own thread, and the views
// written as JPEG pictures that an independent decoder reads.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <system_error>
#include <thread>

#include "app/AnalysisMenus.h"
#include "app/SimulationDataFile.h"
#include "app/shell/JpegFile.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobTexts.h"
#include "app/shell/ReportJobWiring.h"
#include "app/shell/ReportJobs.h"
#include "app/widget/MainWindowShow.h"
#include "app/widget/TwoChannelView.h"
#include "curves/PanelState.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "mill/stiffness/StiffnessTraceWindow.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/FileRoadTexts.h"
#include "model/UnitLang.h"
#include "platform/CodePage.h"
#include "platform/SystemReason.h"

namespace qortest::app {
namespace {

namespace fs = std::filesystem;

class ReportJobRoad : public ShownMainWindowTest {
protected:
    // The data folder with a copy of one simulation data file under each name, the "Time" and "Len"
    // template folders, and the template "Time/first.qor" over the first copy.
    void prepareJob(std::initializer_list<const char*> dataFiles) {
        fs::create_directories(data_);
        const std::string written = writeSimulation(qor::NowDateTime() - 0.01, 2000);
        ASSERT_FALSE(written.empty());
        for (const char* coil : dataFiles) fs::copy_file(written, data_ / coil);
        fs::create_directories(scratch_.path() / "Time");
        fs::create_directories(scratch_.path() / "Len");
        writeTwoChannelTemplate((data_ / *dataFiles.begin()).string(),
                                scratch_.path() / "Time" / "first.qor");
    }

    // A job thread of the program folder with the window's steps, looking every 20 ms.
    std::unique_ptr<qor::TReportJobThread> jobThread() {
        auto thread = std::make_unique<qor::TReportJobThread>(scratch_.path().string(), qor::TReportJobSteps{},
                                                               std::chrono::milliseconds(20));
        thread->SetSteps(qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(),
                                                       thread->Stopping()));
        return thread;
    }

    // The notice line's whole text (its tool tip), empty while it is hidden.
    QString told() const {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    }

    // How often the day's log holds the text.
    size_t timesLogged(const std::string& text) const {
        std::string log;
        for (const auto& entry : fs::directory_iterator(scratch_.path() / "log"))
            log += readText(entry.path().string());
        size_t times = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++times;
        return times;
    }

    const fs::path data_ = scratch_.path() / "data";
};

// The text of a Label entry in the language, from its start up to its first "%n" (what comes before the
// first argument).
QString entryLead(int16_t language, int key) {
    const QString text = qor::toQString(qor::LangText(language, qor::LangSection::Label, key), language);
    return text.left(text.indexOf(QLatin1Char('%')));
}

bool holdsChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x4E00; });
}

TEST_F(ReportJobRoad, TwoLinesThroughThreeTimeTemplatesGiveSixPictures) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil1.dat", "coil2.dat"}));
    const fs::path& data = data_;
    for (const char* copy : {"second.qor", "third.qor.qor"})
        fs::copy_file(scratch_.path() / "Time" / "first.qor", scratch_.path() / "Time" / copy);

    startMainWindow();
    ASSERT_NE(window_->findChild<QAction*>("TimeTemplateMenu"), nullptr);
    std::atomic<bool> stop{false};
    qor::TReportJobSteps steps =
        qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop);
    // The panel's size while the job draws (after it the user's window is given back).
    QSize panelSize;
    steps.Picture = [real = steps.Picture, &panelSize, this] {
        QImage picture = real();
        QMetaObject::invokeMethod(
            qApp, [&panelSize, this] { panelSize = window_->Panel1()->size(); }, Qt::BlockingQueuedConnection);
        return picture;
    };
    std::atomic<bool> done{false};
    int pictures = 0;
    std::thread job([&] {
        pictures = qor::RunReportJob(
                       {(data / "coil1").string(), (data / "missing").string(), (data / "coil2").string()},
                       steps, stop)
                       .Written;
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    job.join();
    EXPECT_EQ(pictures, 6);
    for (const char* coil : {"coil1", "coil2"})
        for (const char* name : {".first.jpg", ".second.jpg", ".third.jpg"}) {
            const std::string file = (data / (std::string(coil) + name)).string();
            const QImage picture = qor::ReadJpegFile(file);
            ASSERT_EQ(picture.size(), panelSize) << file;
            if (haveProgram("djpeg")) {
                int status = -1;
                runCommand("djpeg -pnm '" + file + "' > /dev/null", &status);
                EXPECT_EQ(status, 0) << file;
            }
        }
    EXPECT_FALSE(qor::MonitoringOn);
}

// A template of the folder that cannot be applied (cut short by its writer) fails its own picture only: the
// templates after it picture the file as they do without it.
TEST_F(ReportJobRoad, ATemplateThatCannotBeAppliedFailsItsPictureAloneAndLeavesTheNextAsWithoutIt) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    const fs::path time = scratch_.path() / "Time";
    const std::string whole = readText((time / "first.qor").string());
    writeText((time / "second.qor").string(), whole.substr(0, whole.size() / 3));
    fs::copy_file(time / "first.qor", time / "third.qor");
    startMainWindow();
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    writeText((scratch_.path() / "t.dov").string(), (data_ / "coil").string() + "\r\n");
    thread->Start();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(data_ / "coil.third.jpg"); }));
    const QString failed =
        QString::fromStdString(qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"2", "1"}));
    EXPECT_TRUE(WaitFor([&] { return told().startsWith(failed); })) << told().toStdString();
    thread->Stop();
    EXPECT_TRUE(told().contains(QStringLiteral("coil.second.jpg"))) << told().toStdString();
    EXPECT_FALSE(fs::exists(data_ / "coil.second.jpg"));
    EXPECT_EQ(qor::ReadJpegFile((data_ / "coil.third.jpg").string()),
              qor::ReadJpegFile((data_ / "coil.first.jpg").string()));
}

TEST_F(ReportJobRoad, AJobPicturesItsFileWhileTheUsersViewHoldsCurvesWithoutSamples) {
    // The start template of the program folder shows two curves; started without a data file, they hold no
    // sample. The job's file is judged by itself, not by them.
    ASSERT_NO_FATAL_FAILURE(prepareJob({"job.dat"}));
    writeTwoChannelTemplate((data_ / "job.dat").string(), scratch_.path() / "config.qor");
    startMainWindow();
    WaitFor([] { return !qor::CurveLoadBusy; });
    ASSERT_GT(qor::AreaCount, 0);
    ASSERT_LE(qor::DataEndTime, qor::DataBeginTime);
    std::atomic<bool> stop{false};
    const qor::TReportJobSteps steps =
        qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop);
    std::atomic<bool> done{false};
    qor::TReportJobResult result;
    std::thread job([&] {
        result = qor::RunReportJob({(data_ / "job").string()}, steps, stop);
        done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    job.join();
    EXPECT_EQ(result.Written, 1) << qor::ReportJobResultLine(result);
    EXPECT_TRUE(result.Failures.empty()) << result.Failures.front();
    EXPECT_TRUE(fs::exists(data_ / "job.first.jpg"));
}

TEST_F(ReportJobRoad, AJobWaitsWhileAReportDialogReadsThePanel) {
    // The stiffness trace report's dialog is open over the panel's own data file: a job dropped meanwhile
    // opens nothing under it, and runs once the dialog is closed.
    ASSERT_NO_FATAL_FAILURE(prepareJob({"job.dat", "panel.dat"}));
    const fs::path& data = data_;

    startMainWindow({QString::fromStdString((data / "panel.dat").string())});
    WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; });
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    QDialog* report = qor::StiffnessTraceWindow(window_.get());
    report->show();
    QCoreApplication::processEvents();

    std::atomic<bool> stop{false};
    const qor::TReportJobSteps steps =
        qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop);
    std::atomic<bool> done{false};
    int pictures = 0;
    std::thread job([&] {
        pictures = qor::RunReportJob({(data / "job").string()}, steps, stop).Written;
        done = true;
    });
    EXPECT_TRUE(HoldsFor([&] { return !done.load(); }, 800));
    EXPECT_EQ(fs::path(qor::OpenedDataFiles[0].FileName).filename(), "panel.dat");  // still the panel's file
    // The main window says what the job waits for.
    const QLabel* notice = qor::ReportJobWaitNotice(*window_);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->toolTip().endsWith(report->windowTitle())) << notice->toolTip().toStdString();

    report->hide();
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    job.join();
    EXPECT_EQ(pictures, 1);
    // The user's view is given back.
    EXPECT_EQ(fs::path(qor::OpenedDataFiles[0].FileName).filename(), "panel.dat");
    EXPECT_EQ(qor::ReportJobWaitNotice(*window_), nullptr);
}

// The line that says what a job waits for is no message to click away: a click leaves it as it is (logged
// once), and the failed job told before it, which the user has not clicked away, is told again afterwards.
TEST_F(ReportJobRoad, AClickOnTheWaitLineLeavesItAndTheFailureToldBefore) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"job.dat", "panel.dat"}));
    startMainWindow({QString::fromStdString((data_ / "panel.dat").string())});
    WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; });
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    {
        const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
        writeText((scratch_.path() / "absent.dov").string(), (data_ / "absent").string() + "\r\n");
        thread->Start();
        const QString failed = QString::fromStdString(qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures,
                                                                         {"0", "1"}));
        ASSERT_TRUE(WaitFor([&] { return told().startsWith(failed); })) << told().toStdString();
        thread->Stop();
    }
    const QString failure = told();

    QDialog* report = qor::StiffnessTraceWindow(window_.get());
    report->show();
    QCoreApplication::processEvents();
    std::atomic<bool> stop{false};
    const qor::TReportJobSteps steps =
        qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(), stop);
    std::atomic<bool> done{false};
    std::thread job([&] {
        qor::RunReportJob({(data_ / "job").string()}, steps, stop);
        done = true;
    });
    const QString waits = entryLead(0, 806).trimmed() + ' ' + report->windowTitle();
    EXPECT_TRUE(WaitFor([&] { return told().startsWith(waits); })) << told().toStdString();
    QLabel* notice = qor::ReportJobWaitNotice(*window_);
    ASSERT_NE(notice, nullptr);
    QTest::mouseClick(notice, Qt::LeftButton);
    EXPECT_TRUE(HoldsFor([&] { return told().startsWith(waits); }, 300)) << told().toStdString();
    EXPECT_EQ(timesLogged(waits.toStdString()), 1u);

    report->hide();
    EXPECT_TRUE(WaitFor([&] { return done.load(); }));
    job.join();
    EXPECT_TRUE(WaitFor([&] { return told() == failure; })) << told().toStdString();
}

// A job that pictured one file and failed on another over the user's own data file: once the user's view is
// given back, its failure stays on the notice line (the content it speaks of is the user's again).
TEST_F(ReportJobRoad, APartlyFailedJobOverTheUsersFileStaysToldAfterTheViewIsGivenBack) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"job.dat", "panel.dat"}));
    startMainWindow({QString::fromStdString((data_ / "panel.dat").string())});
    WaitFor([] { return qor::OpenedDataFileCount == 1 && !qor::CurveLoadBusy; });
    ASSERT_EQ(qor::OpenedDataFileCount, 1);
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    writeText((scratch_.path() / "part.dov").string(),
              (data_ / "job").string() + "\r\n" + (data_ / "absent").string() + "\r\n");
    thread->Start();
    const QString failed =
        QString::fromStdString(qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"1", "1"}));
    ASSERT_TRUE(WaitFor([&] { return told().startsWith(failed); })) << told().toStdString();
    thread->Stop();
    EXPECT_TRUE(fs::exists(data_ / "job.first.jpg"));
    EXPECT_TRUE(HoldsFor([&] { return told().startsWith(failed); }, 1000)) << told().toStdString();
    EXPECT_EQ(fs::path(qor::OpenedDataFiles[0].FileName).filename(), "panel.dat");
}

// A program folder with a "Time" folder but no "Len" folder takes no job: a job file dropped there is left
// where it is, and the log and the notice line say why.
TEST_F(ReportJobRoad, WithoutALenFolderAJobFileIsLeftWhereItIsAndToldWhy) {
    fs::create_directories(scratch_.path() / "Time");
    const fs::path job = scratch_.path() / "early.dov";
    writeText(job.string(), (data_ / "coil").string() + "\r\n");
    startMainWindow();
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    ASSERT_TRUE(WaitFor([&] { return told().contains(QLatin1String("early.dov")); })) << told().toStdString();
    EXPECT_TRUE(told().contains(QLatin1String("\"Len\""))) << told().toStdString();
    std::string log;
    for (const auto& entry : fs::directory_iterator(scratch_.path() / "log"))
        log += readText(entry.path().string());
    EXPECT_NE(log.find(qor::ReportJobText(qor::ReportJobTextKey::NoTemplateFolder, {"early.dov", "Len"})),
              std::string::npos)
        << log;
    EXPECT_TRUE(fs::exists(job));
}

// A job whose template went away while the program runs fails; nobody saw the box that said so, so the
// notice line tells the failure and the result in the shown language, and words them anew, exactly, at each
// language switch.
TEST_F(ReportJobRoad, AFailedJobIsToldOnTheNoticeLineInTheShownLanguage) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    ASSERT_NE(window_->findChild<QAction*>("TimeTemplateMenu"), nullptr);
    fs::remove_all(scratch_.path() / "Time");
    switchLanguageTo(1);
    qor::TReportJobThread thread(scratch_.path().string(), {}, std::chrono::milliseconds(20));
    thread.SetSteps(qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(),
                                                  thread.Stopping()));
    writeText((scratch_.path() / "f.dov").string(), (data_ / "coil").string() + "\r\n");
    thread.Start();
    const auto told = [this] {
        const QLabel* notice = qor::ReportJobWaitNotice(*window_);
        return notice != nullptr ? notice->toolTip() : QString();
    };
    const auto resultIn = [](int16_t language) {
        return qor::toQString(
                   qor::LangText(language, qor::LangSection::Label, qor::ReportJobTextKey::DoneWithFailures),
                   language)
            .arg(0)
            .arg(1);
    };
    const auto failedIn = [this](int16_t language) {
        const QString failed = qor::toQString(
            qor::LangText(language, qor::LangSection::Label, qor::ReportJobTextKey::Failed), language);
        return failed.left(failed.indexOf(QLatin1String("%1"))) +
               QString::fromStdString((data_ / "coil.first.jpg").string());
    };
    ASSERT_TRUE(WaitFor([&] { return told().contains(resultIn(1)); })) << told().toStdString();
    const QString chinese = told();
    EXPECT_TRUE(chinese.contains(failedIn(1))) << chinese.toStdString();

    switchLanguageTo(0);
    EXPECT_TRUE(told().contains(resultIn(0))) << told().toStdString();
    EXPECT_TRUE(told().contains(failedIn(0))) << told().toStdString();
    switchLanguageTo(1);
    EXPECT_EQ(told(), chinese);
    thread.Stop();
    switchLanguageTo(0);
}

// The notice line is narrower than a failed job's failures: what the user reads without hovering must still
// say that the job failed and what it wrote.
TEST_F(ReportJobRoad, AFailedJobsResultStaysReadableWhenItsFailuresFillTheNoticeLine) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    fs::remove_all(scratch_.path() / "Time");
    qor::TReportJobThread thread(scratch_.path().string(), {}, std::chrono::milliseconds(20));
    thread.SetSteps(qor::MainWindowReportJobSteps(*window_, *window_->AnalysisMenus(), *window_->Panel1(),
                                                  thread.Stopping()));
    std::string lines = (data_ / "coil").string() + "\r\n";
    for (const char* missing : {"missing-first-coil-of-the-shift", "missing-second-coil-of-the-shift"})
        lines += (data_ / missing).string() + "\r\n";
    writeText((scratch_.path() / "g.dov").string(), lines);
    thread.Start();
    const QString result =
        qor::toQString(qor::LangText(0, qor::LangSection::Label, qor::ReportJobTextKey::DoneWithFailures), 0)
            .arg(0)
            .arg(3);
    const auto notice = [this] { return qor::ReportJobWaitNotice(*window_); };
    ASSERT_TRUE(WaitFor([&] { return notice() != nullptr && notice()->toolTip().contains(result); }));
    EXPECT_TRUE(notice()->text().contains(result)) << notice()->text().toStdString();
    thread.Stop();
}

// A failed job's lines are in the day's log once each: the job thread writes them, the notice line shows
// them without writing them again.
TEST_F(ReportJobRoad, AFailedJobsLinesAreInTheLogOnceEach) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    fs::remove_all(scratch_.path() / "Time");  // the template's box makes one failure
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    writeText((scratch_.path() / "h.dov").string(),
              (data_ / "coil").string() + "\r\n" + (data_ / "absent").string() + "\r\n");
    thread->Start();
    const std::string result = qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"0", "2"});
    ASSERT_TRUE(WaitFor([&] { return told().contains(QString::fromStdString(result)); })) << told().toStdString();
    thread->Stop();
    const auto failed = [](const fs::path& file) {
        return qor::ReportJobText(qor::ReportJobTextKey::Failed, {qor::ShownFileName(file.string()), ""});
    };
    for (const std::string& line : {result, failed(data_ / "absent.dat"), failed(data_ / "coil.first.jpg")})
        EXPECT_EQ(timesLogged(line), 1u) << line;
}

// A job file whose writer wrote something other than text (a program that wrote its buffer whole) names no
// data file: the job is consumed, and it failed - on the notice line and in the log, never "job done".
TEST_F(ReportJobRoad, AJobFileThatIsNotTextIsAFailedJob) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    const fs::path job = scratch_.path() / "binary.dov";
    writeText(job.string(), std::string(40, '\x01') + (data_ / "coil").string() + "\r\n");
    thread->Start();
    const std::string result = qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"0", "1"});
    ASSERT_TRUE(WaitFor([&] { return told().contains(QString::fromStdString(result)); })) << told().toStdString();
    thread->Stop();
    EXPECT_TRUE(told().startsWith(QString::fromStdString(result))) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("binary.dov"))) << told().toStdString();
    // Said as a job file's, not as an import's ("Nothing was imported").
    EXPECT_TRUE(told().contains(QString::fromStdString(qor::ReportJobText(qor::ReportJobTextKey::NotText, {}))))
        << told().toStdString();
    EXPECT_FALSE(fs::exists(job));
    EXPECT_FALSE(fs::exists(data_ / "coil.first.jpg"));
    EXPECT_EQ(timesLogged(result), 1u);
    EXPECT_EQ(timesLogged(qor::ReportJobText(qor::ReportJobTextKey::Done, {"0"})), 0u);
}

// A job failed; the next job's file is seen empty before its writer fills it. Its telling covers the
// failure only while it holds: once the file is filled (and its job done), the failure that nobody has
// clicked away is told again.
TEST_F(ReportJobRoad, AFailureCoveredByAnEmptyJobFileIsToldAgainOnceTheFileIsFilled) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    writeText((scratch_.path() / "a.dov").string(), (data_ / "absent").string() + "\r\n");
    thread->Start();
    const QString failed =
        QString::fromStdString(qor::ReportJobText(qor::ReportJobTextKey::DoneWithFailures, {"0", "1"}));
    ASSERT_TRUE(WaitFor([&] { return told().startsWith(failed); })) << told().toStdString();
    const QString failure = told();
    const fs::path next = scratch_.path() / "b.dov";
    writeText(next.string(), "");
    ASSERT_TRUE(WaitFor([&] { return told().contains(QStringLiteral("b.dov")); })) << told().toStdString();
    writeText(next.string(), (data_ / "coil").string() + "\r\n");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(data_ / "coil.first.jpg") && !fs::exists(next); }));
    EXPECT_TRUE(WaitFor([&] { return told() == failure; })) << told().toStdString();
    thread->Stop();
}

bool RefuseRemoval(const std::string&, std::error_code& error) {
    error = std::make_error_code(std::errc::permission_denied);
    return false;
}

// A file system that refuses to read the job files while `readingRefused` holds (the tests run as a user
// who may read every file).
std::atomic<bool> readingRefused{true};
qor::TTextInputStatus RefuseReading(const std::string& jobFile, qor::TTextInput& input, int lang) {
    if (!readingRefused) return qor::ReadTextInputAsFileNames(jobFile, input, lang);
    input.Opening = qor::TReadOpeningStatus::Unreadable;
    input.Error = EACCES;
    return qor::TTextInputStatus::Unreadable;
}

// A job file this program may not read is not run and told once, on the notice line as well as in the log,
// however many looks pass (it was logged at every look, all day long); written anew and readable, it runs.
TEST_F(ReportJobRoad, AJobFileThatCannotBeReadIsToldOnceAndRunsOnceWrittenAnew) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    readingRefused = true;
    thread->SetJobFileReader(RefuseReading);
    const fs::path job = scratch_.path() / "unreadable.dov";
    writeText(job.string(), (data_ / "coil").string() + "\r\n");
    thread->Start();
    // "not run: <reason>; the job file <file> is taken again ..."
    const QString text = qor::toQString(
        qor::LangText(0, qor::LangSection::Label, qor::ReportJobTextKey::NotReadable), 0);
    const std::string after = text.mid(text.indexOf(QLatin1String("%1")) + 2).toStdString();
    const std::string logged = "unreadable.dov" + after;
    ASSERT_TRUE(WaitFor([&] { return told().contains(QString::fromStdString(logged)); })) << told().toStdString();
    EXPECT_TRUE(HoldsFor([&] { return timesLogged(logged) == 1; }, 300)) << timesLogged(logged);
    EXPECT_TRUE(fs::exists(job));
    EXPECT_FALSE(fs::exists(data_ / "coil.first.jpg"));

    readingRefused = false;
    writeText(job.string(), (data_ / "coil").string() + "\r\n\r\n");  // written anew: another size
    const std::string done = qor::ReportJobText(qor::ReportJobTextKey::Done, {"1"});
    EXPECT_TRUE(WaitFor([&] { return timesLogged(done) == 1; })) << timesLogged(done);
    EXPECT_TRUE(fs::exists(data_ / "coil.first.jpg"));
    EXPECT_FALSE(fs::exists(job));
    // The telling is taken back once the job has ended.
    EXPECT_TRUE(WaitFor([&] { return told().isEmpty(); })) << told().toStdString();
    thread->Stop();
}

// A job file this program may not delete is not run. Nobody is at the screen for a box: the notice line
// tells it as well as the log, once however many looks pass, and takes it back once the file is gone.
TEST_F(ReportJobRoad, AJobFileThatCannotBeRemovedIsToldOnTheNoticeLineAndInTheLogOnce) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    thread->SetJobFileRemover(RefuseRemoval);
    const fs::path job = scratch_.path() / "locked.dov";
    writeText(job.string(), (data_ / "coil").string() + "\r\n");
    thread->Start();
    // "... the job file <file> cannot be removed: <reason> ..."
    const QString removal = qor::toQString(
        qor::LangText(0, qor::LangSection::Label, qor::ReportJobTextKey::NotRemovable), 0);
    const QString lead = removal.left(removal.indexOf(QLatin1String("%1")));
    const QString middle = removal.mid(removal.indexOf(QLatin1String("%1")) + 2).section(QLatin1String("%2"), 0, 0);
    const std::string logged = "locked.dov" + middle.toStdString();
    ASSERT_TRUE(WaitFor([&] { return told().contains(QStringLiteral("locked.dov") + middle); }))
        << told().toStdString();
    EXPECT_TRUE(told().startsWith(lead)) << told().toStdString();
    EXPECT_TRUE(HoldsFor([&] { return timesLogged(logged) == 1; }, 300)) << timesLogged(logged);
    EXPECT_TRUE(fs::exists(job));
    EXPECT_FALSE(fs::exists(data_ / "coil.first.jpg"));

    fs::remove(job);
    EXPECT_TRUE(WaitFor([&] { return told().isEmpty(); })) << told().toStdString();
    thread->Stop();
}

// A box met inside a job that names a file (the template gone: "<template>" does not exist) is told on the
// notice line in the language shown then, and in the language of the moment after a switch, as the job's own
// words are.
TEST_F(ReportJobRoad, ABoxNamingAFileInAFailedJobFollowsTheLanguage) {
    ASSERT_NO_FATAL_FAILURE(prepareJob({"coil.dat"}));
    startMainWindow();
    fs::remove_all(scratch_.path() / "Time");
    switchLanguageTo(1);
    const std::unique_ptr<qor::TReportJobThread> thread = jobThread();
    writeText((scratch_.path() / "k.dov").string(), (data_ / "coil").string() + "\r\n");
    thread->Start();
    const QString templateName =
        QString::fromStdString(qor::ShownFileName((scratch_.path() / "Time" / "first.qor").string()));
    const QString failedJob = entryLead(1, qor::ReportJobTextKey::DoneWithFailures);
    ASSERT_TRUE(WaitFor([&] { return told().contains(templateName) && told().contains(failedJob); }))
        << told().toStdString();
    EXPECT_TRUE(holdsChinese(told())) << told().toStdString();
    const QString chinese = told();

    switchLanguageTo(0);
    EXPECT_FALSE(holdsChinese(told())) << told().toStdString();
    const QString missing = qor::toQString(qor::LangText(0, qor::LangSection::Label, qor::kFileMissingKey), 0)
                                .replace(QLatin1String("%1"), templateName);
    EXPECT_TRUE(told().contains(missing)) << told().toStdString();
    switchLanguageTo(1);
    EXPECT_EQ(told(), chinese);
    thread->Stop();
    switchLanguageTo(0);
}

}  // namespace
}  // namespace qortest::app
