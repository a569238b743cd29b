#include "model/ConditionLog.h"

#include "model/LogWriter.h"

namespace qor {

bool TConditionLog::report(const std::string& key, int32_t code, const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        if (!standing_.insert(key).second) return false;
        count_ = standing_.size();
    }
    WriteLogLine(true, tag_, code, text);
    return true;
}

void TConditionLog::clear(const std::string& key) {
    if (!any()) return;
    std::lock_guard lock(mutex_);
    standing_.erase(key);
    count_ = standing_.size();
}

void TConditionLog::clearAll() {
    std::lock_guard lock(mutex_);
    standing_.clear();
    count_ = 0;
}

}  // namespace qor
