#pragma once
// The start times of a channel's four limit alarms in the alarm-state bytes of its record (f64 date-times,
// 0 = not active): HH at stored byte 449, HI at 466, LO at 483, LL at 500. The loaders copy whatever the
// source stored there, so a new configuration clears them. The detection keeps the start times of the
// running alarms apart from the records (the published configuration is never written).
#include <cstdint>

#include "model/Systems.h"

namespace qor {

// The four kinds in the order detection tests them and the sound thread plays them.
enum class TAlarmKind : uint8_t { HH, HI, LO, LL };
inline constexpr int kAlarmKindCount = 4;

double AlarmStartTime(const TChannelRecord& channel, TAlarmKind kind);
void SetAlarmStartTime(TChannelRecord& channel, TAlarmKind kind, double startTime);

// Every channel of the table (connections 1..ConnectionCount and the spare entries beyond) loses its start
// times; the other alarm-state bytes (the time base among them) stay. The table takes a new LoadNumber, so
// that the alarm detection forgets the start times it keeps for the table before.
void ClearAlarmStartTimes(TConfiguration& configuration);
void ClearAlarmStartTimes();  // of the working configuration

}  // namespace qor
