/*
 * Keeps the online time span, the server clock offset and the one mutex over the curve data. Both
 * lock functions try without waiting first and count themselves as waiters only when that fails.
 * HandCurveDataToWaiters watches this count to let them in.
 */
#include "datasources/OnlineState.h"

#include <chrono>
#include <thread>

#include "model/CurveDataHeld.h"

namespace qor {

std::atomic<double> OnlineTimeSpan{600000.0};
std::atomic<double> ServerClockOffset{0.0};

namespace {

TCurveDataMutex& curveDataMutex() {
    static TCurveDataMutex mutex;
    return mutex;
}

// Threads waiting in LockCurveData.
std::atomic<int> curveDataWaiters{0};

constexpr auto kLongestHandOver = std::chrono::milliseconds(2);

}  // namespace

void TCurveDataMutex::lock() {
    mutex_.lock();
    CountCurveDataHeld(1);
}

bool TCurveDataMutex::try_lock() {
    if (!mutex_.try_lock()) return false;
    CountCurveDataHeld(1);
    return true;
}

bool TCurveDataMutex::try_lock_for(std::chrono::milliseconds wait) {
    if (!mutex_.try_lock_for(wait)) return false;
    CountCurveDataHeld(1);
    return true;
}

// The hold is uncounted while the mutex is still owned, so the thread's count never claims a hold
// already given up.
void TCurveDataMutex::unlock() {
    CountCurveDataHeld(-1);
    mutex_.unlock();
}

TCurveDataLock LockCurveData() {
    TCurveDataLock lock(curveDataMutex(), std::try_to_lock);
    if (lock.owns_lock()) return lock;
    ++curveDataWaiters;
    lock.lock();
    // Lowered only once the lock is owned, so a count of zero tells HandCurveDataToWaiters that
    // the waiters have been served.
    --curveDataWaiters;
    return lock;
}

TCurveDataLock LockCurveDataForRepaint() {
    TCurveDataLock lock(curveDataMutex(), std::try_to_lock);
    if (lock.owns_lock()) return lock;
    ++curveDataWaiters;
    lock.try_lock_for(kRepaintCurveDataWait);
    --curveDataWaiters;
    return lock;
}

int CurveDataWaiters() {
    return curveDataWaiters.load();
}

void HandCurveDataToWaiters() {
    const auto until = std::chrono::steady_clock::now() + kLongestHandOver;
    while (curveDataWaiters.load() > 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

}  // namespace qor
