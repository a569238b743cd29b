#pragma once
// The files of a folder as a walk last saw them, looked at again after each step. A file is read again only
// where it may have changed since: its status (size, inode, change time) differs, or its change time is not
// older than the last look's start (a write within the same tick of the file system's clock leaves the
// status as it was). Every write after a look moves the change time past that look's start, so no change is
// missed, while the files nothing writes (a recorded data file) are read once.
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qortest::app {

class KeptFiles {
public:
    struct TChanges {
        std::vector<std::string> Changed;  // their bytes differ from the last look
        std::vector<std::string> Appeared;
        std::vector<std::string> Gone;
        bool Any() const { return !Changed.empty() || !Appeared.empty() || !Gone.empty(); }
    };
    // `recursive`: the sub-folders' files too; a sub-folder and a link are otherwise kept by their names.
    // `left`: files left out (logs that grow with every step).
    KeptFiles(std::filesystem::path folder, bool recursive,
              std::function<bool(const std::filesystem::path&)> left = {});

    // Looks again and tells what differs from the last look (nothing at the first).
    TChanges Look();

private:
    struct TEntry {
        std::string Bytes;
        uintmax_t Size = 0;
        uintmax_t Inode = 0;
        int64_t ChangeNs = 0;
        bool File = false;
    };
    std::filesystem::path folder_;
    bool recursive_;
    std::function<bool(const std::filesystem::path&)> left_;
    std::map<std::string, TEntry> entries_;
    int64_t lookStartNs_ = 0;
};

namespace keptfiles {

// The clock the file system stamps its change times with (the coarse wall clock of the kernel).
inline int64_t FileClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

inline std::string WholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    in.seekg(0, std::ios::end);
    if (const std::streamoff size = in.tellg(); size > 0) bytes.reserve(static_cast<size_t>(size));
    in.seekg(0);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes;
}

}  // namespace keptfiles

inline KeptFiles::KeptFiles(std::filesystem::path folder, bool recursive,
                     std::function<bool(const std::filesystem::path&)> left)
    : folder_(std::move(folder)), recursive_(recursive), left_(std::move(left)) {}

inline KeptFiles::TChanges KeptFiles::Look() {
    const bool first = lookStartNs_ == 0;
    const int64_t start = keptfiles::FileClockNs();
    TChanges changes;
    std::set<std::string> seen;
    const auto take = [&](const std::filesystem::directory_entry& item) {
        const std::filesystem::path& path = item.path();
        if (left_ && left_(path)) return;
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) return;
        const bool file = S_ISREG(status.st_mode);
        if (recursive_ && !file && !S_ISLNK(status.st_mode)) return;  // a folder's files are taken instead
        const std::string name = path.string();
        seen.insert(name);
        TEntry now;
        now.File = file;
        now.Size = static_cast<uintmax_t>(status.st_size);
        now.Inode = static_cast<uintmax_t>(status.st_ino);
        now.ChangeNs = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
        const auto known = entries_.find(name);
        if (known != entries_.end() && known->second.File == file) {
            const TEntry& was = known->second;
            const bool settled = was.ChangeNs < lookStartNs_;
            if (!file || (settled && was.Size == now.Size && was.Inode == now.Inode && was.ChangeNs == now.ChangeNs))
                return;
        }
        now.Bytes = file ? keptfiles::WholeFile(path) : path.filename().string();
        if (known == entries_.end()) {
            if (!first) changes.Appeared.push_back(name);
            entries_.emplace(name, std::move(now));
        } else {
            if (known->second.Bytes != now.Bytes || known->second.File != file) changes.Changed.push_back(name);
            known->second = std::move(now);
        }
    };
    if (recursive_) {
        for (const auto& item : std::filesystem::recursive_directory_iterator(folder_)) take(item);
    } else {
        for (const auto& item : std::filesystem::directory_iterator(folder_)) take(item);
    }
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (seen.count(it->first) == 0) {
            changes.Gone.push_back(it->first);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    lookStartNs_ = start;
    return changes;
}

}  // namespace qortest::app
