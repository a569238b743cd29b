#include "online/OnlineCycle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "datasources/ChannelAlarmHook.h"
#include "datasources/CoordinationFlags.h"
#include "datasources/CurveDataHolds.h"
#include "datasources/CurveLoading.h"
#include "datasources/FormulaHooks.h"
#include "datasources/LiveBreaks.h"
#include "datasources/LiveHistory.h"
#include "datasources/OnlineState.h"
#include "datasources/PanelHooks.h"
#include "model/ConditionLog.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/DateTime.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "model/TimeStampRevisions.h"
#include "online/AlarmDetection.h"
#include "online/ClockSteps.h"
#include "online/FileBlocksKept.h"
#include "online/FileRoadLosses.h"
#include "online/MonitorFiles.h"
#include "online/NewerSamples.h"
#include "online/OnlineBlock.h"
#include "online/OnlineChannelFiles.h"
#include "online/OnlineData.h"
#include "online/RingCopy.h"
#include "online/ServerConfigWatch.h"
#include "platform/ByteLayout.h"

namespace qor {

int16_t OnlineReadCycle = 0;
uint32_t LastOnlineBlockCounter = 0;

namespace {

constexpr const char* kCycleLogTag = "ReadOnlineData";
constexpr int kLogicalRefList = 3;
constexpr double kOffsetStepDays = 500.0 / kMsPerDay;
constexpr double kNearestBehindDays = 2000.0 / kMsPerDay;
constexpr double kFarthestBehindDays = 3000.0 / kMsPerDay;
constexpr double kTrimFactor = 1.2;
constexpr int kTrimTurns = 16;

// A history is cut back to its window once it holds more than this many samples: between 1.1 and 1.2
// windows, by buffer, so that the buffers shown at one switch-on, which fill together, are not all cut
// (each a move of its whole window) after the same cycle. The cuts come after the cycle, each under the
// lock on its own (datasources/LiveHistory.h).
size_t trimThreshold(int32_t bufferIndex, size_t window) {
    const double turn = static_cast<double>(bufferIndex % kTrimTurns) / (kTrimTurns - 1);
    return static_cast<size_t>((kTrimFactor - 0.1 + 0.1 * turn) * static_cast<double>(window)) + 1;
}

// The block the cycle appends from: taken once per cycle, indexed once.
TOnlineBlockIndex blockIndex;

// OnlineReadBusy for one read cycle: set by the thread that holds the curve data lock, cleared by it.
class TReading {
public:
    TReading() { OnlineReadBusy = true; }
    ~TReading() { OnlineReadBusy = false; }
    TReading(const TReading&) = delete;
    TReading& operator=(const TReading&) = delete;
};

// The read cycles run so far, counted without wrapping (OnlineReadCycle wraps after 65,536 of them, a few
// hours of monitoring): a channel's cycles below are compared with it, so that a cycle long past is never
// taken for the current one.
uint64_t readCycles = 0;

// What the cycle keeps of each channel (connection index, channel): the read cycle in which it was last
// taken from a block (a channel shown in several slots is taken once per cycle), the one in which its time
// line started anew, that time line (online/NewerSamples.h), and the item it was last taken from, by which
// the next block is looked at before any channel is taken. Kept here, under the curve data lock, since the
// configuration the cycle reads is never written.
struct TChannelRead {
    uint64_t Cycle = 0;
    uint64_t SteppedCycle = 0;
    TStampTimeLine Line;
    std::optional<TOnlineItemKey> Item;
    size_t ItemWidth = 0;
    // The newest stamp of the time line held when the channel's curve was emptied by others, and when it was
    // taken; -inf once a block was taken after that.
    double Emptied = -HUGE_VAL;
    TStampTimeLine::TClock::time_point EmptiedTakenAt{};
    // The connection number and channel whose time line this is (set by the first cycle of a load, which
    // takes up the time line kept by the load before, whether or not a block brings the channel).
    std::optional<std::pair<int32_t, int16_t>> Stream;
    // The newest sample of the time line the channel left at its last step of the server's clock (-inf: none).
    // A road's first block after a load that rises up to it, ending on it, was written before that step.
    double LeftNewest = -HUGE_VAL;
    // Begun at a new configuration load and nothing taken since (resumeAfterLoad).
    bool Resuming = false;
    // Monitoring was switched on again and no block of frames the server wrote since brought the channel yet.
    bool AwaitsSwitchOnBlock = false;
    // The server wrote its configuration again (it started anew) and no block brought the channel since: the
    // next one begins the new run (TStampTimeLine::RunStartedAnew).
    bool AwaitsNewRunBlock = false;
    // The first block after a load or after another road took over comes next. The time line's newest, and a
    // run held back, were dated by blocks of before, which lag their frames otherwise than the blocks to come
    // where the monitor data file brought either (`fileRoad`: its blocks date from their files; ring blocks
    // from their announcements). The time line's newest stands further ahead of its frames than the blocks to
    // come only where a file dated it (`lineFromFile`: the block before came from the monitor data file): one
    // dated by a ring's announcement lies ahead of no block's frames.
    void resume(bool fileRoad, bool lineFromFile) {
        Resuming = true;
        Line.CandidateDatedApart = fileRoad && Line.CandidateCount > 0;
        Line.DatedApart = lineFromFile && Line.held();
    }
    // The time line began anew and nothing of it was taken yet (the server's clock stepped beneath a run of
    // this connection held back): the curve is empty by the time line's own step, not emptied by others.
    bool SteppedEmpty = false;
    // Samples held back while a run off the time line waits to be confirmed (TNewerSamples::Pending).
    std::vector<double> HeldTimes;
    std::vector<uint8_t> HeldValues;

