// The configuration changes under running threads. The main window monitors the recording-server simulator
// on both roads (the ring copy, and the poll thread on the monitor data file while a connection whose frames
// do not travel through a ring is shown), the mimic screen's two readers and the alarm threads run, and the
// GUI thread 200 times in a row switches monitoring on as the pipe does (which loads the server folder's
// configuration), opens a data file by copy-data command 1 while the copy and the drawing run, and switches
// the device configuration to a Config.csv with another number of connections and channels. After every
// switch the curves take the simulator's known signals again. Nothing may race (ThreadSanitizer) or touch
// a freed table (AddressSanitizer): test.sh runs it under both.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "main/WaitFor.h"
#include "mimic/DigitalMetersForm.h"
#include "mimic/HmiFrameImage.h"
#include "model/ConfigCsv.h"
#include "model/DateTime.h"
#include "online/AlarmDetection.h"
#include "online/AlarmThreads.h"
#include "online/AlarmWindow.h"
#include "online/CommandEndpoints.h"
#include "online/ServerCommands.h"
#include "platform/LocalPipe.h"
#include "platform/WindowMessages.h"

namespace qortest::app {
namespace {

constexpr int kSwitches = 200;
constexpr size_t kNewSamples = 20;       // samples each shown connection must take after a switch
constexpr size_t kCheckedSamples = 400;  // the newest samples compared with the signals
constexpr int kDataTimeoutMs = 60000;

// A connection of a Config.csv written by the test: the simulator's channels of that number (REAL and BIT
// as it writes them), with limits on the sawtooth channels when `alarms` is set.
struct TConfiguredConnection {
    int32_t Number = 0;
    int Channels = 0;
};

std::string ConfigCsvText(const std::vector<TConfiguredConnection>& connections, bool alarms) {
    std::string text;
    for (const TConfiguredConnection& configured : connections) {
        qor::TConnection connection;
        connection.Number = configured.Number;
        connection.ChannelCount = static_cast<int16_t>(configured.Channels);
        connection.PeriodMs = 1;
        connection.Kind = 21;
        connection.Note = "Switched " + std::to_string(configured.Number);
        text += "[" + qor::FormatConnectionLine(connection) + "]\r\n";
        text += "No,Name,Adr/note,Unit,Len,Offset,Gain,Type,ALM,HH,HI,LO,LL\r\n";
        for (int k = 1; k <= configured.Channels; ++k) {
            // The sawtooth runs from 0 to 24.75 every 100 frames: HI and HH are crossed ten times a second.
            const bool watched = alarms && k % 4 == 2;
            text += "CH" + std::to_string(k) + "=,sim" + std::to_string(configured.Number) + "_" +
                    std::to_string(k) + ",DB1.DBD" + std::to_string(4 * k) + ",," +
                    (qorsim::IsBitChannel(k) ? "1" : "4") + ",0,1," + qorsim::ChannelType(k) +
                    (watched ? ",1,24.5,20,-1,-2" : ",0") + "\r\n";
        }
    }
    return text;
}

class ConfigurationSwitches : public SimulatorMonitoring {
protected:
    // Connection 3 is of a kind whose frames do not travel through a ring: while it is shown, the curves
    // come from the monitor data file.
    QStringList simulatorConnections() const override {
        return {"--connection", "1:8:1", "--connection", "2:12:1", "--connection", "3:4:1:0"};
    }

    // A server folder of the test's own with only a Config.csv: the ring road serves it.
    std::string writeServerFolder(const std::string& name,
                                  const std::vector<TConfiguredConnection>& connections, bool alarms) {
        const std::filesystem::path folder = scratch_.path() / name;
        std::filesystem::create_directory(folder);
        std::ofstream(folder / "Config.csv", std::ios::binary) << ConfigCsvText(connections, alarms);
        return folder.string();
    }

