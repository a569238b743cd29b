// End to end: the recording-server simulator runs as its own process, the client's main window switches
// monitoring on offscreen, and after a few seconds the curve buffers and the shown window hold the
// simulator's known signals; the composed panel is kept as a test artifact. Switching off pauses the view
// and holds the poll thread.
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

#include "SimulatorMonitoring.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/AreaAxes.h"
#include "curves/PanelA.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/PanelSurfaces.h"
#include "main/TestSupport.h"
#include "model/DateTime.h"
#include "online/CommandEndpoints.h"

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

class OnlineMonitoring : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
};

TEST_F(OnlineMonitoring, TheCurvesFollowTheSimulatorAndTheSwitchEndsIt) {
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    // The deferred start read the server folder's configuration.
    ASSERT_GE(qor::ConnectionCount, 1);
    ASSERT_EQ(qor::Connections[1].Number, 1);
    for (int16_t channel = 1; channel <= 4; ++channel) showChannel(1, channel);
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
                const float expected = qorsim::IsBitChannel(channel)
                                           ? (qorsim::BitValue(channel, s) ? 1.0f : 0.0f)
                                           : qorsim::RealValue(channel, s);
                ASSERT_EQ(qor::CurveValues[buffer][i], expected) << channel << " " << i;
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

}  // namespace
}  // namespace qortest::app
