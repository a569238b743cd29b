#pragma once
// The recording-server simulator as the online tests run it: a real process in the test's runtime folder
// and shared-memory prefix; the client's online side started against it as the program starts it; and the
// client's ring copy alone packing the simulator's blocks for a test of the packing.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUdpSocket>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "OnlineTestSupport.h"
#include "model/CurveModel.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "online/CommandEndpoints.h"
#include "online/MonitorFiles.h"
#include "online/OnlineData.h"
#include "online/OnlineSide.h"
#include "online/RingCopy.h"
#include "tools/SimulatorSignals.h"

namespace qortest {

struct SimulatorRun {
    // Starts the simulator for the folder with the given arguments (--connection ...) and a free UDP port;
    // true once it says it is ready (within `readyTimeoutMs`).
    bool Start(const std::string& runtimeFolder, const std::string& shmPrefix,
               const std::string& serverFolder, QStringList arguments, int readyTimeoutMs = kWaitBoundMs) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0)) return false;
        UdpPort = probe.localPort();
        probe.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtimeFolder));
        environment.insert("QOR_SHM_PREFIX", QString::fromStdString(shmPrefix));
        Process.setProcessEnvironment(environment);
        Output.clear();
        Process.setProcessChannelMode(QProcess::MergedChannels);
        arguments << "--folder" << QString::fromStdString(serverFolder) << "--udp-port"
                  << QString::number(UdpPort);
        Process.start(QOR_SIMULATOR_PATH, arguments);
        return Process.waitForStarted(kWaitFloorMs) && WaitForOutput("ready", readyTimeoutMs);
    }
    bool WaitForOutput(const std::string& text, int timeoutMs = kWaitBoundMs) {
        return WaitFor(
            [&] {
                Process.waitForReadyRead(0);
                Output += Process.readAll().toStdString();
                return Output.find(text) != std::string::npos;
            },
            timeoutMs);
    }
    // The frame period and frame 0's stamp from the ready line; false before it came.
    bool FrameClock(double& periodMs, double& frameZeroDays) const {
        const size_t zero = Output.find("frame s at ");
        const size_t every = Output.find(" + s x ", zero);
        if (zero == std::string::npos || every == std::string::npos) return false;
        frameZeroDays = std::strtod(Output.c_str() + zero + 11, nullptr);
        periodMs = std::strtod(Output.c_str() + every + 7, nullptr);
        return periodMs > 0 && frameZeroDays > 0;
    }
    // The frame of a stamp the simulator wrote, or -1 when no frame has exactly that stamp.
    static int64_t FrameOf(double days, double periodMs, double frameZeroDays) {
        const auto frame = std::llround((days - frameZeroDays) * 86400000.0 / periodMs);
        if (frame < 0 || qorsim::FrameTime(frameZeroDays, periodMs, static_cast<uint64_t>(frame)) != days)
            return -1;
        return frame;
    }
    // Ends the simulator as a crash would: it leaves its shared-memory objects behind.
    void Kill() {
        Process.kill();
        Process.waitForFinished(kWaitFloorMs);
        Output += Process.readAll().toStdString();
    }
    // Ends the simulator as a server ends when told to: it removes its shared-memory objects' names.
    void End() {
        if (Process.state() == QProcess::NotRunning) return;
        Process.terminate();
        Process.waitForFinished(kWaitFloorMs);
        Output += Process.readAll().toStdString();
    }
    // The simulator's word that the machine stalled it long enough to write over frames no reader could
    // take (the frames then say nothing of the reader), or empty.
    static std::string MachineStall(const std::string& output) {
        const size_t at = output.find("stalled for ");
        return at == std::string::npos ? std::string() : output.substr(at, output.find('\n', at) - at);
    }
    void Stop() {
        qor::SetOnlineCycleCalls({});
        End();
    }

    QProcess Process;
    std::string Output;
    uint16_t UdpPort = 0;
};

// Shows channel `channel` of the simulator's connection 1 alone in area `area`, with a curve buffer of its
// own (the caller counts the areas afterwards).
inline void ShowSimulatorChannel(int area, int16_t channel) {
    qor::TCurveSlot& slot = qor::CurveSlots[area][1];
    slot.ConnectionNumber = 1;
    slot.ConnectionIndex = 1;
    slot.ChannelNumber = channel;
    slot.ValueKind =
        static_cast<uint8_t>(qorsim::IsBitChannel(channel) ? qor::kValueKindBit : qor::kValueKindNumber);
    slot.Gain = 1;
    slot.SamplePeriodMs = 1;
    slot.BufferIndex = static_cast<int16_t>(qor::AllocateCurveBuffer(slot.ValueKind));
}

// The client's online side against the simulator's folder, started as the main window starts it
// (online/OnlineSide.h: the switch, the status map made when missing, the ring watch and copy threads), and
// monitoring switched on and off by the monitoring switch, which starts, releases and holds the poll thread.
// Both roads run, as in the program: a simulator with shared memory feeds the rings, one without it (a
// server on another machine) the monitor data file. The switch loads the folder's configuration; the test
// shows its channels before, with RealtimeDataMode set so that switch-on keeps them.
class ProgramOnlineSide {
public:
    explicit ProgramOnlineSide(const std::string& serverFolder) : oldServerDir_(qor::ServerDir) {
        qor::ServerDir = serverFolder + "/";
        side_.emplace();
    }
    ~ProgramOnlineSide() { Stop(); }
    // Presses the switch unless monitoring already is `on`; whether it is now.
    static bool Switch(bool on) {
        if (qor::MonitoringOn != on) qor::ToggleMonitoringSwitch();
        return qor::MonitoringOn == on;
    }
    // Both threads stopped and the maps and monitor files let go, as at the program's close.
    void Stop() {
        if (!side_) return;
        side_.reset();
        qor::MonitorId.clear();
        qor::ServerDir = oldServerDir_;
    }

private:
    std::string oldServerDir_;
    std::optional<qor::TOnlineSide> side_;
};

// Points the monitor-file road at the simulator's folder: a monitor id of this run, its request file, and
// the data file the simulator writes for it.
inline void ReadMonitorFileOf(const std::string& serverFolder) {
    qor::ServerDir = serverFolder + "/";
    qor::MonitorId = qor::MakeMonitorId();
    qor::UpdateMonitorRequestFile();
    qor::MonitorDataFile.SetFileName(qor::ComposeMonitorDataFileName(qor::ServerDir, qor::MonitorId));
}

// Runs the client's ring copy over the simulator's shared memory and hands every packed block to `take`
// until `enough` holds (both called under one lock) or the time is up; false when the server map could
// not be opened or the time ran out.
inline bool CopyOnlineBlocks(const std::function<void(const std::vector<uint8_t>&)>& take,
                             const std::function<bool()>& enough, int timeoutMs = kWaitBoundMs) {
    std::mutex mutex;
    qor::SetOnlineCycleCalls(
        {[&] {
             std::lock_guard lock(mutex);
             if (qor::OnlineDataLength > 0)
                 take(std::vector<uint8_t>(qor::OnlineDataBuffer[0].begin(),
                                           qor::OnlineDataBuffer[0].begin() + qor::OnlineDataLength));
             return true;
         },
         {}});
    if (!qor::OpenServerFileMap()) return false;
    qor::TRamOnlineCopy copy;
    copy.Start();
    const bool done = WaitFor(
        [&] {
            std::lock_guard lock(mutex);
            return enough();
        },
        timeoutMs);
    copy.Stop();
    qor::SetOnlineCycleCalls({});
    return done;
}

}  // namespace qortest
