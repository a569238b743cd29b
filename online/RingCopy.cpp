#include "online/RingCopy.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "datasources/CoordinationFlags.h"
#include "datasources/FormulaHooks.h"
#include "datasources/OnlineState.h"
#include "model/ConfigurationSnapshot.h"
#include "model/CurveModel.h"
#include "model/LogWriter.h"
#include "model/SafeParse.h"
#include "model/ServerFileMaps.h"
#include "model/Systems.h"
#include "model/TextFields.h"
#include "online/OnlineData.h"
#include "platform/ByteLayout.h"

namespace qor {

std::vector<TRamOnlineSignal> RamOnlineSignals;
int16_t RamOnlineSignalCount = 0;
int32_t LastRingIndex = 0;
int32_t LastRingFrame = 0;

namespace {

constexpr const char* kRingCopyLogTag = "RamOnlineCopy";
constexpr auto kRound = std::chrono::milliseconds(50);
constexpr size_t kSignalStep = 100;
constexpr size_t kBlockHeadroom = 102400;
constexpr size_t kBlockGrowth = 204800;
constexpr int kRingLogicalRefList = 3;
constexpr size_t kTimeStampOffset = 6;

void AppendSignal(const TChannelRecord& record, int16_t index, int32_t number, int16_t channel) {
    if (RamOnlineListContains(number, channel)) return;
    if (static_cast<size_t>(RamOnlineSignalCount) >= RamOnlineSignals.size())
        RamOnlineSignals.resize(RamOnlineSignals.size() + kSignalStep);
    RamOnlineSignals[RamOnlineSignalCount++] = {index, number, channel,
                                                ChannelValueKind(record.TypeCode, record.TypeDetail)};
}

void AddLogicalSources(const TConfiguration& configuration, const TCurveSlot& slot) {
    FormulaHooks& formula = FormulaHooksInUse();
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(formula.getLogicalExpr(slot.ChannelNumber)));
    for (const std::string& reference : formula.collectExprRefs(expression, kRingLogicalRefList)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int16_t index = FindConnectionIndex(configuration, number);
        const int32_t channel = GetRefChannelNumber(reference);
        const TChannelRecord* record = ConfiguredChannel(configuration, index, channel);
        if (record == nullptr) continue;
        AppendSignal(*record, index, number, static_cast<int16_t>(channel));
    }
}

void AddPlainSlot(const TConfiguration& configuration, const TCurveSlot& slot) {
    const int32_t index = slot.ConnectionIndex;
    const TChannelRecord* record = ConfiguredChannel(configuration, index, slot.ChannelNumber);
    if (record == nullptr) return;
    {
        const auto maps = LockConnectionMaps();
        if (ConnectionMapView(index).Data == nullptr) return;
    }
    AppendSignal(*record, static_cast<int16_t>(index), configuration.Connections[index].Number,
                 slot.ChannelNumber);
}

// Where one listed channel is read from and written to.
struct TPackPlan {
    const uint8_t* Ring = nullptr;
    size_t FrameBytes = 0;
    size_t Position = 0;  // FramePosition of the value
    size_t Width = 0;     // bytes per value in the block
    uint8_t Kind = 0;
    uint8_t Mask = 0;  // the bit of a BIT channel
    size_t ItemOffset = 0;
};

// The plan of one channel; false when the channel cannot be read from its ring.
bool PlanSignal(const TConfiguration& configuration, const TRamOnlineSignal& signal, TPackPlan& plan) {
    const TChannelRecord* record = ConfiguredChannel(configuration, signal.ConnectionIndex, signal.Channel);
    if (record == nullptr) return false;
    const TConnection& connection = configuration.Connections[signal.ConnectionIndex];
    const TChannelRecord& channel = *record;
    const int32_t samplesPerMap = configuration.SamplesPerMap;
    const TRingView ring = ConnectionMapView(signal.ConnectionIndex);
    if (ring.Data == nullptr || ring.ConnectionNumber != connection.Number) return false;
    plan.Ring = ring.Data;
    plan.FrameBytes = connection.RingFrameBytes;
    plan.Position = static_cast<size_t>(std::max(channel.FramePosition, 0));
    plan.Kind = signal.Kind;
    plan.Width = signal.Kind == kValueKindText ? channel.Len : 4;
    plan.Mask = static_cast<uint8_t>(1u << (channel.BitNumber & 7));
    const size_t readBytes = signal.Kind == kValueKindBit ? 1 : plan.Width;
    // Everything taken from the configuration or the mapping is checked before a byte is read: the frames
    // must lie inside the view and the value inside its frame.
    if (plan.FrameBytes < kFrameHeaderBytes || samplesPerMap <= 0 ||
        plan.FrameBytes * static_cast<size_t>(samplesPerMap) > ring.Bytes ||
        !ValueInsideRingFrame(connection, channel, readBytes)) {
        WriteLogLine(true, kRingCopyLogTag, 2,
                     "channel " + FormatChannelId(signal.ConnectionNumber, signal.Channel) +
                         " does not lie inside its ring frame; left out");
        return false;
    }
    return true;
}

// Frames are copied in chunks that stay in the processor's cache while every channel takes its values.
constexpr size_t kFramesPerChunk = 64;

// Copies the chunk's frames of one ring into a buffer of their own: one stream of sequential reads, after
// which every channel takes its values from the cache instead of striding through the ring.
const uint8_t* StageChunk(const TPackPlan& plan, size_t firstFrame, size_t count, size_t ringFrames,
                          std::vector<uint8_t>& staging) {
    staging.resize(count * plan.FrameBytes);
    const size_t head = std::min(count, ringFrames - firstFrame);
    std::memcpy(staging.data(), plan.Ring + firstFrame * plan.FrameBytes, head * plan.FrameBytes);
    if (head < count)
        std::memcpy(staging.data() + head * plan.FrameBytes, plan.Ring, (count - head) * plan.FrameBytes);
    return staging.data();
}

void CopyChunk(const TPackPlan& plan, const uint8_t* frames, uint8_t* values, size_t firstSample,
               size_t count) {
    const uint8_t* source = frames + plan.Position;
    if (plan.Kind == kValueKindBit) {
        for (size_t i = 0; i < count; ++i, source += plan.FrameBytes)
            putLE<float>(values, (firstSample + i) * 4, (*source & plan.Mask) != 0 ? 1.0f : 0.0f);
    } else if (plan.Width == 4) {
        uint8_t* target = values + firstSample * 4;
        for (size_t i = 0; i < count; ++i, source += plan.FrameBytes, target += 4)
            std::memcpy(target, source, 4);
    } else {
        uint8_t* target = values + firstSample * plan.Width;
        for (size_t i = 0; i < count; ++i, source += plan.FrameBytes, target += plan.Width)
            std::memcpy(target, source, plan.Width);
    }
}

}  // namespace

