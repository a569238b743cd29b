#pragma once
// Channel facts that the text headers of data files give and that the text-header sample readers use:
// the channel id written after "beginchannel:", where that key was last found in the header text, the
// channel's own time base, how many base periods one stored sample stands for, and the text after
// "channel_offset:". They live in bytes of the channel record that the configuration does not use, so
// that they travel with the record into each opened file's own connection table.
//
// Positions in the 1321-byte record: the offset text at 398 (up to 32 characters), the time base at 508
// (i32, as the older binary formats store it), the id at 524 (u32), the header position at 532 (i32) and
// the period ratio at 536 (u16).
#include <cstdint>
#include <string>
#include <string_view>

#include "model/Systems.h"

namespace qor {

inline constexpr size_t kChannelOffsetTextCapacity = 32;

uint32_t GetChannelId(const TChannelRecord& channel);
void SetChannelId(TChannelRecord& channel, uint32_t id);

int32_t GetHeaderTextPos(const TChannelRecord& channel);
void SetHeaderTextPos(TChannelRecord& channel, int32_t position);

int32_t GetTimeBaseMs(const TChannelRecord& channel);
void SetTimeBaseMs(TChannelRecord& channel, int32_t milliseconds);

// Samples of the base period that one stored sample stands for. 16 bits wide: a slow channel beside a
// fast base period (1 s against 2 ms) needs more than a byte.
uint16_t GetPeriodRatio(const TChannelRecord& channel);
void SetPeriodRatio(TChannelRecord& channel, uint16_t ratio);

std::string GetChannelOffsetText(const TChannelRecord& channel);
void SetChannelOffsetText(TChannelRecord& channel, std::string_view text);  // cut to 32 characters

}  // namespace qor