    // Keeps the newest `count` samples held back and lets the older go (these are the read's own few samples,
    // no curve history).
    void keepNewestHeld(size_t count, size_t width) {
        std::move(HeldTimes.end() - static_cast<std::ptrdiff_t>(count), HeldTimes.end(), HeldTimes.begin());
        HeldTimes.resize(count);
        std::move(HeldValues.end() - static_cast<std::ptrdiff_t>(count * width), HeldValues.end(), HeldValues.begin());
        HeldValues.resize(count * width);
    }
    // Lets the newest `count` samples held back go.
    void dropNewestHeld(size_t count, size_t width) {
        const size_t kept = HeldTimes.size() - std::min(count, HeldTimes.size());
        HeldTimes.resize(kept);
        HeldValues.resize(std::min(HeldValues.size(), kept * width));
    }
};
std::vector<std::vector<TChannelRead>> channelReads;
// The configuration load (TConfiguration::LoadNumber) the channels' reads belong to. A new load is no step
// of the server's clock: its connections may stand at other indexes and another road may serve them. That
// a first block's time line was provisional is let go, and the time line itself goes on by connection
// number and channel: its newest stamp and when it was taken (a step while monitoring was off, and the bound
// on stamps ahead, are measured from there), its count, by which the online files go on, and a run off it
// that waits to be confirmed, with the samples held back for it (a server started anew reloads the
// configuration, often in the middle of the step its clock made: the run's samples are no less the
// server's for that).
uint32_t channelReadsLoad = 0;
std::map<std::pair<int32_t, int16_t>, TChannelRead> keptTimeLines;
// The curve buffers given a history back since their channel's last round (NoteHistoryGivenBack).
std::set<int32_t> historyGivenBack;

void startChannelReadsAnew(uint32_t load) {
    if (load == channelReadsLoad) return;
    channelReadsLoad = load;
    for (std::vector<TChannelRead>& channels : channelReads)
        for (TChannelRead& read : channels) {
            if (!read.Stream || !read.Line.held()) continue;
            TChannelRead& kept = keptTimeLines[*read.Stream];
            kept = TChannelRead{};
            kept.Line = read.Line;
            kept.Line.Provisional = false;
            kept.SteppedEmpty = read.SteppedEmpty;
            kept.LeftNewest = read.LeftNewest;
            kept.AwaitsSwitchOnBlock = read.AwaitsSwitchOnBlock;
            kept.AwaitsNewRunBlock = read.AwaitsNewRunBlock;
            kept.HeldTimes = std::move(read.HeldTimes);
            kept.HeldValues = std::move(read.HeldValues);
        }
    channelReads.clear();
}

// How many times the server wrote its configuration again before the blocks the cycles took (none before the
// first look). A server writes it as it starts, before its first frames: every channel's next block written
// after that begins the new run, whatever road brings it and whatever the rings' places show. A ring block is
// read by the copy right before its cycle; a monitor data file's block counts by when its file was written, not
// by when the cycle takes it: one read before a hold, or the old run's last file that waited in the folder
// through it, is the old run's, though the configuration was written again before the cycle came.
std::optional<uint64_t> configWritesSeen;

void noteServerStartedAnew(uint64_t writes) {
    if (configWritesSeen && writes > *configWritesSeen) {
        for (std::vector<TChannelRead>& channels : channelReads)
            for (TChannelRead& read : channels) read.AwaitsNewRunBlock = true;
        for (auto& [stream, kept] : keptTimeLines) kept.AwaitsNewRunBlock = true;
    }
    configWritesSeen = std::max(configWritesSeen.value_or(0), writes);
}

// The road tells that the block's frames of the connection begin a run the server started anew: its ring
// written from its first place again (online/OnlineData.h), or its configuration written again since the
// channel's last block.
bool runStartedAnew(const TChannelRead& read, int32_t connectionNumber) {
    return read.AwaitsNewRunBlock || RunStartedAnewBeforeBlock(connectionNumber);
}

TChannelRead& channelReadOf(int32_t index, int32_t channel) {
    if (channelReads.size() <= static_cast<size_t>(index)) channelReads.resize(index + 1);
    std::vector<TChannelRead>& channels = channelReads[static_cast<size_t>(index)];
    if (channels.size() <= static_cast<size_t>(channel)) channels.resize(channel + 1);
    return channels[static_cast<size_t>(channel)];
}

// The road the cycle took its last block from (the rings or the monitor data file); none before the first.
std::optional<bool> lastRoadRings;
// The monitor data file brought the cycle's block or the one before it: a block's moment then dates from its
// file, and across a load or a change of road may lag its frames otherwise than the block before.
bool fileRoadNearCycle = false;
// The monitor data file brought the block before the cycle's: the time lines' newest stamps date from its file.
bool fileRoadBeforeCycle = false;
// The cycle's block holds frames the server wrote after monitoring was last switched on: any ring block (the
// copy passes over the one that stood announced at the switch-on), and any block of the monitor data file but
// the one it held at the switch-on (the server builds a client's blocks only while its request file stands,
// which the switch-off deleted: that block was built before).
bool cycleWrittenSinceSwitchOn = false;

// The channel's next block is its first of frames the server wrote after monitoring was switched on again,
// or of a run the road tells the server started anew: the time the road read nothing of counts as passed.
bool firstBlockAfterAGap(const TChannelRead& read) {
    return (read.AwaitsSwitchOnBlock && cycleWrittenSinceSwitchOn) || read.Line.RunStartedAnew;
}

// The rings take over from the monitor data file once a server wrote frames into them (or the monitor data
// file from the rings): the new road's first block may show again what the other one brought, up to the
// newest held, as after a configuration load. Each channel's next block is taken as such a block
// (resumeAfterLoad), not as a step of the server's clock back to where the new road stands.
void resumeOnAnotherRoad(bool fromRings) {
    if (lastRoadRings.value_or(false) && !fromRings) LeaveRingFramesBehind();
    if (lastRoadRings && *lastRoadRings != fromRings)
        for (std::vector<TChannelRead>& channels : channelReads)
            for (TChannelRead& read : channels) read.resume(fileRoadNearCycle, fileRoadBeforeCycle);
    lastRoadRings = fromRings;
}

// A channel's block after a new configuration load while its curve holds the samples the road of the load
// before brought: the new road may lag behind the old one (the monitor data file behind the ring), so the
// stamps it shows again up to the newest held, rising and ending within the slack of it, are those samples,
// not a step back. Where the block goes on past them: n when it shows nothing new yet, 0 when it is no such
// showing (the time line's rules take it whole). The slack holds at the stamps' own resolution: a file block
// that lags the ring by a whole block of 2 s ends the slack behind, to a microsecond's rounding of the days.
constexpr double kStampRoundingMs = 0.01;
size_t resumeAfterLoad(const uint8_t* times, size_t n, double newestHeld) {
    double before = -HUGE_VAL;
    size_t k = 0;
    for (; k < n; ++k) {
        const double stamp = getLE<double>(times, k * 8);
        if (!(stamp > before)) return 0;
        if (stamp > newestHeld) break;
        before = stamp;
    }
    return before >= newestHeld - (kTimeLineSlackMs + kStampRoundingMs) / kMsPerDay ? k : 0;
}

// The block, a channel's first after a load, ends by showing again what the curve holds, as resumeAfterLoad
// takes it (a steady run rising up to the newest held, `newestHeld`, its last within the slack of it), and
// nothing before that run could go on the time line: every stamp with data before it lies at most at the
// newest held or beyond `plausibleUpTo` (bad stamps the time line left out when they came). The block was
// written before what the curve holds (the monitor data file's last block from before the switch-off, where
// the rings brought more since) and tells nothing.
bool endsShowingAgain(const uint8_t* times, size_t n, double newestHeld, double plausibleUpTo) {
    size_t k = n;
    double after = HUGE_VAL;
    while (k > 0) {
        const double stamp = getLE<double>(times, (k - 1) * 8);
        if (!(stamp < after) || stamp > newestHeld || !StampCarriesData(stamp)) break;
        after = stamp;
        --k;
    }
    if (n - k < kSteadyRunSamples ||
        getLE<double>(times, (n - 1) * 8) < newestHeld - (kTimeLineSlackMs + kStampRoundingMs) / kMsPerDay)
        return false;
    for (size_t i = 0; i < k; ++i) {
        const double stamp = getLE<double>(times, i * 8);
        if (StampCarriesData(stamp) && stamp > newestHeld && stamp <= plausibleUpTo) return false;
    }
    return true;
}

// How many of the block's first stamps show again, rising, a time line up to its newest held, `newestHeld`,
// ending on it: a block read before. 0 when they do not end on it.
size_t showsAgainUpTo(const uint8_t* times, size_t n, double newestHeld) {
    double before = -HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const double stamp = getLE<double>(times, k * 8);
        if (!(stamp > before) || stamp > newestHeld) return 0;
        if (stamp == newestHeld) return k + 1;
        before = stamp;
    }
    return 0;
}

// The stamp `first` goes on from `newest` within a period and a half (no frame missed between).
bool goesOnAtOnce(double first, double newest, double periodMs) {
    return first > newest && first <= newest + 1.5 * periodMs / kMsPerDay;
}

// Stamps left out as not plausible: one line per connection and episode, the episode over after a quiet
// while.
constexpr auto kStampEpisodeQuiet = std::chrono::seconds(10);
constexpr int32_t kCodeImplausibleStamps = 3;
constexpr int32_t kCodeOutlierStamps = 5;
constexpr int32_t kCodeExcursionStamps = 6;
constexpr int32_t kCodeUnconfirmedStamps = 7;
constexpr int32_t kCodeFramesNeverRead = 8;
TConditionLog& StampLog() {
    static TConditionLog log(kCycleLogTag);
    return log;
}

// When the cycle's block was read (by the passed-time clock): the moment its newest stamps stand for. A block
// read ahead and taken once a long drawing let the curve data go is measured from its read, not from then, or
// the next block's stamps would run ahead of the time passed since it by the drawing's length. A monitor
// data file's block is measured from when it was written (the reader dates it): one that waited in the
// folder, a server's last before it ended while the client was held, would otherwise make the next run's
// first block, read right after it, look that much ahead.
std::chrono::steady_clock::time_point blockReadAt{};

// The monitor data files the cycle took in turn, to tell a block the client never read (online/FileRoadLosses.h);
// and the connections whose frames lost so were said in this cycle (once for all their channels).
TFileRoadLosses fileRoadLosses;
std::vector<int32_t> framesNeverReadSaid;

// Says the frames of a connection that the server wrote into a monitor data file it wrote again before the client
// read it: with their count, each time (as the ring copy says frames written over before it read them).
void sayFramesNeverRead(int32_t connectionNumber, size_t frames) {
    if (frames == 0 || std::find(framesNeverReadSaid.begin(), framesNeverReadSaid.end(), connectionNumber) !=
                           framesNeverReadSaid.end())
        return;
    framesNeverReadSaid.push_back(connectionNumber);
    WriteLogLine(true, kCycleLogTag, kCodeFramesNeverRead,
                 "the monitor data file was written again before it was read: " + std::to_string(frames) +
                     " frames of connection " + std::to_string(connectionNumber) +
                     " were written over before they were read; those are lost");
}

// On the monitor-file road, a block that came after one the client never read: the frames of the stream that the
// server put into that one, told by the stamps the block goes on from (online/FileRoadLosses.h). The block goes
// on from the time line (`newestBefore`, taken without a step), or from the run held back off it (newest
// `runNewestBefore`, begun at `runFirstBefore`) that it confirms or holds back further; a step the block shows
// within it, a jump taken as a gap or a time line that gave way, tells nothing of the frames across the gap.
size_t framesNeverRead(const uint8_t* times, double periodMs, const TNewerSamples& chosen, const TStampTimeLine& line,
                       double newestBefore, double runNewestBefore, double runFirstBefore) {
    if (chosen.GaveWay != 0 || chosen.PendingBeforeStep) return 0;
    const auto from = [&](double newest, size_t at) {
        return TFileRoadLosses::FramesNeverRead(newest, getLE<double>(times, at * 8), at, periodMs);
    };
    if (chosen.Count > 0 && chosen.Step == 0 && !chosen.TakePending)
        return from(newestBefore, chosen.All ? 0 : chosen.Taken[0]);
    if (chosen.Count > 0 && chosen.TakePending && chosen.BeforeStep == 0 && std::isfinite(runNewestBefore))
        return from(runNewestBefore, chosen.All ? 0 : chosen.Taken[0]);
    if (chosen.Count == 0 && !chosen.Pending.empty() && std::isfinite(runNewestBefore) &&
        line.CandidateFirst == runFirstBefore)
        return from(runNewestBefore, chosen.Pending.front());
    return 0;
}

// The step of the server clock (days) that the cycle's channels followed, to move the clock offset by.
double cycleClockStep = 0;
// What the channels taken before show of a step in the cycle's block; empty outside a cycle.
TBlockClockSteps blockClockSteps;

// Looks at the block's item of every channel the cycle before took (the channels shown), so that a step
// that the block's channels share is taken at once (online/NewerSamples.h).
void lookForClockSteps(const TConfiguration& configuration) {
    blockClockSteps.Clear();
    const uint8_t* block = OnlineDataBuffer[0].data();
    const auto now = blockReadAt;
    const uint64_t before = readCycles - 1;
    for (size_t index = 0; index < channelReads.size() && index < configuration.Connections.size(); ++index)
        for (TChannelRead& read : channelReads[index]) {
            if (read.Cycle != before || !read.Item || !read.Line.held()) continue;
            const std::optional<TOnlineItem> item = blockIndex.Find(*read.Item, read.ItemWidth);
            if (!item) continue;
            read.Line.RunStartedAnew = runStartedAnew(read, read.Item->ConnectionNumber);
            // Where a connection stands: what another connection's first block, or a run off its time line,
            // is measured against.
            blockClockSteps.NoteHeld(static_cast<int32_t>(index), read.Line);
            const bool afterAGap = firstBlockAfterAGap(read);
            blockClockSteps.Look(static_cast<int32_t>(index), block + item->TimesOffset,
                                 static_cast<size_t>(item->Count), configuration.Connections[index].PeriodMs,
                                 read.Line, now, afterAGap);
        }
}

// The Len of a text item's channel in the round's configuration, for the walk over the block.
std::optional<size_t> channelTextLength(const TOnlineItemKey& key) {
    const TConfigurationRound configuration;
    const TChannelRecord* record = ConfiguredChannel(
        *configuration, FindConnectionIndex(*configuration, key.ConnectionNumber), key.Channel);
    if (record == nullptr) return std::nullopt;
    return record->Len;
}

// Indexes the block in OnlineDataBuffer entry 0, whichever road put it there.
void indexOnlineBlock() {
    if (OnlineDataBuffer.empty()) OnlineDataBuffer.resize(1);
    const uint32_t length =
        std::min<uint32_t>(OnlineDataLength, static_cast<uint32_t>(OnlineDataBuffer[0].size()));
    blockIndex.Build(OnlineDataBuffer[0].data(), length, channelTextLength);
}

// The counter of a monitor block that was read once and did not walk to its end.
std::optional<uint32_t> heldMonitorCounter;

// The monitor data file's newest block, read (twice, to see it whole) and descrambled before the cycle
// takes the curve data lock: a block of 200 channels holds tens of megabytes, which the window's thread
// would otherwise wait for. Its lock is never held while the curve data lock is taken.
struct TMonitorBlockAhead {
    std::mutex Lock;
    bool Ready = false;
    uint32_t From = 0;     // the counter it was read against: LastOnlineBlockCounter as a cycle left it
    uint32_t Counter = 0;  // the counter after the read
    TMonitorRead Read = TMonitorRead::NoFile;
    std::vector<uint8_t> Bytes;
    uint32_t Length = 0;
    uint32_t Seen = 0;  // LastOnlineBlockCounter as the last cycle left it
    bool Kept = false;  // a block kept while the rings fed the cycle (online/FileBlocksKept.h), not the file's
    std::chrono::steady_clock::time_point WrittenAt{};  // when the block was written (the reader's date)
    std::optional<std::chrono::nanoseconds> FileWrittenAt;  // the file's modification time then
};
TMonitorBlockAhead monitorAhead;

void readMonitorBlockAhead() {
    const std::lock_guard guard(monitorAhead.Lock);
    monitorAhead.From = monitorAhead.Seen;
    monitorAhead.Ready = true;
    monitorAhead.Kept = false;
    // Blocks of a new run kept while the rings still fed the cycle come first, oldest first.
    if (std::optional<TKeptFileBlock> kept = OldestKeptFileBlock(MonitorDataFile)) {
        monitorAhead.Counter = kept->Counter;
        monitorAhead.Read = TMonitorRead::NewBlock;
        monitorAhead.Bytes = std::move(kept->Bytes);
        monitorAhead.Length = kept->Length;
        monitorAhead.WrittenAt = kept->WrittenAt;
        monitorAhead.FileWrittenAt = kept->FileWrittenAt;
        monitorAhead.Kept = true;
        return;
    }
    monitorAhead.Counter = monitorAhead.Seen;
    monitorAhead.Read = MonitorDataFile.ReadBlock(monitorAhead.Counter, monitorAhead.Bytes, monitorAhead.Length,
                                                  monitorAhead.WrittenAt);
    monitorAhead.FileWrittenAt = MonitorDataFile.BlockFileWrittenAt();
}

// The modification time of the file the cycle's block of the monitor data file came from (none: unknown).
std::optional<std::chrono::nanoseconds> blockFileWrittenAt;

// The block read ahead into OnlineDataBuffer entry 0 with the counter it came under, when it was read
// against the counter the cycle holds; else the file is read here, under the lock (a counter set
// elsewhere, a cycle without a read ahead).
TMonitorRead takeMonitorBlock() {
    {
        const std::lock_guard guard(monitorAhead.Lock);
        // A kept block was read before the cycle's counter was the file's (the rings' counter stood there).
        const bool ready =
            monitorAhead.Ready && (monitorAhead.Kept || monitorAhead.From == LastOnlineBlockCounter);
        monitorAhead.Ready = false;
        if (ready) {
            blockReadAt = monitorAhead.WrittenAt;
            blockFileWrittenAt = monitorAhead.FileWrittenAt;
            LastOnlineBlockCounter = monitorAhead.Counter;
            if (monitorAhead.Read == TMonitorRead::NewBlock) {
                OnlineDataBuffer[0].swap(monitorAhead.Bytes);
                OnlineDataLength = monitorAhead.Length;
            }
            return monitorAhead.Read;
        }
    }
    const TMonitorRead read =
        MonitorDataFile.ReadBlock(LastOnlineBlockCounter, OnlineDataBuffer[0], OnlineDataLength, blockReadAt);
    blockFileWrittenAt = MonitorDataFile.BlockFileWrittenAt();
    return read;
}

// The last block taken from the monitor data file: its counter, and its length with a hash of its bytes (a
// server started anew counts its blocks from the start again, other samples under the same counter).
struct TFileBlockTaken {
    uint32_t Counter = 0;
    size_t Length = 0;
    size_t Hash = 0;
    bool operator==(const TFileBlockTaken&) const = default;
};
std::optional<TFileBlockTaken> lastFileBlockTaken;
// The block the monitor data file held when monitoring was last switched on (none: no file, or no block).
std::optional<TFileBlockTaken> fileBlockAtSwitchOn;

TFileBlockTaken fileBlockOf(uint32_t counter, const std::vector<uint8_t>& buffer, uint32_t length) {
    const size_t whole = std::min<size_t>(length, buffer.size());
    const std::string_view bytes(reinterpret_cast<const char*>(buffer.data()), whole);
    return {counter, whole, std::hash<std::string_view>{}(bytes)};
}

TFileBlockTaken fileBlockNow() {
    return fileBlockOf(LastOnlineBlockCounter, OnlineDataBuffer[0], OnlineDataLength);
}

// The monitor-file road: a new block from this client's monitor data file into OnlineDataBuffer entry 0,
// indexed. The server rewrites the file in place, head first, and may stall in the middle: a block whose
// items do not walk to its end may be new up to there and old behind it. Such a block is left for the
// next cycle and taken when it is read again under the same counter. A whole block fails the walk only
// behind an item whose width is unknown; it is then taken one cycle later.
bool readMonitorBlock() {
    if (OnlineDataBuffer.empty()) OnlineDataBuffer.resize(1);
    const uint32_t previous = LastOnlineBlockCounter;
    const bool taken = takeMonitorBlock() == TMonitorRead::NewBlock;
    if (taken) {
        indexOnlineBlock();
        if (blockIndex.Complete() || heldMonitorCounter == LastOnlineBlockCounter)
            heldMonitorCounter.reset();
        else {
            heldMonitorCounter = LastOnlineBlockCounter;
            LastOnlineBlockCounter = previous;
        }
    }
    bool fresh = taken && !heldMonitorCounter;
    if (fresh) KeptFileBlockTaken(LastOnlineBlockCounter);
    if (fresh) {
        // The file keeps its last block while the rings serve, and the counter compared was the rings': back on
        // this road, the block taken from the file before them (at an earlier switch-on) is no new block.
        const TFileBlockTaken block = fileBlockNow();
        if (lastRoadRings.value_or(false) && lastFileBlockTaken == block)
            fresh = false;
        else
            lastFileBlockTaken = block;
    }
    const std::lock_guard guard(monitorAhead.Lock);
    monitorAhead.Seen = LastOnlineBlockCounter;
    return fresh;
}

// A text sample: the raw characters up to the first NUL, at most 48 of them.
std::string textSample(const uint8_t* bytes, size_t width) {
    const size_t shown = std::min<size_t>(width, kMaxCurveTextLength);
    const auto* begin = reinterpret_cast<const char*>(bytes);
    const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', shown));
    return std::string(begin, nul != nullptr ? static_cast<size_t>(nul - begin) : shown);
}

// Makes buffer `to` a copy of buffer `from` (a channel shown in several slots is taken once per cycle).
void copyBuffer(int32_t from, int32_t to, bool text) {
    if (!IsValidBufferIndex(from) || !IsValidBufferIndex(to) || !EnsureCurveBufferIndex(to)) return;
    CurveTimes[to] = CurveTimes[from];
    MarkTimeStampsRewritten(CurveTimes[to]);
    CopyLiveBreaks({from}, to);
    if (text) {
        if (static_cast<size_t>(from) < CurveStrings.size()) CurveStrings[to] = CurveStrings[from];
    } else if (static_cast<size_t>(from) < CurveValues.size()) {
        CurveValues[to] = CurveValues[from];
    }
    CurveBufferInfos[to].SampleCount = CurveBufferInfos[from].SampleCount;
}

// The first slot of the areas in use that shows the channel (with `holdingSamples`, the first whose buffer
// holds samples).
const TCurveSlot* firstSlotOf(int32_t connectionNumber, int16_t channel, bool holdingSamples = false) {
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area)
        for (int slot = 1; slot <= std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea); ++slot) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            if (curve.ConnectionNumber != connectionNumber || curve.ChannelNumber != channel) continue;
            const bool holds = IsValidBufferIndex(curve.BufferIndex) && !CurveTimes[curve.BufferIndex].empty();
            if (!holdingSamples || holds) return &curve;
        }
    return nullptr;
}

