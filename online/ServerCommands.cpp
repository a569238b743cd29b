#include "online/ServerCommands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "datasources/SignalGroupHooks.h"
#include "model/LastErrorText.h"
#include "model/LogWriter.h"
#include "model/NumberFieldChecks.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "model/UnitLang.h"
#include "online/CommandEndpoints.h"
#include "platform/PeerSend.h"
#include "platform/SystemReason.h"
#include "platform/WindowMessages.h"

namespace qor {

namespace {

constexpr const char* kCommandsLogTag = "ServerCommands";
constexpr int kCloseWaitMs = 1000;
constexpr int kIoServiceCloseTries = 4;
constexpr int kRequestNotTakenLabel = 888;  // "did not take the request in time ..."
constexpr int kServerProgramLabel = 821;    // "QORServer"

uint8_t SequenceByte(size_t datagramBytes, size_t position) {
    if (datagramBytes == kEndDataFileBytes)
        return static_cast<uint8_t>((position * 2 + kCommandCheckConstant) % 256);
    return static_cast<uint8_t>((position + kCommandCheckConstant) % 256);
}

std::vector<uint8_t> BuildCommand(std::mt19937& random, size_t bytes) {
    std::vector<uint8_t> datagram(bytes);
    const size_t half = bytes / 2;
    std::uniform_int_distribution<int> byte(0, 255);
    for (size_t k = 0; k < half; ++k) datagram[k] = static_cast<uint8_t>(byte(random));
    for (size_t k = 0; k < half; ++k) datagram[half + k] = SequenceByte(bytes, half + k) ^ datagram[k];
    return datagram;
}

void Wait(const std::function<void(int)>& wait, int milliseconds) {
    if (wait)
        wait(milliseconds);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Sends every window its close requests; returns the number of windows that took the first one and counts
// the requests that did not arrive (each is in the log already). A window that ended meanwhile (the server
// obeys the close datagram) has closed: nothing is left undelivered there.
int CloseWindows(const std::vector<std::string>& windows, int& undelivered) {
    int sent = 0;
    for (const std::string& window : windows) {
        TWindowMessage close;
        close.kind = TWindowMessage::Close;
        TWindowMessage command;
        command.kind = TWindowMessage::SysCommand;
        command.wParam = kSysCommandClose;
        const bool closeSent = SendWindowMessage(window, close, TSendMode::MustArrive);
        const bool commandSent = SendWindowMessage(window, command, TSendMode::MustArrive);
        sent += closeSent ? 1 : 0;
        if (!WindowEnded(window)) undelivered += (closeSent ? 0 : 1) + (commandSent ? 0 : 1);
    }
    return sent;
}

}  // namespace

std::mt19937& CommandRandom() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

std::vector<uint8_t> BuildEndDataFileCommand(std::mt19937& random) {
    return BuildCommand(random, kEndDataFileBytes);
}

std::vector<uint8_t> BuildCloseServerCommand(std::mt19937& random) {
    return BuildCommand(random, kCloseServerBytes);
}

std::vector<uint8_t> CommandCheckSequence(size_t datagramBytes) {
    std::vector<uint8_t> sequence(datagramBytes / 2);
    for (size_t k = 0; k < sequence.size(); ++k)
        sequence[k] = SequenceByte(datagramBytes, sequence.size() + k);
    return sequence;
}

bool IsServerCommand(const std::vector<uint8_t>& datagram) {
    if (datagram.size() != kEndDataFileBytes && datagram.size() != kCloseServerBytes) return false;
    const size_t half = datagram.size() / 2;
    for (size_t k = 0; k < half; ++k)
        if ((datagram[half + k] ^ datagram[k]) != SequenceByte(datagram.size(), half + k)) return false;
    return true;
}

std::string ClampOctetText(std::string_view text) {
    // Read as the octet fields' rule reads a whole number, then held to 0..255.
    const double value = TypedNumber(std::string(text), WholeRule(0, 255));
    return std::to_string(static_cast<int>(std::clamp(value, 0.0, 255.0)));
}

bool SendServerCommand(const std::string& address, const std::vector<uint8_t>& datagram, uint16_t port,
                       std::string* error) {
    // A plain socket: the one datagram does not need a network library loaded at every start.
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &target.sin_addr) != 1)
        return RefuseSend(TSendMode::MustArrive, "UDP port " + std::to_string(port),
                          "not an IPv4 address: " + address, error);
    // A command that must arrive: it waits a short bound at most and is reported when it did not go.
    return SendToPeer(reinterpret_cast<const sockaddr*>(&target), sizeof target, SOCK_DGRAM,
                      std::string_view(reinterpret_cast<const char*>(datagram.data()), datagram.size()),
                      TSendMode::MustArrive, error) == TSendResult::Sent;
}

