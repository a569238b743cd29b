#pragma once
// Named shared memory between processes of this user: a POSIX shared-memory object "/" + prefix + name,
// mapped read-write. The first process to ask for a name creates the object (mode 0600) and sizes it; later
// ones open it, but only an object that this user owns and that neither its group nor others may write
// (another local user must not be able to hand us an object it can shrink or fill at will).
//
// The object may be changed under the mapping by whoever owns it: shrunk (a read beyond its new end faults),
// grown, or its name given to a new object. Readers therefore check it with check() before a round of
// reads and copy its bytes with ReadMapped(), which turns a fault into a failed copy instead of a crash.
//
// A process removes only a name that it created itself, and only while no other user of this layer holds
// the object (each holds a shared lock on it): an object made by a server outlives every client.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace qor {

// A prefix put before every name, so that test runs (and a simulator they start) use objects of their own.
// Starts as the environment variable QOR_SHM_PREFIX (empty when unset).
void SetSharedMemoryPrefix(const std::string& prefix);
std::string SharedMemoryPrefix();
// The object's name as the system knows it: "/" + prefix + name, every "/" of the name replaced by "_".
std::string SharedMemoryObjectName(const std::string& name);

// The reason an object that someone else made is refused (part of the error text).
inline constexpr const char* kSharedMemoryNotTrusted = "belongs to another user or others may write it";

class TSharedMemory {
public:
    // Creates the object with `size` bytes when it does not exist, else opens it; maps `size` bytes. Fails
    // (nullptr, reason in error) when the object cannot be made, is not this user's own or is writable by
    // others, or is smaller than `size`: nothing is ever mapped beyond the object's end.
    static std::unique_ptr<TSharedMemory> createOrOpen(const std::string& name, size_t size,
                                                       std::string* error = nullptr);
    // Opens an existing object only (with the same checks); maps `size` bytes (0: the whole object).
    static std::unique_ptr<TSharedMemory> openExisting(const std::string& name, size_t size = 0,
                                                       std::string* error = nullptr);
    // Removes the name at once, whoever still uses it (their mappings stay valid).
    static bool unlink(const std::string& name);

    ~TSharedMemory();
    TSharedMemory(const TSharedMemory&) = delete;
    TSharedMemory& operator=(const TSharedMemory&) = delete;

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool created() const { return created_; }
    const std::string& name() const { return name_; }
    // The object's size when it was mapped.
    size_t objectBytes() const { return objectBytes_; }
    // Leaves the name in place when this object ends, also when this process made it (another process took
    // the object over).
    void keepName() { created_ = false; }

    // What the mapped object and its name are now.
    struct TCheck {
        bool Readable = false;  // the object still holds every mapped byte
        size_t Bytes = 0;       // its size now
        enum class TName { Same, Replaced, Gone } Name = TName::Same;
    };
    // One fstat of the object and one look-up of the name; cheap enough for every round of reads.
    TCheck check() const;

private:
    TSharedMemory() = default;
    static std::unique_ptr<TSharedMemory> open(const std::string& name, size_t size, bool mayCreate,
                                               std::string* error);

    std::string name_;
    std::string objectName_;
    int fd_ = -1;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t objectBytes_ = 0;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool created_ = false;
};

// Runs read(context), which copies bytes out of shared-memory mappings, so that a fault of a mapping whose
// object shrank meanwhile ends it early: false then (the copied bytes are incomplete), true otherwise.
// `read` must only copy: it may hold no lock and leave nothing half done that needs cleaning up, because a
// fault leaves it in the middle.
bool RunMappedRead(void (*read)(void* context), void* context);

template <class Read>
bool ReadMapped(Read&& read) {
    return RunMappedRead([](void* context) { (*static_cast<std::remove_reference_t<Read>*>(context))(); },
                         &read);
}

// One guarded copy out of a mapping.
bool CopyMappedBytes(void* target, const void* source, size_t bytes);

}  // namespace qor
