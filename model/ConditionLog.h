#pragma once
// Log lines for conditions that rounds of a worker find again and again (a ring that cannot be read, a
// channel outside its frame): a condition is logged when it begins, not on every round that still finds it;
// once it is over (clear), its return is logged again. Safe on any thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_set>

namespace qor {

class TConditionLog {
public:
    explicit TConditionLog(std::string tag) : tag_(std::move(tag)) {}
    // Logs the text unless the key's condition stands already; true when it logged.
    bool report(const std::string& key, int32_t code, const std::string& text);
    // The key's condition is over. Cheap while no condition stands at all.
    void clear(const std::string& key);
    bool any() const { return count_.load(std::memory_order_relaxed) > 0; }
    void clearAll();

private:
    std::string tag_;
    std::mutex mutex_;
    std::unordered_set<std::string> standing_;
    std::atomic<size_t> count_{0};
};

}  // namespace qor
