/*
 * Wraps the POSIX calls behind data file handles, with one validity test guarding sizes, reads and
 * closes. The exact read builds on the size query and the partial read, which reports failure only
 * through a short count.
 */
#include "datasources/DataFileIo.h"

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace qor {

bool IsOpenDataFileHandle(int32_t handle) {
    return handle != 0 && handle != -1;
}

int32_t OpenDataFileForReading(const std::string& fileName, TReadOpening* refusal) {
    // An empty file opens: what it lacks is told as a file that is not a data file.
    TReadOpening opening = OpenForReading(fileName, {.MayBeEmpty = true});
    if (opening.opened()) return opening.release();
    if (refusal != nullptr) *refusal = std::move(opening);
    return -1;
}

void CloseDataFileHandle(int32_t handle) {
    // The handle comes by value: the caller must zero its own copy, or a second close could hit a
    // reused descriptor number.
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
        // Zero means end of file; after an error, the bytes already read still count.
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
        // RWF_NOWAIT makes the call fail instead of waiting for the disk.
        got = ::preadv2(handle, &into, 1, static_cast<off_t>(offset), RWF_NOWAIT);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

bool ReadDataFileBytes(int32_t handle, int64_t offset, size_t count, std::vector<uint8_t>& out) {
    out.clear();
    const int64_t size = DataFileSize(handle);
    // Testing offset > size first keeps the unsigned cast from turning a negative remainder huge.
    // Size 100, offset 90, count 20: 10 < 20, refused.
    if (size < 0 || offset < 0 || offset > size || static_cast<uint64_t>(size - offset) < count) return false;
    out.resize(count);
    if (ReadDataFileAt(handle, offset, out.data(), count) == count) return true;
    // The file may have shrunk since the size check.
    out.clear();
    return false;
}

}  // namespace qor
