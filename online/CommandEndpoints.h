#pragma once
// The two ways other programs steer a running client: copy-data window messages that carry a short command
// text ("code,argument"), and the pipe "QORMonitorCmd" whose first client toggles monitoring.
#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "datasources/MessageBoxHook.h"
#include "platform/WindowMessages.h"

namespace qor {

inline constexpr const char* kMainWindowClass = "TForm1";
inline constexpr const char* kMonitorPipeName = "QORMonitorCmd";
inline constexpr const char* kRealtimeDataMessage = "Relvex_realtime_data_Message";

// Command codes of the copy-data text.
inline constexpr int32_t kCommandEnableWindow = 0;
inline constexpr int32_t kCommandOpenDataFile = 1;
inline constexpr int32_t kCommandEnableUpa = 2;
inline constexpr int32_t kCommandMonitoringOff = 3;
inline constexpr int32_t kCommandPauseView = 4;
inline constexpr int32_t kCommandApplyTemplate = 5;
inline constexpr int32_t kCommandAccepted = 100;

// Every command code with what it does. The commands that act on the view or the data wait while a report
// job runs and while the data are being read (CommandTarget::whenDataFree), all in one order; enabling the
// window (what a plug-in sends when it ends) and the acknowledgement act at once.
struct TCopyDataCommandKind {
    int32_t Code;
    const char* Name;
    bool Waits;
};
inline constexpr std::array<TCopyDataCommandKind, 7> kCopyDataCommands = {{
    {kCommandEnableWindow, "enable window", false},
    {kCommandOpenDataFile, "open data file", true},
    {kCommandEnableUpa, "enable UPA", true},
    {kCommandMonitoringOff, "monitoring off", true},
    {kCommandPauseView, "pause view", true},
    {kCommandApplyTemplate, "apply template", true},
    {kCommandAccepted, "accepted", false},
}};
bool CopyDataCommandWaits(int32_t code);

struct TCopyDataCommand {
    int32_t Code = 0;
    std::string Argument;
};

// The command of a copy-data block: the text is taken up to its first NUL or the block's end, whichever
// comes first (the sender's terminator is not relied on); the code is its first comma field as a tolerant
// integer, the argument its second comma field, trimmed.
TCopyDataCommand ParseCopyDataCommand(std::string_view block);

// What the commands act on. The default does the data-side work that needs no window; the main window
// overrides what touches its controls.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual void enableMainWindow() {}
    // Opens one data file as the command does (no curves loaded, monitoring off, view paused); true on
    // success. The picked curve is cleared either way (clearPickedCurve).
    virtual bool openDataFile(const std::string& fileName);
    virtual void clearPickedCurve() {}
    virtual void setUpaEnabled(bool /*on*/) {}
    // The monitoring switch (on becomes off and off on).
    virtual void toggleMonitoring();
    virtual void applyAnalysisTemplate(const std::string& fileName);
    virtual TOwnerWindow owner() const { return 0; }
    // Runs a waiting command (kCopyDataCommands) on a target: at once here; the main window's target runs
    // it once no report job runs and nothing reads the data, unattended.
    virtual void whenDataFree(std::function<void(CommandTarget& target)> command) { command(*this); }
};

void ExecuteCopyDataCommand(const TCopyDataCommand& command, CommandTarget& target);
// A command as it comes from another program: at once, or through the target's wait (kCopyDataCommands).
void DeliverCopyDataCommand(const TCopyDataCommand& command, CommandTarget& target);

// The monitoring switch that the online cycle installs; until then toggleMonitoring only flips the flags
// (switch-off waits for a running read and pauses the view).
void SetMonitoringSwitch(std::function<void()> toggle);
void ToggleMonitoringSwitch();

// The pipe: created at start-up; its thread serves the first client of the run that sends something
// (reads up to 256 bytes, however long the client takes to write them, waits 100 ms, asks for the toggle),
// then removes the pipe and ends. A client that leaves without sending is let go and the next one waited
// for. `toggle` runs on the pipe's thread: it must hand the work to the thread that owns the window.
class TMonitorPipe {
public:
    ~TMonitorPipe();
    bool Start(std::function<void()> toggle, const std::string& name = kMonitorPipeName);
    void Stop();
    bool Served() const { return served_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> served_{false};
    std::thread thread_;
};

// The main window's message socket: copy-data commands go to the target; the server's realtime message to
// the handler given.
class TCommandEndpoints : public QObject {
    Q_OBJECT

public:
    TCommandEndpoints(CommandTarget& target, std::function<void(int64_t, int64_t)> realtimeMessage,
                      QObject* parent = nullptr);
    bool isOpen() const { return endpoint_->isOpen(); }
    const std::string& socketPath() const { return endpoint_->path(); }

private:
    void onMessage(const TWindowMessage& message);
    CommandTarget& target_;
    std::function<void(int64_t, int64_t)> realtimeMessage_;
    TWindowEndpoint* endpoint_;
};

}  // namespace qor
