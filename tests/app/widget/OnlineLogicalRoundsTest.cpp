// End to end on both roads (the shared-memory ring, and the monitor data file for a connection whose frames
// do not travel through a ring): the simulator runs, a logical curve of the window and state functions is
// shown alone (so that its sources reach the client only because the logical needs them), the per-channel
// online files are on, and monitoring is switched on and off. The recording is what the simulator sent: its
// signals are known functions of the frame (tools/SimulatorSignals.h), and each stamp names its frame. Then
// the live logical takes every frame at most once, in order, and equals the same expression evaluated once
// over a recording of exactly the frames it took, at every sample, to the last bit; the online files hold
// each of those frames' raw values at most once.
//
// Each road is followed for a minute of the simulator's time; QOR_ONLINE_ROUNDS_SECONDS sets another length
// (the sanitizer passes take a shorter one: they look for memory and thread faults, not for drift over time).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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
#include "main/WaitFor.h"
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
    "+passnocalc([1:3],[1:4])+dif([1:2])+span([1:3],7)+thrillai([1:4])+thrill([1:3])+on(round([1:2]/3))"
    "+spana([1:4],[1:3],abs([1:2]))+limit([1:2]*8,170,120)";

// How long each road is followed, in milliseconds.
int FollowedMilliseconds() {
    const char* text = std::getenv("QOR_ONLINE_ROUNDS_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 60;
    return std::clamp(seconds, 3, 600) * 1000;
}

struct TChannelFile {
    std::vector<float> Values;
    std::vector<double> Times;
};

// The whole value and time files: once they wrapped, newer samples lie before older ones.
TChannelFile ReadChannelFile(const std::string& folder, int channel) {
    TChannelFile file;
    const std::string values = readText(folder + "/1CH" + std::to_string(channel) + ".data");
    const std::string times = readText(folder + "/1CH" + std::to_string(channel) + ".time");
    constexpr auto kHeader = static_cast<size_t>(qor::kOnlineChannelHeaderBytes);
    if (values.size() < kHeader) return file;
    const size_t n = std::min((values.size() - kHeader) / 4, times.size() / 8);
    file.Values.resize(n);
    file.Times.resize(n);
    std::memcpy(file.Values.data(), values.data() + kHeader, n * 4);
    std::memcpy(file.Times.data(), times.data(), n * 8);
    return file;
}

// The recording of a set of frames: channel k of connection 1 holds the simulator's value of k at each.
class RecordedFrames : public qor::TSignalArrays {
public:
    explicit RecordedFrames(const std::vector<int64_t>& frames) {
        for (int channel = 2; channel <= 4; ++channel)
            for (const int64_t frame : frames)
                channels_[channel].push_back(qorsim::SampleValue(channel, static_cast<uint64_t>(frame)));
    }
    bool signalSamples(std::string_view reference, const float*& data, size_t& length) override {
        const int channel = reference.size() > 3 ? reference[3] - '0' : 0;
        if (channel < 2 || channel > 4) return false;
        data = channels_[channel].data();
        length = channels_[channel].size();
        return true;
    }

private:
    std::vector<float> channels_[5];
};

// How a road is followed: switch-on/off runs, each on for its share of the followed time and until the
// logical has at least so many new samples.
struct TRoundsRoad {
    const char* Connection;  // the simulator's connection
    bool Rings;              // the ring copy feeds the cycle (else the monitor data file)
    int Runs;
    size_t SamplesPerRun;
};

constexpr int kOffMilliseconds = 300;  // between two runs; the server goes on meanwhile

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
// 1,300 samples every 1.3 s.
class OnlineLogicalRoundsOnMonitorFile : public OnlineLogicalRounds {
protected:
    TRoundsRoad road() const override { return {"1:8:1:0", false, 3, 1000}; }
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
    const int runMilliseconds = std::max(FollowedMilliseconds() / followed.Runs - kOffMilliseconds, 1000);
    size_t held = 0;
    bool rings = false;
    for (int run = 1; run <= followed.Runs; ++run) {
        qor::ToggleMonitoringSwitch();
        ASSERT_TRUE(qor::MonitoringOn);
        LetTimePass(runMilliseconds);
        const size_t wanted = held + followed.SamplesPerRun;
        ASSERT_TRUE(WaitFor([&] {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            return qor::CurveValues[logical].size() >= wanted;
        })) << "run "
            << run << ": the logical holds " << qor::CurveValues[logical].size() << ", its source "
            << qor::CurveValues[qor::CurveSlots[3][1].BufferIndex].size();
        rings = rings || qor::RamOnlineActive;
        qor::ToggleMonitoringSwitch();
        ASSERT_FALSE(qor::MonitoringOn);
        {
            const qor::TCurveDataLock lock = qor::LockCurveData();
            held = qor::CurveValues[logical].size();
        }
        LetTimePass(kOffMilliseconds);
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
    ASSERT_FALSE(liveTimes.empty());
    // The runs together span the followed time (the stamps are days), the times off included, less the
    // first and last blocks' delay (up to 1.3 s each on the monitor-file road).
    const double spannedMs = (liveTimes.back() - liveTimes.front()) * 86400000.0;
    EXPECT_GE(spannedMs, 0.9 * FollowedMilliseconds() - 2000) << live.size() << " samples";

    double periodMs = 0;
    double frameZero = 0;
    ASSERT_TRUE(simulator_.FrameClock(periodMs, frameZero)) << simulator_.Output;
    // Every sample is a frame of the simulator, taken once and in order.
    std::vector<int64_t> frames(liveTimes.size());
    size_t unknown = 0;
    size_t notAfter = 0;
    for (size_t i = 0; i < liveTimes.size(); ++i) {
        frames[i] = SimulatorRun::FrameOf(liveTimes[i], periodMs, frameZero);
        unknown += frames[i] < 0 ? 1 : 0;
        notAfter += i > 0 && frames[i] <= frames[i - 1] ? 1 : 0;
    }
    ASSERT_EQ(unknown, 0u) << "of " << frames.size() << " stamps name no frame";
    ASSERT_EQ(notAfter, 0u) << "of " << frames.size() << " frames repeat or go back";

    // The online files: the raw values of frames the logical took, each frame at most once.
    for (int channel = 2; channel <= 4; ++channel) {
        SCOPED_TRACE(channel);
        const TChannelFile file = ReadChannelFile(channelFolder, channel);
        ASSERT_FALSE(file.Times.empty());
        std::vector<int64_t> fileFrames;
        size_t wrongValues = 0;
        for (size_t i = 0; i < file.Times.size(); ++i) {
            const int64_t frame = SimulatorRun::FrameOf(file.Times[i], periodMs, frameZero);
            ASSERT_GE(frame, 0) << "sample " << i << " of the file names no frame";
            fileFrames.push_back(frame);
            wrongValues += file.Values[i] != qorsim::SampleValue(channel, static_cast<uint64_t>(frame)) ? 1 : 0;
        }
        EXPECT_EQ(wrongValues, 0u) << "of " << fileFrames.size();
        // Where the files wrapped, the older samples behind the newer ones rise on to the end.
        const auto back = std::is_sorted_until(fileFrames.begin(), fileFrames.end(), std::less_equal<>());
        std::rotate(fileFrames.begin(), back, fileFrames.end());
        EXPECT_TRUE(std::adjacent_find(fileFrames.begin(), fileFrames.end(), std::greater_equal<>()) ==
                    fileFrames.end());
        EXPECT_EQ(fileFrames.back(), frames.back());
        EXPECT_TRUE(std::includes(frames.begin(), frames.end(), fileFrames.begin(), fileFrames.end()));
    }

    RecordedFrames recorded(frames);
    qor::TFormulaEngine engine;
    const qor::TOperand result = engine.resolve(engine.evaluate(kRoundsExpression, recorded, periodMs));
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