// The slot a cycle reads a channel into is the first that shows it. A slot added while monitoring starts
// empty; where it comes before one that holds the channel's history (a signal dropped into an earlier area),
// it takes that history first, so that the time line goes on from it and the other slots' copies keep it.
void takeHistoryOfChannel(int32_t connectionNumber, int16_t channel, int32_t bufferIndex, bool text) {
    if (!IsValidBufferIndex(bufferIndex) || !CurveTimes[bufferIndex].empty()) return;
    const TCurveSlot* holder = firstSlotOf(connectionNumber, channel, true);
    if (holder == nullptr || holder->BufferIndex == bufferIndex) return;
    copyBuffer(holder->BufferIndex, bufferIndex, text);
    if (historyGivenBack.erase(holder->BufferIndex) > 0) historyGivenBack.insert(bufferIndex);
}

// Appends the block's samples of the logical's sources (unless `append` is false: no block is being read),
// then lets the live engine take its round.
void appendLogicalSlot(const TConfiguration& configuration, const TCurveSlot& slot, bool append = true) {
    // The live evaluation numbers its own intermediates; the count of the evaluation over recorded data
    // (another thread's) is not touched here.
    FormulaHooks& formula = FormulaHooksInUse();
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(BoundLogicalExpression(formula, slot)));
    double periodMs = 0;
    bool stepped = false;
    std::vector<int32_t> sourceBuffers;
    for (const std::string& reference : formula.collectExprRefs(expression, kLogicalRefList)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int32_t channel = GetRefChannelNumber(reference);
        const int16_t index = FindConnectionIndex(configuration, number);
        const TChannelRecord* found = ConfiguredChannel(configuration, index, channel);
        if (found == nullptr) continue;
        const TChannelRecord& record = *found;
        const uint8_t kind = ChannelValueKind(record.TypeCode, record.TypeDetail);
        AddLogicalVarSource(reference, number, static_cast<int16_t>(channel), kind, slot.FileRow);
        const int32_t buffer = FindChannelBufferIndex(number, static_cast<int16_t>(channel), slot.FileRow);
        // A source recorded before the buffers were emptied may name a buffer that is gone.
        if (buffer < 1 || !EnsureCurveBufferIndex(buffer)) continue;
        sourceBuffers.push_back(buffer);
        const double connectionPeriodMs = configuration.Connections[index].PeriodMs;
        if (connectionPeriodMs > 0) periodMs = connectionPeriodMs;
        if (!append) continue;
        AppendOnlineSamples(number, static_cast<int16_t>(channel), buffer, kind, static_cast<int16_t>(record.Len),
                            record.Offset, record.Gain);
        stepped = stepped || channelReadOf(index, channel).SteppedCycle == readCycles;
    }
    // A source whose time line started anew: the logical starts anew with it, from its first new sample
    // (its carried states too, since the sample its last round ended at is gone).
    if (stepped && IsValidBufferIndex(slot.BufferIndex) && EnsureCurveBufferIndex(slot.BufferIndex)) {
        CurveValues[slot.BufferIndex].clear();
        CurveTimes[slot.BufferIndex].clear();
        MarkTimeStampsRewritten(CurveTimes[slot.BufferIndex]);
        CurveBufferInfos[slot.BufferIndex].SampleCount = 0;
    }
    if (periodMs > 0)
        formula.evaluateLogicalOnline(expression, slot.BufferIndex, OnlineWindowSamples(periodMs), periodMs);
    // The logical's samples lie on its sources' time lines: where monitoring was off for them, it was too.
    if (IsValidBufferIndex(slot.BufferIndex)) CopyLiveBreaks(sourceBuffers, slot.BufferIndex);
}

