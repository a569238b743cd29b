#include "online/OnlineSide.h"

#include <utility>

#include "datasources/CoordinationFlags.h"
#include "model/ServerFileMaps.h"
#include "online/ClockSteps.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"

namespace qor {

void StartOnlineSideAfresh() {
    // The poll thread the switch starts runs until the side stops it (a side stopped before set the flag).
    StopOnlinePoll = false;
    ForgetChannelTimeLines();
    ForgetClockSteps();
    StartRingCopyAfresh();
}

TOnlineSide::TOnlineSide(TMonitoringSwitchUi ui) {
    StartOnlineSideAfresh();
    SetOnlineCycleCalls({ReadOnlineData, RefreshOnlineView});
    InstallMonitoringSwitch(std::move(ui));
    if (OpenServerFileMap()) ringCopy_.Start();
}

TOnlineSide::~TOnlineSide() {
    Stop();
}

void TOnlineSide::Stop() {
    if (stopped_) return;
    stopped_ = true;
    StopOnlineMonitoring();
    UninstallMonitoringSwitch();
    SetOnlineCycleCalls({});
    ringCopy_.Stop();
    ReleaseConnectionFileMaps();
    CloseServerFileMap();
}

}  // namespace qor
