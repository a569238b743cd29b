#pragma once
// Frames of the monitor-file road that the client never got. The server writes the newest block into one data
// file, about every kMonitorBuildInterval, in place: a client that does not read it before the next build (held
// by a long drawing, or a machine too busy to run its poll) loses that block, and with it the frames the server
// collected for it. Nothing in the file counts blocks (its counter is a new random value each time), so the loss
// is told by two things the road knows: the block taken was written more than a build and a half after the one
// taken before it (a block between them may have been written and replaced; a server writing in bursts of a second
// builds at every second burst, and loses nothing), and a channel's first sample taken from it lies more
// than a jump past the newest held on its time line, without a step (the server's frames of one run follow on
// from file to file, whatever the client's pace). The frames between, less those of the block that were read and
// left out (damaged stamps before the first taken), are what the client lost: said in the log with their count,
// as the ring copy says frames written over before it read them. Only within one run of the server: a run started
// anew (its configuration written again) between the blocks files nothing of the time it was away, and the stamps
// across its start count no frames it wrote. The writing is counted by when the block's file was written, not by
// when the cycle takes it (a block read before a hold is taken after it); the run counts as one only where no
// writing was seen with either block.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace qor {

class TFileRoadLosses {
public:
    using TClock = std::chrono::steady_clock;
    // A block of the monitor data file taken by a read cycle, written at `writtenAt` (its reader's date), with
    // the count of the server's configuration writings seen then (ServerConfigWrittenAgain).
    void NoteBlock(TClock::time_point writtenAt, uint64_t configWrites);
    // The cycle's block came from elsewhere (the rings), or monitoring was switched off: the next block of the
    // file is no successor of the last one noted.
    void Forget() { last_.reset(), missedBefore_ = false; }
    // A block of the file may have been written and replaced between the one noted last and the one before it.
    bool MissedBefore() const { return missedBefore_; }

    // The frames a channel lost between its newest held and the first stamp taken from the block (days), the
    // first taken at position `firstAt` of the block, its frames a period of periodMs apart; 0 when they follow
    // on (within a jump).
    static size_t FramesNeverRead(double newestHeld, double firstTaken, size_t firstAt, double periodMs);

private:
    std::optional<TClock::time_point> last_;
    uint64_t writesLast_ = 0;    // configuration writings seen with the block noted last
    uint64_t writesBefore_ = 0;  // and with the one before it
    bool missedBefore_ = false;
};

}  // namespace qor
