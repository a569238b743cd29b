// The online cycle over ten minutes of simulated time: a recording server's ring of 200 channels (every
// fourth a BIT channel, as the simulator's; --all-numbers makes them all REAL, as before) at 20 kHz (0.05 ms) gets 1000 new frames per 50 ms round, the client copies the 32 channels shown in 32 areas,
// appends them to the curve buffers and redraws the live view of every area (600 pixels x 10 ms, 6 s of
// samples per curve) on the same thread, as the shared-memory road does.
// Prints the cycle time per round (copy and append, without the drawing) and the whole round (with the
// drawing) beside the 50 ms poll, the client's share of one core (copy, append and drawing) beside the whole
// core with the five longest whole rounds beside the 100 ms a round may hold the view, the resident memory at
// every simulated minute, and the server side's own write rate beside the 20 kHz it must reach. A second run
// of as many minutes then adds 20 logical curves (arithmetic, "abs", "integral", "filter" and "fftampl" over
// the shown channels; the spectra over their 3 s window every round, the others over the minute of history
// the channels hold, slice by slice, then round by round) as second curves of areas 1 to 20, and the share
// of one core is printed for both runs. --road=monitor-file runs the monitor-file road instead: the server
// side (in this process, not counted) collects every frame into its monitor feeder and writes a block every
// 1.3 s to the client's monitor data file; the client reads it every 300 ms and refreshes the view every
// 50 ms, as its poll thread does. A thread beside the rounds stands for the window's: every 20 ms it takes
// the curve data lock as the window's repaint does (a bounded wait, else the last picture stays) and composes
// the panel, and the longest of its turns (wait and work) is printed beside the 50 ms a round may hold the
// window, with the turns that kept their last picture, and the turns less the time the thread waited for a
// core (what the rounds held it on a loaded machine); the five longest turns are printed with their parts
// (the wait for the curve data, the thread's CPU time, its wait for a core, the time none of these explains)
// and the longest turn's CPU time beside its wall-clock time, with the longest stall of an idle thread that
// only sleeps beside them (the machine's, not the program's); --window-waits makes it wait as long as a
// round holds the curve data, as a mouse handler does. The window's turn runs its copies alone, as the
// program's does; --window-shares-threads hands them to the area threads as it did before, and
// --compose-whole composes the whole panel each refresh as it did before a refresh composed only the rows
// its window shows (the window's turn is a screen's height of the panel, scrolled). --shown=N shows
// N of the 200 channels, several to an area; --period-ms=P makes the server write a frame every P ms (a
// plant's server: --period-ms=2 --shown=200, on both roads), and --window-s=S keeps S s of history instead
// of the program's window; the bound of what the histories hold is printed beside the resident memory.
// --rescaling widens the number curves' scale a little every round (areas that scale themselves to the data).
// --alarms switches the program's alarm check on, as the alarm window does at its start-up, with every
// channel watched against limits its samples never reach (the common case: no alarm raised).
// Times per round are wall-clock times: on a busy machine they include the time the thread waited for a
// core, which the share of one core does not.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "curves/PanelLayout.h"
#include "curves/PanelState.h"
#include "curves/drawing/AreaDrawThreads.h"
#include "curves/drawing/PanelRefresh.h"
#include "curves/drawing/ProfileMapDrawing.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/online/PanelOnline.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveDataHolds.h"
#include "datasources/LogicalSignalList.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "formula/EngineFormulaHooks.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "online/AlarmCheckHook.h"
#include "online/AlarmDetection.h"
#include "online/MonitorFeeder.h"
#include "online/MonitorFiles.h"
#include "online/OnlineCycle.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "platform/ByteLayout.h"
#include "platform/SharedMemory.h"
#include "tools/SimulatorSignals.h"

