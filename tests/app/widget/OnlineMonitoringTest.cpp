// End to end: the recording-server simulator runs as its own process, the client's main window switches
// monitoring on offscreen, and after a few seconds the curve buffers and the shown window hold the
// simulator's known signals; the composed panel is kept as a test artifact. Switching off pauses the view
// and holds the poll thread.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/AreaAxes.h"
#include "curves/PanelA.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/PanelSurfaces.h"
#include "datasources/CurveLoading.h"
#include "datasources/OnlineState.h"
#include "main/TestSupport.h"
#include "model/DateTime.h"
#include "online/CommandEndpoints.h"
#include "online/SimulatorRun.h"
#include "platform/SharedMemory.h"
#include "tools/SimulatorSignals.h"

namespace qortest::app {
namespace {

// Pixels of the colour inside the plot of the area, in the composed panel picture.
int curvePixels(const QImage& picture, int area, QRgb color) {
    const qor::TPixelRect& plot = qor::AreaPlotRects[area];
    int count = 0;
    for (int y = plot.Top; y < plot.Bottom; ++y)
        for (int x = plot.Left; x < plot.Right; ++x)
            if (picture.valid(x, y) && (picture.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u)) ++count;
    return count;
}

void runEvents(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class OnlineMonitoring : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        qor::WireApplicationHooks();
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        hadRuntime_ = old != nullptr;
        oldRuntime_ = hadRuntime_ ? old : "";
        runtime_ = scratch_.file("run");
        std::filesystem::create_directory(runtime_);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        const std::string prefix = "qortestapp" + std::to_string(getpid()) + "_";
        qor::SetSharedMemoryPrefix(prefix);
        ASSERT_TRUE(
            simulator_.Start(runtime_, prefix, scratch_.path().string(), {"--connection", "1:8:1"}, 10000))
            << simulator_.Output;
    }
    void TearDown() override {
        simulator_.Stop();
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        qor::SetSharedMemoryPrefix("");
        AppTest::TearDown();
    }

    qor::TStartupOptions options() const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        return startup;
    }

    // Shows channel `channel` of connection 1 in a new area with the auto scale on.
    static void showChannel(int16_t channel) {
        const qor::TConnection& connection = qor::Connections[1];
        const qor::TChannelRecord& record = connection.Channels[channel];
        qor::TNewCurve curve;
        curve.Name = record.Name;
        curve.ConnectionNumber = connection.Number;
        curve.ConnectionIndex = 1;
        curve.ConnectionChannelCount = connection.ChannelCount;
        curve.ChannelNumber = channel;
        curve.ValueKind = static_cast<uint8_t>(qorsim::IsBitChannel(channel) ? 9 : 5);
        curve.PeriodMs = connection.PeriodMs;
        curve.Gain = 1;
        curve.CurveNumber = 1;
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int area = qor::CountUsedAreas() + 1;
        ASSERT_TRUE(qor::AddCurveToArea(0, curve, area));
        qor::AreaRescaleRequests[area] = 1;
    }

    std::string runtime_;
    std::string oldRuntime_;
    bool hadRuntime_ = false;
    SimulatorRun simulator_;
};