// Widens the data range by the buffer's time stamps (the first slot of area 1 sets it anew).
void takeDataRange(const TCurveSlot& slot, bool first) {
    if (!IsValidBufferIndex(slot.BufferIndex)) return;
    const std::vector<double>& times = CurveTimes[slot.BufferIndex];
    if (times.size() < 2) return;
    if (first) {
        DataBeginTime = times.front();
        DataEndTime = times.back();
    }
    DataBeginTime = std::min(DataBeginTime, times.front());
    DataEndTime = std::max(DataEndTime, times.back());
}

// One line per connection, kind and episode for the stamps left out (not plausible, off the run of their
// block, an excursion of bad stamps that came back to the time line): they come with the connection's
// frames, for all its shown channels at once.
template <typename TText>
void noteLeftOutStamp(const std::string& key, int32_t code, bool found, const TText& text) {
    if (found)
        StampLog().report(key, code, text());
    else if (StampLog().any())
        StampLog().settle(key, kStampEpisodeQuiet);
}

// `unconfirmed`: samples held back on a run off the time line that nothing will confirm.
void noteLeftOutStamps(int32_t connectionNumber, int16_t channel, const TNewerSamples& chosen,
                       size_t unconfirmed = 0) {
    if (chosen.Dropped == 0 && chosen.Outliers == 0 && chosen.Excursion == 0 && unconfirmed == 0 &&
        !StampLog().any())
        return;
    const std::string connection = std::to_string(connectionNumber);
    const auto at = [&] { return FormatChannelId(connectionNumber, channel); };
    noteLeftOutStamp(connection, kCodeImplausibleStamps, chosen.Dropped > 0, [&] {
        return "time stamps of connection " + connection + " that are no time or lie far ahead of " +
               "its newest samples were left out (" + std::to_string(chosen.Dropped) + " at channel " + at() +
               " first)";
    });
    noteLeftOutStamp("outliers " + connection, kCodeOutlierStamps, chosen.Outliers > 0, [&] {
        return "time stamps of connection " + connection + " off the run of their block were left out (one " +
               "by one, " + std::to_string(chosen.Outliers) + " at channel " + at() +
               " first; the samples around them kept)";
    });
    noteLeftOutStamp("excursion " + connection, kCodeExcursionStamps, chosen.Excursion > 0, [&] {
        char lasted[32];
        std::snprintf(lasted, sizeof lasted, "%.1f", chosen.ExcursionSpan * kMsPerDay / 1000.0);
        return std::to_string(chosen.Excursion) + " time stamps of connection " + connection + " (channel " +
               at() + ") left the time line for " + lasted +
               " s and came back, no other connection of the server moving with them: left out as bad " +
               "stamps, no clock step";
    });
    noteLeftOutStamp("unconfirmed " + connection, kCodeUnconfirmedStamps, unconfirmed > 0, [&] {
        return std::to_string(unconfirmed) + " samples of connection " + connection + " (channel " + at() +
               ") held back on a run off the time line were left out: no block went on from the run after " +
               "monitoring was switched on again or the configuration loaded anew, so nothing confirmed it " +
               "as a step of the server's clock";
    });
}

