#pragma once
// Whole reads and writes at a file position, for the files shared with the recording server and other
// programs: they are rewritten in place and never truncated, so every access names its offset.
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace qor {

// Reads up to size bytes at offset; the count read (short at the end of the file), or -1.
inline ssize_t ReadAllAt(int fd, uint8_t* target, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, target + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

// Writes all size bytes at offset; false when the file refused them.
inline bool WriteAllAt(int fd, const uint8_t* source, size_t size, int64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, source + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace qor
