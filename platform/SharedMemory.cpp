#include "platform/SharedMemory.h"
#include "platform/SystemReason.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qor {

namespace {

std::mutex prefixMutex;
bool prefixSet = false;
std::string prefixValue;

std::string Failure(std::string* error, const std::string& objectName, const std::string& what) {
    if (error) *error = "Shared memory " + objectName + ": " + what;
    return {};
}

// An object that someone else made is trusted only when this user owns it and nobody else may write it.
bool Trusted(const struct stat& info) {
    return info.st_uid == geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// POSIX shared-memory objects are the files of this folder on Linux (shm_open makes them there): what a
// name stands for is asked with one stat, without opening and closing the object.
constexpr const char* kObjectFolder = "/dev/shm";

// What the name stands for now, measured against the object with that device and inode; its size in
// `bytes` when the name was found to stand for that object (left alone otherwise).
TSharedMemory::TCheck::TName NameState(const std::string& objectName, dev_t device, ino_t inode,
                                       size_t* bytes = nullptr) {
    using TName = TSharedMemory::TCheck::TName;
    struct stat byName {};
    if (stat((kObjectFolder + objectName).c_str(), &byName) != 0)
        return errno == ENOENT ? TName::Gone : TName::Same;  // nothing known: as it was
    if (byName.st_dev != device || byName.st_ino != inode) return TName::Replaced;
    if (bytes != nullptr) *bytes = static_cast<size_t>(byName.st_size);
    return TName::Same;
}

// The read running on this thread inside RunMappedRead, if any: where a fault jumps to.
thread_local sigjmp_buf* activeRead __attribute__((tls_model("initial-exec"))) = nullptr;
struct sigaction previousBusAction {};
std::once_flag busHandlerInstalled;

void OnBusFault(int signalNumber, siginfo_t* info, void*) {
    if (sigjmp_buf* jump = activeRead) {
        activeRead = nullptr;
        siglongjmp(*jump, 1);
    }
    // Not a mapped read: the signal goes to whoever handled it before, as if this handler never was. A
    // faulting access runs again on return and faults again; a signal sent by a process is sent again.
    sigaction(SIGBUS, &previousBusAction, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(signalNumber);
}

void InstallBusHandler() {
    std::call_once(busHandlerInstalled, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusFault;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGBUS, &action, &previousBusAction);
    });
}

}  // namespace

void SetSharedMemoryPrefix(const std::string& prefix) {
    std::lock_guard lock(prefixMutex);
    prefixValue = prefix;
    prefixSet = true;
}

std::string SharedMemoryPrefix() {
    std::lock_guard lock(prefixMutex);
    if (!prefixSet) {
        const char* value = std::getenv("QOR_SHM_PREFIX");
        prefixValue = value ? value : "";
        prefixSet = true;
    }
    return prefixValue;
}

std::string SharedMemoryObjectName(const std::string& name) {
    std::string result = "/" + SharedMemoryPrefix() + name;
    for (size_t i = 1; i < result.size(); ++i)
        if (result[i] == '/') result[i] = '_';
    return result;
}

std::unique_ptr<TSharedMemory> TSharedMemory::createOrOpen(const std::string& name, size_t size,
                                                           std::string* error) {
    return open(name, size, true, error);
}

std::unique_ptr<TSharedMemory> TSharedMemory::openExisting(const std::string& name, size_t size,
                                                           std::string* error) {
    return open(name, size, false, error);
}

bool TSharedMemory::unlink(const std::string& name) {
    return shm_unlink(SharedMemoryObjectName(name).c_str()) == 0;
}

