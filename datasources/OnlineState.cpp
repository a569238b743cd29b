#include "datasources/OnlineState.h"

namespace qor {

std::atomic<double> OnlineTimeSpan{600000.0};
std::atomic<double> ServerClockOffset{0.0};

namespace {

std::mutex& nameMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string monitorDataFileName;

std::recursive_mutex& curveDataMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

std::string MonitorDataFileNameNow() {
    std::lock_guard lock(nameMutex());
    return monitorDataFileName;
}

void SetMonitorDataFileName(const std::string& name) {
    std::lock_guard lock(nameMutex());
    monitorDataFileName = name;
}

TCurveDataLock LockCurveData() {
    return TCurveDataLock(curveDataMutex());
}

}  // namespace qor
