#include "online/RingCopy.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "datasources/CoordinationFlags.h"
#include "datasources/FormulaHooks.h"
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

constexpr const char* kLogTag = "RamOnlineCopy";
constexpr auto kRound = std::chrono::milliseconds(50);
constexpr size_t kSignalStep = 100;
constexpr size_t kBlockHeadroom = 102400;
constexpr size_t kBlockGrowth = 204800;
constexpr int kLogicalRefList = 3;
constexpr size_t kTimeStampOffset = 6;

bool ValidConnectionIndex(int32_t index) {
    return index >= 1 && index <= ConnectionCount && static_cast<size_t>(index) < Connections.size();
}

bool ValidChannel(const TConnection& connection, int32_t channel) {
    return channel >= 1 && static_cast<size_t>(channel) < connection.Channels.size();
}

void AppendSignal(int16_t index, int32_t number, int16_t channel) {
    if (RamOnlineListContains(number, channel)) return;
    const TChannelRecord& record = Connections[index].Channels[channel];
    if (static_cast<size_t>(RamOnlineSignalCount) >= RamOnlineSignals.size())
        RamOnlineSignals.resize(RamOnlineSignals.size() + kSignalStep);
    RamOnlineSignals[RamOnlineSignalCount++] = {index, number, channel,
                                                ChannelValueKind(record.TypeCode, record.TypeDetail)};
}

void AddLogicalSources(const TCurveSlot& slot) {
    FormulaHooks& formula = FormulaHooksInUse();
    const std::string expression =
        formula.expandLogicalRefs(RemoveBlanksLower(formula.getLogicalExpr(slot.ChannelNumber)));
    for (const std::string& reference : formula.collectExprRefs(expression, kLogicalRefList)) {
        const int32_t number = GetRefConnectionNumber(reference);
        const int16_t index = FindConnectionIndex(number);
        const int32_t channel = GetRefChannelNumber(reference);
        if (!ValidConnectionIndex(index) || !ValidChannel(Connections[index], channel)) continue;
        AppendSignal(index, number, static_cast<int16_t>(channel));
    }
}

void AddPlainSlot(const TCurveSlot& slot) {
    const int32_t index = slot.ConnectionIndex;
    if (!ValidConnectionIndex(index) || !ValidChannel(Connections[index], slot.ChannelNumber)) return;
    if (ConnectionMapView(index).Data == nullptr) return;
    AppendSignal(static_cast<int16_t>(index), Connections[index].Number, slot.ChannelNumber);
}

void EnsureCapacity(std::vector<uint8_t>& buffer, size_t needed, size_t growTo) {
    if (buffer.size() <= needed) buffer.resize(growTo);
}

