#include "online/ServerConfigWatch.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <sys/stat.h>

#include "platform/ReadOpening.h"

namespace qor {

namespace {

struct TWatchedConfig {
    std::string Path;
    std::string Bytes;
    std::optional<std::filesystem::file_time_type> WrittenAt;
    uintmax_t Size = 0;
    // Bytes other than those loaded were found, and no load came since.
    bool AwaitsLoad = false;
};

std::mutex watchMutex;
TWatchedConfig watched;
// The read cycle's own look at the file (ServerConfigWrittenAgain): kept across loads, which set `watched`
// anew and may come before the read cycle looked.
struct TWrittenAgain {
    std::string Path;
    std::optional<std::filesystem::file_time_type> WrittenAt;
    uintmax_t Size = 0;
    uint64_t Count = 0;
    // The modification times (since the epoch) of the latest writings counted, oldest first (a server may write
    // the file more than once as it starts, each counted where a look falls between).
    std::deque<std::chrono::nanoseconds> CountedAt;
};
constexpr size_t kWritingTimesKept = 16;
TWrittenAgain writtenAgain;

// The file's write time and size; none when it cannot be looked at.
bool lookAt(const std::string& path, std::filesystem::file_time_type& writtenAt, uintmax_t& size) {
    std::error_code error;
    writtenAt = std::filesystem::last_write_time(path, error);
    if (error) return false;
    size = std::filesystem::file_size(path, error);
    return !error;
}

}  // namespace

void NoteLoadedServerConfig(const std::string& path) {
    TWatchedConfig loaded;
    loaded.Path = path;
    std::filesystem::file_time_type writtenAt;
    if (lookAt(path, writtenAt, loaded.Size) && ReadFileBytes(path, loaded.Bytes)) loaded.WrittenAt = writtenAt;
    const std::lock_guard lock(watchMutex);
    watched = std::move(loaded);
}

bool ServerConfigChanged() {
    const std::lock_guard lock(watchMutex);
    if (watched.Path.empty()) return false;
    std::filesystem::file_time_type writtenAt;
    uintmax_t size = 0;
    // Missing or empty: a server writing it anew, looked at again in the next round.
    if (!lookAt(watched.Path, writtenAt, size) || size == 0) return false;
    if (watched.WrittenAt && *watched.WrittenAt == writtenAt && watched.Size == size) return false;
    std::string bytes;
    if (!ReadFileBytes(watched.Path, bytes)) return false;
    watched.WrittenAt = writtenAt;
    watched.Size = size;
    // Written again with the same configuration (a server started anew as it ran): nothing to load.
    if (bytes == watched.Bytes) return false;
    watched.Bytes = std::move(bytes);
    watched.AwaitsLoad = true;
    return true;
}

namespace {

uint64_t lookForWritings() {
    std::filesystem::file_time_type writtenAt;
    uintmax_t size = 0;
    // Missing or empty: a server writing it anew, looked at again in the next round.
    if (watched.Path.empty() || !lookAt(watched.Path, writtenAt, size) || size == 0) return writtenAgain.Count;
    // The first look at a file takes it as it stands; the times of another file's writings tell nothing of it.
    if (writtenAgain.Path != watched.Path) writtenAgain.CountedAt.clear();
    if (writtenAgain.WrittenAt && writtenAgain.Path == watched.Path &&
        (*writtenAgain.WrittenAt != writtenAt || writtenAgain.Size != size)) {
        ++writtenAgain.Count;
        struct stat info {};
        if (::stat(watched.Path.c_str(), &info) == 0) {
            if (writtenAgain.CountedAt.size() == kWritingTimesKept) writtenAgain.CountedAt.pop_front();
            writtenAgain.CountedAt.push_back(std::chrono::seconds(info.st_mtim.tv_sec) +
                                             std::chrono::nanoseconds(info.st_mtim.tv_nsec));
        }
    }
    writtenAgain.Path = watched.Path;
    writtenAgain.WrittenAt = writtenAt;
    writtenAgain.Size = size;
    return writtenAgain.Count;
}

}  // namespace

uint64_t ServerConfigWrittenAgain() {
    const std::lock_guard lock(watchMutex);
    return lookForWritings();
}

uint64_t ServerConfigWritesBefore(std::chrono::nanoseconds fileWrittenAt) {
    const std::lock_guard lock(watchMutex);
    const uint64_t count = lookForWritings();
    const auto after = static_cast<uint64_t>(
        std::count_if(writtenAgain.CountedAt.begin(), writtenAgain.CountedAt.end(),
                      [&](std::chrono::nanoseconds writing) { return writing > fileWrittenAt; }));
    return count - std::min(after, count);
}

bool ServerConfigAwaitsLoad() {
    const std::lock_guard lock(watchMutex);
    return watched.AwaitsLoad;
}

void NoteServerConfigLoadTried() {
    const std::lock_guard lock(watchMutex);
    watched.AwaitsLoad = false;
}

}  // namespace qor
