#include "curves/PanelCommandHooks.h"

#include <algorithm>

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
    for (int area = 1; area <= last; ++area) PanelCommands.ComputeAreaTransforms(area);
}

}  // namespace qor
