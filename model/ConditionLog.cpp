/*
 * Keeps standing keys with their last report times in a map under one mutex, its size mirrored in
 * an atomic count that lets clear and settle return without locking.
 */
#include "model/ConditionLog.h"

#include "model/LogWriter.h"

namespace qor {

bool TConditionLog::report(const std::string& key, int32_t code, const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        const auto [entry, added] = standing_.try_emplace(key, std::chrono::steady_clock::now());
        if (!added) {
            // A repeat renews the time, so settle counts quiet from the latest report.
            entry->second = std::chrono::steady_clock::now();
            return false;
        }
        count_ = standing_.size();
    }
    // Written after the lock is released, so other threads need not wait for the log output.
    WriteLogLine(true, tag_, code, text);
    return true;
}

void TConditionLog::clear(const std::string& key) {
    if (!any()) return;
    std::lock_guard lock(mutex_);
    standing_.erase(key);
    count_ = standing_.size();
}

void TConditionLog::settle(const std::string& key, std::chrono::steady_clock::duration quiet) {
    if (!any()) return;
    std::lock_guard lock(mutex_);
    const auto entry = standing_.find(key);
    // With quiet at 5 s, a key reported 3 s ago stays; at exactly 5 s it goes.
    if (entry == standing_.end() || std::chrono::steady_clock::now() - entry->second < quiet) return;
    standing_.erase(entry);
    count_ = standing_.size();
}

void TConditionLog::clearAll() {
    std::lock_guard lock(mutex_);
    standing_.clear();
    count_ = 0;
}

}  // namespace qor
