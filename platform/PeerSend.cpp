/*
 * Sends one message to a socket within a bounded time and tells how it ended. SendToPeer opens a
 * fresh socket for each message, connects first only for a stream, and turns a failing errno into
 * a result through Classify and into words through Reason. A failed send then passes through
 * RefuseSend, which hands the reason to the caller and, for a must-arrive message, to the one
 * reporter the process shares under reporterMutex.
 */
#include "platform/PeerSend.h"
#include "platform/SystemReason.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

namespace qor {

namespace {

using Clock = std::chrono::steady_clock;

std::mutex reporterMutex;
std::function<void(const std::string&)> undeliveredReporter;

void ReportUndelivered(const std::string& line) {
    std::function<void(const std::string&)> reporter;
    {
        // The reporter is copied under the mutex and called after its release, so a reporter that
        // itself calls SetUndeliveredReporter does not deadlock.
        std::lock_guard lock(reporterMutex);
        reporter = undeliveredReporter;
    }
    if (reporter) reporter(line);
}

std::string DescribeAddress(const sockaddr* address, socklen_t addressBytes) {
    if (address->sa_family == AF_UNIX && addressBytes > offsetof(sockaddr_un, sun_path)) {
        const auto* local = reinterpret_cast<const sockaddr_un*>(address);
        const size_t room = addressBytes - offsetof(sockaddr_un, sun_path);
        // A path that fills sun_path has no closing zero byte, so the search for its end is
        // bounded by both the address size and the array.
        return std::string(local->sun_path, strnlen(local->sun_path, std::min(room, sizeof local->sun_path)));
    }
    if (address->sa_family == AF_INET && addressBytes >= sizeof(sockaddr_in)) {
        const auto* inet = reinterpret_cast<const sockaddr_in*>(address);
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text);
        return std::string(text) + ":" + std::to_string(ntohs(inet->sin_port));
    }
    return "a socket of family " + std::to_string(address->sa_family);
}

// Lets the socket's next connect or send wait for what is left until the deadline; false when nothing is
// left.
bool WaitAtMostUntil(int fd, Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // A zero timeval would mean no time limit at all, so less than one microsecond left already
    // counts as nothing. With 249500 microseconds left, tv_sec is 0 and tv_usec 249500.
    if (left <= 0) return false;
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(left / 1000000);
    wait.tv_usec = static_cast<suseconds_t>(left % 1000000);
    return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait) == 0;
}

// A blocking send that outlasts SO_SNDTIMEO ends with EAGAIN and a blocking connect with
// EINPROGRESS, so both count as Full, like a queue found full at once.
TSendResult Classify(int error) {
    switch (error) {
        case ECONNREFUSED:
        case ENOENT:
            return TSendResult::NoReceiver;
        case EAGAIN:
        case EINPROGRESS:
        case ETIMEDOUT:
            return TSendResult::Full;
        default:
            return TSendResult::Failed;
    }
}

std::string Reason(TSendResult result, int error, TSendMode mode) {
    switch (result) {
        case TSendResult::NoReceiver:
            return "nobody listens there";
        case TSendResult::Full:
            return mode == TSendMode::Droppable
                       ? "the receiver's queue is full"
                       : "the receiver did not take it within " + std::to_string(kMustArriveWaitMs) + " ms";
        default:
            return SystemReason(error);
    }
}

}  // namespace

TSendResult SendToPeer(const sockaddr* address, socklen_t addressBytes, int socketType,
                       std::string_view bytes, TSendMode mode, std::string* error) {
    const bool droppable = mode == TSendMode::Droppable;
    const bool stream = socketType == SOCK_STREAM;
    // One deadline covers the connect and the sends after it, so a long stream does not get a new
    // 250 ms for each piece.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kMustArriveWaitMs);
    const int fd = socket(address->sa_family, socketType | SOCK_CLOEXEC | (droppable ? SOCK_NONBLOCK : 0), 0);
    int failure = fd < 0 ? errno : 0;
    // One connect or send: a droppable one never waits (the socket does not block), a must-arrive one waits
    // for what is left of its bound, also when a signal cut the wait short.
    const auto step = [&](const auto& call) -> ssize_t {
        for (;;) {
            if (!droppable && !WaitAtMostUntil(fd, deadline)) {
                errno = EAGAIN;
                return -1;
            }
            const ssize_t done = call();
            if (done >= 0 || errno != EINTR) return done;
        }
    };
    bool partial = false;
    if (failure == 0 && stream) {
        if (step([&] { return static_cast<ssize_t>(::connect(fd, address, addressBytes)); }) < 0)
            failure = errno;
        // A stream may take fewer bytes than offered: when 3000 of 5000 went, the next round
        // offers the last 2000. MSG_NOSIGNAL turns a closed connection into EPIPE instead of a
        // SIGPIPE, which by default ends the program.
        for (size_t sent = 0; failure == 0 && sent < bytes.size();) {
            const ssize_t done =
                step([&] { return ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
            if (done < 0)
                failure = errno;
            else
                sent += static_cast<size_t>(done);
        }
    } else if (failure == 0) {
        const ssize_t done = step(
            [&] { return ::sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, address, addressBytes); });
        if (done < 0)
            failure = errno;
        else
            partial = static_cast<size_t>(done) != bytes.size();
    }
    if (fd >= 0) ::close(fd);
    if (failure == 0 && !partial) return TSendResult::Sent;

    // A message sent in part leaves no errno to classify, so it is Failed outright.
    const TSendResult result = partial ? TSendResult::Failed : Classify(failure);
    RefuseSend(mode, DescribeAddress(address, addressBytes),
               partial ? "the message was sent in part" : Reason(result, failure, mode), error);
    return result;
}

// The caller's text holds the reason alone, while the reporter's line puts the destination before
// it, as in "/run/x: nobody listens there".
bool RefuseSend(TSendMode mode, const std::string& where, const std::string& reason, std::string* error) {
    if (error != nullptr) *error = reason;
    if (mode == TSendMode::MustArrive) ReportUndelivered(where + ": " + reason);
    return false;
}

void SetUndeliveredReporter(std::function<void(const std::string& line)> reporter) {
    // An empty function turns reporting off. A report that has already copied the old reporter may
    // still call it after this returns.
    std::lock_guard lock(reporterMutex);
    undeliveredReporter = std::move(reporter);
}

}  // namespace qor