TRingSpan ComputeRingSpan(int32_t lastRingFrame, int32_t announcedIndex, int32_t frameCount,
                          int32_t samplesPerMap) {
    TRingSpan span;
    if (samplesPerMap <= 0 || announcedIndex < 0 || announcedIndex >= samplesPerMap || frameCount < 1 ||
        frameCount > samplesPerMap)
        return span;
    // A last copied frame outside the ring (a smaller ring since the last copy) starts over at frame 0.
    if (lastRingFrame < 0 || lastRingFrame >= samplesPerMap) lastRingFrame = samplesPerMap - 1;
    int64_t first = static_cast<int64_t>(lastRingFrame) + 1;
    if (first > samplesPerMap - 1) first -= samplesPerMap;
    const int64_t last = static_cast<int64_t>(announcedIndex) + frameCount - 1;
    if (last > samplesPerMap - 1) return span;  // the block would reach past the ring's end
    span.First = static_cast<int32_t>(first);
    span.Last = static_cast<int32_t>(last);
    span.Count = static_cast<int32_t>(last >= first ? last - first + 1 : samplesPerMap - first + last + 1);
    span.Valid = true;
    return span;
}

uint8_t ChannelValueKind(uint8_t typeCode, uint8_t typeDetail) {
    if (typeCode == 7 || typeDetail == 7 || typeDetail == 8 || typeDetail == 12) return kValueKindText;
    if (typeCode == 9) return kValueKindBit;
    return kValueKindNumber;
}

bool RamOnlineListContains(int32_t connectionNumber, int16_t channel) {
    for (int i = 0; i < RamOnlineSignalCount; ++i)
        if (RamOnlineSignals[i].ConnectionNumber == connectionNumber &&
            RamOnlineSignals[i].Channel == channel)
            return true;
    return false;
}