    // The shown shownChannels of each connection number: channel and buffer.
    struct TShown {
        int16_t Channel = 0;
        int Buffer = 0;
    };
    std::map<int32_t, std::vector<TShown>> shownByNumber() const {
        std::map<int32_t, std::vector<TShown>> shown;
        for (int area = 1; area <= qor::kAreaCount; ++area) {
            const qor::TCurveSlot& slot = qor::CurveSlots[area][1];
            if (!qor::IsCurveSlotUsed(slot)) continue;
            shown[slot.ConnectionNumber].push_back({slot.ChannelNumber, slot.BufferIndex});
        }
        return shown;
    }

    // Counter samples held per connection number (the buffer of its channel 1).
    std::map<int32_t, size_t> heldSamples() const {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        std::map<int32_t, size_t> held;
        for (const auto& [number, shownChannels] : shownByNumber())
            for (const TShown& shown : shownChannels)
                if (shown.Channel == 1) held[number] = qor::CurveValues[shown.Buffer].size();
        return held;
    }

    // Waits until every connection of the live configuration took new samples since `before`, then compares
    // the newest samples of every shown channel with the simulator's signals at the counter's frame.
    void expectKnownSignals(const std::vector<int32_t>& live, const std::map<int32_t, size_t>& before,
                            int round) {
        const bool fresh = WaitFor(
            [&] {
                const std::map<int32_t, size_t> held = heldSamples();
                return std::all_of(live.begin(), live.end(), [&](int32_t number) {
                    return held.at(number) >= before.at(number) + kNewSamples;
                });
            },
            kDataTimeoutMs);
        ASSERT_TRUE(fresh) << "round " << round;
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const std::map<int32_t, std::vector<TShown>> shown = shownByNumber();
        for (const int32_t number : live) {
            const std::vector<TShown>& shownChannels = shown.at(number);
            const auto counter = std::find_if(shownChannels.begin(), shownChannels.end(),
                                              [](const TShown& s) { return s.Channel == 1; });
            const std::vector<float>& sequence = qor::CurveValues[counter->Buffer];
            const std::vector<double>& times = qor::CurveTimes[counter->Buffer];
            ASSERT_EQ(times.size(), sequence.size());
            const size_t first = sequence.size() - std::min(sequence.size(), kCheckedSamples);
            const double start = times.back() - sequence.back() / qor::kMsPerDay;
            for (size_t i = first; i < sequence.size(); ++i)
                ASSERT_NEAR(times[i], qorsim::FrameTime(start, 1.0, static_cast<uint64_t>(sequence[i])), 1e-9)
                    << "round " << round << ", connection " << number << ", sample " << i;
            for (const TShown& channel : shownChannels) {
                const std::vector<float>& values = qor::CurveValues[channel.Buffer];
                ASSERT_EQ(values.size(), sequence.size()) << "round " << round << ", " << number;
                ASSERT_EQ(qor::CurveTimes[channel.Buffer], times) << "round " << round << ", " << number;
                for (size_t i = first; i < values.size(); ++i) {
                    const auto s = static_cast<uint64_t>(sequence[i]);
                    const float expected = qorsim::IsBitChannel(channel.Channel)
                                               ? (qorsim::BitValue(channel.Channel, s) ? 1.0f : 0.0f)
                                               : qorsim::RealValue(channel.Channel, s);
                    ASSERT_EQ(values[i], expected) << "round " << round << ", connection " << number
                                                   << ", channel " << channel.Channel << ", sample " << i;
                }
            }
        }
    }

