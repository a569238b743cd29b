#include "app/shell/ReportJobWiring.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "app/AnalysisMenus.h"
#include "app/DataFileOpening.h"
#include "app/ProgramShutdown.h"
#include "app/ViewPictures.h"
#include "app/shell/GuiWorkQueue.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/ReportJobs.h"
#include "curves/DataReaders.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/statistics/StatGridRows.h"
#include "datasources/CoordinationFlags.h"
#include "model/ProgramFolders.h"
#include "model/UnitLang.h"

namespace qor {

namespace {

constexpr const char* kJobCallerTag = "ReportJobThread";
constexpr std::chrono::milliseconds kGuiWaitStep{50};
// How often a held step looks again.
constexpr std::chrono::milliseconds kHeldStep{20};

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

// Runs a step on the GUI thread once nothing could read the data it would replace or show: no curves being
// loaded or drawn, no window, menu or dialog loop open (curves/DataReaders.h). The GUI thread looks at the
// moment the step would run, so a window opened after the job thread last looked holds the step as well;
// meanwhile the window says what the job waits for.
template <typename Result>
Result whenDataFree(TGuiWorkQueue* queue, QPointer<QMainWindow> window, const std::atomic<bool>& stop,
                    std::function<Result()> work, Result fallback) {
    while (!stop) {
        std::optional<Result> done = onGuiThread<std::optional<Result>>(
            queue, stop,
            [window, work]() -> std::optional<Result> {
                // A window is named; a load or drawing under way shows its own progress.
                const TDataReader reader = OpenDataReader(window);
                if (window != nullptr) ShowReportJobWait(*window, reader);
                if (reader || CurveLoadBusy || CurveDrawBusy || ViewResetBusy) return std::nullopt;
                return work();
            },
            fallback);
        if (done.has_value()) return std::move(*done);
        std::this_thread::sleep_for(kHeldStep);
    }
    return fallback;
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
    TReportJobSteps steps;
    steps.NewAnalysis = [host, target, stopping] {
        return whenDataFree<bool>(
            host, target, *stopping,
            [] {
                if (!ShowCurveClean()) return false;
                StatGridDirty = 1;
                NewAnalysis();
                return true;
            },
            false);
    };
    steps.OpenDataFile = [host, target, stopping, owner](const std::string& file) {
        return whenDataFree<bool>(
            host, target, *stopping, [owner, file] { return OpenDataFileList(owner, file, kOpenModeInRow); },
            false);
    };
    steps.ApplyTemplate = [host, target, stopping, templates](const std::string& file) {
        return whenDataFree<bool>(
            host, target, *stopping,
            [templates, file] {
                return templates != nullptr && templates->qorSwitchDOV(file, kJobCallerTag);
            },
            false);
    };
    steps.Busy = [] { return CurveLoadBusy.load() || CurveDrawBusy.load(); };
    steps.Picture = [host, target, stopping, view] {
        return whenDataFree<QImage>(
            host, target, *stopping,
            [view] { return view != nullptr ? CopiedViewPicture(PanelBackBuffer, view->size()) : QImage(); },
            QImage());
    };
    steps.Templates = [host, target, stopping](bool lengthBased) {
        return whenDataFree<std::vector<std::string>>(
            host, target, *stopping,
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
    if (window.findChild<QAction*>("TimeTemplateMenu") == nullptr ||
        window.findChild<QAction*>("LenTemplateMenu") == nullptr)
        return nullptr;
    // Called from the program's own event loop: the level at which the steps will run.
    OpenDataReader(&window);
    auto thread = std::make_unique<TReportJobThread>(ExeDir, TReportJobSteps{});
    // Every wait of the steps ends with the thread's stop.
    thread->SetSteps(MainWindowReportJobSteps(window, menus, panel, thread->Stopping()));
    thread->Start();
    return std::make_unique<TReportJobs>(std::move(thread));
}

}  // namespace qor