void BuildRamOnlineSignalList() {
    const TConfigurationRound configuration;
    RamOnlineSignalCount = 0;
    const int32_t areas = std::clamp(AreaCount, 0, kAreaCount);
    for (int32_t a = 1; a <= areas; ++a) {
        const int32_t slots = std::clamp(AreaCurveCounts[a], 0, kSlotsPerArea);
        for (int32_t s = 1; s <= slots; ++s) {
            const TCurveSlot& slot = CurveSlots[a][s];
            if (slot.ConnectionNumber < -1 || slot.ChannelNumber <= 0) continue;
            try {
                if (slot.SourceKind == kLogicalSourceKind)
                    AddLogicalSources(*configuration, slot);
                else
                    AddPlainSlot(*configuration, slot);
            } catch (const std::exception& error) {
                WriteLogLine(true, kRingCopyLogTag, 3, std::string("slot left out: ") + error.what());
            }
        }
    }
}

int PackRamOnlineBlock(const TRingSpan& span) {
    if (OnlineDataBuffer.empty()) OnlineDataBuffer.resize(1);
    std::vector<uint8_t>& buffer = OnlineDataBuffer[0];
    OnlineDataLength = 0;
    if (!span.Valid || span.Count <= 0) return 0;
    const TConfigurationRound configuration;
    auto lock = LockConnectionMaps();

    // The layout first: which channels can be read, and where their items go.
    static thread_local std::vector<TPackPlan> plans;
    static thread_local std::vector<int> planned;
    plans.clear();
    planned.clear();
    const size_t n = static_cast<size_t>(span.Count);
    size_t length = 0;
    size_t largestItem = 0;
    for (int i = 0; i < RamOnlineSignalCount; ++i) {
        TPackPlan plan;
        if (!PlanSignal(*configuration, RamOnlineSignals[i], plan)) continue;
        plan.ItemOffset = length;
        const size_t itemBytes = kOnlineItemHeadBytes + (plan.Width + 8) * n;
        length += itemBytes;
        largestItem = std::max(largestItem, plan.Width);
        plans.push_back(plan);
        planned.push_back(i);
    }
    // The buffer keeps headroom for the whole block and grows in large steps; it never shrinks.
    const size_t estimate =
        static_cast<size_t>(RamOnlineSignalCount) * ((largestItem + 8) * n + kOnlineItemHeadBytes);
    if (buffer.size() <= std::max(length, estimate + kBlockHeadroom))
        buffer.resize(std::max(length, estimate) + kBlockGrowth);

    const size_t ringFrames = static_cast<size_t>(configuration->SamplesPerMap);
    for (size_t p = 0; p < plans.size(); ++p) {
        const TRamOnlineSignal& signal = RamOnlineSignals[planned[p]];
        uint8_t* item = buffer.data() + plans[p].ItemOffset;
        putLE<int32_t>(item, 0, signal.ConnectionNumber);
        putLE<int16_t>(item, 4, signal.ConnectionIndex);
        item[6] = signal.Kind;
        putLE<int16_t>(item, 7, signal.Channel);
        putLE<int32_t>(item, 9, static_cast<int32_t>(n));
    }
    static thread_local std::vector<uint8_t> staging;
    for (size_t done = 0; done < n; done += kFramesPerChunk) {
        const size_t count = std::min(kFramesPerChunk, n - done);
        const size_t firstFrame = (static_cast<size_t>(span.First) + done) % ringFrames;
        const uint8_t* stagedRing = nullptr;
        const uint8_t* frames = nullptr;
        for (const TPackPlan& plan : plans) {
            if (plan.Ring != stagedRing) {
                frames = StageChunk(plan, firstFrame, count, ringFrames, staging);
                stagedRing = plan.Ring;
            }
            uint8_t* values = buffer.data() + plan.ItemOffset + kOnlineItemHeadBytes;
            CopyChunk(plan, frames, values, done, count);
        }
    }
    // The time stamps of a connection's frames are the same for each of its channels: gathered once, copied
    // as a whole into every item.
    static thread_local std::vector<uint8_t> stamps;
    const uint8_t* stampRing = nullptr;
    size_t stampFrameBytes = 0;
    for (const TPackPlan& plan : plans) {
        if (plan.Ring != stampRing || plan.FrameBytes != stampFrameBytes) {
            stampRing = plan.Ring;
            stampFrameBytes = plan.FrameBytes;
            stamps.resize(n * 8);
            size_t frame = static_cast<size_t>(span.First);
            for (size_t i = 0; i < n; ++i) {
                std::memcpy(stamps.data() + i * 8, plan.Ring + frame * plan.FrameBytes + kTimeStampOffset, 8);
                if (++frame == ringFrames) frame = 0;
            }
        }
        std::memcpy(buffer.data() + plan.ItemOffset + kOnlineItemHeadBytes + plan.Width * n, stamps.data(),
                    n * 8);
    }
    OnlineDataLength = static_cast<uint32_t>(length);
    return static_cast<int>(plans.size());
}

