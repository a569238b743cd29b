#pragma once
// Log lines for conditions that rounds of a worker find again and again (a ring that cannot be read, a
// channel outside its frame): a condition is logged when it begins, not on every round that still finds it;
// once it is over (clear), its return is logged again. A condition that comes and goes from round to round
// (bytes that are no frames, found in one round and not in the next) is one episode: settle ends it only
// after it was not found for a while. Safe on any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qor {

class TConditionLog {
public:
    explicit TConditionLog(std::string tag) : tag_(std::move(tag)) {}
    // Logs the text unless the key's condition stands already; true when it logged.
    bool report(const std::string& key, int32_t code, const std::string& text);
    // The key's condition is over. Cheap while no condition stands at all.
    void clear(const std::string& key);
    // The key's condition is over once it was not reported for `quiet`.
    void settle(const std::string& key, std::chrono::steady_clock::duration quiet);
    bool any() const { return count_.load(std::memory_order_relaxed) > 0; }
    void clearAll();

private:
    std::string tag_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::chrono::steady_clock::time_point> standing_;  // last reported
    std::atomic<size_t> count_{0};
};

}  // namespace qor
