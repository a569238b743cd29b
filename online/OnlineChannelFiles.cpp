#include "online/OnlineChannelFiles.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "model/ClientSettings.h"
#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "online/NewerSamples.h"
#include "platform/ByteLayout.h"
#include "platform/FileWriter.h"
#include "platform/PlatformPaths.h"
#include "platform/SystemReason.h"

namespace qor {

std::atomic<bool> OnlineChannelFilesOn{false};

namespace {

constexpr const char* kChannelFilesLogTag = "OnlineChannelFiles";
// Descriptors kept free for everything else the client opens.
constexpr uint64_t kReservedDescriptors = 256;

struct TChannelFilePair {
    int ValueFd = -1;
    int TimeFd = -1;
    std::string ValueName;  // the files' names, for the telling of a failed write
    std::string TimeName;
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    uint8_t Kind = 0;
    int64_t ValuePosition = 0;
    int64_t TimePosition = 0;
    double Newest = -HUGE_VAL;  // the newest time stamp written
    uint32_t TimeLine = 0;      // of the channel, when its samples were written
};

struct TChannelFiles {
    std::mutex mutex;
    std::vector<TChannelFilePair> entries;
    std::unordered_map<uint64_t, int32_t> index;  // (number, channel, kind) -> entry
    std::function<void(const std::string&)> notice;
    bool limitReported = false;
};

TChannelFiles& Files() {
    static TChannelFiles files;
    return files;
}

uint64_t KeyOf(int32_t number, int16_t channel, uint8_t kind) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(number)) << 24) |
           (static_cast<uint64_t>(static_cast<uint16_t>(channel)) << 8) | kind;
}

void CloseAll(TChannelFiles& files) {
    for (TChannelFilePair& entry : files.entries) {
        ::close(entry.ValueFd);
        ::close(entry.TimeFd);
    }
    files.entries.clear();
    files.index.clear();
}

std::string PairName(int32_t number, int16_t channel, const char* extension) {
    return (std::filesystem::path(OnlineChannelFolder()) /
            (std::to_string(number) + "CH" + std::to_string(channel) + extension))
        .string();
}

// Created anew (read and write, replacing an older file); when that fails, the existing file. errno holds
// the reason of a failure (the limit of open files is raised by the caller).
int OpenPairFile(const std::string& name) {
    int error = 0;
    int fd = OpenFileInPlace(name, TInPlaceOpening::Anew, &error);
    if (fd < 0 && error != EMFILE && error != ENFILE) fd = OpenFileInPlace(name, TInPlaceOpening::Existing, &error);
    errno = error;
    return fd;
}

void PutField(std::vector<uint8_t>& header, size_t offset, size_t size, const std::string& text) {
    std::memcpy(header.data() + offset, text.data(), std::min(size, text.size()));
}

std::vector<uint8_t> HeaderOf(int32_t number, int16_t channel, uint8_t kind) {
    std::vector<uint8_t> header(kOnlineChannelHeaderBytes, 0);
    header[0] = kind;
    const TConfigurationRound configuration;
    const TChannelRecord* found =
        ConfiguredChannel(*configuration, FindConnectionIndex(*configuration, number), channel);
    if (found != nullptr) {
        const TChannelRecord& record = *found;
        PutField(header, 1, 160, record.Name);
        PutField(header, 161, 63, record.AdrNote);
        PutField(header, 224, 12, record.Unit);
        putLE<float>(header.data(), 236, record.Offset);
        putLE<float>(header.data(), 240, record.Gain);
    }
    return header;
}

void ReportLimit(TChannelFiles& files, int32_t number, int16_t channel) {
    if (files.limitReported) return;
    files.limitReported = true;
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const std::string text = "The online data files of channel " + FormatChannelId(number, channel) +
                             " and of further channels are not written: the open-file limit of " +
                             std::to_string(limit.rlim_cur) + " files (two files per channel) is reached. " +
                             "Raise the limit (ulimit -n) and switch the online data files on again.";
    WriteLogLine(true, kChannelFilesLogTag, 1, text);
    if (files.notice) files.notice(text);
}

int32_t OpenLocked(TChannelFiles& files, int32_t number, int16_t channel, uint8_t kind,
                   uint32_t timeLine = 0) {
    const uint64_t needed = 2 * (files.entries.size() + 1) + kReservedDescriptors;
    EnsureOpenFileLimit(needed);
    const std::string valueName = PairName(number, channel, ".data");
    const std::string timeName = PairName(number, channel, ".time");
    int valueFd = OpenPairFile(valueName);
    int timeFd = valueFd >= 0 ? OpenPairFile(timeName) : -1;
    if ((valueFd < 0 || timeFd < 0) && (errno == EMFILE || errno == ENFILE)) {
        // Other parts of the client hold descriptors too: one more step up, then give up clearly.
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        if (EnsureOpenFileLimit(static_cast<uint64_t>(limit.rlim_cur) + kReservedDescriptors)) {
            if (valueFd < 0) valueFd = OpenPairFile(valueName);
            if (valueFd >= 0 && timeFd < 0) timeFd = OpenPairFile(timeName);
        }
        if (valueFd < 0 || timeFd < 0) ReportLimit(files, number, channel);
    }
    if (valueFd < 0 || timeFd < 0) {
        if (valueFd >= 0) ::close(valueFd);
        if (timeFd >= 0) ::close(timeFd);
        return -2;
    }
    TChannelFilePair entry{valueFd, timeFd, valueName, timeName, number, channel, kind, kOnlineChannelHeaderBytes, 0};
    entry.TimeLine = timeLine;
    const std::vector<uint8_t> header = HeaderOf(number, channel, kind);
    WriteFileAt(valueFd, valueName, header.data(), header.size(), 0);
    files.entries.push_back(entry);
    const int32_t position = static_cast<int32_t>(files.entries.size() - 1);
    files.index[KeyOf(number, channel, kind)] = position;
    return position;
}

}  // namespace