bool RamOnlineCopyRound(const std::atomic<bool>& closing) {
    if (closing || !RealtimeDataMode || !MonitoringOn) return false;
    // One configuration for the whole round: the span, the list, the packing and the read cycle.
    const TConfigurationRound configuration;
    const int32_t samplesPerMap = configuration->SamplesPerMap;
    if (RealtimeDrawBusy || CurveDrawBusy || TransformBusy) {
        CallRefreshOnlineView();
        return false;
    }
    const int32_t index = ServerRingIndex.load();
    if (index == LastRingIndex) return false;
    LastRingIndex = index;
    const int32_t count = std::max<int32_t>(static_cast<int32_t>(ServerRingInfo.load() >> 16), 1);
    const TRingSpan span = ComputeRingSpan(LastRingFrame, index, count, samplesPerMap);
    if (!span.Valid) {
        WriteLogLine(true, kRingCopyLogTag, 1,
                     "announcement skipped: index " + std::to_string(index) + ", " + std::to_string(count) +
                         " frames, ring of " + std::to_string(samplesPerMap));
        return false;
    }
    LastRingFrame = span.Last;

    // The slots, the block and the curve buffers are shared with the GUI thread and the poll thread: the
    // packing and the read cycle hold the curve data lock, and OnlineReadBusy is set only inside it.
    TCurveDataLock lock = LockCurveData();
    OnlineReadBusy = true;
    BuildRamOnlineSignalList();
    for (int i = 0; i < RamOnlineSignalCount; ++i) {
        const TConnection* connection =
            ConfiguredConnection(*configuration, RamOnlineSignals[i].ConnectionIndex);
        if (connection != nullptr &&
            !(connection->Kind < kConnectionKindTableSize && ConnectionTypeEnabled[connection->Kind])) {
            // A connection whose frames do not travel through a ring: the monitor data file feeds the cycle.
            RamOnlineActive = false;
            OnlineReadBusy = false;
            return false;
        }
    }
    for (int32_t c = 1; c <= std::min(configuration->ConnectionCount, kMaxMappedConnections); ++c)
        OpenConnectionFileMap(c);
    PackRamOnlineBlock(span);
    RamOnlineActive = true;
    ++RamOnlineBlockCounter;
    if (MonitoringOn && (!ViewPaused || OnlineRefreshPausing)) CallReadOnlineData();
    OnlineReadBusy = false;
    lock.unlock();
    CallRefreshOnlineView();
    return true;
}

TRamOnlineCopy::~TRamOnlineCopy() {
    Stop();
}

void TRamOnlineCopy::Start() {
    if (watchThread_.joinable()) return;
    closing_ = false;
    watchThread_ = std::thread([this] {
        while (!closing_) {
            TServerRingStatus status;
            if (ReadServerRingStatus(status)) {
                ServerRingIndex = status.Index;
                ServerRingInfo = status.Info;
                StartCopyThread();
            }
            std::this_thread::sleep_for(kRound);
        }
    });
}

void TRamOnlineCopy::NoteRealtimeMessage(int64_t wParam, int64_t lParam) {
    ServerRingIndex = static_cast<int32_t>(wParam);
    ServerRingInfo = static_cast<uint32_t>(lParam);
    StartCopyThread();
}

void TRamOnlineCopy::StartCopyThread() {
    bool expected = false;
    if (closing_ || !copyStarted_.compare_exchange_strong(expected, true)) return;
    copyThread_ = std::thread([this] {
        while (!closing_) {
            RamOnlineCopyRound(closing_);
            std::this_thread::sleep_for(kRound);
        }
    });
}

void TRamOnlineCopy::Stop() {
    closing_ = true;
    if (watchThread_.joinable()) watchThread_.join();
    if (copyThread_.joinable()) copyThread_.join();
}

}  // namespace qor