// The samples a channel holds back while a run off its time line waits to be confirmed: in the order of
// their stamps, the raw item values beside them.
void holdBackSamples(TChannelRead& read, const uint8_t* times, const uint8_t* values, size_t width,
                     const std::vector<uint32_t>& positions) {
    for (const uint32_t at : positions) {
        read.HeldTimes.push_back(getLE<double>(times, static_cast<size_t>(at) * 8));
        read.HeldValues.insert(read.HeldValues.end(), values + static_cast<size_t>(at) * width,
                               values + static_cast<size_t>(at + 1) * width);
    }
}

// A channel's curve was emptied by others (monitoring switched on from a recorded file, the channel shown
// anew), so its time line takes the next block as a stream's first. When the samples taken from it lie
// further behind the time line held before than a block read again, the server's clock went back meanwhile
// (or the server is another, of another clock): for all that holds the old time line (the online files,
// the alarms) that is a new time line, `step` days (< 0) from the old one. 0 when it is none.
double stepSinceEmptied(TChannelRead& read, double firstTaken, TStampTimeLine::TClock::time_point now) {
    const double held = read.Emptied;
    read.Emptied = -HUGE_VAL;
    if (!(read.Line.Newest < held - kTimeLineSlackMs / kMsPerDay)) return 0;
    const double passed = std::chrono::duration<double, std::milli>(now - read.EmptiedTakenAt).count();
    return std::min(firstTaken - (held + std::max(passed, 0.0) / kMsPerDay), -kTimeLineSlackMs / kMsPerDay);
}

// A block read late (the first after monitoring was switched on again, or after the curve was emptied) may
// hold samples the server wrote long before: the last block before the switch-off, read again or read only
// now. Taken as written now, the stamps the server wrote meanwhile would lie ahead of the bound on the next
// block and be told as a step of its clock by the time the block waited. Where a newest stamp (`newest`, taken
// at `takenAt`: the time line's, or that of the run held back off it) went on from `heldNewest` (taken at
// `heldTakenAt`) by less than the time that passed here, it counts as taken when the server wrote it. Never
// later than it was taken: a block read on time keeps its moment.
void dateBackLateBlock(double newest, TStampTimeLine::TClock::time_point& takenAt, double heldNewest,
                       TStampTimeLine::TClock::time_point heldTakenAt) {
    const double advancedMs = (newest - heldNewest) * kMsPerDay;
    if (!std::isfinite(advancedMs)) return;
    const auto writtenAt =
        heldTakenAt + std::chrono::duration_cast<TStampTimeLine::TClock::duration>(
                          std::chrono::duration<double, std::milli>(std::max(advancedMs, 0.0)));
    if (writtenAt < takenAt) takenAt = writtenAt;
}
void dateBackLateBlock(TStampTimeLine& line, double heldNewest, TStampTimeLine::TClock::time_point heldTakenAt) {
    dateBackLateBlock(line.Newest, line.TakenAt, heldNewest, heldTakenAt);
}

// A history given back to the channel's buffer ends on `newest`, which may lie past the time line held
// (what the server wrote before it was read, kept through a report job) and was not taken now: it counts as
// written as far after the moment the time line was taken as its stamps say, never later than now, so that
// the bound on the stamps ahead, which the server wrote meanwhile, is measured from there. (The time line
// the curve was emptied from, when the rounds found the buffer empty, serves where none is held: the curve
// holds it again, and is no longer one emptied.)
void holdGivenBackHistory(TChannelRead& read, double newest, TStampTimeLine::TClock::time_point now) {
    const bool held = read.Line.held();
    const double heldNewest = held ? read.Line.Newest : read.Emptied;
    const auto heldTakenAt = held ? read.Line.TakenAt : read.EmptiedTakenAt;
    read.Emptied = -HUGE_VAL;
    read.Line.holdFrom(newest, now);
    if (heldNewest > -HUGE_VAL && newest > heldNewest) dateBackLateBlock(read.Line, heldNewest, heldTakenAt);
}

// Where a channel's samples go: its curve buffer (values after offset and gain, the history kept to
// `Window` samples) and its online files; items of `Width` bytes.
struct TTimeLineTarget {
    int32_t ConnectionNumber = 0;
    int16_t Channel = 0;
    int32_t BufferIndex = 0;
    uint8_t Kind = 0;
    size_t Width = 0;
    size_t Window = 0;
    float Offset = 0;
    float Gain = 1;
};

// The one place where samples chosen for a channel go on its time line `timeLine` (TStampTimeLine::Epoch):
// appended to the curve buffer and written to the online files.
void putOnTimeLine(const TTimeLineTarget& target, const uint8_t* newValues, const uint8_t* newTimes, size_t n,
                   uint32_t timeLine) {
    if (n == 0) return;
    const int32_t bufferIndex = target.BufferIndex;
    const size_t window = target.Window;
    std::vector<double>& times = CurveTimes[bufferIndex];
    TCurveBufferInfo& info = CurveBufferInfos[bufferIndex];
    const size_t cutAbove = trimThreshold(bufferIndex, window);
    size_t held = 0;
    if (target.Kind == kValueKindText) {
        std::vector<std::string>& texts = CurveStrings[bufferIndex];
        if (texts.size() > cutAbove) CutTextHistory(bufferIndex, window);
        for (size_t i = 0; i < n; ++i) texts.push_back(textSample(newValues + i * target.Width, target.Width));
        held = texts.size();
    } else {
        PrepareLiveAppend(bufferIndex, n, window, cutAbove, RealtimeDataMode);
        std::vector<float>& values = CurveValues[bufferIndex];
        const size_t first = values.size();
        values.resize(first + n);
        std::memcpy(values.data() + first, newValues, n * 4);
        if (target.Kind != kValueKindBit) {
            const bool scaled = target.Offset != 0 || target.Gain != 1;
            for (size_t i = first; i < first + n; ++i) {
                float& v = values[i];
                if (scaled) v = (v - target.Offset) * target.Gain;
                if (v > info.DataMax) info.DataMax = v;
                if (v < info.DataMin) info.DataMin = v;
            }
        }
        held = values.size();
    }
    if (RealtimeDataMode) {
        const size_t first = times.size();
        times.resize(first + n);
        std::memcpy(times.data() + first, newTimes, n * 8);
    }
    info.SampleCount = static_cast<int32_t>(std::min<size_t>(held, INT32_MAX));
    if (target.Kind != kValueKindText) {
        NoteLiveAppend(bufferIndex, n, window, cutAbove);
        const TCurveDataHold filesHold("the online files");
        WriteOnlineChannelFiles(target.ConnectionNumber, target.Channel, target.Kind, newValues, newTimes,
                                static_cast<int32_t>(n), timeLine);
    }
}

// The samples of the channel's curve that its alarms were not tested on yet (those the drawing has not
// drawn) are tested: before the curve starts anew (the drawing never sees them once it did), and once the
// samples held back for a step go on it (seconds of them at once, which the drawing's window, following the
// newest, may never show): those from the stamp `from` on. Detection passes over those it tested before.
void testUndrawnAlarms(int32_t connectionNumber, int16_t channel, int32_t bufferIndex,
                       double from = -HUGE_VAL) {
    ChannelAlarmHook& alarms = ChannelAlarmHookInUse();
    if (!alarms.alarmsEnabled() || static_cast<size_t>(bufferIndex) >= CurveValues.size()) return;
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area)
        for (int slot = 1; slot <= std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea); ++slot) {
            const TCurveSlot& curve = CurveSlots[area][slot];
            if (curve.ConnectionNumber != connectionNumber || curve.ChannelNumber != channel) continue;
            const std::vector<double>& times = CurveTimes[bufferIndex];
            const std::vector<float>& values = CurveValues[bufferIndex];
            TCurveAlarmSamples samples(area, slot, true);
            const auto first = std::lower_bound(times.begin(), times.end(), from) - times.begin();
            for (auto i = static_cast<size_t>(first); i < std::min(times.size(), values.size()); ++i)
                samples.add(times[i], values[i]);
            samples.check();
            return;
        }
}

