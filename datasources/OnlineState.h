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
//
// The window's repaint of the live view (the GUI part of an online refresh, the panel's paint) is the one
// reader that waits for the curve data only a bounded time: what holds it is short as a rule (a read cycle,
// one area's drawing), but a holder that a busy machine took off its core, or the first cycle that gives
// every history its memory, may hold it longer than a window may stand still. Without the curve data in
// time the repaint keeps the picture shown last and asks again on the next tick; it never reads the curve
// data without the lock, so it shows whole cycles as every holder does.
#include <atomic>
#include <chrono>
#include <mutex>

namespace qor {

// Span of live history kept per curve buffer, ms ("Online time" of the statistics settings, 600000 at start;
// 60000 after switch-on with a high-rate packet connection).
extern std::atomic<double> OnlineTimeSpan;
// Server clock minus local clock, days: read from the server's clock file at the online start, steered by
// the read cycle in steps of 0.5 s.
extern std::atomic<double> ServerClockOffset;

// The lock's mutex: recursive, timed, and counting the holds of each thread (model/CurveDataHeld.h), so that
// a change of the buffers' arrays can tell whether its thread holds it.
class TCurveDataMutex {
public:
    void lock();
    bool try_lock();
    bool try_lock_for(std::chrono::milliseconds wait);
    void unlock();

private:
    std::recursive_timed_mutex mutex_;
};

using TCurveDataLock = std::unique_lock<TCurveDataMutex>;
TCurveDataLock LockCurveData();
// How long the window's repaint waits for the curve data, and when it asks again after it did not get it.
constexpr std::chrono::milliseconds kRepaintCurveDataWait{20};
constexpr std::chrono::milliseconds kRepaintRetry{50};
// The curve data for the window's repaint: owned when it came within kRepaintCurveDataWait (at once on a
// thread that holds it already), else not owned and the caller keeps its last picture.
TCurveDataLock LockCurveDataForRepaint();
// Between two steps of a long piece of work that takes the lock step by step (the online refresh's areas),
// with the lock given up: lets the threads that wait for it take it first (a thread that lets go of a
// mutex and takes it again at once would otherwise take it before a waiter wakes). Waits for them 2 ms at
// most: the caller must not hold the lock here.
void HandCurveDataToWaiters();
// The threads waiting in LockCurveData now.
int CurveDataWaiters();

// The one road by which a computation over the samples (an export, a compare set, the SPC, a fit, a search, a
// report) takes them: `take` copies what the computation needs, or computes its figures, with the curve data
// held, since a read cycle may append to the live curves meanwhile; the caller works on what it returned after
// the lock was let go. Nothing inside `take` waits for the user (a box is shown after, from what it returned).
// The readers it calls check the hold (ExpectCurveDataHeld), so that a walk of the program with monitoring
// on finds a taking without it.
template <typename TTake>
auto TakenWithCurveData(const TTake& take) {
    const TCurveDataLock lock = LockCurveData();
    return take();
}

}  // namespace qor
