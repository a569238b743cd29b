#include "datasources/LiveBreaks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "model/DateTime.h"

namespace qor {

namespace {

// A pause shorter than this many sample periods leaves no visible gap; more breaks than this per buffer are
// not kept (the oldest go first).
constexpr double kLeastPeriodsOff = 4;
constexpr size_t kMostBreaks = 32;

struct TBreakStore {
    std::mutex Lock;
    std::map<int32_t, std::vector<TLiveBreak>> ByBuffer;
};

TBreakStore& breakStore() {
    static TBreakStore store;
    return store;
}

// By time, the newest kMostBreaks kept.
void orderBreaks(std::vector<TLiveBreak>& breaks) {
    std::sort(breaks.begin(), breaks.end(),
              [](const TLiveBreak& a, const TLiveBreak& b) { return a.HeldNewest < b.HeldNewest; });
    if (breaks.size() > kMostBreaks) breaks.erase(breaks.begin(), breaks.end() - kMostBreaks);
}

}  // namespace

void NoteLiveBreak(int32_t bufferIndex, double heldNewest, double offMs, double periodMs, double firstHeld) {
    if (!(periodMs > 0) || !(offMs >= kLeastPeriodsOff * periodMs)) return;
    // Samples within one run lie a period apart. The server's ring may still hold part of the pause when
    // monitoring comes on again, so the samples on its two sides may lie much less than the pause apart.
    const double minGapMs = kLeastPeriodsOff * periodMs;
    TBreakStore& store = breakStore();
    const std::lock_guard guard(store.Lock);
    std::vector<TLiveBreak>& breaks = store.ByBuffer[bufferIndex];
    std::erase_if(breaks, [&](const TLiveBreak& kept) { return kept.HeldNewest + kept.OffDays < firstHeld; });
    if (breaks.size() >= kMostBreaks) breaks.erase(breaks.begin());
    breaks.push_back({heldNewest, offMs / kMsPerDay, minGapMs / kMsPerDay});
}

void ForgetLiveBreaks(int32_t bufferIndex) {
    TBreakStore& store = breakStore();
    const std::lock_guard guard(store.Lock);
    store.ByBuffer.erase(bufferIndex);
}

void CopyLiveBreaks(const std::vector<int32_t>& from, int32_t to) {
    TBreakStore& store = breakStore();
    const std::lock_guard guard(store.Lock);
    std::vector<TLiveBreak> copied;
    for (const int32_t source : from)
        if (const auto found = store.ByBuffer.find(source); found != store.ByBuffer.end())
            copied.insert(copied.end(), found->second.begin(), found->second.end());
    if (copied.empty()) {
        store.ByBuffer.erase(to);
        return;
    }
    orderBreaks(copied);
    store.ByBuffer[to] = std::move(copied);
}

void PutBackLiveBreaks(int32_t to, const std::vector<TLiveBreak>& kept) {
    if (kept.empty()) return;
    TBreakStore& store = breakStore();
    const std::lock_guard guard(store.Lock);
    std::vector<TLiveBreak>& breaks = store.ByBuffer[to];
    breaks.insert(breaks.begin(), kept.begin(), kept.end());
    orderBreaks(breaks);
}

std::vector<TLiveBreak> LiveBreaksOf(int32_t bufferIndex) {
    TBreakStore& store = breakStore();
    const std::lock_guard guard(store.Lock);
    const auto found = store.ByBuffer.find(bufferIndex);
    return found == store.ByBuffer.end() ? std::vector<TLiveBreak>{} : found->second;
}

bool CrossesLiveBreak(const std::vector<TLiveBreak>& breaks, double earlier, double later) {
    // What the first rounds after the switch-on read may begin with frames written before the switch-off
    // (read again where the curve was emptied meanwhile): the gap lies after them, within the time it was off
    // of the newest held.
    return std::any_of(breaks.begin(), breaks.end(), [&](const TLiveBreak& pause) {
        return std::fabs(earlier - pause.HeldNewest) <= pause.OffDays && later - earlier >= pause.MinGapDays;
    });
}

}  // namespace qor
