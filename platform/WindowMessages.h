#pragma once
// Messages between the top-level windows of cooperating programs of this user. Every window that takes part
// owns one Unix-domain datagram socket in <runtime folder>/windows/, named "<window class>.<pid>" (mode
// 0600, the folder itself user-only). A message goes to one window's socket, or as a broadcast to every
// socket in the folder. Sockets of programs that ended are removed by whoever finds them.
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PeerSend.h"

class QSocketNotifier;

namespace qor {

struct TWindowMessage {
    enum Kind : uint8_t {
        Registered = 1,  // a registered (named) message with two numbers
        CopyData = 2,    // a block of bytes with a numeric tag (wParam)
        Close = 3,       // a request to close the window
        SysCommand = 4,  // a system command (wParam), e.g. kSysCommandClose
    };
    Kind kind = Registered;
    std::string name;  // the registered message's name
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::string data;  // the copy-data bytes, as many as were sent (no terminator is assumed)

    bool operator==(const TWindowMessage&) const = default;
};

inline constexpr int64_t kSysCommandClose = 0xF060;
// Most bytes of one message on the wire.
inline constexpr size_t kMaxWindowMessageBytes = 65536;

// The wire form: "QWM1", kind (1 byte), name length (2), name, wParam (8), lParam (8), data length (4),
// data; little-endian. Decoding checks every length against the datagram and refuses what does not fit.
std::string EncodeWindowMessage(const TWindowMessage& message);
std::optional<TWindowMessage> DecodeWindowMessage(const std::string& bytes);

// <runtime folder>/windows, created user-only when missing; empty when it cannot be made.
std::string WindowSocketFolder(std::string* error = nullptr);

// The sockets of live windows of that class (full paths), in no particular order.
std::vector<std::string> FindWindows(const std::string& windowClass);
// Sends to one socket in the mode given (see PeerSend.h: a droppable message never waits, a must-arrive
// one waits a short bound and is reported when it did not arrive); false with the reason in `error` when
// the message did not go. A socket where nobody listens any more is removed.
bool SendWindowMessage(const std::string& socketPath, const TWindowMessage& message, TSendMode mode,
                       std::string* error = nullptr);
// After a send that did not go: true when the window has ended (nobody listened there and its socket is
// gone), so that nothing is left to ask it; false while it is still there, busy or stopped.
bool WindowEnded(const std::string& socketPath);
// Sends to every window socket but `exceptPath`; returns the number of windows reached.
int BroadcastWindowMessage(const TWindowMessage& message, TSendMode mode, const std::string& exceptPath = {});

// The socket of one window ("<class>.<pid>"; a second window of the same class in one program gets a
// name of its own that FindWindows does not report). It receives with a notifier on the thread that made it
// (messageReceived) or, on a thread without an event loop, with receive().
class TWindowEndpoint : public QObject {
    Q_OBJECT

public:
    explicit TWindowEndpoint(const std::string& windowClass, QObject* parent = nullptr,
                             bool useNotifier = true);
    ~TWindowEndpoint() override;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& errorText() const { return error_; }

    // Waits at most timeoutMs for one message (0: only what is there).
    std::optional<TWindowMessage> receive(int timeoutMs);

Q_SIGNALS:
    void messageReceived(const qor::TWindowMessage& message);

private:
    void readAll();

    int fd_ = -1;
    std::string path_;
    std::string error_;
    std::string windowClass_;  // set while this endpoint holds the class's plain name
    bool plainName_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qor
