#include "online/RingSilence.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "online/MonitorFiles.h"
#include "online/OnlineData.h"

namespace qor {
namespace {

constexpr const char* kSilenceLogTag = "RamOnlineCopy";
constexpr double kLeastSilenceMs = 2000;

struct TRingSilenceWatch {
    bool watching = false;
    uint32_t ringBlock = 0;
    std::chrono::steady_clock::time_point ringBlockAt{};
    bool fileNoted = false;
    uint32_t fileCounter = 0;
    std::vector<uint8_t> fileBlock;
};

TRingSilenceWatch silenceWatch;

// Twice the time one ring holds at the longest period in use: a server announces every block within it.
double silenceBoundMs() {
    const TConfigurationRound configuration;
    double longestMs = 0;
    for (int32_t i = 1;
         i <= configuration->ConnectionCount && i < static_cast<int32_t>(configuration->Connections.size());
         ++i)
        longestMs = std::max(longestMs, configuration->Connections[i].PeriodMs);
    return std::max(kLeastSilenceMs, 2.0 * longestMs * std::max(configuration->SamplesPerMap, 1));
}

}  // namespace

bool HandBackWhenTheRingsFallSilent(std::chrono::steady_clock::time_point now) {
    TRingSilenceWatch& watch = silenceWatch;
    const uint32_t ringBlock = RamOnlineBlockCounter.load();
    if (!watch.watching || ringBlock != watch.ringBlock) {
        watch.watching = true;
        watch.ringBlock = ringBlock;
        watch.ringBlockAt = now;
        watch.fileNoted = false;
        return false;
    }
    // Silent only as far as the copy looked: a copy held (by a drawing that holds the curve data, or a machine
    // too busy to run it) saw nothing, while the server may have announced a block every round.
    const auto lookedAt = std::min(now, RamOnlineLookedAt.load());
    const double silentMs =
        std::max(std::chrono::duration<double, std::milli>(lookedAt - watch.ringBlockAt).count(), 0.0);
    if (silentMs < silenceBoundMs()) return false;
    uint32_t length = 0;
    std::chrono::steady_clock::time_point writtenAt{};  // only whether a block came counts here
    const bool newBlock = MonitorDataFile.ReadBlock(watch.fileCounter, watch.fileBlock, length, writtenAt) ==
                          TMonitorRead::NewBlock;
    // The block found when the silence began may be the last one the rings' server wrote: only a block
    // after it tells that a server goes on writing the monitor data file.
    if (!watch.fileNoted) {
        watch.fileNoted = true;
        return false;
    }
    if (!newBlock) return false;
    const TCurveDataLock lock = LockCurveData();
    if (!RamOnlineActive || RamOnlineBlockCounter.load() != watch.ringBlock) return false;
    RamOnlineActive = false;
    watch.watching = false;
    WriteLogLine(true, kSilenceLogTag, 1,
                 "the rings announced nothing for " + std::to_string(static_cast<int64_t>(silentMs / 1000)) +
                     " s while the monitor data file brought new blocks: the monitor data file feeds the "
                     "curves");
    return true;
}

void ForgetRingSilence() {
    silenceWatch.watching = false;
}

}  // namespace qor
