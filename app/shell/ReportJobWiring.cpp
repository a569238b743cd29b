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
#include "app/shell/ReportJobs.h"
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

// Runs a step that changes the view on the GUI thread once no window reads the panel. It looks again on the
// GUI thread: a window opened after the job thread looked keeps the step waiting until it closes.
bool whenPanelFree(TGuiWorkQueue* queue, const std::atomic<bool>& stop, std::function<bool()> work) {
    while (!stop) {
        const std::optional<bool> done = onGuiThread<std::optional<bool>>(
            queue, stop,
            [work]() -> std::optional<bool> {
                if (PanelReadingWindows > 0) return std::nullopt;
                return work();
            },
            false);
        if (done.has_value()) return *done;
        std::this_thread::sleep_for(kGuiWaitStep);
    }
    return false;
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
    steps.NewAnalysis = [host, stopping] {
        return whenPanelFree(host, *stopping, [] {
            if (!ShowCurveClean()) return false;
            StatGridDirty = 1;
            NewAnalysis();
            return true;
        });
    };
    steps.OpenDataFile = [host, stopping, owner](const std::string& file) {
        return whenPanelFree(host, *stopping,
                             [owner, file] { return OpenDataFileList(owner, file, kOpenModeInRow); });
    };
    steps.ApplyTemplate = [host, stopping, templates](const std::string& file) {
        return whenPanelFree(host, *stopping, [templates, file] {
            return templates != nullptr && templates->qorSwitchDOV(file, kJobCallerTag);
        });
    };
    steps.Busy = [] {
        return CurveLoadBusy.load() || CurveDrawBusy.load() || PanelReadingWindows.load() > 0;
    };
    steps.Picture = [host, stopping, view] {
        return onGuiThread<QImage>(
            host, *stopping,
            [view] { return view != nullptr ? CopiedViewPicture(PanelBackBuffer, view->size()) : QImage(); },
            QImage());
    };
    steps.Templates = [host, stopping, target](bool lengthBased) {
        return onGuiThread<std::vector<std::string>>(
            host, *stopping,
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
    auto thread = std::make_unique<TReportJobThread>(ExeDir, TReportJobSteps{});
    // Every wait of the steps ends with the thread's stop.
    thread->SetSteps(MainWindowReportJobSteps(window, menus, panel, thread->Stopping()));
    thread->Start();
    return std::make_unique<TReportJobs>(std::move(thread));
}

}  // namespace qor
