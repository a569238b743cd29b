#pragma once
// Where a live history was not taken: monitoring was off between its newest sample held then and the first
// sample the server wrote after the switch-on, or a round came after the server's ring was written over. The
// live drawing joins no two samples across such a place, so that the curve shows a gap where no data were
// taken instead of a straight line over that time. The read cycle notes a break where a round's first
// samples lie more than a few periods after the curve's newest, and when a curve emptied meanwhile takes its
// first samples (the first block read may hold samples written before the switch-off). Breaks are kept per
// curve buffer, forgotten when the buffer is emptied, and dropped once its history no longer reaches them.
#include <cstdint>
#include <vector>

namespace qor {

struct TLiveBreak {
    double HeldNewest = 0;  // date-time of the newest sample held when monitoring went off
    double OffDays = 0;     // how long it was off (the time that passed here), days
    double MinGapDays = 0;  // two samples this far apart near HeldNewest (a few periods) lie on its two sides
};

// Notes a break of buffer `bufferIndex` after `heldNewest`: monitoring was off for `offMs` on a connection
// of samples every `periodMs`. A pause shorter than a few periods breaks nothing. `firstHeld` is the oldest
// sample the buffer still holds: breaks before it are dropped.
void NoteLiveBreak(int32_t bufferIndex, double heldNewest, double offMs, double periodMs, double firstHeld);
// The buffer's breaks forgotten (it was emptied, or shows another channel).
void ForgetLiveBreaks(int32_t bufferIndex);
// Buffer `to` holds a copy of buffer `from`, or samples computed from buffers `from` (a formula's sources,
// on their time lines): their breaks, and no other.
void CopyLiveBreaks(const std::vector<int32_t>& from, int32_t to);
// Buffer `to` holds its kept history again (a view given back): the kept breaks beside those noted since.
void PutBackLiveBreaks(int32_t to, const std::vector<TLiveBreak>& kept);
// The breaks of a buffer as they stand (a drawing takes them once per curve).
std::vector<TLiveBreak> LiveBreaksOf(int32_t bufferIndex);

// True when consecutive samples stamped `earlier` and `later` lie on the two sides of one of the breaks.
bool CrossesLiveBreak(const std::vector<TLiveBreak>& breaks, double earlier, double later);

}  // namespace qor
