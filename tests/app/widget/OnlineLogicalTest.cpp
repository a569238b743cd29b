// End to end: the recording-server simulator runs, a template shows a logical signal of two of its
// channels, the client monitors with the per-channel online files on, and the logical curve's live samples
// are the formula applied to the channels' samples of the same time stamps, as numpy computes it over the
// channel files that the read cycle wrote.
#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "SimulatorMonitoring.h"
#include "app/AppStartup.h"
#include "app/DataFileOpening.h"
#include "app/MainWindow.h"
#include "app/widget/MainWindowShow.h"
#include "curves/drawing/PanelSurfaces.h"
#include "curves/panel/PanelA.h"
#include "curves/templates/AnalysisFile.h"
#include "datasources/LogicalSignalList.h"
#include "formula/LogicalCurves.h"
#include "formula/LogicalsIni.h"
#include "formula/NumpyOracle.h"
#include "main/TestSupport.h"
#include "main/WaitFor.h"
#include "model/ClientSettings.h"
#include "online/CommandEndpoints.h"
#include "online/OnlineChannelFiles.h"

namespace qortest::app {
namespace {

constexpr const char* kLogicalExpression = "[1:3]*2-abs([1:2])";

class OnlineLogical : public SimulatorMonitoring {
protected:
    QStringList simulatorConnections() const override { return {"--connection", "1:8:1"}; }
    void SetUp() override {
        SimulatorMonitoring::SetUp();
        savedSettings_ = qor::ClientSettings;
    }
    void TearDown() override {
        qor::SwitchOnlineChannelFiles(false);
        qor::ClientSettings = savedSettings_;
        SimulatorMonitoring::TearDown();
    }

private:
    qor::TClientSettings savedSettings_;
};

TEST_F(OnlineLogical, LiveSamplesAreTheFormulaOfTheChannelFiles) {
    if (!formula::HaveNumpy()) GTEST_SKIP() << "python3 with numpy is missing";
    writeText(scratch_.file("Logicals.ini"), std::string("[Mixed]\r\nExpr=") + kLogicalExpression + "\r\n");
    qor::TForm1 window(options());
    showMainWindowAndWait(window);
    ASSERT_GE(qor::ConnectionCount, 1);
    qor::LoadLogicalsIni();
    ASSERT_GE(qor::LogicalSignalCount, 1);

    // The logical in area 1, saved as a template, and the template applied to an emptied view as the
    // Analysis menu does.
    ASSERT_TRUE(qor::ApplyLogicalToCurve(0, 1, 1, kLogicalExpression, 0));
    const std::string templateFile = scratch_.file("logical.qor");
    ASSERT_TRUE(qor::WriteAnalysisFile(templateFile, 0));
    ASSERT_TRUE(qor::ShowCurveClean());
    ASSERT_TRUE(qor::LoadAnalysisFile(templateFile, 0, "test"));
    ASSERT_EQ(qor::CurveSlots[1][1].SourceKind, qor::kLogicalSourceKind);
    window.Panel1()->AllRefresh();

    const std::string channelFolder = scratch_.file("onlinedata");
    qor::ClientSettings.OnlineDataFolder = channelFolder;
    ASSERT_TRUE(qor::SwitchOnlineChannelFiles(true));
    qor::ToggleMonitoringSwitch();
    ASSERT_TRUE(qor::MonitoringOn);
    const int logical = qor::CurveSlots[1][1].BufferIndex;
    ASSERT_TRUE(WaitFor([&] {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        return qor::CurveValues[logical].size() > 4000;
    }));
    qor::ToggleMonitoringSwitch();
    ASSERT_FALSE(qor::MonitoringOn);
    qor::SwitchOnlineChannelFiles(false);

    std::vector<float> values;
    std::vector<double> times;
    {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        values = qor::CurveValues[logical];
        times = qor::CurveTimes[logical];
        ASSERT_EQ(values.size(), times.size());
        qor::PanelBackBuffer.save(
            QString::fromStdString((qortest::artifactDir() / "online-logical-panel.png").string()));
    }
    formula::WriteFloats(scratch_.file("logical.f32"), values);
    std::vector<uint8_t> stamps(times.size() * sizeof(double));
    std::memcpy(stamps.data(), times.data(), stamps.size());
    writeBytes(scratch_.file("logical.f64"), stamps);

    // Each channel file holds its values from byte 244 and the stamps from byte 0 (the run is far too
    // short to wrap them); every logical sample must be the formula of the samples of its time stamp.
    const std::string script = R"(import numpy as np, sys
folder, scratch = sys.argv[1], sys.argv[2]
def channel(k):
    values = np.fromfile(folder + '/1CH%d.data' % k, dtype='<f4', offset=244)
    stamps = np.fromfile(folder + '/1CH%d.time' % k, dtype='<f8')
    n = min(len(values), len(stamps))
    return values[:n], stamps[:n]
saw, saw_t = channel(2)
sine, sine_t = channel(3)
got = np.fromfile(scratch + '/logical.f32', dtype='<f4')
at = np.fromfile(scratch + '/logical.f64', dtype='<f8')
i = np.searchsorted(saw_t, at)
j = np.searchsorted(sine_t, at)
assert (i < len(saw_t)).all() and (j < len(sine_t)).all(), 'a stamp beyond the files'
assert (saw_t[i] == at).all() and (sine_t[j] == at).all(), 'a stamp not in the files'
want = sine[j] * np.float32(2) - np.abs(saw[i])
bad = np.flatnonzero(want != got)
assert len(bad) == 0, 'differs at %s: %s against %s' % (bad[:5], got[bad[:5]], want[bad[:5]])
print('checked', len(got))
)";
    writeText(scratch_.file("check.py"), script);
    int status = 1;
    const std::string output = runCommand(std::string(formula::kPython) + " " + scratch_.file("check.py") +
                                              " " + channelFolder + " " + scratch_.path().string() + " 2>&1",
                                          &status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("checked"), std::string::npos) << output;
    window.close();
}

}  // namespace
}  // namespace qortest::app
