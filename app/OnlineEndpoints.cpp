#include "app/OnlineEndpoints.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QWidget>

#include "app/AnalysisMenus.h"
#include "app/ProgramShutdown.h"
#include "curves/PanelState.h"
#include "model/ServerFileMaps.h"

namespace qor {

void TMainWindowCommandTarget::enableMainWindow() {
    if (window_ != nullptr) window_->setEnabled(true);
}

void TMainWindowCommandTarget::setUpaEnabled(bool on) {
    EnableUPA = on ? 1 : 0;
}

void TMainWindowCommandTarget::applyAnalysisTemplate(const std::string& fileName) {
    if (ApplyTemplateFromOutside)
        ApplyTemplateFromOutside(fileName);
    else
        CommandTarget::applyAnalysisTemplate(fileName);
}

TOwnerWindow TMainWindowCommandTarget::owner() const {
    return reinterpret_cast<TOwnerWindow>(window_);
}

TOnlineEndpoints::TOnlineEndpoints(QWidget* window) : target_(window) {
    // The client works whether it starts before or after the server: the status map is made when missing.
    if (OpenServerFileMap()) ringCopy_.Start();
    endpoints_ = std::make_unique<TCommandEndpoints>(
        target_, [this](int64_t index, int64_t info) { ringCopy_.NoteRealtimeMessage(index, info); });
    // The pipe's thread only asks: the switch runs on the GUI thread, which owns the window's controls.
    pipe_.Start([window] {
        QMetaObject::invokeMethod(
            window != nullptr ? static_cast<QObject*>(window) : QCoreApplication::instance(),
            [] { ToggleMonitoringSwitch(); }, Qt::QueuedConnection);
    });
    workerStopId_ = RegisterWorkerStop([this] { Stop(); });
}

TOnlineEndpoints::~TOnlineEndpoints() {
    UnregisterWorkerStop(workerStopId_);
    Stop();
    endpoints_.reset();
}

void TOnlineEndpoints::Stop() {
    pipe_.Stop();
    ringCopy_.Stop();
    ReleaseConnectionFileMaps();
    CloseServerFileMap();
}

}  // namespace qor
