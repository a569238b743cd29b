#include "mimic/HmiFrameImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/ConfigurationSnapshot.h"
#include "model/ProgramFolders.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "platform/FileWriter.h"
#include "platform/ReadOpening.h"
#include "platform/SharedMemory.h"

namespace qor {

THmiFrameImage HmiFrameImage;

namespace {

size_t AllFrames(const TConfiguration& configuration) {
    return configuration.AllFramesSize > 0 ? static_cast<size_t>(configuration.AllFramesSize) : 0;
}

// What lays the combined frame out: its size, the ring's frames, and each connection's number, frame offset
// and ring frame size.
void LayoutOf(const TConfiguration& configuration, std::vector<int64_t>& layout) {
    layout.assign({configuration.AllFramesSize, configuration.SamplesPerMap});
    for (int32_t i = 1; const TConnection* connection = ConfiguredConnection(configuration, i); ++i)
        layout.insert(layout.end(),
                      {connection->Number, connection->FrameOffset, connection->RingFrameBytes});
}

// A folder text may end in the Windows separator the settings keep; files are joined with "/".
std::string FolderFile(std::string folder, const char* name) {
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder + "/" + name;
}

// Kinds beyond the table of kind flags are not enabled.
bool KindEnabled(uint16_t kind) {
    return kind < kConnectionKindTableSize && ConnectionTypeEnabled[kind];
}

// Copies ring record `record` of the connection into its block; false when the record lies outside the
// mapped ring or the connection is not mapped.
bool CopyRingRecord(const TConfiguration& configuration, THmiFrameImage& image, int32_t connectionIndex,
                    int64_t record) {
    const TConnection& connection = configuration.Connections[connectionIndex];
    const size_t frame = connection.RingFrameBytes;
    if (frame == 0 || record < 0 || record >= configuration.SamplesPerMap) return false;
    // The record is taken out of the ring first, by a copy that survives a ring shrinking under it, and
    // then put into the image under the image's lock.
    static thread_local std::vector<uint8_t> staging;
    staging.resize(frame);
    {
        auto lock = LockConnectionMaps();
        const TRingView view = RingViewFor(configuration, connectionIndex);
        if (!view.Data || static_cast<size_t>(record + 1) * frame > view.Bytes) return false;
        if (!CopyMappedBytes(staging.data(), view.Data + static_cast<size_t>(record) * frame, frame))
            return false;
    }
    return image.copyIn(configuration, static_cast<size_t>(connection.FrameOffset), staging.data(), frame);
}

}  // namespace

size_t THmiFrameImage::size() const {
    std::lock_guard lock(mutex_);
    return bytes_.size();
}

void THmiFrameImage::layOutLocked(const TConfiguration& configuration) {
    static thread_local std::vector<int64_t> layout;
    LayoutOf(configuration, layout);
    if (layout == layout_) return;
    if (!layout_.empty()) bytes_.clear();
    layout_ = layout;
    ++layouts_;
}

uint64_t THmiFrameImage::layOut(const TConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    layOutLocked(configuration);
    return layouts_;
}

void THmiFrameImage::grow(const TConfiguration& configuration) {
    std::lock_guard lock(mutex_);
    layOutLocked(configuration);
    const size_t frames = AllFrames(configuration);
    if (bytes_.size() <= frames) bytes_.resize(frames + kImageGrowMargin, 0);
}

bool THmiFrameImage::copyIn(const TConfiguration& configuration, size_t offset, const uint8_t* data,
                            size_t count) {
    std::lock_guard lock(mutex_);
    layOutLocked(configuration);
    if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
    std::memcpy(bytes_.data() + offset, data, count);
    return true;
}

void THmiFrameImage::read(const std::function<void(const uint8_t*, size_t)>& fn) const {
    std::lock_guard lock(mutex_);
    fn(bytes_.data(), bytes_.size());
}

void THmiFrameImage::read(const TConfiguration& configuration,
                          const std::function<void(const uint8_t*, size_t)>& fn) {
    std::lock_guard lock(mutex_);
    layOutLocked(configuration);
    fn(bytes_.data(), bytes_.size());
}

void THmiFrameImage::clear() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
}

bool THmiFrameImage::loadSnapshot(const TConfiguration& configuration, const std::string& path) {
    const size_t frames = AllFrames(configuration);
    const TReadOpening file = OpenForReading(path, {.MayBeEmpty = true});
    std::vector<uint8_t> content;
    bool ok = false;
    if (file.opened()) {
        const size_t size = static_cast<size_t>(std::min<uint64_t>(file.Size, kMaxSnapshotBytes));
        if (size >= frames) {
            content.resize(size);
            int error = 0;
            ok = ReadOpenedAt(file.Handle, 0, content.data(), size, error) == size;
        }
    }
    std::lock_guard lock(mutex_);
    layOutLocked(configuration);
    if (bytes_.size() < frames) bytes_.resize(frames + kSnapshotMargin, 0);
    if (ok) {
        bytes_.assign(content.begin(), content.end());
        bytes_.resize(content.size() + kSnapshotMargin, 0);
    }
    return ok;
}

void HandleRealtimeDataMessage(THmiFrameImage& image, THmiSources& sources, int64_t ringIndex) {
    const TConfigurationRound configuration;
    image.grow(*configuration);
    for (int32_t i = 1; ConfiguredConnection(*configuration, i) != nullptr; ++i) {
        OpenConnectionFileMap(i);
        if (!KindEnabled(configuration->Connections[i].Kind)) continue;
        CopyRingRecord(*configuration, image, i, ringIndex);
    }
    sources.DataByMessage = true;
}