// The channel's time line started anew, `step` days from the old one, its first stamp `beginsAt`: its live
// history starts anew (the drawing's stamps rise; the alarms tested first on what it did not draw yet), the
// alarms go on across the step, and the step is said once. A provisional
// time line that gave way (`tell` false) was no step of the server's clock: its samples go, nothing is said.
// A step that another connection showed and told (`toldElsewhere`) is not said again.
void startTimeLineAnew(TChannelRead& read, int16_t index, int16_t channel, int32_t bufferIndex, bool text,
                       double step, double beginsAt, double periodMs, bool tell, bool toldElsewhere) {
    read.SteppedCycle = readCycles;
    if (tell && !text && read.Stream) testUndrawnAlarms(read.Stream->first, channel, bufferIndex);
    std::vector<double>& times = CurveTimes[bufferIndex];
    times.clear();
    MarkTimeStampsRewritten(times);
    if (text) {
        CurveStrings[bufferIndex].clear();
    } else {
        CurveValues[bufferIndex].clear();
        CurveBufferInfos[bufferIndex].DataMax = kNoDataMax;
        CurveBufferInfos[bufferIndex].DataMin = kNoDataMin;
    }
    CurveBufferInfos[bufferIndex].SampleCount = 0;
    ShiftAlarmTimeLine(index, channel, step);
    if (tell && !toldElsewhere &&
        NoteClockStep(step, periodMs / kMsPerDay, beginsAt, read.Stream ? read.Stream->first : index) &&
        cycleClockStep == 0)
        cycleClockStep = step;
}

}  // namespace

void NoteHistoryGivenBack(int32_t bufferIndex) {
    historyGivenBack.insert(bufferIndex);
}

void NoteMonitoringSwitchedOn() {
    const TCurveDataLock lock = LockCurveData();
    uint32_t counter = LastOnlineBlockCounter;
    std::vector<uint8_t> bytes;
    uint32_t length = 0;
    fileBlockAtSwitchOn.reset();
    fileRoadLosses.Forget();
    ForgetKeptFileBlocks();
    if (MonitorDataFile.LookAtBlock(counter, bytes, length) == TMonitorRead::NewBlock)
        fileBlockAtSwitchOn = fileBlockOf(counter, bytes, length);
    if (lastRoadRings.value_or(false) && fileBlockAtSwitchOn) lastFileBlockTaken = fileBlockAtSwitchOn;
    // Every newest held now was taken before the switch-off: the time lines count the time passed since.
    const auto switchedOnAt = PassedTimeNow();
    for (std::vector<TChannelRead>& channels : channelReads)
        for (TChannelRead& read : channels) {
            read.AwaitsSwitchOnBlock = true;
            read.Line.SwitchedOnAt = switchedOnAt;
        }
    for (auto& [stream, read] : keptTimeLines) {
        read.AwaitsSwitchOnBlock = true;
        read.Line.SwitchedOnAt = switchedOnAt;
    }
}

void ForgetChannelTimeLines() {
    channelReads.clear();
    lastRoadRings.reset();
    lastFileBlockTaken.reset();
    fileBlockAtSwitchOn.reset();
    ForgetKeptFileBlocks();
    keptTimeLines.clear();
    historyGivenBack.clear();
    configWritesSeen.reset();
    // No episode of stamps left out stands without the time lines it was judged by.
    ForgetLeftOutStampEpisodes();
}

void ForgetLeftOutStampEpisodes() {
    StampLog().clearAll();
}

double ClockOffsetCorrection(double dataEnd, double viewEnd) {
    const double behind = dataEnd - viewEnd;
    if (behind < kNearestBehindDays) return -kOffsetStepDays;
    if (behind > kFarthestBehindDays) return kOffsetStepDays;
    return 0;
}

int64_t OnlineWindowSamples(double periodMs) {
    if (!(periodMs > 0)) return 1;
    return std::max<int64_t>(std::llround(OnlineTimeSpan.load() / periodMs), 1);
}

