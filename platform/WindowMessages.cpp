/*
 * Passes messages between windows as single datagrams over Unix-domain sockets. A sender gets
 * socket paths by listing the socket folder, encodes the message and hands it to SendToPeer; the
 * receiving endpoint reads a datagram, decodes it and either returns it from receive() or emits it
 * as a signal. The file name is the whole address: its class part serves the search, its pid part
 * tells whether the owner still runs. The set of plain names, guarded by a mutex, is shared by the
 * endpoints of the process and decides which of them carries the name a search finds.
 */
#include "platform/WindowMessages.h"

#include <QSocketNotifier>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/ByteLayout.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

namespace {

constexpr char kMagic[4] = {'Q', 'W', 'M', '1'};
// Magic, kind, name length, the two numbers and data length make 27 bytes. With a name of 3 bytes
// and 5 bytes of data the datagram has 35.
constexpr size_t kFixedBytes = 4 + 1 + 2 + 8 + 8 + 4;

bool FillWindowSocketAddress(const std::string& path, sockaddr_un& address) {
    // Equality is refused too, because the terminating zero must fit: with the 108 bytes Linux
    // gives sun_path, the longest path has 107.
    if (path.size() >= sizeof(address.sun_path)) return false;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The pid part of "<class>.<pid>"; 0 when the name has none.
pid_t PidOfSocketName(const std::string& name) {
    // Searched from the end, so a class name may contain dots itself: "a.b.1234" gives 1234. A
    // single character other than a digit after the last dot gives 0, which ProcessGone never
    // takes for an ended program.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size()) return 0;
    pid_t pid = 0;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

bool ProcessGone(pid_t pid) {
    // Signal 0 delivers nothing and only tests for existence. Just ESRCH counts as gone; EPERM
    // means that the process exists but belongs to somebody else. The test for a positive pid
    // comes first because kill gives 0 and negative numbers a meaning of their own, process
    // groups.
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

// Every socket in the folder whose name begins with the prefix; sockets of ended programs are removed.
std::vector<std::string> ListSockets(const std::string& prefix) {
    std::vector<std::string> result;
    const std::string folder = WindowSocketFolder();
    if (folder.empty()) return result;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return result;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = folder + "/" + name;
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link to a socket is passed over, as is an
        // entry that vanished since readdir returned it.
        if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        if (ProcessGone(PidOfSocketName(name))) {
            ::unlink(path.c_str());
            continue;
        }
        result.push_back(path);
    }
    closedir(dir);
    return result;
}

// The classes whose plain name "<class>.<pid>" a window of this program holds.
std::mutex plainNamesMutex;
std::set<std::string> plainNames;

}  // namespace

std::string EncodeWindowMessage(const TWindowMessage& message) {
    // The length field has 16 bits; a longer name is cut to 65535 bytes so that the field and the
    // bytes copied agree.
    const size_t nameBytes = std::min<size_t>(message.name.size(), 0xFFFF);
    std::string bytes(kFixedBytes + nameBytes + message.data.size(), '\0');
    auto* out = reinterpret_cast<uint8_t*>(bytes.data());
    std::memcpy(out, kMagic, 4);
    out[4] = message.kind;
    putLE<uint16_t>(out + 5, 0, static_cast<uint16_t>(nameBytes));
    std::memcpy(out + 7, message.name.data(), nameBytes);
    // The numbers start right behind the name, at no fixed alignment. With a 3-byte name p is at
    // offset 10, the data length at 26 and the data at 30.
    uint8_t* p = out + 7 + nameBytes;
    putLE<int64_t>(p, 0, message.wParam);
    putLE<int64_t>(p + 8, 0, message.lParam);
    putLE<uint32_t>(p + 16, 0, static_cast<uint32_t>(message.data.size()));
    if (!message.data.empty()) std::memcpy(p + 20, message.data.data(), message.data.size());
    return bytes;
}

std::optional<TWindowMessage> DecodeWindowMessage(const std::string& bytes) {
    if (bytes.size() < kFixedBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) return std::nullopt;
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    TWindowMessage message;
    // Checked before the cast, so that a decoded message only ever holds one of the enumerators.
    if (in[4] < TWindowMessage::Registered || in[4] > TWindowMessage::SysCommand) return std::nullopt;
    message.kind = static_cast<TWindowMessage::Kind>(in[4]);
    const size_t nameBytes = getLE<uint16_t>(in + 5, 0);
    // This has to come before the numbers are read: they lie behind the name, and a name length
    // too large would put p outside the datagram.
    if (kFixedBytes + nameBytes > bytes.size()) return std::nullopt;
    message.name.assign(bytes.data() + 7, nameBytes);
    const uint8_t* p = in + 7 + nameBytes;
    message.wParam = getLE<int64_t>(p, 0);
    message.lParam = getLE<int64_t>(p + 8, 0);
    const size_t dataBytes = getLE<uint32_t>(p + 16, 0);
    // The sum must match exactly; a datagram with bytes left over is refused just like one cut
    // short.
    if (kFixedBytes + nameBytes + dataBytes != bytes.size()) return std::nullopt;
    message.data.assign(bytes.data() + kFixedBytes + nameBytes, dataBytes);
    return message;
}

std::string WindowSocketFolder(std::string* error) {
    const std::string runtime = runtimeDir(error);
    if (runtime.empty()) return {};
    const std::string folder = runtime + "/windows";
    // An existing entry is no failure here, since the folder is shared by the programs taking
    // part; what kind of entry it is gets checked next.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error) *error = ShownFileName(folder) + ": " + SystemReason(errno);
        return {};
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link in the folder's place is refused even when
    // it leads to a folder of this user.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        if (error) *error = ShownFileName(folder) + ": not a folder of this user";
        return {};
    }
    if ((info.st_mode & 07777) != 0700) chmod(folder.c_str(), 0700);
    return folder;
}

std::vector<std::string> FindWindows(const std::string& windowClass) {
    // The dot belongs to the prefix: "Main." finds "Main.1234" but neither "Main-1.1234" nor
    // "MainTool.1234".
    return ListSockets(windowClass + ".");
}

bool SendWindowMessage(const std::string& socketPath, const TWindowMessage& message, TSendMode mode,
                       std::string* error) {
    sockaddr_un address{};
    if (!FillWindowSocketAddress(socketPath, address))
        return RefuseSend(mode, socketPath, "the path is too long for a socket", error);
    const std::string bytes = EncodeWindowMessage(message);
    if (bytes.size() > kMaxWindowMessageBytes)
        return RefuseSend(mode, socketPath,
                          "the message is longer than " + std::to_string(kMaxWindowMessageBytes) + " bytes",
                          error);
    const TSendResult result = SendToPeer(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                          SOCK_DGRAM, bytes, mode, error);
    // Only this result removes the socket file. After other failures the file stays, and
    // WindowEnded relies on that difference.
    if (result == TSendResult::NoReceiver) ::unlink(socketPath.c_str());  // nobody listens any more
    return result == TSendResult::Sent;
}

bool WindowEnded(const std::string& socketPath) {
    struct stat info {};
    return lstat(socketPath.c_str(), &info) != 0 && errno == ENOENT;
}

int BroadcastWindowMessage(const TWindowMessage& message, TSendMode mode, const std::string& exceptPath) {
    int reached = 0;
    // An empty prefix matches every name, so further windows of a class are reached as well. A
    // sender with a socket of its own must pass its path as exceptPath or it is sent the message
    // too. Reasons for failed sends are not reported here, only left out of the count.
    for (const std::string& path : ListSockets({}))
        if (path != exceptPath && SendWindowMessage(path, message, mode)) ++reached;
    return reached;
}

TWindowEndpoint::TWindowEndpoint(const std::string& windowClass, QObject* parent, bool useNotifier)
    : QObject(parent) {
    const std::string folder = WindowSocketFolder(&error_);
    if (folder.empty()) return;
    // The first window of a class in this program is "<class>.<pid>", the one FindWindows reports; a further
    // one of the same class gets a name of its own, so that it never takes over the first one's socket.
    static std::atomic<int> sequence{0};
    {
        std::lock_guard lock(plainNamesMutex);
        // insert reports whether the name was still free, so test and claim are one step under the
        // lock. Once the holder is destroyed, the next endpoint of the class gets the plain name
        // again.
        plainName_ = plainNames.insert(windowClass).second;
    }
    if (plainName_) windowClass_ = windowClass;
    // With class "Main" and pid 1234 the first endpoint is "Main.1234" and the next "Main-1.1234".
    // The sequence is shared by all classes and advances only for such further names.
    path_ = folder + "/" + windowClass + (plainName_ ? "" : "-" + std::to_string(++sequence)) + "." +
            std::to_string(getpid());
    sockaddr_un address{};
    if (!FillWindowSocketAddress(path_, address)) {
        error_ = ShownFileName(path_) + ": the path is too long for a socket";
        path_.clear();
        return;
    }
    ::unlink(path_.c_str());  // left by an earlier program of the same pid
    // The file is removed beforehand because bind fails on a name that exists. The descriptor is
    // non-blocking, so waiting is left to poll in receive().
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path_.c_str(), 0600) != 0) {
        error_ = ShownFileName(path_) + ": " + SystemReason(errno);
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        ::unlink(path_.c_str());
        path_.clear();
        return;
    }
    int bufferBytes = static_cast<int>(4 * kMaxWindowMessageBytes);
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    if (useNotifier) {
        notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { readAll(); });
    }
}

