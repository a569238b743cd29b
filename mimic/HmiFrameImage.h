#pragma once
// The mimic screen's byte image of the combined frame of all connections, and the three sources that fill
// it: the server's data messages, the connections' shared-memory rings and the snapshot file. The first
// source to deliver wins for the rest of the run.
//
// The image is written by the GUI thread (messages) and both reader threads, and read by the refresh; its
// length may change under any of them, so every access goes through the image's lock. Each message and each
// reader cycle takes the published configuration once (model/ConfigurationSnapshot.h) and keeps it.
//
// The image's bytes are laid out by the configuration they were copied by (each connection's frame at its
// offset, of its ring's frame size). Every access names its configuration: where that lays the frames out
// otherwise (a server started anew with another table, an edited table in force after monitoring), the bytes
// of the layout before are let go first, and the image is empty (its values blank) until a source fills it
// again. Never is a byte copied in one layout read in another.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qor {

struct TConfiguration;

inline constexpr const char* kHmiDataMessage = "qorServer_HMI_data_Message";
inline constexpr const char* kRealtimeDataMessageName = "Relvex_realtime_data_Message";
inline constexpr const char* kSnapshotFileName = "mqoa.nls";
// Margins kept beyond the combined frame when the image grows.
inline constexpr size_t kImageGrowMargin = 100;
inline constexpr size_t kSnapshotMargin = 500;
// The most a snapshot holds: the frames of the largest configuration (100 connections of at most 65535
// bytes each). A longer file is read only that far.
inline constexpr size_t kMaxSnapshotBytes = 100 * size_t{65535};

class THmiFrameImage {
public:
    size_t size() const;
    // Lays the image out by the configuration (above) and returns the count of layouts it took so far: a
    // reader that finds it moved on knows that what it copied before is gone.
    uint64_t layOut(const TConfiguration& configuration);
    // Grows the image to AllFramesSize + 100 bytes while it is not longer than AllFramesSize.
    void grow(const TConfiguration& configuration);
    // Copies bytes into the image at the offset; false (nothing copied) when they would not fit.
    bool copyIn(const TConfiguration& configuration, size_t offset, const uint8_t* data, size_t count);
    // Runs fn on the image under the lock (fn must not call back into the image).
    void read(const std::function<void(const uint8_t*, size_t)>& fn) const;
    // The same, on the image laid out by the configuration whose table fn reads it by.
    void read(const TConfiguration& configuration, const std::function<void(const uint8_t*, size_t)>& fn);
    // Reads a snapshot file: a file of at least AllFramesSize bytes replaces the image (length: file size +
    // 500); a shorter or missing file leaves the content alone. An image shorter than AllFramesSize is grown
    // to AllFramesSize + 500 first.
    bool loadSnapshot(const TConfiguration& configuration, const std::string& path);
    void clear();

private:
    void layOutLocked(const TConfiguration& configuration);

    mutable std::mutex mutex_;
    std::vector<uint8_t> bytes_;
    std::vector<int64_t> layout_;  // what laid the bytes out (LayoutOf in the source); empty: nothing yet
    uint64_t layouts_ = 0;
};

extern THmiFrameImage HmiFrameImage;

// Set-once source flags of the program run.
struct THmiSources {
    std::atomic<bool> DataByMessage{false};
    std::atomic<bool> SharedDataPresent{false};
    std::atomic<int32_t> NewestRingIndex{0};  // newest ring record announced by the server
    int32_t LastRingIndex = 0;                // shared-memory reader only
    bool RingSeen = false;                    // shared-memory reader only
    uint64_t Layout = 0;                      // shared-memory reader only: the image's layout it copied in
};

// "Relvex_realtime_data_Message": copies record ringIndex of every enabled connection's ring. A record
// outside the ring is not copied. Sets DataByMessage.
void HandleRealtimeDataMessage(THmiFrameImage& image, THmiSources& sources, int64_t ringIndex);
// "qorServer_HMI_data_Message": copies record 0 of the ring of that connection index; an index that is 0,
// beyond ConnectionCount or unmapped changes nothing. Returns whether it copied.
bool HandleHmiDataMessage(THmiFrameImage& image, THmiSources& sources, int64_t connectionIndex);
// One cycle of the shared-memory reader (without its wait). After the image took another layout, the record
// announced then is not read: the announcements standing are those of the frames laid out before (a server
// that started anew without shared memory leaves the last one of its killed run standing over rings of the
// old layout); the next announcement is read.
void SharedMemoryCycle(THmiFrameImage& image, THmiSources& sources);
// One cycle of the snapshot reader's data step: copies the server folder's snapshot file to the program
// folder when the two differ, then reads the local copy. Does nothing once a faster source delivered.
void SnapshotCycle(THmiFrameImage& image, const THmiSources& sources);

// Waits in steps of at most 10 ms until the time has passed or the flag is set; 0 or less returns at once.
void SleepWithBreak(int milliseconds, const std::atomic<bool>& breakFlag);

// The two reader threads of an open screen. The refresh callback runs on the snapshot thread after every
// cycle; the window carries it to the GUI thread.
class THmiReaders {
public:
    explicit THmiReaders(THmiFrameImage& image, THmiSources& sources) : image_(image), sources_(sources) {}
    ~THmiReaders();
    // Starts the readers that do not run yet; nothing while a close is pending.
    void start(std::function<void()> refresh);
    // Asks both to leave their loops; they do so within one cycle.
    void requestStop();
    bool running() const { return sharedRunning_ || snapshotRunning_; }
    // Joins both threads (after requestStop); the next start() makes new ones.
    void join();
    std::atomic<bool>& closeRequested() { return closeRequested_; }

private:
    void sharedLoop();
    void snapshotLoop();

    THmiFrameImage& image_;
    THmiSources& sources_;
    std::function<void()> refresh_;
    std::thread shared_, snapshot_;
    std::atomic<bool> sharedStop_{false}, snapshotStop_{false}, closeRequested_{false};
    std::atomic<bool> sharedRunning_{false}, snapshotRunning_{false};
};

}  // namespace qor