void AppendOnlineSamples(int32_t connectionNumber, int16_t channel, int32_t bufferIndex, uint8_t kind,
                         int16_t /*len*/, float offset, float gain) {
    const TConfigurationRound configuration;
    const int16_t index = FindConnectionIndex(*configuration, connectionNumber);
    const TChannelRecord* found = ConfiguredChannel(*configuration, index, channel);
    if (found == nullptr) return;
    const TChannelRecord& record = *found;
    TChannelRead& read = channelReadOf(index, channel);
    if (!read.Stream) {
        read.Stream = {connectionNumber, channel};
        const auto kept = keptTimeLines.find(*read.Stream);
        if (kept != keptTimeLines.end()) {
            read.Line = kept->second.Line;
            read.SteppedEmpty = kept->second.SteppedEmpty;
            read.LeftNewest = kept->second.LeftNewest;
            read.AwaitsSwitchOnBlock = kept->second.AwaitsSwitchOnBlock;
            read.AwaitsNewRunBlock = kept->second.AwaitsNewRunBlock;
            read.HeldTimes = std::move(kept->second.HeldTimes);
            read.HeldValues = std::move(kept->second.HeldValues);
            keptTimeLines.erase(kept);
        }
        read.resume(fileRoadNearCycle, fileRoadBeforeCycle);
    }
    if (read.Cycle == readCycles) {
        // Another slot of the channel: its buffer is a copy of the first slot's, whose time line judged it.
        historyGivenBack.erase(bufferIndex);
        const TCurveSlot* first = firstSlotOf(connectionNumber, channel);
        if (first != nullptr && first->BufferIndex != bufferIndex)
            copyBuffer(first->BufferIndex, bufferIndex, first->ValueKind == kValueKindText);
        return;
    }
    read.Cycle = readCycles;
    const bool text = kind == kValueKindText;
    takeHistoryOfChannel(connectionNumber, channel, bufferIndex, text);
    if (OnlineDataLength <= kOnlineItemHeadBytes) return;
    const size_t width = OnlineValueWidth(kind, record.Len);
    read.Item = TOnlineItemKey{connectionNumber, index, kind, channel};
    read.ItemWidth = width;
    const std::optional<TOnlineItem> item = blockIndex.Find(*read.Item, width);
    if (!item) return;
    if (!IsValidBufferIndex(bufferIndex)) return;
    if (text ? static_cast<size_t>(bufferIndex) >= CurveStrings.size()
             : static_cast<size_t>(bufferIndex) >= CurveValues.size())
        return;

    const double periodMs = configuration->Connections[index].PeriodMs;
    const size_t window = static_cast<size_t>(OnlineWindowSamples(periodMs));
    const std::vector<double>& times = CurveTimes[bufferIndex];
    const uint8_t* block = OnlineDataBuffer[0].data();
    // Only plausible samples newer than the newest of the channel's time line are taken
    // (online/NewerSamples.h).
    static thread_local TNewerSamples chosen;
    static thread_local std::vector<uint8_t> chosenValues;
    static thread_local std::vector<uint8_t> chosenTimes;
    // The buffer is what the time line holds: one emptied or filled by others sets it anew.
    const auto now = blockReadAt;
    const bool givenBack = historyGivenBack.erase(bufferIndex) > 0;
    if (times.empty() && read.SteppedEmpty && read.Line.held()) {
        // It stands where its step put it.
    } else if (times.empty()) {
        ForgetLiveBreaks(bufferIndex);
        if (read.Line.held()) {
            read.Emptied = read.Line.Newest;
            read.EmptiedTakenAt = read.Line.TakenAt;
        }
        read.Line.forget();
    } else if (givenBack) {
        holdGivenBackHistory(read, times.back(), now);
    } else {
        read.Line.holdFrom(times.back(), now);
    }
    if (read.Line.CandidateCount == 0) {
        read.HeldTimes.clear();
        read.HeldValues.clear();
    }
    const uint8_t* itemTimes = block + item->TimesOffset;
    const uint8_t* itemValues = block + item->ValuesOffset;
    size_t itemCount = static_cast<size_t>(item->Count);
    // The channel's first block of frames the server wrote after monitoring was switched on again, or of a run
    // the road tells the server started anew, ends where the time that passed puts its time line. One that ends
    // short of it by more than the slack shows the server's clock set back while monitoring was off or the
    // server away, whatever it shows of stamps the curve holds: such frames are new to the road (the ring copy
    // hands out none twice, the monitor data file's block was built for the new request), so nothing of it is
    // passed over as shown again.
    read.Line.RunStartedAnew = runStartedAnew(read, connectionNumber);
    read.AwaitsNewRunBlock = false;
    const bool afterAGap = firstBlockAfterAGap(read);
    if (cycleWrittenSinceSwitchOn) read.AwaitsSwitchOnBlock = false;
    if (afterAGap && EndsShortOfTimePassed(itemTimes, itemCount, periodMs, read.Line, now)) read.Resuming = false;
    // The first block after the load may be one the server wrote before its clock's last step, which the
    // channel took before that step (the monitor data file's last block from before the switch-off, while
    // the rings fed the cycle): rising up to the newest stamp of the time line left then and ending on it,
    // and going on from neither the time line nor the run held back, it decides nothing. (A run back onto the
    // old time line's stamps writes them byte for byte, but goes on from where the stream stands.)
    if (read.Resuming && itemCount > 0 && read.LeftNewest > -HUGE_VAL && read.Line.held() &&
        showsAgainUpTo(itemTimes, itemCount, read.LeftNewest) == itemCount &&
        !goesOnAtOnce(getLE<double>(itemTimes, 0), read.Line.Newest, periodMs) &&
        (read.Line.CandidateCount == 0 || !GoesOnFromCandidate(itemTimes, itemCount, periodMs, read.Line)))
        return;
    // What the first block after the load shows again of what the channel has seen is no news of the run
    // held back: the time line's stamps up to its newest held, ending on it (a block taken before the
    // switch-off, served again at the switch-on), and then the run's own stamps from its first up to its
    // newest (the monitor data file's last block from before the switch-off, read again after the switch-on,
    // holds the step). Only what lies past both is judged, and a block with nothing past them decides nothing:
    // the next block does. A block that goes on from the run is the run's, whatever stamps of the time line
    // it writes again (a run back onto them writes them byte for byte).
    if (read.Resuming && read.Line.CandidateCount > 0 && itemCount > 0 && !times.empty() &&
        !GoesOnFromCandidate(itemTimes, itemCount, periodMs, read.Line)) {
        const size_t shown = showsAgainUpTo(itemTimes, itemCount, times.back());
        if (shown == itemCount) return;
        itemTimes += shown * 8;
        itemValues += shown * width;
        itemCount -= shown;
    }
    if (read.Resuming && read.Line.CandidateCount > 0 && itemCount > 0 &&
        getLE<double>(itemTimes, 0) >= read.Line.CandidateFirst) {
        size_t shown = resumeAfterLoad(itemTimes, itemCount, read.Line.CandidateNewest);
        if (shown > read.Line.CandidateCount) shown = 0;
        if (shown == itemCount) return;
        itemTimes += shown * 8;
        itemValues += shown * width;
        itemCount -= shown;
    }
    if (read.Resuming && read.Line.CandidateCount > 0 && !read.Line.CandidateJump &&
        !GoesOnFromCandidateAfterAGap(itemTimes, itemCount, periodMs, read.Line, now)) {
        // The run held back across the load is not gone on from, neither at once nor across the frames the
        // road missed while monitoring was off (or another road serves the channel now): nothing will confirm
        // it, and its samples are left out, said. (A stamp that
        // jumped ahead at a block's end is told by the next block as ever: an outlier or a gap.)
        noteLeftOutStamps(connectionNumber, channel, TNewerSamples{},
                          std::max(read.Line.CandidateCount, read.HeldTimes.size()));
        read.Line.CandidateCount = 0;
        read.HeldTimes.clear();
        read.HeldValues.clear();
    }
    // Frames the road lost right before the block's first (only the ring copy loses any).
    size_t framesLost = FramesLostBeforeBlock(connectionNumber);
    if (read.Resuming && read.Line.CandidateCount == 0 && !times.empty()) {
        const double passed = std::max(std::chrono::duration<double, std::milli>(now - read.Line.TakenAt).count(), 0.0);
        if (read.Line.held() &&
            endsShowingAgain(itemTimes, itemCount, times.back(),
                             read.Line.Newest + (kTimeLineSlackMs + passed) / kMsPerDay))
            return;
        const size_t past = resumeAfterLoad(itemTimes, itemCount, times.back());
        if (past == itemCount) return;
        if (past > 0) framesLost = 0;
        itemTimes += past * 8;
        itemValues += past * width;
        itemCount -= past;
    }
    // The time line the first block after a configuration load goes on from (monitoring switched on again),
    // or the run held back off it.
    const bool resumedLine = read.Resuming && read.Line.held() && read.Line.CandidateCount == 0;
    const bool resumedRun = read.Resuming && read.Line.held() && read.Line.CandidateCount > 0;
    const double resumedNewest = read.Line.Newest;
    const auto resumedTakenAt = read.Line.TakenAt;
    const uint32_t resumedEpoch = read.Line.Epoch;
    const double resumedRunFirst = read.Line.CandidateFirst;
    const double resumedRunNewest = read.Line.CandidateNewest;
    const auto resumedRunAt = read.Line.CandidateAt;
    // Only the first block after a load or after another road took over may show again what the channel was
    // handed; every other block of either road holds frames the road had not handed out before.
    const bool mayShowAgain = read.Resuming;
    read.Resuming = false;
    const double newestBefore = read.Line.Newest;
    const double runNewestBefore = read.Line.CandidateCount > 0 ? read.Line.CandidateNewest : std::nan("");
    const double runFirstBefore = read.Line.CandidateFirst;
    ChooseTimeLineSamples(itemTimes, itemCount, periodMs, read.Line, now, chosen, &blockClockSteps, index,
                          framesLost, mayShowAgain, afterAGap);
    if (fileRoadLosses.MissedBefore() && !mayShowAgain && !afterAGap)
        sayFramesNeverRead(connectionNumber, framesNeverRead(itemTimes, periodMs, chosen, read.Line, newestBefore,
                                                             runNewestBefore, runFirstBefore));
    // (Also where a run held back off the time line begins after what it took: those samples were written
    // when their stamps say, whatever follows them.)
    if (resumedLine && chosen.Count > 0 && read.Line.Epoch == resumedEpoch)
        dateBackLateBlock(read.Line, resumedNewest, resumedTakenAt);
    // A block that went on from the run held back counts as taken when the server wrote it, as one that goes
    // on from the time line does: the monitor data file's last block from before the switch-off, read first
    // at the switch-on, would otherwise date the run's newest stamp seconds too late, and the road that takes
    // over next, which lies past it by the time that passed since the server wrote it, was measured against
    // that moment and taken for no run the block goes on from.
    if (resumedRun && read.Line.Epoch == resumedEpoch && read.Line.CandidateCount > 0 &&
        read.Line.CandidateFirst == resumedRunFirst)
        dateBackLateBlock(read.Line.CandidateNewest, read.Line.CandidateAt, resumedRunNewest, resumedRunAt);
    if (chosen.DropPendingTail > 0) read.dropNewestHeld(chosen.DropPendingTail, width);
    blockClockSteps.NoteHeld(index, read.Line);
    noteLeftOutStamps(connectionNumber, channel, chosen);
    // What was held back goes on the time line before the block's samples, when the time line says so; but
    // the run's tail that begins another run, which stays held back for it.
    const bool heldWhole = read.HeldValues.size() == read.HeldTimes.size() * width;
    const size_t keepTail = heldWhole ? std::min(chosen.KeepPendingTail, read.HeldTimes.size()) : 0;
    const size_t heldCount = chosen.TakePending && heldWhole ? read.HeldTimes.size() - keepTail : 0;
    const size_t n = heldCount + chosen.Count;
    const uint8_t* newValues = nullptr;
    const uint8_t* newTimes = nullptr;
    if (heldCount > 0) {
        chosenTimes.resize(n * 8);
        chosenValues.resize(n * width);
        std::memcpy(chosenTimes.data(), read.HeldTimes.data(), heldCount * 8);
        std::memcpy(chosenValues.data(), read.HeldValues.data(), heldCount * width);
        for (size_t k = 0; k < chosen.Count; ++k) {
            const size_t at = chosen.All ? k : chosen.Taken[k];
            std::memcpy(chosenTimes.data() + (heldCount + k) * 8, itemTimes + at * 8, 8);
            std::memcpy(chosenValues.data() + (heldCount + k) * width, itemValues + at * width, width);
        }
        newTimes = chosenTimes.data();
        newValues = chosenValues.data();
    } else if (n > 0) {
        newValues = GatherChosenSamples(itemValues, width, chosen, chosenValues);
        newTimes = GatherChosenSamples(itemTimes, 8, chosen, chosenTimes);
    }
    // The curve goes on further than a few periods after its newest sample: what lies between was not
    // taken (monitoring was off, or a round came after the server's ring was written over), and no stroke
    // joins the two.
    if (n > 0 && !times.empty())
        NoteLiveBreak(bufferIndex, times.back(), (getLE<double>(newTimes, 0) - times.back()) * kMsPerDay,
                      periodMs, times.front());
    if (chosen.TakePending || chosen.DropPending) read.keepNewestHeld(keepTail, width);
    holdBackSamples(read, itemTimes, itemValues, width, chosen.Pending);
    if (n > 0 && read.Emptied > -HUGE_VAL) {
        // What the first rounds read may begin with samples written before the curve was emptied.
        NoteLiveBreak(bufferIndex, read.Emptied,
                      std::chrono::duration<double, std::milli>(now - read.EmptiedTakenAt).count(), periodMs,
                      -HUGE_VAL);
        dateBackLateBlock(read.Line, read.Emptied, read.EmptiedTakenAt);
        // Quietly: the curve held nothing of the old time line to step from.
        const double step = stepSinceEmptied(read, getLE<double>(newTimes, 0), now);
        if (step != 0) {
            ++read.Line.Epoch;
            ShiftAlarmTimeLine(index, channel, step);
        }
    }
    const TTimeLineTarget target{connectionNumber, channel, bufferIndex, kind, width, window, offset, gain};
    // The part of the block before a step goes on the old time line (its alarms tested), then the new one
    // starts. Samples held back go on the time line they were held for: a jump taken as a gap is the old
    // one's, before the block's part; a run confirmed as the step begins the new one.
    const size_t heldBefore = chosen.PendingBeforeStep ? heldCount : 0;
    const size_t before = chosen.Step != 0 ? std::min(heldBefore + chosen.BeforeStep, n) : 0;
    if (chosen.Step != 0)
        read.LeftNewest = before > 0 ? getLE<double>(newTimes, (before - 1) * 8)
                          : times.empty() ? read.LeftNewest
                                          : times.back();
    putOnTimeLine(target, newValues, newTimes, before, read.Line.Epoch - 1);
    if (chosen.Step != 0 || chosen.GaveWay != 0)
        startTimeLineAnew(read, index, channel, bufferIndex, text, chosen.Step + chosen.GaveWay,
                          n > before ? getLE<double>(newTimes, before * 8) : std::nan(""), periodMs,
                          chosen.Step != 0, chosen.StepToldElsewhere);
    putOnTimeLine(target, newValues + before * width, newTimes + before * 8, n - before, read.Line.Epoch);
    if (chosen.Step != 0 || chosen.GaveWay != 0 || n > before) read.SteppedEmpty = n == before;
    if (heldCount > before && !text)
        testUndrawnAlarms(connectionNumber, channel, bufferIndex, getLE<double>(newTimes, before * 8));
}

