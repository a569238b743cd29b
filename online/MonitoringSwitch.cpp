#include "online/MonitoringSwitch.h"

#include <mutex>
#include <utility>

#include "datasources/CoordinationFlags.h"
#include "datasources/FormulaHooks.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/Systems.h"
#include "model/TimeStampRevisions.h"
#include "online/ClockSteps.h"
#include "online/CommandEndpoints.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlinePollThread.h"
#include "online/RingCopy.h"
#include "online/ServerOnlineConfig.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr const char* kMonitoringLogTag = "Monitoring";

std::mutex uiMutex;
TMonitoringSwitchUi installedUi;

TMonitoringSwitchUi ui() {
    std::lock_guard lock(uiMutex);
    return installedUi;
}

void emptyCurveSamples() {
    for (std::vector<float>& values : CurveValues) values.clear();
    for (std::vector<std::string>& texts : CurveStrings) texts.clear();
    for (std::vector<double>& times : CurveTimes) times.clear();
    for (std::vector<double>& times : CommonTimeStamps) times.clear();
    MarkAllTimeStampsRewritten();
}

void switchOff();

// With an owner a box, else a log line; once for every press that finds no configuration.
void reportMissingConfiguration(TOwnerWindow owner) {
    // Label 998 "Monitoring needs the acquisition configuration ...", Label 999 "Add the recording ...".
    constexpr int kNeedsConfigurationKey = 998;
    constexpr int kChooseFolderKey = 999;
    const std::string folder = mapWindowsPath(ServerDir);
    if (owner == 0) {
        WriteLogLine(true, kMonitoringLogTag, 1,
                     LangText(0, LangSection::Label, kNeedsConfigurationKey) + " " + ShownFileName(folder));
        return;
    }
    ShowMessageBox(owner, MessageBoxText(LangSection::Message, 0),
                   MessageBoxText(LangSection::Label, kNeedsConfigurationKey) + "\r" + ShownFileName(folder) + "\r\r" +
                       MessageBoxText(LangSection::Label, kChooseFolderKey),
                   TMessageIcon::Warning);
}

// The switch-on, in one order: the server's table is loaded and held first, then everything the switch notes
// (the announcement standing and each ring's stamp at its last frame, the hint of a clock step ended, the
// monitor data file's block, the time lines' moment of the switch-on), and only then is monitoring on, so
// that the ring copy's first look and the read cycle's first block find all of it in place and read the
// server's rings by the places its table gives them (docs/online-cycle.md, "The switch-on's order").
void switchOn() {
    {
        const TCurveDataLock lock = LockCurveData();
        DataSourceMode = kDataSourceNone;
        RamOnlineActive = false;
        if (!RealtimeDataMode) emptyCurveSamples();
        CloseOpenedDataFiles();
        RealtimeDataMode = true;
    }
    const TMonitoringSwitchUi window = ui();
    if (!LoadServerTableAtSwitchOn(ServerDir, window.Owner)) {
        switchOff();
        reportMissingConfiguration(window.Owner);
        return;
    }
    if (PublishedConfiguration()->HighRatePacketMode) OnlineTimeSpan = 60000.0;  // of the server's table
    ClockStepsSwitchedOn();
    FormulaHooksInUse().monitoringSwitchedOn();
    MonitorDataFile.SetFileName(ComposeMonitorDataFileName(ServerDir, MonitorId));
    NoteMonitoringSwitchedOn();
    {
        const TCurveDataLock lock = LockCurveData();
        NoteAnnouncementAtSwitchOn();
        MonitoringOn = true;
    }
    CurvePanelHooksInUse().startOnline();
    if (window.ButtonStatus) window.ButtonStatus(true);
    OnlinePollThread().Release();
    if (window.RestoreCursor) window.RestoreCursor();
    CurveLoadBusy = false;
    UpdateMonitorRequestFile();
}

void switchOff() {
    const TMonitoringSwitchUi window = ui();
    if (window.ButtonStatus) window.ButtonStatus(false);
    MonitoringOn = false;
    // A read cycle and a drawing hold the curve data lock while they run: taking it waits for them.
    { const TCurveDataLock lock = LockCurveData(); }
    ViewPaused = true;
    OnlinePollThread().Hold();
    { const TCurveDataLock lock = LockCurveData(); }
    FinishLiveLogicals();
    MonitorDataFile.Close();
    DeleteMonitorRequestFile();
    ReleaseServerConfiguration();
}

}  // namespace

void InstallMonitoringSwitch(TMonitoringSwitchUi switchUi) {
    {
        std::lock_guard lock(uiMutex);
        installedUi = std::move(switchUi);
    }
    SetMonitoringSwitch(ToggleMonitoring);
}

bool MonitoringSwitchInstalled() {
    const TMonitoringSwitchUi window = ui();
    return window.ButtonStatus && window.RestoreCursor;
}

void UninstallMonitoringSwitch() {
    SetMonitoringSwitch({});
    std::lock_guard lock(uiMutex);
    installedUi = {};
}

void ToggleMonitoring() {
    if (MonitorId.empty()) MonitorId = MakeMonitorId();
    OnlinePollThread().Start();
    if (MonitoringOn)
        switchOff();
    else
        switchOn();
}

void StopOnlineMonitoring() {
    OnlinePollThread().Stop();
    MonitorDataFile.Close();
    DeleteMonitorRequestFile();
    ReleaseServerConfiguration();
}

}  // namespace qor
