/*
 * Finds the per-user folders and maps Windows paths below the drive root. runtimeDir works from
 * the environment on each call and creates and checks its folder before naming it. driveRoot gives
 * the configured folder, or a default built from the environment, and mapWindowsPath puts drive
 * and UNC paths under it. The configured root is shared by all threads and guarded by
 * driveRootMutex; mapping touches no disk.
 */
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace qor {

namespace {

std::mutex driveRootMutex;
std::string configuredDriveRoot;

std::string absoluteEnvironmentFolder(const char* name) {
    const char* value = std::getenv(name);
    // An unset, empty or relative value counts as no folder, and the callers then fall back to
    // their defaults.
    if (!value || value[0] != '/') return {};
    std::string folder(value);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string defaultDriveRoot() {
    std::string data = absoluteEnvironmentFolder("XDG_DATA_HOME");
    if (data.empty()) {
        std::string home = absoluteEnvironmentFolder("HOME");
        // A home of "/" is dropped to an empty text, so the result starts with "/.local" and not
        // "//.local".
        data = (home == "/" ? std::string() : home) + "/.local/share";
    }
    return data + "/qorclient/drives";
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// Only A to Z change, whatever the locale, so the bytes of UTF-8 names pass through untouched.
char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isDriveLetter(std::string_view text) {
    // "c:" and "c:\x" count as a drive, but "c:x" does not, since a separator must follow the
    // colon.
    return text.size() >= 2 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) &&
           text[1] == ':' && (text.size() == 2 || isSeparator(text[2]));
}

// Two leading separators of which at least one is a backslash; "//x" alone is a Linux path.
bool isUnc(std::string_view text) {
    return text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]) &&
           (text[0] == '\\' || text[1] == '\\');
}

// Appends the path with slashes for backslashes and without repeated separators.
void appendNormalised(std::string& result, std::string_view path) {
    for (char c : path) {
        if (isSeparator(c)) {
            // The check looks at what result already holds, so a separator is also merged where
            // two appended pieces meet.
            if (!result.empty() && result.back() == '/') continue;
            result += '/';
        } else {
            result += c;
        }
    }
}

}  // namespace

std::string runtimeDir(std::string* error) {
    std::string base = absoluteEnvironmentFolder("XDG_RUNTIME_DIR");
    std::string folder = base.empty() ? "/tmp/qor-" + std::to_string(getuid()) : base + "/qorclient";
    auto failed = [&](const std::string& reason) {
        if (error) *error = "Runtime folder " + ShownFileName(folder) + ": " + reason;
        return std::string();
    };
    // An existing folder is fine here; the checks below decide whether it may be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return failed(SystemReason(errno));
    struct stat info {};
    // lstat does not follow a link, so a link to a folder fails the next check instead of leading
    // elsewhere.
    if (lstat(folder.c_str(), &info) != 0) return failed(SystemReason(errno));
    if (!S_ISDIR(info.st_mode)) return failed("exists and is not a folder");
    if (info.st_uid != getuid()) return failed("belongs to another user");
    // The mask takes in the set-id and sticky bits too, so a folder with any of them is also set
    // back to plain 0700.
    if ((info.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0)
        return failed(SystemReason(errno));
    return folder;
}

void setDriveRoot(const std::string& folder) {
    std::lock_guard lock(driveRootMutex);
    configuredDriveRoot = folder;
    while (configuredDriveRoot.size() > 1 && configuredDriveRoot.back() == '/')
        configuredDriveRoot.pop_back();
}

std::string driveRoot() {
    std::lock_guard lock(driveRootMutex);
    return configuredDriveRoot.empty() ? defaultDriveRoot() : configuredDriveRoot;
}

std::string mapWindowsPath(std::string_view text) {
    std::string result;
    if (isDriveLetter(text)) {
        // With the drive root "/d", "C:\Data\\x.txt" first gives "/d/c"; the rest, "\Data\\x.txt",
        // is appended below, giving "/d/c/Data/x.txt".
        appendNormalised(result, driveRoot() + '/' + lowerAscii(text[0]));
        text.remove_prefix(2);
    } else if (isUnc(text)) {
        appendNormalised(result, driveRoot() + "/unc/");
        text.remove_prefix(2);
        // Server and share: the first two names.
        for (int part = 0; part < 2 && !text.empty(); ++part) {
            while (!text.empty() && isSeparator(text.front())) text.remove_prefix(1);
            while (!text.empty() && !isSeparator(text.front())) {
                result += lowerAscii(text.front());
                text.remove_prefix(1);
            }
            // The slash is added only when text follows: "\\SRV" ends as "unc/srv", while
            // "\\SRV\Pub\Dir" gives "unc/srv/pub/" and then "Dir" with its case kept.
            if (!text.empty()) result += '/';
        }
    }
    appendNormalised(result, text);
    return result;
}

}  // namespace qor
