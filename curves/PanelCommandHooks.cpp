#include "curves/PanelCommandHooks.h"

#include <algorithm>

#include "datasources/OnlineState.h"
#include "model/CurveModel.h"

namespace qor {

TPanelCommandHooks PanelCommands;
bool PlayTimerEnabled = false;

void SetPlayTimerEnabled(bool on) {
    PlayTimerEnabled = on;
    if (PanelCommands.SetPlayTimer) PanelCommands.SetPlayTimer(on);
}

void RequestAllRefresh() {
    if (PanelCommands.AllRefresh) PanelCommands.AllRefresh();
}

void RequestComposeView(bool toNavigator) {
    if (PanelCommands.ComposeView) PanelCommands.ComposeView(toNavigator);
}

void RequestHighlightSelectedArea() {
    if (PanelCommands.HighlightSelectedArea) PanelCommands.HighlightSelectedArea();
}

void ComputeTransformsUpTo(int last) {
    if (!PanelCommands.ComputeAreaTransforms) return;
    last = std::clamp(last, 0, kAreaCount);
    // The areas' spectra and derived series are computed anew with the curve data held, whichever command
    // asks (a time base, a zoom, a move of the mouse): the live drawing computes and draws them on its thread.
    const TCurveDataLock lock = LockCurveData();
    for (int area = 1; area <= last; ++area) PanelCommands.ComputeAreaTransforms(area);
}

}  // namespace qor
