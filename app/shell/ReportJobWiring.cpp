#include "app/shell/ReportJobWiring.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "app/AnalysisMenus.h"
#include "app/DataFileOpening.h"
#include "app/ProgramShutdown.h"
#include "app/TemplateFolders.h"
#include "app/ViewPictures.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/GuiWorkQueue.h"
#include "app/shell/KeptLiveCurves.h"
#include "app/shell/KeptUserView.h"
#include "app/shell/ReportJobFiles.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobTexts.h"
#include "app/shell/ReportJobs.h"
#include "app/shell/UnattendedRun.h"
#include "curves/DataReaders.h"
#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"
#include "online/CommandEndpoints.h"

namespace qor {

namespace {

constexpr const char* kJobCallerTag = "ReportJobThread";
constexpr std::chrono::milliseconds kGuiWaitStep{50};
// How often a held step looks again.
constexpr std::chrono::milliseconds kHeldStep{20};
constexpr int kMonitoringBackLogCode = 5;

// Runs the work on the GUI thread (the queue's) and waits for its result; the fallback when the worker is
// being stopped.
template <typename Result>
Result onGuiThread(TGuiWorkQueue* queue, const std::atomic<bool>& stop, std::function<Result()> work,
                   Result fallback) {
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    queue->Post([promise, work = std::move(work)] { promise->set_value(work()); });
    while (result.wait_for(kGuiWaitStep) != std::future_status::ready)
        if (stop) return fallback;
    return result.get();
}

// The boxes the job's steps met, for the job thread to take.
class TJobMessages {
public:
    void Add(std::vector<std::string> texts) {
        const std::lock_guard lock(mutex_);
        texts_.insert(texts_.end(), texts.begin(), texts.end());
    }
    std::vector<std::string> Take() {
        const std::lock_guard lock(mutex_);
        std::vector<std::string> taken;
        taken.swap(texts_);
        return taken;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> texts_;
};

// What holds the job back: a window, menu or dialog loop that could read the data (curves/DataReaders.h);
// before the job's transaction also a running plug-in (the window disabled).
TDataReader jobHeldBy(QMainWindow* window) {
    TDataReader reader = OpenDataReader(window);
    if (!reader && !DataTransactionOpen() && window != nullptr && !window->isEnabled())
        reader.Kind = TDataReaderKind::Nested;
    return reader;
}

// What every step of one job shares.
struct TStepContext {
    TGuiWorkQueue* Queue = nullptr;
    QPointer<QMainWindow> Window;
    const std::atomic<bool>* Stop = nullptr;
    std::shared_ptr<TJobMessages> Messages;
};

// Runs a step on the GUI thread once nothing could read the data it would replace or show: no curves being
// loaded or drawn, no window, menu or dialog loop open (curves/DataReaders.h). The GUI thread looks at the
// moment the step would run, so a window opened after the job thread last looked holds the step as well;
// meanwhile the window says what the job waits for. Nobody is at the screen: the boxes the step meets go
// to the log and to the job's messages.
template <typename Result>
Result whenDataFree(const TStepContext& context, std::function<Result()> work, Result fallback) {
    const std::atomic<bool>& stop = *context.Stop;
    while (!stop) {
        std::optional<Result> done = onGuiThread<std::optional<Result>>(
            context.Queue, stop,
            [window = context.Window, work, messages = context.Messages]() -> std::optional<Result> {
                // A window is named; a load or drawing under way shows its own progress.
                const TDataReader reader = jobHeldBy(window);
                if (window != nullptr) ShowReportJobWait(*window, reader);
                if (reader || CurveLoadBusy || CurveDrawBusy || ViewResetBusy) return std::nullopt;
                // The transaction keeps the boxes from its opening; a step before it keeps its own.
                if (DataTransactionOpen()) {
                    Result result = work();
                    messages->Add(TakeDataTransactionMessages());
                    return result;
                }
                TUnattendedRun unattended(kJobCallerTag);
                Result result = work();
                messages->Add(unattended.Take());
                return result;
            },
            fallback);
        if (done.has_value()) return std::move(*done);
        std::this_thread::sleep_for(kHeldStep);
    }
    return fallback;
}

// The job takes its place in the one queue of the commands (app/shell/DataTransaction.h) once it has found
// its files: what came before it runs first, what comes after it - from the user, another program or the
// next job - waits for its end. Its turn comes when nothing could read the data, no plug-in runs and no
// curves are drawn; meanwhile the window says what the job waits for. False when the job was stopped or the
// transaction could not be opened.
bool openTransactionInTurn(const TStepContext& context, std::function<bool()> open) {
    struct TTurn {
        std::promise<bool> Opened;
        std::mutex Gate;  // the turn is either taken or abandoned, never both
        bool Abandoned = false;
        bool Taken = false;
        bool TransactionOpen = false;
    };
    auto turn = std::make_shared<TTurn>();
    std::future<bool> opened = turn->Opened.get_future();
    const QPointer<QMainWindow> window = context.Window;
    const bool queued = onGuiThread<bool>(
        context.Queue, *context.Stop,
        [turn, window, open = std::move(open)] {
            if (window == nullptr) return false;
            RunWhenDataFree(
                window,
                [turn, window, open] {
                    if (window != nullptr) ShowReportJobWait(*window, TDataReader{});
                    const std::lock_guard lock(turn->Gate);
                    // A job that gave up waiting opens nothing.
                    turn->Taken = true;
                    turn->TransactionOpen = !turn->Abandoned && open();
                    turn->Opened.set_value(turn->TransactionOpen);
                },
                // What could read the data is asked by `ready` itself, which names it on the notice line.
                false,
                [window] {
                    if (window == nullptr) return true;
                    const TDataReader reader = jobHeldBy(window);
                    ShowReportJobWait(*window, reader);
                    return !reader && !CurveDrawBusy;
                });
            return true;
        },
        false);
    if (!queued) return false;
    while (opened.wait_for(kGuiWaitStep) != std::future_status::ready)
        if (*context.Stop) {
            const std::lock_guard lock(turn->Gate);
            turn->Abandoned = true;
            // A turn taken meanwhile opened the transaction: the job's end closes it.
            return turn->Taken && turn->TransactionOpen;
        }
    try {
        return opened.get();
    } catch (const std::future_error&) {
        return false;  // the window went away before the job's turn
    }
}

std::vector<std::string> templatesOf(QMainWindow& window, const char* menuName) {
    std::vector<std::string> files;
    const auto* menuItem = window.findChild<QAction*>(QLatin1String(menuName));
    if (menuItem == nullptr || menuItem->menu() == nullptr) return files;
    for (const QAction* item : menuItem->menu()->actions())
        if (!item->isSeparator()) files.push_back(QFile::encodeName(item->text()).toStdString());
    return files;
}

}  // namespace

TReportJobs::TReportJobs(std::unique_ptr<TReportJobThread> thread) : thread_(std::move(thread)) {
    TReportJobThread* running = thread_.get();
    stopId_ = RegisterWorkerStop([running] { running->Stop(); });
}

TReportJobs::~TReportJobs() {
    UnregisterWorkerStop(stopId_);
    thread_->Stop();
}

TReportJobSteps MainWindowReportJobSteps(QMainWindow& window, TAnalysisMenus& menus, TPanelA& panel,
                                         const std::atomic<bool>& stop) {
    QPointer<QMainWindow> target(&window);
    QPointer<TAnalysisMenus> templates(&menus);
    QPointer<TPanelA> view(&panel);
    const auto owner = reinterpret_cast<TOwnerWindow>(&window);
    // The lambdas keep pointers: the window (with its queue) and the stop flag outlive the job thread that
    // calls them.
    TGuiWorkQueue* host = window.findChild<TGuiWorkQueue*>(QString(), Qt::FindDirectChildrenOnly);
    if (host == nullptr) host = new TGuiWorkQueue(&window);
    const std::atomic<bool>* stopping = &stop;
    auto messages = std::make_shared<TJobMessages>();
    const TStepContext step{host, target, stopping, messages};
    // Monitoring was on when the job began: it comes back on after the job. The user's view is kept at the
    // job's beginning and given back at its end once the job has replaced it.
    auto monitoringWasOn = std::make_shared<bool>(false);
    struct TJobUserView {
        TKeptUserView View;
        bool Replaced = false;             // the job's "New analysis" has run
        std::vector<TKeptLiveCurve> Live;  // the live view's history
    };
    auto userView = std::make_shared<TJobUserView>();
    TReportJobSteps steps;
    steps.FindFile = ReportDataFileProblem;
    steps.Begin = [step, target, monitoringWasOn, userView](const std::string& jobName) {
        return openTransactionInTurn(step, [target, monitoringWasOn, userView, jobName] {
            if (target == nullptr) return false;
            const QString name = QString::fromStdString(jobName);
            if (!OpenDataTransaction(*target, name)) return false;
            // Kept before anything of it changes (the files' check opens the job's files).
            *userView = {KeepUserView(*target), false, {}};
            *monitoringWasOn = MonitoringOn;
            if (MonitoringOn) {
                ToggleMonitoringSwitch();
                // The job's files empty the curve buffers: the live history is taken out of them first (no
                // round appends while monitoring is off).
                userView->Live = KeepLiveCurves();
                ShowReportJobRunning(*target, name, true);
            }
            return true;
        });
    };
    steps.CheckFiles = [step, owner](const std::vector<std::string>& files) {
        return whenDataFree<std::vector<std::string>>(
            step, [files, owner] { return OpenedDataFileProblems(files, owner); },
            std::vector<std::string>(files.size(), ReportJobText(ReportJobTextKey::Stopped)));
    };
    steps.End = [host, stopping, monitoringWasOn, userView, messages, target, templates] {
        onGuiThread<bool>(
            host, *stopping,
            [monitoringWasOn, userView, messages, target, templates] {
                // The user's view as it was, then monitoring with it as its live template.
                if (userView->Replaced && target != nullptr && templates != nullptr &&
                    !RestoreUserView(*target, *templates, userView->View))
                    ShowUnattendedMessages(*target, TakeDataTransactionMessages());
                const bool livePaused = userView->View.Kept && userView->View.Paused;
                const TKeptUserView kept = std::move(userView->View);
                std::vector<TKeptLiveCurve> live = std::move(userView->Live);
                *userView = {};
                if (*monitoringWasOn && !MonitoringOn) {
                    WriteLogLine(true, kJobCallerTag, kMonitoringBackLogCode,
                                 ReportJobText(ReportJobTextKey::MonitoringBack));
                    // Nobody is at the screen: what the switch tells goes to the log.
                    ToggleMonitoringSwitch();
                    // The live history comes back, a break where the job ran, then what is read from now on.
                    // The online start lets the view run: a live view the user had paused stays paused, over
                    // the window it was paused at (a live round no longer moves it once paused).
                    if (MonitoringOn) {
                        {
                            const TCurveDataLock lock = LockCurveData();
                            GiveBackLiveCurves(std::move(live));
                            if (livePaused) {
                                ViewPaused = true;
                                RestoreKeptWindow(kept);
                            }
                        }
                        if (livePaused) SetPlayTimerEnabled(false);
                        RequestAllRefresh();
                    }
                }
                *monitoringWasOn = false;
                messages->Add(TakeDataTransactionMessages());
                // The commands that came meanwhile run now, in their order.
                CloseDataTransaction();
                return true;
            },
            false);
    };
    steps.NewAnalysis = [step, target, userView] {
        return whenDataFree<bool>(
            step,
            [target, userView] {
                if (target == nullptr) return false;
                if (!ShowCurveClean()) return false;
                // From here the job draws in a view of its own; the user's comes back at the end.
                userView->Replaced = true;
                StatGridDirty = 1;
                NewAnalysis();
                StartJobView();
                return true;
            },
            false);
    };
    steps.OpenDataFile = [step, owner](const std::string& file) {
        return whenDataFree<bool>(
            step, [owner, file] { return OpenDataFileList(owner, file, kOpenModeInRow); }, false);
    };
    steps.ApplyTemplate = [step, templates](const std::string& file) {
        return whenDataFree<bool>(
            step,
            [templates, file] {
                return templates != nullptr && templates->qorSwitchDOV(file, kJobCallerTag);
            },
            false);
    };
    steps.OpenedFile = [step](const std::string& file) {
        return whenDataFree<std::string>(
            step, [file] { return OpenedFileProblem(file); }, ReportJobText(ReportJobTextKey::Stopped));
    };
    steps.ShowsFile = [step](const std::string& file) {
        return whenDataFree<std::string>(
            step, [file] { return ViewDataProblem(file); }, ReportJobText(ReportJobTextKey::Stopped));
    };
    steps.TakeMessages = [messages] { return messages->Take(); };
    // Worded here, in the language the window shows.
    steps.Tell = [host, target](const std::vector<TReportJobTelling>& tellings) {
        host->Post([target, tellings] {
            if (target != nullptr) ShowReportJobTellings(*target, tellings);
        });
    };
    steps.Withdraw = [host, target](const TReportJobTelling& telling) {
        host->Post([target, telling] {
            if (target != nullptr) WithdrawReportJobTelling(*target, telling);
        });
    };
    steps.Busy = [] { return CurveLoadBusy.load() || CurveDrawBusy.load(); };
    steps.Picture = [step, view] {
        return whenDataFree<QImage>(
            step,
            [view] { return view != nullptr ? CopiedViewPicture(WholePanelPicture(), view->size()) : QImage(); },
            QImage());
    };
    steps.Templates = [step, target](bool lengthBased) {
        return whenDataFree<std::vector<std::string>>(
            step,
            [target, lengthBased] {
                return target != nullptr
                           ? templatesOf(*target, lengthBased ? "LenTemplateMenu" : "TimeTemplateMenu")
                           : std::vector<std::string>{};
            },
            {});
    };
    return steps;
}

std::unique_ptr<TReportJobs> StartReportJobs(QMainWindow& window, TAnalysisMenus& menus, TPanelA& panel) {
    // The menus are there when the program folder held both template folders at the start; without them
    // the thread takes no job but tells why a job file dropped into the folder waits.
    std::string missingFolder;
    if (window.findChild<QAction*>("TimeTemplateMenu") == nullptr ||
        window.findChild<QAction*>("LenTemplateMenu") == nullptr)
        missingFolder = MissingReportTemplateFolder(ExeDir);
    // A folder made since the menus were built counts from the next start.
    if (missingFolder.empty() && window.findChild<QAction*>("LenTemplateMenu") == nullptr)
        missingFolder = kReportTemplateFolders[1];
    // Called from the program's own event loop: the level at which the steps will run.
    OpenDataReader(&window);
    auto thread = std::make_unique<TReportJobThread>(ExeDir, TReportJobSteps{});
    // Every wait of the steps ends with the thread's stop.
    TReportJobSteps steps = MainWindowReportJobSteps(window, menus, panel, thread->Stopping());
    steps.MissingTemplateFolder = [missingFolder] { return missingFolder; };
    thread->SetSteps(std::move(steps));
    thread->Start();
    return std::make_unique<TReportJobs>(std::move(thread));
}

}  // namespace qor
