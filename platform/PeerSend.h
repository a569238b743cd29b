#pragma once
// Every message this program sends to another program (a window's message socket, a named pipe, a UDP
// command) leaves through SendToPeer with a mode that says how long the sender may wait for the receiver.
// No send waits without a bound, so a receiver that does not read (busy, stopped, in a debugger) never
// holds the sender's window thread.
#include <sys/socket.h>

#include <functional>
#include <string>
#include <string_view>

namespace qor {

enum class TSendMode {
    // Never waits: when the receiver's queue is full the message is dropped and the next one of its kind
    // takes its place. For notices that are repeated anyway, such as the cursor time.
    Droppable,
    // Waits at most kMustArriveWaitMs for the receiver to take the connection or make room in its queue.
    // A message that could not be delivered is reported to the undelivered reporter.
    MustArrive,
};

// The longest a must-arrive send waits for a receiver that does not read.
inline constexpr int kMustArriveWaitMs = 250;

enum class TSendResult {
    Sent,
    NoReceiver,  // nobody listens at the address
    Full,        // the receiver's queue stayed full (at once when droppable, for the bound otherwise)
    Failed,      // any other reason
};

// Sends the bytes to the socket at the address: one datagram for SOCK_DGRAM, or for SOCK_STREAM a
// connection that carries them and is then closed. `error` gets the reason when the bytes did not go.
TSendResult SendToPeer(const sockaddr* address, socklen_t addressBytes, int socketType,
                       std::string_view bytes, TSendMode mode, std::string* error = nullptr);

// The end of a send that cannot even begin (no address to send to, a message too long for the road): the
// reason goes to `error` and, for a must-arrive message, to the undelivered reporter. Always false.
bool RefuseSend(TSendMode mode, const std::string& where, const std::string& reason, std::string* error);

// Hears one line for every must-arrive message that was not delivered: where it went and why not. The
// program passes its log; without a reporter the failure is only returned to the sender.
void SetUndeliveredReporter(std::function<void(const std::string& line)> reporter);

}  // namespace qor
