#include "datasources/ChannelAlarmHook.h"

#include <atomic>

namespace qor {

namespace {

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

}  // namespace qor
