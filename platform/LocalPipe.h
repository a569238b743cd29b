#pragma once
// A named pipe between programs of this user: a Unix-domain stream socket "<runtime folder>/<name>" (mode
// 0600 in the user-only runtime folder). The server side serves one client at a time with blocking calls
// that can be interrupted; closing it removes the name, so that later clients find nothing.
#include <atomic>
#include <cstddef>
#include <string>

namespace qor {

// The socket's path for a pipe name; empty when the runtime folder cannot be made or the path is too long.
std::string LocalPipePath(const std::string& name, std::string* error = nullptr);

class TLocalPipeServer {
public:
    TLocalPipeServer() = default;
    ~TLocalPipeServer();
    TLocalPipeServer(const TLocalPipeServer&) = delete;
    TLocalPipeServer& operator=(const TLocalPipeServer&) = delete;

    // Creates the pipe; false (reason in errorText) when the name is taken by a live server or cannot be
    // made.
    bool create(const std::string& name);
    bool isOpen() const { return listenFd_ >= 0; }
    const std::string& errorText() const { return error_; }
    const std::string& path() const { return path_; }

    // Waits until a client connects; false when the wait failed or `stop` was set meanwhile (looked at every
    // 100 ms).
    bool waitForClient(const std::atomic<bool>& stop);
    // Reads what the client sends, at most `capacity` bytes, waiting as long as the client takes (looking
    // at `stop` every 100 ms); 0 when the client left without sending anything, -1 when the read failed or
    // `stop` was set.
    long read(char* buffer, size_t capacity, const std::atomic<bool>& stop);
    // Lets the connected client go.
    bool disconnect();
    // Removes the pipe.
    void close();

private:
    int listenFd_ = -1;
    int clientFd_ = -1;
    int lockFd_ = -1;
    std::string path_;
    std::string error_;
};

// Client side: connects, sends the bytes and closes, waiting at most the must-arrive bound of PeerSend.h for
// a server that does not take the connection. False when no pipe of that name exists or it did not answer.
bool WriteLocalPipe(const std::string& name, const std::string& bytes);

}  // namespace qor
