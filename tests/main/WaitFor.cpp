#include "main/WaitFor.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <thread>

namespace qortest {
namespace {

using WaitClock = std::chrono::steady_clock;

// One slice of a wait: the events that came on the application's thread, then a short sleep.
void WaitSlice() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (application != nullptr && QThread::currentThread() == application->thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

}  // namespace

bool WaitFor(const std::function<bool()>& condition, int boundMs) {
    const auto end = WaitClock::now() + std::chrono::milliseconds(boundMs);
    for (;;) {
        if (condition()) return true;
        if (WaitClock::now() >= end) return condition();
        WaitSlice();
    }
}

bool HoldsFor(const std::function<bool()>& condition, int periodMs, WaitClock::time_point since) {
    const auto end = since + std::chrono::milliseconds(periodMs);
    for (;;) {
        // The condition first, the clock after: a failure seen before the end happened before it.
        const bool holds = condition();
        if (WaitClock::now() >= end) return true;
        if (!holds) return false;
        WaitSlice();
    }
}

void LetTimePass(int periodMs) {
    const auto end = WaitClock::now() + std::chrono::milliseconds(periodMs);
    while (WaitClock::now() < end) WaitSlice();
}

}  // namespace qortest
