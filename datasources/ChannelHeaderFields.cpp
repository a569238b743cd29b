/*
 * Reads and writes small values at fixed places in byte arrays of the channel record, each getter
 * sharing its offset with its setter. Nothing marks a value as set: a getter returns what the
 * bytes hold, so they must have been initialised or written before.
 */
#include "datasources/ChannelHeaderFields.h"

#include "platform/ByteLayout.h"

namespace qor {

// Offsets inside the reserved arrays of TChannelRecord.
namespace {
// Record position minus the array's own start: 508 - 500 puts the time base in bytes 8..11 of
// AlarmState500.
constexpr size_t kTimeBaseInState500 = 508 - 500;
constexpr size_t kHeaderPosInReserved532 = 532 - 532;
// The header position fills bytes 0..3 of Reserved532, so the ratio in bytes 4..5 does not overlap
// it.
constexpr size_t kRatioInReserved532 = 536 - 532;
}  // namespace

uint32_t GetChannelId(const TChannelRecord& channel) {
    return getLE<uint32_t>(channel.Reserved524.data(), 0);
}
void SetChannelId(TChannelRecord& channel, uint32_t id) {
    putLE<uint32_t>(channel.Reserved524.data(), 0, id);
}

int32_t GetHeaderTextPos(const TChannelRecord& channel) {
    return getLE<int32_t>(channel.Reserved532.data(), kHeaderPosInReserved532);
}
void SetHeaderTextPos(TChannelRecord& channel, int32_t position) {
    putLE<int32_t>(channel.Reserved532.data(), kHeaderPosInReserved532, position);
}

int32_t GetTimeBaseMs(const TChannelRecord& channel) {
    return getLE<int32_t>(channel.AlarmState500.data(), kTimeBaseInState500);
}
void SetTimeBaseMs(TChannelRecord& channel, int32_t milliseconds) {
    putLE<int32_t>(channel.AlarmState500.data(), kTimeBaseInState500, milliseconds);
}

uint16_t GetPeriodRatio(const TChannelRecord& channel) {
    return getLE<uint16_t>(channel.Reserved532.data(), kRatioInReserved532);
}
void SetPeriodRatio(TChannelRecord& channel, uint16_t ratio) {
    putLE<uint16_t>(channel.Reserved532.data(), kRatioInReserved532, ratio);
}

std::string GetChannelOffsetText(const TChannelRecord& channel) {
    return getShortString(channel.Reserved398.data(), 0, kChannelOffsetTextCapacity);
}
void SetChannelOffsetText(TChannelRecord& channel, std::string_view text) {
    putShortString(channel.Reserved398.data(), 0, kChannelOffsetTextCapacity, std::string(text));
}

}  // namespace qor
