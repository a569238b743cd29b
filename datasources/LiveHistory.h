#pragma once
// The live histories: the curve buffers that the online read cycle and the live logical curves append to
// while monitoring runs. Their writers hold the curve data lock (OnlineState.h), and the window's thread
// waits for it, so a history never grows or moves in a way that holds the lock for long:
// - it takes the memory of its largest length at once (the window it keeps, a tenth to a fifth of it more
//   before it is cut, and what one round appends), so that it never moves to larger memory while it fills;
// - the pages that its next rounds will write are faulted in after the writer let the lock go (the kernel
//   zeroes fresh pages, 2 MB at once where they are huge pages, while the lock would be held otherwise),
//   each page once; the pages that the first append writes are never huge ones;
// - once it holds more than its window by the margin, it is cut back after the cycle, each buffer under
//   the lock on its own with the waiting threads let in between two buffers, not every long buffer in the
//   cycle that found them long. Only a history that reached the end of its memory is cut at once.
// The raw reserve, huge-page advice and front cut of a live history live only here.
#include <cstddef>
#include <cstdint>

namespace qor {

// The room a live history is given: `window` samples kept, cut back once it holds more than `cutAbove`,
// `appending` samples about to come. Its largest length.
size_t LiveHistoryRoom(size_t cutAbove, size_t appending);

// Before `appending` samples go to buffer `bufferIndex` (its values, and its time stamps when `stamped`):
// the memory of its largest length taken at once, and a history past its cut cut to its last `window`
// samples here and now only when the append would not fit that memory. Under the curve data lock.
void PrepareLiveAppend(int32_t bufferIndex, size_t appending, size_t window, size_t cutAbove, bool stamped);

// After samples went to the buffer, under the curve data lock: its history is noted to be cut back to its
// last `window` samples after the cycle when it holds more than `cutAbove`, and the pages that the next
// appends of `appended` samples each will write are noted to be faulted in after the cycle.
void NoteLiveAppend(int32_t bufferIndex, size_t appended, size_t window, size_t cutAbove);

// By the cycle's thread once it let the curve data lock go: the noted histories cut back (each under the
// lock on its own, only while its stamps were not rewritten since it was noted) and the noted pages faulted
// in. A thread that holds the lock must not call it.
void TendLiveHistories();

// A text curve's history (few samples a second) cut to its last `window` samples at once, under the lock.
void CutTextHistory(int32_t bufferIndex, size_t window);

}  // namespace qor
