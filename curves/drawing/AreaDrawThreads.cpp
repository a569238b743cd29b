#include "curves/drawing/AreaDrawThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qor {

namespace {

std::atomic<int> chosenThreads{0};

// Below this many samples a refresh is quicker than starting a thread.
constexpr int64_t kSamplesPerExtraThread = 1'000'000;

}  // namespace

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
    std::atomic<int> next{0};
    std::mutex failureLock;
    std::exception_ptr failure;
    const auto work = [&] {
        for (int k = next++; k < count; k = next++) {
            try {
                task(k);
            } catch (...) {
                const std::lock_guard lock(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const int wanted = std::min(count, std::max(threads, 1)) - 1;
    try {
        for (int k = 0; k < wanted; ++k) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No further thread to be had: those started and this one share the tasks.
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace qor