std::string OnlineChannelFolder() {
    return mapWindowsPath(ClientSettings.OnlineDataFolder);
}

bool EnsureOpenFileLimit(uint64_t needed) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= needed) return true;
    if (limit.rlim_cur == RLIM_INFINITY) return true;
    const rlim_t hard = limit.rlim_max;
    rlim_t wanted = std::max<rlim_t>(static_cast<rlim_t>(needed), limit.rlim_cur * 2);
    if (hard != RLIM_INFINITY) wanted = std::min(wanted, hard);
    if (wanted > limit.rlim_cur) {
        limit.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    }
    return limit.rlim_cur >= needed;
}

bool SwitchOnlineChannelFiles(bool on, std::string* problem) {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    OnlineChannelFilesOn = on;
    if (!on) {
        CloseAll(files);
        return true;
    }
    files.limitReported = false;
    std::error_code error;
    const std::filesystem::path folder = OnlineChannelFolder();
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error)) return true;
    if (problem) *problem = "The folder " + ShownFileName(folder.string()) + " cannot be created: " + SystemReason(error);
    return false;
}

int32_t OpenOnlineChannelFiles(int32_t connectionNumber, int16_t channel, uint8_t kind) {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    return OpenLocked(files, connectionNumber, channel, kind);
}

void WriteOnlineChannelFiles(int32_t connectionNumber, int16_t channel, uint8_t kind, const uint8_t* values,
                             const uint8_t* times, int32_t count, uint32_t timeLine) {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    if (!OnlineChannelFilesOn) {
        if (!files.entries.empty()) CloseAll(files);
        return;
    }
    if (kind == kValueKindText || count <= 0 || values == nullptr || times == nullptr) return;
    const auto found = files.index.find(KeyOf(connectionNumber, channel, kind));
    const int32_t position =
        found != files.index.end() ? found->second
                                   : OpenLocked(files, connectionNumber, channel, kind, timeLine);
    if (position < 0) return;
    TChannelFilePair& entry = files.entries[static_cast<size_t>(position)];
    if (entry.TimeLine != timeLine) {
        // A new time line: from the front on, cut behind, where the old one's samples are out of its order.
        entry.TimeLine = timeLine;
        entry.ValuePosition = kOnlineChannelHeaderBytes;
        entry.TimePosition = 0;
        entry.Newest = -HUGE_VAL;
        // A failure is told by the writer.
        if (CutFileAt(entry.ValueFd, entry.ValueName, kOnlineChannelHeaderBytes))
            CutFileAt(entry.TimeFd, entry.TimeName, 0);
    }
    if (entry.ValuePosition > kOnlineChannelWrapPosition) {
        // The lap just written ends the files: what an earlier, longer lap left beyond it (laps end where a
        // block passes the wrap position) is two laps old and would lie behind it out of order.
        if (CutFileAt(entry.ValueFd, entry.ValueName, static_cast<uint64_t>(entry.ValuePosition)))
            CutFileAt(entry.TimeFd, entry.TimeName, static_cast<uint64_t>(entry.TimePosition));
        entry.ValuePosition = kOnlineChannelHeaderBytes;
        entry.TimePosition = 0;
    }
    // Only samples newer than the newest written go in (online/NewerSamples.h): the read cycle hands over
    // what its curve took, and this keeps the files to the same rule when a curve was emptied.
    static thread_local TNewerSamples chosen;
    static thread_local std::vector<uint8_t> chosenValues;
    static thread_local std::vector<uint8_t> chosenTimes;
    ChooseNewerSamples(times, static_cast<size_t>(count), entry.Newest, chosen);
    if (chosen.Count == 0) return;
    values = GatherChosenSamples(values, 4, chosen, chosenValues);
    times = GatherChosenSamples(times, 8, chosen, chosenTimes);
    const size_t valueBytes = chosen.Count * 4;
    const size_t timeBytes = chosen.Count * 8;
    // A failed write (told by the writer) leaves the positions where they were: the next samples take the
    // same place in both files, so values and times stay paired and no stamp of an unwritten value is kept.
    if (!WriteFileAt(entry.ValueFd, entry.ValueName, values, valueBytes, static_cast<uint64_t>(entry.ValuePosition)) ||
        !WriteFileAt(entry.TimeFd, entry.TimeName, times, timeBytes, static_cast<uint64_t>(entry.TimePosition)))
        return;
    entry.Newest = chosen.Newest;
    entry.ValuePosition += static_cast<int64_t>(valueBytes);
    entry.TimePosition += static_cast<int64_t>(timeBytes);
}

void CloseOnlineChannelFiles() {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    CloseAll(files);
}

size_t OnlineChannelFileCount() {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    return files.entries.size();
}

void SetOnlineChannelFilesNotice(std::function<void(const std::string&)> notice) {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    files.notice = std::move(notice);
}

bool OnlineChannelFilesNoticeInstalled() {
    TChannelFiles& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    return static_cast<bool>(files.notice);
}

}  // namespace qor
