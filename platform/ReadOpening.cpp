/*
 * Opens files for reading and sorts failures into statuses such as missing, folder or unreadable.
 * OpenForReading checks the type and reads one byte before it reports Opened, and returns a
 * TReadOpening that owns the descriptor until release or destruction. ReadWholeFile builds on it
 * and reads to the end through ReadOpenedAt, which leaves the file position alone.
 */
#include "platform/ReadOpening.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qor {

TReadOpening& TReadOpening::operator=(TReadOpening&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the other's is taken over; the other is left
        // with -1, so that only one object closes it.
        if (Handle >= 0) ::close(Handle);
        Status = other.Status;
        Error = other.Error;
        Handle = std::exchange(other.Handle, -1);
        Size = other.Size;
    }
    return *this;
}

TReadOpening::~TReadOpening() {
    if (Handle >= 0) ::close(Handle);
}

// After this the caller must close the descriptor; the destructor sees -1 and leaves it alone.
int TReadOpening::release() {
    return std::exchange(Handle, -1);
}

namespace {

TReadOpening Refused(TReadOpeningStatus status, int error = 0) {
    TReadOpening opening;
    opening.Status = status;
    opening.Error = error;
    return opening;
}

TReadOpening RefusedByErrno(int error) {
    // ENOTDIR means that a name in the middle of the path is not a folder, so the file cannot
    // exist there either.
    if (error == ENOENT || error == ENOTDIR) return Refused(TReadOpeningStatus::Missing, error);
    if (error == EISDIR) return Refused(TReadOpeningStatus::Folder, error);
    return Refused(TReadOpeningStatus::Unreadable, error);
}

}  // namespace

TReadOpening OpenForReading(const std::string& fileName, TReadOpeningRules rules) {
    if (fileName.empty()) return Refused(TReadOpeningStatus::Missing, ENOENT);
    int fd = -1;
    do {
        // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. It is cleared again
        // once the file proves to be a regular one.
        fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return RefusedByErrno(errno);
    TReadOpening opening;
    opening.Handle = fd;
    // Descriptor 0 means "no file" in the program's tables; keep it for the standard input.
    if (fd == 0) {
        // The lowest number allowed is 1, so the copy cannot land on 0 again.
        opening.Handle = ::fcntl(fd, F_DUPFD_CLOEXEC, 1);
        ::close(fd);
        if (opening.Handle < 0) return RefusedByErrno(errno);
    }
    struct stat info {};
    if (::fstat(opening.Handle, &info) != 0) return RefusedByErrno(errno);
    if (S_ISDIR(info.st_mode)) return Refused(TReadOpeningStatus::Folder, EISDIR);
    // A pipe, a socket or a device is no file a reader can take.
    if (!S_ISREG(info.st_mode)) return Refused(TReadOpeningStatus::NotAFile);
    ::fcntl(opening.Handle, F_SETFL, ::fcntl(opening.Handle, F_GETFL) & ~O_NONBLOCK);
    opening.Size = static_cast<uint64_t>(info.st_size);
    // The first byte tells whether the system lets the file be read (a permission held back by a file
    // system, a disk error).
    char first = 0;
    int error = 0;
    // pread does not move the file position, so whoever takes the descriptor still starts at the
    // first byte.
    const size_t got = ReadOpenedAt(opening.Handle, 0, &first, 1, error);
    if (error != 0) return Refused(TReadOpeningStatus::Unreadable, error);
    if (got == 0 && !rules.MayBeEmpty) return Refused(TReadOpeningStatus::Empty);
    opening.Status = TReadOpeningStatus::Opened;
    return opening;
}

// Fewer bytes than count come back only at the end of the file or on an error. The error tells the
// two apart, and bytes read before it are still counted.
size_t ReadOpenedAt(int handle, uint64_t offset, void* out, size_t count, int& error) {
    error = 0;
    auto* target = static_cast<char*>(out);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(handle, target + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = errno;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

TReadOpeningStatus ReadWholeFile(const std::string& fileName, std::string& bytes, int& error,
                                 TReadOpeningRules rules) {
    bytes.clear();
    TReadOpening opening = OpenForReading(fileName, rules);
    error = opening.Error;
    if (!opening.opened()) return opening.Status;
    // The size the system states may be short (a file still growing) or 0 (files of the system): read on
    // to the end.
    bytes.resize(static_cast<size_t>(opening.Size) + 1);
    size_t done = 0;
    for (;;) {
        // A full buffer may mean that more follows. A stated size of 10 gives 11 bytes of room; if
        // all 11 fill, the buffer grows to 11 * 2 + 4096 = 4118.
        if (done == bytes.size()) bytes.resize(bytes.size() * 2 + 4096);
        const size_t got =
            ReadOpenedAt(opening.Handle, done, bytes.data() + done, bytes.size() - done, error);
        done += got;
        if (error != 0) {
            bytes.clear();
            return TReadOpeningStatus::Unreadable;
        }
        // Room left over without an error means the end was reached, which is why one byte more
        // than the stated size is set aside at first.
        if (done < bytes.size()) break;
    }
    bytes.resize(done);
    // The file may have been emptied after the opening saw its first byte, so this is asked again.
    if (done == 0 && !rules.MayBeEmpty) return TReadOpeningStatus::Empty;
    return TReadOpeningStatus::Opened;
}

// An empty file counts as success here; after a failure bytes is empty as well, so only the return
// value tells them apart.
bool ReadFileBytes(const std::string& fileName, std::string& bytes) {
    int error = 0;
    return ReadWholeFile(fileName, bytes, error, {.MayBeEmpty = true}) == TReadOpeningStatus::Opened;
}

}  // namespace qor
