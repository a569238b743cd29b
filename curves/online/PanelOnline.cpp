#include "curves/online/PanelOnline.h"

#include <cmath>
#include <fstream>

#include "curves/PanelCommandHooks.h"
#include "curves/PanelState.h"
#include "curves/commands/PanelScaleCommands.h"
#include "curves/drawing/RealtimeColumns.h"
#include "curves/drawing/RealtimeDrawing.h"
#include "curves/transforms/DerivedSeries.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveDataHolds.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/ViewRange.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/ProgramFolders.h"
#include "platform/ByteLayout.h"
#include "platform/PlatformPaths.h"
#include "platform/ReadOpening.h"

namespace qor {

double OnlineLastViewBegin = 0;

namespace {

constexpr double kRamLagMs = 100;
constexpr double kRamSnapMs = 150;
constexpr double kFileLagMs = 2000;
constexpr double kGridPhaseLimitMs = 20000;
constexpr const char* kServerClockFile = "mqoa.nls";

double days(double ms) {
    return ms / kMsPerDay;
}

// The live window ending now, its begin on a whole pixel column (RealtimeWholeColumnBegin): the picture
// lags the clock by less than a column, and moves by whole columns from refresh to refresh.
void placeLiveWindow() {
    const double window = OnlineWindowDays(PlotWidth, TimeBase);
    const double end = OnlineViewEnd(NowDateTime(), ServerClockOffset, RamOnlineActive, DataEndTime);
    const double begin = RealtimeWholeColumnBegin(end - window, window * kMsPerDay, PlotWidth);
    SetViewRange(begin, begin + window);
}

// The milliseconds of the whole columns the live window moved by (the grid moves with the curves).
double liveColumnsMovedMs(double lastBegin, double newBegin) {
    const double window = OnlineWindowDays(PlotWidth, TimeBase);
    if (PlotWidth <= 0 || !(window > 0)) return std::trunc(std::fabs(newBegin - lastBegin) * kMsPerDay);
    const double msPerColumn = SteadySpanMs(window * kMsPerDay) / PlotWidth;
    return std::round(std::fabs(newBegin - lastBegin) * kMsPerDay / msPerColumn) * msPerColumn;
}

}  // namespace

std::optional<double> ReadServerClockFile(const std::string& path) {
    const TReadOpening file = OpenForReading(path);
    if (!file.opened()) return std::nullopt;
    uint8_t bytes[8];
    int error = 0;
    if (ReadOpenedAt(file.Handle, 0, bytes, sizeof bytes, error) != sizeof bytes) return std::nullopt;
    return getLE<double>(bytes, 0);
}

void ReadServerClock() {
    if (const std::optional<double> server =
            ReadServerClockFile(mapWindowsPath(ServerDir + kServerClockFile)))
        ServerClockOffset = *server - NowDateTime();
}

double OnlineViewEnd(double localNow, double serverOffset, bool ramOnline, double dataEnd) {
    if (!ramOnline) return localNow + serverOffset - days(kFileLagMs);
    const double end = localNow - days(kRamLagMs);
    return std::fabs(end - dataEnd) > days(kRamSnapMs) ? dataEnd : end;
}

double OnlineWindowDays(int plotWidth, double timeBase) {
    return days(std::round(plotWidth * timeBase));
}

double AdvanceGridPhaseBy(double phaseMs, double movedMs, double gridStepMs) {
    phaseMs -= movedMs;
    if (phaseMs < -kGridPhaseLimitMs || phaseMs > kGridPhaseLimitMs || !std::isfinite(phaseMs)) phaseMs = 0;
    if (gridStepMs > 0) {
        while (phaseMs <= -gridStepMs) phaseMs += gridStepMs;
        while (phaseMs > gridStepMs) phaseMs -= gridStepMs;
    }
    return phaseMs;
}

void StartOnline() {
    WaitDataIdle();
    ServerClockOffset = 0;
    ReadServerClock();
    {
        const TCurveDataLock lock = LockCurveData();
        for (int buffer = 1; buffer <= kMaxCurveBufferIndex; ++buffer) {
            TCurveBufferInfo& info = CurveBufferInfos[buffer];
            info.DataMax = kNoDataMax;
            info.DataMin = kNoDataMin;
            info.SampleCount = 0;
        }
        CloseOpenedDataFiles();
        if (PanelCommands.SetPlayTimer) PanelCommands.SetPlayTimer(false);
        // The live window ending now, as the first refresh places it: a view paused before that refresh
        // shows a window over the live time, never one that ends before it begins.
        placeLiveWindow();
        ViewPaused = false;
    }
    ShowTimeBase();
    ViewMsPerPixel = TimeBase;
}

namespace {

bool followingOnline() {
    return RealtimeDataMode && MonitoringOn && !ViewPaused && !ProgramClosing;
}

}  // namespace

bool RefreshOnline() {
    if (!followingOnline()) return false;
    const TConfigurationRound configuration;  // one configuration for the whole drawing
    {
        const TCurveDataLock lock = LockCurveData();
        const TCurveDataHold hold("the live view's move");
        if (!followingOnline()) return false;  // paused since the check above: the paused window stays
        placeLiveWindow();
        GridPhaseMs = AdvanceGridPhaseBy(GridPhaseMs, liveColumnsMovedMs(OnlineLastViewBegin, ViewBeginTime),
                                         GridStepMs);
        OnlineLastViewBegin = ViewBeginTime;
        if (OnlineReadBusy) return false;
        TimeAxisActive = true;
    }
    // Area by area, each under the lock on its own: the window's thread, and the reads, get the curve
    // data between two areas. A view paused or a monitoring switched off meanwhile ends the round.
    return DrawAreasRealtimeInTurns([](int area) {
        if (!followingOnline() || OnlineReadBusy) return false;
        ComputeDerivedSeriesAndTransforms(area);
        return true;
    });
}

}  // namespace qor
