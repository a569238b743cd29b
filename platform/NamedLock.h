#pragma once
// A lock that other programs on this computer can see by its name: an flock'ed file "<name>.lock" in the
// runtime folder. A program holds it while it runs; another asks whether someone holds it.
#include <string>

namespace qor {

class TNamedLock {
public:
    // Takes the lock when no one holds it; acquired() tells whether it was taken.
    explicit TNamedLock(const std::string& name);
    ~TNamedLock();
    TNamedLock(const TNamedLock&) = delete;
    TNamedLock& operator=(const TNamedLock&) = delete;
    bool acquired() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// True while another holder has the lock of that name (false when no one does, or the runtime folder
// cannot be had).
bool IsNamedLockHeld(const std::string& name);

}  // namespace qor
