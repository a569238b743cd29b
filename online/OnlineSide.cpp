#include "online/OnlineSide.h"

#include <utility>

#include "datasources/CoordinationFlags.h"
#include "model/ServerFileMaps.h"
#include "online/ClockSteps.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"

namespace qor {

TOnlineSide::TOnlineSide(TMonitoringSwitchUi ui) {
    // The poll thread the switch starts runs until the side stops it (a side stopped before set the flag).
    StopOnlinePoll = false;
    // The read cycle's time lines and the steps said start with the side, as with the program: none of a side
    // stopped before in this process (its server's stamps, long past) judges the first blocks.
    ForgetChannelTimeLines();
    ForgetClockSteps();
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