std::string RequestNotTakenText(const std::string& program) {
    return program + " " + MessageBoxText(LangSection::Label, kRequestNotTakenLabel);
}

int EndQORServer(const std::function<void(int)>& wait, int* undeliveredRequests) {
    int closeRequests = 0;
    int undelivered = 0;
    const std::vector<std::string> servers = FindWindows(kServerWindowClass);
    if (!servers.empty()) {
        // A close command that did not go is in the log already.
        if (!SendServerCommand("127.0.0.1", BuildCloseServerCommand(CommandRandom()), kServerCommandPort))
            ++undelivered;
        Wait(wait, kCloseWaitMs);
        closeRequests += CloseWindows(servers, undelivered);
    }
    for (int attempt = 0; attempt < kIoServiceCloseTries; ++attempt) {
        const std::vector<std::string> services = FindWindows(kIoServiceWindowClass);
        if (services.empty()) break;
        closeRequests += CloseWindows(services, undelivered);
        Wait(wait, kCloseWaitMs);
    }
    if (undeliveredRequests != nullptr) *undeliveredRequests = undelivered;
    return closeRequests;
}

TConfigSwitchResult SwitchDeviceConfig(const std::string& fileName, const TDeviceConfigSwitchCalls& calls) {
    std::error_code error;
    if (!std::filesystem::exists(fileName, error)) return TConfigSwitchResult::FileMissing;
    const TConfigMessageReporter report =
        calls.Report ? calls.Report
                     : [owner = calls.Owner](const std::string& caption, const std::string& text) {
                           ShowMessageBox(owner, caption, text);
                       };
    int undelivered = 0;
    if (calls.EndServer)
        undelivered = calls.EndServer();
    else
        EndQORServer({}, &undelivered);
    // The switch goes on; the user hears that a server program may still run with the old configuration.
    if (undelivered > 0)
        report(MessageBoxText(LangSection::Message, 0),
               RequestNotTakenText(MessageBoxText(LangSection::Label, kServerProgramLabel)));
    if (MonitoringOn) {
        if (calls.MonitoringOff)
            calls.MonitoringOff();
        else
            ToggleMonitoringSwitch();
    }
    ReleaseConnectionFileMaps();
    LastErrorText.clear();
    bool loaded = false;
    std::vector<std::pair<std::string, std::string>> messages;
    {
        // The load replaces the working configuration and publishes it, under the curve data lock that the
        // live rounds hold; its messages are shown once the lock is let go.
        const TCurveDataLock lock = LockCurveData();
        loaded = LoadConfigCsv(fileName, [&](const std::string& caption, const std::string& text) {
            messages.emplace_back(caption, text);
        });
    }
    for (const auto& [caption, text] : messages) report(caption, text);
    if (!loaded) {
        // The switch has still closed the server programs and released the rings; the user must hear that
        // the new configuration did not load.
        if (LastErrorText.empty()) LastErrorText = ShownFileName(fileName) + " is error!";
        WriteLogLine(true, kCommandsLogTag, 2, "configuration switch failed: " + LastErrorText);
        report(MessageBoxText(LangSection::Message, 0), LastErrorText);
        return TConfigSwitchResult::LoadFailed;
    }
    OnlineConfigFileName = fileName;
    DataSourceMode = kDataSourceConfigCsv;
    if (calls.AfterLoad) {
        calls.AfterLoad();
    } else {
        for (int kind : kOpeningGroupKinds) BuildSignalGroups(kind);
        RefreshSignalTrees();
        CurvePanelHooksInUse().clearDragTip();
    }
    return TConfigSwitchResult::Loaded;
}

}  // namespace qor