bool ReadOnlineData() {
    if (StopOnlinePoll) return false;
    if (RealtimeDataMode && !RamOnlineActive) readMonitorBlockAhead();
    const TCurveDataLock lock = LockCurveData();
    const TCurveDataHold hold("the read cycle");
    const TConfigurationRound configuration;
    bool appended = false;
    if (RealtimeDataMode) {
        bool taken = false;
        const bool fromRings = RamOnlineActive;
        if (fromRings) {
            const uint32_t counter = RamOnlineBlockCounter.load();
            taken = counter != LastOnlineBlockCounter;
            if (taken) {
                // The copy read the rings under the curve data lock, right before this cycle, up to the block
                // whose announcement it read before it waited for that lock.
                blockReadAt = OnlineBlockAnnouncedAt.value_or(PassedTimeNow());
                LastOnlineBlockCounter = counter;
                indexOnlineBlock();
            }
        } else {
            taken = readMonitorBlock();
        }
        if (!taken) return false;
        cycleWrittenSinceSwitchOn = fromRings || lastFileBlockTaken != fileBlockAtSwitchOn;
        const TReading reading;
        ++OnlineReadCycle;
        ++readCycles;
        cycleClockStep = 0;
        startChannelReadsAnew(configuration->LoadNumber);
        noteServerStartedAnew(!fromRings && blockFileWrittenAt ? ServerConfigWritesBefore(*blockFileWrittenAt)
                                                               : ServerConfigWrittenAgain());
        if (fromRings)
            fileRoadLosses.Forget();
        else
            fileRoadLosses.NoteBlock(blockReadAt, configWritesSeen.value_or(0));
        framesNeverReadSaid.clear();
        fileRoadBeforeCycle = !lastRoadRings.value_or(true);
        fileRoadNearCycle = !fromRings || fileRoadBeforeCycle;
        resumeOnAnotherRoad(fromRings);
        lookForClockSteps(*configuration);
        FormulaHooksInUse().onlineCycleBegins();
        bool firstRanged = false;
        for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area) {
            for (int s = 1; s <= std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea); ++s) {
                const TCurveSlot& slot = CurveSlots[area][s];
                if (slot.ConnectionNumber < -1 || slot.ChannelNumber <= 0) continue;
                try {
                    const TCurveDataHold slotHold(slot.SourceKind == kLogicalSourceKind
                                                      ? "the read cycle's live logical"
                                                      : "the read cycle's channel append");
                    if (slot.SourceKind == kLogicalSourceKind)
                        appendLogicalSlot(*configuration, slot);
                    else
                        AppendOnlineSamples(slot.ConnectionNumber, slot.ChannelNumber, slot.BufferIndex,
                                            slot.ValueKind, slot.TextLength, slot.Offset, slot.Gain);
                    takeDataRange(slot, !firstRanged && area == 1);
                    firstRanged = firstRanged || area == 1;
                } catch (const std::exception& error) {
                    WriteLogLine(true, kCycleLogTag, 2, std::string("slot left out: ") + error.what());
                }
            }
        }
        blockClockSteps.Clear();
        appended = true;
    }
    // The view is drawn by this machine's clock and the server clock offset: a step of the server's clock
    // moves the offset with it at once, and a step of this machine's clock back, paused or not; small drifts
    // are steered while the view moves. On the rings the view ends at the newest data and not by the offset,
    // so nothing is steered there: the view end found there is no measure of it, and each block would walk
    // the offset half a second back, which the monitor data file taking over later would begin with.
    const double step = cycleClockStep - TakeLocalClockStep();
    if (step != 0)
        ServerClockOffset = ServerClockOffset + step;
    else if (!ViewPaused && !RamOnlineActive)
        ServerClockOffset = ServerClockOffset + ClockOffsetCorrection(DataEndTime, ViewEndTime);
    cycleClockStep = 0;
    return appended;
}

void FinishLiveLogicals() {
    const TCurveDataLock lock = LockCurveData();
    const TCurveDataHold hold("the live logicals' history");
    if (!RealtimeDataMode) return;
    const TConfigurationRound configuration;
    FormulaHooks& formula = FormulaHooksInUse();
    for (int area = 1; area <= std::clamp(AreaCount, 0, kAreaCount); ++area) {
        for (int s = 1; s <= std::clamp(AreaCurveCounts[area], 0, kSlotsPerArea); ++s) {
            const TCurveSlot& slot = CurveSlots[area][s];
            if (slot.SourceKind != kLogicalSourceKind || slot.ChannelNumber <= 0 ||
                !IsValidBufferIndex(slot.BufferIndex))
                continue;
            // One slice a "cycle", each of which always runs, until the history is whole or a round no
            // longer writes.
            const std::vector<double>& times = CurveTimes[slot.BufferIndex];
            for (;;) {
                const size_t held = times.size();
                const double last = times.empty() ? 0 : times.back();
                formula.onlineCycleBegins();
                try {
                    appendLogicalSlot(*configuration, slot, false);
                } catch (const std::exception& error) {
                    WriteLogLine(true, kCycleLogTag, 2, std::string("slot left out: ") + error.what());
                    break;
                }
                if (!formula.liveHistoryFilling(slot.BufferIndex) ||
                    (times.size() == held && (times.empty() || times.back() == last)))
                    break;
            }
        }
    }
}

void RefreshOnlineView() {
    // The read cycle's thread comes here with the curve data lock let go.
    TendLiveHistories();
    if (ViewPaused || RealtimeDrawBusy || CurveDrawBusy || OnlineReadBusy) return;
    CurvePanelHooksInUse().refreshOnline();
}

}  // namespace qor