bool HandleHmiDataMessage(THmiFrameImage& image, THmiSources& sources, int64_t connectionIndex) {
    const TConfigurationRound configuration;
    image.grow(*configuration);
    if (connectionIndex < 1 || connectionIndex > INT32_MAX) return false;
    const auto index = static_cast<int32_t>(connectionIndex);
    if (ConfiguredConnection(*configuration, index) == nullptr) return false;
    OpenConnectionFileMap(index);
    if (!CopyRingRecord(*configuration, image, index, 0)) return false;
    sources.DataByMessage = true;
    return true;
}

void SharedMemoryCycle(THmiFrameImage& image, THmiSources& sources) {
    if (sources.DataByMessage) return;
    const TConfigurationRound configuration;
    const int32_t newest = sources.NewestRingIndex;
    const uint64_t layout = image.layOut(*configuration);
    if (sources.Layout != 0 && layout != sources.Layout) {
        // What stands announced was written in the layout before: the next announcement is read.
        sources.RingSeen = true;
        sources.LastRingIndex = newest;
    }
    sources.Layout = layout;
    if (sources.RingSeen && newest == sources.LastRingIndex) return;
    image.grow(*configuration);
    sources.LastRingIndex = newest;
    for (int32_t i = 1; ConfiguredConnection(*configuration, i) != nullptr; ++i) {
        const TConnection& connection = configuration->Connections[i];
        OpenConnectionFileMap(i);
        if (KindEnabled(connection.Kind)) {
            if (!CopyRingRecord(*configuration, image, i, newest)) continue;
            sources.RingSeen = true;
            if (newest > 0) sources.SharedDataPresent = true;
        } else {
            if (!CopyRingRecord(*configuration, image, i, 0)) continue;
            // The block's time stamp, as copied: a positive finite value marks a written record.
            double stamp = 0;
            const size_t at = static_cast<size_t>(connection.FrameOffset) + 6;
            image.read(*configuration, [&](const uint8_t* bytes, size_t size) {
                if (at + 8 <= size) std::memcpy(&stamp, bytes + at, 8);
            });
            if (std::isfinite(stamp) && stamp > 0.0) sources.SharedDataPresent = true;
        }
    }
}

void SnapshotCycle(THmiFrameImage& image, const THmiSources& sources) {
    if (sources.DataByMessage || sources.SharedDataPresent) return;
    const TConfigurationRound configuration;  // the snapshot is measured against one frame size
    const std::string local = FolderFile(ExeDir, kSnapshotFileName);
    if (ServerDir != ExeDir + "\\") {
        const std::string server = FolderFile(ServerDir, kSnapshotFileName);
        // A failed copy is not reported: an older local copy is read.
        std::string bytes;
        if (ReadFileBytes(server, bytes)) WriteWholeFile(local, bytes);
    }
    image.loadSnapshot(*configuration, local);
}

void SleepWithBreak(int milliseconds, const std::atomic<bool>& breakFlag) {
    if (milliseconds <= 0) return;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!breakFlag) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10)));
    }
}

THmiReaders::~THmiReaders() {
    requestStop();
    join();
}

void THmiReaders::start(std::function<void()> refresh) {
    // A pending close stays pending: an activation in between must not revive the readers.
    if (closeRequested_) return;
    sharedStop_ = false;
    if (!shared_.joinable()) {
        sharedRunning_ = true;
        shared_ = std::thread([this] { sharedLoop(); });
    }
    snapshotStop_ = false;
    if (!snapshot_.joinable()) {
        refresh_ = std::move(refresh);  // only the snapshot thread calls it, and it does not run yet
        snapshotRunning_ = true;
        snapshot_ = std::thread([this] { snapshotLoop(); });
    }
}

void THmiReaders::requestStop() {
    closeRequested_ = true;
    sharedStop_ = true;
    snapshotStop_ = true;
}

void THmiReaders::join() {
    if (shared_.joinable()) shared_.join();
    if (snapshot_.joinable()) snapshot_.join();
}

namespace {

// Clears a reader's running flag however its loop ends, so that a pending close of the window always
// completes.
class RunningFlagGuard {
public:
    explicit RunningFlagGuard(std::atomic<bool>& flag) : flag_(flag) {}
    ~RunningFlagGuard() { flag_ = false; }
    RunningFlagGuard(const RunningFlagGuard&) = delete;
    RunningFlagGuard& operator=(const RunningFlagGuard&) = delete;

private:
    std::atomic<bool>& flag_;
};

}  // namespace

void THmiReaders::sharedLoop() {
    const RunningFlagGuard guard(sharedRunning_);
    try {
        sources_.RingSeen = false;
        sources_.Layout = 0;
        while (!sharedStop_) {
            SleepWithBreak(200, closeRequested_);
            if (sharedStop_) break;
            TServerRingStatus status;
            if (OpenServerFileMap() && ReadServerRingStatus(status)) sources_.NewestRingIndex = status.Index;
            SharedMemoryCycle(image_, sources_);
        }
    } catch (const std::exception&) {
        // The reader ends; the screen shows the last values it copied.
    }
}

void THmiReaders::snapshotLoop() {
    const RunningFlagGuard guard(snapshotRunning_);
    try {
        while (!snapshotStop_) {
            const auto start = std::chrono::steady_clock::now();
            SnapshotCycle(image_, sources_);
            if (refresh_) refresh_();
            const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            SleepWithBreak(185 - static_cast<int>(spent.count()), closeRequested_);
        }
    } catch (const std::exception&) {
        // As above: the flag falls and a pending close goes through.
    }
}

}  // namespace qor
