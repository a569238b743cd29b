#include "datasources/PanelHooks.h"

#include <atomic>

namespace qor {

namespace {

std::atomic<CurvePanelHooks*>& InstalledHooks() {
    static std::atomic<CurvePanelHooks*> hooks{nullptr};
    return hooks;
}

}  // namespace

void SetCurvePanelHooks(CurvePanelHooks* hooks) {
    InstalledHooks().store(hooks);
}

CurvePanelHooks& CurvePanelHooksInUse() {
    static CurvePanelHooks none;
    CurvePanelHooks* hooks = InstalledHooks().load();
    return hooks != nullptr ? *hooks : none;
}

}  // namespace qor
