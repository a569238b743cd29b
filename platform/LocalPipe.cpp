/*
 * Carries bytes between programs over a Unix stream socket in the runtime folder. Server and
 * sender both derive the socket's path from the name through LocalPipePath(). A server calls
 * create(), then waitForClient(), read() until it ends and disconnect() before waiting for the
 * next client; it keeps one client descriptor at a time.
 */
#include "platform/LocalPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/PeerSend.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

bool FillPipeAddress(const std::string& path, sockaddr_un& address) {
    // sun_path is a fixed array that must also hold the closing zero, so with 108 bytes, as on
    // Linux, the longest path has 107. An empty path, the failure result of LocalPipePath(), is
    // refused here too.
    if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

std::string LocalPipePath(const std::string& name, std::string* error) {
    const std::string folder = runtimeDir(error);
    if (folder.empty()) return {};
    const std::string path = folder + "/" + name;
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = ShownFileName(path) + ": the path is too long for a socket";
        return {};
    }
    return path;
}

TLocalPipeServer::~TLocalPipeServer() {
    close();
}

bool TLocalPipeServer::create(const std::string& name) {
    close();
    path_ = LocalPipePath(name, &error_);
    sockaddr_un address{};
    if (!FillPipeAddress(path_, address)) return false;
    // The server holds a lock file beside the socket: a live server keeps its name, a socket left by a
    // program that ended is replaced. (Probing by connecting would hand the live server an empty client.)
    lockFd_ = ::open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0 || flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error_ = ShownFileName(path_) + (lockFd_ < 0 ? ": " + std::string(SystemReason(errno))
                                      : ": another program serves this pipe");
        // Only the descriptor is closed; the lock file stays, since it may belong to the running
        // server.
        if (lockFd_ >= 0) ::close(lockFd_);
        lockFd_ = -1;
        path_.clear();
        return false;
    }
    ::unlink(path_.c_str());
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The mode is set between bind and listen, because no client can connect before listen.
    if (listenFd_ < 0 || bind(listenFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path_.c_str(), 0600) != 0 || listen(listenFd_, 1) != 0) {
        // The message is built before close(), which clears path_ and may change errno.
        error_ = ShownFileName(path_) + ": " + SystemReason(errno);
        close();
        return false;
    }
    return true;
}

bool TLocalPipeServer::waitForClient(const std::atomic<bool>& stop) {
    if (listenFd_ < 0) return false;
    while (!stop) {
        pollfd waiting{listenFd_, POLLIN, 0};
        // The wait ends after 100 ms at the latest, so that a set stop flag is noticed without a
        // client.
        const int ready = poll(&waiting, 1, 100);
        if (ready < 0 && errno != EINTR) return false;
        if (ready <= 0) continue;
        clientFd_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        return clientFd_ >= 0;
    }
    return false;
}

// Returns what one recv delivers, which may be part of a message. With a non-zero capacity, 0
// means the client has finished sending; -1 stands for an error, a stop or no client.
long TLocalPipeServer::read(char* buffer, size_t capacity, const std::atomic<bool>& stop) {
    if (clientFd_ < 0) return -1;
    while (!stop) {
        pollfd waiting{clientFd_, POLLIN, 0};
        const int ready = poll(&waiting, 1, 100);
        if (ready < 0 && errno != EINTR) return -1;
        if (ready <= 0) continue;
        const ssize_t got = recv(clientFd_, buffer, capacity, 0);
        if (got < 0 && errno == EINTR) continue;
        return got >= 0 ? static_cast<long>(got) : -1;
    }
    return -1;
}

bool TLocalPipeServer::disconnect() {
    if (clientFd_ < 0) return false;
    const bool ok = ::close(clientFd_) == 0;
    // Forgotten even when closing failed: the number may already be reused, and a second close
    // would hit another file.
    clientFd_ = -1;
    return ok;
}

void TLocalPipeServer::close() {
    disconnect();
    if (listenFd_ >= 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        // The socket file goes while the lock is still held, so it cannot be one that a successor
        // has just created.
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    if (lockFd_ >= 0) {
        ::unlink((path_ + ".lock").c_str());
        ::close(lockFd_);
        lockFd_ = -1;
    }
    path_.clear();
}

bool WriteLocalPipe(const std::string& name, const std::string& bytes) {
    sockaddr_un address{};
    std::string error;
    const std::string path = LocalPipePath(name, &error);
    if (!FillPipeAddress(path, address))
        return RefuseSend(TSendMode::MustArrive, "pipe " + name, error.empty() ? "no path" : error, nullptr);
    return SendToPeer(reinterpret_cast<const sockaddr*>(&address), sizeof address, SOCK_STREAM, bytes,
                      TSendMode::MustArrive) == TSendResult::Sent;
}

}  // namespace qor
