/*
 * Defines the shared flags with their start values, registers MonitoringOn with the curve data
 * lock, and implements the two operations that can block. Pausing the view waits for the lock,
 * while WaitDataIdle only polls and takes no lock.
 */
#include "datasources/CoordinationFlags.h"

#include <thread>

#include "datasources/OnlineState.h"
#include "model/CurveDataHeld.h"

namespace qor {

std::atomic<bool> MonitoringOn{false};
namespace {
// While monitoring runs, a live writer may append to the curve buffers on another thread.
[[maybe_unused]] const bool curveDataWatched = (WatchCurveDataWhile(&MonitoringOn), true);
}  // namespace
std::atomic<bool> RealtimeDataMode{false};
std::atomic<bool> RamOnlineActive{false};
std::atomic<bool> OnlineReadBusy{false};
std::atomic<bool> CurveLoadBusy{false};
std::atomic<bool> CurveDrawBusy{false};
std::atomic<bool> RealtimeDrawBusy{false};
std::atomic<bool> StatisticsBusy{false};
std::atomic<bool> View3DBusy{false};
TViewPausedFlag ViewPaused{true};
std::atomic<bool> OnlineRefreshPausing{true};
std::atomic<bool> StopOnlinePoll{false};
std::atomic<bool> TransformBusy{false};

namespace {

bool dataSideBusy() {
    return CurveLoadBusy.load() || CurveDrawBusy.load();
}

}  // namespace

TViewPausedFlag& TViewPausedFlag::operator=(bool paused) {
    // Only the change from following to paused takes the lock. Resuming, or pausing again, stores
    // at once.
    if (paused && !paused_.load()) {
        const TCurveDataLock lock = LockCurveData();
        paused_ = true;
    } else {
        paused_ = paused;
    }
    return *this;
}

bool WaitDataIdle(int maxSteps, std::chrono::milliseconds step) {
    for (int pass = 0; pass < maxSteps; ++pass) {
        if (!dataSideBusy()) return true;
        std::this_thread::sleep_for(step);
    }
    // Looks once more after the last sleep, so maxSteps 0 still tests the flags, without sleeping.
    return !dataSideBusy();
}

}  // namespace qor
