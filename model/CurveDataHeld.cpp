/*
 * Counts each thread's holds of the curve data lock and notes array changes made while that count
 * is zero and the watched flag is set. CountCurveDataHeld moves the count and ExpectCurveDataHeld
 * tests it; the notes are shared between threads under their own mutex.
 */
#include "model/CurveDataHeld.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace qor {

namespace {

// A count and not a flag: after two holds and one release it is 1, and the lock still counts as
// held.
thread_local int heldHere = 0;
std::atomic<const std::atomic<bool>*> liveWritingFlag{nullptr};

struct TUnheldChanges {
    std::mutex Lock;
    std::vector<std::string> Changes;
    std::set<std::string> Reported;
};

TUnheldChanges& unheldChanges() {
    static TUnheldChanges changes;
    return changes;
}

constexpr size_t kKeptChanges = 64;

}  // namespace

void CountCurveDataHeld(int change) {
    heldHere += change;
}

bool CurveDataHeldHere() {
    return heldHere > 0;
}

void WatchCurveDataWhile(const std::atomic<bool>* liveWriting) {
    liveWritingFlag = liveWriting;
}

void ExpectCurveDataHeld(const char* change) {
    const std::atomic<bool>* live = liveWritingFlag.load();
    if (heldHere > 0 || live == nullptr || !live->load()) return;
    TUnheldChanges& changes = unheldChanges();
    const std::lock_guard guard(changes.Lock);
    if (changes.Changes.size() < kKeptChanges) changes.Changes.emplace_back(change);
    // Reported is neither capped nor cleared by ForgetCurveDataChangesUnheld, so each text is
    // printed once per program run.
    if (changes.Reported.insert(change).second)
        std::fprintf(stderr, "curve data changed without its lock while monitoring runs: %s\n", change);
}

std::vector<std::string> CurveDataChangesUnheld() {
    TUnheldChanges& changes = unheldChanges();
    const std::lock_guard guard(changes.Lock);
    return changes.Changes;
}

void ForgetCurveDataChangesUnheld() {
    TUnheldChanges& changes = unheldChanges();
    const std::lock_guard guard(changes.Lock);
    changes.Changes.clear();
}

}  // namespace qor
