#pragma once
// The main window against the recording-server simulator: the simulator runs as its own process in the
// scratch folder (the program folder, so that the window's deferred start reads its configuration), with a
// runtime folder and a shared-memory prefix of the test's own. Curves are shown as the signal tree's drop
// does, and the GUI thread's events run while the test waits.
#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/AppStartup.h"
#include "app/AppTestSupport.h"
#include "app/MainCommandMenus.h"
#include "app/MainWindow.h"
#include "curves/panel/PanelA.h"
#include "curves/drawing/AreaAxes.h"
#include "datasources/OnlineState.h"
#include "main/WaitFor.h"
#include "model/CurveDataHeld.h"
#include "online/SimulatorRun.h"
#include "platform/SharedMemory.h"
#include "tools/SimulatorSignals.h"

namespace qortest::app {

class SimulatorMonitoring : public AppTest {
protected:
    // The simulator's --connection arguments.
    virtual QStringList simulatorConnections() const = 0;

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
        qor::ForgetCurveDataChangesUnheld();
        ASSERT_TRUE(simulator_.Start(runtime_, prefix, simulatorFolder(), simulatorConnections()))
            << simulator_.Output;
    }
    void TearDown() override {
        // Whatever the test did while monitoring ran changed the curve buffers' arrays with their lock held.
        std::string unheld;
        for (const std::string& change : qor::CurveDataChangesUnheld()) unheld += "  " + change + "\n";
        EXPECT_TRUE(unheld.empty()) << "changed without the curve data lock while monitoring ran:\n" << unheld;
        simulator_.Stop();
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        qor::SetSharedMemoryPrefix("");
        AppTest::TearDown();
    }

    // Where the simulator writes its configuration: the program folder, unless a test puts it elsewhere.
    virtual std::string simulatorFolder() const { return scratch_.path().string(); }

    qor::TStartupOptions options() const {
        qor::TStartupOptions startup;
        startup.ProgramFolder = scratch_.path().string();
        return startup;
    }

    // Shows channel `channel` of the connection at that index with the auto scale on, in area `into` (0: a new
    // area); the area's number.
    static int showChannel(int16_t connectionIndex, int16_t channel, int into = 0) {
        const qor::TConnection& connection = qor::Connections[connectionIndex];
        const qor::TChannelRecord& record = connection.Channels[channel];
        qor::TNewCurve curve;
        curve.Name = record.Name;
        curve.ConnectionNumber = connection.Number;
        curve.ConnectionIndex = connectionIndex;
        curve.ConnectionChannelCount = connection.ChannelCount;
        curve.ChannelNumber = channel;
        curve.ValueKind = static_cast<uint8_t>(qorsim::IsBitChannel(channel) ? 9 : 5);
        curve.PeriodMs = connection.PeriodMs;
        curve.Gain = 1;
        curve.CurveNumber = 1;
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int area = into > 0 ? into : qor::CountUsedAreas() + 1;
        EXPECT_TRUE(qor::AddCurveToArea(0, curve, area));
        qor::AreaRescaleRequests[area] = 1;
        return area;
    }

    // The operator's opening: channels 1 to 4 of the first connection shown, one area each, and monitoring
    // switched on.
    static void showFourChannelsAndMonitor(qor::TForm1& window) {
        for (int16_t channel = 1; channel <= 4; ++channel) showChannel(1, channel);
        window.Panel1()->AllRefresh();
        qor::ToggleMonitoringSwitch();
    }

    // Samples of the counter's curve (area 1); none while no buffer is shown there. Under the curve data
    // lock, let go before it returns (a window's close joins the copy thread, which may wait for the lock).
    static size_t counterSamples() {
        const qor::TCurveDataLock lock = qor::LockCurveData();
        const int buffer = qor::CurveSlots[1][1].BufferIndex;
        return buffer > 0 && static_cast<size_t>(buffer) < qor::CurveValues.size()
                   ? qor::CurveValues[static_cast<size_t>(buffer)].size()
                   : 0;
    }

    std::string runtime_;
    SimulatorRun simulator_;

private:
    std::string oldRuntime_;
    bool hadRuntime_ = false;
};

// The main window against the simulator, made by a test with the start-up code, and the operator's
// monitoring switch; the window is closed (monitoring switched off first) before the simulator stops.
class SimulatorMainWindow : public SimulatorMonitoring {
protected:
    void TearDown() override {
        if (window_ != nullptr && qor::MonitoringOn) switchMonitoring();
        window_.reset();
        qor::FreeWindowsLeftAtExit();  // the windows left beside the main window end with the program
        SimulatorMonitoring::TearDown();
    }

    // The menu item "Monitoring on/off", as the operator picks it.
    void switchMonitoring() {
        window_->CommandMenus()->Action("Monitoringonoff1")->trigger();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<qor::TForm1> window_;
};

}  // namespace qortest::app