namespace {

using namespace qor;

constexpr int kChannels = 200;
constexpr int kShownAreas = 32;
// --period-ms=P: the server's frame period (0.05 ms, a 20 kHz packet kind, unless told otherwise), and the
// frames it writes in a 50 ms round.
double ServerPeriodMs = 0.05;
int32_t FramesPerRound = 1000;
// --window-s=S: the online window the histories keep (the program's: a minute with a high-rate packet
// connection, else the statistics settings' ten minutes).
double WindowSeconds = 0;
constexpr int kRoundsPerMinute = 1200;
constexpr int kLogicalCurves = 20;
int Minutes = 10;
int ShownChannels = kShownAreas;  // --shown=N: N channels in the 32 areas, one area after the other
bool MapViewShown = false;
bool MonitorFileRoad = false;
bool WindowWaits = false;
// --window-shares-threads: the window's turn hands its copies to the area threads, as it did before it ran
// them alone (to set the two side by side).
bool WindowSharesThreads = false;
// --compose-whole: the window's turn composes the whole panel, as it did before a refresh composed only the
// rows its window shows (to set the two side by side).
bool ComposeWhole = false;
// The ring's channels are the simulator's mix (tools/SimulatorSignals.h): channel k is a BIT channel when k is a
// multiple of four, carrying bit (k / 4 - 1) mod 8 of the frame's sequence number, so that a plant's set-up
// (--shown=200) draws 50 bit curves switching every 1 to 128 frames, as the simulator's template shows them.
// --all-numbers: every channel a REAL one (a slow sine), as the ring was before.
bool AllNumbers = false;
// --rescaling: every round the number curves' scale grows a little, as in the simulator's template, whose
// areas scale themselves to the live data (its counter channels rise all the time): each area is drawn whole
// every round, as a changed scale asks.
bool Rescaling = false;
// --alarms: the program's alarm check on, every channel watched (no sample reaches its limits).
bool AlarmsOn = false;

bool IsBitChannel(int channel) {
    return !AllNumbers && qorsim::IsBitChannel(channel);
}
// The client's share of one core that the last round measured on each road (%), with the set-up of a run
// without options: 32 of the 200 channels shown, a frame every 0.05 ms.
constexpr double kLastRoundRingShare = 8.3;
constexpr double kLastRoundMonitorFileShare = 18.2;
constexpr int kRoundsPerMonitorBlock = 26;  // 1.3 s
constexpr int kRoundsPerMonitorRead = 6;    // 300 ms
// Of this process: two runs at once would take each other's requests and blocks.
bench::TScratchFolder MonitorScratch("qor_bench_online_cycle_monitor_" + std::to_string(getpid()));
int64_t MonitorRounds = 0;

std::unique_ptr<TSharedMemory> Ring;
int64_t FramesWritten = 0;
double WriteSeconds = 0;
double DrawSeconds = 0;      // thread CPU time of the drawing
double DrawWallSeconds = 0;  // wall-clock time of the drawing
std::vector<double> CycleMs;
std::vector<double> RoundMs;
std::vector<long> RssKb;  // at the start and after every simulated minute
double ClientCpuSeconds = 0;
int64_t KeptPictures = 0;  // turns that did not get the curve data in time and kept the last picture
// One turn of the window's thread, and what its wall-clock time was made of.
struct TWindowTurn {
    double StartS = 0;  // when it began, seconds after the run's start (to find it in a trace)
    double WallMs = 0;  // its wait for the curve data and its part
    double WaitMs = 0;  // its wait for the curve data alone
    double CpuMs = 0;   // the CPU time of the window's thread
    // The time the thread, ready to run, waited for a core (the kernel's run delay of the thread).
    double CoreWaitMs = 0;
    long Blocked = 0;    // times it went to sleep (voluntary switches: the lock's wait, a fault, a page)
    long Preempted = 0;  // times it was taken off its core
    long Faults = 0;     // page faults, minor and major
    // What the rounds held it, without the machine's load: the wall-clock time less the core wait.
    double heldMs() const { return std::max(0.0, WallMs - CoreWaitMs); }
    // Neither running, nor ready to run, nor waiting for the curve data within its bound: time the guest's
    // scheduler does not see (a stall of the machine under it, or a sleep in the kernel).
    double unseenMs() const {
        const double boundMs = static_cast<double>(kRepaintCurveDataWait.count());
        return std::max(0.0, WallMs - CpuMs - CoreWaitMs - std::min(WaitMs, boundMs));
    }
};
std::vector<TWindowTurn> GuiTurns;
// A thread that does nothing but sleep 5 ms at a time, beside the rounds and the window: the longest time
// one of its sleeps overran, less the time it waited for a core, is a stall of the machine, not the
// program's.
double IdleStallMs = 0;
double IdleCoreWaitMs = 0;  // the longest wait for a core of one of its wake-ups

// The time this thread has waited for a core since it started, ms (the kernel's schedstat; 0 without it).
double ThreadRunDelayMs() {
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (file == nullptr) return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    const int read = std::fscanf(file, "%llu %llu", &running, &waiting);
    std::fclose(file);
    return read == 2 ? static_cast<double>(waiting) / 1e6 : 0;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The calling thread's clocks and counts since it started.
struct TThreadClocks {
    double CpuMs = 0;
    double CoreWaitMs = 0;
    long Blocked = 0;
    long Preempted = 0;
    long Faults = 0;
};
TThreadClocks ReadThreadClocks() {
    TThreadClocks clocks;
    clocks.CpuMs = ThreadCpuSeconds() * 1000;
    clocks.CoreWaitMs = ThreadRunDelayMs();
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) == 0) {
        clocks.Blocked = usage.ru_nvcsw;
        clocks.Preempted = usage.ru_nivcsw;
        clocks.Faults = usage.ru_minflt + usage.ru_majflt;
    }
    return clocks;
}

