#pragma once
// Run-length coding of eight numbers at a time: eight signals whose 4-byte values lie side by side in the
// frame. Their values of the staged frames are turned into one column per signal, so that a whole column
// is compared with its predecessor at once: a column without an equal neighbour becomes entries of count
// 1 in a few wide stores, a column of nothing but the running value only adds to its run, and any other
// is counted value by value. The entries are the ones CountNumbers makes.
#include <cstddef>
#include <cstdint>

#include "datasources/WriterRuns.h"

namespace qor {

inline constexpr int32_t kNumberGroupSignals = 8;
// A group's values lie this many bytes apart in the frame.
inline constexpr int32_t kNumberValueBytes = 4;
// The most frames counted in one call.
inline constexpr int32_t kNumberGroupMaxFrames = 64;
// The staged frames are read this many frames beyond the last one counted (the values read there are not
// used): the staging keeps that room.
inline constexpr int32_t kNumberGroupFramesBeyond = 7;

// Counts `count` (1..64) frames `stride` bytes apart for the signals `signals[0..7]`, whose values lie
// at runs[signals[0]].FrameOffset + kNumberValueBytes * j. Every run's block has room for `count` more
// entries, and 32 bytes beyond its last entry may be written.
void CountNumberGroup(TRun* runs, const int32_t* signals, const uint8_t* frames, size_t stride,
                      int32_t count);

}  // namespace qor
