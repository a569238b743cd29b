#pragma once
// The monitoring switch (tool button and menu "Monitoring on/off", the monitor pipe, the copy-data command
// 3): off becomes on and on becomes off. Runs on the GUI thread.
//
// On: the curve buffers emptied (unless they already carry time stamps), opened data files closed, the
// panel's online start (server configuration, server clock, view un-paused), the main window's controls
// put into the monitoring state, the poll thread released, the monitor request file written.
// A server folder without a configuration that loads leaves nothing to follow: the switch says so once
// and goes off again.
// Off: the controls back, the read cycle and the poll thread's round waited for (no busy flag of another
// thread is cleared), the view paused, the monitor files closed and the request file deleted; the server's
// table is no longer held for the online side, and the working table, with its edits, is published.
#include <functional>

#include "datasources/MessageBoxHook.h"

namespace qor {

// What the switch asks of the main window: its controls in the monitoring state (true) or the normal
// state, and the default cursor back after the online start. The owner window takes the switch's
// messages (none: they go to the log).
struct TMonitoringSwitchUi {
    std::function<void(bool on)> ButtonStatus;
    std::function<void()> RestoreCursor;
    TOwnerWindow Owner = 0;
};

// Installs ToggleMonitoring as the program's monitoring switch (CommandEndpoints' SetMonitoringSwitch).
void InstallMonitoringSwitch(TMonitoringSwitchUi ui);
void UninstallMonitoringSwitch();
// True while an installed switch has the main window's calls.
bool MonitoringSwitchInstalled();
void ToggleMonitoring();

// Stops the poll thread for good and closes the monitor files (program close).
void StopOnlineMonitoring();

}  // namespace qor
