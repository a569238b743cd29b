#pragma once
// The live copy from the server's shared-memory rings: a watch thread takes the newest block announcement
// from the status map every 50 ms, and a copy thread packs the new frames of exactly the channels that the
// curve areas show into the online data block, then runs the read cycle and the view refresh on it.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace qor {

// One needed channel of the copy.
struct TRamOnlineSignal {
    int16_t ConnectionIndex = 0;
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    uint8_t Kind = 0;  // 5 number, 7 text, 9 bit

    bool operator==(const TRamOnlineSignal&) const = default;
};

extern std::vector<TRamOnlineSignal> RamOnlineSignals;  // grows in steps of 100 entries, never shrinks
extern int16_t RamOnlineSignalCount;                    // valid entries
extern int32_t LastRingIndex;                           // ServerRingIndex of the last block copied
extern int32_t LastRingFrame;  // ring index of the last frame copied that carried data; -1 before any

// The frames of one announcement: First .. Last (wrapping after the ring's last frame), Count of them; the
// last BlockFrames of them are the announced block's.
struct TRingSpan {
    bool Valid = false;
    int32_t First = 0;
    int32_t Last = 0;
    int32_t Count = 0;
    int32_t BlockFrames = 0;
    // The announcement named the block's count: the block's frames are the ones the server wrote last.
    bool BlockAnnounced = false;
};
// Frames newer than lastRingFrame up to the announced block's last frame. Invalid (to be skipped) when the
// ring size, the announced index or count, or the block's last frame lies outside the ring.
TRingSpan ComputeRingSpan(int32_t lastRingFrame, int32_t announcedIndex, int32_t frameCount,
                          int32_t samplesPerMap);

// The value kind of a channel in online data blocks: 7 text, 9 bit, 5 number.
uint8_t ChannelValueKind(uint8_t typeCode, uint8_t typeDetail);

// Rebuilds RamOnlineSignals from the curve areas: every shown channel once, logical curves through their
// source references.
void BuildRamOnlineSignalList();
bool RamOnlineListContains(int32_t connectionNumber, int16_t channel);

// Packs the span's frames of the listed channels into OnlineDataBuffer entry 0 (OnlineDataLength from 0).
// A channel whose ring is not mapped or not readable, or whose value does not lie inside its frame, is left
// out (logged once while that lasts). Of a ring's frames only those are packed that carry data and are newer
// than every frame of that connection packed before, so a block never goes back in time, not even when the
// server started anew over the frames of its last run; a channel whose ring has no such frame gets no item.
// Returns the number of items written, or kPackFaulted when a ring's object shrank under the copy (the
// block is then empty). `lastFrameRead` receives the ring index of the span's last frame that carried data
// in a ring read, and is left as it is when none did (no ring could be read, or the frames are not written
// yet): the frames after it are read again with the next span.
inline constexpr int kPackFaulted = -1;
int PackRamOnlineBlock(const TRingSpan& span, int32_t& lastFrameRead);
// Forgets which frames were packed and which conditions were logged: the next block takes every frame with
// data of its span (for curve buffers that start empty).
void ResetRingCopyState();
// The copy as the program starts it: that, and no announcement taken, no place in the rings, no frame handed
// out (a copy started and stopped before in this process leaves its own).
void StartRingCopyAfresh();
// The monitor data file took over from the rings: the frames the copy handed out before are no measure of
// what the rings bring when they are announced in again (a run started anew over the kept objects, of another
// period, leaves the old run's frames in the places it has not written yet). The copy's next round while the
// file feeds the cycle forgets them, and the rings' next frames are chosen as a first round chooses them.
void LeaveRingFramesBehind();

// One round of the copy thread (without its sleep); true when a block was packed.
bool RamOnlineCopyRound(const std::atomic<bool>& closing);
// Called by the switch before monitoring goes on: keeps the announcement standing then, and the time stamp's
// bytes each mapped ring holds at its last frame. The copy's first look after the switch passes over that
// block alone; one announced since (the copy looked late) is read as any other.
void NoteAnnouncementAtSwitchOn();

// One look of the watch thread: follows a status map that a server started anew made, once the copy (when it
// runs) went by an announcement read from the old map after that (`oldMapsLast`, its count, kept here between
// the looks; 0 before any), then hands the announcement standing to the copy. False when no status map could
// be read.
bool WatchTheStatusMap(uint64_t& oldMapsLast, bool copyRuns);

// Waits, `limit` at most, until a round of the copy went by the announcement standing now (took its block, found
// nothing new in it, or could not read a ring of it); at once when no announcement was handed to the copy, no
// copy thread runs, or monitoring is off. The server's configuration loaded anew while monitoring runs waits so
// (ServerOnlineConfig.h): a block announced by the run before and not read yet is read in the layout it was
// written in, before the new layout makes its rings unreadable. False when the limit passed first; the log then
// says so, and what comes `after` the wait.
bool AwaitTheCopyGoingBy(std::chrono::milliseconds limit, const std::string& after);

// The two threads. Start() starts the watch thread (the status map must be open; before every reading it
// follows a status map that the server made anew); the copy thread starts
// with the first announcement seen (from the map or from NoteRealtimeMessage). Stop() ends and joins both.
class TRamOnlineCopy {
public:
    ~TRamOnlineCopy();
    void Start();
    void Stop();
    // The server's window message: index and second double word of the newest block.
    void NoteRealtimeMessage(int64_t wParam, int64_t lParam);
    bool CopyThreadStarted() const { return copyStarted_; }

private:
    void StartCopyThread();
    std::atomic<bool> closing_{false};
    std::atomic<bool> copyStarted_{false};
    std::thread watchThread_;
    std::thread copyThread_;
};

}  // namespace qor
