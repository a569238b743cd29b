/*
 * Reads, writes and clears the alarm start times, stored as little-endian doubles inside the byte
 * arrays of a channel record. StartBytes finds the place for both reading and writing, so the two
 * always agree.
 */
#include "model/AlarmStartTimes.h"

#include <atomic>

#include "platform/ByteLayout.h"

namespace qor {

namespace {

// The 8 bytes of each kind's start time inside the record's alarm-state arrays (const or not).
template <typename Record>
auto StartBytes(Record& channel, TAlarmKind kind) {
    // Each subtraction turns a stored byte number into an index in its array: HI starts at 466 in
    // an array that begins at 459, so at index 7. LL leaves the switch for the last return.
    switch (kind) {
        case TAlarmKind::HH:
            return channel.AlarmState448.data() + (449 - 448);
        case TAlarmKind::HI:
            return channel.AlarmState459.data() + (466 - 459);
        case TAlarmKind::LO:
            return channel.AlarmState483.data();
        case TAlarmKind::LL:
            break;
    }
    return channel.AlarmState500.data();
}

}  // namespace

double AlarmStartTime(const TChannelRecord& channel, TAlarmKind kind) {
    return getLE<double>(StartBytes(channel, kind), 0);
}

void SetAlarmStartTime(TChannelRecord& channel, TAlarmKind kind, double startTime) {
    putLE<double>(StartBytes(channel, kind), 0, startTime);
}

void ClearAlarmStartTimes(TConfiguration& configuration) {
    for (TConnection& connection : configuration.Connections)
        for (TChannelRecord& channel : connection.Channels)
            for (int k = 0; k < kAlarmKindCount; ++k)
                SetAlarmStartTime(channel, static_cast<TAlarmKind>(k), 0);
    // One counter serves all configurations, so a table cleared later gets a different number. The
    // first gets 1.
    static std::atomic<uint32_t> loads{0};
    configuration.LoadNumber = ++loads;
}

void ClearAlarmStartTimes() {
    ClearAlarmStartTimes(WorkingConfiguration);
}

}  // namespace qor