TEST_F(OnlineMonitoring, TheCurvesFollowTheSimulatorAndTheSwitchEndsIt) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    // The deferred start read the server folder's configuration.
    ASSERT_GE(qor::ConnectionCount, 1);
    ASSERT_EQ(qor::Connections[1].Number, 1);
    for (int16_t channel = 1; channel <= 4; ++channel) showChannel(channel);
    window.Panel1()->AllRefresh();

    qor::ToggleMonitoringSwitch();
    EXPECT_TRUE(qor::MonitoringOn);
    EXPECT_FALSE(qor::ViewPaused);
    runEvents(3000);

    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_TRUE(qor::RamOnlineActive);
        // The window spans PlotWidth x TimeBase and ends close to the newest sample.
        EXPECT_NEAR((qor::ViewEndTime - qor::ViewBeginTime) * qor::kMsPerDay, qor::PlotWidth * qor::TimeBase,
                    1);
        EXPECT_LT(std::fabs(qor::DataEndTime - qor::ViewEndTime) * qor::kMsPerDay, 1000);
        const int counter = qor::CurveSlots[1][1].BufferIndex;
        const std::vector<float>& sequence = qor::CurveValues[counter];
        const std::vector<double>& times = qor::CurveTimes[counter];
        ASSERT_GE(sequence.size(), 1000u);
        ASSERT_EQ(times.size(), sequence.size());
        const double start = times[0] - sequence[0] / qor::kMsPerDay;
        size_t inWindow = 0;
        for (size_t i = 0; i < sequence.size(); ++i) {
            const auto s = static_cast<uint64_t>(sequence[i]);
            ASSERT_NEAR(times[i], qorsim::FrameTime(start, 1.0, s), 1e-9);
            if (times[i] < qor::ViewBeginTime || times[i] > qor::ViewEndTime) continue;
            ++inWindow;
            for (int16_t channel = 2; channel <= 4; ++channel) {
                const int buffer = qor::CurveSlots[channel][1].BufferIndex;
                ASSERT_LT(i, qor::CurveValues[buffer].size());
                ASSERT_EQ(qor::CurveValues[buffer][i], qorsim::SampleValue(channel, s))
                    << channel << " " << i;
                ASSERT_EQ(qor::CurveTimes[buffer][i], times[i]);
            }
        }
        EXPECT_GT(inWindow, 500u);
        // The areas were drawn: the counter's curve crosses its plot.
        const qor::TCurveBufferInfo& drawn = qor::CurveBufferInfos[counter];
        EXPECT_GE(drawn.FirstDrawnIndex, 0);
        EXPECT_GT(drawn.LastDrawnIndex, drawn.FirstDrawnIndex);
        ASSERT_FALSE(qor::PanelBackBuffer.isNull());
        for (int area = 1; area <= 4; ++area) {
            const QRgb color =
                qor::CurveColor(qor::CurveBufferInfos[qor::CurveSlots[area][1].BufferIndex]).rgb();
            EXPECT_GT(curvePixels(qor::PanelBackBuffer, area, color), qor::PlotWidth / 4) << area;
        }
        qor::PanelBackBuffer.save(
            QString::fromStdString((qortest::artifactDir() / "online-monitoring.png").string()));
        for (int area = 1; area <= 4; ++area)
            qor::AreaImages[area].save(QString::fromStdString(
                (qortest::artifactDir() / ("online-area" + std::to_string(area) + ".png")).string()));
    }

    qor::ToggleMonitoringSwitch();
    EXPECT_FALSE(qor::MonitoringOn);
    EXPECT_TRUE(qor::ViewPaused);
    EXPECT_FALSE(qor::OnlineReadBusy);
    window.close();
}

// The server is killed and started anew with more channels over the objects it left: the main window loads
// its configuration again by itself, and the curves go on with the new run's values, never back in time.
TEST_F(OnlineMonitoring, AServerStartedAnewWithMoreChannelsIsFollowedWithoutASwitch) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    for (int16_t channel = 1; channel <= 4; ++channel) showChannel(channel);
    window.Panel1()->AllRefresh();
    qor::ToggleMonitoringSwitch();
    runEvents(3000);

    simulator_.Kill();
    ASSERT_TRUE(simulator_.Start(runtime_, qor::SharedMemoryPrefix(), scratch_.path().string(),
                                 {"--connection", "1:12:1", "--objects", "keep"}, 10000))
        << simulator_.Output;
    runEvents(4000);
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        EXPECT_EQ(qor::Connections[1].ChannelCount, 12);
        const std::vector<float>& sequence = qor::CurveValues[qor::CurveSlots[1][1].BufferIndex];
        const std::vector<double>& times = qor::CurveTimes[qor::CurveSlots[1][1].BufferIndex];
        size_t newRun = 0;
        for (size_t i = 1; i < sequence.size(); ++i) {
            ASSERT_GT(times[i], times[i - 1]) << i;
            if (sequence[i] < sequence[i - 1]) newRun = i;
        }
        ASSERT_GT(newRun, 0u);
        EXPECT_GT(sequence.size() - newRun, 1000u);
        for (int16_t channel = 2; channel <= 4; ++channel) {
            const std::vector<float>& values = qor::CurveValues[qor::CurveSlots[channel][1].BufferIndex];
            ASSERT_EQ(values.size(), sequence.size()) << channel;
            for (size_t i = newRun; i < values.size(); ++i)
                ASSERT_EQ(values[i], qorsim::SampleValue(channel, static_cast<uint64_t>(sequence[i])))
                    << channel << " " << i;
        }
        qor::PanelBackBuffer.save(
            QString::fromStdString((qortest::artifactDir() / "online-monitoring-restart.png").string()));
    }
    qor::ToggleMonitoringSwitch();
    window.close();
}

}  // namespace
}  // namespace qortest::app
