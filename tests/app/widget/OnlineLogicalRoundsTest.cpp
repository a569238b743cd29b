// End to end on both roads (the shared-memory ring, and the monitor data file for a connection whose frames
// do not travel through a ring): the simulator runs, a logical curve of the window and state functions is
// shown alone (so that its sources reach the client only because the logical needs them), the per-channel
// online files are on, and monitoring is switched on and off. Then neither the logical's curve nor the online
// files hold a sample twice or a time that does not rise, and the live logical equals the same expression
// evaluated once over what the online files recorded, at every sample.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "datasources/LogicalSignalList.h"
#include "formula/FormulaEngine.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "main/TestSupport.h"
#include "model/ClientSettings.h"
#include "online/CommandEndpoints.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineData.h"

namespace qortest::app {
namespace {

// The window and state functions over the simulator's sawtooth (2), sine (3) and bit (4), at 1 ms.
constexpr const char* kRoundsExpression =
    "filter([1:3],50)+difa([1:2],5)+integral([1:3])*0.001+timer([1:3],-0.5,0.5)+counter([1:2],10,20)"
    "+rsa([1:4],[1:3])+rsb([1:4],[1:3],20)+delay([1:4])+maxpeak([1:3])+risingedgeinterval([1:4])"
    "+passnocalc([1:3],[1:4])+dif([1:2])+span([1:3],7)+thrillai([1:4])";

struct TChannelFile {
    std::vector<float> Values;
    std::vector<double> Times;
};

TChannelFile ReadChannelFile(const std::string& folder, int channel) {
    TChannelFile file;
    const std::string values = readText(folder + "/1CH" + std::to_string(channel) + ".data");
    const std::string times = readText(folder + "/1CH" + std::to_string(channel) + ".time");
    const size_t n = std::min((values.size() - std::min<size_t>(values.size(), 244)) / 4, times.size() / 8);
    file.Values.resize(n);
    file.Times.resize(n);
    std::memcpy(file.Values.data(), values.data() + 244, n * 4);
    std::memcpy(file.Times.data(), times.data(), n * 8);
    return file;
}

bool StrictlyRising(const std::vector<double>& times) {
    for (size_t i = 1; i < times.size(); ++i)
        if (!(times[i] > times[i - 1])) return false;
    return true;
}

// The recording: channel k of connection 1 is what its online files hold.
class RecordedChannels : public qor::TSignalArrays {
public:
    explicit RecordedChannels(const std::vector<TChannelFile>& files) : files_(files) {}
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const int channel = reference.size() > 3 ? reference[3] - '0' : 0;
        if (channel < 2 || channel > 4) return false;
        data = files_[static_cast<size_t>(channel)].Values.data();
        length = files_[static_cast<size_t>(channel)].Values.size();
        return true;
    }

private:
    const std::vector<TChannelFile>& files_;
};

// How long a road is followed: switch-on/off runs and the new samples of the logical each run waits for.
struct TRoundsRoad {
    const char* Connection;  // the simulator's connection
    bool Rings;              // the ring copy feeds the cycle (else the monitor data file)
    int Runs;
    size_t SamplesPerRun;
};

class OnlineLogicalRounds : public SimulatorMonitoring {
protected:
    virtual TRoundsRoad road() const { return {"1:8:1", true, 3, 1500}; }
    QStringList simulatorConnections() const override { return {"--connection", road().Connection}; }
    void SetUp() override {
        SimulatorMonitoring::SetUp();
        savedSettings_ = qor::ClientSettings;
    }
    void TearDown() override {
        qor::SwitchOnlineChannelFiles(false);
        qor::ClientSettings = savedSettings_;
        SimulatorMonitoring::TearDown();
    }
    void liveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn();

private:
    qor::TClientSettings savedSettings_;
};

// A connection of a kind without a ring: the poll thread reads the monitor data file, about one block of
// 1,300 samples every 1.3 s, so two runs are enough.
class OnlineLogicalRoundsOnMonitorFile : public OnlineLogicalRounds {
protected:
    TRoundsRoad road() const override { return {"1:8:1:0", false, 2, 1000}; }
};

void OnlineLogicalRounds::liveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn() {
    writeText(scratch_.file("Logicals.ini"), std::string("[Rounds]\r\nExpr=") + kRoundsExpression + "\r\n");
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    qor::LoadLogicalsIni();
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 1, kRoundsExpression, 0));
    window.Panel1()->AllRefresh();
    const int logical = qor::CurveSlots[1][1].BufferIndex;

    const std::string channelFolder = scratch_.file("onlinedata");
    qor::ClientSettings.OnlineDataFolder = channelFolder;
    ASSERT_TRUE(qor::SwitchOnlineChannelFiles(true));
    const TRoundsRoad followed = road();
    size_t held = 0;
    bool rings = false;
    for (int run = 1; run <= followed.Runs; ++run) {
        qor::ToggleMonitoringSwitch();
        ASSERT_TRUE(qor::MonitoringOn);
        const size_t wanted = held + followed.SamplesPerRun;
        ASSERT_TRUE(runEventsUntil(
            [&] {
                const qor::TCurveDataLock lock = qor::LockCurveData();
                return qor::CurveValues[logical].size() >= wanted;
            },
            15000))
            << "run " << run << ": the logical holds " << qor::CurveValues[logical].size() << ", its source "
            << qor::CurveValues[qor::CurveSlots[3][1].BufferIndex].size();
        rings = rings || qor::RamOnlineActive;
        qor::ToggleMonitoringSwitch();
        ASSERT_FALSE(qor::MonitoringOn);
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            held = qor::CurveValues[logical].size();
        }
        runEvents(300);  // the server goes on meanwhile
    }
    qor::SwitchOnlineChannelFiles(false);
    EXPECT_EQ(rings, followed.Rings);

    std::vector<float> live;
    std::vector<double> liveTimes;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        live = qor::CurveValues[logical];
        liveTimes = qor::CurveTimes[logical];
        qor::PanelBackBuffer.save(QString::fromStdString(
            (qortest::artifactDir() / (followed.Rings ? "online-logical-rounds-panel.png"
                                                      : "online-logical-rounds-monitor-file-panel.png"))
                .string()));
    }
    ASSERT_EQ(live.size(), liveTimes.size());
    EXPECT_TRUE(StrictlyRising(liveTimes));
    std::vector<TChannelFile> files(5);
    for (int channel = 2; channel <= 4; ++channel) {
        files[static_cast<size_t>(channel)] = ReadChannelFile(channelFolder, channel);
        EXPECT_TRUE(StrictlyRising(files[static_cast<size_t>(channel)].Times)) << channel;
        EXPECT_EQ(files[static_cast<size_t>(channel)].Times, files[2].Times) << channel;
    }
    // The logical's samples are those of its first source, [1:3].
    ASSERT_EQ(files[3].Times, liveTimes);

    RecordedChannels recorded(files);
    qor::TFormulaEngine engine;
    const qor::TOperand result = engine.resolve(engine.evaluate(kRoundsExpression, recorded, 1.0));
    ASSERT_TRUE(result.isArray());
    ASSERT_EQ(result.Length, live.size());
    // The same computation over the same samples: equal, to the last bit.
    size_t differing = 0;
    for (size_t i = 0; i < live.size(); ++i) differing += live[i] != result.Data[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "of " << live.size();
    window.close();
}

TEST_F(OnlineLogicalRounds, LiveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn) {
    liveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn();
}

TEST_F(OnlineLogicalRoundsOnMonitorFile, LiveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn) {
    liveLogicalsEqualTheRecordingAcrossSwitchingOffAndOn();
}

}  // namespace
}  // namespace qortest::app
