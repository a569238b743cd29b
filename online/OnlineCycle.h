#pragma once
// The online read cycle: one online data block (from the shared-memory copy or the server's monitor data
// file) turned into samples appended to the curve buffers of every shown signal, the data range moved
// along, and the server clock offset steered so that the view end stays 2 to 3 s behind the newest sample.
// Then the view refresh that draws the moved window.
//
// Threads: ReadOnlineData runs on the online poll thread (monitor-file source) or on the shared-memory
// copy thread; it holds the curve data lock (datasources/OnlineState.h) from the taking of the block to
// the end of the appending, with OnlineReadBusy set inside it. RefreshOnlineView runs on the same threads.
#include <cstdint>

namespace qor {

extern int16_t OnlineReadCycle;          // number of the current read cycle (wraps)
extern uint32_t LastOnlineBlockCounter;  // counter of the last online data block taken

// One read cycle; true when samples were appended.
bool ReadOnlineData();

// Appends one channel's samples of the current block to one curve buffer (the rest of the slot's fields
// are passed along as the read cycle has them). The channel's connection is found by its number in the
// round's configuration, never by the place a curve noted when it was shown.
void AppendOnlineSamples(int32_t connectionNumber, int16_t channel, int32_t bufferIndex, uint8_t kind,
                         int16_t len, float offset, float gain);

// The curve buffer `bufferIndex` was given a history back by others (the operator's live history after a
// report job, with what the rounds read since the switch-on after it), which may end past its channel's
// time line. Its newest sample was not taken now: the next round dates it from the time line it goes on
// from, so that the frames the server wrote meanwhile are no step of its clock. Under the curve data lock.
void NoteHistoryGivenBack(int32_t bufferIndex);

// Monitoring is switched on. The block the monitor data file holds was built for the monitoring run before
// (the server builds none while the request file is gone); after the rings fed the read cycle it holds frames
// the rings handed out or that fell in the switch-off's gap, and is not taken when the monitor-file road feeds
// the cycle before the rings take it back. Every other block from now on holds frames the server wrote since:
// each channel's first such block is judged by where the time passed puts its time line. Call with the file
// named, before the poll thread is released.
void NoteMonitoringSwitchedOn();

// Forgets the time line of every channel, those of the reads and those kept across a configuration load:
// the next block of each channel begins its time line as a client's first block does, and its stamps left
// out are said afresh.
void ForgetChannelTimeLines();

// Every connection's stamps left out are said afresh, as by a program that starts: no episode stands (a test
// that starts the online side anew in the same process).
void ForgetLeftOutStampEpisodes();

// Step of the server clock offset (days) for the newest sample dataEnd and the view end: -0.5 s when the
// sample lies less than 2 s after the view end, +0.5 s when more than 3 s, else 0.
double ClockOffsetCorrection(double dataEnd, double viewEnd);

// Samples kept per buffer for a connection period: round(OnlineTimeSpan / period), at least 1.
int64_t OnlineWindowSamples(double periodMs);

// Monitoring stopped: the logical curves whose history the read cycles were still computing in slices (or
// had not begun) are computed up to the newest samples their sources hold, as no further cycle will.
void FinishLiveLogicals();

// One redraw of the online view (returns at once while the view is paused or data are being changed).
void RefreshOnlineView();

}  // namespace qor