// The item of one channel; false when the channel cannot be read from its ring.
bool PackSignal(const TRamOnlineSignal& signal, const TRingSpan& span, std::vector<uint8_t>& buffer,
                uint32_t& length) {
    if (!ValidConnectionIndex(signal.ConnectionIndex)) return false;
    const TConnection& connection = Connections[signal.ConnectionIndex];
    if (!ValidChannel(connection, signal.Channel)) return false;
    const TChannelRecord& channel = connection.Channels[signal.Channel];
    const TRingView ring = ConnectionMapView(signal.ConnectionIndex);
    if (ring.Data == nullptr) return false;
    const size_t frameBytes = connection.RingFrameBytes;
    const size_t width = signal.Kind == kValueKindText ? channel.Len : 4;
    const size_t readBytes = signal.Kind == kValueKindBit ? 1 : width;
    // Everything taken from the configuration or the mapping is checked before a byte is read: the frames
    // must lie inside the view and the value inside its frame.
    if (frameBytes < kFrameHeaderBytes || SamplesPerMap <= 0 ||
        frameBytes * static_cast<size_t>(SamplesPerMap) > ring.Bytes ||
        channel.FramePosition < kFrameHeaderBytes ||
        static_cast<size_t>(channel.FramePosition) + readBytes > frameBytes) {
        WriteLogLine(true, kLogTag, 2,
                     "channel " + FormatChannelId(signal.ConnectionNumber, signal.Channel) +
                         " does not lie inside its ring frame; left out");
        return false;
    }
    const size_t n = static_cast<size_t>(span.Count);
    const size_t itemBytes = kOnlineItemHeadBytes + (width + 8) * n;
    EnsureCapacity(buffer, length + kOnlineItemHeadBytes, length + kBlockGrowth);
    const size_t blockBytes =
        static_cast<size_t>(RamOnlineSignalCount) * ((width + 8) * n + kOnlineItemHeadBytes);
    EnsureCapacity(buffer, std::max(blockBytes + kBlockHeadroom, length + itemBytes),
                   std::max(blockBytes, length + itemBytes) + kBlockGrowth);

    uint8_t* item = buffer.data() + length;
    putLE<int32_t>(item, 0, signal.ConnectionNumber);
    putLE<int16_t>(item, 4, signal.ConnectionIndex);
    item[6] = signal.Kind;
    putLE<int16_t>(item, 7, signal.Channel);
    putLE<int32_t>(item, 9, static_cast<int32_t>(n));
    uint8_t* values = item + kOnlineItemHeadBytes;
    uint8_t* stamps = values + n * width;
    const size_t position = static_cast<size_t>(channel.FramePosition);
    const uint8_t mask = static_cast<uint8_t>(1u << (channel.BitNumber & 7));
    size_t frame = static_cast<size_t>(span.First);
    const size_t ringFrames = static_cast<size_t>(SamplesPerMap);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* source = ring.Data + frame * frameBytes;
        if (signal.Kind == kValueKindBit) {
            putLE<float>(values, i * 4, (source[position] & mask) != 0 ? 1.0f : 0.0f);
        } else {
            std::memcpy(values + i * width, source + position, width);
        }
        std::memcpy(stamps + i * 8, source + kTimeStampOffset, 8);
        if (++frame == ringFrames) frame = 0;
    }
    length += static_cast<uint32_t>(itemBytes);
    return true;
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
    RamOnlineSignalCount = 0;
    const int32_t areas = std::clamp(AreaCount, 0, kAreaCount);
    for (int32_t a = 1; a <= areas; ++a) {
        const int32_t slots = std::clamp(AreaCurveCounts[a], 0, kSlotsPerArea);
        for (int32_t s = 1; s <= slots; ++s) {
            const TCurveSlot& slot = CurveSlots[a][s];
            if (slot.ConnectionNumber < -1 || slot.ChannelNumber <= 0) continue;
            try {
                if (slot.SourceKind == kLogicalSourceKind)
                    AddLogicalSources(slot);
                else
                    AddPlainSlot(slot);
            } catch (const std::exception& error) {
                WriteLogLine(true, kLogTag, 3, std::string("slot left out: ") + error.what());
            }
        }
    }
}

int PackRamOnlineBlock(const TRingSpan& span) {
    if (OnlineDataBuffer.empty()) OnlineDataBuffer.resize(1);
    std::vector<uint8_t>& buffer = OnlineDataBuffer[0];
    uint32_t length = 0;
    int items = 0;
    if (span.Valid && span.Count > 0) {
        auto lock = LockConnectionMaps();
        for (int i = 0; i < RamOnlineSignalCount; ++i)
            if (PackSignal(RamOnlineSignals[i], span, buffer, length)) ++items;
    }
    OnlineDataLength = length;
    return items;
}

bool RamOnlineCopyRound(const std::atomic<bool>& closing) {
    if (closing || !RealtimeDataMode || !MonitoringOn) return false;
    if (RealtimeDrawBusy || CurveDrawBusy || TransformBusy) {
        CallRefreshOnlineView();
        return false;
    }
    const int32_t index = ServerRingIndex.load();
    if (index == LastRingIndex) return false;
    LastRingIndex = index;
    const int32_t count = std::max<int32_t>(static_cast<int32_t>(ServerRingInfo.load() >> 16), 1);
    const TRingSpan span = ComputeRingSpan(LastRingFrame, index, count, SamplesPerMap);
    if (!span.Valid) {
        WriteLogLine(true, kLogTag, 1,
                     "announcement skipped: index " + std::to_string(index) + ", " + std::to_string(count) +
                         " frames, ring of " + std::to_string(SamplesPerMap));
        return false;
    }
    LastRingFrame = span.Last;

    OnlineReadBusy = true;
    BuildRamOnlineSignalList();
    for (int i = 0; i < RamOnlineSignalCount; ++i) {
        const int32_t c = RamOnlineSignals[i].ConnectionIndex;
        if (ValidConnectionIndex(c) &&
            !(Connections[c].Kind < kConnectionKindTableSize && ConnectionTypeEnabled[Connections[c].Kind])) {
            // A connection whose frames do not travel through a ring: the monitor data file feeds the cycle.
            RamOnlineActive = false;
            OnlineReadBusy = false;
            return false;
        }
    }
    for (int32_t c = 1; c <= std::min(ConnectionCount, kMaxMappedConnections); ++c) OpenConnectionFileMap(c);
    PackRamOnlineBlock(span);
    RamOnlineActive = true;
    ++RamOnlineBlockCounter;
    if (MonitoringOn && (!ViewPaused || OnlineRefreshPausing)) CallReadOnlineData();
    OnlineReadBusy = false;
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
