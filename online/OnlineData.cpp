/*
 * Defines the storage for the current block and the ring announcement, and relays calls to the
 * read cycle through two installable functions. The atomics can be read singly from any thread;
 * the block, its length and its per-connection lists have no lock here, so their users must order
 * access themselves.
 */
#include "online/OnlineData.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace qor {

std::vector<std::vector<uint8_t>> OnlineDataBuffer(1);
uint32_t OnlineDataLength = 0;
std::atomic<int32_t> ServerRingIndex{0};
std::atomic<uint32_t> ServerRingInfo{0};
std::atomic<std::chrono::steady_clock::time_point> ServerRingReadAt{};
std::atomic<uint32_t> RamOnlineBlockCounter{0};
std::atomic<std::chrono::steady_clock::time_point> RamOnlineLookedAt{};
std::vector<std::pair<int32_t, uint32_t>> OnlineFramesLostBeforeBlock;
std::vector<int32_t> OnlineRunsStartedAnew;
std::optional<std::chrono::steady_clock::time_point> OnlineBlockAnnouncedAt;

uint32_t FramesLostBeforeBlock(int32_t connectionNumber) {
    // The first entry for a number wins; entries for the same connection are not summed.
    for (const auto& [number, frames] : OnlineFramesLostBeforeBlock)
        if (number == connectionNumber) return frames;
    return 0;
}

bool RunStartedAnewBeforeBlock(int32_t connectionNumber) {
    return std::find(OnlineRunsStartedAnew.begin(), OnlineRunsStartedAnew.end(), connectionNumber) !=
           OnlineRunsStartedAnew.end();
}

namespace {
std::mutex callsMutex;
TOnlineCycleCalls installedCalls;
}  // namespace

void SetOnlineCycleCalls(TOnlineCycleCalls calls) {
    std::lock_guard lock(callsMutex);
    installedCalls = std::move(calls);
}

bool OnlineCycleCallsInstalled() {
    std::lock_guard lock(callsMutex);
    // True only when both functions are set; installing just one counts as not installed.
    return installedCalls.ReadOnlineData && installedCalls.RefreshOnlineView;
}

bool CallReadOnlineData() {
    std::function<bool()> call;
    {
        std::lock_guard lock(callsMutex);
        // Copied under the mutex but called after its release, so a long read cycle does not block
        // SetOnlineCycleCalls, and a callback may call it without deadlock.
        call = installedCalls.ReadOnlineData;
    }
    return call ? call() : false;
}

void CallRefreshOnlineView() {
    std::function<void()> call;
    {
        std::lock_guard lock(callsMutex);
        call = installedCalls.RefreshOnlineView;
    }
    if (call) call();
}

}  // namespace qor