TWindowEndpoint::~TWindowEndpoint() {
    // The notifier is a child and is destroyed only later, by the QObject destructor; it must stop
    // watching the descriptor before that is closed.
    if (notifier_ != nullptr) notifier_->setEnabled(false);
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
    // The name is given back only after the socket file is gone. In the other order a new endpoint
    // on another thread could claim the name and bind, and then lose its file to the unlink above.
    if (plainName_) {
        std::lock_guard lock(plainNamesMutex);
        plainNames.erase(windowClass_);
    }
}

std::optional<TWindowMessage> TWindowEndpoint::receive(int timeoutMs) {
    if (fd_ < 0) return std::nullopt;
    std::string buffer(kMaxWindowMessageBytes + 1, '\0');
    for (;;) {
        pollfd waiting{fd_, POLLIN, 0};
        const int ready = poll(&waiting, 1, timeoutMs);
        // Covers both an expired wait and a failed poll; the caller cannot tell them apart. A
        // negative timeoutMs makes poll wait without limit.
        if (ready <= 0) return std::nullopt;
        const ssize_t got = recv(fd_, buffer.data(), buffer.size(), 0);
        if (got < 0) return std::nullopt;
        buffer.resize(static_cast<size_t>(got));
        if (auto message = DecodeWindowMessage(buffer)) return message;
        // The buffer was shrunk to the datagram just read and needs its full size again before the
        // next recv.
        buffer.assign(kMaxWindowMessageBytes + 1, '\0');  // not one of ours: wait for the next
    }
}

// Empties the queue on each activation: a timeout of 0 makes receive() return nothing as soon as
// no datagram is left, which ends the loop.
void TWindowEndpoint::readAll() {
    while (auto message = receive(0)) Q_EMIT messageReceived(*message);
}

}  // namespace qor
