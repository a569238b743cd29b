#pragma once
// When a monitor data file's block was written, on the clock of the live time lines (PassedTimeNow). The
// time lines measure how far a block's stamps may lie ahead of the last ones taken by the time that passed
// between the two blocks; a block that waited in the folder while the client was held (the last file of a
// server that ended meanwhile) counts from when it was written, or the next block, read right after it,
// would look like a step of the server's clock by the time the file waited.
//
// The file's modification time comes from the writer's clock (another machine's on a shared folder), so it
// is never taken as it stands: how long after it a file was read is compared with the shortest such delay
// seen (a block read right after it was written), and only what a file waited beyond that dates it back.
// A block is never dated before the look before the one that found it (it was not there then), nor after
// the look that found it: while the client reads on time, the dates are those of the reads.
#include <chrono>
#include <optional>

namespace qor {

class TMonitorBlockDating {
public:
    using TPassed = std::chrono::steady_clock::time_point;
    using TFileTime = std::chrono::nanoseconds;  // the file's modification time since the writer's epoch

    // A look at the file at `lookAt` that found no new block.
    void NoteLook(TPassed lookAt) { lastLook_ = lookAt; }
    // A look at `lookAt` that found a new block in a file last written at `writtenAt`: when it was written.
    TPassed Date(TPassed lookAt, TFileTime writtenAt);
    // Another file (or the same after a switch-off): nothing is known of its looks or its writer's clock.
    void Forget();

private:
    std::optional<TPassed> lastLook_;
    std::optional<std::chrono::nanoseconds> shortestDelay_;  // lookAt - writtenAt of the promptest read
};

}  // namespace qor
