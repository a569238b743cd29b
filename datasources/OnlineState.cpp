#include "datasources/OnlineState.h"

#include <chrono>
#include <thread>
#include <vector>

namespace qor {

std::atomic<double> OnlineTimeSpan{600000.0};
std::atomic<double> ServerClockOffset{0.0};

namespace {

std::recursive_mutex& curveDataMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

// Threads waiting in LockCurveData.
std::atomic<int> curveDataWaiters{0};

constexpr auto kLongestHandOver = std::chrono::milliseconds(2);

// The levels of the lock that the work on this thread registered, outermost first.
thread_local std::vector<TCurveDataLock*> registeredTurns;

}  // namespace

TCurveDataLock LockCurveData() {
    TCurveDataLock lock(curveDataMutex(), std::try_to_lock);
    if (lock.owns_lock()) return lock;
    ++curveDataWaiters;
    lock.lock();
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

TCurveDataTurns::TCurveDataTurns(TCurveDataLock& lock) {
    registeredTurns.push_back(&lock);
}

TCurveDataTurns::~TCurveDataTurns() {
    registeredTurns.pop_back();
}

bool LetCurveDataWaitersIn() {
    if (curveDataWaiters.load() == 0 || registeredTurns.empty()) return false;
    std::vector<TCurveDataLock*> released;
    for (auto level = registeredTurns.rbegin(); level != registeredTurns.rend(); ++level)
        if ((*level)->owns_lock()) {
            (*level)->unlock();
            released.push_back(*level);
        }
    HandCurveDataToWaiters();
    for (auto level = released.rbegin(); level != released.rend(); ++level) (*level)->lock();
    return true;
}

}  // namespace qor
