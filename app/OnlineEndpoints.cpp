#include "app/OnlineEndpoints.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

#include "app/AnalysisMenus.h"
#include "app/DataFileOpening.h"
#include "app/LanguageSwitch.h"
#include "app/LoadProgressView.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/ProgramShutdown.h"
#include "app/shell/DataTransaction.h"
#include "app/shell/ReportJobNotice.h"
#include "app/shell/UnattendedRun.h"
#include "curves/DataReaders.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelMouseGestures.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileOpen.h"
#include "model/ProgramFolders.h"
#include "model/ServerFileMaps.h"
#include "online/ClockSteps.h"
#include "online/MonitoringSwitch.h"
#include "online/ServerOnlineConfig.h"

namespace qor {

namespace {

constexpr const char* kCommandLogTag = "CommandEndpoints";

}  // namespace

void TMainWindowCommandTarget::enableMainWindow() {
    if (window_ != nullptr) window_->setEnabled(true);
}

void TMainWindowCommandTarget::clearPickedCurve() {
    LegendHitArea = 0;
    LegendHitSlot = 0;
}

void TMainWindowCommandTarget::setUpaEnabled(bool on) {
    EnableUPA = on ? 1 : 0;
}

bool TMainWindowCommandTarget::openDataFile(const std::string& fileName) {
    // The File menu opens nothing while monitoring runs: the user switches it off first. Another program's
    // opening does the same, so that the online cycle stops and every control comes back; a file that
    // cannot be opened leaves monitoring running (the data layer's box says why).
    if (MonitoringOn) {
        if (!DataFilesCanBeOpened(owner(), fileName)) return false;
        ToggleMonitoringSwitch();
        if (MonitoringOn) return false;
    }
    if (auto* form = qobject_cast<TForm1*>(window_))
        return form->OpenMemo_OpenDialog({QFile::decodeName(QByteArray::fromStdString(fileName))},
                                         kOpenModeInRow);
    return CommandTarget::openDataFile(fileName);
}

void TMainWindowCommandTarget::applyAnalysisTemplate(const std::string& fileName) {
    if (ApplyTemplateFromOutside)
        ApplyTemplateFromOutside(fileName);
    else
        CommandTarget::applyAnalysisTemplate(fileName);
}

void TMainWindowCommandTarget::whenDataFree(std::function<void(CommandTarget& target)> command) {
    // Run by a target of its own: the command may outlive this one.
    RunWhenDataFree(
        window_,
        [window = QPointer<QWidget>(window_), command = std::move(command)] {
            if (window == nullptr) return;
            TMainWindowCommandTarget target(window);
            TUnattendedRun unattended(kCommandLogTag);
            command(target);
            // Nobody saw its boxes: the user who comes back reads them over the curves.
            if (auto* main = qobject_cast<QMainWindow*>(window.data()))
                ShowUnattendedMessages(*main, unattended.Take());
        },
        true);
}

TOwnerWindow TMainWindowCommandTarget::owner() const {
    return reinterpret_cast<TOwnerWindow>(window_);
}

namespace {

// The items and tool buttons that stay disabled while monitoring runs: they open, create or play data
// files, or end the program.
constexpr const char* kOfflineOnlyItems[] = {"OpenExcelcsvfile1",
                                             "OpenThirdPartyData1",
                                             "Compare1",
                                             "Createsimulationdata1",
                                             "Openonedatafile1",
                                             "OpenWinCCtag2",
                                             "Addnewdatafile1",
                                             "Createthirddatafile1",
                                             "Openconfigfile1",
                                             "OpenWinCCtag1",
                                             "OpenExcelcsvfilewithrealtime1",
                                             "OpenExcelrowcsv1",
                                             "OpenExcelcsvfileofexportedbyQOR1",
                                             "Opencommaseparateddatafiles1",
                                             "Exportdatafromfile1",
                                             "Exportdatafromfile2",
                                             "Exit1",
                                             "OpenWinCCtagasOPC1",
                                             "OpenKEPServerEX1",
                                             "Gobegin1",
                                             "Acceleratereturn1",
                                             "NormalorDeceleratereturn1",
                                             "NormalorDecelerateplay1",
                                             "Accelerateplay1",
                                             "Goend1",
                                             "Returnstepbystep1",
                                             "Playstepbystep1",
                                             "Secondsmergeoflongtermdata",
                                             "Searchdatafiles1",
                                             "ToolButton26",
                                             "ToolButton64",
                                             "ToolButton65",
                                             "ToolButton19",
                                             "ToolButton4",
                                             "ToolButton3",
                                             "ToolButton5",
                                             "ToolButton7",
                                             "ToolButton13",
                                             "ToolButton20",
                                             "ToolButton17",
                                             "ToolButton48",
                                             "ToolButton49",
                                             "ToolButton62"};
constexpr const char* kMonitoringSwitchItems[] = {"Monitoringonoff1", "ToolButton40"};

bool named(const QAction* action, const char* const* first, const char* const* last) {
    const QString name = action->objectName();
    return std::any_of(first, last, [&](const char* item) { return name == QLatin1String(item); });
}

// The main window's controls in the monitoring state (on) or the normal state: the items that open or
// play data files, the switch's own check, the pause item's texts, and the state pictures once the
// switch has run its course.
void ButtonStatus(QWidget* window, bool on) {
    if (window == nullptr) return;
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) ApplyMonitoringTexts(*mainWindow, on);
    if (auto* menus = window->findChild<TMainCommandMenus*>())
        QMetaObject::invokeMethod(menus, &TMainCommandMenus::SyncChecks, Qt::QueuedConnection);
    for (QAction* action : window->findChildren<QAction*>()) {
        if (named(action, std::begin(kOfflineOnlyItems), std::end(kOfflineOnlyItems)))
            action->setEnabled(!on);
        if (named(action, std::begin(kMonitoringSwitchItems), std::end(kMonitoringSwitchItems)) &&
            action->isCheckable())
            action->setChecked(on);
    }
}

// Hands work from a worker thread to the GUI thread, which owns the window's controls.
void OnGuiThread(QWidget* window, std::function<void()> work) {
    QMetaObject::invokeMethod(
        window != nullptr ? static_cast<QObject*>(window) : QCoreApplication::instance(), std::move(work),
        Qt::QueuedConnection);
}

}  // namespace

