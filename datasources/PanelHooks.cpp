/*
 * Keeps the installed hooks behind one atomic pointer.
 */
#include "datasources/PanelHooks.h"

#include <atomic>

namespace qor {

namespace {

std::atomic<CurvePanelHooks*>& InstalledPanelHooks() {
    static std::atomic<CurvePanelHooks*> hooks{nullptr};
    return hooks;
}

}  // namespace

void SetCurvePanelHooks(CurvePanelHooks* hooks) {
    InstalledPanelHooks().store(hooks);
}

CurvePanelHooks& CurvePanelHooksInUse() {
    static CurvePanelHooks none;
    // Loaded once, so that the null test and the dereference see the same pointer while another
    // thread installs.
    CurvePanelHooks* hooks = InstalledPanelHooks().load();
    return hooks != nullptr ? *hooks : none;
}

}  // namespace qor
