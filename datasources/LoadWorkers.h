#pragma once
// The worker threads of one curve load. A load hands them its work in rounds: a round is a count of tasks
// that the workers and the calling thread take one after another until none is left; the call returns
// when every task of the round has ended. The threads start with the first round that has more than one
// task, live until the object ends and wait between rounds, so that a load that reads its files in many
// short rounds starts its threads once. Without extra threads (or when none can be started) the calling
// thread runs every task itself.
//
// A round may be given a call for the waiting caller: the calling thread then takes no task of its own
// (one more worker takes its share) and makes the call every few milliseconds until the round is done,
// with the count of tasks ended so far, and once more with all of them when it is. A load on the window's
// thread keeps the window answering so.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qor {

class TLoadWorkers {
public:
    // `threads` counts the calling thread: 1 runs every round on it alone.
    explicit TLoadWorkers(int threads);
    ~TLoadWorkers();
    TLoadWorkers(const TLoadWorkers&) = delete;
    TLoadWorkers& operator=(const TLoadWorkers&) = delete;

    int threads() const { return threads_; }

    // Runs task(0) .. task(count - 1), each once, on the workers and the calling thread. A task must not
    // throw (each catches what it must keep for its caller).
    void run(size_t count, const std::function<void(size_t)>& task);
    // The same with the caller waiting: waiting(tasks ended) runs on the calling thread while the workers
    // do the round (with a single thread the calling thread runs the tasks and calls it between them).
    void run(size_t count, const std::function<void(size_t)>& task,
             const std::function<void(size_t)>& waiting);

private:
    // At least `count` workers (those that can be started).
    void start(int count);
    void serve();
    // Takes tasks of the current round until none is left; the lock is held on entry and on return.
    void takeTasks(std::unique_lock<std::mutex>& lock);

    const int threads_;
    std::vector<std::thread> workers_;
    std::mutex lock_;
    std::condition_variable roundReady_;
    std::condition_variable roundDone_;
    const std::function<void(size_t)>* task_ = nullptr;
    size_t count_ = 0;
    size_t next_ = 0;
    size_t running_ = 0;
    size_t ended_ = 0;
    unsigned long round_ = 0;
    bool stopping_ = false;
};

}  // namespace qor
