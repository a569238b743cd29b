#pragma once
// Named shared memory between processes of this user: a POSIX shared-memory object "/" + prefix + name,
// mapped read-write. The first process to ask for a name creates the object (mode 0600) and sizes it; later
// ones open it. Every user holds a shared lock on the object, so that the last one to let go can tell that
// it is the last and remove the name; a name thus lives as long as some process uses it, whoever made it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qor {

// A prefix put before every name, so that test runs (and a simulator they start) use objects of their own.
// Starts as the environment variable QOR_SHM_PREFIX (empty when unset).
void SetSharedMemoryPrefix(const std::string& prefix);
std::string SharedMemoryPrefix();
// The object's name as the system knows it: "/" + prefix + name, every "/" of the name replaced by "_".
std::string SharedMemoryObjectName(const std::string& name);

class TSharedMemory {
public:
    // Creates the object with `size` bytes when it does not exist, else opens it; maps `size` bytes. Fails
    // (nullptr, reason in error) when the object cannot be made or is smaller than `size`: nothing is ever
    // mapped beyond the object's end.
    static std::unique_ptr<TSharedMemory> createOrOpen(const std::string& name, size_t size,
                                                       std::string* error = nullptr);
    // Opens an existing object only; maps `size` bytes (0: the whole object).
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

private:
    TSharedMemory() = default;
    static std::unique_ptr<TSharedMemory> open(const std::string& name, size_t size, bool mayCreate,
                                               std::string* error);

    std::string name_;
    std::string objectName_;
    int fd_ = -1;
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool created_ = false;
};

}  // namespace qor