    // Copy-data command 1 through the main window's message socket, as another program sends it.
    void openDataFileByCopyData(const std::string& fileName, int round) {
        const std::vector<std::string> windows = qor::FindWindows(qor::kMainWindowClass);
        ASSERT_EQ(windows.size(), 1u);
        qor::TWindowMessage command;
        command.kind = qor::TWindowMessage::CopyData;
        command.data = "1," + fileName + std::string(1, '\0');
        ASSERT_TRUE(qor::SendWindowMessage(windows.front(), command, qor::TSendMode::MustArrive));
        ASSERT_TRUE(WaitFor([] {
            return !qor::MonitoringOn && qor::OpenedDataFileCount == 1 && qor::ViewPaused;
        })) << "round "
            << round << (boxes_.boxes.empty() ? "" : ": " + boxes_.boxes.back().Text) << "\n"
            << FolderFilesText(scratch_.path() / "log");
    }
};

TEST_F(ConfigurationSwitches, TwoHundredSwitchesUnderRunningThreadsKeepTheKnownSignals) {
    const std::string dataFile = writeSimulation(qor::NowDateTime(), 200);
    ASSERT_FALSE(dataFile.empty());
    struct TServerFolder {
        std::string Folder;
        std::vector<int32_t> Live;  // the connections its configuration has
    };
    // Connection 3 is only in the simulator's own configuration; its samples come from the monitor data
    // file alone, and while it is shown every curve does. The other folders are served by the rings.
    const TServerFolder simulatorFolder{scratch_.path().string(), {1, 2, 3}};
    const TServerFolder oneConnection{writeServerFolder("one", {{1, 8}}, false), {1}};
    const TServerFolder reordered{writeServerFolder("reordered", {{2, 12}, {1, 8}}, true), {2, 1}};
    const auto folderOfRound = [&](int round) -> const TServerFolder& {
        if (round % 10 == 0) return simulatorFolder;
        return round % 2 == 0 ? oneConnection : reordered;
    };

    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_EQ(qor::ConnectionCount, 3);
    for (int16_t channel = 1; channel <= 4; ++channel) showChannel(1, channel);
    for (int16_t channel : {1, 2, 4}) showChannel(2, channel);
    for (int16_t channel : {1, 2}) showChannel(3, channel);

    qor::TfrmAlarm alarms(&window);
    alarms.show();
    qor::AlarmSoundOn = false;
    ASSERT_TRUE(qor::AlarmThreadsRunning());
    qor::TDigitalMetersForm meters(&window);
    meters.show();
    // The screen's readers have taken the frame image.
    ASSERT_TRUE(WaitFor([] { return qor::HmiFrameImage.size() > 0; }));

    // The first switch comes through the monitor pipe.
    std::map<int32_t, size_t> before = heldSamples();
    ASSERT_TRUE(qor::WriteLocalPipe(qor::kMonitorPipeName, "toggle"));
    ASSERT_TRUE(WaitFor([] { return qor::MonitoringOn.load(); }));
    expectKnownSignals(simulatorFolder.Live, before, 0);

    qor::TDeviceConfigSwitchCalls calls;
    calls.EndServer = [] { return 0; };  // the simulator stands for a server that other programs run
    calls.Report = [](const std::string& caption, const std::string& text) {
        ADD_FAILURE() << caption << ": " << text;
    };
    for (int round = 1; round <= kSwitches; ++round) {
        // A data file opened while the copy and the drawing run.
        openDataFileByCopyData(dataFile, round);
        ASSERT_EQ(qor::DataSourceMode, qor::kDataSourceOnlineCfg);
        // The configuration of the next server folder, loaded by the switch of the device configuration.
        const TServerFolder& next = folderOfRound(round);
        ASSERT_EQ(qor::SwitchDeviceConfig(next.Folder + "/Config.csv", calls),
                  qor::TConfigSwitchResult::Loaded);
        ASSERT_EQ(qor::ConnectionCount, static_cast<int32_t>(next.Live.size()));
        // Monitoring on again, as the pipe's toggle does: it loads the server folder's configuration while
        // the copy thread already runs.
        qor::ServerDir = next.Folder + "\\";
        before = heldSamples();
        qor::ToggleMonitoringSwitch();
        ASSERT_TRUE(qor::MonitoringOn);
        expectKnownSignals(next.Live, before, round);
        if (HasFatalFailure()) break;
    }

    qor::ToggleMonitoringSwitch();
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_GT(qor::AlarmGrid().RowCount(), 2) << "the reordered configuration's limits raised alarms";
    meters.close();
    ASSERT_TRUE(WaitFor([&] { return meters.isHidden(); }));
    qor::StopAlarmThreads();
    qor::AlarmsEnabled = false;
    window.close();
}

}  // namespace
}  // namespace qortest::app
