#pragma once
// Common ground of the application tests: a scratch program folder with its daily log, a sink that records
// message boxes, the shared tables and flags back at their start before and after every test (and no window
// left from an earlier test), and simulation data files written into the scratch folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/DataFileOpening.h"
#include "app/ProgramShutdown.h"
#include "app/SimulationDataFile.h"
#include "app/WindowsAtExit.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaPictureCache.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/ChannelLookups.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveLoading.h"
#include "datasources/DataFileOpen.h"
#include "datasources/MessageBoxHook.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/PanelHooks.h"
#include "datasources/SampleBlocks.h"
#include "datasources/SignalGroupHooks.h"
#include "main/PlannedAnswers.h"
#include "main/TestSupport.h"
#include "model/ClientSettings.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/SystemSettings.h"
#include "model/Systems.h"
#include "model/UnitLang.h"

namespace qortest::app {

struct RecordedBox {
    qor::TOwnerWindow Owner = 0;
    std::string Caption;
    std::string Text;
    qor::TMessageIcon Icon = qor::TMessageIcon::Information;
};

class RecordingMessageBoxes : public qor::MessageBoxSink {
public:
    void showMessageBox(qor::TOwnerWindow owner, const std::string& caption, const std::string& text,
                        qor::TMessageIcon icon) override {
        boxes.push_back({owner, caption, text, icon});
    }
    qor::TAnswer askQuestion(qor::TOwnerWindow, const qor::TQuestion& question) override {
        return questions.answer(question);
    }
    std::vector<RecordedBox> boxes;
    PlannedAnswers questions;
};

class AppTest : public ::testing::Test {
protected:
    static constexpr qor::TOwnerWindow kOwner = 0x7E57;

    void SetUp() override;
    void TearDown() override;

    // Writes a simulation data file into the scratch folder and returns its path (empty on failure).
    std::string writeSimulation(double startTime, int32_t samples, std::optional<int16_t> counterStart = {});

    ScratchDir scratch_;
    RecordingMessageBoxes boxes_;
};

// Every file of the folder (the daily logs) as its name on one line followed by its bytes.
inline std::string FolderFilesText(const std::filesystem::path& folder) {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        all += entry.path().filename().string() + "\n" + text.str();
    }
    return all;
}

// Number channels of the simulated connection shown one area each (buffer = area, curve number 1, named
// "CH" and the number), as a template shows them before its data file is open.
inline void ShowSimulationChannels(std::initializer_list<int16_t> channels) {
    int area = 0;
    for (const int16_t channel : channels) {
        qor::TCurveSlot& slot = qor::CurveSlots[++area][1];
        slot.ConnectionNumber = qor::kSimulationConnectionNumber;
        slot.ValueKind = qor::kValueKindNumber;
        slot.ChannelNumber = channel;
        slot.BufferIndex = static_cast<int16_t>(area);
        slot.CurveNumber = 1;
        slot.Name.assign("CH" + std::to_string(channel));
    }
    qor::CountAreaCurves();
    qor::AreaCount = qor::CountUsedAreas();
}

inline void ResetApplicationState() {
    qor::CloseOpenedDataFiles();
    qor::OpenedDataFiles.clear();
    qor::Connections.assign(1, qor::TConnection{});
    qor::ConnectionCount = 0;
    qor::FinishConnectionSetup();
    qor::DataSourceMode = qor::kDataSourceNone;
    qor::FileStartTime = 0;
    qor::ResetCurveModel();
    qor::ResetPanelState();
    qor::ClearAllAreaCaches();
    qor::ResetSystemSettings();
    qor::ClientSettings = qor::TClientSettings{};
    qor::LogicalVarSources.clear();
    qor::TimeStampedConnections.clear();
    qor::ReleaseBlockIndexes();
    qor::UseRealtimeClock = false;
    qor::MonitoringOn = false;
    qor::RealtimeDataMode = false;
    qor::RamOnlineActive = false;
    qor::CurveLoadBusy = false;
    qor::CurveDrawBusy = false;
    qor::OnlineReadBusy = false;
    qor::ViewPaused = true;
    qor::ProgramClosing = false;
    qor::StopOnlinePoll = false;
    qor::CmdLineKind = qor::kCmdLineNone;
    qor::CmdLineDataFile.clear();
    qor::CmdLineAnalysisFile.clear();
    qor::CmdLineAnalysisFolder.clear();
    qor::CaptionDate.clear();
    qor::AnalysisCaptionPrefix.clear();
    qor::CloseAnalysisFile();
    qor::SetDataFileOpener({});
    qor::StopAndJoinWorkers();
}

inline void AppTest::SetUp() {
    static const bool textsLoaded = [] {
        qor::InitLanguageTexts();
        return true;
    }();
    (void)textsLoaded;
    // The test's program starts as main starts it, without a window: those an earlier test's program left
    // beside its main window (kept with what they show until the program ends) go as that end frees them.
    qor::FreeWindowsLeftAtExit();
    qor::CurrentLang = 0;
    qor::SystemDefaultLanguageId = 1033;
    std::filesystem::create_directory(scratch_.path() / "log");
    qor::SetLogFolder((scratch_.path() / "log").string());
    qor::SetMessageBoxSink(&boxes_);
    qor::SetSignalGroupHooks(nullptr);
    qor::SetCurvePanelHooks(nullptr);
    ResetApplicationState();
    qor::ExeDir = scratch_.path().string();
    qor::ServerDir = qor::ExeDir + "\\";
}

inline void AppTest::TearDown() {
    ResetApplicationState();
    qor::SetMessageBoxSink(nullptr);
    qor::SetLogFolder("");
    qor::ExeDir.clear();
    qor::ServerDir.clear();
}

inline std::string AppTest::writeSimulation(double startTime, int32_t samples,
                                            std::optional<int16_t> counterStart) {
    qor::TSimulationOptions options;
    options.StartTime = startTime;
    options.SampleCount = samples;
    options.CounterStart = counterStart;
    options.Seed = 7;
    options.DataFolder = scratch_.path().string();
    const qor::TSimulationResult result = qor::WriteSimulationDataFile(options);
    EXPECT_TRUE(result.Ok) << result.ErrorText;
    return result.Ok ? result.FileName : std::string();
}

}  // namespace qortest::app
