#pragma once
// Whether this thread holds the curve data lock (datasources/OnlineState.h counts its holds here), and the
// check that every change of the curve buffers' arrays makes. While a live writer may append to the buffers
// on another thread (monitoring on), a change of their arrays — an array freed, emptied, grown or replaced,
// or the list of arrays itself — without the lock is a race that the drawing may read freed memory through:
// the check notes each such change (CurveDataChangesUnheld, for the walks of the program) and reports the
// first of each kind on stderr. The check costs a load of a flag while monitoring is off.
#include <atomic>
#include <string>
#include <vector>

namespace qor {

// Counts this thread's holds of the curve data lock: +1 as it is taken, -1 as it is let go.
void CountCurveDataHeld(int change);
bool CurveDataHeldHere();

// The flag that says a live writer may append now (the monitoring's flag, set at start-up).
void WatchCurveDataWhile(const std::atomic<bool>* liveWriting);

// Called by every change of the curve buffers' arrays; `change` names it (a string literal).
void ExpectCurveDataHeld(const char* change);
// The changes made without the lock while a live writer could append, oldest first (at most 64 kept).
std::vector<std::string> CurveDataChangesUnheld();
void ForgetCurveDataChangesUnheld();

}  // namespace qor
