#include "datasources/DataFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace qor {

bool IsOpenDataFileHandle(int32_t handle) {
    return handle != 0 && handle != -1;
}

int32_t OpenDataFileForReading(const std::string& fileName) {
    if (fileName.empty()) return -1;
    int fd = -1;
    do {
        // Without blocking: opening a named pipe for reading would otherwise wait for a writer.
        fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Only a regular file is a data file: a pipe, a device or a folder is refused as if it were missing.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Descriptor 0 means "no file" in the tables; keep it for the standard input and take another.
    if (fd == 0) {
        const int other = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        fd = other;
    }
    return fd;
}

void CloseDataFileHandle(int32_t handle) {
    if (IsOpenDataFileHandle(handle)) ::close(handle);
}

int64_t DataFileSize(int32_t handle) {
    if (!IsOpenDataFileHandle(handle)) return -1;
    struct stat info {};
    if (::fstat(handle, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

size_t ReadDataFileAt(int32_t handle, int64_t offset, void* out, size_t count) {
    if (!IsOpenDataFileHandle(handle) || offset < 0) return 0;
    auto* target = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(handle, target + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool DataFileByteCached(int32_t handle, int64_t offset) {
    if (!IsOpenDataFileHandle(handle) || offset < 0) return false;
    uint8_t byte = 0;
    iovec into{&byte, 1};
    ssize_t got = -1;
    do {
        got = ::preadv2(handle, &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

bool ReadDataFileBytes(int32_t handle, int64_t offset, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t size = DataFileSize(handle);
    if (size < 0 || offset < 0 || offset > size || static_cast<uint64_t>(size - offset) < count) return false;
    out.resize(count);
    if (ReadDataFileAt(handle, offset, out.data(), count) == count) return true;
    out.clear();
    return false;
}

}  // namespace qor
