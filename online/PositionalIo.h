#pragma once
// Whole reads at a file position, for the files shared with the recording server and other programs: they
// are rewritten in place, so every access names its offset (the writes are the writer's, platform/FileWriter.h).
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

}  // namespace qor
