#include "platform/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The object that the name stands for now, as device and inode; false when there is none.
bool CurrentIdentity(int fd, const std::string& objectName, bool& same) {
    struct stat byFd {};
    if (fstat(fd, &byFd) != 0) return false;
    const int probe = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (probe < 0) {
        same = false;
        return true;
    }
    struct stat byName {};
    const bool ok = fstat(probe, &byName) == 0;
    close(probe);
    same = ok && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
    return ok;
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
    // A user that took the object just while its last user removed the name would hold an orphan: such a
    // race is detected below and the open tried again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        bool created = false;
        int fd = -1;
        if (mayCreate) {
            fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                created = true;
            } else if (errno != EEXIST) {
                Failure(error, objectName, std::strerror(errno));
                return nullptr;
            }
        }
        if (fd < 0) fd = shm_open(objectName.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            if (mayCreate && errno == ENOENT) continue;  // removed between the two calls
            Failure(error, objectName, std::strerror(errno));
            return nullptr;
        }
        if (flock(fd, LOCK_SH) != 0) {
            Failure(error, objectName, std::strerror(errno));
            close(fd);
            return nullptr;
        }
        bool same = true;
        if (!created && CurrentIdentity(fd, objectName, same) && !same) {
            close(fd);
            continue;
        }
        if (created && ftruncate(fd, static_cast<off_t>(size)) != 0) {
            Failure(error, objectName, std::strerror(errno));
            shm_unlink(objectName.c_str());
            close(fd);
            return nullptr;
        }
        struct stat info {};
        if (fstat(fd, &info) != 0) {
            Failure(error, objectName, std::strerror(errno));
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
            Failure(error, objectName, std::strerror(errno));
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
        memory->created_ = created;
        return memory;
    }
    Failure(error, objectName, "removed again and again while being opened");
    return nullptr;
}

TSharedMemory::~TSharedMemory() {
    if (data_ != nullptr) munmap(data_, size_);
    if (fd_ < 0) return;
    // The last user removes the name: nobody else holds a shared lock then.
    if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        bool same = false;
        if (CurrentIdentity(fd_, objectName_, same) && same) shm_unlink(objectName_.c_str());
    }
    close(fd_);
}

}  // namespace qor
