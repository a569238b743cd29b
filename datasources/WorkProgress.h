#pragma once
// The advance of a long piece of work that runs off the GUI thread (an import, a long-term build), and the
// user's wish to stop it. The work sets its total and adds what it has done; the window that waits for it
// shows percent() and calls cancel(). Every member may be used from any thread.
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace qor {

class TWorkProgress {
public:
    void setTotal(uint64_t total) {
        done_ = 0;
        total_ = total;
    }
    void advance(uint64_t amount = 1) { done_ += amount; }
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }
    // 0..100; 0 while no total is known.
    int percent() const {
        const uint64_t total = total_;
        if (total == 0) return 0;
        return static_cast<int>(std::min<uint64_t>(done_, total) * 100 / total);
    }

private:
    std::atomic<uint64_t> total_{0};
    std::atomic<uint64_t> done_{0};
    std::atomic<bool> cancelled_{false};
};

}  // namespace qor
