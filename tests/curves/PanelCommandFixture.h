#pragma once
// Fixture of the command and gesture tests: a fresh model and panel state, the command hooks answered by
// the plain layout (no window), refreshes counted and message boxes recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelTestModel.h"
#include "curves/PanelCommandHooks.h"
#include "curves/commands/AreaSlots.h"
#include "curves/commands/PanelMouseGestures.h"
#include "curves/commands/PanelPlayback.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/AreaLegends.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/PickedHighlight.h"
#include "curves/statistics/Cursors.h"
#include "curves/statistics/StatGridRows.h"
#include "curves/statistics/ValueReadouts.h"
#include "model/Systems.h"
#include "model/UnitLang.h"

namespace qortest {

class PanelCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetPanelModel();
        qor::InitLanguageTexts();
        qor::ResetScaleCommandState();
        qor::ResetPlaybackState();
        qor::ResetAreaSlotState();
        qor::ResetMouseGestureState();
        qor::ResetCursorState();
        qor::ResetReadoutState();
        qor::ResetStatGridState();
        qor::HighlightArea = 0;
        qor::PanelCommands = {};
        qor::PanelPointer = {};
        qor::PanelCommands.AllRefresh = [this] {
            ++refreshes;
            if (!layoutOnRefresh) return;
            qor::LayoutPanel(frame);
            for (int area = 1; area <= qor::AreaCount; ++area) qor::ComputeLegendRows(area);
        };
        qor::PanelCommands.ShowMessage = [this](const std::string& text) { messages.push_back(text); };
        qor::PanelCommands.SetPlayTimer = [this](bool on) { timerOn = on; };
    }
    void TearDown() override {
        qor::PanelCommands = {};
        qor::PanelPointer = {};
    }
    // Lays the panel out as a refresh does.
    void layout() {
        qor::LayoutPanel(frame);
        for (int area = 1; area <= qor::AreaCount; ++area) qor::ComputeLegendRows(area);
    }

    qor::TFrameSize frame{900, 600, 600};
    bool layoutOnRefresh = true;  // false: a refresh is only counted and PlotWidth stays as the test sets it
    int refreshes = 0;
    bool timerOn = false;
    std::vector<std::string> messages;
};

inline std::vector<float> ramp(int count) {
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i) / count;
    return values;
}

// Names of the curves of an area in row order, for comparing arrangements.
inline std::vector<std::string> rowNames(int area) {
    std::vector<std::string> names;
    for (int slot = 1; slot <= qor::kSlotsPerArea; ++slot)
        if (qor::IsCurveSlotUsed(qor::CurveSlots[area][slot]))
            names.push_back(qor::CurveSlots[area][slot].Name.str());
    return names;
}

}  // namespace qortest