std::unique_ptr<TSharedMemory> TSharedMemory::open(const std::string& name, size_t size, bool mayCreate,
                                                   std::string* error) {
    const std::string objectName = SharedMemoryObjectName(name);
    if (mayCreate && size == 0) {
        Failure(error, objectName, "a size of 0 bytes");
        return nullptr;
    }
    // A name removed between the two opens, or given to another object while we took the lock, is tried
    // again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool created = false;
        int fd = -1;
        if (mayCreate) {
            fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                created = true;
            } else if (errno != EEXIST) {
                Failure(error, objectName, SystemReason(errno));
                return nullptr;
            }
        }
        if (fd < 0) fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (mayCreate && errno == ENOENT) continue;
            Failure(error, objectName, SystemReason(errno));
            return nullptr;
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            Failure(error, objectName, SystemReason(errno));
            close(fd);
            return nullptr;
        }
        if (!created && !Trusted(info)) {
            Failure(error, objectName, std::string(kSharedMemoryNotTrusted) + "; not mapped");
            close(fd);
            return nullptr;
        }
        if (flock(fd, LOCK_SH) != 0) {
            Failure(error, objectName, SystemReason(errno));
            close(fd);
            return nullptr;
        }
        if (!created && NameState(objectName, info.st_dev, info.st_ino) != TCheck::TName::Same) {
            close(fd);
            continue;
        }
        if (created && ftruncate(fd, static_cast<off_t>(size)) != 0) {
            Failure(error, objectName, SystemReason(errno));
            shm_unlink(objectName.c_str());
            close(fd);
            return nullptr;
        }
        if (fstat(fd, &info) != 0) {
            Failure(error, objectName, SystemReason(errno));
            close(fd);
            return nullptr;
        }
        const size_t available = static_cast<size_t>(info.st_size);
        const size_t mapSize = size == 0 ? available : size;
        if (mapSize == 0 || mapSize > available) {
            Failure(error, objectName,
                    "holds " + std::to_string(available) + " bytes, " + std::to_string(mapSize) + " needed");
            close(fd);
            return nullptr;
        }
        void* view = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            Failure(error, objectName, SystemReason(errno));
            if (created) shm_unlink(objectName.c_str());
            close(fd);
            return nullptr;
        }
        std::unique_ptr<TSharedMemory> memory(new TSharedMemory());
        memory->name_ = name;
        memory->objectName_ = objectName;
        memory->fd_ = fd;
        memory->data_ = static_cast<uint8_t*>(view);
        memory->size_ = mapSize;
        memory->objectBytes_ = available;
        memory->device_ = info.st_dev;
        memory->inode_ = info.st_ino;
        memory->created_ = created;
        return memory;
    }
    Failure(error, objectName, "removed or made anew again and again while being opened");
    return nullptr;
}

TSharedMemory::~TSharedMemory() {
    if (data_ != nullptr) munmap(data_, size_);
    if (fd_ < 0) return;
    // Only an object of our own making is removed, and only when no other user holds it and the name still
    // stands for it: whatever a server made stays for the server.
    if (created_ && flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
        NameState(objectName_, device_, inode_) == TCheck::TName::Same)
        shm_unlink(objectName_.c_str());
    close(fd_);
}

TSharedMemory::TCheck TSharedMemory::check() const {
    TCheck result;
    // The name's stat gives our object's size too while the name stands for it: one system call a round.
    constexpr size_t kUnknown = SIZE_MAX;
    size_t bytes = kUnknown;
    result.Name = NameState(objectName_, device_, inode_, &bytes);
    if (bytes == kUnknown) {
        struct stat info {};
        if (fstat(fd_, &info) != 0) return result;
        bytes = static_cast<size_t>(info.st_size);
    }
    result.Bytes = bytes;
    result.Readable = bytes >= size_;
    return result;
}

bool RunMappedRead(void (*read)(void* context), void* context) {
    InstallBusHandler();
    sigjmp_buf* const outer = activeRead;
    sigjmp_buf jump;
    // The signal mask is not saved (that would cost a system call on every read): the handler runs with
    // SIGBUS blocked, so the landing unblocks it.
    if (sigsetjmp(jump, 0) != 0) {
        activeRead = outer;
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        return false;
    }
    activeRead = &jump;
    // The compiler must not move the copy out from between the two stores.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    read(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    activeRead = outer;
    return true;
}

bool CopyMappedBytes(void* target, const void* source, size_t bytes) {
    return ReadMapped([&] { std::memcpy(target, source, bytes); });
}

}  // namespace qor
