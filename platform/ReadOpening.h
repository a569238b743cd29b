#pragma once
// The one opening of a file for reading. Every file the program reads is opened here, so that a file that
// cannot be read is always told by its true reason: it does not exist, it is a folder, it is empty, or the
// system refuses to read it (with the system's reason). Whether it then is a file of the kind the reader
// expects is the reader's to say (ReadOpeningText in the model gives the words for all of these).
#include <cstdint>
#include <string>

namespace qor {

enum class TReadOpeningStatus : uint8_t {
    Opened,      // open and readable; Handle is the descriptor
    Missing,     // no such file (or a folder on its path is missing)
    Folder,      // the name is a folder
    Empty,       // a file of no byte
    NotAFile,    // a named pipe, a socket or a device: nothing a reader takes
    Unreadable,  // the system refuses to open or to read it: Error holds its errno
};

// An opening; it closes its descriptor when it goes (unless release() took it).
class TReadOpening {
public:
    TReadOpening() = default;
    TReadOpening(const TReadOpening&) = delete;
    TReadOpening& operator=(const TReadOpening&) = delete;
    TReadOpening(TReadOpening&& other) noexcept { *this = std::move(other); }
    TReadOpening& operator=(TReadOpening&& other) noexcept;
    ~TReadOpening();

    bool opened() const { return Status == TReadOpeningStatus::Opened; }
    // The descriptor, no longer closed by the opening.
    int release();

    TReadOpeningStatus Status = TReadOpeningStatus::Missing;
    int Error = 0;      // the system's errno when Unreadable
    int Handle = -1;    // the open descriptor when Opened (never 0: that stays the standard input's)
    uint64_t Size = 0;  // the file's size when Opened
};

struct TReadOpeningRules {
    bool MayBeEmpty = false;  // an empty file is Opened instead of Empty
};

// Opens the file for reading, without waiting for a writer of a named pipe. It is Opened only when its
// first byte can be read (or it is empty and the rules take that): a file that the system lets open but
// not read is Unreadable with the system's reason.
TReadOpening OpenForReading(const std::string& fileName, TReadOpeningRules rules = {});

// The whole file. Anything but Opened leaves the bytes empty; a read that fails on the way is Unreadable.
TReadOpeningStatus ReadWholeFile(const std::string& fileName, std::string& bytes, int& error,
                                 TReadOpeningRules rules = {});

// The whole file, an empty one too: false when it is missing, a folder or cannot be read (for readers whose
// callers tell no reason: a file of their own that may be absent).
bool ReadFileBytes(const std::string& fileName, std::string& bytes);

// The bytes of an Opened file from the offset on, at most count; fewer only at the end of the file or when
// the system fails (then error holds its errno, else 0).
size_t ReadOpenedAt(int handle, uint64_t offset, void* out, size_t count, int& error);

}  // namespace qor
