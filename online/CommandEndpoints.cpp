/*
 * Turns requests from other programs into actions on a running client. A window message is parsed
 * into a code and an argument, then run on the command target at once or through the target's own
 * wait for free data. The pipe takes no command text: whatever its client sends leads to the
 * callback given at start. A toggle ends in one process-wide switch, which calls the installed
 * function or, without one, flips the monitoring flags itself. The pipe works on a thread of its
 * own, which must be joined before its object goes.
 */
#include "online/CommandEndpoints.h"

#include <chrono>
#include <mutex>
#include <utility>

#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "datasources/SignalGroupHooks.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "platform/LocalPipe.h"

namespace qor {

namespace {

constexpr const char* kLogTag = "CommandEndpoints";
constexpr size_t kPipeReadBytes = 256;
constexpr auto kPipeSettle = std::chrono::milliseconds(100);
constexpr auto kBusyStep = std::chrono::milliseconds(15);

// Guards installedSwitch, which one thread may replace while another asks for the toggle.
std::mutex switchMutex;
std::function<void()> installedSwitch;

}  // namespace

// Without a NUL the find gives npos and substr keeps the whole block. Fields count from 1:
// "1,run.dat" followed by a NUL and leftover bytes gives code 1 and argument "run.dat".
TCopyDataCommand ParseCopyDataCommand(std::string_view block) {
    const size_t nul = block.find('\0');
    const std::string_view text = block.substr(0, nul);
    TCopyDataCommand command;
    command.Code = SafeStrToInt(GetDelimitedField(text, 1, ","));
    command.Argument = GetDelimitedField(text, 2, ",");
    return command;
}

// When the open fails it returns before any flag is touched, so monitoring and the view stay as
// they were.
bool CommandTarget::openDataFile(const std::string& fileName) {
    if (!OpenDataFiles(owner(), fileName, false, true)) return false;
    MonitoringOn = false;
    ViewPaused = true;
    CurvePanelHooks& panel = CurvePanelHooksInUse();
    panel.showTimeBase();
    DataSourceMode = kDataSourceOnlineCfg;  // 2: the file's connections are in Connections
    RefreshSignalTrees();
    // The curve buffers count from 1 to kAreaCount, both ends included.
    for (int buffer = 1; buffer <= kAreaCount; ++buffer) CurveBufferInfos[buffer].StartTime = NullTime;
    CurveLoadBusy = false;
    panel.clearDragTip();
    return true;
}

void CommandTarget::toggleMonitoring() {
    ToggleMonitoringSwitch();
}

void CommandTarget::applyAnalysisTemplate(const std::string& fileName) {
    CurvePanelHooks& panel = CurvePanelHooksInUse();
    if (panel.checkAnalysisFileVersion(fileName, owner(), {}))
        panel.loadAnalysisFile(fileName, owner(), "TForm1.ToolButton9Click");
}

// A code that is not in the table does not wait; it goes straight to ExecuteCopyDataCommand, whose
// default branch ignores it.
bool CopyDataCommandWaits(int32_t code) {
    for (const TCopyDataCommandKind& kind : kCopyDataCommands)
        if (kind.Code == code) return kind.Waits;
    return false;
}

void ExecuteCopyDataCommand(const TCopyDataCommand& command, CommandTarget& target) {
    switch (command.Code) {
        case kCommandEnableWindow:
            target.enableMainWindow();
            break;
        case kCommandOpenDataFile:
            target.openDataFile(command.Argument);
            target.clearPickedCurve();
            break;
        case kCommandEnableUpa:
            // Only the exact text "1" switches it on; every other argument, an empty one too,
            // switches it off.
            target.setUpaEnabled(command.Argument == "1");
            break;
        case kCommandMonitoringOff:
            // The switch is a toggle, so it is asked for only while monitoring is on: a second
            // "off" command would otherwise start monitoring again.
            if (MonitoringOn) target.toggleMonitoring();
            break;
        case kCommandPauseView:
            ViewPaused = true;
            break;
        case kCommandApplyTemplate:
            target.applyAnalysisTemplate(command.Argument);
            break;
        default:
            break;  // 100 and unknown codes: accepted without effect
    }
}

void DeliverCopyDataCommand(const TCopyDataCommand& command, CommandTarget& target) {
    // The command is captured by value because the target may run it long after this call has
    // returned. It acts on the target handed to the callback, not on the one captured here.
    if (CopyDataCommandWaits(command.Code))
        target.whenDataFree([command](CommandTarget& runner) { ExecuteCopyDataCommand(command, runner); });
    else
        ExecuteCopyDataCommand(command, target);
}

void SetMonitoringSwitch(std::function<void()> toggle) {
    std::lock_guard lock(switchMutex);
    installedSwitch = std::move(toggle);
}

// The installed function is copied under the lock and called outside it, so it may take its time
// or even call SetMonitoringSwitch without a deadlock.
void ToggleMonitoringSwitch() {
    std::function<void()> toggle;
    {
        std::lock_guard lock(switchMutex);
        toggle = installedSwitch;
    }
    if (toggle) {
        toggle();
        return;
    }
    if (MonitoringOn) {
        // The flag falls first, then the calling thread sleeps in 15 ms steps until the running
        // read has ended; only then is the view paused.
        MonitoringOn = false;
        while (OnlineReadBusy) std::this_thread::sleep_for(kBusyStep);
        ViewPaused = true;
    } else {
        MonitoringOn = true;
        RealtimeDataMode = true;
        RamOnlineActive = false;
    }
}

// Destroying a std::thread that is still joinable ends the program, and the thread uses this
// object's members, so it is joined first.
TMonitorPipe::~TMonitorPipe() {
    Stop();
}

bool TMonitorPipe::Start(std::function<void()> toggle, const std::string& name) {
    // A thread that has served its client stays joinable until Stop, so a second Start before that
    // returns true and creates no new pipe.
    if (thread_.joinable()) return true;
    auto server = std::make_shared<TLocalPipeServer>();
    if (!server->create(name)) {
        WriteLogLine(true, kLogTag, 1, "no monitor pipe: " + server->errorText());
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this, server, toggle = std::move(toggle)] {
        while (server->waitForClient(stop_)) {
            // The client may take its time to write: the read waits for it.
            char buffer[kPipeReadBytes];
            // A positive count is a command, 0 a client that left without one; a negative result
            // falls through to the break and ends the thread without a toggle.
            const long got = server->read(buffer, sizeof buffer, stop_);
            if (got == 0) {
                // A client that left without a command has not used up the pipe: the next one is served.
                server->disconnect();
                continue;
            }
            if (got > 0 && !stop_) {
                std::this_thread::sleep_for(kPipeSettle);
                // Set before the toggle runs, so Served() is already true for whatever the toggle
                // sets off.
                served_ = true;
                if (toggle) toggle();
            }
            break;
        }
        // One command per run: the pipe goes away, so that later clients find nothing.
        server->close();
    });
    return true;
}

// The flag must be set before the join, since the thread's waits take it as their signal to end.
// The toggle must not call this on the pipe's thread, which would then join itself.
void TMonitorPipe::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

TCommandEndpoints::TCommandEndpoints(CommandTarget& target,
                                     std::function<void(int64_t, int64_t)> realtimeMessage, QObject* parent)
    : QObject(parent),
      target_(target),
      realtimeMessage_(std::move(realtimeMessage)),
      endpoint_(new TWindowEndpoint(kMainWindowClass, this)) {
    // A failed open is only logged; the object lives on and isOpen() tells the caller.
    if (!endpoint_->isOpen()) WriteLogLine(true, kLogTag, 2, "no window socket: " + endpoint_->errorText());
    connect(endpoint_, &TWindowEndpoint::messageReceived, this, &TCommandEndpoints::onMessage);
}

void TCommandEndpoints::onMessage(const TWindowMessage& message) {
    if (message.kind == TWindowMessage::CopyData) {
        DeliverCopyDataCommand(ParseCopyDataCommand(message.data), target_);
    } else if (message.kind == TWindowMessage::Registered && message.name == kRealtimeDataMessage) {
        if (realtimeMessage_) realtimeMessage_(message.wParam, message.lParam);
    }
}

}  // namespace qor
