#pragma once
// The start times of a channel's four limit alarms, kept in the alarm-state bytes of its record (f64
// date-times, 0 = not active): HH at stored byte 449, HI at 466, LO at 483, LL at 500. The loaders copy
// whatever the source stored there, so a new configuration clears them before detection sees it.
#include <cstdint>

#include "model/Systems.h"

namespace qor {

// The four kinds in the order detection tests them and the sound thread plays them.
enum class TAlarmKind : uint8_t { HH, HI, LO, LL };
inline constexpr int kAlarmKindCount = 4;

double AlarmStartTime(const TChannelRecord& channel, TAlarmKind kind);
void SetAlarmStartTime(TChannelRecord& channel, TAlarmKind kind, double startTime);

// Every channel of connections 1..ConnectionCount (and of the spare entries beyond) loses its start times;
// the other alarm-state bytes (the time base among them) stay.
void ClearAlarmStartTimes();

}  // namespace qor
