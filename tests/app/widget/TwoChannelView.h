#pragma once
// The view the window tests set up before a command: a simulation data file with two of its channels in the
// first two areas, as an analysis template and as the panel shows them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "app/SimulationDataFile.h"
#include "curves/PanelState.h"
#include "curves/commands/AreaSlots.h"
#include "curves/panel/PanelA.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/DataFileOpen.h"
#include "datasources/OpenedDataFiles.h"
#include "main/WaitFor.h"
#include "model/CurveModel.h"

namespace qortest::app {

// The second channel shown: one of the simulated connection's last channels.
constexpr int16_t kSecondShownChannel = 19;
constexpr std::pair<int16_t, int> kShownChannelAreas[] = {{2, 1}, {kSecondShownChannel, 2}};

// Writes an analysis template that shows the two channels, made while `dataFile` is open; the application's
// state is reset afterwards.
inline void writeTwoChannelTemplate(const std::string& dataFile, const std::filesystem::path& file) {
    ASSERT_TRUE(qor::OpenDataFiles(0, dataFile, false));
    for (const auto& [channel, area] : kShownChannelAreas) {
        qor::AreaSettings[area].TimeView = 1;
        ASSERT_TRUE(qor::AddCurveToArea(0, qor::SimulationChannelCurve(channel, 1), area));
    }
    qor::CountAreaCurves();
    qor::AreaCount = qor::CountUsedAreas();
    qor::TimeBase = 1000.0;
    ASSERT_TRUE(qor::WriteAnalysisFile(file.string(), 0));
    ResetApplicationState();
}

// The data file open with the two channels shown and the cursors on, as a command walk wants every command to
// find them (the commands before may have emptied the view or closed the file).
inline void showTwoChannelsAndCursors(qor::TForm1& window, const std::string& dataFile) {
    const bool ours = qor::OpenedDataFileCount == 1 && qor::OpenedDataFiles[0].FileName == dataFile &&
                      qor::Connections.size() > 1 &&
                      qor::Connections[1].Channels.size() > static_cast<size_t>(kSecondShownChannel);
    if (!ours) {
        ResetApplicationState();
        ASSERT_TRUE(qor::OpenDataFiles(0, dataFile, false));
        ASSERT_TRUE(WaitFor([] { return !qor::CurveLoadBusy; }));
    }
    bool added = false;
    for (const auto& [channel, area] : kShownChannelAreas) {
        const qor::TCurveSlot* slot = qor::CurveSlotAt(area, 1);
        if (slot != nullptr && qor::IsCurveSlotUsed(*slot)) continue;
        ASSERT_TRUE(qor::AddCurveToArea(0, qor::SimulationChannelCurve(channel, 1), area));
        added = true;
    }
    if (added) {
        qor::CountAreaCurves();
        qor::AreaCount = qor::CountUsedAreas();
        window.Panel1()->AllRefresh();
    }
    if (qor::ShowX1X2 == 0) window.CommandMenus()->Action("N8")->trigger();
}

}  // namespace qortest::app
