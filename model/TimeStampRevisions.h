#pragma once
// Revisions of the time-stamp arrays (CurveTimes and CommonTimeStamps). A revision moves whenever an array's
// stamps change other than by samples appended at its end: cleared, trimmed at the front, copied over,
// loaded, swapped or released. A reader that remembers what it learned about the stamps up to some index
// (that they rise, say) may keep it while the revision stands still, and must learn it again once it moves.
//
// Every code path that changes stamps other than by appending marks the array (or all of them).
#include <cstdint>
#include <vector>

namespace qor {

// CurveTimes[i] has id i, CommonTimeStamps[c] has id kCurveBufferCount + c; any other array has none (-1).
int TimeStampsId(const std::vector<double>& times);

// The revision of the array with that id; a later mark of the array, or of all arrays, gives a larger one.
uint64_t TimeStampsRevision(int id);

void MarkTimeStampsRewritten(const std::vector<double>& times);
void MarkAllTimeStampsRewritten();

}  // namespace qor
