#pragma once
// Run-length coding of eight numbers at a time: eight signals whose 4-byte values lie side by side in the
// frame. The staged frames are compared frame with frame, eight signals in one step; a signal none of whose
// values equals the one before becomes entries of count 1 in a few wide stores (its values turned from
// rows of frames into one register per signal), a signal of nothing but the running value only adds to its
// run, and any other is counted value by value. The entries are the ones CountNumbers makes.
#include <cstddef>
#include <cstdint>

#include "datasources/WriterRuns.h"

namespace qor {

inline constexpr int32_t kNumberGroupSignals = 8;
// A group's values lie this many bytes apart in the frame.
inline constexpr int32_t kNumberValueBytes = 4;
// The staged frames are read this many frames beyond the last one counted (the values read there are not
// used): the staging keeps that room.
inline constexpr int32_t kNumberGroupFramesBeyond = 5;

// The wide stores reach this many bytes beyond the entry that opens last.
inline constexpr int32_t kNumberGroupBytesBeyond = 32;

// Counts `count` (at least 1) frames `stride` bytes apart for the signals `signals[0..7]`, whose values
// lie at runs[signals[0]].FrameOffset + kNumberValueBytes * j. Every run's block has room for `count` more
// entries and kNumberGroupBytesBeyond bytes beyond them.
void CountNumberGroup(TRun* runs, const int32_t* signals, const uint8_t* frames, size_t stride,
                      int32_t count);

}  // namespace qor
