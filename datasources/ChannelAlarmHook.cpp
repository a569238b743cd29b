/*
 * Holds one process-wide hook pointer and hands each collector's gathered samples to the hook
 * installed at that moment.
 */
#include "datasources/ChannelAlarmHook.h"

#include <atomic>

namespace qor {

namespace {

// A function-local static is ready at its first use, even during another file's static
// initialisation.
std::atomic<ChannelAlarmHook*>& InstalledHook() {
    static std::atomic<ChannelAlarmHook*> hook{nullptr};
    return hook;
}

}  // namespace

void SetChannelAlarmHook(ChannelAlarmHook* hook) {
    InstalledHook().store(hook);
}

ChannelAlarmHook& ChannelAlarmHookInUse() {
    static ChannelAlarmHook none;
    ChannelAlarmHook* hook = InstalledHook().load();
    return hook != nullptr ? *hook : none;
}

void TCurveAlarmSamples::check() {
    if (count_ == 0) return;
    const size_t count = count_;
    count_ = 0;
    ChannelAlarmHookInUse().checkChannelAlarms(area_, slot_, std::span(samples_.data(), count));
}

}  // namespace qor
