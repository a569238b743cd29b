#pragma once
// The tests' one way to wait: for an event, with a bound generous enough for a loaded machine, ending as soon
// as the event comes; and, where a test names a period itself, for that period to pass while a condition
// holds (an event that must not come early). The scan of the tests (tests/model/TestWaitScanTest.cpp)
// fails on a wait that goes around these or gives an event a bound below the floor.
#include <chrono>
#include <functional>

namespace qortest {

// The least bound a test gives an event, in milliseconds. CI runs the tests two at a time on two cores,
// also under AddressSanitizer and ThreadSanitizer (three to fifteen times slower), while other builds may
// load the machine; there a thread that an idle machine starts in a millisecond has waited several seconds
// for a core, and a simulator's start or a window's first paint more than ten. A bound costs nothing
// while the event comes, so it is set far above what the slowest pass has been seen to need.
constexpr int kWaitFloorMs = 30000;
// The bound of a wait that names none.
constexpr int kWaitBoundMs = 60000;

// Waits until `condition` holds and returns true at once then; false when `boundMs` passed first (0: looks
// once without waiting). On the application's thread it handles the Qt events meanwhile, so that timers,
// sockets, queued calls and windows go on; another thread (a test's worker) only waits.
bool WaitFor(const std::function<bool()>& condition, int boundMs = kWaitBoundMs);

// True when `condition` held throughout the `periodMs` that follow `since` (a period the test names: an
// event that must not come early, a stream that must stay silent); false as soon as it fails within the
// period. Handles the Qt events meanwhile, as WaitFor does. A failure counts only when the clock, read after
// the condition, still showed less than the period, so a stalled test thread never makes an event look
// early; `since` is the moment the period starts from (the start of the work that must not be early).
bool HoldsFor(const std::function<bool()>& condition, int periodMs,
              std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now());

// Lets `periodMs` pass, handling the Qt events meanwhile: for a period the test names (the time a timer
// must run, the span a stream must cover), never for an event, which WaitFor waits for.
void LetTimePass(int periodMs);

}  // namespace qortest
