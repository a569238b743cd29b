#pragma once
// The online poll thread: every 50 ms, while the shared-memory copy does not feed the cycle, a read cycle
// (at most one per 0.3 s, while monitoring runs and the view moves or reading on pause is wanted) and the
// view refresh. While monitoring is off the thread is held at a gate (a condition variable) between two
// rounds, never inside a read or a refresh; switch on releases it.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qor {

class TOnlinePollThread {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRound{50};
    static constexpr std::chrono::milliseconds kReadInterval{300};

    ~TOnlinePollThread();
    // Starts the thread once (held); later calls do nothing.
    void Start();
    // Lets the rounds run (monitoring on).
    void Release();
    // Holds the thread at its gate and returns once the round in progress has ended (monitoring off).
    void Hold();
    // Sets StopOnlinePoll, wakes the thread and joins it; a later Start begins a new, held thread.
    void Stop();
    bool Started() const { return thread_.joinable(); }
    // Rounds run so far (for tests).
    long Rounds() const;

    // One round without its sleep; `lastRead` is when the last read cycle started.
    static void Round(TClock::time_point& lastRead);

private:
    void run();
    mutable std::mutex mutex_;
    std::condition_variable gate_;
    bool held_ = true;
    bool inRound_ = false;
    bool stop_ = false;
    long rounds_ = 0;
    std::thread thread_;
};

// The program's one poll thread.
TOnlinePollThread& OnlinePollThread();

}  // namespace qor
