#include "online/OnlinePollThread.h"

#include "datasources/CoordinationFlags.h"
#include "model/ServerFileMaps.h"
#include "online/OnlineCycle.h"
#include "online/RingSilence.h"
#include "online/ServerConfigWatch.h"

namespace qor {

TOnlinePollThread::~TOnlinePollThread() {
    Stop();
}

void TOnlinePollThread::Start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable()) return;
    // A new thread begins held and without the stop request of the last one: Stop also runs when no
    // thread is left to join (a second stop at window end), and a request kept from then would end the
    // next window's thread at its first round, so that monitoring never read again.
    stop_ = false;
    held_ = true;
    thread_ = std::thread([this] { run(); });
}

void TOnlinePollThread::Release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    gate_.notify_all();
}

void TOnlinePollThread::Hold() {
    std::unique_lock lock(mutex_);
    held_ = true;
    gate_.notify_all();
    gate_.wait(lock, [this] { return !inRound_; });
}

void TOnlinePollThread::Stop() {
    StopOnlinePoll = true;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    gate_.notify_all();
    if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return;
    thread_.join();
}

long TOnlinePollThread::Rounds() const {
    std::lock_guard lock(mutex_);
    return rounds_;
}

void TOnlinePollThread::Round(TClock::time_point& lastRead) {
    // A server started anew with another configuration: loaded again before its blocks are read with the
    // old one's periods (on either road; the ring road's objects may be the kept ones).
    if (MonitoringOn && ServerConfigChanged()) NotifyServerMapChange();
    const TClock::time_point now = TClock::now();
    if (RamOnlineActive) {
        // The rings feed the cycle, unless they fell silent while a server goes on writing the monitor
        // data file.
        if (!MonitoringOn || !HandBackWhenTheRingsFallSilent(now)) return;
    } else {
        ForgetRingSilence();
    }
    // The interval runs from the start of a read, not from its end. A read that waited long for the curve data
    // lock (a drawing held it, or the client was held) took the block it read from the file before that wait,
    // and the next round reads the file again at once. That is as it should be: the server rewrites its monitor
    // data file in place with each new block, and a block rewritten before it was read takes its frames with
    // it, so the block the file holds after the wait is read as soon as can be. Reading sooner loses nothing:
    // a block is taken once, by its counter (the same block read again is no new one), and dated from when the
    // file was written, not from when it was read. The interval only spares the machine reads while the client
    // keeps up.
    if (MonitoringOn && (!ViewPaused || OnlineRefreshPausing) && now - lastRead > kReadInterval &&
        !ServerConfigAwaitsLoad()) {
        lastRead = now;
        ReadOnlineData();
    }
    RefreshOnlineView();
}

void TOnlinePollThread::run() {
    TClock::time_point lastRead{};
    std::unique_lock lock(mutex_);
    while (true) {
        gate_.wait(lock, [this] { return stop_ || !held_; });
        if (stop_ || StopOnlinePoll) break;
        inRound_ = true;
        lock.unlock();
        Round(lastRead);
        lock.lock();
        inRound_ = false;
        ++rounds_;
        gate_.notify_all();
        if (gate_.wait_for(lock, kRound, [this] { return stop_; })) break;
    }
    inRound_ = false;
    gate_.notify_all();
}

TOnlinePollThread& OnlinePollThread() {
    static TOnlinePollThread thread;
    return thread;
}

}  // namespace qor
