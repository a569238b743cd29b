#pragma once
// Requests to the recording server: single UDP datagrams to port 168 of its machine that end the current
// data file or close the server (recognised by a check pattern, never answered), closing the local server
// programs by their windows, and switching the device configuration to a newly saved Config.csv.
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "datasources/ConfigurationSource.h"
#include "datasources/MessageBoxHook.h"
#include "model/ConfigCsv.h"

namespace qor {

inline constexpr uint16_t kServerCommandPort = 168;
inline constexpr const char* kServerWindowClass = "TQORServerForm";
inline constexpr const char* kIoServiceWindowClass = "TRelvexForm";
inline constexpr size_t kEndDataFileBytes = 100;
inline constexpr size_t kCloseServerBytes = 200;
inline constexpr uint8_t kCommandCheckConstant = 0x4D;

// The program's generator for the random halves, seeded once.
std::mt19937& CommandRandom();

// The 100-byte "end the current data file" and 200-byte "close the server" datagrams: a random first half
// and a second half that, XORed with the first, gives the command's fixed sequence.
std::vector<uint8_t> BuildEndDataFileCommand(std::mt19937& random);
std::vector<uint8_t> BuildCloseServerCommand(std::mt19937& random);
// The fixed sequence the second half XOR the first half gives (what the server checks).
std::vector<uint8_t> CommandCheckSequence(size_t datagramBytes);
// True when the datagram is one of the two commands (its size and check pattern).
bool IsServerCommand(const std::vector<uint8_t>& datagram);

// An octet entry as sent: its tolerant integer limited to 0..255, as decimal text.
std::string ClampOctetText(std::string_view text);

// Sends one datagram; false with the reason in error when the send failed.
bool SendServerCommand(const std::string& address, const std::vector<uint8_t>& datagram,
                       uint16_t port = kServerCommandPort, std::string* error = nullptr);

// Asks the local server to close (close datagram to the loopback address, then its window's close
// requests) and closes the I/O service's windows, at most four times a second apart. `wait` lets tests
// skip the pauses; returns the number of close requests sent to windows. Every request must arrive within
// the bound of platform/PeerSend.h; those that did not are logged and counted in `undelivered`.
int EndQORServer(const std::function<void(int milliseconds)>& wait = {}, int* undelivered = nullptr);

// The message for a request that the named program did not take in time (it may be busy or stopped).
std::string RequestNotTakenText(const std::string& program);

// The steps of a configuration switch that the window around it may replace; an empty one does the default.
struct TDeviceConfigSwitchCalls {
    TOwnerWindow Owner = 0;  // owner of the message boxes
    // Closes the server programs; returns the close requests that did not arrive. Default: EndQORServer.
    std::function<int()> EndServer;
    std::function<void()> MonitoringOff;  // run only while monitoring is on; default: the monitoring switch
    std::function<void()> AfterLoad;      // default: the signal groups of an opening, the trees, the drag tip
    TConfigMessageReporter Report;        // messages of the switch; default: message boxes
};

// Closes the server programs, switches monitoring off, releases every ring view and loads the file. The
// result says what happened: a missing file does nothing; a failed load leaves the first three steps done
// and the reason in LastErrorText (or a generic one), shown in a message box by the default reporter.
enum class TConfigSwitchResult { FileMissing, LoadFailed, Loaded };
TConfigSwitchResult SwitchDeviceConfig(const std::string& fileName, const TDeviceConfigSwitchCalls& calls);

// The file the online configuration was loaded from: OnlineConfigFileName of
// datasources/ConfigurationSource.h (the signal trees show it too).

}  // namespace qor
