/*
 * Turns a name into a lock file in the runtime folder; the open descriptor is the lock.
 * IsNamedLockHeld asks by trying to take that lock itself, and its probe lets go on return.
 */
#include "platform/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/PlatformPaths.h"

namespace qor {

TNamedLock::TNamedLock(const std::string& name) {
    const std::string folder = runtimeDir();
    if (folder.empty()) return;
    const std::string path = folder + "/" + name + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting.
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

TNamedLock::~TNamedLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool IsNamedLockHeld(const std::string& name) {
    if (runtimeDir().empty()) return false;
    const TNamedLock probe(name);
    return !probe.acquired();
}

}  // namespace qor
