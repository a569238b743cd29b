#include "curves/drawing/AreaDrawThreads.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qor {

namespace {

std::atomic<int> chosenThreads{0};
// Bursts alive (TAreaTaskBurst), and how long a helper looks for further tasks within one.
std::atomic<int> openBursts{0};
constexpr std::chrono::microseconds kBurstLook{400};
// TAreaTasksOnCallingThread scopes alive on this thread.
thread_local int tasksOnCallingThread = 0;

// Below this many samples a refresh is quicker than starting a thread.
constexpr int64_t kSamplesPerExtraThread = 1'000'000;

// One call's tasks, handed out in order to the calling thread and the helpers that join it.
struct TAreaTaskJob {
    TAreaTaskJob(const std::function<void(int)>& task, int count, int helpers)
        : Task(task), Count(count), Helpers(helpers) {}

    // Takes tasks until none is left; the first exception is kept.
    void work() {
        for (int k = Next++; k < Count; k = Next++) {
            try {
                Task(k);
            } catch (...) {
                const std::lock_guard lock(FailureLock);
                if (!Failure) Failure = std::current_exception();
            }
        }
    }

    const std::function<void(int)>& Task;
    const int Count;
    const int Helpers;  // helpers that may join at most
    std::atomic<int> Next{0};
    // Helpers that joined, and those of them that left again; under the pool's lock.
    int Joined = 0;
    int Left = 0;
    std::mutex FailureLock;
    std::exception_ptr Failure;
};

// Helper threads kept from call to call: a refresh hands out work several times, and starting threads for
// each of them cost more than the work on a busy machine (every started thread must also run to end
// before the call may return). A helper that wakes late finds the tasks taken and goes back to sleep;
// the caller waits only for helpers that joined its tasks.
class TAreaTaskPool {
public:
    TAreaTaskPool() = default;
    TAreaTaskPool(const TAreaTaskPool&) = delete;
    TAreaTaskPool& operator=(const TAreaTaskPool&) = delete;
    ~TAreaTaskPool() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& helper : helpers_) helper.join();
    }

    void run(TAreaTaskJob& job) {
        {
            const std::lock_guard lock(mutex_);
            try {
                while (static_cast<int>(helpers_.size()) < std::min(job.Helpers, kMaxAreaDrawThreads - 1))
                    helpers_.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // No further thread to be had: those there and the caller share the tasks.
            }
            open_.push_back(&job);
            openJobs_.fetch_add(1, std::memory_order_release);
        }
        wake_.notify_all();
        job.work();
        std::unique_lock lock(mutex_);
        open_.erase(std::find(open_.begin(), open_.end(), &job));
        openJobs_.fetch_sub(1, std::memory_order_relaxed);
        left_.wait(lock, [&job] { return job.Left == job.Joined; });
    }

private:
    TAreaTaskJob* openJob() const {
        for (TAreaTaskJob* job : open_)
            if (job->Joined < job->Helpers && job->Next.load() < job->Count) return job;
        return nullptr;
    }

    void serve() {
        // Named for what it does: a thread takes the name of the one that started it.
        pthread_setname_np(pthread_self(), "qor-area-tasks");
        std::unique_lock lock(mutex_);
        for (;;) {
            // The job is kept as the wait found it: the tasks are taken without the lock, so a second
            // look could find none left and no job open.
            TAreaTaskJob* found = nullptr;
            wake_.wait(lock, [this, &found] { return stopping_ || (found = openJob()) != nullptr; });
            if (stopping_) return;
            TAreaTaskJob& job = *found;
            ++job.Joined;
            lock.unlock();
            job.work();
            lock.lock();
            ++job.Left;
            left_.notify_all();
            if (openBursts.load(std::memory_order_relaxed) > 0) lookForNextJob(lock);
        }
    }

    // Within a burst: waits without the lock until a job is open, the burst ends or the look's time is up.
    void lookForNextJob(std::unique_lock<std::mutex>& lock) {
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + kBurstLook;
        for (int round = 1;; ++round) {
            if (openJobs_.load(std::memory_order_acquire) > 0 ||
                openBursts.load(std::memory_order_relaxed) == 0)
                break;
            if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
            std::this_thread::yield();
        }
        lock.lock();
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable left_;
    std::vector<TAreaTaskJob*> open_;
    std::atomic<int> openJobs_{0};  // open_.size(), for helpers that look without the lock
    std::vector<std::thread> helpers_;
    bool stopping_ = false;
};

TAreaTaskPool& taskPool() {
    static TAreaTaskPool pool;
    return pool;
}

}  // namespace

TAreaTasksOnCallingThread::TAreaTasksOnCallingThread() {
    ++tasksOnCallingThread;
}

TAreaTasksOnCallingThread::~TAreaTasksOnCallingThread() {
    --tasksOnCallingThread;
}

bool AreaTasksRunAlone() {
    return tasksOnCallingThread > 0;
}

TAreaTaskBurst::TAreaTaskBurst(bool on) : on_(on) {
    if (on_) openBursts.fetch_add(1, std::memory_order_relaxed);
}

TAreaTaskBurst::~TAreaTaskBurst() {
    if (on_) openBursts.fetch_sub(1, std::memory_order_relaxed);
}

void SetAreaDrawThreads(int threads) {
    chosenThreads = std::clamp(threads, 0, kMaxAreaDrawThreads);
}

int ChosenAreaDrawThreads() {
    return chosenThreads.load();
}

int AreaDrawThreadCount(int64_t samples) {
    const int chosen = chosenThreads.load();
    if (chosen > 0) return chosen;
    const int cores =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxAreaDrawThreads);
    const int64_t worthwhile = 1 + std::max<int64_t>(samples, 0) / kSamplesPerExtraThread;
    return static_cast<int>(std::min<int64_t>(cores, worthwhile));
}

void RunAreaTasks(int count, int threads, const std::function<void(int)>& task) {
    TAreaTaskJob job(task, count, std::min(count, std::max(threads, 1)) - 1);
    if (job.Helpers > 0 && tasksOnCallingThread == 0)
        taskPool().run(job);
    else
        job.work();
    if (job.Failure) std::rethrow_exception(job.Failure);
}

}  // namespace qor