void RequestMonitoringToggle(QObject* window) {
    // A command of another program like the copy-data ones: in their order, and with nobody at the screen.
    TMainWindowCommandTarget(qobject_cast<QWidget*>(window)).whenDataFree([](CommandTarget& target) {
        target.toggleMonitoring();
    });
}

TOnlineEndpoints::TOnlineEndpoints(QWidget* window) : target_(window) {
    // A server that made its objects anew or resized them may run another configuration: it is loaded
    // again, so that the rings are read with the layout they have now.
    SetServerMapChangeHandler([window] {
        OnGuiThread(window, [] {
            if (MonitoringOn) LoadServerOnlineConfig(ServerDir);
        });
    });
    // A shared memory that cannot be used is shown in the monitoring button's hint while it lasts, and a
    // step of the server's clock that the live curves followed until the next switch-on.
    const auto showMonitoringHint = [window] {
        OnGuiThread(window, [window] {
            if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
                ApplyMonitoringTexts(*mainWindow, MonitoringOn);
        });
    };
    SetServerMapRefusalHandler(showMonitoringHint);
    SetClockStepHandler(showMonitoringHint);
    const auto restoreCursor = [] {
        // The shape under the mouse is drawn again at its own position.
        while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
        QCursor::setPos(QCursor::pos());
    };
    online_ = std::make_unique<TOnlineSide>(
        TMonitoringSwitchUi{[window](bool on) { ButtonStatus(window, on); }, restoreCursor, target_.owner()});
    endpoints_ = std::make_unique<TCommandEndpoints>(
        target_, [this](int64_t index, int64_t info) { online_->NoteRealtimeMessage(index, info); });
    // The pipe's thread only asks: the switch runs on the GUI thread, which owns the window's controls,
    // and not in the middle of a load (whose buffers it would empty).
    pipe_.Start([window] {
        QObject* context = window != nullptr ? static_cast<QObject*>(window) : QCoreApplication::instance();
        QMetaObject::invokeMethod(
            context, [context] { RequestMonitoringToggle(context); }, Qt::QueuedConnection);
    });
    workerStopId_ = RegisterWorkerStop([this] { Stop(); });
}

TOnlineEndpoints::~TOnlineEndpoints() {
    UnregisterWorkerStop(workerStopId_);
    Stop();
    endpoints_.reset();
}

void TOnlineEndpoints::Stop() {
    online_->Stop();
    pipe_.Stop();
    SetServerMapChangeHandler({});
    SetServerMapRefusalHandler({});
    SetClockStepHandler({});
}

}  // namespace qor
