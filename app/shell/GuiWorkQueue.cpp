/*
 * Passes work to the queue's own thread: Post appends it under the lock, and runPending takes the
 * whole batch and runs it with the lock released, so that a step may itself call Post.
 */
#include "app/shell/GuiWorkQueue.h"

#include <utility>

namespace qor {

void TGuiWorkQueue::Post(std::function<void()> work) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = pending_.empty();
        pending_.push_back(std::move(work));
    }
    // One call runs everything posted until then.
    if (first) QMetaObject::invokeMethod(this, "runPending", Qt::QueuedConnection);
}

void TGuiWorkQueue::runPending() {
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(pending_);
    }
    for (std::function<void()>& step : work) step();
}

}  // namespace qor
