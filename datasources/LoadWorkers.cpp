#include "datasources/LoadWorkers.h"

#include <algorithm>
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

void TLoadWorkers::start() {
    if (!workers_.empty()) return;
    try {
        for (int k = 1; k < threads_; ++k) workers_.emplace_back([this] { serve(); });
    } catch (const std::system_error&) {
        // No further thread to be had: those started and the calling thread share the tasks.
    }
}

void TLoadWorkers::run(size_t count, const std::function<void(size_t)>& task) {
    if (count == 0) return;
    if (threads_ == 1 || count == 1) {
        for (size_t k = 0; k < count; ++k) task(k);
        return;
    }
    start();
    std::unique_lock<std::mutex> lock(lock_);
    task_ = &task;
    count_ = count;
    next_ = 0;
    ++round_;
    roundReady_.notify_all();
    takeTasks(lock);
    roundDone_.wait(lock, [this] { return next_ >= count_ && running_ == 0; });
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
    }
    if (running_ == 0) roundDone_.notify_all();
}

void TLoadWorkers::serve() {
    std::unique_lock<std::mutex> lock(lock_);
    unsigned long seen = 0;
    for (;;) {
        roundReady_.wait(lock, [&] { return stopping_ || round_ != seen; });
        if (stopping_) return;
        seen = round_;
        takeTasks(lock);
    }
}

}  // namespace qor
