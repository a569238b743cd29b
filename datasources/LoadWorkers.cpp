/*
 * Runs numbered tasks on worker threads that sleep between rounds. A call of run() publishes a
 * round under the lock and wakes the workers; each draws the next index under the lock and runs
 * the task without it. The call returns once the indices are all drawn and no task is running.
 */
#include "datasources/LoadWorkers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace qor {

TLoadWorkers::TLoadWorkers(int threads) : threads_(std::max(threads, 1)) {}

TLoadWorkers::~TLoadWorkers() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    roundReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void TLoadWorkers::start(int count) {
    try {
        while (static_cast<int>(workers_.size()) < count) workers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // No further thread to be had: those started (and the calling thread) share the tasks.
    }
}

void TLoadWorkers::run(size_t count, const std::function<void(size_t)>& task) {
    run(count, task, {});
}

void TLoadWorkers::run(size_t count, const std::function<void(size_t)>& task,
                       const std::function<void(size_t)>& waiting) {
    if (count == 0) return;
    if (threads_ == 1 || (count == 1 && !waiting)) {
        for (size_t k = 0; k < count; ++k) {
            task(k);
            if (waiting) waiting(k + 1);
        }
        return;
    }
    // With four threads, a round with a waiting callback asks for four workers, as the caller only
    // waits and reports; without one it asks for three and the caller takes tasks too.
    start(waiting ? threads_ : threads_ - 1);
    std::unique_lock<std::mutex> lock(lock_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    ended_ = 0;
    ++round_;
    roundReady_.notify_all();
    // The first test holds as soon as the last index is drawn. Since task_ points to the caller's
    // function, run() must also wait until no task is running.
    const auto done = [this] { return next_ >= count_ && running_ == 0; };
    if (waiting && !workers_.empty()) {
        constexpr auto kWaitingSlice = std::chrono::milliseconds(20);
        while (!roundDone_.wait_for(lock, kWaitingSlice, done)) {
            const size_t ended = ended_;
            lock.unlock();
            waiting(ended);
            lock.lock();
        }
        // The caller sees the round's end too, as on one thread, however soon the workers were done.
        const size_t ended = ended_;
        lock.unlock();
        waiting(ended);
        lock.lock();
    } else {
        takeTasks(lock);
        roundDone_.wait(lock, done);
    }
    task_ = nullptr;
    count_ = 0;
}

void TLoadWorkers::takeTasks(std::unique_lock<std::mutex>& lock) {
    while (task_ != nullptr && next_ < count_) {
        const size_t k = next_++;
        ++running_;
        const std::function<void(size_t)>& task = *task_;
        lock.unlock();
        task(k);
        lock.lock();
        --running_;
        ++ended_;
    }
    if (running_ == 0) roundDone_.notify_all();
}

void TLoadWorkers::serve() {
    std::unique_lock<std::mutex> lock(lock_);
    unsigned long seen = 0;
    for (;;) {
        roundReady_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        // A worker that wakes after its round is over finds task_ null and takes nothing; marking
        // the round as seen lets it sleep until the next.
        seen = round_;
        takeTasks(lock);
    }
}

}  // namespace qor
