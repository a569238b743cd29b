/*
 * Forwards the data layer's signal group calls to one process-wide hooks pointer, and drops them
 * while it is null.
 */
#include "datasources/SignalGroupHooks.h"

#include <atomic>

namespace qor {

namespace {
std::atomic<SignalGroupHooks*>& hooksSetting() {
    static std::atomic<SignalGroupHooks*> hooks{nullptr};
    return hooks;
}
}  // namespace

void SetSignalGroupHooks(SignalGroupHooks* hooks) {
    hooksSetting().store(hooks);
}

bool SignalGroupHooksInstalled() {
    return hooksSetting().load() != nullptr;
}

void ResetSignalGroups() {
    // The pointer is loaded once, so a concurrent store cannot make it null between test and call.
    if (SignalGroupHooks* hooks = hooksSetting().load()) hooks->resetSignalGroups();
}

void BuildSignalGroups(int kind) {
    if (SignalGroupHooks* hooks = hooksSetting().load()) hooks->buildSignalGroups(kind);
}

void RefreshSignalTrees() {
    if (SignalGroupHooks* hooks = hooksSetting().load()) hooks->refreshSignalTrees();
}

}  // namespace qor
