/*
 * Judges from write times whether a file block was missed, and from stamps how many frames a
 * channel lost.
 */
#include "online/FileRoadLosses.h"

#include <cmath>

#include "model/DateTime.h"
#include "online/MonitorFiles.h"

namespace qor {

void TFileRoadLosses::NoteBlock(TClock::time_point writtenAt, uint64_t configWrites) {
    // After a changed count, two blocks in a row fail this test.
    const bool oneRun = last_ && configWrites == writesLast_ && writesLast_ == writesBefore_;
    missedBefore_ = oneRun && writtenAt - *last_ > kMonitorBuildInterval * 3 / 2;
    writesBefore_ = last_ ? writesLast_ : configWrites;
    writesLast_ = configWrites;
    last_ = writtenAt;
}

size_t TFileRoadLosses::FramesNeverRead(double newestHeld, double firstTaken, size_t firstAt, double periodMs) {
    if (!(periodMs > 0) || !std::isfinite(newestHeld) || !std::isfinite(firstTaken)) return 0;
    const double periods = (firstTaken - newestHeld) * kMsPerDay / periodMs;
    if (!(periods > 1.25)) return 0;
    // Five periods apart leaves four frames between; with firstAt 1, three were never read.
    const auto between = static_cast<size_t>(std::llround(periods)) - 1;
    return between > firstAt ? between - firstAt : 0;
}

}  // namespace qor
