#include "datasources/OnlineState.h"

namespace qor {

std::atomic<double> OnlineTimeSpan{600000.0};
std::atomic<double> ServerClockOffset{0.0};

namespace {

std::recursive_mutex& curveDataMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

TCurveDataLock LockCurveData() {
    return TCurveDataLock(curveDataMutex());
}

}  // namespace qor
