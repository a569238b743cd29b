#include "online/ServerOnlineConfig.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "datasources/ConfigurationSource.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "datasources/OpenedDataFiles.h"
#include "datasources/SignalGroupHooks.h"
#include "model/ConfigCsv.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveDataHeld.h"
#include "model/CurveModel.h"
#include "model/Systems.h"
#include "online/OnlineCfg.h"
#include "online/RingCopy.h"
#include "online/ServerConfigWatch.h"
#include "platform/PlatformPaths.h"

namespace qor {

namespace {

// The group kinds built after a configuration load, in this order.
constexpr int kGroupKinds[] = {0, 1, 2, 3, 4, 5, 6, 15, 13};

std::string inFolder(const std::string& folder, const char* name) {
    return mapWindowsPath(folder + name);
}

// Whether the table loaded is held as the server's: while monitoring runs, or from the switch-on on.
enum class TServerTableHold { WhileMonitoring, FromTheSwitchOn };

// How long a load while monitoring runs waits for the ring copy to read the block announced before it: a few
// of its rounds, and the wait of one for the curve data.
constexpr std::chrono::milliseconds kCopyGoesByWithin{1000};

bool loadServerConfig(const std::string& folder, TOwnerWindow owner, TServerTableHold hold) {
    bool loaded = false;
    // The boxes wait until the load has let the curve data go: the online threads take that lock.
    std::vector<std::pair<std::string, std::string>> messages;
    TConfigMessageReporter report;
    // A block the rings announced before the server wrote its configuration anew is read in the layout it was
    // written in: loaded first, the new table makes a ring whose layout it changes unreadable, and a server
    // started anew without shared memory over the old run's objects never writes that ring again.
    if (hold == TServerTableHold::WhileMonitoring && MonitoringOn && !CurveDataHeldHere())
        AwaitTheCopyGoingBy(kCopyGoesByWithin, "the server's configuration is loaded anew");
    if (owner != 0)
        report = [&messages](const std::string& caption, const std::string& text) {
            messages.emplace_back(caption, text);
        };
    {
        const TCurveDataLock lock = LockCurveData();
        const std::string onlineCfg = inFolder(folder, "online.cfg");
        const std::string configCsv = inFolder(folder, "Config.csv");
        if (LoadOnlineCfg(onlineCfg)) {
            OnlineConfigFileName = folder + "online.cfg";
            DataSourceMode = kDataSourceOnlineCfg;
            NoteLoadedServerConfig(onlineCfg);
            loaded = true;
        } else if (std::error_code error;
                   std::filesystem::exists(configCsv, error) && LoadConfigCsv(configCsv, report)) {
            OnlineConfigFileName = folder + "Config.csv";
            DataSourceMode = kDataSourceConfigCsv;
            NoteLoadedServerConfig(configCsv);
            loaded = true;
        }
        // While monitoring runs, the online side reads the table loaded here, whatever is edited meanwhile.
        if (loaded && (MonitoringOn || hold == TServerTableHold::FromTheSwitchOn))
            PublishServerConfiguration();
    }
    NoteServerConfigLoadTried();
    for (const auto& [caption, text] : messages) ShowMessageBox(owner, caption, text);
    for (const int kind : kGroupKinds) BuildSignalGroups(kind);
    RefreshSignalTrees();
    const TCurveDataLock lock = LockCurveData();
    AreaCount = CountUsedAreas();
    CountAreaCurves();
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area)
        for (int slot = 1; slot <= std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea); ++slot) {
            TCurveSlot& curve = CurveSlots[area][slot];
            curve.ConnectionIndex = FindConnectionIndex(curve.ConnectionNumber);
            if (curve.ConnectionIndex > 0 && static_cast<size_t>(curve.ConnectionIndex) < Connections.size())
                curve.SamplePeriodMs = Connections[curve.ConnectionIndex].PeriodMs;
        }
    return loaded;
}

}  // namespace

bool LoadServerOnlineConfig(const std::string& folder, TOwnerWindow owner) {
    return loadServerConfig(folder, owner, TServerTableHold::WhileMonitoring);
}

bool LoadServerTableAtSwitchOn(const std::string& folder, TOwnerWindow owner) {
    return loadServerConfig(folder, owner, TServerTableHold::FromTheSwitchOn);
}

}  // namespace qor
