#pragma once
// What the online read cycle (online/) and the curve panel's online mode (curves/) share: the span of live
// history kept per curve buffer, the server clock offset, and the lock that guards the curve buffers while
// monitoring runs.
//
// The curve data lock: while monitoring runs, the read cycle appends to the curve buffers on a worker
// thread and the online refresh draws them there too, while the GUI thread may lay out, compose or answer
// the mouse. Every one of them holds LockCurveData() while it changes or reads the sample arrays, the
// buffer headers, the view and data range or the area pictures, so that no vector is checked on one
// thread and changed on another meanwhile. The lock is recursive (a refresh may call another that locks).
// Worker threads never wait for the GUI thread while they hold it.
#include <atomic>
#include <mutex>

namespace qor {

// Span of live history kept per curve buffer, ms ("Online time" of the statistics settings, 600000 at start;
// 60000 after switch-on with a high-rate packet connection).
extern std::atomic<double> OnlineTimeSpan;
// Server clock minus local clock, days: read from the server's clock file at the online start, steered by
// the read cycle in steps of 0.5 s.
extern std::atomic<double> ServerClockOffset;

using TCurveDataLock = std::unique_lock<std::recursive_mutex>;
TCurveDataLock LockCurveData();
// Between two steps of a long piece of work that takes the lock step by step (the online refresh's areas),
// with the lock given up: lets the threads that wait for it take it first (a thread that lets go of a
// mutex and takes it again at once would otherwise take it before a waiter wakes). Waits for them 2 ms at
// most: the caller must not hold the lock here.
void HandCurveDataToWaiters();
// The threads waiting in LockCurveData now.
int CurveDataWaiters();

}  // namespace qor
