#include "online/RingSilence.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "datasources/CoordinationFlags.h"
#include "datasources/OnlineState.h"
#include "model/ConfigurationSnapshot.h"
#include "model/LogWriter.h"
#include "model/Systems.h"
#include "online/FileBlocksKept.h"
#include "online/MonitorFiles.h"
#include "online/OnlineData.h"
#include "online/ServerConfigWatch.h"

namespace qor {
namespace {

constexpr const char* kSilenceLogTag = "RamOnlineCopy";
constexpr double kLeastSilenceMs = 2000;
// At most this many blocks of a new run are kept while the silence is judged (a data file's time each): the
// rings' silence is judged over twice their span, and a long one is not held in memory whole.
constexpr size_t kMostFileBlocksKept = 32;

struct TRingSilenceWatch {
    bool watching = false;
    uint32_t ringBlock = 0;
    std::chrono::steady_clock::time_point ringBlockAt{};
    uint64_t configWrites = 0;  // the server's writings of its configuration when the rings' last block came
    bool fileNoted = false;
    uint32_t fileCounter = 0;
    std::deque<TKeptFileBlock> kept;  // the new run's blocks, oldest first
    bool keptLetGoSaid = false;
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

// A server started anew since the rings' last block wrote its configuration before its first data file:
// every block whose file was written after that writing is the new run's, and is kept for the read cycle in
// case the monitor data file takes over (the file holds its newest block only, and the silence is judged
// over seconds). The old run's blocks are not kept: the rings held their frames.
void keepNewRunsBlock(TRingSilenceWatch& watch, TKeptFileBlock block) {
    if (!block.FileWrittenAt || ServerConfigWritesBefore(*block.FileWrittenAt) == watch.configWrites) return;
    if (watch.kept.size() == kMostFileBlocksKept) {
        watch.kept.pop_front();
        if (!watch.keptLetGoSaid)
            WriteLogLine(true, kSilenceLogTag, 1,
                         "the rings fell silent for so long that blocks of the monitor data file written meanwhile "
                         "were let go: their frames are lost");
        watch.keptLetGoSaid = true;
    }
    watch.kept.push_back(std::move(block));
}

}  // namespace

bool HandBackWhenTheRingsFallSilent(std::chrono::steady_clock::time_point now) {
    TRingSilenceWatch& watch = silenceWatch;
    const uint32_t ringBlock = RamOnlineBlockCounter.load();
    if (!watch.watching || ringBlock != watch.ringBlock) {
        // The rings feed the cycle (again): blocks handed to it from a silence before are not its road.
        if (!watch.watching) ForgetKeptFileBlocks();
        watch = TRingSilenceWatch{};
        watch.watching = true;
        watch.ringBlock = ringBlock;
        watch.ringBlockAt = now;
        watch.configWrites = ServerConfigWrittenAgain();
        return false;
    }
    // Silent only as far as the copy looked: a copy held (by a drawing that holds the curve data, or a machine
    // too busy to run it) saw nothing, while the server may have announced a block every round.
    const auto lookedAt = std::min(now, RamOnlineLookedAt.load());
    const double silentMs =
        std::max(std::chrono::duration<double, std::milli>(lookedAt - watch.ringBlockAt).count(), 0.0);
    const bool silent = silentMs >= silenceBoundMs();
    const bool startedAnew = ServerConfigWrittenAgain() != watch.configWrites;
    if (!silent && !startedAnew) return false;
    std::optional<TKeptFileBlock> block = ReadFileBlockToKeep(MonitorDataFile, watch.fileCounter);
    const bool newBlock = block.has_value();
    if (block) keepNewRunsBlock(watch, std::move(*block));
    if (!silent) return false;
    // The block found when the silence began may be the last one the rings' server wrote: only a block
    // after it, or one of a run started since, tells that a server goes on writing the monitor data file.
    if (!watch.fileNoted) {
        watch.fileNoted = true;
        if (watch.kept.empty()) return false;
    } else if (!newBlock && watch.kept.empty()) {
        return false;
    }
    const TCurveDataLock lock = LockCurveData();
    if (!RamOnlineActive || RamOnlineBlockCounter.load() != watch.ringBlock) return false;
    RamOnlineActive = false;
    watch.watching = false;
    HandKeptFileBlocksToTheCycle(std::move(watch.kept), watch.fileCounter);
    watch.kept.clear();
    WriteLogLine(true, kSilenceLogTag, 1,
                 "the rings announced nothing for " + std::to_string(static_cast<int64_t>(silentMs / 1000)) +
                     " s while the monitor data file brought new blocks: the monitor data file feeds the "
                     "curves");
    return true;
}

void ForgetRingSilence() {
    silenceWatch = TRingSilenceWatch{};
}

}  // namespace qor
