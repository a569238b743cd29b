#pragma once
// The threads that draw the curves of several areas at once. Each area draws into its own picture, so
// the areas of one refresh can be drawn side by side; everything around them (layout, scales, labels,
// windows) stays on the calling thread.
#include <cstdint>
#include <functional>

namespace qor {

// Threads a refresh may take for its areas: 0 lets the panel choose (one per core, at most
// kMaxAreaDrawThreads, and the calling thread alone for pictures of few samples); 1 draws every area on
// the calling thread, each area whole before the next (the plain road). Clamped to 0..kMaxAreaDrawThreads.
inline constexpr int kMaxAreaDrawThreads = 8;
void SetAreaDrawThreads(int threads);
int ChosenAreaDrawThreads();
// The threads to use for areas showing `samples` samples in all.
int AreaDrawThreadCount(int64_t samples);

// Runs task(0) .. task(count - 1) on up to `threads` threads, the calling one among them, and returns
// when all have ended. Tasks are handed out in order; the first exception a task throws is thrown again
// here after the others ended.
void RunAreaTasks(int count, int threads, const std::function<void(int)>& task);

// While one lives, RunAreaTasks runs every task on the calling thread: it hands nothing to the helpers and
// never waits for them. The window's turns hold one (the GUI part of an online refresh, the paint): the
// helpers draw the online refresh's areas meanwhile, and a thread that hands them work waits until they
// have woken, taken their part and left it — tens of milliseconds when a helper is kept from its core —
// where copying the panel's pictures alone takes a few milliseconds. Nests.
class TAreaTasksOnCallingThread {
public:
    TAreaTasksOnCallingThread();
    ~TAreaTasksOnCallingThread();
    TAreaTasksOnCallingThread(const TAreaTasksOnCallingThread&) = delete;
    TAreaTasksOnCallingThread& operator=(const TAreaTasksOnCallingThread&) = delete;
};

// Whether a TAreaTasksOnCallingThread lives on this thread.
bool AreaTasksRunAlone();

// While one lives, the work is handed out several times in quick succession (a refresh of one area on all
// threads: its plot's fill, its curves, their strokes, its kept picture, the composed panel): a helper that
// ends its part looks for the next tasks for a short while before it sleeps, instead of being woken late
// and leaving its share to the calling thread. Not for refreshes of many areas: there the areas keep the
// threads busy, and helpers that look on take cores from the calling thread's own work.
class TAreaTaskBurst {
public:
    explicit TAreaTaskBurst(bool on);
    ~TAreaTaskBurst();
    TAreaTaskBurst(const TAreaTaskBurst&) = delete;
    TAreaTaskBurst& operator=(const TAreaTaskBurst&) = delete;

private:
    bool on_;
};

}  // namespace qor
