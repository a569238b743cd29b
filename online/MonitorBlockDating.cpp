/*
 * Dates a new block by how much longer it waited than the quickest read so far, held between two
 * looks.
 */
#include "online/MonitorBlockDating.h"

#include <algorithm>

namespace qor {

TMonitorBlockDating::TPassed TMonitorBlockDating::Date(TPassed lookAt, TFileTime writtenAt) {
    const std::chrono::nanoseconds delay = lookAt.time_since_epoch() - writtenAt;
    shortestDelay_ = shortestDelay_ ? std::min(*shortestDelay_, delay) : delay;
    const std::optional<TPassed> lookBefore = lastLook_;
    lastLook_ = lookAt;
    if (!lookBefore || *lookBefore >= lookAt) return lookAt;
    // With a shortest delay of 5 s and one of 7 s now, the block is dated 2 s back.
    const auto waited = std::chrono::duration_cast<TPassed::duration>(delay - *shortestDelay_);
    return std::clamp(lookAt - waited, *lookBefore, lookAt);
}

void TMonitorBlockDating::Forget() {
    lastLook_.reset();
    shortestDelay_.reset();
}

}  // namespace qor
