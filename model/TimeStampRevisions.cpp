#include "model/TimeStampRevisions.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"

namespace qor {

namespace {

// Every mark takes the next value of one counter, so a revision never comes back, and the revision of an
// array is the later of its own mark and the last mark of all arrays. Marks come from the loading threads as
// well as from the thread that holds the curve data, hence the atomics.
std::atomic<uint64_t> lastMark{0};
std::atomic<uint64_t> allMarked{0};
std::array<std::atomic<uint64_t>, 2 * kCurveBufferCount> arrayMarked{};

// Raises a mark, never lowers it: two threads that mark at once may store in either order.
void raise(std::atomic<uint64_t>& marked, uint64_t mark) {
    uint64_t seen = marked.load(std::memory_order_relaxed);
    while (seen < mark && !marked.compare_exchange_weak(seen, mark, std::memory_order_relaxed)) {
    }
}

uint64_t nextMark() {
    return lastMark.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <typename TArrays>
int idIn(const TArrays& arrays, const std::vector<double>& times, int base) {
    if (&times < arrays.data() || &times >= arrays.data() + arrays.size()) return -1;
    return base + static_cast<int>(&times - arrays.data());
}

}  // namespace

int TimeStampsId(const std::vector<double>& times) {
    const int own = idIn(CurveTimes, times, 0);
    return own >= 0 ? own : idIn(CommonTimeStamps, times, kCurveBufferCount);
}

uint64_t TimeStampsRevision(int id) {
    const uint64_t all = allMarked.load(std::memory_order_relaxed);
    if (id < 0 || id >= static_cast<int>(arrayMarked.size())) return all;
    return std::max(all, arrayMarked[static_cast<size_t>(id)].load(std::memory_order_relaxed));
}

void MarkTimeStampsRewritten(const std::vector<double>& times) {
    const int id = TimeStampsId(times);
    if (id >= 0) ExpectCurveDataHeld("a curve's time stamps marked rewritten");
    raise(id >= 0 ? arrayMarked[static_cast<size_t>(id)] : allMarked, nextMark());
}

void MarkAllTimeStampsRewritten() {
    ExpectCurveDataHeld("every curve's time stamps marked rewritten");
    raise(allMarked, nextMark());
}

}  // namespace qor
