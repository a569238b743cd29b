/*
 * Turns the nested stretches of a load into one progress value from 0 to 1 and passes it to the
 * installed hook. The chain of stretches, the hook in use and the value told last are
 * thread-local, so loads on different threads do not mix their progress; the installed hooks,
 * under a mutex, and the atomic cancel flag are shared by all threads. Stretches must end in the
 * reverse order of their start, since each puts the one around it back as innermost.
 */
#include "datasources/LoadProgress.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace qor {

namespace {

std::mutex hookLock;
std::shared_ptr<const TLoadProgressHook> installedHook;
std::shared_ptr<const std::function<void()>> arrivedHook;
std::atomic<bool> cancelRequested{false};

std::shared_ptr<const TLoadProgressHook> hook() {
    const std::lock_guard<std::mutex> guard(hookLock);
    return installedHook;
}

// The load of this thread: its innermost stretch, the hook it started with and the progress told last.
thread_local const TLoadStretch* innermost = nullptr;
thread_local std::shared_ptr<const TLoadProgressHook> loadHook;
thread_local double lastDone = 0;

void tell(double done) {
    lastDone = done;
    if (loadHook && loadHook->Progressed) loadHook->Progressed(done);
}

}  // namespace

void SetArrivedCurvesHook(std::function<void()> newHook) {
    auto shared = newHook ? std::make_shared<const std::function<void()>>(std::move(newHook)) : nullptr;
    const std::lock_guard<std::mutex> guard(hookLock);
    arrivedHook = std::move(shared);
}

void SetLoadProgressHook(TLoadProgressHook newHook) {
    auto shared = std::make_shared<const TLoadProgressHook>(std::move(newHook));
    const std::lock_guard<std::mutex> guard(hookLock);
    installedHook = std::move(shared);
}

TLoadStretch::TLoadStretch(double from, double to) : outer_(innermost) {
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, from, 1.0);
    if (outer_ == nullptr) {
        from_ = from;
        to_ = to;
        // Held until the outermost stretch ends, so a hook installed meanwhile serves only from
        // the next load and the one in use stays alive.
        loadHook = hook();
        lastDone = 0;
        cancelRequested = false;
        if (loadHook && loadHook->Started) loadHook->Started();
    } else {
        const double span = outer_->to_ - outer_->from_;
        from_ = outer_->from_ + span * from;
        to_ = outer_->from_ + span * to;
    }
    innermost = this;
    Report(0);
}

TLoadStretch::~TLoadStretch() {
    Report(1);
    innermost = outer_;
    if (outer_ != nullptr) return;
    if (loadHook && loadHook->Finished) loadHook->Finished();
    loadHook.reset();
}

void TLoadStretch::Report(double fraction) const {
    // Progress only grows: a stretch that starts below what an earlier one reached does not set it back.
    tell(std::max(lastDone, from_ + (to_ - from_) * std::clamp(fraction, 0.0, 1.0)));
}

void ReportLoadProgress(double fraction) {
    if (innermost != nullptr) innermost->Report(fraction);
}

bool LoadProgressWanted() {
    return innermost != nullptr && loadHook && loadHook->Progressed;
}

void KeepLoadResponsive() {
    if (innermost != nullptr) tell(lastDone);
}

void CancelLoad() {
    cancelRequested = true;
}

bool LoadCancelled() {
    return cancelRequested.load();
}

namespace {
thread_local int loadWorkScopes = 0;
thread_local std::atomic<size_t>* loadWorkSteps = nullptr;
}  // namespace

TLoadWorkScope::TLoadWorkScope(std::atomic<size_t>* steps) : outerSteps_(loadWorkSteps) {
    ++loadWorkScopes;
    // Without a counter of its own, an inner scope goes on counting into that of the scope around
    // it.
    if (steps != nullptr) loadWorkSteps = steps;
}

TLoadWorkScope::~TLoadWorkScope() {
    --loadWorkScopes;
    loadWorkSteps = outerSteps_;
}

bool LoadWorkStep() {
    if (loadWorkSteps != nullptr) loadWorkSteps->fetch_add(1, std::memory_order_relaxed);
    return (innermost != nullptr || loadWorkScopes > 0) && cancelRequested.load();
}

void ShowArrivedCurves() {
    if (!LoadProgressWanted()) return;
    std::shared_ptr<const std::function<void()>> arrived;
    {
        // Only the pointer is copied under the lock; the hook runs without it and may therefore
        // install another hook without a deadlock.
        const std::lock_guard<std::mutex> guard(hookLock);
        arrived = arrivedHook;
    }
    if (arrived) (*arrived)();
}

}  // namespace qor