// Sleeps 5 ms at a time until stopped and keeps its longest overrun that no wait for a core explains.
class TIdleProbe {
public:
    void start() {
        stop_ = false;
        IdleStallMs = 0;
        IdleCoreWaitMs = 0;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        pthread_setname_np(pthread_self(), "qor-idle-probe");
        constexpr double kSleepMs = 5;
        while (!stop_) {
            const auto start = std::chrono::steady_clock::now();
            const double coreWaitBefore = ThreadRunDelayMs();
            std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(kSleepMs)));
            const double coreWaitMs = ThreadRunDelayMs() - coreWaitBefore;
            IdleCoreWaitMs = std::max(IdleCoreWaitMs, coreWaitMs);
            IdleStallMs = std::max(IdleStallMs, MsSince(start) - kSleepMs - coreWaitMs);
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
TIdleProbe IdleProbe;

// What the program's window does once for each online refresh (and no more often while nobody touches it):
// the statistics, captions and navigator, the composition of the part of the back buffer the window shows,
// and the paint that copies that part to the window's own surface. The window is a screen's height
// (kShownHeight) of the panel, scrolled to its middle: with 32 areas the panel is several screens high and
// the program's window composes and paints only what it shows, so a frame showing the whole panel would
// count copies the program does not make. The window's surface on its way to the screen is the platform's
// work, not counted.
constexpr int kShownHeight = 730;
QImage WindowSurface;
void ShowRefresh() {
    DrawOnlineWindowParts();
    const QRect shown(0, std::max(0, (PanelHeight - kShownHeight) / 2), PanelWidth,
                      std::min(PanelHeight, kShownHeight));
    if (!(ComposeWhole ? ComposePanel(true) : ComposeShownPanel(true, shown))) return;
    if (WindowSurface.size() != shown.size()) WindowSurface = QImage(shown.size(), QImage::Format_RGB32);
    QPainter painter(&WindowSurface);
    painter.translate(-shown.topLeft());
    PaintPanel(painter, QRegion(shown));
}

// The window's thread beside the rounds: every 20 ms it takes the curve data, as a paint or a mouse event
// does, and shows a refresh as the GUI part of an online refresh does. What a turn took is the time a round
// held the window.
class TWindowThread {
public:
    void start() {
        stop_ = false;
        thread_ = std::thread([this] { run(); });
    }
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        // Named, so that a trace of the run (perf, strace, /proc) finds its sleeps.
        pthread_setname_np(pthread_self(), "qor-window");
        const auto runStart = std::chrono::steady_clock::now();
        while (!stop_) {
            // The clocks are read outside the turn's wall-clock time: reading them opens a file of the
            // kernel's, which may sleep.
            const TThreadClocks before = ReadThreadClocks();
            const auto start = std::chrono::steady_clock::now();
            TWindowTurn turn;
            turn.StartS = MsSince(runStart) / 1000;
            {
                // As the window's repaint takes it: a bounded wait, else the last picture stays
                // (--window-waits: as a mouse handler takes it, waiting as long as a round holds it).
                std::optional<TAreaTasksOnCallingThread> alone;
                if (!WindowSharesThreads) alone.emplace();
                const TCurveDataLock lock = WindowWaits ? LockCurveData() : LockCurveDataForRepaint();
                turn.WaitMs = MsSince(start);
                if (!lock.owns_lock())
                    ++KeptPictures;
                else if (AreaCount > 0)
                    ShowRefresh();
            }
            turn.WallMs = MsSince(start);
            const TThreadClocks after = ReadThreadClocks();
            turn.CpuMs = after.CpuMs - before.CpuMs;
            turn.CoreWaitMs = after.CoreWaitMs - before.CoreWaitMs;
            turn.Blocked = after.Blocked - before.Blocked;
            turn.Preempted = after.Preempted - before.Preempted;
            turn.Faults = after.Faults - before.Faults;
            GuiTurns.push_back(turn);  // read once the thread is joined
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
TWindowThread WindowThread;

// The figures of one run, kept before the next starts.
struct TRunFigures {
    std::string Label;
    std::vector<double> CycleMs;
    std::vector<double> RoundMs;
    std::vector<long> RssKb;
    double ClientCpuSeconds = 0;
    double DrawSeconds = 0;
    int64_t KeptPictures = 0;
    std::vector<TWindowTurn> GuiTurns;
    double IdleStallMs = 0;
    double IdleCoreWaitMs = 0;
};
std::vector<TRunFigures> Runs;

// The panel's refresh as the shared-memory road runs it: window, transforms and drawing of every area.
class DrawingPanel : public CurvePanelHooks {
public:
    void refreshOnline() override {
        const double start = ThreadCpuSeconds();
        const auto wall = std::chrono::steady_clock::now();
        RefreshOnline();
        DrawWallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        DrawSeconds += ThreadCpuSeconds() - start;
    }
};
DrawingPanel Panel;

// Slot n of the area as a number curve (or a bit curve) of the sample period with a buffer of its own, drawn
// in the colour on a scale of -1000 to 1000; the caller names its source.
TCurveSlot& ShowCurve(int area, int n, int32_t color, bool bit = false) {
    TCurveSlot& slot = CurveSlots[area][n];
    slot.ValueKind = static_cast<uint8_t>(bit ? kValueKindBit : 5);
    slot.Gain = 1;
    slot.CurveNumber = 1;
    slot.SamplePeriodMs = ServerPeriodMs;
    slot.BufferIndex = static_cast<int16_t>(AllocateCurveBuffer(slot.ValueKind));
    TCurveBufferInfo& buffer = CurveBufferInfos[slot.BufferIndex];
    buffer.DisplayMax = 1000;
    buffer.DisplayMin = -1000;
    buffer.Color = color;
    buffer.LineWidth = 1;
    return slot;
}

void SetUp() {
    SetSharedMemoryPrefix("qorbench" + std::to_string(getpid()) + "_");
    // A 20 kHz packet kind, copied through the ring; a slower server is one of the usual kind.
    constexpr uint16_t kHighRatePacketKind = 55;
    constexpr uint16_t kUsualKind = 21;
    BasePeriodMs = ServerPeriodMs;
    bench::InstallRealConnection(kChannels, ServerPeriodMs < 1 ? kHighRatePacketKind : kUsualKind,
                                 ServerPeriodMs, IsBitChannel);
    if (AlarmsOn) {
        // The samples run from -500 to 700: every channel watched, no alarm raised.
        for (TChannelRecord& channel : Connections[1].Channels) {
            channel.ALM = 1;
            channel.HH = 1e6f;
            channel.HI = 1e5f;
            channel.LO = -1e5f;
            channel.LL = -1e6f;
        }
        PublishWorkingConfiguration();
        GrowLastValues();
        InstallAlarmCheckHook();
        AlarmsEnabled = true;
    }
    ComputeBlockCount();
    Ring = TSharedMemory::createOrOpen(ConnectionMapName(1),
                                       static_cast<size_t>(Connections[1].RingFrameBytes) * SamplesPerMap);
    OpenConnectionFileMap(1);

    ResetCurveModel();
    const int perArea = (ShownChannels + kShownAreas - 1) / kShownAreas;
    for (int shown = 1; shown <= (MapViewShown ? kShownAreas : ShownChannels); ++shown) {
        // --map-view: the shown channels are the zones, width start and interval of one flatness map.
        const int area = MapViewShown ? 1 : (shown - 1) / perArea + 1;
        const int n = MapViewShown ? shown : (shown - 1) % perArea + 1;
        const int channel = MapViewShown ? shown * kChannels / kShownAreas : shown * kChannels / ShownChannels;
        TCurveSlot& slot = ShowCurve(area, n, 0x0000FF, !MapViewShown && IsBitChannel(channel));
        slot.ConnectionNumber = 1;
        slot.ConnectionIndex = 1;
        slot.ChannelNumber = static_cast<int16_t>(channel);
        AreaSettings[area].StandardTimeView = MapViewShown ? 0 : 1;
        AreaSettings[area].TimeView = 1;
    }
    if (MapViewShown) {
        InstallProfileDrawers();
        AreaSettings[1].MapView = 1;
        AreaSettings[1].FlatnessMax = 1000;
    }
    CountAreaCurves();
    AreaCount = CountUsedAreas();
    InitPanelDrawing();
    // The frame of a window on a screen: the areas as the program lays them out there, scrolled.
    LayoutPanel({900, kShownHeight, kShownHeight});
    TimeBase = 6000.0 / PlotWidth;  // a 6 s window, as 600 pixels at 10 ms

    // What switch-on sets with a high-rate packet connection; else the statistics settings' window stays.
    if (HasHighRatePacketConnection()) OnlineTimeSpan = 60000;
    if (WindowSeconds > 0) OnlineTimeSpan = WindowSeconds * 1000;
    SetCurvePanelHooks(&Panel);
    SetOnlineCycleCalls({ReadOnlineData, RefreshOnlineView});
    MonitoringOn = true;
    RealtimeDataMode = true;
    ViewPaused = false;
    if (MonitorFileRoad) {
        // The server's folder with the client's request for the shown channels (written while
        // monitoring is on), and the feeder serving it.
        MonitorScratch.remove();
        MonitorScratch.create();
        ServerDir = MonitorScratch.path().string() + "/";
        MonitorId = MakeMonitorId();
        UpdateMonitorRequestFile();
        MonitorFeeder().SetServerFolder(ServerDir);
        MonitorFeeder().ScanMonitorFiles();
        MonitorDataFile.SetFileName(ComposeMonitorDataFileName(ServerDir, MonitorId));
    }
}

// The time stamp of the frame written as the sequence-th.
double FrameStamp(int64_t sequence) {
    return 45000.0 + static_cast<double>(sequence) * ServerPeriodMs / kMsPerDay;
}

// The server side: the next frames of every channel (a slow sine per REAL channel, the simulator's bit per BIT
// channel) with their time stamps.
void WriteFrames(int32_t first) {
    const TConnection& ring = Connections[1];
    const auto start = std::chrono::steady_clock::now();
    for (int32_t k = 0; k < FramesPerRound; ++k) {
        const int64_t sequence = FramesWritten++;
        uint8_t* frame = Ring->data() + static_cast<size_t>(first + k) * ring.RingFrameBytes;
        putLE<double>(frame, 6, FrameStamp(sequence));
        for (int c = 1; c <= kChannels; ++c) {
            const TChannelRecord& channel = ring.Channels[c];
            if (channel.IsBit) {
                const auto mask = static_cast<uint8_t>(1u << channel.BitNumber);
                uint8_t& bits = frame[channel.FramePosition];
                bits = qorsim::BitValue(c, static_cast<uint64_t>(sequence)) ? bits | mask : bits & ~mask;
            } else {
                putLE<float>(frame, channel.FramePosition, static_cast<float>((sequence % 20000) / 20.0 - 500 + c));
            }
        }
    }
    WriteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The server side of the monitor-file road: the round's frames collected, a block written every 1.3 s.
void FeedMonitorFile(int32_t first) {
    const TConnection& ring = Connections[1];
    const auto start = std::chrono::steady_clock::now();
    for (int32_t k = 0; k < FramesPerRound; ++k)
        MonitorFeeder().CollectMonitorSamples(
            1, Ring->data() + static_cast<size_t>(first + k) * ring.RingFrameBytes, ring.RingFrameBytes);
    if (++MonitorRounds % kRoundsPerMonitorBlock == 0) {
        MonitorFeeder().BuildMonitorData();
        MonitorFeeder().WriteMonitorFiles();
    }
    WriteSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The number curves' scale a little wider (--rescaling).
void GrowNumberScales() {
    for (int area = 1; area <= kShownAreas; ++area)
        for (int n = 1; n <= AreaCurveCounts[area]; ++n)
            if (CurveSlots[area][n].ValueKind != kValueKindBit && CurveSlots[area][n].BufferIndex > 0)
                CurveBufferInfos[CurveSlots[area][n].BufferIndex].DisplayMax += 1;
}

// One 50 ms round: new frames announced, then the copy thread's round (copy, append, refresh), or on the
// monitor-file road the poll thread's (a read every 300 ms, a refresh).
void Round(int32_t& index) {
    static const std::atomic<bool> closing{false};
    WriteFrames(index);
    if (MonitorFileRoad) {
        FeedMonitorFile(index);
        // The view of this road is drawn by this machine's clock and the server clock offset, which switch-on
        // takes from the server's time and the read cycle steers: the simulated minutes pass faster than this
        // machine's clock, so the offset moves by what the round simulated beyond what this clock showed.
        static double clockBefore = NAN;
        const double clock = NowDateTime();
        if (std::isnan(clockBefore))
            ServerClockOffset = FrameStamp(FramesWritten) - clock;
        else
            ServerClockOffset =
                ServerClockOffset + FramesPerRound * ServerPeriodMs / kMsPerDay - (clock - clockBefore);
        clockBefore = clock;
    }
    ServerRingIndex = index;
    ServerRingInfo = static_cast<uint32_t>(FramesPerRound) << 16;
    const double drawBefore = DrawWallSeconds;
    const double cpu = ThreadCpuSeconds();
    const auto wall = std::chrono::steady_clock::now();
    if (MonitorFileRoad) {
        if (MonitorRounds % kRoundsPerMonitorRead == 0) ReadOnlineData();
        if (Rescaling) GrowNumberScales();
        RefreshOnlineView();
    } else {
        RamOnlineCopyRound(closing);
    }
    const double roundMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count();
    ClientCpuSeconds += ThreadCpuSeconds() - cpu;
    RoundMs.push_back(roundMs);
    CycleMs.push_back(roundMs - (DrawWallSeconds - drawBefore) * 1000);
    index = (index + FramesPerRound) % SamplesPerMap;
}

// The channel of shown area k.
int16_t ShownChannel(int area) {
    return static_cast<int16_t>(area * kChannels / kShownAreas);
}

// Logical k (1..20) over shown channels, the five kinds in turn, as the curve after the channels of area k.
void AddLogicalCurves() {
    InstallFormulaHooks();
    LogicalSignals.assign(kLogicalCurves + 1, TLogical{});
    for (int k = 1; k <= kLogicalCurves; ++k) {
        const auto ref = [k](int offset) {
            return "[1:" + std::to_string(ShownChannel((k + offset - 1) % kShownAreas + 1)) + "]";
        };
        std::string expression;
        switch (k % 5) {
            case 1:
                expression = ref(0) + "+" + ref(1) + "*2-abs(" + ref(2) + ")";
                break;
            case 2:
                expression = "abs(" + ref(0) + ")";
                break;
            case 3:
                expression = "integral(" + ref(0) + ")";
                break;
            case 4:
                expression = "filter(" + ref(0) + ",100)";
                break;
            default:
                expression = "fftampl(" + ref(0) + ")";
                break;
        }
        LogicalSignals[static_cast<size_t>(k)].Name = "logical" + std::to_string(k);
        LogicalSignals[static_cast<size_t>(k)].Expression = expression;
        TCurveSlot& slot = ShowCurve(k, AreaCurveCounts[k] + 1, 0x00FF00);
        slot.ConnectionNumber = -1;
        slot.ChannelNumber = static_cast<int16_t>(k);
        slot.SourceKind = kLogicalSourceKind;
    }
    LogicalSignalCount = kLogicalCurves;
    CountAreaCurves();
}

void RunMinutes(const std::string& label) {
    CycleMs.clear();
    RoundMs.clear();
    RssKb.clear();
    ClientCpuSeconds = 0;
    DrawSeconds = 0;
    KeptPictures = 0;
    GuiTurns.clear();
    static int32_t index = 0;
    RssKb.push_back(bench::CurrentRssKb());
    WindowThread.start();
    IdleProbe.start();
    for (int minute = 0; minute < Minutes; ++minute) {
        for (int r = 0; r < kRoundsPerMinute; ++r) Round(index);
        RssKb.push_back(bench::CurrentRssKb());
    }
    IdleProbe.stop();
    WindowThread.stop();
    Runs.push_back({label, CycleMs, RoundMs, RssKb, ClientCpuSeconds, DrawSeconds, KeptPictures, GuiTurns,
                    IdleStallMs, IdleCoreWaitMs});
}

void BM_OnlineCycleMinutes(benchmark::State& state) {
    for (auto _ : state) {
        LastRingFrame = SamplesPerMap - 1;
        LastRingIndex = -1;
        RunMinutes("32 channels");
    }
    state.counters["rounds"] = static_cast<double>(CycleMs.size());
}
BENCHMARK(BM_OnlineCycleMinutes)->Unit(benchmark::kSecond)->Iterations(1);

void BM_OnlineCycleWithLogicals(benchmark::State& state) {
    // The map view holds its zones in the slots of area 1 that the logical curves would take.
    if (MapViewShown) {
        state.SkipWithError("the map view runs without the logical curves");
        return;
    }
    for (auto _ : state) {
        {
            const TCurveDataLock lock = LockCurveData();
            AddLogicalCurves();
        }
        RunMinutes("32 channels and 20 logical curves");
    }
    state.counters["rounds"] = static_cast<double>(CycleMs.size());
}
BENCHMARK(BM_OnlineCycleWithLogicals)->Unit(benchmark::kSecond)->Iterations(1);

// What the shown channels' histories may hold: each is cut back to its window once it holds 1.2 windows,
// and takes that memory (and the block that crossed it) at its start; a sample is a 4-byte value and an
// 8-byte stamp. Nothing else grows with the time monitoring runs; the rise also holds what the first rounds
// take once (the areas' pictures, the kept texts, the buffers: some 40 MB).
void PrintHistoriesBound() {
    const double window = OnlineTimeSpan.load() / ServerPeriodMs;
    const double perHistory = (1.2 * window + 1 + FramesPerRound) * (sizeof(float) + sizeof(double));
    const int shown = MapViewShown ? kShownAreas : ShownChannels;
    std::printf(
        "bound of the histories: %d shown channels x (1.2 x %.0f s / %g ms + %d) samples x 12 bytes = "
        "%.0f MB above the start, and some 40 MB the first rounds take; the run's rise / bound %.2f\n",
        shown, OnlineTimeSpan.load() / 1000, ServerPeriodMs, FramesPerRound, shown * perHistory / 1048576,
        RssKb.size() < 2 ? 0.0 : (RssKb.back() - RssKb.front()) * 1024.0 / (shown * perHistory));
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// One figure of every window turn.
template <typename TFigure>
std::vector<double> TurnColumn(TFigure figure) {
    std::vector<double> column;
    column.reserve(GuiTurns.size());
    for (const TWindowTurn& turn : GuiTurns) column.push_back(figure(turn));
    return column;
}

// The longest window turns with what their wall-clock time was made of: a turn long in wall-clock time but
// short in CPU time was kept from running, by the rounds (its wait for the curve data) or by the machine.
void PrintLongestTurns() {
    std::vector<TWindowTurn> longest = GuiTurns;
    const auto five = std::min<size_t>(longest.size(), 5);
    std::partial_sort(longest.begin(), longest.begin() + static_cast<ptrdiff_t>(five), longest.end(),
                      [](const TWindowTurn& a, const TWindowTurn& b) { return a.WallMs > b.WallMs; });
    std::printf(
        "five longest window turns (wall = wait for the curve data + the rest; CPU; wait for a core; "
        "unseen = neither of these; sleeps / taken off its core / page faults):\n");
    for (size_t k = 0; k < five; ++k) {
        const TWindowTurn& turn = longest[k];
        std::printf(
            "  wall %.1f ms at %.2f s: wait %.1f ms, CPU %.1f ms, core wait %.1f ms, unseen %.1f ms; "
            "%ld / %ld / %ld\n",
            turn.WallMs, turn.StartS, turn.WaitMs, turn.CpuMs, turn.CoreWaitMs, turn.unseenMs(), turn.Blocked,
            turn.Preempted, turn.Faults);
    }
    const std::vector<double> cpu = TurnColumn([](const TWindowTurn& turn) { return turn.CpuMs; });
    const std::vector<double> unseen = TurnColumn([](const TWindowTurn& turn) { return turn.unseenMs(); });
    std::printf(
        "window turns: longest wall %.1f ms with CPU %.1f ms; longest CPU of any turn %.1f ms "
        "(reference 50 ms); unseen time longest %.1f ms, 99th %.2f ms; an idle thread beside them (sleeps "
        "5 ms at a time): longest overrun less its wait for a core %.1f ms, longest wait for a core %.1f "
        "ms\n",
        five > 0 ? longest[0].WallMs : 0.0, five > 0 ? longest[0].CpuMs : 0.0, Percentile(cpu, 1.0),
        Percentile(unseen, 1.0), Percentile(unseen, 0.99), IdleStallMs, IdleCoreWaitMs);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);  // fonts for the axis texts
    // --minutes=N simulates N minutes instead of ten; --shown=N shows N of the 200 channels (32 by default)
    // in the 32 areas; --map-view shows the channels as one flatness map
    // instead of one curve per area; --road=monitor-file takes the monitor-file road; the rest goes to
    // Google Benchmark.
    // The switches that take no value, each the setting it turns on.
    const std::array<std::pair<const char*, bool*>, 8> switches{{{"--map-view", &MapViewShown},
                                                                 {"--road=monitor-file", &MonitorFileRoad},
                                                                 {"--window-waits", &WindowWaits},
                                                                 {"--window-shares-threads", &WindowSharesThreads},
                                                                 {"--compose-whole", &ComposeWhole},
                                                                 {"--all-numbers", &AllNumbers},
                                                                 {"--rescaling", &Rescaling},
                                                                 {"--alarms", &AlarmsOn}}};
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto named = std::find_if(switches.begin(), switches.end(),
                                        [&](const auto& entry) { return argument == entry.first; });
        if (named != switches.end())
            *named->second = true;
        else if (argument.rfind("--minutes=", 0) == 0)
            Minutes = std::max(1, std::stoi(argument.substr(10)));
        else if (argument.rfind("--shown=", 0) == 0)
            ShownChannels = std::clamp(std::stoi(argument.substr(8)), 1, kChannels);
        else if (argument.rfind("--period-ms=", 0) == 0)
            ServerPeriodMs = std::clamp(std::stod(argument.substr(12)), 0.05, 50.0);
        else if (argument.rfind("--window-s=", 0) == 0)
            WindowSeconds = std::max(1.0, std::stod(argument.substr(11)));
        else
            rest.push_back(argv[i]);
    }
    FramesPerRound = static_cast<int32_t>(std::lround(50 / ServerPeriodMs));
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    SetUp();
    benchmark::RunSpecifiedBenchmarks();
    for (const TRunFigures& run : Runs) {
        CycleMs = run.CycleMs;
        RoundMs = run.RoundMs;
        RssKb = run.RssKb;
        ClientCpuSeconds = run.ClientCpuSeconds;
        DrawSeconds = run.DrawSeconds;
        KeptPictures = run.KeptPictures;
        GuiTurns = run.GuiTurns;
        IdleStallMs = run.IdleStallMs;
        IdleCoreWaitMs = run.IdleCoreWaitMs;
        const std::vector<double> GuiHeldMs = TurnColumn([](const TWindowTurn& turn) { return turn.WallMs; });
        const std::vector<double> GuiWaitMs = TurnColumn([](const TWindowTurn& turn) { return turn.WaitMs; });
        const std::vector<double> GuiCpuMs = TurnColumn([](const TWindowTurn& turn) { return turn.CpuMs; });
        const std::vector<double> GuiRoundHeldMs =
            TurnColumn([](const TWindowTurn& turn) { return turn.heldMs(); });
        const double simulatedSeconds = static_cast<double>(CycleMs.size()) * 0.050;
        if (CycleMs.empty()) continue;
        std::printf("--- %s (%s road)\n", run.Label.c_str(),
                    MonitorFileRoad ? "monitor-file" : "shared-memory");
        std::printf(
            "%zu rounds of %d frames x %d channels at %g ms, %d of them shown in %d areas (%d minutes "
            "simulated)\n",
            CycleMs.size(), FramesPerRound, kChannels, ServerPeriodMs,
            MapViewShown ? kShownAreas : ShownChannels, MapViewShown ? 1 : kShownAreas, Minutes);
        if (MapViewShown) std::printf("shown as one live flatness map of %d zones\n", kShownAreas - 2);
        if (AlarmsOn) std::printf("the alarm check on, every channel watched\n");
        std::printf("panel %d x %d px, the window showing %d px of its height%s\n", PanelWidth, PanelHeight,
                    std::min(PanelHeight, kShownHeight), ComposeWhole ? " (composed whole each refresh)" : "");
        std::printf(
            "cycle time per round (copy + append): median %.2f ms, 95th %.2f ms, max %.2f ms; "
            "poll 50 ms; median / poll %.3f (goal: median below 10 ms)\n",
            Percentile(CycleMs, 0.5), Percentile(CycleMs, 0.95), Percentile(CycleMs, 1.0),
            Percentile(CycleMs, 0.5) / 50);
        std::printf(
            "whole round (copy + append + drawing): median %.2f ms, 95th %.2f ms, max %.2f ms; poll 50 ms\n",
            Percentile(RoundMs, 0.5), Percentile(RoundMs, 0.95), Percentile(RoundMs, 1.0));
        // The last round's figure was measured with 32 REAL channels shown at 0.05 ms: another set-up says so.
        const bool lastRoundSetUp =
            ShownChannels == kShownAreas && FramesPerRound == 1000 && !MapViewShown && AllNumbers;
        std::printf(
            "client share of one core (copy + append + drawing): %.1f %% (drawing %.1f %%); "
            "reference one core 100 %% (goal below 25 %%); the last round measured %.1f %% on this road%s\n",
            ClientCpuSeconds / simulatedSeconds * 100, DrawSeconds / simulatedSeconds * 100,
            MonitorFileRoad ? kLastRoundMonitorFileShare : kLastRoundRingShare,
            lastRoundSetUp ? "" : " with 32 REAL channels shown at 0.05 ms, not this run's set-up");
        // The window's part of a refresh is the client's work too, on a thread of its own. Its turns here follow
        // this machine's clock while the rounds run faster than the simulated time: its share is one turn a
        // refresh (the program's window composes and paints once for each refresh), at the turns' mean CPU
        // time. A turn is what the window does for a refresh, its paint with it: the composition alone left
        // out the paint's copy of the whole back buffer and the statistics, captions and navigator.
        double windowCpuMs = 0;
        for (const double ms : GuiCpuMs) windowCpuMs += ms;
        const double compositionMs = GuiCpuMs.empty() ? 0 : windowCpuMs / static_cast<double>(GuiCpuMs.size());
        std::printf(
            "client share of one core with the window's composition and paint (%.2f ms a refresh, 20 a second): "
            "%.1f %%; "
            "reference one core 100 %% (goal below 25 %%)\n",
            compositionMs, ClientCpuSeconds / simulatedSeconds * 100 + compositionMs * 20 / 1000 * 100);
        std::vector<double> longest = RoundMs;
        const auto five = std::min<size_t>(longest.size(), 5);
        std::partial_sort(longest.begin(), longest.begin() + static_cast<ptrdiff_t>(five), longest.end(),
                          std::greater<>());
        std::printf("five longest whole rounds (copy + append + drawing):");
        for (size_t k = 0; k < five; ++k) std::printf(" %.1f", longest[k]);
        std::printf(" ms; reference 100 ms (goal: each below it)\n");
        std::printf(
            "window thread held by a round (its wait for the curve data and its composition, %zu turns): "
            "median %.2f ms, 99th %.2f ms, longest %.1f ms; reference 50 ms; longest / reference %.2f "
            "(goal: below 1)\n",
            GuiHeldMs.size(), Percentile(GuiHeldMs, 0.5), Percentile(GuiHeldMs, 0.99),
            Percentile(GuiHeldMs, 1.0), Percentile(GuiHeldMs, 1.0) / 50);
        std::printf("window turns that kept the last picture (the curve data not within %lld ms): %lld of %zu\n",
                    static_cast<long long>(kRepaintCurveDataWait.count()), static_cast<long long>(KeptPictures),
                    GuiHeldMs.size());
        // A turn far longer than its wait and its own CPU time waited for a core: the machine's, not a round's.
        std::printf(
            "window turns, parts: wait for the curve data longest %.1f ms, 99th %.2f ms; the thread's own CPU "
            "time longest %.1f ms; turns of 50 ms or more %zu\n",
            Percentile(GuiWaitMs, 1.0), Percentile(GuiWaitMs, 0.99), Percentile(GuiCpuMs, 1.0),
            static_cast<size_t>(std::count_if(GuiHeldMs.begin(), GuiHeldMs.end(), [](double ms) { return ms >= 50; })));
        std::printf(
            "window turns less the time its thread waited for a core (what the rounds held it): median %.2f ms, "
            "99th %.2f ms, longest %.1f ms; reference 50 ms; longest / reference %.2f (goal: below 1)\n",
            Percentile(GuiRoundHeldMs, 0.5), Percentile(GuiRoundHeldMs, 0.99), Percentile(GuiRoundHeldMs, 1.0),
            Percentile(GuiRoundHeldMs, 1.0) / 50);
        PrintLongestTurns();
        std::printf("resident memory by simulated minute (MB):");
        for (long kb : RssKb) std::printf(" %.0f", kb / 1024.0);
        std::printf(" (goal: flat once the histories hold their window)\n");
        PrintHistoriesBound();
        const double writeRate = static_cast<double>(FramesWritten) / WriteSeconds;
        std::printf(
            "server side write rate: %.0f frames/s of %d channels; needed 20000 frames/s; ratio %.1f\n",
            writeRate, kChannels, writeRate / 20000);
    }
    // QOR_CURVE_DATA_TRACE=1: which phase of the rounds held the curve data how long.
    if (CurveDataHoldsTraced()) std::printf("%s", CurveDataHoldReport().c_str());
    std::printf("curves drawn %lld, samples drawn %lld\n", static_cast<long long>(RealtimeDrawCounts.Curves),
                static_cast<long long>(RealtimeDrawCounts.Samples));
    if (Runs.size() == 2) {
        const auto share = [](const TRunFigures& run) {
            return run.ClientCpuSeconds / (static_cast<double>(run.CycleMs.size()) * 0.050) * 100;
        };
        std::printf(
            "client share of one core without the logical curves %.1f %%, with %d logical curves %.1f %%; "
            "reference one core 100 %% (goal below 25 %% with them)\n",
            share(Runs[0]), kLogicalCurves, share(Runs[1]));
    }
    SetCurvePanelHooks(nullptr);
    SetOnlineCycleCalls({});
    qor::ReleaseConnectionFileMaps();
    Ring.reset();
    if (MonitorFileRoad) MonitorScratch.remove();
    FreePanelDrawing();
    benchmark::Shutdown();
    return 0;
}
